/*
 * Tests the harmonizer engine by rendering buffers through an EngineRig and checking the output
 * samples and the published telemetry. The rig owns an OrrelinAudioProcessor only for its
 * parameter tree, and a separate HarmonizerEngine that reads that tree on every block. Each rig
 * applies its settings first, then prepares the engine, then renders through processInBlocks. The
 * fixed tests cover empty buffers, channel layouts, the dry/wet law, the soft ceiling, start-up
 * ramps, recovery from non-finite input, determinism, the sample-rate cap and reset. A
 * parameterised suite then drives full processors with random settings at five sample rates.
 */
#include "engine/DspPrimitives.h"
#include "support/EngineFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

namespace
{
using namespace orrelin;
using namespace orrelin::test;

// An engine reading the parameters of an otherwise idle processor.
struct EngineRig
{
    // Settings go into the parameter tree before prepare. A default-built rig therefore runs on
    // every parameter's default, which later tests use as the reference for poisoned values.
    explicit EngineRig (const Settings& settings = {}, double sampleRate = 48000.0)
    {
        applySettings (parameters, settings);
        engine.prepare (sampleRate);
    }

    // Takes the buffer by value and returns the processed copy, so one input buffer can be fed
    // unchanged to several rigs and compared sample by sample.
    juce::AudioBuffer<float> render (juce::AudioBuffer<float> audio, int blockSize = 512, double bpm = 120.0)
    {
        processInBlocks (engine, parameters.apvts, audio, blockSize, bpm);
        return audio;
    }

    OrrelinAudioProcessor parameters;
    HarmonizerEngine engine;
};

// Settings that exercise every branch of the chain at once.
const Settings busySettings {
    { "master_clock_sync", 1 }, { "drive", 70 }, { "drive_rand", 80 }, { "sat_flavor", 2 },
    { "pitch_ratio", 1.5f }, { "pitch_rand", -60 }, { "splice_span_rand", 50 }, { "splice_window_ms", 3 },
    { "fm_depth", 10 }, { "env_to_pitch", 40 }, { "env_to_mod", -70 }, { "env_mod_dest", 1 },
    { "delay1_rand", 90 }, { "delay2_rand", -90 }, { "feedback", 110 }, { "feedback_rand", 50 },
    { "fb_damp_rand", 70 }, { "fb_breathe_on", 1 }, { "fb_breathe_depth", 60 }, { "drift_speed", 2 },
};

// A buffer with zero samples and one with zero channels must both be ignored. The telemetry keeps
// the values prepare left: unity ratio, heads half a cycle apart at 0.25 and 0.75, head gain 0.5,
// 75 ms span, 10 ms window and drift index 1.
TEST (HarmonizerEngine, EmptyBlocksLeaveBufferAndTelemetryUntouched)
{
    EngineRig rig;
    juce::AudioBuffer<float> noSamples (2, 0);
    rig.engine.process (noSamples, rig.parameters.apvts, 120.0);

    juce::AudioBuffer<float> noChannels (0, 256);
    rig.engine.process (noChannels, rig.parameters.apvts, 120.0);

    const auto& t = rig.engine.getTelemetry();
    EXPECT_EQ (read (t.shiftRatio), 1.0f);
    EXPECT_EQ (read (t.headPhaseA), 0.25f);
    EXPECT_EQ (read (t.headPhaseB), 0.75f);
    EXPECT_EQ (read (t.headGainA), 0.5f);
    EXPECT_EQ (read (t.spliceSpanMs), 75.0f);
    EXPECT_EQ (read (t.spliceWindowMs), 10.0f);
    EXPECT_EQ (read (t.driftSpeedIndex), 1);
}

// Even with master_clock_sync on, the telemetry must carry the span knob's 120 ms. The shift ratio
// must stay within two octaves either way (0.25 to 4), and 0.5-amplitude noise must read as a
// level above 0.5.
TEST (HarmonizerEngine, PublishesTelemetryAfterEachBlock)
{
    EngineRig rig ({ { "splice_span_ms", 120 }, { "splice_window_ms", 4 }, { "master_clock_sync", 1 }, { "drift_speed", 2 } });
    rig.render (makeSignal (2, 4800, noise (0.5f)));

    const auto& t = rig.engine.getTelemetry();
    EXPECT_FLOAT_EQ (read (t.spliceSpanMs), 120.0f) << "the knob, not the synced span";
    EXPECT_FLOAT_EQ (read (t.spliceWindowMs), 4.0f);
    EXPECT_EQ (read (t.driftSpeedIndex), 2);
    EXPECT_GT (read (t.signalLevel), 0.5f);
    EXPECT_GE (read (t.shiftRatio), 0.25f);
    EXPECT_LE (read (t.shiftRatio), 4.0f);
}

// The stereo buffer copies the mono sample into both channels. The mono output must stay one
// channel and equal the stereo left output exactly, sample for sample.
TEST (HarmonizerEngine, MonoBufferRunsTheStereoPathWithTheLeftInputOnBothSides)
{
    EngineRig monoRig, stereoRig;
    const auto source = makeSignal (1, 9600, noise (0.4f));
    auto stereo = makeSignal (2, 9600, [&] (int, int i) { return source.getSample (0, i); });

    const auto monoOut = monoRig.render (source);
    const auto stereoOut = stereoRig.render (stereo);
    ASSERT_EQ (monoOut.getNumChannels(), 1);
    for (int i = 0; i < 9600; ++i)
        ASSERT_EQ (monoOut.getSample (0, i), stereoOut.getSample (0, i)) << i;
}

TEST (HarmonizerEngine, ChannelsAboveTheStereoPairAreLeftAsTheyAre)
{
    EngineRig rig;
    // Channels 2 and 3 hold a distinct value per sample (channel x 1000 + i, e.g. 2000, 2001, …),
    // so any write to them would show.
    auto audio = makeSignal (4, 2048, [] (int channel, int i) { return channel < 2 ? 0.1f : (float) (channel * 1000 + i); });
    const auto out = rig.render (audio);
    for (int channel = 2; channel < 4; ++channel)
        for (int i = 0; i < 2048; ++i)
            ASSERT_EQ (out.getSample (channel, i), (float) (channel * 1000 + i));
}

TEST (HarmonizerEngine, FullyDryOutputIsTheTrimmedInputTimesTheOutputLevel)
{
    EngineRig rig ({ { "dry_wet", 0 }, { "input_trim_db", 6 }, { "output_level_db", -3 } });
    const auto input = makeSignal (2, 9600, noise (0.3f));
    const auto out = rig.render (input);

    // Gain is 10^(6/20) x 10^(-3/20), about 1.995 x 0.708 ≈ 1.413. The check starts at sample 4800
    // (100 ms at 48 kHz), which is past the 45 ms start-up ramps.
    const float gain = std::pow (10.0f, 6.0f / 20.0f) * std::pow (10.0f, -3.0f / 20.0f);
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 4800; i < 9600; ++i)
            ASSERT_NEAR (out.getSample (channel, i), input.getSample (channel, i) * gain, 1.0e-6f);
}

TEST (HarmonizerEngine, HalfwayMixesDryAndWetAtEqualPower)
{
    // Small 0.1-amplitude noise keeps the wet path far from the soft ceiling, so the three renders
    // can be compared linearly.
    const auto input = makeSignal (2, 9600, noise (0.1f));
    const auto dry = EngineRig ({ { "dry_wet", 0 } }).render (input);
    const auto wet = EngineRig ({ { "dry_wet", 100 } }).render (input);
    const auto half = EngineRig ({ { "dry_wet", 50 } }).render (input);

    // Past the 45 ms ramps the wet path is the same in all three renders.
    const float g = std::cos (orrelin::dsp::pi / 4.0f);
    // The equal-power gain is cos(pi/4) ≈ 0.7071. The halfway output must equal 0.7071 x dry +
    // 0.7071 x wet, with dry and wet taken from the fully dry and fully wet renders.
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 4800; i < 9600; ++i)
            ASSERT_NEAR (half.getSample (channel, i), g * (dry.getSample (channel, i) + wet.getSample (channel, i)), 1.0e-5f) << i;

    // Without this energy check the mix test would also pass if the wet render merely repeated the
    // dry one.
    float wetEnergy = 0.0f;
    for (int i = 4800; i < 9600; ++i)
        wetEnergy += std::abs (wet.getSample (0, i) - dry.getSample (0, i));
    EXPECT_GT (wetEnergy, 1.0f) << "the fully wet output must differ from the dry one";
}

TEST (HarmonizerEngine, SoftCeilingPassesUpTo0p9AndNeverReachesFullScale)
{
    // Values up to ±0.9 pass unchanged. At 1.0 the expected output is 0.9 + 0.1 x tanh(1) ≈ 0.976,
    // and the sign is mirrored for negative input.
    const std::pair<float, float> cases[] {
        { 0.0f, 0.0f }, { 0.5f, 0.5f }, { 0.9f, 0.9f }, { -0.9f, -0.9f },
        { 1.0f, 0.9f + 0.1f * std::tanh (1.0f) }, { -1.0f, -(0.9f + 0.1f * std::tanh (1.0f)) },
    };
    for (const auto& [in, out] : cases)
        EXPECT_FLOAT_EQ (HarmonizerEngine::softCeiling (in), out) << in;

    EXPECT_NEAR (HarmonizerEngine::softCeiling (1.0f), 0.976f, 0.001f);
    // Inputs as large as 1e30 must still land between 0.99 and 1.0, so the ceiling saturates
    // instead of overflowing.
    for (float big : { 1.2f, 5.0f, 1.0e6f, 1.0e30f })
    {
        EXPECT_LE (HarmonizerEngine::softCeiling (big), 1.0f) << big;
        EXPECT_GT (HarmonizerEngine::softCeiling (big), 0.99f) << big;
        EXPECT_GE (HarmonizerEngine::softCeiling (-big), -1.0f) << big;
    }
}

struct RampCase
{
    double hostRate;
    int rampSamples;
};

TEST (HarmonizerEngine, FirstBlockRampsTheLevelsUpFromZero)
{
    // Fully dry: the output is input x input gain x output gain, both ramping
    // from 0 to 1 over 45 ms of the host's own rate, even below 8 kHz.
    for (const RampCase c : { RampCase { 48000.0, 2160 }, RampCase { 44100.0, 1984 }, RampCase { 4000.0, 180 } })
    {
        SCOPED_TRACE (c.hostRate);
        EngineRig rig ({ { "dry_wet", 0 } }, c.hostRate);
        const auto out = rig.render (makeSignal (2, c.rampSamples + 100, [] (int, int) { return 0.5f; }), 64);

        // Two linear ramps multiplied give a square law. At 48 kHz, index 1079 is 1080/2160 = 0.5
        // of the way, so the output is 0.5 x 0.5² = 0.125.
        const float expectedAtHalf = 0.5f * std::pow ((float) (c.rampSamples / 2) / (float) c.rampSamples, 2.0f);
        EXPECT_NEAR (out.getSample (0, c.rampSamples / 2 - 1), expectedAtHalf, 1.0e-3f);
        EXPECT_LT (out.getSample (0, c.rampSamples - 2), 0.5f);
        // The ramp must reach exactly 1 on sample rampSamples − 1 and stay there; the sample
        // before it must still be below 0.5.
        EXPECT_FLOAT_EQ (out.getSample (0, c.rampSamples - 1), 0.5f);
        EXPECT_FLOAT_EQ (out.getSample (0, c.rampSamples + 50), 0.5f);
    }
}

TEST (HarmonizerEngine, RecoversFromNonFiniteInput)
{
    // With feedback the engine's memory would keep a NaN forever.
    EngineRig rig ({ { "feedback", 100 }, { "dry_wet", 100 } });
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    auto source = noise (0.3f);
    // Samples 4800 to 4899 cycle through NaN, +inf and −inf by i % 3, on both channels. All other
    // samples are plain noise.
    auto audio = makeSignal (2, 48000, [&] (int channel, int i) {
        const float x = source (channel, i);
        if (i >= 4800 && i < 4900)
            return i % 3 == 0 ? nan : (i % 3 == 1 ? inf : -inf);
        return x;
    });
    const auto out = rig.render (audio);

    float tailEnergy = 0.0f;
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < out.getNumSamples(); ++i)
        {
            // Every output sample must be finite. Beyond sample 40000 the output must still carry
            // energy above 10, so the engine must not go silent to get rid of the burst.
            ASSERT_TRUE (orrelin::dsp::isFiniteSample (out.getSample (channel, i))) << channel << ":" << i;
            if (i > 40000)
                tailEnergy += std::abs (out.getSample (channel, i));
        }
    EXPECT_GT (tailEnergy, 10.0f) << "the effect must still sound after the burst";
}

TEST (HarmonizerEngine, NonFiniteParameterValuesReadAsDefaults)
{
    EngineRig poisoned, reference;
    // The dynamic_cast result is used unchecked, so every parameter of the processor is taken to
    // be a RangedAudioParameter.
    for (auto* parameter : poisoned.parameters.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        // Even-indexed parameters get NaN and odd-indexed ones get −inf. Both kinds of bad value
        // are written straight into the raw atomics, bypassing any range checks.
        const float bad = ranged->getParameterIndex() % 2 == 0 ? std::numeric_limits<float>::quiet_NaN()
                                                               : -std::numeric_limits<float>::infinity();
        poisoned.parameters.apvts.getRawParameterValue (ranged->getParameterID())->store (bad);
    }

    const auto input = makeSignal (2, 24000, noise (0.3f));
    // The reference rig keeps all defaults, so bit-identical output means each non-finite value
    // was read as that parameter's default.
    EXPECT_TRUE (bitIdentical (poisoned.render (input), reference.render (input)));
}

TEST (HarmonizerEngine, SameSettingsAndInputGiveBitIdenticalOutput)
{
    const auto input = makeSignal (2, 48000, noise (0.5f));
    // busySettings turns on every randomised branch, so two instances agree only if all their
    // random sources start from the same seed.
    EngineRig first (busySettings), second (busySettings);
    const auto a = first.render (input, 256);
    EXPECT_TRUE (bitIdentical (a, second.render (input, 256))) << "two instances";

    // A second prepare silences and reseeds everything; the smoothers then start
    // from the values they had reached, in both instances alike.
    first.engine.prepare (48000.0);
    second.engine.prepare (48000.0);
    const auto again = first.render (input, 256);
    EXPECT_TRUE (bitIdentical (again, second.render (input, 256))) << "after a second prepare";
    // Here the smoothers continue from where they stopped instead of ramping up from zero, so the
    // output must differ from the first render.
    EXPECT_FALSE (bitIdentical (again, a)) << "the smoothers no longer ramp from zero";

    // A block size of 97 does not divide 48000, which tests that smoothing and randomness advance
    // per sample rather than per block.
    EXPECT_TRUE (bitIdentical (a, EngineRig (busySettings).render (input, 97))) << "block size does not matter";
}

TEST (HarmonizerEngine, RatesAboveTheHighestSupportedWorkAsIt)
{
    // Buffers grow with the working rate; a host's absurd rate must not make the
    // engine ask for gigabytes, so it sounds exactly as at 768 kHz.
    const auto input = makeSignal (2, 20000, noise (0.5f));
    // The 768 kHz render is the reference that every absurd rate must reproduce bit for bit.
    const auto atHighest = EngineRig (busySettings, 768000.0).render (input, 256);

    for (const double absurd : { 768001.0, 2147483647.0, 1.0e300 })
    {
        SCOPED_TRACE (absurd);
        EngineRig rig (busySettings, absurd);
        // getSampleRate must report the capped 768000 for 768001, INT_MAX and even 1e300.
        EXPECT_EQ (rig.engine.getSampleRate(), 768000.0f);
        EXPECT_TRUE (bitIdentical (rig.render (input, 256), atHighest));
    }
}

TEST (HarmonizerEngine, ResetSilencesTheAudioMemory)
{
    // Feedback 110 with a fully wet mix would ring on indefinitely if reset left anything in the
    // delay memory.
    EngineRig rig ({ { "feedback", 110 }, { "dry_wet", 100 } });
    rig.render (makeSignal (2, 48000, noise (0.8f)));
    rig.engine.reset();
    const auto tail = rig.render (makeSignal (2, 4800, [] (int, int) { return 0.0f; }));
    // Both the peak and the whole 100 ms tail must be exactly zero, not just quiet.
    EXPECT_EQ (tail.getMagnitude (0, 4800), 0.0f);
}
} // namespace

namespace
{
// Loud noise, then silence, through random full-range settings at every rate
// the engine may meet: nothing may blow up, clip past full scale or leave
// subnormal numbers behind.
class EngineAtAnyRate : public ::testing::TestWithParam<double>
{
};

TEST_P (EngineAtAnyRate, StaysFiniteBoundedAndCleanWithRandomSettings)
{
    const double rate = GetParam();
    // One second's worth of samples at this rate, so 2 * seconds below is two seconds of audio.
    const int seconds = (int) rate;
    // A fixed seed of 1234 makes the three random trials the same on every run.
    std::mt19937 random (1234);
    std::uniform_real_distribution<float> unit (0.0f, 1.0f);

    for (int trial = 0; trial < 3; ++trial)
    {
        SCOPED_TRACE (trial);
        OrrelinAudioProcessor processor;
        for (auto* parameter : processor.getParameters())
            parameter->setValueNotifyingHost (unit (random));
        setPlain (processor, "feedback", 100.0f + 20.0f * unit (random));
        processor.prepareToPlay (rate, 1024);

        // Noise at amplitude 4 (about 12 dB over full scale), seeded per trial (7, 8, 9), is
        // followed by two seconds of silence, which lets any instability or denormal decay show.
        auto loud = makeSignal (2, 2 * seconds, noise (4.0f, (std::uint64_t) trial + 7));
        processInBlocks (processor, loud, 1024);
        juce::AudioBuffer<float> silence (2, 2 * seconds);
        silence.clear();
        processInBlocks (processor, silence, 1024);

        // The checks run over both the loud pass and the silent pass: every sample must be finite,
        // within ±1 and not subnormal.
        for (const auto* audio : { &loud, &silence })
            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < audio->getNumSamples(); ++i)
                {
                    const float y = audio->getSample (channel, i);
                    ASSERT_TRUE (orrelin::dsp::isFiniteSample (y)) << i;
                    ASSERT_LE (std::abs (y), 1.0f) << i;
                    ASSERT_FALSE (isSubnormal (y)) << i;
                }
    }
}

// The rates run from the lowest, 8 kHz, up to 384 kHz. The 768 kHz cap is covered by the fixed
// test above.
INSTANTIATE_TEST_SUITE_P (SampleRates, EngineAtAnyRate, ::testing::Values (8000.0, 44100.0, 96000.0, 192000.0, 384000.0));
} // namespace
