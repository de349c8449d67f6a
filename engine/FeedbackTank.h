#pragma once

#include "engine/Allpass.h"
#include "engine/DspPrimitives.h"
#include "engine/FastMath.h"

#include <algorithm>
#include <cmath>

namespace orrelin
{
// Two-tap stereo echo whose taps also make the feedback that re-enters the
// input stage on the next sample. The return is routed straight or crossed,
// scaled by the loop gain and the breathing duck, damped, DC-blocked and
// soft-clipped so that loop gains above one saturate instead of running away.
class FeedbackTank
{
public:
    FeedbackTank() noexcept;

    // Allocates the delay lines and diffusers; call before processing.
    void prepare (float sampleRate);

    // Silences the audio memory and the returns; glides and designs are kept.
    void reset() noexcept;

    // Returns the wet pair and updates the feedback returns for the next sample.
    // Defined below the class so that the engine's per-sample loop can inline it.
    dsp::StereoSample process (float inLeft, float inRight, float delay1Seconds, float delay2Seconds,
                               float feedback, float dampingHz, bool cross, bool breatheOn,
                               float breatheDepth, float envelope, bool cubic) noexcept;

    float getFeedbackLeft() const noexcept { return feedbackLeft; }
    float getFeedbackRight() const noexcept { return feedbackRight; }

private:
    static constexpr float dampingRedesignStepHz = 20.0f;
    static constexpr int dampingRedesignInterval = 16;
    static constexpr float maxLoopGain = 1.25f;
    static constexpr float deepestDuck = 0.1f;
    static constexpr float returnCeiling = 1.02f;

    static float tapPresence (float delaySamples) noexcept
    {
        return std::clamp ((delaySamples - 1.0f) * 0.05f, 0.0f, 1.0f);
    }

    // The returns are bounded to the ceiling by a soft clip, both channels in one
    // tanh; the small square term adds a touch of even-order colour.
    static float softClipArgument (float h) noexcept { return h + 0.05f * (h * h) / (std::abs (h) + 1.0f); }

    void setReturns (float left, float right) noexcept
    {
        const dsp::FloatPair clipped = dsp::tanh (softClipArgument (left), softClipArgument (right));
        feedbackLeft = returnCeiling * clipped.first;
        feedbackRight = returnCeiling * clipped.second;
    }

    // Weights of the two taps: 0 for a 1-sample tap, full from 21 samples on.
    struct TapPresence
    {
        float first, second, either;
    };

    struct ChannelOutput
    {
        float wet, returnSource;
    };

    void setSmoothingForRate() noexcept;
    void updateDampingDesign (float dampingHz) noexcept;
    static float diffuseInto (float in, dsp::RingBuffer& line, Allpass& inputDiffuser) noexcept;
    static ChannelOutput mixTaps (float diffused, float tap1, float tap2, Allpass& outputDiffuser,
                                  TapPresence taps) noexcept;
    static float loopGain (float feedback, bool breatheOn, float breatheDepth, float envelope) noexcept;
    static float returnFrom (float mixed, float gain, dsp::OnePole& damping,
                             dsp::StateVariableFilter& highpass) noexcept;

    float sampleRate = 48000.0f;
    dsp::RingBuffer lineLeft, lineRight;
    Allpass inputDiffuserLeft, inputDiffuserRight, outputDiffuserLeft, outputDiffuserRight;
    dsp::OnePole dampingLeft, dampingRight;
    dsp::StateVariableFilter highpassLeft, highpassRight;
    dsp::OnePole delay1, delay2;
    dsp::OnePole crossMix;
    float feedbackLeft = 0.0f, feedbackRight = 0.0f;
    float lastDampingHz = 9500.0f;
    int dampingCounter = 0;

    // The corner the damping coefficients hold now: a redesign for the same
    // corner would give the same coefficients, so it keeps them.
    float designedDampingCornerHz = 0.0f;
};

inline dsp::StereoSample FeedbackTank::process (float inLeft, float inRight, float delay1Seconds, float delay2Seconds,
                                                float feedback, float dampingHz, bool cross, bool breatheOn,
                                                float breatheDepth, float envelope, bool cubic) noexcept
{
    const float d1 = std::max (delay1.process (sampleRate * delay1Seconds), 1.0f);
    const float d2 = std::max (delay2.process (sampleRate * delay2Seconds), 1.0f);
    const float crossAmount = crossMix.process (cross ? 1.0f : 0.0f);
    updateDampingDesign (dampingHz);

    const float x1 = tapPresence (d1), x2 = tapPresence (d2);
    const TapPresence taps { x1, x2, std::max (x1, x2) };
    const float diffusedLeft = diffuseInto (inLeft, lineLeft, inputDiffuserLeft);
    const float diffusedRight = diffuseInto (inRight, lineRight, inputDiffuserRight);

    // Both lines have the same size and are written in step, so each tap sits
    // at the same position in both.
    const float longestRead = (float) (lineLeft.getMask() - 4);
    const auto tapReads = dsp::RingBuffer::readTwinAtTwo (lineLeft, lineRight, std::min (d1, longestRead),
                                                          std::min (d2, longestRead), cubic);

    const ChannelOutput left = mixTaps (diffusedLeft, tapReads.firstAtA, tapReads.firstAtB, outputDiffuserLeft, taps);
    const ChannelOutput right = mixTaps (diffusedRight, tapReads.secondAtA, tapReads.secondAtB, outputDiffuserRight, taps);

    const float k = loopGain (feedback, breatheOn, breatheDepth, envelope);
    const float mixedLeft = (1.0f - crossAmount) * left.returnSource + crossAmount * right.returnSource;
    const float mixedRight = (1.0f - crossAmount) * right.returnSource + crossAmount * left.returnSource;
    setReturns (returnFrom (mixedLeft, k, dampingLeft, highpassLeft), returnFrom (mixedRight, k, dampingRight, highpassRight));
    return { left.wet, right.wet };
}

inline void FeedbackTank::updateDampingDesign (float dampingHz) noexcept
{
    ++dampingCounter;
    if (dampingCounter < dampingRedesignInterval && std::abs (dampingHz - lastDampingHz) <= dampingRedesignStepHz)
        return;

    dampingCounter = 0;
    lastDampingHz = dampingHz;
    const float cornerHz = std::clamp (dampingHz, 0.1f, 0.48f * sampleRate);
    if (cornerHz != designedDampingCornerHz)
    {
        designedDampingCornerHz = cornerHz;
        dampingLeft.coeff = dampingRight.coeff = std::exp (-dsp::twoPi * cornerHz / sampleRate);
    }
}

// The partly diffused signal, written into the channel's line and returned.
inline float FeedbackTank::diffuseInto (float in, dsp::RingBuffer& line, Allpass& inputDiffuser) noexcept
{
    const float diffused = 0.35f * inputDiffuser.process (in) + 0.65f * in;
    line.write (diffused);
    return diffused;
}

inline FeedbackTank::ChannelOutput FeedbackTank::mixTaps (float diffused, float tap1, float tap2,
                                                          Allpass& outputDiffuser, TapPresence taps) noexcept
{
    // Faded-out taps hand their share back to the diffused signal.
    const float tapMix = (taps.first * tap1 + taps.second * tap2) / std::max (taps.first + taps.second, 1.0f);
    const float wet = tapMix * 0.5f * taps.either + (1.0f - 0.5f * taps.either) * diffused;

    // Without taps the loop still closes through the 1-sample read of tap 1.
    const float source = (0.55f * tap1 + 0.45f * tap2) * taps.either + (1.0f - taps.either) * tap1;
    return { wet, outputDiffuser.process (source) };
}

// The duck never takes the loop below a tenth of its set gain.
inline float FeedbackTank::loopGain (float feedback, bool breatheOn, float breatheDepth, float envelope) noexcept
{
    const bool ducking = breatheOn && breatheDepth > 0.0f;
    const float duck = ducking ? std::clamp (1.0f - breatheDepth * envelope * 0.85f, deepestDuck, 1.0f) : 1.0f;
    return std::clamp (feedback, 0.0f, maxLoopGain) * duck;
}

inline float FeedbackTank::returnFrom (float mixed, float gain, dsp::OnePole& damping, dsp::StateVariableFilter& highpass) noexcept
{
    damping.state = (1.0f - damping.coeff) * gain * mixed + damping.coeff * damping.state;
    return highpass.processHighpass (damping.state);
}
} // namespace orrelin
