#pragma once

#include "engine/DspPrimitives.h"

#include <algorithm>
#include <vector>

namespace orrelin
{
// Schroeder allpass section: flat magnitude, smeared phase. Used to diffuse
// signals without colouring them.
class Allpass
{
public:
    // Allocates; the memory is the smallest power of two that holds the delay
    // with a little headroom, and never less than 256 samples.
    void prepare (int delaySamples, float coefficient)
    {
        delay = std::max (delaySamples, 1);
        gain = coefficient;
        const int size = dsp::powerOfTwoAtLeast (delay + 8, 256);
        buffer.assign ((size_t) size, 0.0f);
        mask = size - 1;
        writeIndex = 0;
    }

    void clear() noexcept
    {
        std::fill (buffer.begin(), buffer.end(), 0.0f);
        writeIndex = 0;
    }

    float process (float x) noexcept
    {
        const float delayed = buffer[(size_t) ((writeIndex - delay) & mask)];
        const float v = x - gain * delayed;
        buffer[(size_t) writeIndex] = v;
        writeIndex = (writeIndex + 1) & mask;
        return gain * v + delayed;
    }

private:
    std::vector<float> buffer = std::vector<float> (8, 0.0f);
    int mask = 7;
    int writeIndex = 0;
    int delay = 1;
    float gain = 0.0f;
};
} // namespace orrelin
