#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

#include "engine/StereoLanes.h"

// Small DSP building blocks shared by the engine's units. Plain structs with
// visible state: no allocation outside setSize(), nothing virtual.
namespace orrelin::dsp
{
inline constexpr float pi = 3.14159265358979323846f;
inline constexpr float twoPi = 6.28318530717958647692f;

// The lowest rate the units tune their filters and timings for: a lower rate
// from the host is taken as this one.
inline constexpr float minimumSampleRate = 8000.0f;

struct StereoSample
{
    float left = 0.0f;
    float right = 0.0f;
};

// True unless x is NaN or +-Inf. Reads the exponent bits, so it keeps working
// when the compiler is told to assume finite maths.
inline bool isFiniteSample (float x) noexcept
{
    std::uint32_t bits;
    std::memcpy (&bits, &x, sizeof bits);
    return (bits & 0x7f800000u) != 0x7f800000u;
}

// Smallest power of two that is at least `floorSize` and at least `minimumSize`.
inline int powerOfTwoAtLeast (int minimumSize, int floorSize) noexcept
{
    int size = 1;
    const int wanted = std::max (minimumSize, floorSize);
    while (size < wanted)
        size <<= 1;
    return size;
}

// A coefficient for one sample, or the same one in every lane.
template <typename Sample>
inline Sample spread (float x) noexcept
{
    if constexpr (std::is_same_v<Sample, float>)
        return x;
    else
        return splat (x);
}

// One-pole smoother y <- (1 - p) x + p y, of one sample or of Lanes.
template <typename Sample>
struct BasicOnePole
{
    Sample coeff {};
    Sample state {};

    // Corner frequency form; the corner is kept at or below 0.48 of the rate.
    static float coeffForFrequency (float cornerHz, float sampleRate) noexcept
    {
        return std::exp (-twoPi * std::min (0.48f * sampleRate, cornerHz) / sampleRate);
    }

    // Time-constant form, t in seconds.
    static float coeffForTime (float seconds, float sampleRate) noexcept
    {
        return std::exp (-1.0f / (seconds * sampleRate));
    }

    Sample process (Sample x) noexcept
    {
        state = (1.0f - coeff) * x + coeff * state;
        return state;
    }
};

using OnePole = BasicOnePole<float>;
using StereoOnePole = BasicOnePole<Lanes>;

// Two-pole state-variable filter, trapezoidal integrators, Butterworth damping,
// of one sample or of Lanes.
template <typename Sample>
struct BasicStateVariableFilter
{
    static constexpr float damping = 1.41421356237309504880f; // k = sqrt 2

    Sample ic1 {}, ic2 {};
    Sample a1 {}, a2 {}, a3 {};

    struct Coefficients
    {
        float a1, a2, a3;
    };

    static Coefficients coefficientsFor (float cutoffHz, float sampleRate) noexcept
    {
        const float g = std::tan (pi * cutoffHz / sampleRate);
        const float c1 = 1.0f / (1.0f + g * (g + damping));
        const float c2 = g * c1;
        return { c1, c2, g * c2 };
    }

    void design (float cutoffHz, float sampleRate) noexcept
    {
        const Coefficients c = coefficientsFor (cutoffHz, sampleRate);
        a1 = spread<Sample> (c.a1);
        a2 = spread<Sample> (c.a2);
        a3 = spread<Sample> (c.a3);
    }

    // Gives one lane of a Lanes filter the design for its own cutoff.
    void designLane (int lane, float cutoffHz, float sampleRate) noexcept
    {
        const Coefficients c = coefficientsFor (cutoffHz, sampleRate);
        a1[lane] = c.a1;
        a2[lane] = c.a2;
        a3[lane] = c.a3;
    }

    void clear() noexcept { ic1 = ic2 = Sample {}; }

    Sample processLowpass (Sample x) noexcept
    {
        Sample band, low;
        step (x, band, low);
        return low;
    }

    Sample processHighpass (Sample x) noexcept
    {
        Sample band, low;
        step (x, band, low);
        return x - damping * band - low;
    }

private:
    void step (Sample x, Sample& band, Sample& low) noexcept
    {
        const Sample d = x - ic2;
        band = a1 * ic1 + a2 * d;
        low = ic2 + a2 * ic1 + a3 * d;
        ic1 = 2.0f * band - ic1;
        ic2 = 2.0f * low - ic2;
    }
};

using StateVariableFilter = BasicStateVariableFilter<float>;
using StereoStateVariableFilter = BasicStateVariableFilter<Lanes>;

// The 30 Hz DC-blocking corner used throughout the engine, kept below 0.47 of the rate.
inline float dcBlockCutoff (float sampleRate) noexcept { return std::min (0.47f * sampleRate, 30.0f); }

// Float delay memory of power-of-two size with fractional reads behind the newest sample.
class RingBuffer
{
public:
    // Allocates; call from prepare only.
    void setSize (int powerOfTwoSize)
    {
        data.assign ((size_t) (powerOfTwoSize + guardLength), 0.0f);
        mask = powerOfTwoSize - 1;
        writeIndex = 0;
    }

    void clear() noexcept
    {
        std::fill (data.begin(), data.end(), 0.0f);
        writeIndex = 0;
    }

    int size() const noexcept { return mask + 1; }
    int getMask() const noexcept { return mask; }

    void write (float x) noexcept
    {
        data[(size_t) writeIndex] = x;
        if (writeIndex < guardLength)
            data[(size_t) (writeIndex + mask + 1)] = x;
        writeIndex = (writeIndex + 1) & mask;
    }

    float readLinear (float delaySamples) const noexcept
    {
        int i;
        const float t = locate (delaySamples, i);
        return linearAt (i, t);
    }

    // Four-point Catmull-Rom.
    float readCubic (float delaySamples) const noexcept
    {
        int i;
        const float t = locate (delaySamples, i);
        return cubicAt (i, t);
    }

    float read (float delaySamples, bool cubic) const noexcept
    {
        return cubic ? readCubic (delaySamples) : readLinear (delaySamples);
    }

    // What read() gives at four delays, one in each lane: lanes 0 and 2 read the
    // first buffer and lanes 1 and 3 the second, which must have the same size
    // and write position. Each lane takes exactly the steps of read().
    static Lanes readFour (const RingBuffer& first, const RingBuffer& second, Lanes delaySamples, bool cubic) noexcept
    {
        const int mask = first.mask;
        const Lanes d = clampOf (delaySamples, splat (1.0f), splat ((float) (mask - 4)));
        const Lanes position = splat ((float) (first.writeIndex - 1)) - d;
        // locate()'s floor: truncate, then step down where that went up.
        const __m128i truncated = _mm_cvttps_epi32 ((__m128) position);
        const auto wentUp = _mm_cvtepi32_ps (truncated) > (__m128) position;
        const __m128i steppedDown = _mm_add_epi32 (truncated, (__m128i) wentUp);
        const Lanes t = position - (Lanes) _mm_cvtepi32_ps (steppedDown);

        alignas (16) int whole[4];
        _mm_store_si128 ((__m128i*) whole, steppedDown);
        __m128 y0 = _mm_loadu_ps (first.pointsFrom (whole[0] - 1));
        __m128 y1 = _mm_loadu_ps (second.pointsFrom (whole[1] - 1));
        __m128 y2 = _mm_loadu_ps (first.pointsFrom (whole[2] - 1));
        __m128 y3 = _mm_loadu_ps (second.pointsFrom (whole[3] - 1));
        _MM_TRANSPOSE4_PS (y0, y1, y2, y3);
        // Now each register holds one of the four points, of every lane.
        const Lanes pointBefore = (Lanes) y0, pointAt = (Lanes) y1, pointAfter = (Lanes) y2, pointTwoAfter = (Lanes) y3;
        if (cubic)
            return cubicOf (pointBefore, pointAt, pointAfter, pointTwoAfter, t);
        return pointAt + t * (pointAfter - pointAt);
    }

private:
    // The position w - 1 - d goes negative right after the wrap, so it is
    // floored as a signed number and only the integer part is masked. Positions
    // stay far below 2^24, where truncating to an int and stepping down for
    // negative fractions is exactly floor, without the float floor's range checks.
    float locate (float delaySamples, int& index) const noexcept
    {
        const float d = std::clamp (delaySamples, 1.0f, (float) (mask - 4));
        const float position = (float) (writeIndex - 1) - d;
        int whole = (int) position;
        if ((float) whole > position)
            --whole;
        index = whole;
        return position - (float) whole;
    }

    // The first guardLength samples are mirrored past the end of the ring, so
    // the points of one read follow each other in memory even across the wrap.
    static constexpr int guardLength = 3;

    const float* pointsFrom (int firstIndex) const noexcept { return data.data() + (firstIndex & mask); }

    float linearAt (int i, float t) const noexcept
    {
        const float* y = pointsFrom (i);
        const float y0 = y[0], y1 = y[1];
        return y0 + t * (y1 - y0);
    }

    float cubicAt (int i, float t) const noexcept
    {
        const float* y = pointsFrom (i - 1);
        return cubicOf (y[0], y[1], y[2], y[3], t);
    }

    // Catmull-Rom through four points, of one read or of one read in each lane.
    template <typename Sample>
    static Sample cubicOf (Sample ym1, Sample y0, Sample y1, Sample y2, Sample t) noexcept
    {
        const Sample c1 = 0.5f * (y1 - ym1);
        const Sample c2 = ym1 - 2.5f * y0 + 2.0f * y1 - 0.5f * y2;
        const Sample c3 = 1.5f * (y0 - y1) + 0.5f * (y2 - ym1);
        return ((c3 * t + c2) * t + c1) * t + y0;
    }

    std::vector<float> data = std::vector<float> (8 + guardLength, 0.0f);
    int mask = 7;
    int writeIndex = 0;
};

// SplitMix64: tiny, seedable and identical on every platform.
struct SplitMix64
{
    std::uint64_t state = 0;

    std::uint64_t next() noexcept
    {
        state += 0x9e3779b97f4a7c15ull;
        std::uint64_t z = state;
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        return z ^ (z >> 31);
    }

    // Uniform in [-1, 1) from the top 24 bits.
    float nextBipolar() noexcept
    {
        const float unit = (float) (next() >> 40) * (1.0f / 16777216.0f);
        return 2.0f * unit - 1.0f;
    }
};
} // namespace orrelin::dsp
