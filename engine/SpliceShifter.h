#pragma once

#include "engine/DspPrimitives.h"
#include "engine/FastMath.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>

namespace orrelin
{
// Dual-head tape-splice pitch shifters for a left and a right channel, run
// together as lanes. Each channel's input is low-passed into a ring and read
// back by two heads half a span apart; each head sweeps through the span at a
// speed set by the ratio and jumps back (splices) at its end, while the
// crossfade hands the output to the head in mid-sweep. The channels share the
// span and window but have their own ratio, heads and jitter.
class StereoSpliceShifter
{
public:
    using Lanes = dsp::Lanes;

    StereoSpliceShifter() noexcept;

    // Allocates the rings; call before processing and whenever the rate changes.
    void prepare (float sampleRate, Lanes initialPhases, std::uint64_t seedLeft, std::uint64_t seedRight);

    // Silences the memory and restarts the heads; the jitter sequences carry on.
    void reset (Lanes initialPhases) noexcept;

    // The shifted left and right, from the input and ratio of each in its lane.
    // Defined below the class so that the engine's per-sample loop can inline it.
    Lanes process (Lanes x, Lanes ratio, float spanSeconds, float windowSeconds, bool cubic) noexcept;

    float getPhaseA (int channel) const noexcept { return phases[channel]; }
    float getPhaseB (int channel) const noexcept { return phases[2 + channel]; }
    float getGainA (int channel) const noexcept { return gains[channel]; }
    float getGainB (int channel) const noexcept { return gains[2 + channel]; }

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

    // What one channel's heads hold, taken out of the lanes for a splice.
    struct Heads
    {
        float phaseA, phaseB, spanA, spanB, jitterTargetA, jitterTargetB;
    };

    void updateLowpassDesign (int channel, float clampedRatio, bool cubic) noexcept;
    void updateWindowSettings (float windowSeconds) noexcept;
    void advanceHeads (float spanSamples, Lanes phaseSteps) noexcept;
    void advanceHeadsOfChannel (int channel, float spanSamples, float phaseStep) noexcept;
    Lanes headAWeights() const noexcept;
    void setGains (Lanes weightsA, Lanes clampedRatios) noexcept;

    float sampleRate = 48000.0f;
    dsp::RingBuffer ringLeft, ringRight;
    dsp::StereoStateVariableFilter lowpass;

    // The heads in four lanes: A left, A right, B left, B right.
    Lanes phases = { 0.0f, 0.0f, 0.5f, 0.5f };
    Lanes spans = dsp::splat (3600.0f);
    Lanes jitterTargets {};
    dsp::StereoOnePole jitterSmooth;
    Lanes gains = dsp::splat (0.5f);
    float baseDelay = 96.0f;

    // Per channel.
    std::array<dsp::SplitMix64, 2> rngs;
    std::array<float, 2> lastDesignRatio { 1.0f, 1.0f };
    std::array<int, 2> designCounter {};

    // The cutoff each low-pass holds now: a redesign for the same cutoff (the
    // ceiling holds it still over most ratios) would give the same coefficients.
    std::array<float, 2> designedCutoffHz {};

    // Settings that follow from the window alone, kept until the window moves.
    float settingsWindowSeconds = std::numeric_limits<float>::quiet_NaN();
    float windowJitterAmplitude = 0.0f;
    float windowFadeWidth = 0.0f;
};

// One channel's shifter: the stereo one with the same input, ratio, seed and
// start in both lanes, read from the left.
class SpliceShifter
{
public:
    // Allocates the ring; call before processing and whenever the rate changes.
    void prepare (float sampleRate, float initialPhase, std::uint64_t seed)
    {
        pair.prepare (sampleRate, dsp::splat (initialPhase), seed, seed);
    }

    // Silences the memory and restarts the heads; the jitter sequence carries on.
    void reset (float initialPhase) noexcept { pair.reset (dsp::splat (initialPhase)); }

    float process (float x, float ratio, float spanSeconds, float windowSeconds, bool cubic) noexcept
    {
        return pair.process (dsp::splat (x), dsp::splat (ratio), spanSeconds, windowSeconds, cubic)[0];
    }

    float getPhaseA() const noexcept { return pair.getPhaseA (0); }
    float getPhaseB() const noexcept { return pair.getPhaseB (0); }
    float getGainA() const noexcept { return pair.getGainA (0); }
    float getGainB() const noexcept { return pair.getGainB (0); }

private:
    StereoSpliceShifter pair;
};

// Forced inline: the engine's sample loop otherwise keeps it as a call.
[[gnu::always_inline]] inline dsp::Lanes StereoSpliceShifter::process (Lanes x, Lanes ratio, float spanSeconds,
                                                                       float windowSeconds, bool cubic) noexcept
{
    const Lanes g = dsp::clampOf (ratio, dsp::splat (minRatio), dsp::splat (maxRatio));
    updateLowpassDesign (0, g[0], cubic);
    updateLowpassDesign (1, g[1], cubic);
    const Lanes filtered = lowpass.processLowpass (x);
    ringLeft.write (filtered[0]);
    ringRight.write (filtered[1]);

    const float spanSamples = sampleRate * std::clamp (spanSeconds, minSpanSeconds, maxSpanSeconds);
    updateWindowSettings (windowSeconds);
    // Pitch up makes the phases fall, so the heads close in on the write point.
    const Lanes gBoth = dsp::pairTwice (g); // as the heads' lanes
    advanceHeads (spanSamples, (1.0f - gBoth) / std::max (spanSamples, 100.0f));

    // Near unity splices are rare, so the latched spans are eased towards the request.
    const auto nearUnity = dsp::absOf (1.0f - gBoth) < dsp::splat (0.005f);
    spans = dsp::select (nearUnity, spans + 0.0005f * (spanSamples - spans), spans);

    const Lanes jitter = jitterSmooth.process (jitterTargets);
    const Lanes delays = phases * spans + baseDelay + jitter;

    setGains (headAWeights(), g);
    // Lanes as the heads': A left, A right, B left, B right.
    const Lanes heads = gains * dsp::RingBuffer::readFour (ringLeft, ringRight, delays, cubic);
    return heads + dsp::upperHalf (heads);
}

// Upward shifts lower the cutoff in proportion to the ratio; linear reads are
// given the darker ceiling because they alias more.
inline void StereoSpliceShifter::updateLowpassDesign (int channel, float clampedRatio, bool cubic) noexcept
{
    ++designCounter[(size_t) channel];
    if (designCounter[(size_t) channel] < redesignInterval && std::abs (clampedRatio - lastDesignRatio[(size_t) channel]) <= 0.01f)
        return;

    lastDesignRatio[(size_t) channel] = clampedRatio;
    designCounter[(size_t) channel] = 0;
    const float ceilingHz = cubic ? 16000.0f : 11500.0f;
    const float cutoffHz = std::clamp (std::min (0.38f * sampleRate / std::max (clampedRatio, 1.0f), ceilingHz),
                                       5.0f, 0.47f * sampleRate);
    if (cutoffHz != designedCutoffHz[(size_t) channel])
    {
        designedCutoffHz[(size_t) channel] = cutoffHz;
        lowpass.designLane (channel, cutoffHz, sampleRate);
    }
}

inline void StereoSpliceShifter::updateWindowSettings (float windowSeconds) noexcept
{
    if (windowSeconds == settingsWindowSeconds)
        return;
    settingsWindowSeconds = windowSeconds;
    windowJitterAmplitude = maxJitterSeconds * sampleRate
                          * std::clamp (1.0f - windowSeconds / jitterFreeWindowSeconds, 0.0f, 1.0f);
    windowFadeWidth = 0.25f * std::clamp (windowSeconds / widestFadeWindowSeconds, 0.0f, 1.0f);
}

// Every head moves on by its channel's step; only a head that leaves its span
// (rarely) needs the channel's heads taken out of the lanes.
inline void StereoSpliceShifter::advanceHeads (float spanSamples, Lanes phaseSteps) noexcept
{
    const Lanes moved = phases + phaseSteps;
    const auto leftSpan = (moved >= dsp::splat (1.0f)) | (moved < dsp::splat (0.0f));
    const int splicing = _mm_movemask_ps ((__m128) leftSpan);
    if (splicing == 0)
    {
        phases = moved;
        return;
    }
    for (int channel = 0; channel < 2; ++channel)
        advanceHeadsOfChannel (channel, spanSamples, phaseSteps[channel]);
}

// A splicing head latches the span and a new jitter offset and re-locks its
// partner to anti-phase, so only one head can splice per sample.
inline void StereoSpliceShifter::advanceHeadsOfChannel (int channel, float spanSamples, float phaseStep) noexcept
{
    const int a = channel, b = 2 + channel;
    auto& rng = rngs[(size_t) channel];
    phases[a] += phaseStep;
    if (hasLeftSpan (phases[a]))
    {
        phases[a] = wrapPhase (phases[a]);
        spans[a] = spanSamples;
        jitterTargets[a] = windowJitterAmplitude * rng.nextBipolar();
        phases[b] = antiPhaseOf (phases[a]);
        return;
    }

    phases[b] += phaseStep;
    if (hasLeftSpan (phases[b]))
    {
        phases[b] = wrapPhase (phases[b]);
        spans[b] = spanSamples;
        jitterTargets[b] = windowJitterAmplitude * rng.nextBipolar();
    }
}

// Weight of each channel's head A: 0 at its splice point, 1 once it is a quarter span or more away.
inline dsp::Lanes StereoSpliceShifter::headAWeights() const noexcept
{
    const float fadeWidth = windowFadeWidth;
    const Lanes distanceFromSplice = dsp::minOf (phases, 1.0f - phases);
    if (fadeWidth <= 0.0005f)
        return dsp::select (distanceFromSplice >= dsp::splat (0.25f), dsp::splat (1.0f), dsp::splat (0.0f));
    return dsp::clampOf ((distanceFromSplice - (0.25f - fadeWidth)) / (2.0f * fadeWidth), dsp::splat (0.0f), dsp::splat (1.0f));
}

// Near unity the heads read nearly the same material and are mixed at equal
// amplitude; from a 3 % offset on they are uncorrelated and mixed at equal power.
inline void StereoSpliceShifter::setGains (Lanes weightsA, Lanes clampedRatios) noexcept
{
    const Lanes equalPower = dsp::clampOf (dsp::absOf (1.0f - clampedRatios) / 0.03f, dsp::splat (0.0f), dsp::splat (1.0f));

    // pi M / 2 is exactly half of pi M, so one evaluation gives all three
    // values. Each law is still left out where its weight is exactly zero.
    const dsp::QuarterTurns turns = dsp::sinCosQuarterTurns (dsp::pi * weightsA / 2.0f);
    const Lanes zero = dsp::splat (0.0f);
    const Lanes raisedCosine = dsp::select (equalPower < dsp::splat (1.0f), (1.0f - turns.cosineOfDouble) / 2.0f, zero);
    const Lanes sineA = dsp::select (equalPower > zero, turns.sine, zero);
    const Lanes cosineA = dsp::select (equalPower > zero, turns.cosine, zero);
    const Lanes gainA = equalPower * sineA + (1.0f - equalPower) * raisedCosine;
    const Lanes gainB = equalPower * cosineA + (1.0f - equalPower) * (1.0f - raisedCosine);
    gains = (Lanes) _mm_movelh_ps ((__m128) gainA, (__m128) gainB); // as the heads' lanes
}
} // namespace orrelin
