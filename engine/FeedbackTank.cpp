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
    const int lineSize = dsp::powerOfTwoAtLeast (144 + (int) (0.75f * sampleRate), 1024);
    lineLeft.setSize (lineSize);
    lineRight.setSize (lineSize);
    // Unequal lengths per channel decorrelate the two sides.
    inputDiffuserLeft.prepare ((int) (0.0047f * sampleRate), 0.45f);
    inputDiffuserRight.prepare ((int) (0.0063f * sampleRate), 0.45f);
    outputDiffuserLeft.prepare ((int) (0.0089f * sampleRate), 0.38f);
    outputDiffuserRight.prepare ((int) (0.0113f * sampleRate), 0.38f);
    setSmoothingForRate();
    reset();
}

void FeedbackTank::setSmoothingForRate() noexcept
{
    dampingLeft.coeff = dampingRight.coeff = dsp::OnePole::coeffForFrequency (initialDampingHz, sampleRate);
    designedDampingCornerHz = -1.0f; // not a corner the design ever uses: the next design runs in full
    highpassLeft.design (dsp::dcBlockCutoff (sampleRate), sampleRate);
    highpassRight.design (dsp::dcBlockCutoff (sampleRate), sampleRate);
    delay1.state = 0.035f * sampleRate;
    delay2.state = 0.07f * sampleRate;
    delay1.coeff = delay2.coeff = onePoleForSeconds (0.06f, sampleRate);
    crossMix.state = 0.0f;
    crossMix.coeff = onePoleForSeconds (0.015f, sampleRate);
}

void FeedbackTank::reset() noexcept
{
    lineLeft.clear();
    lineRight.clear();
    inputDiffuserLeft.clear();
    inputDiffuserRight.clear();
    outputDiffuserLeft.clear();
    outputDiffuserRight.clear();
    dampingLeft.state = dampingRight.state = 0.0f;
    highpassLeft.clear();
    highpassRight.clear();
    feedbackLeft = feedbackRight = 0.0f;
}
} // namespace orrelin
