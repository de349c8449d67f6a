#include "engine/FeedbackTank.h"

#include "engine/FastMath.h"

#include <algorithm>
#include <cmath>

namespace orrelin
{
namespace
{
constexpr float initialDampingHz = 9500.0f;
constexpr float dampingRedesignStepHz = 20.0f;
constexpr int dampingRedesignInterval = 16;
constexpr float maxLoopGain = 1.25f;
constexpr float deepestDuck = 0.1f;
constexpr float returnCeiling = 1.02f;

float onePoleForSeconds (float seconds, float sampleRate) noexcept
{
    return std::exp (-1.0f / std::max (seconds * sampleRate, 1.0f));
}

float tapPresence (float delaySamples) noexcept
{
    return std::clamp ((delaySamples - 1.0f) * 0.05f, 0.0f, 1.0f);
}

// Bounded to the ceiling; the small square term adds a touch of even-order colour.
float softClip (float h) noexcept
{
    return returnCeiling * dsp::tanh (h + 0.05f * (h * h) / (std::abs (h) + 1.0f));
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

dsp::StereoSample FeedbackTank::process (float inLeft, float inRight, float delay1Seconds, float delay2Seconds,
                                         float feedback, float dampingHz, bool cross, bool breatheOn,
                                         float breatheDepth, float envelope, bool cubic) noexcept
{
    const float d1 = std::max (delay1.process (sampleRate * delay1Seconds), 1.0f);
    const float d2 = std::max (delay2.process (sampleRate * delay2Seconds), 1.0f);
    const float crossAmount = crossMix.process (cross ? 1.0f : 0.0f);
    updateDampingDesign (dampingHz);

    const float x1 = tapPresence (d1), x2 = tapPresence (d2);
    const TapPresence taps { x1, x2, std::max (x1, x2) };
    const ChannelOutput left = processChannel (inLeft, lineLeft, inputDiffuserLeft, outputDiffuserLeft,
                                               d1, d2, taps, cubic);
    const ChannelOutput right = processChannel (inRight, lineRight, inputDiffuserRight, outputDiffuserRight,
                                                d1, d2, taps, cubic);

    const float k = loopGain (feedback, breatheOn, breatheDepth, envelope);
    const float mixedLeft = (1.0f - crossAmount) * left.returnSource + crossAmount * right.returnSource;
    const float mixedRight = (1.0f - crossAmount) * right.returnSource + crossAmount * left.returnSource;
    feedbackLeft = returnFrom (mixedLeft, k, dampingLeft, highpassLeft);
    feedbackRight = returnFrom (mixedRight, k, dampingRight, highpassRight);
    return { left.wet, right.wet };
}

void FeedbackTank::updateDampingDesign (float dampingHz) noexcept
{
    ++dampingCounter;
    if (dampingCounter < dampingRedesignInterval && std::abs (dampingHz - lastDampingHz) <= dampingRedesignStepHz)
        return;

    dampingCounter = 0;
    lastDampingHz = dampingHz;
    const float cornerHz = std::clamp (dampingHz, 0.1f, 0.48f * sampleRate);
    dampingLeft.coeff = dampingRight.coeff = std::exp (-dsp::twoPi * cornerHz / sampleRate);
}

FeedbackTank::ChannelOutput FeedbackTank::processChannel (float in, dsp::RingBuffer& line, Allpass& inputDiffuser,
                                                          Allpass& outputDiffuser, float d1, float d2,
                                                          TapPresence taps, bool cubic) noexcept
{
    const float diffused = 0.35f * inputDiffuser.process (in) + 0.65f * in;
    line.write (diffused);

    const float longestRead = (float) (line.getMask() - 4);
    const float tap1 = line.read (std::min (d1, longestRead), cubic);
    const float tap2 = line.read (std::min (d2, longestRead), cubic);

    // Faded-out taps hand their share back to the diffused signal.
    const float tapMix = (taps.first * tap1 + taps.second * tap2) / std::max (taps.first + taps.second, 1.0f);
    const float wet = tapMix * 0.5f * taps.either + (1.0f - 0.5f * taps.either) * diffused;

    // Without taps the loop still closes through the 1-sample read of tap 1.
    const float source = (0.55f * tap1 + 0.45f * tap2) * taps.either + (1.0f - taps.either) * tap1;
    return { wet, outputDiffuser.process (source) };
}

// The duck never takes the loop below a tenth of its set gain.
float FeedbackTank::loopGain (float feedback, bool breatheOn, float breatheDepth, float envelope) noexcept
{
    const bool ducking = breatheOn && breatheDepth > 0.0f;
    const float duck = ducking ? std::clamp (1.0f - breatheDepth * envelope * 0.85f, deepestDuck, 1.0f) : 1.0f;
    return std::clamp (feedback, 0.0f, maxLoopGain) * duck;
}

float FeedbackTank::returnFrom (float mixed, float gain, dsp::OnePole& damping, dsp::StateVariableFilter& highpass) noexcept
{
    damping.state = (1.0f - damping.coeff) * gain * mixed + damping.coeff * damping.state;
    return softClip (highpass.processHighpass (damping.state));
}
} // namespace orrelin
