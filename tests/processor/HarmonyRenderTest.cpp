// Harmony heard at the output: a melody through the whole processor, with the pitch
// of the harmony voice measured by a spectral estimator of the test's own.

#include "support/EngineFixtures.h"

#include "engine/ScaleHarmony.h"
#include "support/PitchMeasure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace
{
using namespace orrelin;
using namespace orrelin::test;

// All audio in this file runs at 48 kHz in blocks of 256 samples.
constexpr double rate = 48000.0;
constexpr int blockSize = 256;

// Equal-tempered MIDI note to Hz, with note 69 at 440 Hz: note 60 gives 261.63 Hz and note 64
// gives 329.63 Hz.
double frequencyOf (int note) { return 440.0 * std::pow (2.0, (note - 69) / 12.0); }

struct Melody
{
    std::vector<int> notes;
    double noteSeconds = 0.3;
    double leadInSeconds = 0.5;

    // The first sample of note `index`, after a silent lead-in. Note 0 starts at 0.5 × 48000 =
    // 24000 and note 1 at 38400. `noteStart (notes.size())` is where the last note ends.
    int noteStart (size_t index) const { return (int) ((leadInSeconds + noteSeconds * (double) index) * rate); }

    juce::AudioBuffer<float> render() const
    {
        // A 0.2 s tail follows the last note: eight notes end at 139200 samples, so the buffer
        // holds 148800.
        const int total = noteStart (notes.size()) + (int) (0.2 * rate);
        juce::AudioBuffer<float> audio (2, total);
        audio.clear();
        // The phase is carried across note changes, so the waveform never jumps where the pitch
        // changes. Both channels get the same samples.
        double phase = 0.0;
        for (size_t n = 0; n < notes.size(); ++n)
            for (int i = noteStart (n); i < noteStart (n + 1); ++i)
            {
                phase += 2.0 * juce::MathConstants<double>::pi * frequencyOf (notes[n]) / rate;
                const float x = (float) harmonicTone (phase);
                audio.setSample (0, i, x);
                audio.setSample (1, i, x);
            }
        return audio;
    }
};

// Where the splice's crossfade sums two heads whose odd harmonics cancel, the voice
// repeats at half its period for a moment, as it does at a fixed ratio without
// harmony: so whole octaves do not count as an error here.
double centsIgnoringOctaves (double hz, double reference)
{
    const double cents = 1200.0 * std::log2 (hz / reference);
    // This folds the error into ±600 cents. For 658 Hz against 329.63 Hz, 1197 cents becomes 1197
    // − 1200 = −3.
    return cents - 1200.0 * std::round (cents / 1200.0);
}

// Every 5 ms from `settleSeconds` into each note to its end, the voice's pitch
// against the wanted one; the worst error in cents per note.
std::vector<double> worstErrorsPerNote (const juce::AudioBuffer<float>& out, const Melody& melody,
                                        const std::vector<int>& wanted, double settleSeconds)
{
    // The window is 1440 samples (30 ms), and windows start every 240 samples (5 ms).
    const int window = (int) (0.03 * rate);
    std::vector<double> worst;
    for (size_t n = 0; n < melody.notes.size(); ++n)
    {
        double noteWorst = 0.0;
        // A window must end inside its note. With a 0.06 s settle and 14400-sample notes, offsets
        // run from 2880 to 12960, which gives 43 windows per note. A note too short for any window
        // reports 0.
        for (int start = melody.noteStart (n) + (int) (settleSeconds * rate); start + window <= melody.noteStart (n + 1);
             start += (int) (0.005 * rate))
        {
            // Only the left channel is measured; `wanted` must have an entry for every note.
            const double hz = periodicFrequency (out.getReadPointer (0) + start, window, rate);
            noteWorst = std::max (noteWorst, std::abs (centsIgnoringOctaves (hz, frequencyOf (wanted[n]))));
        }
        worst.push_back (noteWorst);
    }
    return worst;
}

// Harmony mode 1, which the parameter table lists as "Scale". Key and scale are indices into the
// table's lists: key 0 is C and scale 0 is Major. `withMidiHarmony` relies on harmony_mode being
// the first entry.
Settings harmonyIn (int key, int scale, int interval)
{
    return { { "harmony_mode", 1.0f }, { "harmony_key", (float) key }, { "harmony_scale", (float) scale },
             { "harmony_interval", (float) interval },
             // Nothing but the harmony voice: no detune, drift, echoes or dry sound.
             { "fine_detune", 0.0f }, { "pitch_rand", 0.0f }, { "drive_rand", 0.0f }, { "splice_span_rand", 0.0f },
             { "delay1_rand", 0.0f }, { "delay2_rand", 0.0f }, { "feedback_rand", 0.0f }, { "fb_damp_rand", 0.0f },
             { "lc_drift", 0.0f }, { "feedback", 0.0f }, { "delay1_ms", 0.0f }, { "delay2_ms", 0.0f },
             { "dry_wet", 100.0f } };
}

struct MelodyCase
{
    const char* name;
    int key, scale, interval;
    std::vector<int> melody, harmony;
};

// Lets GoogleTest print a case by its name instead of its bytes.
void PrintTo (const MelodyCase& c, std::ostream* out) { *out << c.name; }

class HarmonyRender : public ::testing::TestWithParam<MelodyCase>
{
};

TEST_P (HarmonyRender, SingsTheDiatonicIntervalOfEachNote)
{
    const auto& c = GetParam();
    const Melody melody { c.melody };
    auto processor = makeProcessor (rate, blockSize, harmonyIn (c.key, c.scale, c.interval));
    auto audio = melody.render();
    processInBlocks (*processor, audio, blockSize);

    // The first 60 ms of each note are skipped, so each note's first 2880 samples are not
    // measured.
    const auto worst = worstErrorsPerNote (audio, melody, c.harmony, 0.06);
    for (size_t n = 0; n < worst.size(); ++n)
        EXPECT_LE (worst[n], 10.0) << "note " << n << " (" << harmony::noteName (c.melody[n]) << " -> "
                                   << harmony::noteName (c.harmony[n]) << ")";
}

// Two diatonic thirds. In C major, a step up of 2 turns D (62) into F (65), a minor third, and E
// (64) into G (67). In A natural minor (key 9, scale 1), a step down of 2 turns C (60) into A (57)
// and B (71) into G (67).
INSTANTIATE_TEST_SUITE_P (
    Melodies, HarmonyRender,
    ::testing::Values (
        MelodyCase { "CMajorThirdAbove", 0, 0, 2, { 60, 62, 64, 65, 67, 69, 71, 72 }, { 64, 65, 67, 69, 71, 72, 74, 76 } },
        MelodyCase { "ANaturalMinorThirdBelow", 9, 1, -2, { 60, 62, 64, 65, 67, 69, 71, 72 },
                     { 57, 59, 60, 62, 64, 65, 67, 69 } }),
    [] (const auto& info) { return std::string (info.param.name); });

//==============================================================================
// A steady 220 Hz tone with MIDI played over it, event by event at their samples.
struct KeyboardOverATone
{
    // The processor, the tone buffer that is overwritten in place by the output, and the MIDI
    // events placed on the whole timeline.
    std::unique_ptr<OrrelinAudioProcessor> processor;
    juce::AudioBuffer<float> audio;
    juce::MidiBuffer midi;

    explicit KeyboardOverATone (double seconds)
        : processor (makeProcessor (rate, blockSize, withMidiHarmony())),
          audio (makeSignal (2, (int) (seconds * rate), [] (int, int i)
                             { return (float) harmonicTone (2.0 * juce::MathConstants<double>::pi * 220.0 * i / rate); }))
    {
    }

    static Settings withMidiHarmony()
    {
        auto settings = harmonyIn (0, 0, 2);
        // Entry 0 is harmony_mode, set to 2, which the parameter table lists as "MIDI". The rest
        // of `harmonyIn`'s settings stay as they are.
        settings[0].second = 2.0f;
        return settings;
    }

    // The event is placed at an absolute sample: 0.2 s becomes sample 9600.
    void at (double seconds, const juce::MidiMessage& message) { midi.addEvent (message, (int) (seconds * rate)); }

    void play()
    {
        for (int start = 0; start < audio.getNumSamples(); start += blockSize)
        {
            const int length = std::min (blockSize, audio.getNumSamples() - start);
            // This buffer refers to `audio`'s own memory at `start`, so `processBlock` writes its
            // output straight into `audio`.
            juce::AudioBuffer<float> block (audio.getArrayOfWritePointers(), 2, start, length);
            juce::MidiBuffer blockMidi;
            // Takes the events in [start, start + length) and shifts them to times relative to the
            // block.
            blockMidi.addEvents (midi, start, length, -start);
            processor->processBlock (block, blockMidi);
        }
    }

    double pitchAt (double seconds) const
    {
        // Measures the left channel over 30 ms beginning at `seconds`.
        return periodicFrequency (audio.getReadPointer (0) + (int) (seconds * rate), (int) (0.03 * rate), rate);
    }

    double levelBetween (double from, double to) const
    {
        return audio.getRMSLevel (0, (int) (from * rate), (int) ((to - from) * rate));
    }
};

TEST (HarmonyFromTheKeyboard, TheHeldNoteSetsTheVoicesPitchAndBendMovesIt)
{
    KeyboardOverATone played (2.0);
    // The voice should follow the held note, not the 220 Hz input.
    played.at (0.2, juce::MidiMessage::noteOn (1, 64, 0.8f));       // E4
    played.at (0.7, juce::MidiMessage::noteOn (1, 67, 0.8f));       // G4, over E4: the last note wins
    played.at (1.2, juce::MidiMessage::pitchWheel (1, 16383));      // a whole step up
    played.at (1.5, juce::MidiMessage::allNotesOff (1));
    played.play();

    // E4 is 329.63 Hz and G4 is 392 Hz. The wheel at its maximum must raise G4 a whole step, to A4
    // at 440 Hz. Each window starts at least 0.2 s after the event before it.
    const std::pair<double, double> expected[] { { 0.4, 329.63 }, { 0.6, 329.63 }, { 0.9, 392.0 }, { 1.1, 392.0 },
                                                 { 1.4, 440.0 } };
    for (const auto& [seconds, hz] : expected)
        EXPECT_NEAR (centsIgnoringOctaves (played.pitchAt (seconds), hz), 0.0, 10.0) << "at " << seconds << " s";

    // From when the mix has moved to all wet.
    EXPECT_LT (played.levelBetween (0.08, 0.18), 1.0e-3) << "no note held yet: the voice is silent";
    // With E4 held, the voice must be clearly audible.
    EXPECT_GT (played.levelBetween (0.3, 0.6), 0.05);
    EXPECT_LT (played.levelBetween (1.6, 2.0), 1.0e-3) << "released: the voice fades out";
}

TEST (HarmonyFromTheKeyboard, ANoteOffAtASampleEndsTheVoiceThereWhateverTheBlock)
{
    // The same note in two runs that differ only in where the blocks fall.
    const auto run = [] (int firstBlock)
    {
        auto processor = makeProcessor (rate, blockSize, KeyboardOverATone::withMidiHarmony());
        // With no glide, any difference in where the note ends would show in the samples.
        setPlain (*processor, "harmony_glide_ms", 0.0f);
        auto audio = makeSignal (2, (int) rate / 2, [] (int, int i)
                                 { return (float) harmonicTone (2.0 * juce::MathConstants<double>::pi * 220.0 * i / rate); });
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (1, 64, 0.8f), 1000);
        // The note-off falls inside a block in both runs. With 256-sample blocks, sample 10007 is
        // offset 23 in the block starting at 9984. With a first block of 77, it is offset 202 in
        // the block starting at 9805.
        midi.addEvent (juce::MidiMessage::noteOff (1, 64), 10007);
        // The first block is `firstBlock` long and every later one is 256, with the last block cut
        // to what remains of the 24000 samples.
        for (int start = 0, length = firstBlock; start < audio.getNumSamples(); start += length, length = blockSize)
        {
            length = std::min (length, audio.getNumSamples() - start);
            juce::AudioBuffer<float> block (audio.getArrayOfWritePointers(), 2, start, length);
            juce::MidiBuffer blockMidi;
            blockMidi.addEvents (midi, start, length, -start);
            processor->processBlock (block, blockMidi);
        }
        return audio;
    };
    // Identical output shows the note-on and note-off act at their own samples, not at the start
    // or end of their blocks.
    EXPECT_TRUE (bitIdentical (run (blockSize), run (77)));
}
} // namespace
