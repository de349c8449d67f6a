#pragma once

#include "engine/DriftGenerator.h"
#include "engine/FastMath.h"

#include <algorithm>
#include <array>
#include <cmath>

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

// With sync on, the first tap lands on half the subdivision and the second on the
// subdivision (the tempo's times), each held to its delay line's length (the synced
// times); a tap turned down to this or less stays off.
inline constexpr float syncedTapOffSeconds = 0.001f;
inline constexpr float longestTap1Seconds = 0.25f, longestTap2Seconds = 0.5f;
inline float tempoTap1Seconds (float syncSeconds) noexcept { return syncSeconds / 2.0f; }
inline float tempoTap2Seconds (float syncSeconds) noexcept { return syncSeconds; }
inline float syncedTap1Seconds (float syncSeconds) noexcept
{
    return std::clamp (tempoTap1Seconds (syncSeconds), 0.0f, longestTap1Seconds);
}
inline float syncedTap2Seconds (float syncSeconds) noexcept
{
    return std::clamp (tempoTap2Seconds (syncSeconds), 0.0f, longestTap2Seconds);
}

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

// How much faster than their base rates the drifts wander at each global drift
// speed (SLOW, MEDIUM, FAST); the editor's halo animation follows the same factors.
inline constexpr std::array<float, 3> driftSpeedMultipliers { 0.2f, 1.0f, 3.5f };

// Turns knobs, attenurandomizer drift, the envelope, FM, clock drift and tempo
// into the settings of the shifters and the tank, one sample at a time.
class ControlLaw
{
public:
    // The drifts of at most this many samples are made ahead at once.
    static constexpr int aheadLength = 64;

    void prepare (float sampleRate);
    void reset() noexcept;

    // Rescales the drift rate of every speed-scaled generator; index 0..2.
    void setDriftSpeed (int speedIndex) noexcept;

    // The per-sample steps, each stepping the drift generators it reads. They are
    // defined below the class so that the engine's loop can inline them.
    float drive (const SmoothedControls& knobs, const BlockControls& block) noexcept;

    ShifterControls shifterControls (const SmoothedControls& knobs, const BlockControls& block,
                                     float envelope, float fm) noexcept;

    TankControls tankControls (const SmoothedControls& knobs, const BlockControls& block,
                               float dampingHz) noexcept;

    // Makes the drifts of the next `count` samples (at most aheadLength) in one go,
    // for the steps below, which read them by the sample's place among them
    // instead of stepping the generators: a call per sample to each generator
    // costs more than the drift itself. The sync-span drift moves only with sync
    // on, as when stepped.
    void makeDriftsAhead (int count, bool sync) noexcept;

    float drive (const SmoothedControls& knobs, const BlockControls& block, int aheadIndex) noexcept;

    ShifterControls shifterControls (const SmoothedControls& knobs, const BlockControls& block,
                                     float envelope, float fm, int aheadIndex) noexcept;

    TankControls tankControls (const SmoothedControls& knobs, const BlockControls& block,
                               float dampingHz, int aheadIndex) noexcept;

private:
    static constexpr float minRatio = 0.25f, maxRatio = 4.0f;
    static constexpr float minDampingHz = 800.0f, maxDampingHz = 18000.0f;

    // Where the steps take each drift value from: a callable from slot to value.
    auto stepped() noexcept
    {
        return [this] (DriftSlot slot) { return drifts[(size_t) slot].next(); };
    }

    auto madeAhead (int aheadIndex) const noexcept
    {
        return [this, aheadIndex] (DriftSlot slot) { return driftsAhead[(size_t) slot][(size_t) aheadIndex]; };
    }

    template <typename Drifts>
    float driveFrom (const SmoothedControls& knobs, const BlockControls& block, Drifts drift) noexcept;
    template <typename Drifts>
    ShifterControls shifterControlsFrom (const SmoothedControls& knobs, const BlockControls& block,
                                         float envelope, float fm, Drifts drift) noexcept;
    template <typename Drifts>
    TankControls tankControlsFrom (const SmoothedControls& knobs, const BlockControls& block,
                                   float dampingHz, Drifts drift) noexcept;
    template <typename Drifts>
    float spanSeconds (const SmoothedControls& knobs, const BlockControls& block,
                       float ratioLeft, float ratioRight, Drifts drift) noexcept;
    void applyEnvelopeModulation (ShifterControls& out, const SmoothedControls& knobs,
                                  const BlockControls& block, float envelope) const noexcept;

    float sampleRate = 48000.0f;

    std::array<DriftGenerator, driftSlotCount> drifts;
    std::array<std::array<float, aheadLength>, driftSlotCount> driftsAhead {};

    // Octave-to-ratio conversions; without drift or envelope their arguments hold still.
    dsp::Memoised<dsp::exp2f> semitoneFactorLeft, semitoneFactorRight, dampingDriftFactor;

    float pitchDriftSmoothLeft = 0.0f;
    float pitchDriftSmoothRight = 0.0f;
    float pitchDriftSmoothCoeff = 0.0f;
};

inline float ControlLaw::drive (const SmoothedControls& knobs, const BlockControls& block) noexcept
{
    return driveFrom (knobs, block, stepped());
}

inline ShifterControls ControlLaw::shifterControls (const SmoothedControls& knobs, const BlockControls& block,
                                                    float envelope, float fm) noexcept
{
    return shifterControlsFrom (knobs, block, envelope, fm, stepped());
}

inline TankControls ControlLaw::tankControls (const SmoothedControls& knobs, const BlockControls& block,
                                              float dampingHz) noexcept
{
    return tankControlsFrom (knobs, block, dampingHz, stepped());
}

inline float ControlLaw::drive (const SmoothedControls& knobs, const BlockControls& block, int aheadIndex) noexcept
{
    return driveFrom (knobs, block, madeAhead (aheadIndex));
}

inline ShifterControls ControlLaw::shifterControls (const SmoothedControls& knobs, const BlockControls& block,
                                                    float envelope, float fm, int aheadIndex) noexcept
{
    return shifterControlsFrom (knobs, block, envelope, fm, madeAhead (aheadIndex));
}

inline TankControls ControlLaw::tankControls (const SmoothedControls& knobs, const BlockControls& block,
                                              float dampingHz, int aheadIndex) noexcept
{
    return tankControlsFrom (knobs, block, dampingHz, madeAhead (aheadIndex));
}

template <typename Drifts>
inline float ControlLaw::driveFrom (const SmoothedControls& knobs, const BlockControls& block, Drifts drift) noexcept
{
    return std::clamp (knobs.drive + drift (DriftSlot::drive) * block.driveAmount, 0.0f, 1.0f);
}

template <typename Drifts>
inline ShifterControls ControlLaw::shifterControlsFrom (const SmoothedControls& knobs, const BlockControls& block,
                                                        float envelope, float fm, Drifts drift) noexcept
{
    // Spread pushes the two channels apart by the same number of cents.
    const float detuneRight = block.detuneSpread ? -knobs.detuneCents : knobs.detuneCents;

    const float lcLeft = drift (DriftSlot::lcLeft) * knobs.lcDrift * 0.015f;
    const float lcRight = drift (DriftSlot::lcRight) * knobs.lcDrift * 0.015f;

    const float a = pitchDriftSmoothCoeff;
    pitchDriftSmoothLeft = a * pitchDriftSmoothLeft + (1.0f - a) * drift (DriftSlot::pitchLeft);
    pitchDriftSmoothRight = a * pitchDriftSmoothRight + (1.0f - a) * drift (DriftSlot::pitchRight);

    const float envSemitones = knobs.envToPitch * 1.5f * envelope;
    const float semisLeft = (pitchDriftSmoothLeft * block.pitchAmount + knobs.detuneCents) / 100.0f + envSemitones;
    const float semisRight = (pitchDriftSmoothRight * block.pitchAmount + detuneRight) / 100.0f + envSemitones;

    const float fmFactor = 1.0f + knobs.fmDepth * fm;

    ShifterControls out;
    out.ratioLeft = std::clamp (knobs.ratio * semitoneFactorLeft (semisLeft / 12.0f) * (1.0f + lcLeft) * fmFactor,
                                minRatio, maxRatio);
    out.ratioRight = std::clamp (knobs.ratio * semitoneFactorRight (semisRight / 12.0f) * (1.0f + lcRight) * fmFactor,
                                 minRatio, maxRatio);
    out.spanSeconds = spanSeconds (knobs, block, out.ratioLeft, out.ratioRight, drift);
    applyEnvelopeModulation (out, knobs, block, envelope);
    return out;
}

template <typename Drifts>
inline float ControlLaw::spanSeconds (const SmoothedControls& knobs, const BlockControls& block,
                                      float ratioLeft, float ratioRight, Drifts drift) noexcept
{
    float span = knobs.spanSeconds;

    // Synced grains grow with the distance of the ratios from unity.
    if (block.sync)
    {
        const float distance = std::max (0.05f, (std::abs (1.0f - ratioRight) + std::abs (1.0f - ratioLeft)) / 2.0f);
        span = std::clamp (0.002f * drift (DriftSlot::syncSpan) + distance * block.syncSeconds, 0.025f, 0.15f);
    }

    return std::clamp (span * (1.0f + drift (DriftSlot::span) * block.spanAmount), 0.02f, 0.16f);
}

inline void ControlLaw::applyEnvelopeModulation (ShifterControls& out, const SmoothedControls& knobs,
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

template <typename Drifts>
inline TankControls ControlLaw::tankControlsFrom (const SmoothedControls& knobs, const BlockControls& block,
                                                  float dampingHz, Drifts drift) noexcept
{
    TankControls out;
    out.delay1Seconds = knobs.delay1Seconds;
    out.delay2Seconds = knobs.delay2Seconds;

    if (block.sync)
    {
        if (knobs.delay1Seconds > syncedTapOffSeconds)
            out.delay1Seconds = syncedTap1Seconds (block.syncSeconds);
        if (knobs.delay2Seconds > syncedTapOffSeconds)
            out.delay2Seconds = syncedTap2Seconds (block.syncSeconds);
    }

    // Short taps still wander audibly: the depth never falls below 35 / 60 ms.
    out.delay1Seconds = std::clamp (out.delay1Seconds
                                        + drift (DriftSlot::delay1) * block.delay1Amount
                                              * std::max (0.035f, knobs.delay1Seconds / 2.0f),
                                    0.0f, longestTap1Seconds);
    out.delay2Seconds = std::clamp (out.delay2Seconds
                                        + drift (DriftSlot::delay2) * block.delay2Amount
                                              * std::max (0.06f, knobs.delay2Seconds / 2.0f),
                                    0.0f, longestTap2Seconds);

    out.feedback = std::clamp (knobs.feedback + drift (DriftSlot::feedback) * block.feedbackAmount, 0.0f, 1.2f);

    out.dampingHz = std::clamp (dampingHz * dampingDriftFactor (drift (DriftSlot::damping) * block.dampingAmount),
                                minDampingHz, maxDampingHz);
    return out;
}
} // namespace orrelin
