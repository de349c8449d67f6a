#include "engine/SpliceShifter.h"

#include "support/TestMath.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace orrelin
{
namespace
{
using test::pi;
constexpr std::uint64_t leftSeed = 0xa1b2c3d4e5f60718ull;
constexpr std::uint64_t rightSeed = 0xf1e2d3c4b5a69788ull;

struct ShifterSettings
{
    float ratio = 1.0f;
    float spanSeconds = 0.075f;
    float windowSeconds = 0.025f;
    bool cubic = false;
};

SpliceShifter preparedShifter (float rate, float initialPhase = 0.25f, std::uint64_t seed = leftSeed)
{
    SpliceShifter shifter;
    shifter.prepare (rate, initialPhase, seed);
    return shifter;
}

std::vector<float> runShifter (SpliceShifter& shifter, const std::vector<float>& input, const ShifterSettings& s)
{
    std::vector<float> output;
    output.reserve (input.size());
    for (float x : input)
        output.push_back (shifter.process (x, s.ratio, s.spanSeconds, s.windowSeconds, s.cubic));
    return output;
}

std::vector<float> unitSine (float hz, float rate, int length)
{
    std::vector<float> signal ((size_t) length);
    for (int n = 0; n < length; ++n)
        signal[(size_t) n] = std::sin ((float) (2.0 * pi * hz * n / rate));
    return signal;
}

std::vector<float> unitNoise (int length, std::uint64_t seed = 7)
{
    dsp::SplitMix64 rng { seed };
    std::vector<float> signal ((size_t) length);
    for (float& x : signal)
        x = rng.nextBipolar();
    return signal;
}

// Frequency from the rising zero crossings of y[from..], interpolated between samples.
double tunedFrequency (const std::vector<float>& y, size_t from, float rate)
{
    double first = -1.0, last = -1.0;
    int crossings = 0;
    for (size_t n = from + 1; n < y.size(); ++n)
    {
        if (y[n - 1] < 0.0f && y[n] >= 0.0f)
        {
            const double at = (double) (n - 1) + y[n - 1] / (double) (y[n - 1] - y[n]);
            if (crossings == 0)
                first = at;
            last = at;
            ++crossings;
        }
    }
    return crossings < 2 ? 0.0 : (crossings - 1) * (double) rate / (last - first);
}

double rmsFrom (const std::vector<float>& y, size_t from)
{
    double sum = 0.0;
    for (size_t n = from; n < y.size(); ++n)
        sum += (double) y[n] * y[n];
    return std::sqrt (sum / (double) (y.size() - from));
}

// The tones are chosen so that half a span is a whole number of their periods:
// the two heads then read in phase and every splice is seamless, so the output
// is a clean tone a tuner can follow.
TEST (SpliceShifter, TransposesByTheClampedRatio)
{
    struct Case
    {
        float ratio, toneHz, rate, spanSeconds, expectedRatio;
    };
    const Case cases[] = {
        { 0.25f, 800.0f, 48000.0f, 0.075f, 0.25f }, { 0.5f, 400.0f, 48000.0f, 0.075f, 0.5f },
        { 0.5f, 400.0f, 44100.0f, 0.16f, 0.5f },    { 0.75f, 400.0f, 44100.0f, 0.075f, 0.75f },
        { 1.0f, 400.0f, 48000.0f, 0.075f, 1.0f },   { 1.5f, 400.0f, 96000.0f, 0.075f, 1.5f },
        { 2.0f, 400.0f, 48000.0f, 0.075f, 2.0f },   { 2.0f, 400.0f, 48000.0f, 0.04f, 2.0f },
        { 3.0f, 240.0f, 48000.0f, 0.075f, 3.0f },   { 4.0f, 160.0f, 44100.0f, 0.075f, 4.0f },
        { 4.0f, 400.0f, 48000.0f, 0.02f, 4.0f },    { 9.0f, 160.0f, 48000.0f, 0.075f, 4.0f },
        { 0.1f, 800.0f, 48000.0f, 0.075f, 0.25f },
    };

    for (bool cubic : { false, true })
    {
        for (const auto& c : cases)
        {
            SCOPED_TRACE (testing::Message() << "ratio " << c.ratio << " at " << c.rate << " Hz, span " << c.spanSeconds
                                             << ", cubic " << cubic);
            auto shifter = preparedShifter (c.rate);
            const int startUp = (int) (0.2f * c.rate);
            const auto y = runShifter (shifter, unitSine (c.toneHz, c.rate, startUp + (int) c.rate), { c.ratio, c.spanSeconds, 0.025f, cubic });

            const double expected = c.toneHz * c.expectedRatio;
            EXPECT_NEAR (tunedFrequency (y, (size_t) startUp, c.rate), expected, 0.01 * expected);
            EXPECT_GT (rmsFrom (y, (size_t) startUp), 0.5);
        }
    }
}

struct SpliceLog
{
    std::vector<int> a, b;
    std::vector<float> gainAAtSplice, gainBAtSplice;
};

SpliceLog logSplices (SpliceShifter& shifter, const ShifterSettings& s, int length)
{
    SpliceLog log;
    float lastA = shifter.getPhaseA(), lastB = shifter.getPhaseB();
    for (int n = 0; n < length; ++n)
    {
        shifter.process (0.0f, s.ratio, s.spanSeconds, s.windowSeconds, s.cubic);
        if (std::abs (shifter.getPhaseA() - lastA) > 0.5f)
        {
            log.a.push_back (n);
            log.gainAAtSplice.push_back (shifter.getGainA());
        }
        else if (std::abs (shifter.getPhaseB() - lastB) > 0.5f)
        {
            log.b.push_back (n);
            log.gainBAtSplice.push_back (shifter.getGainB());
        }
        lastA = shifter.getPhaseA();
        lastB = shifter.getPhaseB();
    }
    return log;
}

void expectSpacing (const std::vector<int>& splices, int period)
{
    for (size_t i = 1; i < splices.size(); ++i)
        EXPECT_NEAR (splices[i] - splices[i - 1], period, 1) << "splice " << i;
}

// A head sweeps the span in span / |1 - ratio| samples; the two heads splice
// alternately, half a sweep apart, each while its own gain is zero.
TEST (SpliceShifter, HeadsSpliceAlternatelyOncePerSweepAndAreSilentWhenTheyJump)
{
    struct Case
    {
        float ratio, spanSeconds;
        int sweepSamples;
    };
    const Case cases[] = {
        { 2.0f, 0.075f, 3600 }, { 0.5f, 0.075f, 7200 }, { 3.0f, 0.075f, 1800 }, { 0.25f, 0.02f, 1280 },
        { 2.0f, 0.16f, 7680 },  { 2.0f, 0.5f, 7680 },   { 2.0f, 0.005f, 960 },
    };

    for (float window : { 0.0f, 0.01f, 0.025f })
    {
        for (const auto& c : cases)
        {
            SCOPED_TRACE (testing::Message() << "ratio " << c.ratio << ", span " << c.spanSeconds << ", window " << window);
            auto shifter = preparedShifter (48000.0f);
            const auto log = logSplices (shifter, { c.ratio, c.spanSeconds, window, false }, 6 * c.sweepSamples);

            ASSERT_GE (log.a.size(), 5u);
            ASSERT_GE (log.b.size(), 5u);
            expectSpacing (log.a, c.sweepSamples);
            expectSpacing (log.b, c.sweepSamples);
            for (int b : log.b)
            {
                const auto previousA = std::upper_bound (log.a.begin(), log.a.end(), b);
                if (previousA != log.a.begin())
                {
                    EXPECT_NEAR (b - *(previousA - 1), c.sweepSamples / 2, 1);
                }
            }
            for (float gain : log.gainAAtSplice)
                EXPECT_LT (std::abs (gain), 0.01f);
            for (float gain : log.gainBAtSplice)
                EXPECT_LT (std::abs (gain), 0.01f);
        }
    }
}

// At ratio 1 the heads stand still: an impulse comes back once per audible
// head, phase × span + 2 ms late, with that head's gain. Spans requested away
// from the 75 ms start are eased in first.
TEST (SpliceShifter, AtUnityTheInputReturnsDelayedByEachAudibleHead)
{
    struct Arrival
    {
        double delaySamples, gain;
    };
    struct Case
    {
        float rate, initialPhase, spanSeconds, windowSeconds;
        std::vector<Arrival> arrivals;
    };
    const Case cases[] = {
        { 48000.0f, 0.25f, 0.075f, 0.0f, { { 996.0, 1.0 } } },
        { 48000.0f, 0.25f, 0.075f, 0.025f, { { 996.0, 0.5 }, { 2796.0, 0.5 } } },
        { 44100.0f, 0.1f, 0.05f, 0.0f, { { 1411.2, 1.0 } } },
        { 96000.0f, 0.75f, 0.16f, 0.03f, { { 4032.0, 0.5 }, { 11712.0, 0.5 } } },
        { 48000.0f, 0.4f, 0.02f, 0.0f, { { 480.0, 1.0 } } },
    };

    for (bool cubic : { false, true })
    {
        for (const auto& c : cases)
        {
            SCOPED_TRACE (testing::Message() << c.rate << " Hz, phase " << c.initialPhase << ", span "
                                             << c.spanSeconds << ", window " << c.windowSeconds << ", cubic " << cubic);
            auto shifter = preparedShifter (c.rate, c.initialPhase);
            const ShifterSettings unity { 1.0f, c.spanSeconds, c.windowSeconds, cubic };
            runShifter (shifter, std::vector<float> (30000, 0.0f), unity);

            std::vector<float> impulse (14000, 0.0f);
            impulse[0] = 1.0f;
            const auto y = runShifter (shifter, impulse, unity);

            std::vector<bool> inArrival (y.size(), false);
            for (const auto& expected : c.arrivals)
            {
                double area = 0.0, moment = 0.0;
                for (int n = (int) expected.delaySamples - 24; n <= (int) expected.delaySamples + 24; ++n)
                {
                    area += y[(size_t) n];
                    moment += (double) n * y[(size_t) n];
                    inArrival[(size_t) n] = true;
                }
                EXPECT_NEAR (area, expected.gain, 0.01);
                // The anti-alias low-pass adds about one sample of group delay.
                EXPECT_NEAR (moment / area, expected.delaySamples + 1.0, 1.0);
            }
            double stray = 0.0;
            for (size_t n = 0; n < y.size(); ++n)
                stray += inArrival[n] ? 0.0 : std::abs (y[n]);
            EXPECT_LT (stray, 0.01) << "output away from the expected arrivals";
        }
    }
}

// Share of the time both heads are partly audible: none when switching hard,
// a sliver around each handover for a narrow window, most of the sweep for a
// full-width one, whose gains then move by only a little per sample.
TEST (SpliceShifter, WindowChoosesBetweenHardSwitchingAndAFullWidthCrossfade)
{
    struct Case
    {
        float windowSeconds;
        double minShare, maxShare;
        float largestStepAllowed;
    };
    const Case cases[] = {
        { 0.0f, 0.0, 0.0, 1.0f },        { 0.00004f, 0.0, 0.0, 1.0f },  { 0.0002f, 0.002, 0.05, 1.0f },
        { 0.025f, 0.8, 1.0, 0.002f },    { 0.1f, 0.8, 1.0, 0.002f },
    };
    const int length = 4 * 3600;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "window " << c.windowSeconds);
        auto shifter = preparedShifter (48000.0f);
        float lastA = shifter.getGainA(), largestStep = 0.0f;
        int bothAudible = 0;
        for (int n = 0; n < length; ++n)
        {
            shifter.process (0.0f, 2.0f, 0.075f, c.windowSeconds, false);
            const float a = shifter.getGainA(), b = shifter.getGainB();
            if (n > 0)
                largestStep = std::max (largestStep, std::abs (a - lastA));
            lastA = a;
            bothAudible += (a > 0.01f && b > 0.01f && a < 0.99f && b < 0.99f) ? 1 : 0;
        }
        const double share = bothAudible / (double) length;
        EXPECT_GE (share, c.minShare);
        EXPECT_LE (share, c.maxShare);
        EXPECT_LE (largestStep, c.largestStepAllowed);
    }
}

// Heads reading nearly the same material add up in amplitude, so near unity
// they are mixed complementarily; from a 3 % offset they are uncorrelated and
// mixed at equal power; in between the law is a blend of the two. Only exact
// unity is purely complementary.
TEST (SpliceShifter, CrossfadeLawMovesFromComplementaryToEqualPower)
{
    enum class Law { complementary, blended, equalPower };
    struct Case
    {
        float ratio;
        Law law;
    };
    const Case cases[] = {
        { 1.0f, Law::complementary }, { 1.004f, Law::blended },   { 0.985f, Law::blended },
        { 1.015f, Law::blended },     { 0.975f, Law::blended },   { 1.025f, Law::blended },
        { 0.96f, Law::equalPower },   { 1.04f, Law::equalPower }, { 2.0f, Law::equalPower },
    };

    for (const auto& c : cases)
    {
        for (float phase : { 0.15f, 0.2f, 0.3f, 0.35f })
        {
            SCOPED_TRACE (testing::Message() << "ratio " << c.ratio << ", phase " << phase);
            auto shifter = preparedShifter (48000.0f, phase);
            int bothAudible = 0;
            for (int n = 0; n < 4000; ++n)
            {
                shifter.process (0.0f, c.ratio, 0.075f, 0.025f, false);
                const float a = shifter.getGainA(), b = shifter.getGainB();
                if (c.law == Law::complementary)
                {
                    ASSERT_NEAR (a + b, 1.0f, 1e-5f) << "sample " << n;
                }
                else if (c.law == Law::equalPower)
                {
                    ASSERT_NEAR (a * a + b * b, 1.0f, 1e-5f) << "sample " << n;
                }
                else if (a > 0.1f && b > 0.1f)
                {
                    ASSERT_GT (a + b, 1.001f) << "sample " << n;
                    ASSERT_LT (a * a + b * b, 0.999f) << "sample " << n;
                }
                bothAudible += (a > 0.1f && b > 0.1f) ? 1 : 0;
            }
            EXPECT_GT (bothAudible, 0);
        }
    }
}

// The low-pass ahead of the ring follows the ratio (0.38 of the rate divided by
// an upward ratio) under a ceiling of 11.5 kHz for linear and 16 kHz for cubic
// reads. A tone's level is compared with a 400 Hz reference shifted the same way
// and matched against a bilinear second-order Butterworth at the expected corner.
TEST (SpliceShifter, AntiAliasLowpassFollowsTheRatioAndTheReadMode)
{
    struct Case
    {
        float ratio;
        bool cubic;
        float toneHz, cornerHz;
    };
    const Case cases[] = {
        { 1.0f, false, 12000.0f, 11500.0f }, { 1.0f, true, 12000.0f, 16000.0f }, { 2.0f, true, 8000.0f, 9120.0f },
        { 4.0f, true, 5600.0f, 4560.0f },    { 4.0f, false, 5600.0f, 4560.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "ratio " << c.ratio << ", cubic " << c.cubic << ", tone " << c.toneHz);
        const float rate = 48000.0f;
        const int startUp = 12000, length = startUp + 24000;
        const ShifterSettings s { c.ratio, 0.075f, 0.025f, c.cubic };
        auto toneShifter = preparedShifter (rate);
        auto referenceShifter = preparedShifter (rate);
        const double level = rmsFrom (runShifter (toneShifter, unitSine (c.toneHz, rate, length), s), startUp);
        const double reference = rmsFrom (runShifter (referenceShifter, unitSine (400.0f, rate, length), s), startUp);

        const double warped = std::tan (pi * c.toneHz / rate) / std::tan (pi * c.cornerHz / rate);
        const double butterworth = 1.0 / std::sqrt (1.0 + std::pow (warped, 4.0));
        EXPECT_NEAR (level / reference, butterworth, 0.03 * butterworth);
    }
}

// Each splice lands up to 0.25 ms early or late at window 0, less for wider
// windows and not at all from 12 ms on. The offsets come from the seed: two
// seeds sound different while there is jitter and identical once it is gone,
// and one seed always repeats itself.
TEST (SpliceShifter, JitterFollowsTheSeedAndFadesOutAtTwelveMillisecondWindows)
{
    struct Case
    {
        float windowSeconds;
        bool seedsAudible;
    };
    const Case cases[] = { { 0.0f, true }, { 0.006f, true }, { 0.012f, false }, { 0.025f, false } };
    const auto input = unitNoise (20000);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "window " << c.windowSeconds);
        const ShifterSettings s { 2.0f, 0.075f, c.windowSeconds, true };
        auto left = preparedShifter (48000.0f, 0.25f, leftSeed);
        auto right = preparedShifter (48000.0f, 0.25f, rightSeed);
        auto leftAgain = preparedShifter (48000.0f, 0.25f, leftSeed);
        const auto yLeft = runShifter (left, input, s);
        const auto yRight = runShifter (right, input, s);

        EXPECT_EQ (yLeft, runShifter (leftAgain, input, s)) << "the same seed must give the same output";
        double largestDifference = 0.0;
        for (size_t n = 0; n < input.size(); ++n)
            largestDifference = std::max (largestDifference, (double) std::abs (yLeft[n] - yRight[n]));
        if (c.seedsAudible)
        {
            EXPECT_GT (largestDifference, 0.05);
        }
        else
        {
            EXPECT_EQ (largestDifference, 0.0);
        }
    }
}

TEST (SpliceShifter, StartsWithCentredGainsAndHeadsInAntiPhase)
{
    SpliceShifter constructed;
    EXPECT_EQ (constructed.getGainA(), 0.5f);
    EXPECT_EQ (constructed.getGainB(), 0.5f);

    struct Case
    {
        float initialPhase, phaseA, phaseB;
    };
    const Case cases[] = { { 0.25f, 0.25f, 0.75f }, { 0.5f, 0.5f, 0.0f }, { 1.25f, 0.25f, 0.75f }, { -0.25f, 0.75f, 0.25f } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "initial phase " << c.initialPhase);
        auto shifter = preparedShifter (48000.0f, c.initialPhase);
        EXPECT_FLOAT_EQ (shifter.getPhaseA(), c.phaseA);
        EXPECT_FLOAT_EQ (shifter.getPhaseB(), c.phaseB);
        EXPECT_EQ (shifter.getGainA(), 0.5f);
        EXPECT_EQ (shifter.getGainB(), 0.5f);
    }
}

TEST (SpliceShifter, ResetSilencesTheMemoryAndRestartsTheHeadsButNotTheJitter)
{
    const auto input = unitNoise (12000, 3);
    for (float window : { 0.0f, 0.025f })
    {
        SCOPED_TRACE (testing::Message() << "window " << window);
        const ShifterSettings s { 2.0f, 0.075f, window, false };
        auto used = preparedShifter (48000.0f);
        runShifter (used, input, s);
        used.reset (0.3f);
        EXPECT_FLOAT_EQ (used.getPhaseA(), 0.3f);
        EXPECT_FLOAT_EQ (used.getPhaseB(), 0.8f);

        auto fresh = preparedShifter (48000.0f, 0.3f);
        const auto afterReset = runShifter (used, input, s);
        const auto fromFresh = runShifter (fresh, input, s);
        if (window == 0.0f)
        {
            EXPECT_NE (afterReset, fromFresh) << "the jitter sequence carries on after a reset";
        }
        else
        {
            EXPECT_EQ (afterReset, fromFresh) << "without jitter a reset is a fresh start";
        }

        used.reset (0.3f);
        for (float y : runShifter (used, std::vector<float> (8000, 0.0f), s))
            ASSERT_EQ (y, 0.0f);
    }
}

TEST (SpliceShifter, StaysFiniteAndBoundedAcrossRatesRatiosAndSpans)
{
    for (float rate : { 8000.0f, 44100.0f, 96000.0f, 192000.0f, 384000.0f })
        for (float ratio : { 0.0f, 0.25f, 4.0f, 100.0f })
            for (float span : { 0.001f, 0.16f })
                for (bool cubic : { false, true })
                {
                    SCOPED_TRACE (testing::Message() << rate << " Hz, ratio " << ratio << ", span " << span << ", cubic " << cubic);
                    auto shifter = preparedShifter (rate);
                    const auto y = runShifter (shifter, unitNoise ((int) (0.4f * rate)), { ratio, span, 0.0f, cubic });
                    float peak = 0.0f;
                    for (float v : y)
                    {
                        ASSERT_TRUE (dsp::isFiniteSample (v));
                        peak = std::max (peak, std::abs (v));
                    }
                    EXPECT_LT (peak, 4.0f);
                    EXPECT_GT (rmsFrom (y, y.size() / 2), 0.02);
                }
}
// The stereo shifter runs each channel in its own lanes: with a different input,
// ratio, start and seed on each side, each side must give bit for bit what a
// single-channel shifter gives, splices on one side landing where the other has none.
TEST (SpliceShifter, EachStereoChannelMatchesASingleChannelShifterToTheBit)
{
    struct Case
    {
        float ratioLeft, ratioRight, windowSeconds;
        bool cubic;
    };
    const Case cases[] = {
        { 2.0f, 0.5f, 0.025f, true },     // opposite directions
        { 1.003f, 0.998f, 0.025f, true }, // near unity, where the spans are eased
        { 1.5f, 1.0f, 0.0f, false },      // hard switching with jitter, one side still
        { 0.7f, 1.26f, 0.006f, false },   // a partial window
        { 5.0f, 0.1f, 0.012f, true },     // both beyond the ratio limits
    };
    const auto left = unitNoise (30000, 11), right = unitSine (330.0f, 48000.0f, 30000);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "ratios " << c.ratioLeft << " and " << c.ratioRight << ", window "
                                         << c.windowSeconds << ", cubic " << c.cubic);
        StereoSpliceShifter stereo;
        stereo.prepare (48000.0f, dsp::lanes (0.25f, 0.6f), leftSeed, rightSeed);
        auto singleLeft = preparedShifter (48000.0f, 0.25f, leftSeed);
        auto singleRight = preparedShifter (48000.0f, 0.6f, rightSeed);
        for (size_t n = 0; n < left.size(); ++n)
        {
            // The ratios and the span wander, so that the low-pass designs and the latched spans move too.
            const float wander = 1.0f + 0.05f * std::sin ((float) n * 0.0007f);
            const float ratioLeft = c.ratioLeft * wander, ratioRight = c.ratioRight / wander;
            const float span = 0.06f * wander;
            const dsp::Lanes both = stereo.process (dsp::lanes (left[n], right[n]), dsp::lanes (ratioLeft, ratioRight),
                                                    span, c.windowSeconds, c.cubic);
            const float expectedLeft = singleLeft.process (left[n], ratioLeft, span, c.windowSeconds, c.cubic);
            const float expectedRight = singleRight.process (right[n], ratioRight, span, c.windowSeconds, c.cubic);
            const float gotLeft = both[0], gotRight = both[1];
            ASSERT_EQ (std::memcmp (&gotLeft, &expectedLeft, sizeof (float)), 0) << "left, sample " << n;
            ASSERT_EQ (std::memcmp (&gotRight, &expectedRight, sizeof (float)), 0) << "right, sample " << n;
            ASSERT_EQ (stereo.getPhaseA (1), singleRight.getPhaseA()) << "sample " << n;
            ASSERT_EQ (stereo.getGainB (1), singleRight.getGainB()) << "sample " << n;
        }
    }
}
} // namespace
} // namespace orrelin
