#pragma once

namespace orrelin
{
// Keys in a slider's component properties through which the composite controls
// tell the look-and-feel how to draw that slider. The flags count by presence alone.
namespace sliderKeys
{
inline constexpr const char* hasHalo = "hasHalo";
inline constexpr const char* haloParamId = "haloParamId";
inline constexpr const char* haloVal = "haloVal";
inline constexpr const char* isHaloRing = "isHaloRing";
inline constexpr const char* isConcentricMiddle = "isConcentricMiddle";
inline constexpr const char* isConcentricInner = "isConcentricInner";
} // namespace sliderKeys
} // namespace orrelin
