#pragma once

#include <atomic>
#include <cstdint>

namespace orrelin
{
// What the audio thread publishes after each block for the editor's displays.
// Every field is an independent relaxed atomic: a reader may mix fields from two
// consecutive blocks, which the displays tolerate, and nothing has to lock.
struct EngineTelemetry
{
    std::atomic<float> shiftRatio { 1.0f };
    std::atomic<float> envelopeLevel { 0.0f };
    std::atomic<float> signalLevel { 0.0f };
    std::atomic<float> limitLevel { 0.0f };
    std::atomic<float> headPhaseA { 0.25f };
    std::atomic<float> headPhaseB { 0.75f };
    std::atomic<float> headGainA { 0.5f };
    std::atomic<float> headGainB { 0.5f };
    std::atomic<float> spliceSpanMs { 75.0f };
    std::atomic<float> spliceWindowMs { 10.0f };
    std::atomic<std::int32_t> driftSpeedIndex { 1 };
    // With a harmony mode on: the MIDI note the tracker hears (-1 while the input is
    // unvoiced, or with harmony off) and the shift of the harmony voice in semitones.
    std::atomic<std::int32_t> harmonyHeardNote { -1 };
    std::atomic<float> harmonyShiftSemitones { 0.0f };

    static_assert (std::atomic<float>::is_always_lock_free);
    static_assert (std::atomic<std::int32_t>::is_always_lock_free);
};

inline void publish (std::atomic<float>& field, float value) noexcept { field.store (value, std::memory_order_relaxed); }
inline void publish (std::atomic<std::int32_t>& field, std::int32_t value) noexcept { field.store (value, std::memory_order_relaxed); }
inline float read (const std::atomic<float>& field) noexcept { return field.load (std::memory_order_relaxed); }
inline std::int32_t read (const std::atomic<std::int32_t>& field) noexcept { return field.load (std::memory_order_relaxed); }
} // namespace orrelin
