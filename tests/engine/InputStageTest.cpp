/*
 * Tests the input stage that sits ahead of the harmonizer. Per stereo sample it takes input,
 * feedback, trim, drive, flavour, auto-gain and sensitivity, and returns wet and dry samples plus
 * an envelope. runStage feeds one mono signal to both channels, optionally with a feedback signal,
 * and collects the outputs. Helpers reduce those outputs to RMS gains, symmetry measures and
 * crossing times. The tests cover the drive path (bypass, curve shapes, tone balance, wobble,
 * bounds), the gated envelope and its ballistics, the signal and limit meters, and what reset and
 * prepare keep or clear.
 */
#include "engine/InputStage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace orrelin
{
namespace
{
constexpr float stageRate = 48000.0f;
// Flavour indices as process takes them. Values outside 0..2 are clamped, as a test below checks.
constexpr int opAmp = 0, tube = 1, tape = 2;

// Aggregate order matters. Brace-initialised cases such as { drive, flavour, true, 1.0f, 1.5f }
// set drive, flavour, autoGain, sensitivity and then inputGain.
struct StageSettings
{
    float drive = 0.0f;
    int flavour = opAmp;
    bool autoGain = false;
    float sensitivity = 1.0f;
    float inputGain = 1.0f;
};

using Signal = std::function<float (int)>;

// A prepared stage returned by value. Each test builds fresh ones, so no state leaks between
// cases.
InputStage preparedStage (float sampleRate = stageRate)
{
    InputStage stage;
    stage.prepare (sampleRate);
    return stage;
}

// Rounds rather than truncates, e.g. 0.05 s at 48 kHz gives exactly 2400 samples.
int samplesFor (float seconds, float sampleRate = stageRate) { return (int) std::lround (seconds * sampleRate); }

// e.g. −56 dB ≈ 0.00158 and −6 dB ≈ 0.501.
float dbToGain (float db) { return std::pow (10.0f, db / 20.0f); }

Signal silentSignal() { return [] (int) { return 0.0f; }; }
Signal constant (float level) { return [level] (int) { return level; }; }

// Alternates +level, -level: passes the DC block untouched, so the envelope
// detector sees a steady level.
Signal nyquist (float level) { return [level] (int i) { return (i % 2 == 0) ? level : -level; }; }

// Phase is computed from the absolute sample index, so a signal restarted at i = 0 on a new stage
// begins at phase zero.
Signal sineSignal (float hz, float amplitude, float sampleRate = stageRate)
{
    return [=] (int i) { return amplitude * std::sin (dsp::twoPi * hz * (float) i / sampleRate); };
}

// Runs the same mono signal into both channels as input, with an optional feedback signal.
std::vector<InputStageOutput> runStage (InputStage& stage, int count, const Signal& input, const StageSettings& s,
                                   const Signal& feedback = silentSignal())
{
    std::vector<InputStageOutput> out;
    out.reserve ((size_t) count);
    for (int i = 0; i < count; ++i)
    {
        const float in = input (i), fb = feedback (i);
        out.push_back (stage.process (in, in, fb, fb, s.inputGain, s.drive, s.flavour, s.autoGain, s.sensitivity));
    }
    return out;
}

// Interleaves left and right wet samples, so one vector equality checks both channels exactly.
std::vector<float> wets (const std::vector<InputStageOutput>& outputs)
{
    std::vector<float> values;
    for (const auto& o : outputs)
    {
        values.push_back (o.wetLeft);
        values.push_back (o.wetRight);
    }
    return values;
}

// Flattens every output field, including dry samples and envelope, for exact whole-state
// comparisons.
std::vector<float> everything (const std::vector<InputStageOutput>& outputs)
{
    std::vector<float> values;
    for (const auto& o : outputs)
        values.insert (values.end(), { o.wetLeft, o.wetRight, o.dryLeft, o.dryRight, o.envelope });
    return values;
}

// Averages over outputs[from..end] in double precision. The caller must pass a from below
// outputs.size().
float rmsOfLeftWet (const std::vector<InputStageOutput>& outputs, size_t from)
{
    double sum = 0.0;
    for (size_t i = from; i < outputs.size(); ++i)
        sum += (double) outputs[i].wetLeft * outputs[i].wetLeft;
    return (float) std::sqrt (sum / (double) (outputs.size() - from));
}

// ---------------------------------------------------------------- drive path

TEST (InputStageDrive, BypassedDriveDoesNotAdvanceTheWobble)
{
    // Drive 0.5 with the tape flavour, which the tests below show to carry the wobble.
    const StageSettings driven { 0.5f, tape };
    const Signal probe = sineSignal (330.0f, 0.4f);

    auto fresh = preparedStage();
    const auto reference = wets (runStage (fresh, 4000, probe, driven));

    // 0, a tiny 0.00001 and a negative drive all count as bypass. After 3000 such samples the
    // stage must sound exactly like a fresh one.
    for (float bypassDrive : { 0.0f, 0.00001f, -0.3f })
    {
        auto stage = preparedStage();
        runStage (stage, 3000, silentSignal(), StageSettings { bypassDrive, tape });
        EXPECT_EQ (wets (runStage (stage, 4000, probe, driven)), reference) << "drive " << bypassDrive;
    }

    // The probe does notice a wobble that moved on.
    auto advanced = preparedStage();
    runStage (advanced, 3000, silentSignal(), driven);
    // The same 3000 samples at real drive move the wobble on, which shows that the probe can
    // detect it.
    EXPECT_NE (wets (runStage (advanced, 4000, probe, driven)), reference);
}

TEST (InputStageDrive, FeedbackJoinsTheTrimmedInputBeforeTheDrive)
{
    const Signal input = sineSignal (440.0f, 0.2f);
    const Signal feedback = sineSignal (97.0f, 0.3f);

    for (float drive : { 0.0f, 0.7f })
    {
        for (int flavour : { opAmp, tube, tape })
        {
            auto trimmed = preparedStage();
            auto summed = preparedStage();
            for (int i = 0; i < 2000; ++i)
            {
                const float in = input (i), fb = feedback (i);
                // Trim 2 on the input with the feedback added afterwards must match a pre-summed
                // in x 2 + fb at unity trim, bit for bit, for every drive and flavour. The dry
                // outputs carry only the trimmed input and leave out the feedback.
                const auto a = trimmed.process (in, in, fb, fb, 2.0f, drive, flavour, false, 1.0f);
                const auto b = summed.process (in * 2.0f + fb, in * 2.0f + fb, 0.0f, 0.0f, 1.0f, drive, flavour, false, 1.0f);
                ASSERT_EQ (a.wetLeft, b.wetLeft) << "drive " << drive << " flavour " << flavour << " sample " << i;
                ASSERT_EQ (a.wetRight, b.wetRight);
                ASSERT_EQ (a.dryLeft, in * 2.0f);
                ASSERT_EQ (a.dryRight, in * 2.0f);
            }
        }
    }
}

TEST (InputStageDrive, DcDecaysOnTheWetPathAndStaysOnTheDry)
{
    for (float drive : { 0.0f, 0.3f, 1.0f })
    {
        for (int flavour : { opAmp, tube, tape })
        {
            auto stage = preparedStage();
            // Trim 1.5 on a held 0.5 gives a dry output of exactly 0.75. The wet output must start
            // above 0.1 and decay below 0.001 within a second.
            const StageSettings s { drive, flavour, true, 1.0f, 1.5f };
            const auto out = runStage (stage, samplesFor (1.0f), constant (0.5f), s);

            EXPECT_GT (std::abs (out.front().wetLeft), 0.1f);
            EXPECT_LT (std::abs (out.back().wetLeft), 1e-3f) << "drive " << drive << " flavour " << flavour;
            EXPECT_LT (std::abs (out.back().wetRight), 1e-3f);
            EXPECT_EQ (out.back().dryLeft, 0.75f);
            EXPECT_EQ (out.back().dryRight, 0.75f);
        }
    }
}

// Largest |wet(x) + wet(-x)| over a run: 0 for an odd-symmetric path.
float asymmetry (int flavour, float drive, float amplitude = 1.0f)
{
    // Two incommensurate sines make a signal with no symmetry of its own. Any asymmetry in the
    // result therefore comes from the stage.
    const Signal input = [amplitude] (int i) {
        return amplitude * (0.6f * std::sin (0.03f * (float) i) + 0.25f * std::sin (0.011f * (float) i));
    };
    const Signal negated = [input] (int i) { return -input (i); };
    auto positive = preparedStage();
    auto negative = preparedStage();
    const StageSettings s { drive, flavour };
    const auto p = runStage (positive, 5000, input, s);
    const auto n = runStage (negative, 5000, negated, s);

    float largest = 0.0f;
    for (size_t i = 0; i < p.size(); ++i)
        largest = std::max (largest, std::abs (p[i].wetLeft + n[i].wetLeft));
    return largest;
}

// Small-signal gain of the wet path, relative to the bypassed stage.
float smallSignalGain (float drive, bool autoGain)
{
    // At 0.001 amplitude the curves behave almost linearly, so the RMS ratio measures the
    // pre-gain. The first half of the 0.4 s run is skipped to let the filters settle.
    const Signal quiet = sineSignal (200.0f, 0.001f);
    auto bypassed = preparedStage();
    auto driven = preparedStage();
    const int count = samplesFor (0.4f);
    const auto reference = runStage (bypassed, count, quiet, StageSettings {});
    const auto out = runStage (driven, count, quiet, StageSettings { drive, opAmp, autoGain });
    const size_t settled = (size_t) count / 2;
    return rmsOfLeftWet (out, settled) / rmsOfLeftWet (reference, settled);
}

TEST (InputStageDrive, OpAmpAndTapeAreOddWhileTubeIsLopsided)
{
    for (float drive : { 0.3f, 1.0f })
    {
        EXPECT_LT (asymmetry (opAmp, drive), 1e-6f) << "drive " << drive;
        EXPECT_LT (asymmetry (tape, drive), 1e-6f) << "drive " << drive;
        EXPECT_GT (asymmetry (tube, drive), 0.02f) << "drive " << drive;
    }

    // Fed so that the curve sees the same level after the pre-gain, the tube
    // is still more lopsided at higher drive.
    const float level = 0.3f;
    // Dividing the 0.3 level by each drive's small-signal gain makes the curve see about 0.3 after
    // the pre-gain in both runs. Any extra asymmetry then comes from the drive setting, not from
    // the level.
    const float lowDrive = asymmetry (tube, 0.3f, level / smallSignalGain (0.3f, false));
    const float highDrive = asymmetry (tube, 1.0f, level / smallSignalGain (1.0f, false));
    EXPECT_GT (highDrive, 2.0f * lowDrive);
}

TEST (InputStageDrive, HeldInputShowsEachCurveOnTheLimitLamp)
{
    // At full drive the pre-gain is 5.2; once the filters settle, the lamp reads
    // 3 x (|curve output| - 0.7).
    const struct
    {
        int flavour;
        float held, lamp;
    } cases[] = {
        { opAmp, 0.2f, 0.3405f },  { opAmp, -0.2f, 0.3405f }, { opAmp, 0.25f, 0.5853f }, { opAmp, -50.0f, 0.9f },
        { tube, 0.2f, 0.4381f },   { tube, -0.2f, 0.0f },     { tube, 0.25f, 0.6545f },  { tube, -50.0f, 0.9f },
        { tube, 50.0f, 0.9f },     { tape, 0.2f, 0.1106f },   { tape, -0.25f, 0.4308f }, { tape, 0.4f, 0.9312f },
        { tape, -50.0f, 1.0f },
    };

    for (const auto& c : cases)
    {
        auto stage = preparedStage();
        // 50 ms of a held value is long enough for the filters to settle, which the lamp reading
        // assumes.
        runStage (stage, samplesFor (0.05f), constant (c.held), StageSettings { 1.0f, c.flavour });
        EXPECT_NEAR (stage.getLimitMeter(), c.lamp, 0.003f) << "flavour " << c.flavour << ", held " << c.held;
    }
}

// Wet-to-input RMS ratio of a steady tone, over the second half of a one-second run.
float toneGain (int flavour, float drive, float hz, float amplitude)
{
    auto stage = preparedStage();
    const int count = samplesFor (1.0f);
    const auto out = runStage (stage, count, sineSignal (hz, amplitude), StageSettings { drive, flavour });
    // For a sine, peak = RMS x √2, so this returns the output-to-input peak ratio.
    return rmsOfLeftWet (out, (size_t) count / 2) * std::sqrt (2.0f) / amplitude;
}

TEST (InputStageDrive, BypassedWetPathIsAUnityThirtyHertzHighPass)
{
    const struct
    {
        float hz, gain;
    } cases[] = { { 1000.0f, 1.0f }, { 120.0f, 0.998f }, { 30.0f, 0.7071f }, { 8.0f, 0.0709f } };

    for (const auto& c : cases)
        EXPECT_NEAR (toneGain (opAmp, 0.0f, c.hz, 0.01f), c.gain, 0.01f * c.gain) << c.hz << " Hz";
}

// How far a louder input pulls an 8 kHz tone down relative to a 200 Hz tone:
// 1 when the balance does not depend on level.
float highBandSqueeze (int flavour, float drive, float amplitude)
{
    // The 8 kHz-to-200 Hz ratio is taken at the test level and divided by the same ratio at a
    // near-linear 0.001. Any drop below 1 is squeeze that comes from level.
    const auto balance = [&] (float a) { return toneGain (flavour, drive, 8000.0f, a) / toneGain (flavour, drive, 200.0f, a); };
    return balance (amplitude) / balance (0.001f);
}

TEST (InputStageDrive, TapeSqueezesLoudHighsHarderWithMoreDrive)
{
    // Op-amp and tube must keep the high/low balance within 2 % at any level.
    EXPECT_NEAR (highBandSqueeze (opAmp, 1.0f, 0.06f), 1.0f, 0.02f);
    EXPECT_NEAR (highBandSqueeze (tube, 1.0f, 0.06f), 1.0f, 0.02f);

    const float fullDrive = highBandSqueeze (tape, 1.0f, 0.06f);
    EXPECT_LT (fullDrive, 0.9f);

    // The same level after the pre-gain, at half the drive.
    const float halfDrive = highBandSqueeze (tape, 0.5f, 0.06f * smallSignalGain (1.0f, false) / smallSignalGain (0.5f, false));
    EXPECT_GT (halfDrive, fullDrive + 0.03f);
    EXPECT_LT (halfDrive, 0.97f);
}

TEST (InputStageDrive, FullDriveGainsAboutFiveAndAutoGainMakesUpByAbout0347)
{
    const float raw = smallSignalGain (1.0f, false);
    const float compensated = smallSignalGain (1.0f, true);
    // At full drive the small-signal gain must be about 5.2, and auto-gain must scale it by 0.347,
    // to about 1.80.
    EXPECT_NEAR (raw, 5.2f, 0.03f);
    EXPECT_NEAR (compensated / raw, 0.347f, 0.001f);

    // The blend makes the full drive path take over at a quarter of the range.
    EXPECT_NEAR (smallSignalGain (0.25f, false), 1.375f, 0.01f);
    EXPECT_NEAR (smallSignalGain (0.125f, false), 1.066f, 0.01f); // half clean, half driven
}

// Drive 0.00002 with auto-gain on a 0.8 sine must stay within 2e-4 of the bypassed output.
// Crossing out of bypass therefore causes no jump.
TEST (InputStageDrive, DriveJustAboveTheBypassBlendsInSmoothly)
{
    const Signal loud = sineSignal (150.0f, 0.8f);
    auto bypassed = preparedStage();
    const auto reference = runStage (bypassed, 2000, loud, StageSettings {});

    for (int flavour : { opAmp, tube, tape })
    {
        auto stage = preparedStage();
        const auto out = runStage (stage, 2000, loud, StageSettings { 0.00002f, flavour, true });
        for (size_t i = 0; i < out.size(); ++i)
            ASSERT_NEAR (out[i].wetLeft, reference[i].wetLeft, 2e-4f) << "flavour " << flavour << " sample " << i;
    }
}

TEST (InputStageDrive, EachChannelHasItsOwnGentleWobble)
{
    auto stage = preparedStage();
    const int count = samplesFor (8.0f);
    std::vector<float> left, right;
    for (int i = 0; i < count; ++i)
    {
        // A tiny signal keeps the curve linear, so any left/right RMS difference comes from the
        // per-channel wobble alone.
        const float x = 0.001f * std::sin (0.05f * (float) i);
        const auto o = stage.process (x, x, 0.0f, 0.0f, 1.0f, 0.5f, opAmp, false, 1.0f);
        left.push_back (o.wetLeft);
        right.push_back (o.wetRight);
    }

    double l = 0.0, r = 0.0;
    // Only the last half-second of the eight is compared. The ratio must differ from 1 yet by less
    // than 1.6 %.
    for (int i = count - samplesFor (0.5f); i < count; ++i)
    {
        l += (double) left[(size_t) i] * left[(size_t) i];
        r += (double) right[(size_t) i] * right[(size_t) i];
    }
    const double ratio = std::sqrt (l / r);
    EXPECT_GT (std::abs (ratio - 1.0), 1e-4);
    EXPECT_LT (std::abs (ratio - 1.0), 0.016); // two wobbles of at most about +-0.7 % each
}

TEST (InputStageDrive, FlavourOutsideTheTableIsClamped)
{
    const Signal input = sineSignal (700.0f, 0.7f);
    const struct
    {
        int given, meant;
    } cases[] = { { -2, opAmp }, { 3, tape }, { 99, tape } };

    for (const auto& c : cases)
    {
        auto clamped = preparedStage();
        auto reference = preparedStage();
        EXPECT_EQ (everything (runStage (clamped, 1000, input, StageSettings { 0.8f, c.given })),
                   everything (runStage (reference, 1000, input, StageSettings { 0.8f, c.meant })))
            << "flavour " << c.given;
    }
}

TEST (InputStageDrive, OutputsStayBoundedAndFiniteAtEverySampleRate)
{
    for (float sampleRate : { 8000.0f, 44100.0f, 48000.0f, 96000.0f, 192000.0f, 384000.0f })
    {
        for (int flavour : { opAmp, tube, tape })
        {
            for (float drive : { 0.0f, 0.6f, 1.0f })
            {
                auto stage = preparedStage (sampleRate);
                dsp::SplitMix64 noise { 42 };
                // Noise at amplitude 20 is added to a ±8 square that flips every 500 samples, and
                // the same signal is fed as feedback. This drives every flavour far past any
                // curve's knee.
                const Signal wild = [&noise] (int i) { return 20.0f * noise.nextBipolar() + ((i / 500) % 2 == 0 ? 8.0f : -8.0f); };
                const auto out = runStage (stage, samplesFor (0.25f, sampleRate), wild, StageSettings { drive, flavour, true }, wild);

                bool bounded = true;
                float peak = 0.0f;
                for (const auto& o : out)
                {
                    // Wet samples must stay finite and within ±1.3, and the envelope must stay
                    // within 0..1, at every rate, flavour and drive.
                    bounded = bounded && dsp::isFiniteSample (o.wetLeft) && dsp::isFiniteSample (o.wetRight)
                              && std::abs (o.wetLeft) <= 1.3f && std::abs (o.wetRight) <= 1.3f
                              && o.envelope >= 0.0f && o.envelope <= 1.0f;
                    peak = std::max ({ peak, std::abs (o.wetLeft), std::abs (o.wetRight) });
                }
                EXPECT_TRUE (bounded) << sampleRate << " Hz, flavour " << flavour << ", drive " << drive;
                // With drive 0 the wet path must actually reach almost 1.3, so the 1.3 bound is
                // the stage's own ceiling rather than a loose limit.
                if (drive == 0.0f)
                {
                    EXPECT_GT (peak, 1.29f) << "the bypassed path reaches up to the pre-clip ceiling";
                }
                EXPECT_LE (stage.getSignalMeter(), 1.0f);
                EXPECT_LE (stage.getLimitMeter(), 1.0f);
            }
        }
    }
}

// ------------------------------------------------------------ envelope

bool staysClosed (const std::vector<InputStageOutput>& outputs)
{
    // The gate counts as closed only if the envelope is exactly zero on every sample.
    return std::all_of (outputs.begin(), outputs.end(), [] (const auto& o) { return o.envelope == 0.0f; });
}

TEST (InputStageEnvelope, GateOpensAboveAboutMinus55Dbfs)
{
    auto below = preparedStage();
    // −56 dBFS is about 0.00158 and −54 dBFS about 0.0020, which brackets the opening threshold
    // near −55 dBFS.
    EXPECT_TRUE (staysClosed (runStage (below, samplesFor (0.5f), nyquist (dbToGain (-56.0f)), StageSettings {})));

    auto above = preparedStage();
    EXPECT_FALSE (staysClosed (runStage (above, samplesFor (0.5f), nyquist (dbToGain (-54.0f)), StageSettings {})));

    // Hysteresis only applies once open: from closed, -62 dBFS does nothing.
    auto quieter = preparedStage();
    EXPECT_TRUE (staysClosed (runStage (quieter, samplesFor (0.5f), nyquist (dbToGain (-62.0f)), StageSettings {})));
}

// Envelope at the end of a tail that follows a loud passage.
float envelopeAfterLoudThen (const Signal& tail)
{
    // 0.2 s at −10 dBFS opens the gate and lowers its threshold. The 0.3 s tail is then measured
    // at its last sample, while the release is still running.
    auto stage = preparedStage();
    runStage (stage, samplesFor (0.2f), nyquist (dbToGain (-10.0f)), StageSettings {});
    return runStage (stage, samplesFor (0.3f), tail, StageSettings {}).back().envelope;
}

TEST (InputStageEnvelope, OnceOpenTheGateClosesOnlyBelowAboutMinus65Dbfs)
{
    const float afterSilence = envelopeAfterLoudThen (silentSignal());
    EXPECT_GT (afterSilence, 0.02f); // still open: the release has not finished

    // Below the lowered threshold the tail acts as silence, apart from the DC
    // block's brief residue of the loud passage; above it the gate still passes it.
    EXPECT_NEAR (envelopeAfterLoudThen (nyquist (dbToGain (-68.0f))), afterSilence, 1e-4f);
    EXPECT_GT (envelopeAfterLoudThen (nyquist (dbToGain (-62.0f))), afterSilence + 1e-3f);
}

TEST (InputStageEnvelope, SensitivityScalesTheLevelAndSaturatesAtOne)
{
    const struct
    {
        float sensitivity, level, expected;
    } cases[] = {
        { 1.0f, 0.1f, 1.0f },     // 12 x (0.0999 - 0.00056) is past full scale
        { 1.0f, 2.0f, 1.0f },
        { 1.0f, 0.07f, 0.8333f }, // just below saturation
        { 0.5f, 0.1f, 0.3167f },  // gain 3.19
        { 0.0f, 0.2f, 0.04957f }, // gain 0.25
    };

    for (const auto& c : cases)
    {
        auto stage = preparedStage();
        StageSettings s;
        s.sensitivity = c.sensitivity;
        const auto out = runStage (stage, samplesFor (0.5f), nyquist (c.level), s);
        // The envelope must never exceed 1 on any sample, not just the last one.
        EXPECT_TRUE (std::all_of (out.begin(), out.end(), [] (const auto& o) { return o.envelope <= 1.0f; }));
        EXPECT_NEAR (out.back().envelope, c.expected, 0.002f) << "sensitivity " << c.sensitivity << ", level " << c.level;
    }
}

// Milliseconds until the envelope crosses half scale, rising from silence and
// then falling after the input stops.
struct HalfScaleTimes
{
    // −1 marks a crossing that never happened within the two-second search.
    float riseMs = -1.0f, fallMs = -1.0f;
};

HalfScaleTimes halfScaleTimes (InputStage& stage, float sampleRate)
{
    HalfScaleTimes times;
    const Signal full = nyquist (0.5f);
    const int count = samplesFor (2.0f, sampleRate);
    // Drive 0 and op-amp, so only the envelope path varies. Each call advances the same stage the
    // outer loops use.
    const auto envelopeFor = [&stage] (float in) { return stage.process (in, in, 0.0f, 0.0f, 1.0f, 0.0f, opAmp, false, 1.0f).envelope; };

    for (int i = 0; i < count && times.riseMs < 0.0f; ++i)
        if (envelopeFor (full (i)) >= 0.5f)
            times.riseMs = 1000.0f * (float) i / sampleRate;

    // An extra 0.3 s at full level lets the envelope settle near its peak before the release is
    // timed.
    runStage (stage, samplesFor (0.3f, sampleRate), full, StageSettings {});
    for (int i = 0; i < count && times.fallMs < 0.0f; ++i)
        if (envelopeFor (0.0f) <= 0.5f)
            times.fallMs = 1000.0f * (float) i / sampleRate;
    return times;
}

TEST (InputStageEnvelope, BallisticsFollowTheChosenSpeed)
{
    // Attack/release to half scale (ln 2 of the time constant) plus the 45 Hz smoother's lag.
    const struct
    {
        int speed;
        float riseMs, fallMs;
    } cases[] = { { 0, 59.0f, 558.0f }, { 1, 17.4f, 142.0f }, { 2, 5.5f, 31.0f } };

    for (float sampleRate : { 48000.0f, 96000.0f })
    {
        for (const auto& c : cases)
        {
            auto stage = preparedStage (sampleRate);
            stage.setEnvelopeSpeed (c.speed);
            const auto times = halfScaleTimes (stage, sampleRate);
            EXPECT_NEAR (times.riseMs, c.riseMs, 0.1f * c.riseMs) << "speed " << c.speed << " at " << sampleRate;
            EXPECT_NEAR (times.fallMs, c.fallMs, 0.1f * c.fallMs) << "speed " << c.speed << " at " << sampleRate;
        }
    }
}

TEST (InputStageEnvelope, SpeedIndexIsClampedAndPrepareChoosesMedium)
{
    const Signal bursts = [] (int i) { return ((i / 3000) % 2 == 0) ? 0.3f * std::sin (0.2f * (float) i) : 0.0f; };
    const int count = 20000;
    const auto envelopeWith = [&] (int speed) {
        auto stage = preparedStage();
        stage.setEnvelopeSpeed (speed);
        return everything (runStage (stage, count, bursts, StageSettings {}));
    };

    // −4 must behave as speed 0 and 9 as speed 2, and speeds 0 and 2 must differ, which shows the
    // clamp has an effect.
    EXPECT_EQ (envelopeWith (-4), envelopeWith (0));
    EXPECT_EQ (envelopeWith (9), envelopeWith (2));
    EXPECT_NE (envelopeWith (0), envelopeWith (2));

    auto prepared = preparedStage();
    prepared.setEnvelopeSpeed (2);
    // A second prepare after setEnvelopeSpeed(2) must return to the medium speed, 1.
    prepared.prepare (stageRate);
    EXPECT_EQ (everything (runStage (prepared, count, bursts, StageSettings {})), envelopeWith (1));
}

// ------------------------------------------------------------ meters

TEST (InputStageMeters, LimitLampReadsTheDriveStageOutput)
{
    const struct
    {
        float left, right, expected;
    } cases[] = {
        { 0.7f, 0.0f, 0.0f },
        { 0.8f, 0.0f, 0.3f },
        { 0.0f, -0.8f, 0.3f },
        { 0.75f, 0.9f, 0.6f },
        { 0.5f, -1.2f, 1.0f },
    };

    for (const auto& c : cases)
    {
        auto stage = preparedStage();
        // The same level held for half a second: the DC block empties the wet
        // path, but the lamp follows the drive stage before it.
        for (int i = 0; i < samplesFor (0.5f); ++i)
            stage.process (0.0f, 0.0f, c.left, c.right, 1.0f, 0.0f, opAmp, false, 1.0f);
        EXPECT_NEAR (stage.getLimitMeter(), c.expected, 1e-5f) << c.left << ", " << c.right;
    }
}

TEST (InputStageMeters, SignalLampStartsAboveOnePercentAndIsFullAtAQuarter)
{
    const struct
    {
        float detector, expected;
    } cases[] = { { 0.0099f, 0.0f }, { 0.0101f, 0.0404f }, { 0.125f, 0.5f }, { 0.25f, 1.0f }, { 0.6f, 1.0f } };

    for (const auto& c : cases)
    {
        auto stage = preparedStage();
        // Feedback cancels the input, so only the dry share (0.15) reaches the detector.
        const float in = c.detector / 0.15f;
        stage.process (in, in, -in, -in, 1.0f, 0.0f, opAmp, false, 1.0f);
        EXPECT_NEAR (stage.getSignalMeter(), c.expected, 1e-4f) << "detector " << c.detector;
    }
}

TEST (InputStageMeters, BothLampsFallToAbout37PercentIn150Ms)
{
    for (float sampleRate : { 44100.0f, 48000.0f, 96000.0f })
    {
        auto stage = preparedStage (sampleRate);
        // ±1.5 on the feedback inputs saturates both lamps at 1 in a single sample.
        stage.process (0.0f, 0.0f, 1.5f, -1.5f, 1.0f, 0.0f, opAmp, false, 1.0f);
        ASSERT_EQ (stage.getSignalMeter(), 1.0f);
        ASSERT_EQ (stage.getLimitMeter(), 1.0f);

        // After 150 ms of silence both lamps must read about e^−1 ≈ 0.368, a 150 ms time constant,
        // at each tested rate.
        runStage (stage, samplesFor (0.150f, sampleRate), silentSignal(), StageSettings {});
        EXPECT_NEAR (stage.getSignalMeter(), 0.368f, 0.005f) << sampleRate;
        EXPECT_NEAR (stage.getLimitMeter(), 0.368f, 0.005f) << sampleRate;
    }
}

// ------------------------------------------------------------ lifecycle

TEST (InputStageLifecycle, ResetClearsAudioMemoryButKeepsWobblesGateAndMeters)
{
    const StageSettings driven { 1.0f, tape };
    const Signal probe = sineSignal (5000.0f, 0.5f);

    // Same number of driven samples, so both wobbles have moved on equally.
    auto loud = preparedStage();
    // The loud stage gets −6 dBFS plus 0.3 feedback and the quiet one silence, for 6000 driven
    // samples each. The drive settings are the same, so only the audio history differs.
    runStage (loud, 6000, nyquist (dbToGain (-6.0f)), driven, constant (0.3f));
    auto quiet = preparedStage();
    runStage (quiet, 6000, silentSignal(), driven);

    const float signalBefore = loud.getSignalMeter();
    const float limitBefore = loud.getLimitMeter();
    loud.reset();
    quiet.reset();
    // Reset must leave both meter readings exactly as they were.
    EXPECT_EQ (loud.getSignalMeter(), signalBefore);
    EXPECT_EQ (loud.getLimitMeter(), limitBefore);

    const auto first = loud.process (0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, tape, false, 1.0f);
    quiet.process (0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, tape, false, 1.0f);
    // The first sample after reset must be exactly zero on both wet channels and on the envelope,
    // so no filter state survives.
    EXPECT_EQ (first.wetLeft, 0.0f);
    EXPECT_EQ (first.wetRight, 0.0f);
    EXPECT_EQ (first.envelope, 0.0f);

    const auto afterLoud = wets (runStage (loud, 4000, probe, driven));
    // Different audio histories but equally advanced wobbles must give bit-identical outputs after
    // reset.
    EXPECT_EQ (afterLoud, wets (runStage (quiet, 4000, probe, driven)));

    // The wobbles were not restarted, so a fresh stage sounds slightly different.
    auto fresh = preparedStage();
    // The fresh stage is given one silent driven sample, matching the one both reset stages
    // received.
    fresh.process (0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, tape, false, 1.0f);
    EXPECT_NE (afterLoud, wets (runStage (fresh, 4000, probe, driven)));
}

TEST (InputStageLifecycle, ResetKeepsTheLoweredGateThreshold)
{
    const Signal faint = nyquist (dbToGain (-62.0f));

    auto wasLoud = preparedStage();
    // 0.3 nyquist for 0.2 s opens the gate and lowers its threshold before the reset.
    runStage (wasLoud, samplesFor (0.2f), nyquist (0.3f), StageSettings {});
    wasLoud.reset();
    // −62 dBFS sits above the lowered threshold, so the reset stage must pass it within 10 ms. A
    // fresh stage must stay closed on the same input.
    EXPECT_FALSE (staysClosed (runStage (wasLoud, samplesFor (0.01f), faint, StageSettings {})));

    auto fresh = preparedStage();
    EXPECT_TRUE (staysClosed (runStage (fresh, samplesFor (0.01f), faint, StageSettings {})));
}

TEST (InputStageLifecycle, PrepareStartsOverCompletely)
{
    const Signal busy = [] (int i) { return 0.9f * std::sin (0.07f * (float) i) * std::sin (0.0007f * (float) i); };
    // Tape at 0.8 drive with auto-gain, sensitivity 0.7 and trim 1.2, plus 0.4 feedback in the
    // first run, so as much state as possible is changed before the second prepare.
    const StageSettings driven { 0.8f, tape, true, 0.7f, 1.2f };

    for (float sampleRate : { 48000.0f, 96000.0f })
    {
        auto used = preparedStage();
        used.setEnvelopeSpeed (2);
        runStage (used, samplesFor (0.5f), busy, driven, constant (0.4f));
        // Preparing again, including at a different rate, must zero both meters, reset the
        // envelope speed and restart the wobbles.
        used.prepare (sampleRate);
        EXPECT_EQ (used.getSignalMeter(), 0.0f);
        EXPECT_EQ (used.getLimitMeter(), 0.0f);

        auto fresh = preparedStage (sampleRate);
        // After that prepare the used stage must match a fresh one at the same rate in every
        // output field and in both meters.
        EXPECT_EQ (everything (runStage (used, 20000, busy, driven)), everything (runStage (fresh, 20000, busy, driven)));
        EXPECT_EQ (used.getSignalMeter(), fresh.getSignalMeter());
        EXPECT_EQ (used.getLimitMeter(), fresh.getLimitMeter());
    }
}
} // namespace
} // namespace orrelin
