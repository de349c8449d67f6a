/*
 * Prepares and restarts the stereo shifter. The constructor designs the low-pass for the default
 * rate, prepare() resizes the rings and redesigns the filter for a new rate, then seeds each
 * channel's jitter generator and calls reset(), which clears the memory and places each channel's
 * heads half a span apart.
 */
#include "engine/SpliceShifter.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace orrelin
{
namespace
{
constexpr float jitterSmoothingHz = 40.0f;
} // namespace

StereoSpliceShifter::StereoSpliceShifter() noexcept
{
    const float cutoffHz = std::min (0.47f * sampleRate, 18000.0f);
    designedCutoffHz = { cutoffHz, cutoffHz };
    lowpass.design (cutoffHz, sampleRate);
    reset (dsp::splat (0.0f));
}

void StereoSpliceShifter::prepare (float newSampleRate, Lanes initialPhases, std::uint64_t seedLeft, std::uint64_t seedRight)
{
    sampleRate = newSampleRate;
    // At 48 kHz this asks for 144 + 16800 samples, then a power of two from 1024 up.
    const int ringSize = dsp::powerOfTwoAtLeast (144 + (int) (0.35f * sampleRate), 1024);
    ringLeft.setSize (ringSize);
    ringRight.setSize (ringSize);
    lowpass.clear();
    const float cutoffHz = std::min (0.47f * sampleRate, 18000.0f);
    designedCutoffHz = { cutoffHz, cutoffHz };
    lowpass.design (cutoffHz, sampleRate);
    // NaN equals no window, so the next process() always recomputes.
    settingsWindowSeconds = std::numeric_limits<float>::quiet_NaN(); // the rate changed: recompute
    lastDesignRatio = { 1.0f, 1.0f };
    designCounter = { 0, 0 };
    rngs[0].state = seedLeft;
    rngs[1].state = seedRight;
    reset (initialPhases);
}

void StereoSpliceShifter::reset (Lanes initialPhases) noexcept
{
    ringLeft.clear();
    ringRight.clear();
    lowpass.clear();
    for (int channel = 0; channel < 2; ++channel)
    {
        phases[channel] = wrapPhase (initialPhases[channel]);
        phases[2 + channel] = antiPhaseOf (phases[channel]);
    }
    jitterTargets = Lanes {};
    jitterSmooth.state = Lanes {};
    // 2 ms but at least 8 samples: 96 at 48 kHz.
    baseDelay = std::max (0.002f * sampleRate, 8.0f);
    spans = dsp::splat (0.075f * sampleRate);
    jitterSmooth.coeff = dsp::splat (dsp::OnePole::coeffForFrequency (jitterSmoothingHz, sampleRate));
}
} // namespace orrelin
