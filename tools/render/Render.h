#pragma once

#include "MidiFiles.h"
#include "Progress.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>
#include <vector>

namespace orrelin::render
{
// How to play a sound through the processor, as a host would for an offline bounce.
struct RenderPlan
{
    juce::int64 tailSamples = 0;
    int blockSize = 512;
    std::optional<double> bpm; // no play head at all without it
    // Sorted by sample; those past the end are never played. Where more than
    // mostMidiMessagesAtOnce would fall in one block, the block is cut short.
    std::vector<TimedMidiMessage> midi;
};

// Prepares the processor for the reader's rate and channels (mono or stereo),
// then plays the whole input and the tail through it in blocks into the writer.
// Memory stays the same whatever the length: one block at a time.
void renderThrough (juce::AudioProcessor& processor, juce::AudioFormatReader& reader,
                    juce::AudioFormatWriter& writer, const RenderPlan& plan, ProgressBar& progress);

// Sets the processor's buses to the channel count; fails with unusableInput if
// the plug-in refuses it.
void useChannelLayout (juce::AudioProcessor& processor, int numChannels);
} // namespace orrelin::render
