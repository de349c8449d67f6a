#pragma once

#include <cstdint>

#include "DspPrimitives.h"

namespace orrelin
{
// A smooth, bounded, band-limited random walk. Every 32 samples it draws a
// step of a first-order autoregressive walk (corner at the set rate,
// stationary variance 1, hard-limited to +-1.5), and between draws the output
// ramps linearly towards tanh of the walk, so it never leaves +-tanh(1.5).
// Seeded, so a given seed and rate always give the same stream.
class DriftGenerator
{
public:
    // Restarts the stream: the first next() after seeding draws at once.
    void seed (std::uint64_t seedValue) noexcept;

    // Rates are kept within 0.002..20 Hz and sample rates at 8000 Hz or more.
    // Leaves the walk and any ramp in progress alone; the new rate applies from
    // the next draw.
    void setRate (float rateHz, float sampleRate) noexcept;

    // Inline: the engine calls thirteen generators per sample, and between
    // draws a call is a single addition.
    float next() noexcept
    {
        if (countdown <= 0)
            draw();

        --countdown;
        output += step;
        return output;
    }

    // The values of the next `count` calls of next(), written to `values`: the
    // same additions in the same order, so the same values, in a tight loop.
    void fill (float* values, int count) noexcept;

    float getOutput() const noexcept { return output; }

private:
    static constexpr int samplesPerDraw = 32;

    // Takes the next step of the walk and starts a new 32-sample ramp.
    void draw() noexcept;
    float drawNormal() noexcept;

    dsp::SplitMix64 rng;
    float walk = 0.0f;
    float output = 0.0f;
    float step = 0.0f;
    float pole = 0.0f;
    float noiseGain = 1.0f;
    int countdown = 0;
};
} // namespace orrelin
