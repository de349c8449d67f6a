#include "engine/SpliceShifter.h"

#include <algorithm>
#include <cmath>

namespace orrelin
{
namespace
{
constexpr float minRatio = 0.25f, maxRatio = 4.0f;
constexpr float minSpanSeconds = 0.02f, maxSpanSeconds = 0.16f;
constexpr float maxJitterSeconds = 0.00025f;
constexpr float jitterFreeWindowSeconds = 0.012f;
constexpr float widestFadeWindowSeconds = 0.025f;
constexpr float jitterSmoothingHz = 40.0f;
constexpr int redesignInterval = 16;

// Jumping head ends in mid-sweep of its partner: the heads sit half a span apart.
float antiPhaseOf (float phase) noexcept
{
    const float other = phase + 0.5f;
    return other >= 1.0f ? other - 1.0f : other;
}

float wrapPhase (float phase) noexcept { return phase - std::floor (phase); }

bool hasLeftSpan (float phase) noexcept { return phase >= 1.0f || phase < 0.0f; }
} // namespace

SpliceShifter::SpliceShifter() noexcept
{
    lowpass.design (std::min (0.47f * sampleRate, 18000.0f), sampleRate);
    reset (0.0f);
}

void SpliceShifter::prepare (float newSampleRate, float initialPhase, std::uint64_t seed)
{
    sampleRate = newSampleRate;
    ring.setSize (dsp::powerOfTwoAtLeast (144 + (int) (0.35f * sampleRate), 1024));
    lowpass.clear();
    lowpass.design (std::min (0.47f * sampleRate, 18000.0f), sampleRate);
    lastDesignRatio = 1.0f;
    designCounter = 0;
    rng.state = seed;
    reset (initialPhase);
}

void SpliceShifter::reset (float initialPhase) noexcept
{
    ring.clear();
    lowpass.clear();
    phaseA = wrapPhase (initialPhase);
    phaseB = antiPhaseOf (phaseA);
    jitterTargetA = jitterTargetB = 0.0f;
    jitterSmoothA.state = jitterSmoothB.state = 0.0f;
    baseDelay = std::max (0.002f * sampleRate, 8.0f);
    spanA = spanB = 0.075f * sampleRate;
    const float jitterCoeff = dsp::OnePole::coeffForFrequency (jitterSmoothingHz, sampleRate);
    jitterSmoothA.coeff = jitterSmoothB.coeff = jitterCoeff;
}

float SpliceShifter::process (float x, float ratio, float spanSeconds, float windowSeconds, bool cubic) noexcept
{
    const float g = std::clamp (ratio, minRatio, maxRatio);
    updateLowpassDesign (g, cubic);
    ring.write (lowpass.processLowpass (x));

    const float spanSamples = sampleRate * std::clamp (spanSeconds, minSpanSeconds, maxSpanSeconds);
    const float jitterAmplitude = maxJitterSeconds * sampleRate
                                * std::clamp (1.0f - windowSeconds / jitterFreeWindowSeconds, 0.0f, 1.0f);
    // Pitch up makes the phases fall, so the heads close in on the write point.
    const float phaseStep = (1.0f - g) / std::max (spanSamples, 100.0f);
    advanceHeads (spanSamples, jitterAmplitude, phaseStep);

    // Near unity splices are rare, so the latched spans are eased towards the request.
    if (std::abs (1.0f - g) < 0.005f)
    {
        spanA += 0.0005f * (spanSamples - spanA);
        spanB += 0.0005f * (spanSamples - spanB);
    }

    const float fadeWidth = 0.25f * std::clamp (windowSeconds / widestFadeWindowSeconds, 0.0f, 1.0f);
    const float jitterA = jitterSmoothA.process (jitterTargetA);
    const float jitterB = jitterSmoothB.process (jitterTargetB);
    const float delayA = phaseA * spanA + baseDelay + jitterA;
    const float delayB = phaseB * spanB + baseDelay + jitterB;

    setGains (headAWeight (fadeWidth), g);
    const float yA = ring.read (delayA, cubic);
    const float yB = ring.read (delayB, cubic);
    return gainA * yA + gainB * yB;
}

// Upward shifts lower the cutoff in proportion to the ratio; linear reads are
// given the darker ceiling because they alias more.
void SpliceShifter::updateLowpassDesign (float clampedRatio, bool cubic) noexcept
{
    ++designCounter;
    if (designCounter < redesignInterval && std::abs (clampedRatio - lastDesignRatio) <= 0.01f)
        return;

    lastDesignRatio = clampedRatio;
    designCounter = 0;
    const float ceilingHz = cubic ? 16000.0f : 11500.0f;
    const float cutoffHz = std::clamp (std::min (0.38f * sampleRate / std::max (clampedRatio, 1.0f), ceilingHz),
                                       5.0f, 0.47f * sampleRate);
    lowpass.design (cutoffHz, sampleRate);
}

// A splicing head latches the span and a new jitter offset and re-locks its
// partner to anti-phase, so only one head can splice per sample.
void SpliceShifter::advanceHeads (float spanSamples, float jitterAmplitude, float phaseStep) noexcept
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
float SpliceShifter::headAWeight (float fadeWidth) const noexcept
{
    const float distanceFromSplice = std::min (phaseA, 1.0f - phaseA);
    if (fadeWidth <= 0.0005f)
        return distanceFromSplice >= 0.25f ? 1.0f : 0.0f;
    return std::clamp ((distanceFromSplice - (0.25f - fadeWidth)) / (2.0f * fadeWidth), 0.0f, 1.0f);
}

// Near unity the heads read nearly the same material and are mixed at equal
// amplitude; from a 3 % offset on they are uncorrelated and mixed at equal power.
void SpliceShifter::setGains (float weightA, float clampedRatio) noexcept
{
    const float equalPower = std::clamp (std::abs (1.0f - clampedRatio) / 0.03f, 0.0f, 1.0f);

    // Each law is skipped where its weight is exactly zero: it would be
    // multiplied away, and the trigonometry is the costly part.
    const float raisedCosine = equalPower < 1.0f ? (1.0f - std::cos (dsp::pi * weightA)) / 2.0f : 0.0f;
    float sineA = 0.0f, cosineA = 0.0f;
    if (equalPower > 0.0f)
    {
        const float quarterAngle = dsp::pi * weightA / 2.0f;
        sineA = std::sin (quarterAngle);
        cosineA = std::cos (quarterAngle);
    }
    gainA = equalPower * sineA + (1.0f - equalPower) * raisedCosine;
    gainB = equalPower * cosineA + (1.0f - equalPower) * (1.0f - raisedCosine);
}
} // namespace orrelin
