#pragma once

#include <algorithm>

namespace orrelin::dialGeometry
{
// Where the look-and-feel draws the rings of a rotary slider, as radii from the centre of
// its rotary area. `half` is half the area's smaller side in whole pixels. The hit areas of
// sliders that share one square are cut from the same figures, so that a press lands on
// the ring drawn under it.
inline float halfOf (int width, int height) noexcept { return (float) std::min (width / 2, height / 2); }

// The dashed ring of an attenurandomizer halo.
inline float haloRingRadius (float half) noexcept { return half - 3.0f; }

// The track and value arc of a standard knob, which leaves room for a halo ring around it.
inline float knobArcRadius (float half, bool withHalo) noexcept { return half - 2.0f - (withHalo ? 8.5f : 3.0f); }

// The concentric pitch control's middle ring (the coarse ratio) and its inner knob.
inline float ratioRingRadius (float half) noexcept { return (half - 2.0f) * 0.72f; }
inline float detuneKnobRadius (float half) noexcept { return (half - 2.0f) * 0.38f; }

// Where a press stops belonging to the inner of two neighbouring rings: halfway between
// the middles of their strokes.
inline float boundaryBetween (float innerRadius, float outerRadius) noexcept { return (innerRadius + outerRadius) / 2.0f; }
} // namespace orrelin::dialGeometry
