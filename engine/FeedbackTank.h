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
                               float feedbackAmount, float dampingHz, bool cross, bool breatheOn,
                               float breatheDepth, float envelope, bool cubic) noexcept;

    // The same, with left and right as lanes, for the engine's stereo path.
    dsp::Lanes process (dsp::Lanes in, float delay1Seconds, float delay2Seconds, float feedbackAmount, float dampingHz,
                        bool cross, bool breatheOn, float breatheDepth, float envelope, bool cubic) noexcept;

    float getFeedbackLeft() const noexcept { return feedback[0]; }
    float getFeedbackRight() const noexcept { return feedback[1]; }
    dsp::Lanes getFeedback() const noexcept { return feedback; }

private:
    static constexpr float dampingRedesignStepHz = 20.0f;
    static constexpr int dampingRedesignInterval = 16;
    static constexpr float maxLoopGain = 1.25f;
    static constexpr float deepestDuck = 0.1f;
    static constexpr float returnCeiling = 1.02f;

    // Both channels, and both taps, run as the two lanes of a register.
    using Lanes = dsp::Lanes;

    // Weights of the two taps in their lanes: 0 for a 1-sample tap, full from 21 samples on.
    static Lanes tapPresence (Lanes delaySamples) noexcept
    {
        return dsp::clampOf ((delaySamples - 1.0f) * 0.05f, dsp::splat (0.0f), dsp::splat (1.0f));
    }

    // The returns are bounded to the ceiling by a soft clip; the small square
    // term adds a touch of even-order colour.
    static Lanes softClipArgument (Lanes h) noexcept { return h + 0.05f * (h * h) / (dsp::absOf (h) + 1.0f); }

    void setReturns (Lanes returns) noexcept { feedback = returnCeiling * dsp::tanh (softClipArgument (returns)); }

    struct TapPresence
    {
        float first, second, either;
    };

    struct TankOutput
    {
        Lanes wet, returnSource;
    };

    void setSmoothingForRate() noexcept;
    void updateDampingDesign (float dampingHz) noexcept;
    Lanes diffuseIntoLines (Lanes in) noexcept;
    TankOutput mixTaps (Lanes diffused, Lanes tap1, Lanes tap2, TapPresence taps) noexcept;
    static float loopGain (float feedback, bool breatheOn, float breatheDepth, float envelope) noexcept;
    Lanes returnFrom (Lanes mixed, float gain) noexcept;

    float sampleRate = 48000.0f;
    dsp::RingBuffer lineLeft, lineRight;
    StereoAllpass inputDiffuser, outputDiffuser;
    dsp::StereoOnePole damping;
    dsp::StereoStateVariableFilter highpass;
    dsp::StereoOnePole tapDelays; // tap 1's delay in samples in the left lane, tap 2's in the right
    dsp::OnePole crossMix;
    Lanes feedback {};
    float lastDampingHz = 9500.0f;
    int dampingCounter = 0;

    // The corner the damping coefficients hold now: a redesign for the same
    // corner would give the same coefficients, so it keeps them.
    float designedDampingCornerHz = 0.0f;
};

inline dsp::StereoSample FeedbackTank::process (float inLeft, float inRight, float delay1Seconds, float delay2Seconds,
                                                float feedbackAmount, float dampingHz, bool cross, bool breatheOn,
                                                float breatheDepth, float envelope, bool cubic) noexcept
{
    const Lanes wet = process (dsp::lanes (inLeft, inRight), delay1Seconds, delay2Seconds, feedbackAmount, dampingHz,
                               cross, breatheOn, breatheDepth, envelope, cubic);
    return { wet[0], wet[1] };
}

// Forced inline: the engine's sample loop otherwise keeps it as a call.
[[gnu::always_inline]] inline dsp::Lanes FeedbackTank::process (Lanes in, float delay1Seconds, float delay2Seconds,
                                                                 float feedbackAmount, float dampingHz, bool cross,
                                                                 bool breatheOn, float breatheDepth, float envelope,
                                                                 bool cubic) noexcept
{
    const Lanes wantedDelays = sampleRate * dsp::lanes (delay1Seconds, delay2Seconds);
    const Lanes delays = dsp::maxOf (tapDelays.process (wantedDelays), dsp::splat (1.0f));
    const float crossAmount = crossMix.process (cross ? 1.0f : 0.0f);
    updateDampingDesign (dampingHz);

    const Lanes presence = tapPresence (delays);
    const TapPresence taps { presence[0], presence[1], std::max (presence[0], presence[1]) };
    const Lanes diffused = diffuseIntoLines (in);

    // Both lines have the same size and are written in step, so each tap sits
    // at the same position in both.
    // Lanes: left and right at tap 1, then left and right at tap 2.
    const Lanes reachable = dsp::minOf (delays, dsp::splat ((float) (lineLeft.getMask() - 4)));
    const Lanes tapReads = dsp::RingBuffer::readFour (lineLeft, lineRight, dsp::lanePairs (reachable), cubic);

    const TankOutput out = mixTaps (diffused, tapReads, dsp::upperHalf (tapReads), taps);

    const float k = loopGain (feedbackAmount, breatheOn, breatheDepth, envelope);
    const Lanes mixed = (1.0f - crossAmount) * out.returnSource + crossAmount * dsp::swapped (out.returnSource);
    setReturns (returnFrom (mixed, k));
    return out.wet;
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
        damping.coeff = dsp::splat (std::exp (-dsp::twoPi * cornerHz / sampleRate));
    }
}

// The partly diffused signal, written into the lines and returned.
inline dsp::Lanes FeedbackTank::diffuseIntoLines (Lanes in) noexcept
{
    const Lanes diffused = 0.35f * inputDiffuser.process (in) + 0.65f * in;
    lineLeft.write (diffused[0]);
    lineRight.write (diffused[1]);
    return diffused;
}

inline FeedbackTank::TankOutput FeedbackTank::mixTaps (Lanes diffused, Lanes tap1, Lanes tap2, TapPresence taps) noexcept
{
    // Faded-out taps hand their share back to the diffused signal.
    const Lanes tapMix = (taps.first * tap1 + taps.second * tap2) / std::max (taps.first + taps.second, 1.0f);
    const Lanes wet = tapMix * 0.5f * taps.either + (1.0f - 0.5f * taps.either) * diffused;

    // Without taps the loop still closes through the 1-sample read of tap 1.
    const Lanes source = (0.55f * tap1 + 0.45f * tap2) * taps.either + (1.0f - taps.either) * tap1;
    return { wet, outputDiffuser.process (source) };
}

// The duck never takes the loop below a tenth of its set gain.
inline float FeedbackTank::loopGain (float feedback, bool breatheOn, float breatheDepth, float envelope) noexcept
{
    const bool ducking = breatheOn && breatheDepth > 0.0f;
    const float duck = ducking ? std::clamp (1.0f - breatheDepth * envelope * 0.85f, deepestDuck, 1.0f) : 1.0f;
    return std::clamp (feedback, 0.0f, maxLoopGain) * duck;
}

inline dsp::Lanes FeedbackTank::returnFrom (Lanes mixed, float gain) noexcept
{
    damping.state = (1.0f - damping.coeff) * gain * mixed + damping.coeff * damping.state;
    return highpass.processHighpass (damping.state);
}
} // namespace orrelin
