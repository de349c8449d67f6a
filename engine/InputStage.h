#pragma once

#include "DriftGenerator.h"
#include "DspPrimitives.h"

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
    InputStageOutput process (float inLeft, float inRight, float feedbackLeft, float feedbackRight,
                              float inputGain, float drive, int flavour, bool autoGain, float envSensitivity) noexcept;

    float getSignalMeter() const noexcept { return signalMeter; }
    float getLimitMeter() const noexcept { return limitMeter; }

private:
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
    float drive (DriveChannel& channel, float x, const DriveShape& shape) noexcept;
    float saturate (DriveChannel& channel, float u, const DriveShape& shape) noexcept;
    float saturateTape (DriveChannel& channel, float u, float amount) noexcept;
    float followEnvelope (float detector, float sensitivity) noexcept;
    void updateMeters (float detector, float drivePeak) noexcept;

    float sampleRate = 48000.0f;
    DriveChannel left, right;
    float tapeAttack = 0.0f;
    float cachedPreGain = 1.0f;
    float cachedLoudness = 1.0f; // 1^0.7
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
} // namespace orrelin
