/*
 * Checks DriftGenerator, a seeded random walk drawn once every 32 samples, with its output ramped
 * linearly between draws and bounded by tanh of the walk's limit. Streams are compared value by
 * value. The same seed and rate give the same stream, fill matches next, and reseeding restarts
 * the stream. Out-of-range rates and sample rates act like the nearest limit. The last tests read
 * the walk back through atanh at the end of each ramp to check its spread and that faster rates
 * move it more.
 */
#include "engine/DriftGenerator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace orrelin
{
namespace
{
constexpr std::uint64_t someSeed = 0x9999aaaabbbbccccull;
// This is the ramp length between draws, and the tests slice streams by it.
constexpr int samplesPerDraw = 32;

// Seeds first, then sets the rate; reseeding later keeps the rate, as a test below shows.
DriftGenerator makeGenerator (float rateHz, float sampleRate = 48000.0f, std::uint64_t seed = someSeed)
{
    DriftGenerator generator;
    generator.seed (seed);
    generator.setRate (rateHz, sampleRate);
    return generator;
}

// Returns the next count values from single next calls.
std::vector<float> take (DriftGenerator& generator, int count)
{
    std::vector<float> values ((size_t) count);
    for (auto& v : values)
        v = generator.next();
    return values;
}

TEST (DriftGenerator, SameSeedAndRateGiveTheSameStreamAndOtherSeedsDiffer)
{
    auto a = makeGenerator (0.5f);
    auto b = makeGenerator (0.5f);
    auto other = makeGenerator (0.5f, 48000.0f, someSeed + 1);

    const auto streamA = take (a, 20000);
    EXPECT_EQ (streamA, take (b, 20000));
    EXPECT_NE (streamA, take (other, 20000));
}

// Stretches of every length, starting anywhere in a ramp and mixed with single
// steps and a rate change, must give bit for bit the values of single steps.
TEST (DriftGenerator, FilledStretchesMatchSingleStepsToTheBit)
{
    // Both generators share seed and rate; stepped uses next and filled uses fill. One next call
    // after each stretch checks that fill left the generator in the same place. Lengths 0, 1, 31,
    // 32, 33 and 64 start and end both on and off ramp boundaries.
    auto stepped = makeGenerator (7.0f);
    auto filled = makeGenerator (7.0f);
    std::vector<float> values;
    int stretch = 0;
    for (int length : { 1, 5, 31, 32, 33, 64, 100, 0, 7, 64 })
    {
        SCOPED_TRACE (testing::Message() << "stretch " << stretch << " of " << length);
        // The rate changes before the sixth stretch. By then 1+5+31+32+33 values plus five single
        // steps have been taken, 107 samples in all, which is 11 into the fourth ramp.
        if (stretch++ == 5)
        {
            stepped.setRate (0.2f, 48000.0f);
            filled.setRate (0.2f, 48000.0f);
        }
        values.assign ((size_t) length, 0.0f);
        filled.fill (values.data(), length);
        EXPECT_EQ (values, take (stepped, length));
        ASSERT_EQ (filled.next(), stepped.next());
    }
}

TEST (DriftGenerator, SeedingRestartsTheStreamButKeepsTheRate)
{
    auto used = makeGenerator (3.0f);
    // This stops after 1013 = 31 × 32 + 21 samples.
    take (used, 1013); // stop in the middle of a ramp
    used.seed (someSeed);

    auto fresh = makeGenerator (3.0f);
    // Matching a fresh generator at 3 Hz shows the rate stayed and the ramp restarted from rest.
    EXPECT_EQ (take (used, 5000), take (fresh, 5000));
}

TEST (DriftGenerator, OutputRampsLinearlyForThirtyTwoSamplesBetweenDraws)
{
    auto generator = makeGenerator (20.0f);
    const auto values = take (generator, 4 * samplesPerDraw);

    // From rest, the first ramp climbs in equal steps of 1/32 of its end value.
    EXPECT_NE (values[0], 0.0f);
    // Starting at 0, the n-th value is n times the first, so the 32nd is 32 × values[0].
    EXPECT_NEAR (values[samplesPerDraw - 1], (float) samplesPerDraw * values[0], 1e-5f);

    for (int draw = 0; draw < 4; ++draw)
    {
        const int first = draw * samplesPerDraw;
        // Draw 0 climbs from 0, so its step is values[0]. Later ramps take their step from the
        // jump across the boundary into their first sample.
        const float slope = draw == 0 ? values[0] : values[(size_t) first] - values[(size_t) first - 1];
        for (int i = first + 1; i < first + samplesPerDraw; ++i)
            EXPECT_NEAR (values[(size_t) i] - values[(size_t) i - 1], slope, 1e-6f) << "sample " << i;
    }
}

TEST (DriftGenerator, OutOfRangeRatesActAsTheNearestLimit)
{
    struct Case
    {
        float rate, sampleRate, equivalentRate, equivalentSampleRate;
    };
    // Rates below 0.002 Hz, including 0 and negative ones, act as 0.002, and rates above 20 Hz act
    // as 20. A 4000 Hz sample rate acts as 8000.
    const Case cases[] = {
        { 0.0f, 48000.0f, 0.002f, 48000.0f },
        { -7.0f, 48000.0f, 0.002f, 48000.0f },
        { 1000.0f, 48000.0f, 20.0f, 48000.0f },
        { 20.5f, 44100.0f, 20.0f, 44100.0f },
        { 5.0f, 4000.0f, 5.0f, 8000.0f },
    };

    for (const auto& c : cases)
    {
        auto clamped = makeGenerator (c.rate, c.sampleRate);
        auto reference = makeGenerator (c.equivalentRate, c.equivalentSampleRate);
        EXPECT_EQ (take (clamped, 50000), take (reference, 50000)) << "rate " << c.rate << " at " << c.sampleRate;
    }

    // Rates just inside the limits are not collapsed onto them.
    auto nearTop = makeGenerator (19.0f);
    auto top = makeGenerator (20.0f);
    // The clamp applies only outside the limits, so 19 Hz and 0.003 Hz keep their own streams.
    EXPECT_NE (take (nearTop, 50000), take (top, 50000));

    auto nearBottom = makeGenerator (0.003f);
    auto bottom = makeGenerator (0.002f);
    EXPECT_NE (take (nearBottom, 50000), take (bottom, 50000));
}

TEST (DriftGenerator, RateChangeMidRampLetsTheRampFinish)
{
    auto steady = makeGenerator (0.05f);
    auto changed = makeGenerator (0.05f);
    // 106 samples lands 10 into the fourth ramp.
    take (steady, 3 * samplesPerDraw + 10);
    take (changed, 3 * samplesPerDraw + 10);

    changed.setRate (20.0f, 48000.0f);

    // The remaining 22 samples of the ramp are unchanged by the new rate.
    const auto restOfRamp = take (steady, samplesPerDraw - 10);
    EXPECT_EQ (restOfRamp, take (changed, samplesPerDraw - 10));
    EXPECT_EQ (steady.getOutput(), changed.getOutput());

    // The next draw uses the new pole.
    EXPECT_NE (steady.next(), changed.next());
}

TEST (DriftGenerator, StaysWithinTanhOfTheWalkLimitAtAnyRate)
{
    for (float sampleRate : { 8000.0f, 44100.0f, 48000.0f, 96000.0f, 192000.0f, 384000.0f })
    {
        for (float rate : { 0.002f, 0.2f, 20.0f })
        {
            auto generator = makeGenerator (rate, sampleRate);
            float peak = 0.0f;
            bool finite = true;
            // Two million samples per setting, across sample rates from 8000 to 384000 Hz.
            for (int i = 0; i < 2000000; ++i)
            {
                const float v = generator.next();
                finite = finite && std::isfinite (v);
                peak = std::max (peak, std::abs (v));
            }
            EXPECT_TRUE (finite) << rate << " Hz at " << sampleRate;
            // 0.906 sits just above tanh(1.5) ≈ 0.9051, the output at the walk's hard limit of
            // ±1.5.
            EXPECT_LT (peak, 0.906f) << rate << " Hz at " << sampleRate;
        }
    }
}

// The walk's value at each draw is atanh of the output at the end of its ramp.
std::vector<double> walkAtDraws (DriftGenerator& generator, int draws)
{
    std::vector<double> walk;
    for (int d = 0; d < draws; ++d)
    {
        float end = 0.0f;
        for (int i = 0; i < samplesPerDraw; ++i)
            end = generator.next();
        // The last sample of each ramp is the draw. Clamping to ±0.99999 keeps atanh finite.
        walk.push_back (std::atanh (std::clamp ((double) end, -0.99999, 0.99999)));
    }
    return walk;
}

TEST (DriftGenerator, FastWalkIsCentredWithNearUnitSpread)
{
    // Least correlated setting, so the statistics settle quickly. The hard
    // limit at +-1.5 trims the unit variance somewhat.
    auto generator = makeGenerator (20.0f, 8000.0f);
    // This reads 100000 draws.
    const auto walk = walkAtDraws (generator, 100000);

    double sum = 0.0, sumSquares = 0.0;
    for (double w : walk)
    {
        sum += w;
        sumSquares += w * w;
    }
    const double mean = sum / (double) walk.size();
    // Population variance: the mean of the squares minus the square of the mean.
    const double variance = sumSquares / (double) walk.size() - mean * mean;

    EXPECT_NEAR (mean, 0.0, 0.05);
    // The band of 0.6 to 0.95 sits below 1 to allow for the trimming at the limit.
    EXPECT_GT (variance, 0.6);
    EXPECT_LT (variance, 0.95);
}

TEST (DriftGenerator, HigherRatesWanderFaster)
{
    for (float sampleRate : { 8000.0f, 48000.0f, 384000.0f })
    {
        double previousMovement = 0.0;
        for (float rate : { 0.002f, 0.2f, 2.0f, 20.0f })
        {
            auto generator = makeGenerator (rate, sampleRate);
            // One million samples are taken first, so the walk is read well away from its start.
            take (generator, 1000000); // settle
            const auto walk = walkAtDraws (generator, 20000);

            double movement = 0.0;
            // Movement is the sum of absolute changes between successive draws.
            for (size_t i = 1; i < walk.size(); ++i)
                movement += std::abs (walk[i] - walk[i - 1]);

            // Each faster rate must move more than 1.5 times the slower one; the first rate only
            // has to beat 0.
            EXPECT_GT (movement, 1.5 * previousMovement) << rate << " Hz at " << sampleRate;
            previousMovement = movement;
        }
    }
}
} // namespace
} // namespace orrelin
