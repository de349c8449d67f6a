#pragma once

#include "engine/DspPrimitives.h"

#include <algorithm>
#include <vector>

namespace orrelin
{
// A Schroeder allpass section for each channel: flat magnitude, smeared phase.
// Used to diffuse signals without colouring them. The two sections share a
// coefficient but not a delay, and run as the two lanes of one register; their
// memories are interleaved, so both write in one store.
class StereoAllpass
{
public:
    // Allocates; the memory is the smallest power of two that holds the longer
    // delay with a little headroom, and never less than 256 samples.
    void prepare (int delayLeftSamples, int delayRightSamples, float coefficient)
    {
        delayLeft = std::max (delayLeftSamples, 1);
        delayRight = std::max (delayRightSamples, 1);
        gain = coefficient;
        const int size = dsp::powerOfTwoAtLeast (std::max (delayLeft, delayRight) + 8, 256);
        frames.assign ((size_t) (2 * size), 0.0f);
        mask = size - 1;
        writeIndex = 0;
    }

    void clear() noexcept
    {
        std::fill (frames.begin(), frames.end(), 0.0f);
        writeIndex = 0;
    }

    dsp::Lanes process (dsp::Lanes x) noexcept
    {
        float* frame = frames.data();
        const dsp::Lanes delayed = dsp::lanes (frame[2 * ((writeIndex - delayLeft) & mask)],
                                               frame[2 * ((writeIndex - delayRight) & mask) + 1]);
        const dsp::Lanes v = x - gain * delayed;
        _mm_storel_pi ((__m64*) (frame + 2 * writeIndex), (__m128) v);
        writeIndex = (writeIndex + 1) & mask;
        return gain * v + delayed;
    }

private:
    std::vector<float> frames = std::vector<float> (16, 0.0f); // left, right, left, right, ...
    int mask = 7;
    int writeIndex = 0;
    int delayLeft = 1, delayRight = 1;
    float gain = 0.0f;
};
} // namespace orrelin
