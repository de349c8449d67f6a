/*
 * Prepares the feedback tank for a sample rate: prepare sets the rate, sizes both delay lines and
 * the two diffusers, redesigns the rate-dependent coefficients and glides, then silences the audio
 * state. The constructor designs the same coefficients for the default rate.
 */
#include "engine/FeedbackTank.h"

#include "engine/FastMath.h"

#include <algorithm>
#include <cmath>

namespace orrelin
{
namespace
{
constexpr float initialDampingHz = 9500.0f;

float onePoleForSeconds (float seconds, float sampleRate) noexcept
{
    // The floor of one sample keeps the exponent at -1 or above, so a zero or tiny time gives e^-1
    // instead of zero.
    return std::exp (-1.0f / std::max (seconds * sampleRate, 1.0f));
}
} // namespace

FeedbackTank::FeedbackTank() noexcept
{
    setSmoothingForRate();
}

void FeedbackTank::prepare (float newSampleRate)
{
    sampleRate = newSampleRate;
    // At 48000 Hz this is 144 + 36000 = 36144, rounded up to 65536 samples.
    const int lineSize = dsp::powerOfTwoAtLeast (144 + (int) (0.75f * sampleRate), 1024);
    lineLeft.setSize (lineSize);
    lineRight.setSize (lineSize);
    // Unequal lengths per channel decorrelate the two sides.
    inputDiffuser.prepare ((int) (0.0047f * sampleRate), (int) (0.0063f * sampleRate), 0.45f);
    outputDiffuser.prepare ((int) (0.0089f * sampleRate), (int) (0.0113f * sampleRate), 0.38f);
    setSmoothingForRate();
    reset();
}

void FeedbackTank::setSmoothingForRate() noexcept
{
    damping.coeff = dsp::splat (dsp::OnePole::coeffForFrequency (initialDampingHz, sampleRate));
    designedDampingCornerHz = -1.0f; // not a corner the design ever uses: the next design runs in full
    highpass.design (dsp::dcBlockCutoff (sampleRate), sampleRate);
    // The tap glides start at 35 and 70 ms, which is 1680 and 3360 samples at 48000 Hz.
    tapDelays.state = dsp::lanes (0.035f * sampleRate, 0.07f * sampleRate);
    tapDelays.coeff = dsp::splat (onePoleForSeconds (0.06f, sampleRate));
    crossMix.state = 0.0f;
    crossMix.coeff = onePoleForSeconds (0.015f, sampleRate);
}

void FeedbackTank::reset() noexcept
{
    lineLeft.clear();
    lineRight.clear();
    inputDiffuser.clear();
    outputDiffuser.clear();
    damping.state = dsp::Lanes {};
    highpass.clear();
    feedback = dsp::Lanes {};
}
} // namespace orrelin
