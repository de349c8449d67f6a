#pragma once

#include <juce_core/juce_core.h>

namespace orrelin::palette
{
// The colours the editor's parts share, as ARGB words. A colour that only one place
// draws stays beside that drawing.

// The halo's cyans, brightest first; cyan also lights a toggle that is on.
inline constexpr juce::uint32 cyanPale = 0xffa5f3fc;
inline constexpr juce::uint32 cyanLight = 0xff67e8f9;
inline constexpr juce::uint32 cyan = 0xff22d3ee;
inline constexpr juce::uint32 cyanDeep = 0xff0891b2;

// The violets of the knobs, the pitch rings and head B, brightest first.
inline constexpr juce::uint32 violetLight = 0xffc084fc;
inline constexpr juce::uint32 violetSoft = 0xffa78bfa;
inline constexpr juce::uint32 violet = 0xff9333ea;
inline constexpr juce::uint32 violetDeep = 0xff4c1d95;

// The feedback section's warm colours.
inline constexpr juce::uint32 orange = 0xffc2410c;
inline constexpr juce::uint32 rust = 0xff7c2d12;
inline constexpr juce::uint32 ember = 0xff451a03;

// Text and pointers, whitest first.
inline constexpr juce::uint32 white = 0xffffffff;
inline constexpr juce::uint32 snow = 0xfff8fafc;
inline constexpr juce::uint32 captionText = 0xfff1e8fc;
inline constexpr juce::uint32 lilacWhite = 0xffeeddfc;
inline constexpr juce::uint32 controlText = 0xffc4b5fd;

// Fills and outlines.
inline constexpr juce::uint32 background = 0xff0c0914;
inline constexpr juce::uint32 fieldFill = 0xff09070f;
inline constexpr juce::uint32 panelFill = 0xff110b1a;
inline constexpr juce::uint32 knobShade = 0xff100b18;
inline constexpr juce::uint32 knobTrack = 0xff211833;
inline constexpr juce::uint32 outline = 0xff35254a;
inline constexpr juce::uint32 duskViolet = 0xff2d1f42;

// A palette colour with another opacity, for glows and fills laid over the panel.
constexpr juce::uint32 translucent (juce::uint32 argb, juce::uint8 alpha) noexcept
{
    return ((juce::uint32) alpha << 24) | (argb & 0x00ffffffu);
}
} // namespace orrelin::palette
