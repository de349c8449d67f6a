#pragma once

#include <juce_graphics/juce_graphics.h>

namespace orrelin
{
// The first three sections' shares of the editor's width; the fourth takes the rest.
inline constexpr float sectionFractions[] { 0.17f, 0.31f, 0.22f };

// Where every child of the editor goes for a given editor size. Widths follow
// the editor's width, the bottom rows follow its height, and only the splice
// monitor, the routing widget and the breathing knob grow taller. Low editors
// shorten the rows above those that would otherwise be squeezed out.
struct EditorLayout
{
    using Box = juce::Rectangle<int>;

    static EditorLayout forSize (int width, int height);

    // Where the HOST SYNC button starts; what the title plate shows must end before it.
    static int hostSyncLeft (int width) noexcept { return width - 240; }
    // Where the tempo set without a host starts, left of HOST SYNC; shown, it takes the
    // legend's place.
    static int tempoLeft (int width) noexcept { return hostSyncLeft (width) - tempoWidth - 10; }
    static constexpr int tempoWidth = 132;
    // Where the A/B buttons end once the preset box has its full width; the halo
    // legend starts right of them.
    static constexpr int slotGroupRight = 676;

    // The splice monitor's height at which it still draws a useful plot, and the
    // breathing knob's at which its dial is still a knob and not a dot.
    static constexpr int smallestScopeHeight = 56;
    static constexpr int smallestBreathingHeight = 80;

    // The harmony group's rows, and the width of its narrow boxes: the key, and the glide
    // where it shares the mode's row. A column this wide holds the group in three rows,
    // the mode and the scale each beside a narrow box; a narrower one takes four.
    static constexpr int harmonyRowHeight = 22, harmonyRowGap = 2, harmonyNarrowWidth = 58;
    static constexpr int narrowestThreeRowColumn = 185;

    // Section widths and the derived column sizes, in whole pixels.
    int c1 = 0, c2 = 0, c3 = 0, s12 = 0, s123 = 0, p = 0, b = 0, k = 0, m = 0, q = 0;

    Box prevPreset, presetBox, nextPreset, slotA, slotB, copySlot, tempo, hostSync, subdivision;
    Box inputTrim, drive, harmonyMode, harmonyKey, harmonyScale, harmonyInterval, harmonyGlide, saturation, autoGain;
    Box pitch, spliceSpan, spliceWindow, spliceScope, semitoneSnap, stereoSpread, cubicDac;
    Box lcDrift, envSens, fmRate, fmDepth, envToPitch, envToMod, modLabel, modDestination, envSpeed, haloSpeed;
    Box delay1, delay2, dryWet, feedback, fbDamp, outputLevel, crossFeedback, breatheDepth, envVca;

private:
    void placeInputSection (int height);
    void placeHarmonyGroup (int top, int width);
    void placePitchSection (int height);
    void placeModulationSection (int height);
    void placeEchoSection (int width, int height);
};
} // namespace orrelin
