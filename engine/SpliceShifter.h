#pragma once

#include "engine/DspPrimitives.h"

#include <cstdint>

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

    float process (float x, float ratio, float spanSeconds, float windowSeconds, bool cubic) noexcept;

    float getPhaseA() const noexcept { return phaseA; }
    float getPhaseB() const noexcept { return phaseB; }
    float getGainA() const noexcept { return gainA; }
    float getGainB() const noexcept { return gainB; }

private:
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
};
} // namespace orrelin
