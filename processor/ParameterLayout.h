#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

namespace orrelin
{
enum class ParameterKind
{
    continuous,
    toggle,
    choice,
    integer
};

// One row of the parameter table. Toggles use 0/1 for range and default; choices
// use their index range and the index of the default choice; integers count in
// steps of one.
struct ParameterRow
{
    const char* id;
    const char* name;
    ParameterKind kind;
    float minimum;
    float maximum;
    float step;
    float skew;
    float defaultValue;
    const char* label;
    std::vector<const char*> choices;
};

// Every automatable parameter, in the order hosts enumerate them.
const std::vector<ParameterRow>& parameterTable();

// Creates the parameter objects of the table, in table order.
juce::AudioProcessorValueTreeState::ParameterLayout makeParameterLayout();

// Moves every switch and choice whose normalised value lies between steps onto
// the step it already means. A host may set a switch to a raw value such as 0.38
// ("off"); loading a state that says "off" then changes nothing the parameter
// tree can see, and the host would go on reading 0.38. The plain values, and so
// the sound, stay as they are.
void settleSteppedParameters (juce::AudioProcessor& processor);

inline constexpr int parameterVersionHint = 1;
} // namespace orrelin
