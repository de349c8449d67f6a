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
    l.c1 = truncatedProduct (W, 0.17f);
    l.c2 = truncatedProduct (W, 0.31f);
    l.c3 = truncatedProduct (W, 0.22f);
    l.s12 = l.c1 + l.c2;
    l.s123 = l.c1 + l.c2 + l.c3;
    l.p = (int) ((float) l.c2 * 0.54f);
    l.b = (l.c2 - 24) / 3;
    l.k = (l.c3 - 20) / 2;
    l.m = (l.c3 - 32) / 2;
    l.q = (W - l.s123 - 72) / 3;

    const int c1 = l.c1, c2 = l.c2, c3 = l.c3, s12 = l.s12, s123 = l.s123;
    const int p = l.p, b = l.b, k = l.k, m = l.m, q = l.q;

    l.prevPreset = box (268, 21, 26, 26);
    l.presetBox = box (297, 21, 250, 26);
    l.nextPreset = box (550, 21, 26, 26);
    l.hostSync = box (W - 240, 20, 105, 28);
    l.subdivision = box (W - 125, 22, 95, 24);

    l.inputTrim = box (28, 128, c1 - 32, 130);
    l.drive = box (28, 266, c1 - 32, 145);
    l.saturation = box (28, H - 88, c1 - 32, 26);
    l.autoGain = box (32, H - 54, c1 - 40, 26);

    l.pitch = box (c1 + 30, 166, p, 250);
    l.spliceSpan = box (c1 + p + 32, 166, c2 - p - 22, 122);
    l.spliceWindow = box (c1 + p + 32, 294, c2 - p - 22, 122);
    l.spliceScope = box (c1 + 30, 422, c2 - 20, H - 482);
    l.semitoneSnap = box (c1 + 30, H - 52, b, 28);
    l.stereoSpread = box (c1 + 32 + b, H - 52, b, 28);
    l.cubicDac = box (c1 + 34 + 2 * b, H - 52, b, 28);

    l.lcDrift = box (s12 + 36, 104, k, 118);
    l.envSens = box (s12 + 40 + k, 104, k, 118);
    l.fmRate = box (s12 + 36, 226, k, 118);
    l.fmDepth = box (s12 + 40 + k, 226, k, 118);
    l.envToPitch = box (s12 + 36, 348, k, 118);
    l.envToMod = box (s12 + 40 + k, 348, k, 118);
    l.modLabel = box (s12 + 42, H - 107, 60, 20);
    l.modDestination = box (s12 + 42, H - 84, c3 - 28, 24);
    l.envSpeed = box (s12 + 42, H - 54, m, 24);
    l.haloSpeed = box (s12 + 46 + m, H - 54, m, 24);

    l.delay1 = box (s123 + 44, 104, q, 138);
    l.delay2 = box (s123 + 48 + q, 104, q, 138);
    l.dryWet = box (s123 + 52 + 2 * q, 104, q, 138);
    l.feedback = box (s123 + 44, 244, q, 134);
    l.fbDamp = box (s123 + 48 + q, 244, q, 134);
    l.outputLevel = box (s123 + 52 + 2 * q, 244, q, 134);
    l.crossFeedback = box (s123 + 44, 382, 2 * q + 4, H - 400);
    l.breatheDepth = box (s123 + 52 + 2 * q, 382, q, H - 438);
    const int vcaX = s123 + 52 + 2 * q;
    l.envVca = box (vcaX, H - 52, W - 22 - vcaX, 34);
    return l;
}
} // namespace orrelin
