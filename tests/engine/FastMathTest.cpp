#include "engine/DspPrimitives.h"
#include "engine/FastMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <algorithm>
#include <limits>
#include <vector>

namespace
{
// Distance in representable floats between two values of the same sign.
std::int64_t ulpDistance (float a, float b)
{
    std::int32_t ia, ib;
    std::memcpy (&ia, &a, sizeof ia);
    std::memcpy (&ib, &b, sizeof ib);
    return std::abs ((std::int64_t) ia - (std::int64_t) ib);
}

TEST (FastTanh, StaysWithinTwoUlpsOfTheStandardFunction)
{
    std::int64_t worst = 0;
    float worstAt = 0.0f;
    auto check = [&] (float x) {
        const auto d = ulpDistance (orrelin::dsp::tanh (x), std::tanh (x));
        if (d > worst)
        {
            worst = d;
            worstAt = x;
        }
    };

    // Every signal level the engine feeds it: dense over +-20, and geometric
    // down to the smallest normal numbers.
    for (int i = -4000000; i <= 4000000; ++i)
        check ((float) i * 5.0e-6f);
    for (float x = std::numeric_limits<float>::min(); x < 20.0f; x *= 1.0001f)
    {
        check (x);
        check (-x);
    }
    EXPECT_LE (worst, 2) << "at " << worstAt;
}

TEST (FastTanh, ExpMinusOneHoldsFarMorePrecisionThanAFloatNeeds)
{
    // The tanh argument range doubled, stepped so that every entry of the
    // 2^(j/128) table and every remainder in between is visited many times.
    double worst = 0.0, worstAt = 0.0;
    for (int i = -1800000; i <= 1800000; ++i)
    {
        const double t = (double) i * 1.0e-5 + 3.0e-12 * (double) (i % 7);
        const double expected = std::expm1 (t);
        if (expected == 0.0)
            continue;
        const double error = std::abs (orrelin::dsp::detail::expMinusOne (t) - expected) / std::abs (expected);
        if (error > worst)
        {
            worst = error;
            worstAt = t;
        }
    }
    // A float ulp is 1.2e-7 relative: an error this small almost never moves a rounding.
    EXPECT_LT (worst, 1.0e-11) << "at " << worstAt;
}

TEST (FastTanh, KeepsTheEdgesOfTheStandardFunction)
{
    EXPECT_EQ (orrelin::dsp::tanh (0.0f), 0.0f);
    EXPECT_TRUE (std::signbit (orrelin::dsp::tanh (-0.0f)));
    EXPECT_EQ (orrelin::dsp::tanh (1.0e30f), 1.0f);
    EXPECT_EQ (orrelin::dsp::tanh (-std::numeric_limits<float>::infinity()), -1.0f);
    EXPECT_TRUE (std::isnan (orrelin::dsp::tanh (std::numeric_limits<float>::quiet_NaN())));
}

TEST (FastTanh, APairGivesBitForBitWhatTwoSingleCallsGive)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::vector<float> xs { 0.0f, -0.0f, 0x1.0p-12f, -0x1.0p-13f, 8.999999f, 9.0f, -9.0f, 1.0e30f, -inf, inf, nan,
                            std::numeric_limits<float>::denorm_min(), std::numeric_limits<float>::min() };
    for (int i = -200000; i <= 200000; ++i)
        xs.push_back ((float) i * 6.1e-5f);

    auto sameBits = [] (float a, float b) { return std::memcmp (&a, &b, sizeof a) == 0; };
    int mismatches = 0;
    for (size_t i = 0; i < xs.size(); ++i)
    {
        // Each value meets a partner from far away, so lanes of every kind share a call.
        const float first = xs[i], second = xs[(i * 7919) % xs.size()];
        const auto pair = orrelin::dsp::tanh (first, second);
        if (! sameBits (pair.first, orrelin::dsp::tanh (first)) || ! sameBits (pair.second, orrelin::dsp::tanh (second)))
            ++mismatches;
    }
    EXPECT_EQ (mismatches, 0);
}

TEST (QuarterTurn, StaysWithinAnUlpOfTheStandardFunctions)
{
    std::int64_t worstSine = 0, worstCosine = 0, worstDouble = 0;
    auto check = [&] (float angle) {
        const auto turn = orrelin::dsp::sinCosQuarterTurn (angle);
        worstSine = std::max (worstSine, ulpDistance (turn.sine, std::sin (angle)));
        worstCosine = std::max (worstCosine, ulpDistance (turn.cosine, std::cos (angle)));
        worstDouble = std::max (worstDouble, ulpDistance (turn.cosineOfDouble, std::cos (2.0f * angle)));
    };

    // The shifter's angles: pi M / 2 for M in [0, 1], dense, plus geometric
    // steps down to the smallest normal numbers, plus the very ends.
    const float top = orrelin::dsp::pi / 2.0f;
    for (int i = 0; i <= 4000000; ++i)
        check (top * ((float) i / 4000000.0f));
    for (float a = std::numeric_limits<float>::min(); a < top; a *= 1.0001f)
        check (a);
    for (float a = top, i = 0; i < 100000; ++i, a = std::nextafter (a, 0.0f))
        check (a);
    EXPECT_LE (worstSine, 1);
    EXPECT_LE (worstCosine, 1);
    EXPECT_LE (worstDouble, 1);
}

TEST (QuarterTurn, IsExactAtTheEnds)
{
    const auto zero = orrelin::dsp::sinCosQuarterTurn (0.0f);
    EXPECT_EQ (zero.sine, 0.0f);
    EXPECT_EQ (zero.cosine, 1.0f);
    EXPECT_EQ (zero.cosineOfDouble, 1.0f);
    const float top = orrelin::dsp::pi / 2.0f;
    const auto quarter = orrelin::dsp::sinCosQuarterTurn (top);
    EXPECT_EQ (quarter.sine, std::sin (top));
    EXPECT_EQ (quarter.cosine, std::cos (top));
    EXPECT_EQ (quarter.cosineOfDouble, std::cos (2.0f * top));
}

int calls = 0;
float countedSquare (float x)
{
    ++calls;
    return x * x;
}

TEST (Memoised, RecomputesOnlyWhenTheArgumentChanges)
{
    orrelin::dsp::Memoised<countedSquare> square;
    calls = 0;
    EXPECT_EQ (square (3.0f), 9.0f);
    EXPECT_EQ (square (3.0f), 9.0f);
    EXPECT_EQ (calls, 1);
    EXPECT_EQ (square (0.0f), 0.0f) << "the first argument may be anything, zero included";
    EXPECT_EQ (square (-2.0f), 4.0f);
    EXPECT_EQ (calls, 3);
}
} // namespace
