#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace orrelin
{
// Keeps a listener on every parameter of a processor for as long as it lives.
// Declare it after whatever the listener's callbacks use, so that it stops
// listening before those are gone.
class ParameterListening
{
public:
    ParameterListening (const juce::Array<juce::AudioProcessorParameter*>& parametersToWatch,
                        juce::AudioProcessorParameter::Listener& listenerToAdd)
        : parameters (parametersToWatch), listener (listenerToAdd)
    {
        for (auto* parameter : parameters)
            parameter->addListener (&listener);
    }

    ~ParameterListening()
    {
        for (auto* parameter : parameters)
            parameter->removeListener (&listener);
    }

private:
    juce::Array<juce::AudioProcessorParameter*> parameters;
    juce::AudioProcessorParameter::Listener& listener;

    JUCE_DECLARE_NON_COPYABLE (ParameterListening)
};
} // namespace orrelin
