#include "engine/FastMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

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

TEST (FastTanh, KeepsTheEdgesOfTheStandardFunction)
{
    EXPECT_EQ (orrelin::dsp::tanh (0.0f), 0.0f);
    EXPECT_TRUE (std::signbit (orrelin::dsp::tanh (-0.0f)));
    EXPECT_EQ (orrelin::dsp::tanh (1.0e30f), 1.0f);
    EXPECT_EQ (orrelin::dsp::tanh (-std::numeric_limits<float>::infinity()), -1.0f);
    EXPECT_TRUE (std::isnan (orrelin::dsp::tanh (std::numeric_limits<float>::quiet_NaN())));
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
