#pragma once

#include "engine/Allpass.h"
#include "engine/DspPrimitives.h"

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
    dsp::StereoSample process (float inLeft, float inRight, float delay1Seconds, float delay2Seconds,
                               float feedback, float dampingHz, bool cross, bool breatheOn,
                               float breatheDepth, float envelope, bool cubic) noexcept;

    float getFeedbackLeft() const noexcept { return feedbackLeft; }
    float getFeedbackRight() const noexcept { return feedbackRight; }

private:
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
    ChannelOutput processChannel (float in, dsp::RingBuffer& line, Allpass& inputDiffuser, Allpass& outputDiffuser,
                                  float d1, float d2, TapPresence taps, bool cubic) noexcept;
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
};
} // namespace orrelin
