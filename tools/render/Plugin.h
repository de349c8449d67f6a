#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace orrelin::render
{
// A new instance of the effect, made the way a host makes one: through the
// plug-in's own factory function, and used only through juce::AudioProcessor.
std::unique_ptr<juce::AudioProcessor> createOrrelin();

// The processor's parameters as a host sees them, with their string ids.
juce::RangedAudioParameter* findParameter (juce::AudioProcessor& processor, const juce::String& id);
juce::StringArray parameterIds (juce::AudioProcessor& processor);
juce::String idOf (const juce::AudioProcessorParameter& parameter);
} // namespace orrelin::render
