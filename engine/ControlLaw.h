#pragma once

#include "engine/DriftGenerator.h"
#include "engine/FastMath.h"

#include <array>

namespace orrelin
{
// Smoothed knob values of one sample, as fractions, seconds and cents.
struct SmoothedControls
{
    float inputGain = 0.0f;
    float outputGain = 0.0f;
    float drive = 0.0f;
    float ratio = 0.0f;
    float detuneCents = 0.0f;
    float spanSeconds = 0.0f;
    float windowSeconds = 0.0f;
    float delay1Seconds = 0.0f;
    float delay2Seconds = 0.0f;
    float feedback = 0.0f;
    float wet = 0.0f;
    float fmDepth = 0.0f;
    float envToPitch = 0.0f;
    float envToMod = 0.0f;
    float lcDrift = 0.0f;
};

// Values that hold for a whole block.
struct BlockControls
{
    bool sync = false;
    bool detuneSpread = false;
    int envModDestination = 0;
    float syncSeconds = 0.25f;   // the tempo-related time of the chosen subdivision
    float dampingHz = 8500.0f;
    float driveAmount = 0.0f;    // drive per unit of drift
    float pitchAmount = 0.0f;    // cents per unit of drift
    float spanAmount = 0.0f;
    float delay1Amount = 0.0f;
    float delay2Amount = 0.0f;
    float feedbackAmount = 0.0f;
    float dampingAmount = 0.0f;  // octaves per unit of drift
};

struct ShifterControls
{
    float ratioLeft = 1.0f;
    float ratioRight = 1.0f;
    float spanSeconds = 0.075f;
    float windowSeconds = 0.025f;
    float dampingHz = 8500.0f;   // after envelope modulation, before drift
    float wet = 0.5f;
};

struct TankControls
{
    float delay1Seconds = 0.0f;
    float delay2Seconds = 0.0f;
    float feedback = 0.0f;
    float dampingHz = 8500.0f;
};

// One drift generator per destination; the first ten follow the global drift
// speed, the sync-span drift keeps its own rate.
enum class DriftSlot
{
    lcLeft,
    lcRight,
    drive,
    pitchLeft,
    pitchRight,
    span,
    delay1,
    delay2,
    feedback,
    damping,
    syncSpan
};

inline constexpr int driftSlotCount = 11;
inline constexpr int speedScaledDriftCount = 10;

// Turns knobs, attenurandomizer drift, the envelope, FM, clock drift and tempo
// into the settings of the shifters and the tank, one sample at a time.
class ControlLaw
{
public:
    void prepare (float sampleRate);
    void reset() noexcept;

    // Rescales the drift rate of every speed-scaled generator; index 0..2.
    void setDriftSpeed (int speedIndex) noexcept;

    float drive (const SmoothedControls& knobs, const BlockControls& block) noexcept;

    ShifterControls shifterControls (const SmoothedControls& knobs, const BlockControls& block,
                                     float envelope, float fm) noexcept;

    TankControls tankControls (const SmoothedControls& knobs, const BlockControls& block,
                               float dampingHz) noexcept;

private:
    float spanSeconds (const SmoothedControls& knobs, const BlockControls& block,
                       float ratioLeft, float ratioRight) noexcept;
    void applyEnvelopeModulation (ShifterControls& out, const SmoothedControls& knobs,
                                  const BlockControls& block, float envelope) const noexcept;

    float sampleRate = 48000.0f;

    DriftGenerator& drift (DriftSlot slot) noexcept { return drifts[(size_t) slot]; }

    std::array<DriftGenerator, driftSlotCount> drifts;

    // Octave-to-ratio conversions; without drift or envelope their arguments hold still.
    dsp::Memoised<dsp::exp2f> semitoneFactorLeft, semitoneFactorRight, dampingDriftFactor;

    float pitchDriftSmoothLeft = 0.0f;
    float pitchDriftSmoothRight = 0.0f;
    float pitchDriftSmoothCoeff = 0.0f;
};
} // namespace orrelin
