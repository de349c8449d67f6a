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

// The same, with left and right as the lanes of a register.
struct StereoInputStageOutput
{
    dsp::Lanes wet, dry;
    float envelope;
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

    // The same, with left and right as lanes, for the engine's stereo path.
    StereoInputStageOutput process (dsp::Lanes in, dsp::Lanes feedback, float inputGain, float drive, int flavour,
                                    bool autoGain, float envSensitivity) noexcept;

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

    // Both channels run as the two lanes of a register.
    using Lanes = dsp::Lanes;

    // Soft ceiling for the signal sent to the shifters, never beyond +-1.3.
    static Lanes preClip (Lanes x) noexcept { return 1.3f * dsp::tanh (0.77f * x); }

    static Lanes cube (Lanes x) noexcept { return x * x * x; }

    // The arguments of the saturating tanh of each circuit.
    static Lanes opAmpArgument (Lanes u) noexcept { return u + 0.18f * cube (u) / (u * u + 1.0f); }

    // The even term makes the curve lopsided, more so with more drive.
    static Lanes tubeArgument (Lanes u, float amount) noexcept
    {
        return u + 0.42f * amount * (u * u) / (1.2f * dsp::absOf (u) + 1.0f);
    }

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
    Lanes drive (Lanes x, const DriveShape& shape) noexcept;
    Lanes wobbled (Lanes x, const DriveShape& shape) noexcept;
    Lanes blendSaturated (Lanes x, Lanes saturated, const DriveShape& shape) noexcept;
    Lanes saturate (Lanes u, const DriveShape& shape) noexcept;
    Lanes saturateTape (Lanes u, float amount) noexcept;
    Lanes tapeArgument (Lanes u, float amount) noexcept;
    float followEnvelope (float detector, float sensitivity) noexcept;
    void updateMeters (float detector, float drivePeak) noexcept;
    void clearAudio() noexcept;

    float sampleRate = 48000.0f;
    dsp::StereoStateVariableFilter dcBlock;
    dsp::StereoOnePole satLowpass;
    dsp::StereoOnePole tapeLowpass;
    Lanes tapeHfEnvelope {};
    DriftGenerator wobbleLeft, wobbleRight;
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
    const StereoInputStageOutput out = process (dsp::lanes (inLeft, inRight), dsp::lanes (feedbackLeft, feedbackRight),
                                                inputGain, driveAmount, flavour, autoGain, envSensitivity);
    return { out.wet[0], out.wet[1], out.dry[0], out.dry[1], out.envelope };
}

// Forced inline: the engine's sample loop otherwise keeps it as a call, and
// the values it hands over then go through memory.
[[gnu::always_inline]] inline StereoInputStageOutput InputStage::process (Lanes in, Lanes feedback, float inputGain,
                                                                          float driveAmount, int flavour, bool autoGain,
                                                                          float envSensitivity) noexcept
{
    const Lanes dry = in * inputGain;

    // The feedback joins before the drive, so the saturator sits inside the loop.
    const Lanes x = dry + feedback;

    Lanes out = x;
    const float w = std::clamp (driveAmount, 0.0f, 1.0f);
    if (w > bypassDrive)
        out = drive (x, shapeFor (w, flavour, autoGain));

    const Lanes wet = preClip (dcBlock.processHighpass (out));
    const Lanes levels = 0.15f * dsp::absOf (dry) + 0.85f * dsp::absOf (wet);
    const Lanes outLevels = dsp::absOf (out);
    const float detector = std::max (levels[0], levels[1]);
    const float envelopeNow = followEnvelope (detector, envSensitivity);
    updateMeters (detector, std::max (outLevels[0], outLevels[1]));
    return { wet, dry, envelopeNow };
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

// Both channels go through the saturator together, as lanes.
inline dsp::Lanes InputStage::drive (Lanes x, const DriveShape& shape) noexcept
{
    return blendSaturated (x, saturate (wobbled (x, shape), shape), shape);
}

inline dsp::Lanes InputStage::wobbled (Lanes x, const DriveShape& shape) noexcept
{
    const Lanes wobble = dsp::lanes (wobbleLeft.next(), wobbleRight.next());
    return (1.0f + wobbleDepth * wobble) * shape.preGain * x;
}

inline dsp::Lanes InputStage::blendSaturated (Lanes x, Lanes saturated, const DriveShape& shape) noexcept
{
    const Lanes s = satLowpass.process (saturated * shape.makeUp);
    return s * shape.blend + x * (1.0f - shape.blend);
}

inline dsp::Lanes InputStage::saturate (Lanes u, const DriveShape& shape) noexcept
{
    switch (shape.flavour)
    {
        case opAmp:
            return dsp::tanh (opAmpArgument (u));
        case tube:
            return dsp::tanh (tubeArgument (u, shape.amount));
        default:
            return saturateTape (u, shape.amount);
    }
}

inline dsp::Lanes InputStage::saturateTape (Lanes u, float amount) noexcept
{
    const Lanes z = dsp::tanh (tapeArgument (u, amount));
    return z + 0.08f * cube (z);
}

// Splits at 3200 Hz and squeezes the high band harder the louder it is and
// the more drive is applied.
inline dsp::Lanes InputStage::tapeArgument (Lanes u, float amount) noexcept
{
    const Lanes low = tapeLowpass.process (u);
    const Lanes high = u - low;
    const Lanes highLevel = dsp::absOf (high);
    const Lanes k = dsp::select (highLevel > tapeHfEnvelope, dsp::splat (tapeAttack), dsp::splat (tapeRelease));
    tapeHfEnvelope = k * tapeHfEnvelope + (1.0f - k) * highLevel;
    return 0.85f * (low + high / (1.0f + 1.6f * amount * tapeHfEnvelope));
}

// The signal decides every choice here, so none of them is a branch.
inline float InputStage::followEnvelope (float detector, float sensitivity) noexcept
{
    const float gateTarget = dsp::whereGreater (envelope, gateHoldEnvelope, gateHoldLevel, gateOpenLevel);
    gateThreshold = gateCoeff * gateThreshold + (1.0f - gateCoeff) * gateTarget;

    const float aboveGate = (0.25f + 11.75f * (sensitivity * sensitivity)) * (detector - gateThreshold);
    const float level = dsp::whereGreater (detector, gateThreshold, dsp::clamped (aboveGate, 0.0f, 1.0f), 0.0f);

    const float k = dsp::whereGreater (level, envelope, envAttack, envRelease);
    envelope = (1.0f - k) * level + k * envelope;
    envSmoothed = (1.0f - envSmoothCoeff) * envelope + envSmoothCoeff * envSmoothed;
    return dsp::clamped (envSmoothed, 0.0f, 1.0f);
}

// Both meters are instant-attack peak holders that fall with a 150 ms time constant.
inline void InputStage::updateMeters (float detector, float drivePeak) noexcept
{
    const float signal = dsp::whereGreater (detector, signalFloor, std::min (4.0f * detector, 1.0f), 0.0f);
    signalMeter = std::max (meterDecay * signalMeter, signal);

    const float limit = dsp::clamped ((drivePeak - limitKnee) * 3.0f, 0.0f, 1.0f);
    limitMeter = std::max (meterDecay * limitMeter, limit);
}
} // namespace orrelin
