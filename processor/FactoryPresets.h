#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <utility>
#include <vector>

namespace orrelin
{
// One factory program. Its values are plain values in each parameter's own units
// (a switch is 0 or 1, a choice its index), listed in the order they are applied.
struct FactoryPreset
{
    juce::String name;
    juce::String category;
    juce::String description;
    std::vector<std::pair<const char*, float>> values;
};

// The factory programs, Init first. Built on the first call from whichever thread
// asks first; never changes afterwards.
const std::vector<FactoryPreset>& factoryPresets();

// Sets each listed parameter through its host-notifying setter, so hosts and
// attached controls follow. Ids that name no parameter are skipped.
void applyPresetValues (juce::AudioProcessorValueTreeState& parameters, const FactoryPreset& preset);
} // namespace orrelin
