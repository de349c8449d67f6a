#pragma once

#include <juce_graphics/juce_graphics.h>

namespace orrelin
{
// Where every child of the editor goes for a given editor size. Widths follow
// the editor's width, the bottom rows follow its height, and only the splice
// monitor, the routing widget and the breathing knob grow taller.
struct EditorLayout
{
    using Box = juce::Rectangle<int>;

    static EditorLayout forSize (int width, int height);

    // Section widths and the derived column sizes, in whole pixels.
    int c1 = 0, c2 = 0, c3 = 0, s12 = 0, s123 = 0, p = 0, b = 0, k = 0, m = 0, q = 0;

    Box prevPreset, presetBox, nextPreset, hostSync, subdivision;
    Box inputTrim, drive, saturation, autoGain;
    Box pitch, spliceSpan, spliceWindow, spliceScope, semitoneSnap, stereoSpread, cubicDac;
    Box lcDrift, envSens, fmRate, fmDepth, envToPitch, envToMod, modLabel, modDestination, envSpeed, haloSpeed;
    Box delay1, delay2, dryWet, feedback, fbDamp, outputLevel, crossFeedback, breatheDepth, envVca;
};
} // namespace orrelin
