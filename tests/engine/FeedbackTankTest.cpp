#include "engine/FeedbackTank.h"

#include "support/TestMath.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace orrelin
{
namespace
{
using test::pi;

struct TankSettings
{
    float delay1Seconds = 0.01f;
    float delay2Seconds = 0.03f;
    float feedback = 0.0f;
    float dampingHz = 18000.0f;
    bool cross = false;
    bool breatheOn = false;
    float breatheDepth = 0.0f;
    float envelope = 0.0f;
    bool cubic = false;
};

struct TankTrace
{
    std::vector<float> wetLeft, wetRight, returnLeft, returnRight;
};

FeedbackTank preparedTank (float rate)
{
    FeedbackTank tank;
    tank.prepare (rate);
    return tank;
}

dsp::StereoSample step (FeedbackTank& tank, float left, float right, const TankSettings& s)
{
    return tank.process (left, right, s.delay1Seconds, s.delay2Seconds, s.feedback, s.dampingHz, s.cross,
                         s.breatheOn, s.breatheDepth, s.envelope, s.cubic);
}

TankTrace runTank (FeedbackTank& tank, const std::vector<float>& left, const std::vector<float>& right,
               const TankSettings& s)
{
    TankTrace trace;
    for (size_t n = 0; n < left.size(); ++n)
    {
        const auto wet = step (tank, left[n], right[n], s);
        trace.wetLeft.push_back (wet.left);
        trace.wetRight.push_back (wet.right);
        trace.returnLeft.push_back (tank.getFeedbackLeft());
        trace.returnRight.push_back (tank.getFeedbackRight());
    }
    return trace;
}

void settle (FeedbackTank& tank, const TankSettings& s, int samples)
{
    for (int n = 0; n < samples; ++n)
        step (tank, 0.0f, 0.0f, s);
}

std::vector<float> impulse (int length)
{
    std::vector<float> signal ((size_t) length, 0.0f);
    signal[0] = 1.0f;
    return signal;
}

std::vector<float> sineSamples (float hz, float amplitude, float rate, int length)
{
    std::vector<float> signal ((size_t) length);
    for (int n = 0; n < length; ++n)
        signal[(size_t) n] = amplitude * std::sin ((float) (2.0 * pi * hz * n / rate));
    return signal;
}

std::vector<float> noiseSamples (int length, float amplitude, std::uint64_t seed)
{
    dsp::SplitMix64 rng { seed };
    std::vector<float> signal ((size_t) length);
    for (float& x : signal)
        x = amplitude * rng.nextBipolar();
    return signal;
}

double rmsBetween (const std::vector<float>& y, size_t from, size_t to)
{
    double sum = 0.0;
    for (size_t n = from; n < to; ++n)
        sum += (double) y[n] * y[n];
    return std::sqrt (sum / (double) (to - from));
}

float peak (const std::vector<float>& y)
{
    float largest = 0.0f;
    for (float v : y)
        largest = std::max (largest, std::abs (v));
    return largest;
}

std::vector<float> impulseResponse (float rate, const TankSettings& s, int length)
{
    auto tank = preparedTank (rate);
    settle (tank, s, (int) (1.5f * rate)); // lets the 60 ms tap glides arrive
    return runTank (tank, impulse (length), std::vector<float> ((size_t) length, 0.0f), s).wetLeft;
}

struct Echo
{
    double position, area;
};

// The strongest sample within `tolerance` of `expected`, with the area and
// centre of the few samples that interpolation spreads it over, measured above
// the level just before it (the high-pass leaves slow tails under later echoes).
Echo echoNear (const std::vector<float>& y, double expected, double tolerance)
{
    const auto first = (size_t) std::max (0.0, std::ceil (expected - tolerance));
    const auto last = std::min (y.size() - 1, (size_t) std::floor (expected + tolerance));
    size_t strongest = first;
    for (size_t n = first; n <= last; ++n)
        if (std::abs (y[n]) > std::abs (y[strongest]))
            strongest = n;

    const size_t from = strongest >= 3 ? strongest - 3 : 0, to = std::min (y.size() - 1, strongest + 3);
    double baseline = 0.0;
    if (from >= 4)
        baseline = (y[from - 4] + y[from - 3] + y[from - 2] + y[from - 1]) / 4.0;

    double area = 0.0, moment = 0.0;
    for (size_t n = from; n <= to; ++n)
    {
        area += y[n] - baseline;
        moment += (double) n * (y[n] - baseline);
    }
    return { moment / area, area };
}

// An impulse comes back at each tap delay: with both taps in use each repeats
// the diffused input at half the level of the direct part, a lone tap at the
// full direct level. The 60 ms glides settle on their targets only to within
// single-precision rounding, a fraction of a millisecond at the longest delays
// and highest rates, hence the tolerance that grows with the delay.
TEST (FeedbackTank, TapsRepeatTheInputAtTheirDelays)
{
    struct Case
    {
        float rate;
        int delay1Samples, delay2Samples;
        double tap1Share, tap2Share;
    };
    const Case cases[] = {
        { 48000.0f, 480, 1440, 0.5, 0.5 },          { 48000.0f, 1440, 480, 0.5, 0.5 },
        { 48000.0f, 0, 960, 0.0, 1.0 },             { 48000.0f, 960, 0, 1.0, 0.0 },
        { 8000.0f, 2000, 4000, 0.5, 0.5 },          { 44100.0f, 11025, 22050, 0.5, 0.5 },
        { 96000.0f, 24000, 48000, 0.5, 0.5 },       { 192000.0f, 48000, 96000, 0.5, 0.5 },
        { 384000.0f, 96000, 192000, 0.5, 0.5 },
    };

    for (bool cubic : { false, true })
    {
        for (const auto& c : cases)
        {
            SCOPED_TRACE (testing::Message() << c.rate << " Hz, taps " << c.delay1Samples << " and " << c.delay2Samples
                                             << " samples, cubic " << cubic);
            const TankSettings s { (float) c.delay1Samples / c.rate, (float) c.delay2Samples / c.rate,
                                   0.0f, 18000.0f, false, false, 0.0f, 0.0f, cubic };
            const auto y = impulseResponse (c.rate, s, std::max (c.delay1Samples, c.delay2Samples) + 100);
            const Echo direct = echoNear (y, 0.0, 0.0);

            const std::pair<int, double> taps[] = { { c.delay1Samples, c.tap1Share }, { c.delay2Samples, c.tap2Share } };
            for (const auto& [delay, share] : taps)
            {
                if (share == 0.0)
                    continue;
                const double tolerance = 1.0 + 0.002 * delay;
                const Echo echo = echoNear (y, delay, tolerance);
                EXPECT_NEAR (echo.position, delay, tolerance) << "tap at " << delay;
                EXPECT_NEAR (echo.area / direct.area, share, 0.01) << "tap at " << delay;
            }
        }
    }
}

// Taps shorter than 21 samples fade towards silence and hand their share back
// to the direct part; with no tap at all the wet signal is the diffused input
// alone, which serves as the reference here.
TEST (FeedbackTank, ShortTapsFadeIntoTheDirectSignal)
{
    struct Case
    {
        int delay1Samples, delay2Samples;
        double directWeight, tap1Weight, tap2Weight;
    };
    const Case cases[] = {
        { 1, 1, 1.0, 0.0, 0.0 },        { 5, 0, 0.9, 0.02, 0.0 },           { 11, 0, 0.75, 0.125, 0.0 },
        { 0, 11, 0.75, 0.0, 0.125 },    { 11, 31, 0.5, 1.0 / 6.0, 1.0 / 3.0 }, { 21, 41, 0.5, 0.25, 0.25 },
    };
    const float rate = 48000.0f;
    const int length = 600;
    const auto diffused = impulseResponse (rate, { 0.0f, 0.0f }, length);

    for (bool cubic : { false, true })
    {
        for (const auto& c : cases)
        {
            SCOPED_TRACE (testing::Message() << "taps " << c.delay1Samples << " and " << c.delay2Samples
                                             << " samples, cubic " << cubic);
            const TankSettings s { (float) c.delay1Samples / rate, (float) c.delay2Samples / rate,
                                   0.0f, 18000.0f, false, false, 0.0f, 0.0f, cubic };
            const auto y = impulseResponse (rate, s, length);
            const auto delayed = [&] (int n, int by) { return n >= by ? (double) diffused[(size_t) (n - by)] : 0.0; };
            for (int n = 0; n < length; ++n)
            {
                const double expected = c.directWeight * diffused[(size_t) n] + c.tap1Weight * delayed (n, c.delay1Samples)
                                      + c.tap2Weight * delayed (n, c.delay2Samples);
                ASSERT_NEAR (y[(size_t) n], expected, 2e-3) << "sample " << n;
            }
        }
    }
}

// A left impulse with no feedback: the right side and both returns stay silent.
TEST (FeedbackTank, ChannelsStayApartAndNothingReturnsWithoutFeedback)
{
    auto tank = preparedTank (48000.0f);
    const TankSettings s { 0.01f, 0.03f, 0.0f, 18000.0f, false, false, 0.0f, 0.0f, false };
    const auto trace = runTank (tank, impulse (4000), std::vector<float> (4000, 0.0f), s);
    EXPECT_GT (peak (trace.wetLeft), 0.1f);
    EXPECT_EQ (peak (trace.wetRight), 0.0f);
    EXPECT_EQ (peak (trace.returnLeft), 0.0f);
    EXPECT_EQ (peak (trace.returnRight), 0.0f);
}

// Returns of a left impulse at feedback 1: each tap contributes its share of
// the return (55 % tap 1, 45 % tap 2); a faded tap hands its share to tap 1,
// which without taps reads the previous sample. Areas are relative to the first.
TEST (FeedbackTank, ReturnIsBuiltFromTheTaps)
{
    struct Arrival
    {
        int position;
        double share;
    };
    struct Case
    {
        int delay1Samples, delay2Samples;
        std::vector<Arrival> arrivals;
    };
    const Case cases[] = {
        { 480, 1440, { { 480, 0.55 }, { 1440, 0.45 } } },
        { 1440, 480, { { 480, 0.45 }, { 1440, 0.55 } } },
        { 0, 960, { { 1, 0.55 }, { 960, 0.45 } } },
        { 11, 0, { { 1, 0.225 }, { 11, 0.775 } } },
        { 0, 0, { { 1, 1.0 } } },
    };
    const float rate = 48000.0f;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "taps " << c.delay1Samples << " and " << c.delay2Samples << " samples");
        const TankSettings s { (float) c.delay1Samples / rate, (float) c.delay2Samples / rate,
                               1.0f, 18000.0f, false, false, 0.0f, 0.0f, false };
        auto tank = preparedTank (rate);
        settle (tank, s, 96000);
        auto click = impulse (2000);
        click[0] = 0.01f; // small enough for the clip to stay linear
        const auto trace = runTank (tank, click, std::vector<float> (2000, 0.0f), s);

        const Arrival& first = c.arrivals.front();
        const double firstArea = echoNear (trace.returnLeft, first.position, 0.0).area;
        ASSERT_GT (std::abs (firstArea), 1e-4);
        for (const auto& arrival : c.arrivals)
            EXPECT_NEAR (echoNear (trace.returnLeft, arrival.position, 0.0).area / firstArea,
                         arrival.share / first.share, 0.01) << "at " << arrival.position;
        EXPECT_EQ (peak (trace.returnRight), 0.0f);
    }
}

// From prepare the taps glide from 35 and 70 ms towards the request with a
// 60 ms time constant, and the routing starts out straight. A moving tap meets
// an impulse played at sample 0 on the sample n where its delay equals n.
TEST (FeedbackTank, AfterPrepareTheTapsGlideInAndTheRoutingStartsStraight)
{
    const float rate = 48000.0f;
    const TankSettings s { 0.01f, 0.01f, 1.0f, 18000.0f, false, false, 0.0f, 0.0f, false };
    auto tank = preparedTank (rate);
    const auto trace = runTank (tank, impulse (3000), std::vector<float> (3000, 0.0f), s);

    const auto meeting = [&] (double startSamples) {
        const double target = 480.0, timeConstant = 0.06 * rate;
        double n = target;
        for (int i = 0; i < 100; ++i)
            n = target + (startSamples - target) * std::exp (-n / timeConstant);
        return n;
    };
    const double viaTap1 = meeting (0.035 * rate), viaTap2 = meeting (0.07 * rate);
    const Echo first = echoNear (trace.returnLeft, viaTap1, 10.0);
    const Echo second = echoNear (trace.returnLeft, viaTap2, 10.0);
    EXPECT_NEAR (first.position, viaTap1, 3.0);
    EXPECT_NEAR (second.position, viaTap2, 3.0);
    EXPECT_GT (std::abs (first.area), 0.05);
    EXPECT_GT (std::abs (second.area), 0.05);
    EXPECT_LT (peak (trace.returnRight), 1e-3f * peak (trace.returnLeft));
}

// A small tone in the left channel only: the straight route returns it on the
// left, the crossed route on the right, and switching glides with a 15 ms
// time constant either way.
TEST (FeedbackTank, CrossRoutingGlidesOverFifteenMilliseconds)
{
    const float rate = 48000.0f;
    const int period = 48; // one cycle of the 1 kHz test tone
    const int settling = 48000, glide = 9600;
    auto tank = preparedTank (rate);
    TankSettings s;
    s.feedback = 1.0f;

    const auto tone = sineSamples (1000.0f, 0.01f, rate, settling + 2 * glide);
    const std::vector<float> silence (tone.size(), 0.0f);
    const auto toneFrom = [&] (int start, int length) {
        return std::vector<float> (tone.begin() + start, tone.begin() + start + length);
    };

    const auto straight = runTank (tank, toneFrom (0, settling), silence, s);
    const double fullLevel = rmsBetween (straight.returnLeft, (size_t) (settling - 10 * period), (size_t) settling);
    EXPECT_LT (rmsBetween (straight.returnRight, (size_t) (settling - 10 * period), (size_t) settling), 1e-6 * fullLevel);

    s.cross = true;
    const auto crossing = runTank (tank, toneFrom (settling, glide), silence, s);
    s.cross = false;
    const auto uncrossing = runTank (tank, toneFrom (settling + glide, glide), silence, s);

    // Level of one tone cycle centred on t ms after the switch, relative to the full return.
    const auto levelAt = [&] (const std::vector<float>& y, double ms) {
        const auto centre = (size_t) (ms * 48.0);
        return rmsBetween (y, centre - period / 2, centre + period / 2) / fullLevel;
    };
    for (double ms : { 5.0, 15.0, 45.0, 150.0 })
    {
        SCOPED_TRACE (testing::Message() << ms << " ms after switching");
        const double moved = 1.0 - std::exp (-ms / 15.0);
        EXPECT_NEAR (levelAt (crossing.returnRight, ms), moved, 0.02);
        EXPECT_NEAR (levelAt (crossing.returnLeft, ms), 1.0 - moved, 0.02);
        EXPECT_NEAR (levelAt (uncrossing.returnLeft, ms), moved, 0.02);
        EXPECT_NEAR (levelAt (uncrossing.returnRight, ms), 1.0 - moved, 0.02);
    }
}

// Return level of a small tone relative to feedback 1 without breathing. The
// breathing duck follows the envelope and depth, never below a tenth; the
// feedback amount is limited to 0..1.25.
TEST (FeedbackTank, LoopGainFollowsFeedbackAndBreathingDuck)
{
    struct Case
    {
        float feedback;
        bool breatheOn;
        float depth, envelope;
        double scale;
    };
    const Case cases[] = {
        { 1.0f, true, 1.0f, 1.0f, 0.15 },  { 1.0f, true, 1.0f, 0.0f, 1.0 },    { 1.0f, true, 0.0f, 1.0f, 1.0 },
        { 1.0f, false, 1.0f, 1.0f, 1.0 },  { 1.0f, true, 0.5f, 1.0f, 0.575 },  { 1.0f, true, 1.0f, 0.5f, 0.575 },
        { 1.0f, true, 2.0f, 1.0f, 0.1 },   { 0.6f, true, 1.0f, 1.0f, 0.09 },   { 0.5f, false, 0.0f, 0.0f, 0.5 },
        { 1.2f, false, 0.0f, 0.0f, 1.2 },  { 3.0f, false, 0.0f, 0.0f, 1.25 },  { -0.5f, false, 0.0f, 0.0f, 0.0 },
    };

    const float rate = 48000.0f;
    const int length = 24000, measureFrom = 19200;
    const auto tone = sineSamples (1000.0f, 0.001f, rate, length);
    const auto returnLevel = [&] (const TankSettings& s) {
        auto tank = preparedTank (rate);
        const auto trace = runTank (tank, tone, tone, s);
        return rmsBetween (trace.returnLeft, measureFrom, length);
    };

    TankSettings reference;
    reference.feedback = 1.0f;
    const double referenceLevel = returnLevel (reference);
    ASSERT_GT (referenceLevel, 1e-4);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "feedback " << c.feedback << ", breathing " << c.breatheOn << ", depth "
                                         << c.depth << ", envelope " << c.envelope);
        TankSettings s;
        s.feedback = c.feedback;
        s.breatheOn = c.breatheOn;
        s.breatheDepth = c.depth;
        s.envelope = c.envelope;
        EXPECT_NEAR (returnLevel (s) / referenceLevel, c.scale, 1e-3);
    }
}

// With both taps at zero the return is the wet (diffused) signal delayed by a
// sample through a flat allpass, so for a small tone their level ratio is the
// damping one-pole's response at the tone times the clip's small-signal slope
// of 1.02. The corner is the requested one, clamped to 0.48 of the rate; small
// moves of the request are picked up too, only a few samples later.
TEST (FeedbackTank, DampingLowpassShapesTheReturn)
{
    struct Case
    {
        float approachedFromHz, requestedHz, cornerHz, toneHz;
    };
    const Case cases[] = {
        { 18000.0f, 18000.0f, 18000.0f, 1000.0f }, { 1000.0f, 1000.0f, 1000.0f, 4000.0f },
        { 800.0f, 800.0f, 800.0f, 800.0f },        { 5000.0f, 5000.0f, 5000.0f, 12000.0f },
        { 1.0e6f, 1.0e6f, 23040.0f, 12000.0f },    { 1015.0f, 1000.0f, 1000.0f, 4000.0f },
        { 4990.0f, 5000.0f, 5000.0f, 12000.0f },
    };
    const float rate = 48000.0f;
    const int length = 24000, measureFrom = 19200;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "damping " << c.requestedHz << " Hz, tone " << c.toneHz << " Hz");
        TankSettings s { 0.0f, 0.0f, 1.0f, c.approachedFromHz, false, false, 0.0f, 0.0f, false };
        auto tank = preparedTank (rate);
        settle (tank, s, 96000); // until both tap glides have reached zero
        s.dampingHz = c.requestedHz;
        const auto tone = sineSamples (c.toneHz, 0.001f, rate, length);
        const auto trace = runTank (tank, tone, tone, s);

        const double p = std::exp (-2.0 * pi * c.cornerHz / rate);
        const double w = 2.0 * pi * c.toneHz / rate;
        const double onePole = (1.0 - p) / std::sqrt (1.0 - 2.0 * p * std::cos (w) + p * p);
        const double measured = rmsBetween (trace.returnLeft, measureFrom, length) / rmsBetween (trace.wetLeft, measureFrom, length);
        EXPECT_NEAR (measured, 1.02 * onePole, 0.003 * onePole);
    }
}

// The loop is closed the way the engine closes it: each return is added to the
// next input. At the highest feedback the loop sings on its own after a single
// kick, and loud noise saturates it, but no return ever leaves the clip ceiling.
TEST (FeedbackTank, ClosedLoopReturnsStayWithinTheClipCeiling)
{
    struct Case
    {
        float inputLevel;
        bool cross, cubic;
        float expectedPeak;
    };
    const Case cases[] = {
        { 4.0f, false, false, 0.9f }, { 4.0f, true, true, 0.9f }, { 0.0f, false, true, 0.5f }, { 0.0f, true, false, 0.5f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "input " << c.inputLevel << ", cross " << c.cross << ", cubic " << c.cubic);
        auto tank = preparedTank (48000.0f);
        const TankSettings s { 0.007f, 0.013f, 1.2f, 18000.0f, c.cross, false, 0.0f, 0.0f, c.cubic };
        const auto left = noiseSamples (96000, c.inputLevel, 1), right = noiseSamples (96000, c.inputLevel, 2);
        step (tank, 1.0f, -1.0f, s);

        std::vector<float> returns;
        for (size_t n = 0; n < left.size(); ++n)
        {
            const auto wet = step (tank, left[n] + tank.getFeedbackLeft(), right[n] + tank.getFeedbackRight(), s);
            ASSERT_TRUE (dsp::isFiniteSample (wet.left) && dsp::isFiniteSample (wet.right)) << "sample " << n;
            returns.push_back (tank.getFeedbackLeft());
            returns.push_back (tank.getFeedbackRight());
        }
        EXPECT_LE (peak (returns), 1.02f);
        EXPECT_GT (peak (returns), c.expectedPeak);
        EXPECT_GT (rmsBetween (returns, returns.size() - 19200, returns.size()), 0.1) << "the loop should still be singing";
    }
}

// Reset flushes every piece of audio memory: a tank reset after loud feedback
// answers exactly like a twin that only ever heard silence and was reset at
// the same moment. The tap and routing glides survive: right after the reset
// the crossed route and the 11 ms tap are already in place.
TEST (FeedbackTank, ResetFlushesTheAudioButKeepsTheGlides)
{
    const float rate = 48000.0f;
    const TankSettings s { 0.011f, 0.023f, 1.2f, 2000.0f, true, true, 0.5f, 0.3f, true };
    const auto loud = noiseSamples (24000, 3.0f, 5);
    const std::vector<float> silence (loud.size(), 0.0f);

    auto used = preparedTank (rate);
    auto twin = preparedTank (rate);
    settle (used, s, 72000);
    settle (twin, s, 72000);
    runTank (used, loud, loud, s);
    runTank (twin, silence, silence, s);
    used.reset();
    twin.reset();
    EXPECT_EQ (used.getFeedbackLeft(), 0.0f);
    EXPECT_EQ (used.getFeedbackRight(), 0.0f);

    const auto quiet = runTank (used, silence, silence, s);
    for (const auto* y : { &quiet.wetLeft, &quiet.wetRight, &quiet.returnLeft, &quiet.returnRight })
        EXPECT_EQ (peak (*y), 0.0f);
    runTank (twin, silence, silence, s);

    const auto probe = impulse (4800);
    const std::vector<float> none (probe.size(), 0.0f);
    const auto fromUsed = runTank (used, none, probe, s);
    const auto fromTwin = runTank (twin, none, probe, s);
    EXPECT_EQ (fromUsed.wetLeft, fromTwin.wetLeft);
    EXPECT_EQ (fromUsed.wetRight, fromTwin.wetRight);
    EXPECT_EQ (fromUsed.returnLeft, fromTwin.returnLeft);
    EXPECT_EQ (fromUsed.returnRight, fromTwin.returnRight);

    const auto firstHeard = std::find_if (fromUsed.returnLeft.begin(), fromUsed.returnLeft.end(),
                                          [] (float v) { return std::abs (v) > 1e-6f; });
    EXPECT_NEAR (firstHeard - fromUsed.returnLeft.begin(), 528, 2) << "the right input returns on the left after the tap";
    EXPECT_LT (rmsBetween (fromUsed.returnRight, 0, probe.size()), 1e-4 * rmsBetween (fromUsed.returnLeft, 0, probe.size()));
}

// Every control moves while loud noise runs through the closed loop at the
// longest taps, at sample rates from 8 kHz to 384 kHz.
TEST (FeedbackTank, StaysFiniteAndBoundedAcrossSampleRates)
{
    for (float rate : { 8000.0f, 44100.0f, 96000.0f, 192000.0f, 384000.0f })
    {
        for (bool cubic : { false, true })
        {
            SCOPED_TRACE (testing::Message() << rate << " Hz, cubic " << cubic);
            auto tank = preparedTank (rate);
            const int length = (int) (1.2f * rate);
            const auto left = noiseSamples (length, 2.0f, 11), right = noiseSamples (length, 2.0f, 12);
            float largestWet = 0.0f, largestReturn = 0.0f;
            for (int n = 0; n < length; ++n)
            {
                const float t = (float) n / (float) length;
                const bool cross = (n / (int) (0.1f * rate)) % 2 == 1;
                const auto wet = tank.process (left[(size_t) n] + tank.getFeedbackLeft(), right[(size_t) n] + tank.getFeedbackRight(),
                                               0.25f * t, 0.5f * (1.0f - t), 1.2f, 800.0f + 17200.0f * t, cross, true,
                                               1.0f, t, cubic);
                ASSERT_TRUE (dsp::isFiniteSample (wet.left) && dsp::isFiniteSample (wet.right)) << "sample " << n;
                largestWet = std::max ({ largestWet, std::abs (wet.left), std::abs (wet.right) });
                largestReturn = std::max ({ largestReturn, std::abs (tank.getFeedbackLeft()), std::abs (tank.getFeedbackRight()) });
            }
            EXPECT_LE (largestReturn, 1.02f);
            EXPECT_LT (largestWet, 12.0f);
            EXPECT_GT (largestReturn, 0.5f);
        }
    }
}
} // namespace
} // namespace orrelin
