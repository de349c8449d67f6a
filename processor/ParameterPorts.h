#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <memory>
#include <vector>

namespace orrelin
{
// Keeps the processor's parameters in step with a host's control ports, one port
// a parameter, each holding the parameter's plain value (in its own units).
//
// The ports are the host's: a port's value is applied only when it differs from
// what it held the last time it was read, so that a value the plug-in set itself
// (its editor, a restored state) stands until the host moves that port. The
// plug-in reports its own changes back, so that the host's port follows.
//
// Threads: applyChangedPorts() runs on the audio thread; the rest on the host's
// other threads. Every shared field is atomic.
class ParameterPorts
{
public:
    explicit ParameterPorts (juce::AudioProcessor& processor);

    int size() const noexcept { return (int) entries.size(); }
    juce::RangedAudioParameter& parameter (int index) const noexcept { return *entries[(size_t) index].parameter; }
    int indexOf (const juce::String& parameterId) const noexcept; // -1: no such parameter

    // The host's buffer for a port; null leaves the parameter to the plug-in.
    void connect (int index, const float* port) noexcept;

    // Sets every parameter whose port has moved since it was last read. Values
    // that are not finite are ignored; others are held to the parameter's range.
    void applyChangedPorts() noexcept;

    // The parameter's value as the plug-in last took it from its port; differing
    // from the parameter's value means the plug-in changed it since.
    bool portHoldsValue (int index) const noexcept;

    // After the plug-in set a parameter on its own (a restored state): the port's
    // value as it stands now is not news, and only a later move of it applies.
    void keepAgainstPort (int index) noexcept;

    // After a restore that left a parameter to the host: its port applies again on
    // the next run, whatever it held before.
    void takeFromPort (int index) noexcept;

    // The plain value to tell the host, when the plug-in changed the parameter on
    // its own since the port last set it; otherwise a NaN.
    float valueChangedByPlugin (int index) const noexcept;

    static float plainValueOf (const juce::RangedAudioParameter& parameter) noexcept;

private:
    struct Entry
    {
        juce::RangedAudioParameter* parameter = nullptr;
        std::atomic<const float*> port { nullptr };
        std::atomic<float> lastRead { 0.0f };    // the port's value when last read; NaN: apply it regardless
        std::atomic<float> lastApplied { 0.0f }; // the parameter's plain value right after that read
        std::atomic<bool> adoptNextRead { false };
    };

    void apply (Entry& entry, float portValue) noexcept;

    std::vector<Entry> entries;
};
} // namespace orrelin
