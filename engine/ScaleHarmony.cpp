#include "engine/ScaleHarmony.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace orrelin::harmony
{
namespace
{
constexpr std::array<ScaleNotes, scaleNames.size()> allScales {
    ScaleNotes { { 0, 2, 4, 5, 7, 9, 11 }, 7 },           // Major
    ScaleNotes { { 0, 2, 3, 5, 7, 8, 10 }, 7 },           // Natural Minor
    ScaleNotes { { 0, 2, 3, 5, 7, 8, 11 }, 7 },           // Harmonic Minor
    ScaleNotes { { 0, 2, 3, 5, 7, 9, 11 }, 7 },           // Melodic Minor, as it rises
    ScaleNotes { { 0, 2, 3, 5, 7, 9, 10 }, 7 },           // Dorian
    ScaleNotes { { 0, 1, 3, 5, 7, 8, 10 }, 7 },           // Phrygian
    ScaleNotes { { 0, 2, 4, 6, 7, 9, 11 }, 7 },           // Lydian
    ScaleNotes { { 0, 2, 4, 5, 7, 9, 10 }, 7 },           // Mixolydian
    ScaleNotes { { 0, 1, 3, 5, 6, 8, 10 }, 7 },           // Locrian
    ScaleNotes { { 0, 2, 4, 7, 9 }, 5 },                  // Major Pentatonic
    ScaleNotes { { 0, 3, 5, 7, 10 }, 5 },                 // Minor Pentatonic
    ScaleNotes { { 0, 3, 5, 6, 7, 10 }, 6 },              // Blues
    ScaleNotes { { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11 }, 12 }, // Chromatic
};

int floorDivide (int value, int divisor) noexcept
{
    const int quotient = value / divisor;
    return (value % divisor != 0 && (value < 0) != (divisor < 0)) ? quotient - 1 : quotient;
}

int wrapped (int value, int size) noexcept { return value - floorDivide (value, size) * size; }

// A scale note as a step count from the tonic of octave 0: step 9 of a seven-note
// scale is its third note, an octave up.
int semitonesOfStep (const ScaleNotes& scale, int step) noexcept
{
    return floorDivide (step, scale.size) * semitonesPerOctave + scale.semitones[(size_t) wrapped (step, scale.size)];
}

// The step of the scale note nearest a note given in semitones above the tonic of
// octave 0; of two equally near, the lower.
int nearestStep (const ScaleNotes& scale, int semitonesAboveTonic) noexcept
{
    const int octave = floorDivide (semitonesAboveTonic, semitonesPerOctave);
    int best = octave * scale.size;
    int bestDistance = semitonesPerOctave;
    // The scale's notes in this octave, and the tonic of the next, lowest first, so a
    // tie keeps the lower.
    for (int step = octave * scale.size; step <= (octave + 1) * scale.size; ++step)
    {
        const int distance = std::abs (semitonesOfStep (scale, step) - semitonesAboveTonic);
        if (distance < bestDistance)
        {
            best = step;
            bestDistance = distance;
        }
    }
    return best;
}

const char* const intervalNames[] { "unison", "a second", "a third", "a fourth", "a fifth", "a sixth", "a seventh",
                                    "an octave" };
} // namespace

ScaleNotes scaleNotes (int scaleIndex) noexcept
{
    return allScales[(size_t) std::clamp (scaleIndex, 0, (int) allScales.size() - 1)];
}

int semitonesBetweenSteps (int note, int key, int scaleIndex, int steps) noexcept
{
    const auto scale = scaleNotes (scaleIndex);
    const int from = nearestStep (scale, note - wrapped (key, semitonesPerOctave));
    return semitonesOfStep (scale, from + steps) - semitonesOfStep (scale, from);
}

int semitonesFromTonic (int key, int scaleIndex, int steps) noexcept
{
    return semitonesBetweenSteps (wrapped (key, semitonesPerOctave), key, scaleIndex, steps);
}

float withinAnOctave (float semitones) noexcept
{
    const float octave = (float) semitonesPerOctave;
    while (semitones > octave)
        semitones -= octave;
    while (semitones < -octave)
        semitones += octave;
    return semitones;
}

int nearestNote (float hz) noexcept
{
    return (int) std::lround (69.0f + 12.0f * std::log2 (std::max (hz, 1.0f) / 440.0f));
}

float noteFrequency (float note) noexcept { return 440.0f * std::exp2 ((note - 69.0f) / 12.0f); }

std::string noteName (int note)
{
    return std::string (keyNames[(size_t) wrapped (note, semitonesPerOctave)])
           + std::to_string (floorDivide (note, semitonesPerOctave) - 1);
}

std::string stepsInWords (int steps, int scaleSize)
{
    const std::string number = (steps > 0 ? "+" : "") + std::to_string (steps);
    if (scaleSize != 7 || std::abs (steps) > 7)
        return number + (std::abs (steps) == 1 ? " step" : " steps");
    if (steps == 0)
        return number + ": unison";
    return number + ": " + intervalNames[std::abs (steps)] + (steps > 0 ? " above" : " below");
}
} // namespace orrelin::harmony
