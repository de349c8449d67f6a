/*
 * Sets up ControlLaw's drift generators: prepare seeds each one from a fixed table, gives the
 * sync-span drift its fixed rate and resets the pitch smoothing. The ten speed-scaled rates are
 * set only by setDriftSpeed, which reads the sample rate that prepare stores. makeDriftsAhead
 * fills each slot's buffer for the coming samples.
 */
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

} // namespace

void ControlLaw::prepare (float newSampleRate)
{
    sampleRate = newSampleRate;
    // Seeding restarts each generator's sequence, so every prepare drifts the same way.
    for (size_t i = 0; i < drifts.size(); ++i)
        drifts[i].seed (driftSources[i].seed);

    // setDriftSpeed covers indices 0 to 9 only, so this is the sole place the sync-span rate is
    // set.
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

void ControlLaw::makeDriftsAhead (int count, bool sync) noexcept
{
    // Negative counts make nothing and counts above 64 are cut to 64, so the buffers never
    // overrun.
    const int length = std::clamp (count, 0, aheadLength);
    for (size_t slot = 0; slot < drifts.size(); ++slot)
        if (sync || slot != (size_t) DriftSlot::syncSpan)
            drifts[slot].fill (driftsAhead[slot].data(), length);
}

void ControlLaw::setDriftSpeed (int speedIndex) noexcept
{
    // Out-of-range indices clamp to SLOW or FAST; at index 2, lcLeft runs at 0.15 × 3.5 = 0.525
    // Hz.
    const float multiplier = driftSpeedMultipliers[(size_t) std::clamp (speedIndex, 0, 2)];
    for (size_t i = 0; i < (size_t) speedScaledDriftCount; ++i)
        drifts[i].setRate (driftSources[i].baseRateHz * multiplier, sampleRate);
}
} // namespace orrelin
