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

SpliceShifter::SpliceShifter() noexcept
{
    designedCutoffHz = std::min (0.47f * sampleRate, 18000.0f);
    lowpass.design (designedCutoffHz, sampleRate);
    reset (0.0f);
}

void SpliceShifter::prepare (float newSampleRate, float initialPhase, std::uint64_t seed)
{
    sampleRate = newSampleRate;
    ring.setSize (dsp::powerOfTwoAtLeast (144 + (int) (0.35f * sampleRate), 1024));
    lowpass.clear();
    designedCutoffHz = std::min (0.47f * sampleRate, 18000.0f);
    lowpass.design (designedCutoffHz, sampleRate);
    settingsWindowSeconds = std::numeric_limits<float>::quiet_NaN(); // the rate changed: recompute
    lastDesignRatio = 1.0f;
    designCounter = 0;
    rng.state = seed;
    reset (initialPhase);
}

void SpliceShifter::reset (float initialPhase) noexcept
{
    ring.clear();
    lowpass.clear();
    phaseA = wrapPhase (initialPhase);
    phaseB = antiPhaseOf (phaseA);
    jitterTargetA = jitterTargetB = 0.0f;
    jitterSmoothA.state = jitterSmoothB.state = 0.0f;
    baseDelay = std::max (0.002f * sampleRate, 8.0f);
    spanA = spanB = 0.075f * sampleRate;
    const float jitterCoeff = dsp::OnePole::coeffForFrequency (jitterSmoothingHz, sampleRate);
    jitterSmoothA.coeff = jitterSmoothB.coeff = jitterCoeff;
}
} // namespace orrelin
