#include "engine/ControlLaw.h"

#include "engine/DspPrimitives.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace orrelin
{
namespace
{
struct DriftSource
{
    std::uint64_t seed;
    float baseRateHz;
};

// Indexed by DriftSlot.
constexpr std::array<DriftSource, driftSlotCount> driftSources { {
    { 0x1111222233334444ull, 0.15f },  // lcLeft
    { 0x5555666677778888ull, 0.15f },  // lcRight
    { 0x9999aaaabbbbccccull, 0.22f },  // drive
    { 0xddddeeeeffff0001ull, 0.045f }, // pitchLeft
    { 0x2222333344445555ull, 0.055f }, // pitchRight
    { 0x6666777788889999ull, 0.5f },   // span
    { 0xaaaabbbbccccddddull, 0.18f },  // delay1
    { 0xeeeeffff00001111ull, 0.16f },  // delay2
    { 0x3333444455556666ull, 0.12f },  // feedback
    { 0x777788889999aaaaull, 0.14f },  // damping
    { 0x123456789abcdef0ull, 0.85f },  // syncSpan
} };

constexpr std::array<float, 3> driftSpeedMultipliers { 0.2f, 1.0f, 3.5f };

constexpr float minRatio = 0.25f, maxRatio = 4.0f;
constexpr float minDampingHz = 800.0f, maxDampingHz = 18000.0f;
} // namespace

void ControlLaw::prepare (float newSampleRate)
{
    sampleRate = newSampleRate;
    for (size_t i = 0; i < drifts.size(); ++i)
        drifts[i].seed (driftSources[i].seed);

    const auto syncSpan = (size_t) DriftSlot::syncSpan;
    drifts[syncSpan].setRate (driftSources[syncSpan].baseRateHz, sampleRate);

    // A further 0.25 Hz one-pole keeps the detune drift glacial.
    pitchDriftSmoothCoeff = std::exp (-(dsp::pi / 2.0f) / sampleRate);
    reset();
}

void ControlLaw::reset() noexcept
{
    pitchDriftSmoothLeft = 0.0f;
    pitchDriftSmoothRight = 0.0f;
}

void ControlLaw::setDriftSpeed (int speedIndex) noexcept
{
    const float multiplier = driftSpeedMultipliers[(size_t) std::clamp (speedIndex, 0, 2)];
    for (size_t i = 0; i < (size_t) speedScaledDriftCount; ++i)
        drifts[i].setRate (driftSources[i].baseRateHz * multiplier, sampleRate);
}

float ControlLaw::drive (const SmoothedControls& knobs, const BlockControls& block) noexcept
{
    return std::clamp (knobs.drive + drift (DriftSlot::drive).next() * block.driveAmount, 0.0f, 1.0f);
}

ShifterControls ControlLaw::shifterControls (const SmoothedControls& knobs, const BlockControls& block,
                                             float envelope, float fm) noexcept
{
    // Spread pushes the two channels apart by the same number of cents.
    const float detuneRight = block.detuneSpread ? -knobs.detuneCents : knobs.detuneCents;

    const float lcLeft = drift (DriftSlot::lcLeft).next() * knobs.lcDrift * 0.015f;
    const float lcRight = drift (DriftSlot::lcRight).next() * knobs.lcDrift * 0.015f;

    const float a = pitchDriftSmoothCoeff;
    pitchDriftSmoothLeft = a * pitchDriftSmoothLeft + (1.0f - a) * drift (DriftSlot::pitchLeft).next();
    pitchDriftSmoothRight = a * pitchDriftSmoothRight + (1.0f - a) * drift (DriftSlot::pitchRight).next();

    const float envSemitones = knobs.envToPitch * 1.5f * envelope;
    const float semisLeft = (pitchDriftSmoothLeft * block.pitchAmount + knobs.detuneCents) / 100.0f + envSemitones;
    const float semisRight = (pitchDriftSmoothRight * block.pitchAmount + detuneRight) / 100.0f + envSemitones;

    const float fmFactor = 1.0f + knobs.fmDepth * fm;

    ShifterControls out;
    out.ratioLeft = std::clamp (knobs.ratio * semitoneFactorLeft (semisLeft / 12.0f) * (1.0f + lcLeft) * fmFactor,
                                minRatio, maxRatio);
    out.ratioRight = std::clamp (knobs.ratio * semitoneFactorRight (semisRight / 12.0f) * (1.0f + lcRight) * fmFactor,
                                 minRatio, maxRatio);
    out.spanSeconds = spanSeconds (knobs, block, out.ratioLeft, out.ratioRight);
    applyEnvelopeModulation (out, knobs, block, envelope);
    return out;
}

float ControlLaw::spanSeconds (const SmoothedControls& knobs, const BlockControls& block,
                               float ratioLeft, float ratioRight) noexcept
{
    float span = knobs.spanSeconds;

    // Synced grains grow with the distance of the ratios from unity.
    if (block.sync)
    {
        const float distance = std::max (0.05f, (std::abs (1.0f - ratioRight) + std::abs (1.0f - ratioLeft)) / 2.0f);
        span = std::clamp (0.002f * drift (DriftSlot::syncSpan).next() + distance * block.syncSeconds, 0.025f, 0.15f);
    }

    return std::clamp (span * (1.0f + drift (DriftSlot::span).next() * block.spanAmount), 0.02f, 0.16f);
}

void ControlLaw::applyEnvelopeModulation (ShifterControls& out, const SmoothedControls& knobs,
                                          const BlockControls& block, float envelope) const noexcept
{
    out.windowSeconds = knobs.windowSeconds;
    out.dampingHz = block.dampingHz;
    out.wet = knobs.wet;

    if (std::abs (knobs.envToMod) <= 0.0001f)
        return;

    switch (std::clamp (block.envModDestination, 0, 2))
    {
        case 0:
            out.windowSeconds = std::clamp (knobs.windowSeconds + 0.03f * knobs.envToMod * envelope, 0.0f, 0.03f);
            break;
        case 1:
            out.dampingHz = std::clamp (block.dampingHz * std::exp2 (3.0f * knobs.envToMod * envelope),
                                        minDampingHz, maxDampingHz);
            break;
        default:
            out.wet = std::clamp (knobs.wet + 0.85f * knobs.envToMod * envelope, 0.0f, 1.0f);
            break;
    }
}

TankControls ControlLaw::tankControls (const SmoothedControls& knobs, const BlockControls& block,
                                       float dampingHz) noexcept
{
    TankControls out;
    out.delay1Seconds = knobs.delay1Seconds;
    out.delay2Seconds = knobs.delay2Seconds;

    // Synced taps land on half the subdivision and on the subdivision; a tap
    // turned fully down stays off.
    if (block.sync)
    {
        if (knobs.delay1Seconds > 0.001f)
            out.delay1Seconds = std::clamp (block.syncSeconds / 2.0f, 0.0f, 0.25f);
        if (knobs.delay2Seconds > 0.001f)
            out.delay2Seconds = std::clamp (block.syncSeconds, 0.0f, 0.5f);
    }

    // Short taps still wander audibly: the depth never falls below 35 / 60 ms.
    out.delay1Seconds = std::clamp (out.delay1Seconds
                                        + drift (DriftSlot::delay1).next() * block.delay1Amount
                                              * std::max (0.035f, knobs.delay1Seconds / 2.0f),
                                    0.0f, 0.25f);
    out.delay2Seconds = std::clamp (out.delay2Seconds
                                        + drift (DriftSlot::delay2).next() * block.delay2Amount
                                              * std::max (0.06f, knobs.delay2Seconds / 2.0f),
                                    0.0f, 0.5f);

    out.feedback = std::clamp (knobs.feedback + drift (DriftSlot::feedback).next() * block.feedbackAmount, 0.0f, 1.2f);

    out.dampingHz = std::clamp (dampingHz * dampingDriftFactor (drift (DriftSlot::damping).next() * block.dampingAmount),
                                minDampingHz, maxDampingHz);
    return out;
}
} // namespace orrelin
