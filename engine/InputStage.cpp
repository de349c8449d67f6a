/*
 * Sets up the input stage for a sample rate and clears its state. prepare designs every filter and
 * one-pole coefficient, seeds both drive wobbles, restores MEDIUM ballistics and zeroes the gate,
 * envelope and meters. reset clears only the filter memory and the envelope follower.
 * setEnvelopeSpeed swaps the envelope's attack and release coefficients.
 */
#include "InputStage.h"

#include "FastMath.h"

#include <algorithm>
#include <cmath>

namespace orrelin
{
namespace
{
constexpr float defaultSampleRate = 48000.0f;

constexpr float wobbleRateHz = 0.015f;
constexpr std::uint64_t wobbleSeedLeft = 0x1020304050607080ull;
constexpr std::uint64_t wobbleSeedRight = 0x10203040506070e5ull;

constexpr float satLowpassHz = 12500.0f;
constexpr float tapeSplitHz = 3200.0f;
constexpr float tapeAttackSeconds = 0.003f;
constexpr float tapeReleaseSeconds = 0.035f;

constexpr float gateGlideSeconds = 0.015f;
constexpr float envSmoothHz = 45.0f;
constexpr float meterFallSeconds = 0.150f;

struct Ballistics
{
    float attackSeconds;
    float releaseSeconds;
};

// Indexed by setEnvelopeSpeed in SLOW, MEDIUM, FAST order; an index outside 0..2 is clamped to the
// nearest end.
constexpr Ballistics ballistics[] = {
    { 0.080f, 0.800f }, // SLOW
    { 0.020f, 0.200f }, // MEDIUM
    { 0.003f, 0.040f }, // FAST
};
constexpr int mediumSpeed = 1;
} // namespace

InputStage::InputStage() noexcept
{
    // Prepared at a default rate so that process works even before the host calls prepare.
    prepare (defaultSampleRate);
}

void InputStage::clearAudio() noexcept
{
    dcBlock.clear();
    satLowpass.state = Lanes {};
    tapeLowpass.state = Lanes {};
    tapeHfEnvelope = Lanes {};
}

void InputStage::prepare (float newSampleRate) noexcept
{
    // A zero or negative host rate is raised to dsp::minimumSampleRate before any coefficient is
    // designed from it.
    sampleRate = std::max (newSampleRate, dsp::minimumSampleRate);

    dcBlock.design (dsp::dcBlockCutoff (sampleRate), sampleRate);
    satLowpass.coeff = dsp::splat (dsp::OnePole::coeffForFrequency (satLowpassHz, sampleRate));
    tapeLowpass.coeff = dsp::splat (dsp::OnePole::coeffForFrequency (tapeSplitHz, sampleRate));
    clearAudio();

    for (auto* wobble : { &wobbleLeft, &wobbleRight })
        wobble->setRate (wobbleRateHz, sampleRate);
    wobbleLeft.seed (wobbleSeedLeft);
    wobbleRight.seed (wobbleSeedRight);

    tapeAttack = dsp::OnePole::coeffForTime (tapeAttackSeconds, sampleRate);
    tapeRelease = dsp::OnePole::coeffForTime (tapeReleaseSeconds, sampleRate);

    gateCoeff = dsp::OnePole::coeffForTime (gateGlideSeconds, sampleRate);
    envSmoothCoeff = dsp::OnePole::coeffForFrequency (envSmoothHz, sampleRate);
    meterDecay = dsp::OnePole::coeffForTime (meterFallSeconds, sampleRate);
    // prepare always returns to MEDIUM, so a caller must apply its chosen speed again after each
    // prepare.
    setEnvelopeSpeed (mediumSpeed);

    // The gate starts at its opening level, not the lower hold level.
    gateThreshold = gateOpenLevel;
    envelope = 0.0f;
    envSmoothed = 0.0f;
    signalMeter = 0.0f;
    limitMeter = 0.0f;
}

void InputStage::reset() noexcept
{
    // The gate threshold, meters, wobbles and coefficients keep their values here.
    clearAudio();
    envelope = 0.0f;
    envSmoothed = 0.0f;
}

void InputStage::setEnvelopeSpeed (int index) noexcept
{
    const Ballistics& speed = ballistics[std::clamp (index, 0, 2)];
    envAttack = dsp::OnePole::coeffForTime (speed.attackSeconds, sampleRate);
    envRelease = dsp::OnePole::coeffForTime (speed.releaseSeconds, sampleRate);
}
} // namespace orrelin
