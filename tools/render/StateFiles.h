#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace orrelin::render
{
// The bytes of a state file such as the app's "Save current state..." writes.
// Fails with unusableInput when the file cannot be read or when the plug-in
// would ignore it: the plug-in drops such blocks silently, a render must not.
juce::MemoryBlock readStateFile (const juce::File& file);

// True when the block is one the plug-in loads as a state file or a preset.
bool isLoadableState (const juce::MemoryBlock& state);

// Writes the processor's state to the file through a PendingFile.
void writeStateFile (juce::AudioProcessor& processor, const juce::File& file);
} // namespace orrelin::render
