#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

namespace orrelin
{
enum class ParameterKind
{
    continuous,
    toggle,
    choice
};

// One row of the parameter table. Toggles use 0/1 for range and default; choices
// use their index range and the index of the default choice.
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

inline constexpr int parameterVersionHint = 1;
} // namespace orrelin
