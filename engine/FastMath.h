#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace orrelin::dsp
{
namespace detail
{
// 2^(j/32) for j = 0..31, each the double nearest to the exact value.
alignas (64) inline constexpr double exp2Fractions[32] = {
    0x1.0000000000000p+0, 0x1.059b0d3158574p+0, 0x1.0b5586cf9890fp+0, 0x1.11301d0125b51p+0,
    0x1.172b83c7d517bp+0, 0x1.1d4873168b9aap+0, 0x1.2387a6e756238p+0, 0x1.29e9df51fdee1p+0,
    0x1.306fe0a31b715p+0, 0x1.371a7373aa9cbp+0, 0x1.3dea64c123422p+0, 0x1.44e086061892dp+0,
    0x1.4bfdad5362a27p+0, 0x1.5342b569d4f82p+0, 0x1.5ab07dd485429p+0, 0x1.6247eb03a5585p+0,
    0x1.6a09e667f3bcdp+0, 0x1.71f75e8ec5f74p+0, 0x1.7a11473eb0187p+0, 0x1.82589994cce13p+0,
    0x1.8ace5422aa0dbp+0, 0x1.93737b0cdc5e5p+0, 0x1.9c49182a3f090p+0, 0x1.a5503b23e255dp+0,
    0x1.ae89f995ad3adp+0, 0x1.b7f76f2fb5e47p+0, 0x1.c199bdd85529cp+0, 0x1.cb720dcef9069p+0,
    0x1.d5818dcfba487p+0, 0x1.dfc97337b9b5fp+0, 0x1.ea4afa2a490dap+0, 0x1.f50765b6e4540p+0
};

inline std::int64_t bitsOf (double x) noexcept
{
    std::int64_t bits;
    std::memcpy (&bits, &x, sizeof bits);
    return bits;
}

inline double fromBits (std::int64_t bits) noexcept
{
    double x;
    std::memcpy (&x, &bits, sizeof x);
    return x;
}

// e^t - 1 in double for |t| < 700, within a few double ulps. t is split into
// n steps of ln(2)/32 and a remainder r of at most ln(2)/64; e^t - 1 is then
// 2^(n/32) (1 + p) - 1, with p = e^r - 1 from its series to r^7, so small
// arguments keep their full precision instead of cancelling against the 1.
inline double expMinusOne (double t) noexcept
{
    constexpr double roundingShift = 0x1.8p52; // adding it rounds to an integer
    constexpr double stepsPerUnit = 0x1.71547652b82fep+5; // 32 / ln 2
    // ln(2)/32 in two parts; the first has trailing zeros so n * stepHigh is exact.
    constexpr double stepHigh = 0x1.62e42fefa3800p-6, stepLow = 0x1.ef35793c76730p-50;

    const double shifted = t * stepsPerUnit + roundingShift;
    const double n = shifted - roundingShift;
    const std::int64_t steps = bitsOf (shifted) - bitsOf (roundingShift);
    const double r = (t - n * stepHigh) - n * stepLow;
    const double scale = fromBits (bitsOf (exp2Fractions[steps & 31]) + ((steps >> 5) << 52));

    const double r2 = r * r;
    const double p = r + r2 * ((1.0 / 2.0 + r * (1.0 / 6.0))
                               + r2 * ((1.0 / 24.0 + r * (1.0 / 120.0)) + r2 * (1.0 / 720.0 + r * (1.0 / 5040.0))));
    return (scale - 1.0) + scale * p;
}
} // namespace detail

// tanh for float signals, within a couple of float ulps of std::tanh (and
// nearly always the correctly rounded value) but several times faster:
// glibc's tanhf goes through expm1f, while tanh = m / (m + 2) with m = e^2x - 1
// in double is both quicker and more precise than float needs. Inline, so the
// many call sites of the per-sample chain pay no call or register spills.
inline float tanh (float x) noexcept
{
    const float magnitude = std::abs (x);
    if (magnitude < 0x1.0p-12f)
        return x; // x^3/3 is below half an ulp of x here
    if (magnitude >= 9.0f)
        return x > 0.0f ? 1.0f : -1.0f; // tanh rounds to +-1 in float from here on
    const double m = detail::expMinusOne (2.0 * (double) x);
    return (float) (m / (m + 2.0));
}

// Sine and cosine of a float angle in [0, pi/2], and the cosine of twice that
// angle, each within an ulp or two of std::sin / std::cos of the float angle
// (2 * angle is exact). The series are summed in double to beyond double
// precision over this range, so rounding to float nearly always gives the
// correctly rounded value. cos 2a = (cos a - sin a)(cos a + sin a) keeps its
// relative precision near pi/2, where the result is small.
struct QuarterTurn
{
    float sine, cosine, cosineOfDouble;
};

inline QuarterTurn sinCosQuarterTurn (float angle) noexcept
{
    const double a = angle;
    const double a2 = a * a;
    // Taylor series to a^21 and a^22: the first omitted terms are below 1e-18 for |a| <= pi/2.
    const double s = a + a * a2 * (-1.0 / 6.0 + a2 * (1.0 / 120.0 + a2 * (-1.0 / 5040.0 + a2 * (1.0 / 362880.0
                         + a2 * (-1.0 / 39916800.0 + a2 * (1.0 / 6227020800.0 + a2 * (-1.0 / 1307674368000.0
                         + a2 * (1.0 / 355687428096000.0 + a2 * (-1.0 / 121645100408832000.0
                         + a2 * (1.0 / 51090942171709440000.0))))))))));
    const double c = 1.0 + a2 * (-1.0 / 2.0 + a2 * (1.0 / 24.0 + a2 * (-1.0 / 720.0 + a2 * (1.0 / 40320.0
                         + a2 * (-1.0 / 3628800.0 + a2 * (1.0 / 479001600.0 + a2 * (-1.0 / 87178291200.0
                         + a2 * (1.0 / 20922789888000.0 + a2 * (-1.0 / 6402373705728000.0
                         + a2 * (1.0 / 2432902008176640000.0 + a2 * (-1.0 / 1124000727777607680000.0)))))))))));
    return { (float) s, (float) c, (float) ((c - s) * (c + s)) };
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
