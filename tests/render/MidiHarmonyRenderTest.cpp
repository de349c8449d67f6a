// Keys from a MIDI file play the harmony of a render: the command line, the file's
// timing and the plug-in's MIDI harmony together.

#include "MidiFileBytes.h"
#include "RendererProcess.h"
#include "SoundFiles.h"
#include "support/PitchMeasure.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using namespace orrelin::test;

// Sample rate of the tone written to tone.wav, also used to turn seconds into frame offsets when
// the output is read back.
constexpr double rate = 48000.0;

// Builds seconds × rate frames of two identical channels from harmonicTone at phase 2π·hz·i/rate;
// 220 Hz for 2 s gives 96000 frames.
juce::AudioBuffer<float> steadyTone (double hz, double seconds)
{
    juce::AudioBuffer<float> audio (2, (int) (seconds * rate));
    for (int i = 0; i < audio.getNumSamples(); ++i)
    {
        const auto x = (float) harmonicTone (2.0 * juce::MathConstants<double>::pi * hz * i / rate);
        audio.setSample (0, i, x);
        audio.setSample (1, i, x);
    }
    return audio;
}

// At 120 beats a minute and 480 ticks a beat: E4 from 0.25 s to 1 s, then G4 to 1.75 s.
juce::MemoryBlock eThenG()
{
    // Tempo 500000 µs a beat is 120 beats a minute, so with 480 ticks a beat each tick lasts 1/960
    // s.
    const MidiBytes tempo = join ({ variableLength (0), setTempo (500000), variableLength (0), endOfTrack() });
    // Traced: 240 ticks turns E4 (key 64) on at 0.25 s, 720 more end it at 1.0 s, and G4 (key 67)
    // starts on that tick and ends 720 ticks later at 1.75 s.
    const MidiBytes keys = join ({ variableLength (240), { 0x90, 64, 100 }, variableLength (720), { 0x80, 64, 0 },
                                   variableLength (0), { 0x90, 67, 100 }, variableLength (720), { 0x80, 67, 0 },
                                   variableLength (0), endOfTrack() });
    return standardMidiFile (1, 480, { tempo, keys });
}

TEST (MidiHarmonyRender, TheFilesKeysSetThePitchOfTheVoice)
{
    const auto folder = juce::File::createTempFile ("orrelin-midi-harmony");
    ASSERT_TRUE (folder.createDirectory());
    ASSERT_TRUE (writeSound (folder.getChildFile ("tone.wav"), steadyTone (220.0, 2.0), rate));
    // Each eThenG() call builds the same bytes, and each temporary lives to the end of the
    // statement, so data and size agree.
    ASSERT_TRUE (folder.getChildFile ("keys.mid").replaceWithData (eThenG().getData(), eThenG().getSize()));

    // Full wet, with detune, drift, feedback and both delays at zero, leaves the keys to set the
    // pitch.
    const auto result = runRenderer (ORRELIN_RENDER_PATH,
                                     { "--midi", "keys.mid", "--set", "harmony_mode=MIDI", "--set", "dry_wet=100",
                                       "--set", "fine_detune=0", "--set", "lc_drift=0", "--set", "feedback=0",
                                       "--set", "delay1_ms=0", "--set", "delay2_ms=0", "tone.wav", "out.wav" },
                                     folder.getFullPathName().toStdString());
    ASSERT_EQ (result.exitCode, 0) << result.transcript;

    const auto out = readSound (folder.getChildFile ("out.wav"));
    ASSERT_TRUE (out.read);
    // Measures channel 0 over 0.03 s (1440 frames) from the given time; the last window, at 1.55
    // s, ends at 1.58 s, still inside G4.
    const auto pitchAt = [&out] (double seconds)
    { return periodicFrequency (out.audio.getReadPointer (0) + (int) (seconds * rate), (int) (0.03 * rate), rate); };
    // 10 cents above 329.63 Hz is about 331.54 Hz, the edge of the E4 tolerance.
    const auto cents = [] (double hz, double reference) { return 1200.0 * std::log2 (hz / reference); };

    for (const double seconds : { 0.4, 0.6, 0.8 })
        EXPECT_NEAR (cents (pitchAt (seconds), 329.63), 0.0, 10.0) << "E4 at " << seconds << " s";
    for (const double seconds : { 1.15, 1.35, 1.55 })
        EXPECT_NEAR (cents (pitchAt (seconds), 392.0), 0.0, 10.0) << "G4 at " << seconds << " s";

    folder.deleteRecursively();
}
} // namespace
