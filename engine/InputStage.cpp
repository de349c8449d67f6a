#include "InputStage.h"

#include "FastMath.h"

#include <algorithm>
#include <cmath>

namespace orrelin
{
namespace
{
constexpr float defaultSampleRate = 48000.0f;
constexpr float minimumSampleRate = 8000.0f;

// At or below this drive the saturators are bypassed and do not advance.
constexpr float bypassDrive = 0.00001f;
constexpr float wobbleDepth = 0.008f;
constexpr float wobbleRateHz = 0.015f;
constexpr std::uint64_t wobbleSeedLeft = 0x1020304050607080ull;
constexpr std::uint64_t wobbleSeedRight = 0x10203040506070e5ull;

constexpr float satLowpassHz = 12500.0f;
constexpr float tapeSplitHz = 3200.0f;
constexpr float tapeAttackSeconds = 0.003f;
constexpr float tapeReleaseSeconds = 0.035f;

enum Flavour
{
    opAmp = 0,
    tube = 1,
    tape = 2
};

// The gate opens above -55 dBFS and, while the envelope is up, closes only
// below -65 dBFS.
constexpr float gateOpenLevel = 0.001778f;
constexpr float gateHoldLevel = 0.000562f;
constexpr float gateHoldEnvelope = 0.02f;
constexpr float gateGlideSeconds = 0.015f;
constexpr float envSmoothHz = 45.0f;
constexpr float meterFallSeconds = 0.150f;
constexpr float signalFloor = 0.01f;
constexpr float limitKnee = 0.7f;

struct Ballistics
{
    float attackSeconds;
    float releaseSeconds;
};

constexpr Ballistics ballistics[] = {
    { 0.080f, 0.800f }, // SLOW
    { 0.020f, 0.200f }, // MEDIUM
    { 0.003f, 0.040f }, // FAST
};
constexpr int mediumSpeed = 1;

// Soft ceiling for the signal sent to the shifters, never beyond +-1.3.
float preClip (float v) noexcept { return 1.3f * dsp::tanh (0.77f * v); }

float cube (float x) noexcept { return x * x * x; }
} // namespace

InputStage::InputStage() noexcept
{
    prepare (defaultSampleRate);
}

void InputStage::DriveChannel::clear() noexcept
{
    dcBlock.clear();
    satLowpass.state = 0.0f;
    tapeLowpass.state = 0.0f;
    tapeHfEnvelope = 0.0f;
}

void InputStage::prepare (float newSampleRate) noexcept
{
    sampleRate = std::max (newSampleRate, minimumSampleRate);

    for (auto* channel : { &left, &right })
    {
        channel->dcBlock.design (dsp::dcBlockCutoff (sampleRate), sampleRate);
        channel->satLowpass.coeff = dsp::OnePole::coeffForFrequency (satLowpassHz, sampleRate);
        channel->tapeLowpass.coeff = dsp::OnePole::coeffForFrequency (tapeSplitHz, sampleRate);
        channel->clear();
        channel->wobble.setRate (wobbleRateHz, sampleRate);
    }

    left.wobble.seed (wobbleSeedLeft);
    right.wobble.seed (wobbleSeedRight);

    tapeAttack = dsp::OnePole::coeffForTime (tapeAttackSeconds, sampleRate);
    tapeRelease = dsp::OnePole::coeffForTime (tapeReleaseSeconds, sampleRate);

    gateCoeff = dsp::OnePole::coeffForTime (gateGlideSeconds, sampleRate);
    envSmoothCoeff = dsp::OnePole::coeffForFrequency (envSmoothHz, sampleRate);
    meterDecay = dsp::OnePole::coeffForTime (meterFallSeconds, sampleRate);
    setEnvelopeSpeed (mediumSpeed);

    gateThreshold = gateOpenLevel;
    envelope = 0.0f;
    envSmoothed = 0.0f;
    signalMeter = 0.0f;
    limitMeter = 0.0f;
}

void InputStage::reset() noexcept
{
    left.clear();
    right.clear();
    envelope = 0.0f;
    envSmoothed = 0.0f;
}

void InputStage::setEnvelopeSpeed (int index) noexcept
{
    const Ballistics& speed = ballistics[std::clamp (index, 0, 2)];
    envAttack = dsp::OnePole::coeffForTime (speed.attackSeconds, sampleRate);
    envRelease = dsp::OnePole::coeffForTime (speed.releaseSeconds, sampleRate);
}

InputStageOutput InputStage::process (float inLeft, float inRight, float feedbackLeft, float feedbackRight,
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
        const DriveShape shape = shapeFor (w, flavour, autoGain);
        outLeft = drive (left, xLeft, shape);
        outRight = drive (right, xRight, shape);
    }

    result.wetLeft = preClip (left.dcBlock.processHighpass (outLeft));
    result.wetRight = preClip (right.dcBlock.processHighpass (outRight));

    const float detector = std::max (0.15f * std::abs (result.dryLeft) + 0.85f * std::abs (result.wetLeft),
                                     0.15f * std::abs (result.dryRight) + 0.85f * std::abs (result.wetRight));
    result.envelope = followEnvelope (detector, envSensitivity);
    updateMeters (detector, std::max (std::abs (outLeft), std::abs (outRight)));
    return result;
}

// preGain^0.7, remembered: the drive usually holds still for many samples and
// powf is the costliest step of the make-up gain.
float InputStage::loudnessOf (float preGain) noexcept
{
    if (preGain != cachedPreGain)
    {
        cachedPreGain = preGain;
        cachedLoudness = std::pow (preGain, 0.7f);
    }
    return cachedLoudness;
}

InputStage::DriveShape InputStage::shapeFor (float amount, int flavour, bool autoGain) noexcept
{
    DriveShape shape;
    shape.amount = amount;
    shape.preGain = 1.0f + 0.6f * amount + 3.6f * (amount * amount);
    shape.makeUp = autoGain ? (1.0f + 0.1f * (amount * amount)) / loudnessOf (shape.preGain) : 1.0f;
    // The saturated signal takes over fully from a quarter of the drive range.
    shape.blend = std::min (4.0f * amount, 1.0f);
    shape.flavour = std::clamp (flavour, 0, 2);
    return shape;
}

float InputStage::drive (DriveChannel& channel, float x, const DriveShape& shape) noexcept
{
    const float u = (1.0f + wobbleDepth * channel.wobble.next()) * shape.preGain * x;
    const float s = channel.satLowpass.process (saturate (channel, u, shape) * shape.makeUp);
    return s * shape.blend + x * (1.0f - shape.blend);
}

float InputStage::saturate (DriveChannel& channel, float u, const DriveShape& shape) noexcept
{
    switch (shape.flavour)
    {
        case opAmp:
            return dsp::tanh (u + 0.18f * cube (u) / (u * u + 1.0f));
        case tube:
            // The even term makes the curve lopsided, more so with more drive.
            return dsp::tanh (u + 0.42f * shape.amount * (u * u) / (1.2f * std::abs (u) + 1.0f));
        default:
            return saturateTape (channel, u, shape.amount);
    }
}

// Splits at 3200 Hz and squeezes the high band harder the louder it is and
// the more drive is applied.
float InputStage::saturateTape (DriveChannel& channel, float u, float amount) noexcept
{
    const float low = channel.tapeLowpass.process (u);
    const float high = u - low;
    const float highLevel = std::abs (high);
    const float k = highLevel > channel.tapeHfEnvelope ? tapeAttack : tapeRelease;
    channel.tapeHfEnvelope = k * channel.tapeHfEnvelope + (1.0f - k) * highLevel;

    const float z = dsp::tanh (0.85f * (low + high / (1.0f + 1.6f * amount * channel.tapeHfEnvelope)));
    return z + 0.08f * cube (z);
}

float InputStage::followEnvelope (float detector, float sensitivity) noexcept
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
void InputStage::updateMeters (float detector, float drivePeak) noexcept
{
    const float signal = detector > signalFloor ? std::min (4.0f * detector, 1.0f) : 0.0f;
    signalMeter = std::max (meterDecay * signalMeter, signal);

    const float limit = std::clamp ((drivePeak - limitKnee) * 3.0f, 0.0f, 1.0f);
    limitMeter = std::max (meterDecay * limitMeter, limit);
}
} // namespace orrelin
