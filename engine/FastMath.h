#pragma once

#include <cmath>
#include <limits>

namespace orrelin::dsp
{
// tanh for float signals, within a couple of float ulps of std::tanh but several
// times faster: glibc's tanhf goes through expm1f, while a double exp followed
// by rounding to float is both quicker and more precise than float needs.
inline float tanh (float x) noexcept
{
    const float magnitude = std::abs (x);
    if (magnitude < 0x1.0p-12f)
        return x; // x^3/3 is below half an ulp of x here
    if (magnitude >= 9.0f)
        return x > 0.0f ? 1.0f : -1.0f; // tanh rounds to +-1 in float from here on
    const double e = std::exp (2.0 * (double) x);
    return (float) ((e - 1.0) / (e + 1.0));
}
} // namespace orrelin::dsp

namespace orrelin::dsp
{
// Remembers the last argument and result of an expensive pure function.
// Control values often hold still for thousands of samples, and the function
// then costs one comparison; the result is exactly what the function gives.
template <float (*Function) (float)>
struct Memoised
{
    float operator() (float x) noexcept
    {
        if (x != lastArgument)
        {
            lastArgument = x;
            lastResult = Function (x);
        }
        return lastResult;
    }

    float lastArgument = std::numeric_limits<float>::quiet_NaN(); // never equal: the first call computes
    float lastResult = 0.0f;
};

inline float exp2f (float x) noexcept { return std::exp2 (x); }
inline float sinf (float x) noexcept { return std::sin (x); }
inline float cosf (float x) noexcept { return std::cos (x); }
} // namespace orrelin::dsp
