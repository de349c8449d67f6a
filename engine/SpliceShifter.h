#pragma once

#include "engine/DspPrimitives.h"
#include "engine/FastMath.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace orrelin
{
// Dual-head tape-splice pitch shifter for one channel. The input is low-passed
// into a ring and read back by two heads half a span apart; each head sweeps
// through the span at a speed set by the ratio and jumps back (splices) at its
// end, while the crossfade hands the output to the head in mid-sweep.
class SpliceShifter
{
public:
    SpliceShifter() noexcept;

    // Allocates the ring; call before processing and whenever the rate changes.
    void prepare (float sampleRate, float initialPhase, std::uint64_t seed);

    // Silences the memory and restarts the heads; the jitter sequence carries on.
    void reset (float initialPhase) noexcept;

    // Defined below the class so that the engine's per-sample loop can inline it.
    float process (float x, float ratio, float spanSeconds, float windowSeconds, bool cubic) noexcept;

    float getPhaseA() const noexcept { return phaseA; }
    float getPhaseB() const noexcept { return phaseB; }
    float getGainA() const noexcept { return gainA; }
    float getGainB() const noexcept { return gainB; }

private:
    static constexpr float minRatio = 0.25f, maxRatio = 4.0f;
    static constexpr float minSpanSeconds = 0.02f, maxSpanSeconds = 0.16f;
    static constexpr float maxJitterSeconds = 0.00025f;
    static constexpr float jitterFreeWindowSeconds = 0.012f;
    static constexpr float widestFadeWindowSeconds = 0.025f;
    static constexpr int redesignInterval = 16;

    // Jumping head ends in mid-sweep of its partner: the heads sit half a span apart.
    static float antiPhaseOf (float phase) noexcept
    {
        const float other = phase + 0.5f;
        return other >= 1.0f ? other - 1.0f : other;
    }

    static float wrapPhase (float phase) noexcept { return phase - std::floor (phase); }

    static bool hasLeftSpan (float phase) noexcept { return phase >= 1.0f || phase < 0.0f; }

    void updateLowpassDesign (float clampedRatio, bool cubic) noexcept;
    void advanceHeads (float spanSamples, float jitterAmplitude, float phaseStep) noexcept;
    void setGains (float headAWeight, float clampedRatio) noexcept;
    float headAWeight (float fadeWidth) const noexcept;

    float sampleRate = 48000.0f;
    dsp::RingBuffer ring;
    dsp::StateVariableFilter lowpass;
    dsp::OnePole jitterSmoothA, jitterSmoothB;
    dsp::SplitMix64 rng;
    float phaseA = 0.0f, phaseB = 0.5f;
    float spanA = 3600.0f, spanB = 3600.0f;
    float jitterTargetA = 0.0f, jitterTargetB = 0.0f;
    float baseDelay = 96.0f;
    float gainA = 0.5f, gainB = 0.5f;
    float lastDesignRatio = 1.0f;
    int designCounter = 0;

    // The cutoff the low-pass holds now: a redesign for the same cutoff (the
    // ceiling holds it still over most ratios) would give the same coefficients.
    float designedCutoffHz = 0.0f;

    // Settings that follow from the window alone, kept until the window moves.
    float settingsWindowSeconds = std::numeric_limits<float>::quiet_NaN();
    float windowJitterAmplitude = 0.0f;
    float windowFadeWidth = 0.0f;
};

// Forced inline: the engine runs two of these per sample, and the compiler
// otherwise leaves both as calls in its sample loop.
[[gnu::always_inline]] inline float SpliceShifter::process (float x, float ratio, float spanSeconds,
                                                            float windowSeconds, bool cubic) noexcept
{
    const float g = std::clamp (ratio, minRatio, maxRatio);
    updateLowpassDesign (g, cubic);
    ring.write (lowpass.processLowpass (x));

    const float spanSamples = sampleRate * std::clamp (spanSeconds, minSpanSeconds, maxSpanSeconds);
    if (windowSeconds != settingsWindowSeconds)
    {
        settingsWindowSeconds = windowSeconds;
        windowJitterAmplitude = maxJitterSeconds * sampleRate
                              * std::clamp (1.0f - windowSeconds / jitterFreeWindowSeconds, 0.0f, 1.0f);
        windowFadeWidth = 0.25f * std::clamp (windowSeconds / widestFadeWindowSeconds, 0.0f, 1.0f);
    }
    const float jitterAmplitude = windowJitterAmplitude;
    // Pitch up makes the phases fall, so the heads close in on the write point.
    const float phaseStep = (1.0f - g) / std::max (spanSamples, 100.0f);
    advanceHeads (spanSamples, jitterAmplitude, phaseStep);

    // Near unity splices are rare, so the latched spans are eased towards the request.
    if (std::abs (1.0f - g) < 0.005f)
    {
        spanA += 0.0005f * (spanSamples - spanA);
        spanB += 0.0005f * (spanSamples - spanB);
    }

    const float fadeWidth = windowFadeWidth;
    const float jitterA = jitterSmoothA.process (jitterTargetA);
    const float jitterB = jitterSmoothB.process (jitterTargetB);
    const float delayA = phaseA * spanA + baseDelay + jitterA;
    const float delayB = phaseB * spanB + baseDelay + jitterB;

    setGains (headAWeight (fadeWidth), g);
    // The ring read as its own twin: both heads go through the interpolation together.
    const auto heads = dsp::RingBuffer::readTwinAtTwo (ring, ring, delayA, delayB, cubic);
    return gainA * heads.firstAtA + gainB * heads.firstAtB;
}

// Upward shifts lower the cutoff in proportion to the ratio; linear reads are
// given the darker ceiling because they alias more.
inline void SpliceShifter::updateLowpassDesign (float clampedRatio, bool cubic) noexcept
{
    ++designCounter;
    if (designCounter < redesignInterval && std::abs (clampedRatio - lastDesignRatio) <= 0.01f)
        return;

    lastDesignRatio = clampedRatio;
    designCounter = 0;
    const float ceilingHz = cubic ? 16000.0f : 11500.0f;
    const float cutoffHz = std::clamp (std::min (0.38f * sampleRate / std::max (clampedRatio, 1.0f), ceilingHz),
                                       5.0f, 0.47f * sampleRate);
    if (cutoffHz != designedCutoffHz)
    {
        designedCutoffHz = cutoffHz;
        lowpass.design (cutoffHz, sampleRate);
    }
}

// A splicing head latches the span and a new jitter offset and re-locks its
// partner to anti-phase, so only one head can splice per sample.
inline void SpliceShifter::advanceHeads (float spanSamples, float jitterAmplitude, float phaseStep) noexcept
{
    phaseA += phaseStep;
    if (hasLeftSpan (phaseA))
    {
        phaseA = wrapPhase (phaseA);
        spanA = spanSamples;
        jitterTargetA = jitterAmplitude * rng.nextBipolar();
        phaseB = antiPhaseOf (phaseA);
        return;
    }

    phaseB += phaseStep;
    if (hasLeftSpan (phaseB))
    {
        phaseB = wrapPhase (phaseB);
        spanB = spanSamples;
        jitterTargetB = jitterAmplitude * rng.nextBipolar();
    }
}

// Weight of head A: 0 at its splice point, 1 once it is a quarter span or more away.
inline float SpliceShifter::headAWeight (float fadeWidth) const noexcept
{
    const float distanceFromSplice = std::min (phaseA, 1.0f - phaseA);
    if (fadeWidth <= 0.0005f)
        return distanceFromSplice >= 0.25f ? 1.0f : 0.0f;
    return std::clamp ((distanceFromSplice - (0.25f - fadeWidth)) / (2.0f * fadeWidth), 0.0f, 1.0f);
}

// Near unity the heads read nearly the same material and are mixed at equal
// amplitude; from a 3 % offset on they are uncorrelated and mixed at equal power.
inline void SpliceShifter::setGains (float weightA, float clampedRatio) noexcept
{
    const float equalPower = std::clamp (std::abs (1.0f - clampedRatio) / 0.03f, 0.0f, 1.0f);

    // pi M / 2 is exactly half of pi M, so one evaluation gives all three
    // values. Each law is still left out where its weight is exactly zero.
    const float quarterAngle = dsp::pi * weightA / 2.0f;
    const dsp::QuarterTurn turn = dsp::sinCosQuarterTurn (quarterAngle);
    const float raisedCosine = equalPower < 1.0f ? (1.0f - turn.cosineOfDouble) / 2.0f : 0.0f;
    const float sineA = equalPower > 0.0f ? turn.sine : 0.0f;
    const float cosineA = equalPower > 0.0f ? turn.cosine : 0.0f;
    gainA = equalPower * sineA + (1.0f - equalPower) * raisedCosine;
    gainB = equalPower * cosineA + (1.0f - equalPower) * (1.0f - raisedCosine);
}
} // namespace orrelin
