/*
 * Makes a slow, bounded random signal: every samplesPerDraw samples it draws a rough Gaussian
 * value into a clamped one-pole random walk, squashes that with tanh and ramps linearly toward it.
 * seed zeroes the state, setRate turns hertz into the walk's pole and noise gain, and fill writes
 * ramp samples, drawing whenever a ramp ends.
 */
#include "DriftGenerator.h"

#include "FastMath.h"

#include <algorithm>
#include <cmath>

namespace orrelin
{
namespace
{
constexpr float minimumRateHz = 0.002f;
constexpr float maximumRateHz = 20.0f;
// Bounds the walk so tanh never saturates fully: the target stays within about ±0.905.
constexpr float walkLimit = 1.5f;
constexpr float sqrtThree = 1.73205080757f;

// One 16-bit field of a 64-bit draw, scaled to [0, 1].
float unitField (std::uint64_t bits, int shift) noexcept
{
    return (float) ((bits >> shift) & 0xffffu) / 65535.0f;
}
} // namespace

void DriftGenerator::seed (std::uint64_t seedValue) noexcept
{
    rng.state = seedValue;
    walk = 0.0f;
    output = 0.0f;
    step = 0.0f;
    countdown = 0;
}

void DriftGenerator::setRate (float rateHz, float sampleRate) noexcept
{
    const float r = std::clamp (rateHz, minimumRateHz, maximumRateHz);
    // The pole decays faster as the rate rises; a rate outside 0.002 to 20 Hz is clamped first.
    const float a = std::exp (-dsp::twoPi * r * (float) samplesPerDraw / std::max (sampleRate, dsp::minimumSampleRate));
    pole = a;
    // A gain of sqrt(1 − a²) keeps the walk's variance near 1 at every rate.
    noiseGain = std::sqrt (std::max (1.0f - a * a, 0.0f));
}

// The sum of four uniform fields has mean 2 and variance 1/3, so centring and
// scaling by sqrt 3 gives a cheap, roughly Gaussian value of unit variance.
float DriftGenerator::drawNormal() noexcept
{
    const std::uint64_t z = rng.next();
    const float sum = unitField (z, 0) + unitField (z, 16) + unitField (z, 32) + unitField (z, 48);
    return (sum - 2.0f) * sqrtThree;
}

void DriftGenerator::fill (float* values, int count) noexcept
{
    for (int made = 0; made < count;)
    {
        if (countdown <= 0)
            draw();
        // A ramp may outlast one call: countdown carries its remainder into the next fill.
        const int rampLeft = std::min (countdown, count - made);
        float value = output;
#pragma GCC unroll 8
        for (int i = 0; i < rampLeft; ++i)
        {
            value += step;
            values[made + i] = value;
        }
        output = value;
        countdown -= rampLeft;
        made += rampLeft;
    }
}

void DriftGenerator::draw() noexcept
{
    const float n = drawNormal();
    walk = std::clamp (pole * walk + noiseGain * n, -walkLimit, walkLimit);
    // Each step moves output evenly toward the new target, so it lands exactly on it after
    // samplesPerDraw samples.
    step = (dsp::tanh (walk) - output) / (float) samplesPerDraw;
    countdown = samplesPerDraw;
}
} // namespace orrelin
