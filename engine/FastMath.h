#pragma once

#include <cmath>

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
