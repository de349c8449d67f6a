#pragma once

#include "processor/StatePersistence.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace orrelin
{
// How much of a decoded state a load applies: the sound alone (a user preset),
// or also the program index and the editor size saved with it (a host's load).
enum class StateScope
{
    sound,
    whole
};

// All that the preset session may ask of the processor. Each call does its own
// work and nothing more: none of them calls back into the session.
class PresetHost
{
public:
    virtual ~PresetHost() = default;

    virtual juce::AudioProcessorValueTreeState& parameterTree() = 0;
    const juce::Array<juce::AudioProcessorParameter*>& parameters() { return parameterTree().processor.getParameters(); }

    virtual int programCount() const = 0;
    virtual int programIndex() const = 0;
    virtual juce::String programName (int index) const = 0;

    // Sets the values of a factory program (Init's, then its own) and names it current.
    virtual void applyProgram (int index) = 0;

    // Names a factory program current without applying it, and tells the host.
    virtual void showProgram (int index) = 0;

    // Replaces the parameter tree with a decoded state and settles stepped parameters.
    virtual void applyState (const RestoredState& state, StateScope scope) = 0;

    virtual void writeState (juce::MemoryBlock& destination) = 0;
};
} // namespace orrelin
