#pragma once

#include "processor/OrrelinAudioProcessor.h"

#include <map>
#include <vector>

namespace orrelin::test
{
inline std::vector<juce::RangedAudioParameter*> allParameters (OrrelinAudioProcessor& processor)
{
    std::vector<juce::RangedAudioParameter*> parameters;
    for (auto* parameter : processor.getParameters())
        parameters.push_back (dynamic_cast<juce::RangedAudioParameter*> (parameter));
    return parameters;
}

inline float plainValue (OrrelinAudioProcessor& processor, const juce::String& id)
{
    return processor.apvts.getRawParameterValue (id)->load();
}

// Every parameter's plain value by id.
inline std::map<juce::String, float> plainValues (OrrelinAudioProcessor& processor)
{
    std::map<juce::String, float> values;
    for (auto* parameter : allParameters (processor))
        values[parameter->paramID] = plainValue (processor, parameter->paramID);
    return values;
}

// The end of the parameter's range farthest from `value`, so that a later write of
// `value`, or a reset to it, shows.
inline float farFrom (const juce::RangedAudioParameter& parameter, float value)
{
    const auto& range = parameter.getNormalisableRange();
    return value - range.start < range.end - value ? range.end : range.start;
}
inline juce::MemoryBlock saveState (OrrelinAudioProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}

inline void loadState (OrrelinAudioProcessor& processor, const juce::MemoryBlock& block)
{
    processor.setStateInformation (block.getData(), (int) block.getSize());
}

// The state block of a fresh processor that selected `program` (an index).
inline juce::MemoryBlock stateOfProgram (int program)
{
    OrrelinAudioProcessor processor;
    processor.setCurrentProgram (program);
    return saveState (processor);
}
} // namespace orrelin::test
