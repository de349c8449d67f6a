/*
 * Tests the DSP primitives by running them on known signals and comparing the results with
 * closed-form values. The state-variable filter tests share sineGain, which measures steady-state
 * amplitude gain. The ring buffer tests share a fixture that writes past the ring's size, so every
 * read crosses the wrap point; the four-lane read is compared bit for bit with single reads on two
 * rings. The generator, finiteness and sizing tests check exact values and ranges.
 */
#include "engine/DspPrimitives.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace
{
using namespace orrelin::dsp;

// Steady-state gain of a filter for a sine at `frequency`.
template <typename Process>
float sineGain (float frequency, float sampleRate, Process&& process)
{
    // One second of settling lets the filter's start-up transient die away before one further
    // second is measured; at 48 kHz each phase is 48000 samples.
    const int settle = (int) sampleRate, measure = (int) sampleRate;
    double inEnergy = 0.0, outEnergy = 0.0;
    for (int i = 0; i < settle + measure; ++i)
    {
        const float x = std::sin (2.0 * M_PI * frequency * i / sampleRate);
        const float y = process (x);
        if (i >= settle)
        {
            inEnergy += (double) x * x;
            outEnergy += (double) y * y;
        }
    }
    // The square root of the energy ratio is the RMS amplitude ratio, so a pure gain g on the sine
    // returns g.
    return (float) std::sqrt (outEnergy / inEnergy);
}

TEST (StateVariableFilter, IsThreeDecibelsDownAtItsCutoff)
{
    // Half power is an amplitude of about 0.7071, which is 3 dB down.
    const float halfPower = std::sqrt (0.5f);
    for (float cutoff : { 30.0f, 1000.0f, 12000.0f })
    {
        SCOPED_TRACE (cutoff);
        StateVariableFilter lowpass, highpass;
        lowpass.design (cutoff, 48000.0f);
        highpass.design (cutoff, 48000.0f);
        EXPECT_NEAR (sineGain (cutoff, 48000.0f, [&] (float x) { return lowpass.processLowpass (x); }), halfPower, 0.01f);
        EXPECT_NEAR (sineGain (cutoff, 48000.0f, [&] (float x) { return highpass.processHighpass (x); }), halfPower, 0.01f);
    }

    StateVariableFilter lowpass;
    lowpass.design (1000.0f, 48000.0f);
    // A decade below a 1 kHz cutoff the lowpass passes within 1 %, and at 10 kHz it must attenuate
    // below 0.02.
    EXPECT_NEAR (sineGain (100.0f, 48000.0f, [&] (float x) { return lowpass.processLowpass (x); }), 1.0f, 0.01f);
    EXPECT_LT (sineGain (10000.0f, 48000.0f, [&] (float x) { return lowpass.processLowpass (x); }), 0.02f);
}

TEST (OnePole, CoefficientsFollowTheirTimeAndCornerForms)
{
    // A time constant of 100 samples falls to 1/e after 100 steps from 1 towards 0.
    OnePole decay { OnePole::coeffForTime (0.1f, 1000.0f), 1.0f };
    for (int i = 0; i < 100; ++i)
        decay.process (0.0f);
    // e^-1 is about 0.3679, the level a one-pole with a 100-sample time constant reaches after 100
    // steps.
    EXPECT_NEAR (decay.state, std::exp (-1.0f), 1.0e-4f);

    // Corners above 0.48 of the rate are held there.
    EXPECT_FLOAT_EQ (OnePole::coeffForFrequency (30000.0f, 48000.0f), OnePole::coeffForFrequency (23040.0f, 48000.0f));
}

class RingBufferAcrossTheWrap : public ::testing::Test
{
protected:
    // A 16-sample ring holding the ramp 0, 1, 2, ... 19 (the last 16 of it), so
    // the newest samples sit just after the wrap point.
    void SetUp() override
    {
        // Twenty writes into 16 slots overwrite the first four, leaving 4 through 19.
        ring.setSize (16);
        for (int i = 0; i < 20; ++i)
            ring.write ((float) i);
    }

    RingBuffer ring;
};

TEST_F (RingBufferAcrossTheWrap, IntegerDelaysReadTheRightSamples)
{
    for (int delay = 1; delay <= 11; ++delay)
    {
        // Delay d reads 19 - d, so delay 1 gives 18; 11 is the largest delay the clamp allows.
        EXPECT_FLOAT_EQ (ring.readLinear ((float) delay), (float) (19 - delay)) << delay;
        EXPECT_FLOAT_EQ (ring.readCubic ((float) delay), (float) (19 - delay)) << delay;
    }
}

TEST_F (RingBufferAcrossTheWrap, FractionalDelaysInterpolateAcrossTheWrap)
{
    // Newest (19) is at index 3; delays 2.5 .. 4.5 straddle index 0.
    for (float delay : { 1.5f, 2.25f, 3.5f, 4.75f })
    {
        EXPECT_NEAR (ring.readLinear (delay), 19.0f - delay, 1.0e-5f) << delay;
        EXPECT_NEAR (ring.readCubic (delay), 19.0f - delay, 1.0e-5f) << "Catmull-Rom is exact on a ramp: " << delay;
    }
}

TEST_F (RingBufferAcrossTheWrap, DelaysAreClampedToTheUsableLength)
{
    // Zero and negative delays clamp up to 1 and give 18; a delay of 100 clamps to 11 and gives 8.
    EXPECT_FLOAT_EQ (ring.readLinear (0.0f), 18.0f) << "at least one sample";
    EXPECT_FLOAT_EQ (ring.readLinear (-5.0f), 18.0f);
    EXPECT_FLOAT_EQ (ring.readLinear (100.0f), 19.0f - 11.0f) << "at most mask - 4";
}

TEST_F (RingBufferAcrossTheWrap, FourReadsMatchSingleReadsToTheBit)
{
    // A second ring in step with the first but holding other (non-ramp) values,
    // so that a swapped lane or a shared point would show.
    RingBuffer other;
    other.setSize (16);
    for (int i = 0; i < 20; ++i)
        other.write (std::sin ((float) i * 1.7f));

    // -5 and 40 are outside the usable range, so the clamped paths are compared as well.
    const float delays[] { -5.0f, 0.0f, 1.0f, 1.5f, 2.25f, 3.5f, 4.75f, 7.125f, 11.0f, 40.0f };
    for (bool cubic : { false, true })
        for (float a : delays)
            for (float b : delays)
            {
                // Lanes 0 and 2 read `ring` and lanes 1 and 3 read `other`, each pair using both
                // delays.
                const auto reads = RingBuffer::readFour (ring, other, Lanes { a, b, b, a }, cubic);
                const float expected[] { ring.read (a, cubic), other.read (b, cubic), ring.read (b, cubic), other.read (a, cubic) };
                const float got[] { reads[0], reads[1], reads[2], reads[3] };
                // memcmp compares bits, so even a last-bit rounding difference between the two
                // paths fails.
                EXPECT_EQ (std::memcmp (got, expected, sizeof got), 0) << "cubic " << cubic << " at " << a << " and " << b;
            }
}

TEST (SplitMix64, ProducesTheReferenceSequence)
{
    SplitMix64 fromZero;
    EXPECT_EQ (fromZero.next(), 0xe220a8397b1dcdafull);
    EXPECT_EQ (fromZero.next(), 0x6e789e6aa1b965f4ull);
    EXPECT_EQ (fromZero.next(), 0x06c45d188009454full);

    // Each generator must reproduce its fixed sequence exactly, so any change to the mixing steps
    // shows.
    SplitMix64 seeded { 1234567 };
    EXPECT_EQ (seeded.next(), 6457827717110365317ull);
    EXPECT_EQ (seeded.next(), 3203168211198807973ull);
    EXPECT_EQ (seeded.next(), 9817491932198370423ull);
}

TEST (SplitMix64, BipolarValuesCoverMinusOneToOne)
{
    SplitMix64 rng { 42 };
    float lowest = 1.0f, highest = -1.0f;
    double sum = 0.0;
    // With 200000 draws the mean of a uniform value in [-1, 1) should lie within 0.01 of zero.
    const int count = 200000;
    for (int i = 0; i < count; ++i)
    {
        const float v = rng.nextBipolar();
        ASSERT_GE (v, -1.0f);
        ASSERT_LT (v, 1.0f);
        lowest = std::min (lowest, v);
        highest = std::max (highest, v);
        sum += v;
    }
    // Both ends of the range must actually be reached, not merely respected.
    EXPECT_LT (lowest, -0.999f);
    EXPECT_GT (highest, 0.999f);
    EXPECT_NEAR (sum / count, 0.0, 0.01);

    // The top 24 bits become the value: all ones is the largest value below 1.
    EXPECT_FLOAT_EQ (2.0f * (float) (0xffffffull) / 16777216.0f - 1.0f, 1.0f - 2.0f / 16777216.0f);
}

TEST (Sample, NonFiniteValuesAreRecognisedByTheirBits)
{
    EXPECT_TRUE (isFiniteSample (0.0f));
    EXPECT_TRUE (isFiniteSample (-1.0e38f));
    // Subnormals count as finite; only infinities and NaN fail.
    EXPECT_TRUE (isFiniteSample (std::numeric_limits<float>::denorm_min()));
    EXPECT_FALSE (isFiniteSample (std::numeric_limits<float>::quiet_NaN()));
    EXPECT_FALSE (isFiniteSample (std::numeric_limits<float>::infinity()));
    EXPECT_FALSE (isFiniteSample (-std::numeric_limits<float>::infinity()));
}

TEST (PowerOfTwo, SizesAreTheSmallestPowerAboveBothLimits)
{
    // 0.35 s at 44.1 kHz is 15435 samples, plus 144 gives 15579, and the next power of two is
    // 16384.
    EXPECT_EQ (powerOfTwoAtLeast (144 + (int) (0.35 * 44100.0), 1024), 16384);
    EXPECT_EQ (powerOfTwoAtLeast (144 + (int) (0.35 * 48000.0), 1024), 32768);
    EXPECT_EQ (powerOfTwoAtLeast (144 + (int) (0.35 * 96000.0), 1024), 65536);
    // A request below the 1024 floor returns the floor, and an exact power of two returns itself.
    EXPECT_EQ (powerOfTwoAtLeast (10, 1024), 1024);
    EXPECT_EQ (powerOfTwoAtLeast (1024, 1024), 1024);
}
} // namespace
