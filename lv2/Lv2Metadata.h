#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace orrelin::lv2
{
// Writes the bundle's Turtle (manifest, plug-in, editor, presets) beside the
// library at `libraryPath`; false, with a message on standard error, when a file
// cannot be written.
bool writeBundleMetadata (const char* libraryPath);

// What hosts read of the plug-in and of its factory programs, made from a
// processor's parameters and programs.
juce::String manifestTurtle (juce::AudioProcessor& processor, const juce::String& libraryName);
juce::String pluginTurtle (juce::AudioProcessor& processor);
juce::String uiTurtle();
juce::String presetsTurtle (juce::AudioProcessor& processor);
} // namespace orrelin::lv2
