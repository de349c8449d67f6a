#pragma once

#include "DriftGenerator.h"
#include "DspPrimitives.h"
#include "FastMath.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace orrelin
{
struct InputStageOutput
{
    float wetLeft = 0, wetRight = 0, dryLeft = 0, dryRight = 0, envelope = 0;
};

// Head of the signal chain: input trim, feedback injection, drive and
// saturation (OP-AMP, TUBE or TAPE) with optional loudness make-up, a 30 Hz DC
// block and a soft pre-clip towards the pitch shifters. It also follows the
// input's envelope (noise gate with hysteresis, sensitivity, three
// ballistics) and keeps the SIGNAL and LIMIT meters.
class InputStage
{
public:
    InputStage() noexcept;

    // Designs every coefficient for the rate and clears all state, including
    // the meters, the gate threshold and both drive wobbles.
    void prepare (float sampleRate) noexcept;

    // Clears the audio memory only; coefficients, wobbles, gate threshold and
    // meters keep their state.
    void reset() noexcept;

    // 0 SLOW, 1 MEDIUM, 2 FAST.
    void setEnvelopeSpeed (int index) noexcept;

    // flavour: 0 OP-AMP, 1 TUBE, 2 TAPE. drive in [0, 1].
    // Defined below the class so that the engine's per-sample loop can inline it.
    InputStageOutput process (float inLeft, float inRight, float feedbackLeft, float feedbackRight,
                              float inputGain, float drive, int flavour, bool autoGain, float envSensitivity) noexcept;

    float getSignalMeter() const noexcept { return signalMeter; }
    float getLimitMeter() const noexcept { return limitMeter; }

private:
    // At or below this drive the saturators are bypassed and do not advance.
    static constexpr float bypassDrive = 0.00001f;
    static constexpr float wobbleDepth = 0.008f;

    enum Flavour
    {
        opAmp = 0,
        tube = 1,
        tape = 2
    };

    // The gate opens above -55 dBFS and, while the envelope is up, closes only
    // below -65 dBFS.
    static constexpr float gateOpenLevel = 0.001778f;
    static constexpr float gateHoldLevel = 0.000562f;
    static constexpr float gateHoldEnvelope = 0.02f;
    static constexpr float signalFloor = 0.01f;
    static constexpr float limitKnee = 0.7f;

    // Soft ceiling for the signal sent to the shifters, never beyond +-1.3.
    static dsp::FloatPair preClip (float left, float right) noexcept
    {
        const dsp::FloatPair t = dsp::tanh (0.77f * left, 0.77f * right);
        return { 1.3f * t.first, 1.3f * t.second };
    }

    static float cube (float x) noexcept { return x * x * x; }

    // The arguments of the saturating tanh of each circuit.
    static float opAmpArgument (float u) noexcept { return u + 0.18f * cube (u) / (u * u + 1.0f); }

    // The even term makes the curve lopsided, more so with more drive.
    static float tubeArgument (float u, float amount) noexcept
    {
        return u + 0.42f * amount * (u * u) / (1.2f * std::abs (u) + 1.0f);
    }

    struct DriveChannel
    {
        dsp::StateVariableFilter dcBlock;
        dsp::OnePole satLowpass;
        dsp::OnePole tapeLowpass;
        float tapeHfEnvelope = 0.0f;
        DriftGenerator wobble;

        void clear() noexcept;
    };

    // Per-call settings shared by both channels of the drive path.
    struct DriveShape
    {
        float amount;
        float preGain;
        float makeUp;
        float blend;
        int flavour;
    };

    DriveShape shapeFor (float amount, int flavour, bool autoGain) noexcept;
    float loudnessOf (float preGain) noexcept;
    dsp::FloatPair drive (float xLeft, float xRight, const DriveShape& shape) noexcept;
    static float wobbled (DriveChannel& channel, float x, const DriveShape& shape) noexcept;
    static float blendSaturated (DriveChannel& channel, float x, float saturated, const DriveShape& shape) noexcept;
    dsp::FloatPair saturate (float uLeft, float uRight, const DriveShape& shape) noexcept;
    dsp::FloatPair saturateTape (float uLeft, float uRight, float amount) noexcept;
    float tapeArgument (DriveChannel& channel, float u, float amount) noexcept;
    float followEnvelope (float detector, float sensitivity) noexcept;
    void updateMeters (float detector, float drivePeak) noexcept;

    float sampleRate = 48000.0f;
    DriveChannel left, right;
    float tapeAttack = 0.0f;
    float cachedPreGain = 1.0f;
    float cachedLoudness = 1.0f; // 1^0.7
    // The shape of the last drive setting; an amount of NaN matches no call.
    DriveShape cachedShape { std::numeric_limits<float>::quiet_NaN(), 1.0f, 1.0f, 0.0f, 0 };
    int cachedFlavour = -1;
    bool cachedAutoGain = false;
    float tapeRelease = 0.0f;

    float gateThreshold = 0.0f;
    float gateCoeff = 0.0f;
    float envelope = 0.0f;
    float envAttack = 0.0f;
    float envRelease = 0.0f;
    float envSmoothed = 0.0f;
    float envSmoothCoeff = 0.0f;
    float meterDecay = 0.0f;
    float signalMeter = 0.0f;
    float limitMeter = 0.0f;
};

inline InputStageOutput InputStage::process (float inLeft, float inRight, float feedbackLeft, float feedbackRight,
                                             float inputGain, float driveAmount, int flavour, bool autoGain,
                                             float envSensitivity) noexcept
{
    InputStageOutput result;
    result.dryLeft = inLeft * inputGain;
    result.dryRight = inRight * inputGain;

    // The feedback joins before the drive, so the saturator sits inside the loop.
    const float xLeft = result.dryLeft + feedbackLeft;
    const float xRight = result.dryRight + feedbackRight;

    float outLeft = xLeft;
    float outRight = xRight;
    const float w = std::clamp (driveAmount, 0.0f, 1.0f);

    if (w > bypassDrive)
    {
        const dsp::FloatPair driven = drive (xLeft, xRight, shapeFor (w, flavour, autoGain));
        outLeft = driven.first;
        outRight = driven.second;
    }

    const dsp::FloatPair wet = preClip (left.dcBlock.processHighpass (outLeft), right.dcBlock.processHighpass (outRight));
    result.wetLeft = wet.first;
    result.wetRight = wet.second;

    const float detector = std::max (0.15f * std::abs (result.dryLeft) + 0.85f * std::abs (result.wetLeft),
                                     0.15f * std::abs (result.dryRight) + 0.85f * std::abs (result.wetRight));
    result.envelope = followEnvelope (detector, envSensitivity);
    updateMeters (detector, std::max (std::abs (outLeft), std::abs (outRight)));
    return result;
}

// preGain^0.7, remembered: the drive usually holds still for many samples and
// powf is the costliest step of the make-up gain.
inline float InputStage::loudnessOf (float preGain) noexcept
{
    if (preGain != cachedPreGain)
    {
        cachedPreGain = preGain;
        cachedLoudness = std::pow (preGain, 0.7f);
    }
    return cachedLoudness;
}

// The drive usually holds still for many samples, and the shape then stays
// what it was; the make-up gain's division is the costly step.
inline InputStage::DriveShape InputStage::shapeFor (float amount, int flavour, bool autoGain) noexcept
{
    if (amount == cachedShape.amount && flavour == cachedFlavour && autoGain == cachedAutoGain)
        return cachedShape;

    cachedFlavour = flavour;
    cachedAutoGain = autoGain;
    DriveShape& shape = cachedShape;
    shape.amount = amount;
    shape.preGain = 1.0f + 0.6f * amount + 3.6f * (amount * amount);
    shape.makeUp = autoGain ? (1.0f + 0.1f * (amount * amount)) / loudnessOf (shape.preGain) : 1.0f;
    // The saturated signal takes over fully from a quarter of the drive range.
    shape.blend = std::min (4.0f * amount, 1.0f);
    shape.flavour = std::clamp (flavour, 0, 2);
    return shape;
}

// Both channels go through the saturator together: they share its costly tanh.
inline dsp::FloatPair InputStage::drive (float xLeft, float xRight, const DriveShape& shape) noexcept
{
    const dsp::FloatPair saturated = saturate (wobbled (left, xLeft, shape), wobbled (right, xRight, shape), shape);
    return { blendSaturated (left, xLeft, saturated.first, shape), blendSaturated (right, xRight, saturated.second, shape) };
}

inline float InputStage::wobbled (DriveChannel& channel, float x, const DriveShape& shape) noexcept
{
    return (1.0f + wobbleDepth * channel.wobble.next()) * shape.preGain * x;
}

inline float InputStage::blendSaturated (DriveChannel& channel, float x, float saturated, const DriveShape& shape) noexcept
{
    const float s = channel.satLowpass.process (saturated * shape.makeUp);
    return s * shape.blend + x * (1.0f - shape.blend);
}

inline dsp::FloatPair InputStage::saturate (float uLeft, float uRight, const DriveShape& shape) noexcept
{
    switch (shape.flavour)
    {
        case opAmp:
            return dsp::tanh (opAmpArgument (uLeft), opAmpArgument (uRight));
        case tube:
            return dsp::tanh (tubeArgument (uLeft, shape.amount), tubeArgument (uRight, shape.amount));
        default:
            return saturateTape (uLeft, uRight, shape.amount);
    }
}

inline dsp::FloatPair InputStage::saturateTape (float uLeft, float uRight, float amount) noexcept
{
    const dsp::FloatPair z = dsp::tanh (tapeArgument (left, uLeft, amount), tapeArgument (right, uRight, amount));
    return { z.first + 0.08f * cube (z.first), z.second + 0.08f * cube (z.second) };
}

// Splits at 3200 Hz and squeezes the high band harder the louder it is and
// the more drive is applied.
inline float InputStage::tapeArgument (DriveChannel& channel, float u, float amount) noexcept
{
    const float low = channel.tapeLowpass.process (u);
    const float high = u - low;
    const float highLevel = std::abs (high);
    const float k = highLevel > channel.tapeHfEnvelope ? tapeAttack : tapeRelease;
    channel.tapeHfEnvelope = k * channel.tapeHfEnvelope + (1.0f - k) * highLevel;
    return 0.85f * (low + high / (1.0f + 1.6f * amount * channel.tapeHfEnvelope));
}

inline float InputStage::followEnvelope (float detector, float sensitivity) noexcept
{
    const float gateTarget = envelope > gateHoldEnvelope ? gateHoldLevel : gateOpenLevel;
    gateThreshold = gateCoeff * gateThreshold + (1.0f - gateCoeff) * gateTarget;

    float level = 0.0f;
    if (detector > gateThreshold)
        level = std::clamp ((0.25f + 11.75f * (sensitivity * sensitivity)) * (detector - gateThreshold), 0.0f, 1.0f);

    const float k = level > envelope ? envAttack : envRelease;
    envelope = (1.0f - k) * level + k * envelope;
    envSmoothed = (1.0f - envSmoothCoeff) * envelope + envSmoothCoeff * envSmoothed;
    return std::clamp (envSmoothed, 0.0f, 1.0f);
}

// Both meters are instant-attack peak holders that fall with a 150 ms time constant.
inline void InputStage::updateMeters (float detector, float drivePeak) noexcept
{
    const float signal = detector > signalFloor ? std::min (4.0f * detector, 1.0f) : 0.0f;
    signalMeter = std::max (meterDecay * signalMeter, signal);

    const float limit = std::clamp ((drivePeak - limitKnee) * 3.0f, 0.0f, 1.0f);
    limitMeter = std::max (meterDecay * limitMeter, limit);
}
} // namespace orrelin
