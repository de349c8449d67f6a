#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

// Small DSP building blocks shared by the engine's units. Plain structs with
// visible state: no allocation outside setSize(), nothing virtual.
namespace orrelin::dsp
{
inline constexpr float pi = 3.14159265358979323846f;
inline constexpr float twoPi = 6.28318530717958647692f;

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

// One-pole smoother y <- (1 - p) x + p y.
struct OnePole
{
    float coeff = 0.0f;
    float state = 0.0f;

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

    float process (float x) noexcept
    {
        state = (1.0f - coeff) * x + coeff * state;
        return state;
    }
};

// Two-pole state-variable filter, trapezoidal integrators, Butterworth damping.
struct StateVariableFilter
{
    static constexpr float damping = 1.41421356237309504880f; // k = sqrt 2

    float ic1 = 0.0f, ic2 = 0.0f;
    float a1 = 0.0f, a2 = 0.0f, a3 = 0.0f;

    void design (float cutoffHz, float sampleRate) noexcept
    {
        const float g = std::tan (pi * cutoffHz / sampleRate);
        a1 = 1.0f / (1.0f + g * (g + damping));
        a2 = g * a1;
        a3 = g * a2;
    }

    void clear() noexcept { ic1 = ic2 = 0.0f; }

    float processLowpass (float x) noexcept
    {
        float band, low;
        step (x, band, low);
        return low;
    }

    float processHighpass (float x) noexcept
    {
        float band, low;
        step (x, band, low);
        return x - damping * band - low;
    }

private:
    void step (float x, float& band, float& low) noexcept
    {
        const float d = x - ic2;
        band = a1 * ic1 + a2 * d;
        low = ic2 + a2 * ic1 + a3 * d;
        ic1 = 2.0f * band - ic1;
        ic2 = 2.0f * low - ic2;
    }
};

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

    // What read() gives on two buffers of the same size and write position,
    // each at two delays: { first at A, second at A, first at B, second at B }.
    struct TwinReads
    {
        float firstAtA, secondAtA, firstAtB, secondAtB;
    };

    static TwinReads readTwinAtTwo (const RingBuffer& first, const RingBuffer& second, float delayA, float delayB,
                                    bool cubic) noexcept
    {
        int iA, iB;
        const float tA = first.locate (delayA, iA);
        const float tB = first.locate (delayB, iB);
        if (cubic)
            return cubicAtFour ({ first.pointsFrom (iA - 1), second.pointsFrom (iA - 1),
                                  first.pointsFrom (iB - 1), second.pointsFrom (iB - 1) },
                                tA, tB);
        return { first.linearAt (iA, tA), second.linearAt (iA, tA), first.linearAt (iB, tB), second.linearAt (iB, tB) };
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
        const float ym1 = y[0], y0 = y[1], y1 = y[2], y2 = y[3];
        const float c1 = 0.5f * (y1 - ym1);
        const float c2 = ym1 - 2.5f * y0 + 2.0f * y1 - 0.5f * y2;
        const float c3 = 1.5f * (y0 - y1) + 0.5f * (y2 - ym1);
        return ((c3 * t + c2) * t + c1) * t + y0;
    }

    // cubicAt on four reads at once, one in each lane of a vector: each lane
    // takes exactly cubicAt's steps, so the values are the same to the bit.
    static TwinReads cubicAtFour (std::array<const float*, 4> y, float tA, float tB) noexcept
    {
        using Float4 = float __attribute__ ((vector_size (16)));
        const Float4 ym1 { y[0][0], y[1][0], y[2][0], y[3][0] };
        const Float4 y0 { y[0][1], y[1][1], y[2][1], y[3][1] };
        const Float4 y1 { y[0][2], y[1][2], y[2][2], y[3][2] };
        const Float4 y2 { y[0][3], y[1][3], y[2][3], y[3][3] };
        const Float4 t { tA, tA, tB, tB };
        const Float4 c1 = 0.5f * (y1 - ym1);
        const Float4 c2 = ym1 - 2.5f * y0 + 2.0f * y1 - 0.5f * y2;
        const Float4 c3 = 1.5f * (y0 - y1) + 0.5f * (y2 - ym1);
        const Float4 v = ((c3 * t + c2) * t + c1) * t + y0;
        return { v[0], v[1], v[2], v[3] };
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
