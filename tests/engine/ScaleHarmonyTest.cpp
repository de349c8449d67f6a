/*
 * Tests the scale-step arithmetic used for harmonies, which converts a number of scale steps from
 * a MIDI note in a given key and scale into semitones. It also covers counting from the tonic when
 * no note is given, folding large shifts back toward one octave, naming notes and finding the
 * nearest note to a frequency, and describing steps in words. A parameterised table pins down
 * specific intervals, including how off-scale notes are snapped. An exhaustive sweep checks
 * direction and octave rules for every seven-note scale.
 */
#include "engine/ScaleHarmony.h"

#include <gtest/gtest.h>

namespace
{
using namespace orrelin::harmony;

// Pitch classes numbered from C as 0, passed to the functions as plain ints.
enum Key
{
    C, Db, D, Eb, E, F, Gb, G, Ab, A, Bb, B
};

// Passed as a plain int, so this order must match the scale indices the harmony functions take;
// the sweep below also relies on major through locrian being contiguous.
enum ScaleIndex
{
    major, naturalMinor, harmonicMinor, melodicMinor, dorian, phrygian, lydian, mixolydian, locrian,
    majorPentatonic, minorPentatonic, blues, chromatic
};

// One table row: a MIDI note, a signed scale-step count, and the expected signed semitone
// distance; `what` is printed on failure.
struct StepCase
{
    const char* what;
    int key, scale, note, steps, semitones;
};

// MIDI 60 is middle C, named C4 by noteName.
constexpr int C4 = 60;

// Worked example: in D major, F (65) snaps to E (64), and five steps up runs E F# G A B C#,
// reaching 73, which is 9 semitones.
const StepCase stepCases[] {
    { "C major: a third above C is a major third", C, major, C4, 2, 4 },
    { "C major: a third above D is a minor third", C, major, C4 + 2, 2, 3 },
    { "C major: a third above B crosses the octave", C, major, C4 + 11, 2, 3 },
    { "C major: a second above B is a semitone", C, major, C4 - 1, 1, 1 },
    { "C major: a fifth above B is diminished", C, major, C4 + 11, 4, 6 },
    { "C major: a third below C is A", C, major, C4, -2, -3 },
    { "C major: a third below E is C", C, major, C4 + 4, -2, -4 },
    { "C major: unison", C, major, C4 + 7, 0, 0 },
    { "C major: seven steps up is an octave", C, major, C4 + 5, 7, 12 },
    { "C major: seven steps down is an octave", C, major, C4 + 5, -7, -12 },
    { "C major, low register: notes below zero octave wrap too", C, major, 11, 2, 3 },
    // A note outside the scale counts as its nearest scale note, the lower on a tie.
    { "C major: C# ties C and D, and counts as C", C, major, C4 + 1, 2, 4 },
    { "C major: F# ties F and G, and counts as F", C, major, C4 + 6, 2, 4 },
    { "C major: A# ties A and B, and counts as A", C, major, C4 + 10, 2, 3 },
    { "C minor pentatonic: D is nearer Eb than C", C, minorPentatonic, C4 + 2, 1, 2 },
    { "C blues: E ties Eb and F, and counts as Eb", C, blues, C4 + 4, 1, 2 },
    // Other keys and scales.
    { "A natural minor: a third below C is A", A, naturalMinor, C4, -2, -3 },
    { "A natural minor: a third below E is C", A, naturalMinor, C4 + 4, -2, -4 },
    { "A natural minor: a third above G is B", A, naturalMinor, C4 + 7, 2, 4 },
    { "A harmonic minor: a third above E is G#", A, harmonicMinor, C4 + 4, 2, 4 },
    { "A harmonic minor: a third above G# is B", A, harmonicMinor, C4 + 8, 2, 3 },
    { "A harmonic minor: G counts as G#", A, harmonicMinor, C4 + 7, 2, 3 },
    { "D major: a third above F# is A", D, major, C4 + 6, 2, 3 },
    { "D major: a third above C# crosses into the next octave", D, major, C4 + 13, 2, 3 },
    { "D major: F counts as E, a sixth above is C#", D, major, C4 + 5, 5, 9 },
    { "Bb major: a sixth below D is F", Bb, major, C4 + 2, -5, -9 },
    { "E dorian: a third above G is B", E, dorian, C4 + 7, 2, 4 },
    { "E phrygian: a second above E is F", E, phrygian, C4 + 4, 1, 1 },
    { "F lydian: a fourth above F is B", F, lydian, C4 + 5, 3, 6 },
    { "G mixolydian: a third above D is F", G, mixolydian, C4 + 2, 2, 3 },
    { "B locrian: a fifth above B is F", B, locrian, C4 + 11, 4, 6 },
    { "A melodic minor: a third above D is F#", A, melodicMinor, C4 + 2, 2, 4 },
    { "C major pentatonic: seven steps up is an octave and a third", C, majorPentatonic, C4, 7, 16 },
    { "C major pentatonic: seven steps down from E", C, majorPentatonic, C4 + 4, -7, -16 },
    { "Chromatic: a step is a semitone", Gb, chromatic, C4 + 3, -7, -7 },
};

// Empty fixture that TEST_P needs in order to receive each StepCase through GetParam.
class Steps : public ::testing::TestWithParam<StepCase>
{
};

TEST_P (Steps, GiveTheSemitonesBetweenScaleNotes)
{
    const auto& c = GetParam();
    EXPECT_EQ (semitonesBetweenSteps (c.note, c.key, c.scale, c.steps), c.semitones) << c.what;
    // The same note an octave away gives the same interval.
    EXPECT_EQ (semitonesBetweenSteps (c.note + 12, c.key, c.scale, c.steps), c.semitones) << c.what;
    // For the low-register row, 11 - 24 gives -13, so negative note numbers must wrap to the same
    // pitch class.
    EXPECT_EQ (semitonesBetweenSteps (c.note - 24, c.key, c.scale, c.steps), c.semitones) << c.what;
}

// Each table row becomes its own named test instance.
INSTANTIATE_TEST_SUITE_P (KeysScalesAndNotes, Steps, ::testing::ValuesIn (stepCases));

TEST (Steps, InSevenNoteScalesKeepTheirDirectionAndSevenMakeAnOctave)
{
    // Returns -1, 0 or 1.
    const auto sign = [] (int x) { return (x > 0) - (x < 0); };
    // This is 9 scales × 12 keys × 128 notes × 15 step counts, 207,360 calls; ASSERT stops at the
    // first failure instead of flooding the log.
    for (int scale = major; scale <= locrian; ++scale)
        for (int key = 0; key < 12; ++key)
            for (int note = 0; note < 128; ++note)
                for (int steps = -7; steps <= 7; ++steps)
                {
                    const int shift = semitonesBetweenSteps (note, key, scale, steps);
                    ASSERT_EQ (sign (shift), sign (steps)) << scale << " " << key << " " << note << " " << steps;
                    // Up to seven steps in a seven-note scale never exceeds an octave.
                    ASSERT_LE (std::abs (shift), 12);
                    if (std::abs (steps) == 7)
                    {
                        // With steps at ±7, 12 * steps / 7 is exactly ±12, so integer division
                        // loses nothing.
                        ASSERT_EQ (shift, 12 * steps / 7);
                    }
                }
}

TEST (Steps, BeforeAnyNoteCountFromTheTonic)
{
    // Without a note, steps count from the key's tonic; A natural minor two steps down is F, 4
    // semitones below A.
    EXPECT_EQ (semitonesFromTonic (C, major, 2), 4);
    EXPECT_EQ (semitonesFromTonic (A, naturalMinor, 2), 3);
    EXPECT_EQ (semitonesFromTonic (A, naturalMinor, -2), -4);
    EXPECT_EQ (semitonesFromTonic (G, major, 4), 7);
    EXPECT_EQ (semitonesFromTonic (B, chromatic, -5), -5);
}

TEST (Steps, ShiftsBeyondAnOctaveMoveByOctavesIntoRange)
{
    // Pairs of input and expected shift: magnitudes above 12 lose whole octaves, keeping sign and
    // fraction (31.5 becomes 7.5), while exact multiples settle at ±12 rather than 0.
    const std::pair<float, float> cases[] { { 16.0f, 4.0f }, { -16.0f, -4.0f }, { 12.0f, 12.0f }, { -12.0f, -12.0f },
                                            { 24.0f, 12.0f }, { 31.5f, 7.5f }, { 3.0f, 3.0f }, { 0.0f, 0.0f } };
    for (const auto& [shift, held] : cases)
        EXPECT_EQ (withinAnOctave (shift), held) << shift;
}

TEST (Notes, AreNamedAndFoundFromFrequencies)
{
    // Notes are spelled with sharps, and octave numbers make MIDI 0 C-1.
    EXPECT_EQ (noteName (57), "A3");
    EXPECT_EQ (noteName (61), "C#4");
    EXPECT_EQ (noteName (0), "C-1");
    EXPECT_EQ (nearestNote (440.0f), 69);
    EXPECT_EQ (nearestNote (261.63f), 60);
    // Rounding is to the nearest semitone, so the boundary sits 50 cents from A4 (69, 440 Hz).
    EXPECT_EQ (nearestNote (452.0f), 69) << "46 cents sharp is still A";
    EXPECT_EQ (nearestNote (454.0f), 70) << "54 cents sharp is A#";
    EXPECT_NEAR (noteFrequency (64.0f), 329.63f, 0.01f);
}

TEST (Notes, StepsAreNamedInSevenNoteScales)
{
    // The second argument is the scale size; only seven-note scales get interval names, with the
    // ordinal one more than the step count, and other sizes fall back to a count with "step" or
    // "steps".
    EXPECT_EQ (stepsInWords (2, 7), "+2: a third above");
    EXPECT_EQ (stepsInWords (4, 7), "+4: a fifth above");
    EXPECT_EQ (stepsInWords (-7, 7), "-7: an octave below");
    EXPECT_EQ (stepsInWords (-1, 7), "-1: a second below");
    EXPECT_EQ (stepsInWords (0, 7), "0: unison");
    EXPECT_EQ (stepsInWords (1, 5), "+1 step");
    EXPECT_EQ (stepsInWords (-3, 12), "-3 steps");
}
} // namespace
