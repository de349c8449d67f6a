#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "engine/StereoLanes.h"

namespace orrelin::dsp
{
namespace detail
{
// 2^(j/128) for j = 0..127, each the double nearest to the exact value.
alignas (64) inline constexpr double exp2Fractions[128] = {
    0x1.0000000000000p+0, 0x1.0163da9fb3335p+0, 0x1.02c9a3e778061p+0, 0x1.04315e86e7f85p+0,
    0x1.059b0d3158574p+0, 0x1.0706b29ddf6dep+0, 0x1.0874518759bc8p+0, 0x1.09e3ecac6f383p+0,
    0x1.0b5586cf9890fp+0, 0x1.0cc922b7247f7p+0, 0x1.0e3ec32d3d1a2p+0, 0x1.0fb66affed31bp+0,
    0x1.11301d0125b51p+0, 0x1.12abdc06c31ccp+0, 0x1.1429aaea92de0p+0, 0x1.15a98c8a58e51p+0,
    0x1.172b83c7d517bp+0, 0x1.18af9388c8deap+0, 0x1.1a35beb6fcb75p+0, 0x1.1bbe084045cd4p+0,
    0x1.1d4873168b9aap+0, 0x1.1ed5022fcd91dp+0, 0x1.2063b88628cd6p+0, 0x1.21f49917ddc96p+0,
    0x1.2387a6e756238p+0, 0x1.251ce4fb2a63fp+0, 0x1.26b4565e27cddp+0, 0x1.284dfe1f56381p+0,
    0x1.29e9df51fdee1p+0, 0x1.2b87fd0dad990p+0, 0x1.2d285a6e4030bp+0, 0x1.2ecafa93e2f56p+0,
    0x1.306fe0a31b715p+0, 0x1.32170fc4cd831p+0, 0x1.33c08b26416ffp+0, 0x1.356c55f929ff1p+0,
    0x1.371a7373aa9cbp+0, 0x1.38cae6d05d866p+0, 0x1.3a7db34e59ff7p+0, 0x1.3c32dc313a8e5p+0,
    0x1.3dea64c123422p+0, 0x1.3fa4504ac801cp+0, 0x1.4160a21f72e2ap+0, 0x1.431f5d950a897p+0,
    0x1.44e086061892dp+0, 0x1.46a41ed1d0057p+0, 0x1.486a2b5c13cd0p+0, 0x1.4a32af0d7d3dep+0,
    0x1.4bfdad5362a27p+0, 0x1.4dcb299fddd0dp+0, 0x1.4f9b2769d2ca7p+0, 0x1.516daa2cf6642p+0,
    0x1.5342b569d4f82p+0, 0x1.551a4ca5d920fp+0, 0x1.56f4736b527dap+0, 0x1.58d12d497c7fdp+0,
    0x1.5ab07dd485429p+0, 0x1.5c9268a5946b7p+0, 0x1.5e76f15ad2148p+0, 0x1.605e1b976dc09p+0,
    0x1.6247eb03a5585p+0, 0x1.6434634ccc320p+0, 0x1.6623882552225p+0, 0x1.68155d44ca973p+0,
    0x1.6a09e667f3bcdp+0, 0x1.6c012750bdabfp+0, 0x1.6dfb23c651a2fp+0, 0x1.6ff7df9519484p+0,
    0x1.71f75e8ec5f74p+0, 0x1.73f9a48a58174p+0, 0x1.75feb564267c9p+0, 0x1.780694fde5d3fp+0,
    0x1.7a11473eb0187p+0, 0x1.7c1ed0130c132p+0, 0x1.7e2f336cf4e62p+0, 0x1.80427543e1a12p+0,
    0x1.82589994cce13p+0, 0x1.8471a4623c7adp+0, 0x1.868d99b4492edp+0, 0x1.88ac7d98a6699p+0,
    0x1.8ace5422aa0dbp+0, 0x1.8cf3216b5448cp+0, 0x1.8f1ae99157736p+0, 0x1.9145b0b91ffc6p+0,
    0x1.93737b0cdc5e5p+0, 0x1.95a44cbc8520fp+0, 0x1.97d829fde4e50p+0, 0x1.9a0f170ca07bap+0,
    0x1.9c49182a3f090p+0, 0x1.9e86319e32323p+0, 0x1.a0c667b5de565p+0, 0x1.a309bec4a2d33p+0,
    0x1.a5503b23e255dp+0, 0x1.a799e1330b358p+0, 0x1.a9e6b5579fdbfp+0, 0x1.ac36bbfd3f37ap+0,
    0x1.ae89f995ad3adp+0, 0x1.b0e07298db666p+0, 0x1.b33a2b84f15fbp+0, 0x1.b59728de5593ap+0,
    0x1.b7f76f2fb5e47p+0, 0x1.ba5b030a1064ap+0, 0x1.bcc1e904bc1d2p+0, 0x1.bf2c25bd71e09p+0,
    0x1.c199bdd85529cp+0, 0x1.c40ab5fffd07ap+0, 0x1.c67f12e57d14bp+0, 0x1.c8f6d9406e7b5p+0,
    0x1.cb720dcef9069p+0, 0x1.cdf0b555dc3fap+0, 0x1.d072d4a07897cp+0, 0x1.d2f87080d89f2p+0,
    0x1.d5818dcfba487p+0, 0x1.d80e316c98398p+0, 0x1.da9e603db3285p+0, 0x1.dd321f301b460p+0,
    0x1.dfc97337b9b5fp+0, 0x1.e264614f5a129p+0, 0x1.e502ee78b3ff6p+0, 0x1.e7a51fbc74c83p+0,
    0x1.ea4afa2a490dap+0, 0x1.ecf482d8e67f1p+0, 0x1.efa1bee615a27p+0, 0x1.f252b376bba97p+0,
    0x1.f50765b6e4540p+0, 0x1.f7bfdad9cbe14p+0, 0x1.fa7c1819e90d8p+0, 0x1.fd3c22b8f71f1p+0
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

// Two doubles in one SSE register: each lane takes exactly the steps of the
// scalar code, so a pair gives bit for bit what two single calls give.
using Double2 = double __attribute__ ((vector_size (16)));
using Bits2 = std::uint64_t __attribute__ ((vector_size (16)));

// ln(2)/128 steps of e^t - 1 (see expMinusOne below).
inline constexpr double roundingShift = 0x1.8p52; // adding it rounds to an integer
inline constexpr double stepsPerUnit = 0x1.71547652b82fep+7; // 128 / ln 2
// ln(2)/128 in two parts; the first has 14 trailing zero bits, so n * stepHigh
// is exact for every |n| below 2^14, which covers |t| < 88.
inline constexpr double stepHigh = 0x1.62e42fefa4000p-8, stepLow = -0x1.8432a1b0e2634p-50;

// The whole steps go into the exponent field. Shifting the unsigned bits keeps
// the same twelve bits an arithmetic shift would, and is defined for negatives.
inline std::uint64_t exponentBitsOf (std::uint64_t steps) noexcept { return (steps >> 7) << 52; }

// e^r - 1 from its series to r^4, for |r| <= ln(2)/256.
template <typename Real>
inline Real expMinusOneOfRemainder (Real r) noexcept
{
    const Real r2 = r * r;
    return r + r2 * ((1.0 / 2.0 + r * (1.0 / 6.0)) + r2 * (1.0 / 24.0));
}

// e^t - 1 in double for |t| < 88, to about 1e-12 relative, far beyond what a
// float result needs. t is split into n steps of ln(2)/128 and a remainder r of
// at most ln(2)/256; e^t - 1 is then 2^(n/128) (1 + p) - 1, with p = e^r - 1
// from its series to r^4 (the first omitted term is below 2e-15), so small
// arguments keep their full precision instead of cancelling against the 1.
inline double expMinusOne (double t) noexcept
{
    const double shifted = t * stepsPerUnit + roundingShift;
    const double n = shifted - roundingShift;
    const std::uint64_t steps = (std::uint64_t) bitsOf (shifted) - (std::uint64_t) bitsOf (roundingShift);
    const double r = (t - n * stepHigh) - n * stepLow;
    const double scale = fromBits ((std::int64_t) ((std::uint64_t) bitsOf (exp2Fractions[steps & 127]) + exponentBitsOf (steps)));
    const double p = expMinusOneOfRemainder (r);
    return (scale - 1.0) + scale * p;
}

inline constexpr Double2 both (double x) noexcept { return Double2 { x, x }; }

// expMinusOne of two arguments at once.
inline Double2 expMinusOne (Double2 t) noexcept
{
    // Constants as whole vectors, which the compiler reads straight from memory
    // instead of building each from a scalar on every call.
    constexpr Double2 shift = both (roundingShift), perUnit = both (stepsPerUnit);
    constexpr Double2 high = both (stepHigh), low = both (stepLow), one = both (1.0);
    constexpr Double2 half = both (1.0 / 2.0), sixth = both (1.0 / 6.0), twentyFourth = both (1.0 / 24.0);

    const Double2 shifted = t * perUnit + shift;
    const Double2 n = shifted - shift;
    const Bits2 steps = (Bits2) shifted - (Bits2) shift;
    const Double2 r = (t - n * high) - n * low;
    const Bits2 fractions { (std::uint64_t) bitsOf (exp2Fractions[steps[0] & 127]),
                           (std::uint64_t) bitsOf (exp2Fractions[steps[1] & 127]) };
    const Double2 scale = (Double2) (fractions + ((steps >> 7) << 52));
    const Double2 r2 = r * r;
    const Double2 p = r + r2 * ((half + r * sixth) + r2 * twentyFourth);
    return (scale - one) + scale * p;
}

// What tanh gives outside the range where the formula is needed, or the formula's value.
inline float tanhFromFormula (float x, float formula) noexcept
{
    const float magnitude = std::abs (x);
    if (magnitude < 0x1.0p-12f)
        return x; // x^3/3 is below half an ulp of x here
    if (magnitude >= 9.0f)
        return x > 0.0f ? 1.0f : -1.0f; // tanh rounds to +-1 in float from here on
    // NaN comes back as it came in: through the formula its sign would depend on
    // how the compiler orders the arithmetic, which differs between a pair and one.
    if (magnitude != magnitude)
        return x;
    return formula;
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
    if (magnitude < 0x1.0p-12f || ! (magnitude < 9.0f)) // NaN too
        return detail::tanhFromFormula (x, x);
    const double m = detail::expMinusOne (2.0 * (double) x);
    return (float) (m / (m + 2.0));
}

// tanh of a left and a right sample together, bit for bit what two calls of
// tanh give. The stereo paths pay one division and one exponential for both.
struct FloatPair
{
    float first, second;
};

// tanh of the first two lanes, each bit for bit what tanh (float) gives; the
// upper two lanes of the result are not meaningful.
inline Lanes tanh (Lanes x) noexcept
{
    // Lanes beyond +-9 are answered without the formula; clamped, they stay finite in it.
    const Lanes clamped = clampOf (x, splat (-9.0f), splat (9.0f));
    const detail::Double2 t = (detail::Double2) _mm_cvtps_pd ((__m128) clamped) * detail::both (2.0);
    const detail::Double2 m = detail::expMinusOne (t);
    const Lanes formula = (Lanes) _mm_cvtpd_ps ((__m128d) (m / (m + detail::both (2.0))));

    // tanhFromFormula's other cases, lane by lane; audio seldom needs them.
    const Lanes magnitude = absOf (x);
    const auto tiny = magnitude < splat (0x1.0p-12f), large = magnitude >= splat (9.0f);
    const auto asItCame = tiny | (magnitude != magnitude);
    if ((_mm_movemask_ps ((__m128) (asItCame | large)) & 3) == 0)
        return formula;
    const Lanes unit = select (x > splat (0.0f), splat (1.0f), splat (-1.0f));
    return select (asItCame, x, select (large, unit, formula));
}

inline FloatPair tanh (float first, float second) noexcept
{
    const Lanes t = tanh (lanes (first, second));
    return { t[0], t[1] };
}

// Sine and cosine of a float angle in [0, pi/2], and the cosine of twice that
// angle, each within an ulp of std::sin / std::cos of the float angle (2 *
// angle is exact). Past pi/4 the angle is reflected, sin a = cos (pi/2 - a),
// so the series only ever see |x| <= pi/4, where they are short; summed in
// double to beyond double precision, rounding to float nearly always gives
// the correctly rounded value. cos 2a = (cos a - sin a)(cos a + sin a)
// keeps its relative precision near pi/2, where the result is small.
struct QuarterTurn
{
    float sine, cosine, cosineOfDouble;
};

// The same for two angles, in lanes 0 and 1 (the others are ignored): each lane
// takes exactly the scalar steps, so the channels of a stereo unit share one run.
struct QuarterTurns
{
    Lanes sine, cosine, cosineOfDouble;
};

inline QuarterTurns sinCosQuarterTurns (Lanes angles) noexcept
{
    // pi/2 in two parts. For a float angle in [pi/4, pi/2] the difference
    // halfPiHigh - angle is exact in double, so x keeps its relative precision
    // even where the angle is the float nearest pi/2.
    using detail::both;
    using detail::Double2;
    constexpr Double2 halfPiHigh = both (0x1.921fb54442d18p+0), halfPiLow = both (0x1.1a62633145c07p-54);
    constexpr Double2 quarterPi = both (0x1.921fb54442d18p-1);

    const Double2 a = (Double2) _mm_cvtps_pd ((__m128) angles);
    const auto reflected = a > quarterPi;
    const Double2 x = reflected ? (halfPiHigh - a) + halfPiLow : a;
    const Double2 y = x * x;
    // The Taylor series of sin x / x and of cos x in y = x^2, both to y^9 (x^18):
    // the first omitted terms are below 1e-19 for |x| <= pi/4, so that even
    // cos a - sin a near pi/4, where they cancel, keeps its float precision. The
    // terms are summed in pairs and by powers y^2, y^4, y^8 (Estrin's scheme)
    // rather than nested, which shortens the chain of dependent steps from nine
    // multiply-adds to four.
    const Double2 y2 = y * y, y4 = y2 * y2, y8 = y4 * y4;
    auto series = [&] (const std::array<double, 9>& c) {
        const Double2 lowTerms = ((1.0 + c[0] * y) + (c[1] + c[2] * y) * y2)
                               + ((c[3] + c[4] * y) + (c[5] + c[6] * y) * y2) * y4;
        return lowTerms + (c[7] + c[8] * y) * y8;
    };
    constexpr std::array<double, 9> sineOverX { -1.0 / 6.0, 1.0 / 120.0, -1.0 / 5040.0, 1.0 / 362880.0,
                                                -1.0 / 39916800.0, 1.0 / 6227020800.0, -1.0 / 1307674368000.0,
                                                1.0 / 355687428096000.0, -1.0 / 121645100408832000.0 };
    constexpr std::array<double, 9> cosine { -1.0 / 2.0, 1.0 / 24.0, -1.0 / 720.0, 1.0 / 40320.0,
                                             -1.0 / 3628800.0, 1.0 / 479001600.0, -1.0 / 87178291200.0,
                                             1.0 / 20922789888000.0, -1.0 / 6402373705728000.0 };
    const Double2 sineOfX = x * series (sineOverX);
    const Double2 cosineOfX = series (cosine);
    const Double2 s = reflected ? cosineOfX : sineOfX;
    const Double2 c = reflected ? sineOfX : cosineOfX;
    const auto toFloat = [] (Double2 v) { return (Lanes) _mm_cvtpd_ps ((__m128d) v); };
    return { toFloat (s), toFloat (c), toFloat ((c - s) * (c + s)) };
}

inline QuarterTurn sinCosQuarterTurn (float angle) noexcept
{
    const QuarterTurns turns = sinCosQuarterTurns (splat (angle));
    return { turns.sine[0], turns.cosine[0], turns.cosineOfDouble[0] };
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
