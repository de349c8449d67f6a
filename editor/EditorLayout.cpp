#include "editor/EditorLayout.h"

#include <algorithm>

namespace orrelin
{
namespace
{
// A box whose size never goes negative, however small the editor is forced.
EditorLayout::Box box (int x, int y, int width, int height)
{
    return { x, y, std::max (width, 0), std::max (height, 0) };
}

int truncatedProduct (int value, float factor) { return (int) ((float) value * factor); }
} // namespace

EditorLayout EditorLayout::forSize (int W, int H)
{
    EditorLayout l;
    l.c1 = truncatedProduct (W, sectionFractions[0]);
    l.c2 = truncatedProduct (W, sectionFractions[1]);
    l.c3 = truncatedProduct (W, sectionFractions[2]);
    l.s12 = l.c1 + l.c2;
    l.s123 = l.c1 + l.c2 + l.c3;
    l.p = (int) ((float) l.c2 * 0.54f);
    l.b = (l.c2 - 24) / 3;
    l.k = (l.c3 - 20) / 2;
    l.m = (l.c3 - 32) / 2;
    l.q = (W - l.s123 - 72) / 3;

    // The preset box gives up width on the narrowest editors, so that the A/B buttons
    // stay clear of the tempo field.
    const int presetWidth = std::clamp (W - 814, 206, 250);
    l.prevPreset = box (268, 21, 26, 26);
    l.presetBox = box (297, 21, presetWidth, 26);
    l.nextPreset = box (300 + presetWidth, 21, 26, 26);
    l.slotA = box (l.nextPreset.getRight() + 8, 21, 24, 26);
    l.slotB = box (l.slotA.getRight() + 2, 21, 24, 26);
    l.copySlot = box (l.slotB.getRight() + 2, 21, 40, 26);
    l.tempo = box (tempoLeft (W), 22, tempoWidth, 24);
    l.hostSync = box (hostSyncLeft (W), 20, 105, 28);
    l.subdivision = box (W - 125, 22, 95, 24);

    l.placeInputSection (H);
    l.placePitchSection (H);
    l.placeModulationSection (H);
    l.placeEchoSection (W, H);
    return l;
}

// The harmony group stands on the saturation box. Where the two knobs above it would reach
// into it, they give up what it lacks, down to a pixel above it (the drive's halo readout
// has room to spare below its text). Their dials shrink so that their bodies stay alike:
// the drive's halo ring takes 11 pixels of its dial, and at full size its dial is already
// 2 narrower than the trim knob's, so the trim knob gives up 13 pixels more.
void EditorLayout::placeInputSection (int H)
{
    const int column = c1 - 32;
    saturation = box (28, H - 88, column, 26);
    autoGain = box (32, H - 54, c1 - 40, 26);

    const int rows = column >= narrowestThreeRowColumn ? 3 : 4;
    const int groupTop = saturation.getY() - 6 - rows * harmonyRowHeight - (rows - 1) * harmonyRowGap;
    placeHarmonyGroup (groupTop, column);

    constexpr int driveBottom = 266 + 145, trimKnobHeadStart = 13;
    const int squeeze = std::max (driveBottom + 1 - groupTop, 0);
    const int trimSqueeze = std::min (squeeze, (squeeze + trimKnobHeadStart) / 2);
    inputTrim = box (28, 128, column, 130 - trimSqueeze);
    drive = box (28, 266 - trimSqueeze, column, 145 - (squeeze - trimSqueeze));
}

// Three rows: the mode beside the glide, the key beside the scale, then the interval. Four
// where two wide boxes cannot share a row: the mode, the key beside the glide, the scale,
// the interval.
void EditorLayout::placeHarmonyGroup (int top, int width)
{
    const int narrow = harmonyNarrowWidth;
    const int wide = width - narrow - 4;
    const auto row = [top] (int index) { return top + index * (harmonyRowHeight + harmonyRowGap); };
    const auto at = [] (int x, int y, int w) { return box (x, y, w, harmonyRowHeight); };

    harmonyKey = at (28, row (1), narrow);
    if (width >= narrowestThreeRowColumn)
    {
        harmonyMode = at (28, row (0), wide);
        harmonyGlide = at (32 + wide, row (0), narrow);
        harmonyScale = at (32 + narrow, row (1), wide);
        harmonyInterval = at (28, row (2), width);
        return;
    }
    harmonyMode = at (28, row (0), width);
    harmonyGlide = at (32 + narrow, row (1), wide);
    harmonyScale = at (28, row (2), width);
    harmonyInterval = at (28, row (3), width);
}

// The splice monitor grows with the height. Below the height at which it still has room
// for its plot, the pitch rings and the two splice knobs give up what it lacks.
void EditorLayout::placePitchSection (int H)
{
    const int squeeze = std::max (smallestScopeHeight - (H - 482), 0);
    const int spanSqueeze = squeeze / 2;

    pitch = box (c1 + 30, 166, p, 250 - squeeze);
    spliceSpan = box (c1 + p + 32, 166, c2 - p - 22, 122 - spanSqueeze);
    spliceWindow = box (c1 + p + 32, 294 - spanSqueeze, c2 - p - 22, 122 - (squeeze - spanSqueeze));
    spliceScope = box (c1 + 30, 422 - squeeze, c2 - 20, H - 482 + squeeze);
    semitoneSnap = box (c1 + 30, H - 52, b, 28);
    stereoSpread = box (c1 + 32 + b, H - 52, b, 28);
    cubicDac = box (c1 + 34 + 2 * b, H - 52, b, 28);
}

// Three rows of knobs over the "MOD" row, the envelope lamp and the choice boxes, which
// follow the bottom edge: the rows get lower where they would run into them.
void EditorLayout::placeModulationSection (int H)
{
    const int rowHeight = std::min (118, (H - 107 - 104 - 2 * 4) / 3);
    const int row2 = 104 + rowHeight + 4;
    const int row3 = row2 + rowHeight + 4;

    lcDrift = box (s12 + 36, 104, k, rowHeight);
    envSens = box (s12 + 40 + k, 104, k, rowHeight);
    fmRate = box (s12 + 36, row2, k, rowHeight);
    fmDepth = box (s12 + 40 + k, row2, k, rowHeight);
    envToPitch = box (s12 + 36, row3, k, rowHeight);
    envToMod = box (s12 + 40 + k, row3, k, rowHeight);
    modLabel = box (s12 + 42, H - 107, 60, 20);
    modDestination = box (s12 + 42, H - 84, c3 - 28, 24);
    envSpeed = box (s12 + 42, H - 54, m, 24);
    haloSpeed = box (s12 + 46 + m, H - 54, m, 24);
}

// The routing widget and the breathing knob take the height left under the two rows of
// knobs. Low editors take from those rows what the breathing knob needs; tall ones give
// the knob no more than a square dial, set in the middle of its room.
void EditorLayout::placeEchoSection (int W, int H)
{
    const int squeeze = std::max (smallestBreathingHeight - (H - 438), 0);
    const int delaySqueeze = squeeze / 2;
    const int lowerTop = 382 - squeeze;
    const int room = H - 438 + squeeze;

    delay1 = box (s123 + 44, 104, q, 138 - delaySqueeze);
    delay2 = box (s123 + 48 + q, 104, q, 138 - delaySqueeze);
    dryWet = box (s123 + 52 + 2 * q, 104, q, 138 - delaySqueeze);
    feedback = box (s123 + 44, 244 - delaySqueeze, q, 134 - (squeeze - delaySqueeze));
    fbDamp = box (s123 + 48 + q, 244 - delaySqueeze, q, 134 - (squeeze - delaySqueeze));
    outputLevel = box (s123 + 52 + 2 * q, 244 - delaySqueeze, q, 134 - (squeeze - delaySqueeze));
    crossFeedback = box (s123 + 44, lowerTop, 2 * q + 4, H - 400 + squeeze);

    // Caption (20) and value box (18) around a dial as tall as the knob is wide.
    const int breathingHeight = std::min (room, q + 20 + 18);
    breatheDepth = box (s123 + 52 + 2 * q, lowerTop + (room - breathingHeight) / 2, q, breathingHeight);
    const int vcaX = s123 + 52 + 2 * q;
    envVca = box (vcaX, H - 52, W - 22 - vcaX, 34);
}
} // namespace orrelin
