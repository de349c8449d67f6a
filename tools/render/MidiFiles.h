#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

namespace orrelin::render
{
// A channel message and the sample it plays at, counted from the input's first sample.
struct TimedMidiMessage
{
    juce::int64 sample = 0;
    juce::MidiMessage message;
};

// What a MIDI file may make the renderer hold: its bytes, and the channel messages
// and tempo changes kept from them. A file's own counts and lengths are never
// trusted for an allocation.
constexpr juce::int64 largestMidiFileBytes = 16'000'000;
constexpr size_t mostMidiEvents = 1 << 20;

// The most messages one sample may carry, and so the most a block is handed at
// once: a juce::MidiBuffer places each message it is given by a walk from its
// first, so that n messages in one block take n * n / 2 steps.
constexpr size_t mostMidiMessagesAtOnce = 4096;

// A file's channel messages in the order they play, or why the file was refused.
struct MidiFileReading
{
    std::vector<TimedMidiMessage> events;
    juce::String problem; // empty when the file was read; else it follows the file's name
};

// Reads a Standard MIDI File of type 0 or 1 and places its channel messages (note
// on and off, control and program changes, pressure and pitch bend) at samples of
// this rate, each at the nearest sample to its time. The tempo changes of every
// track time every track; SMPTE time (24, 25, 29.97 and 30 frames per second)
// ignores them. Messages at one time keep their order in the file, and tracks
// their order in the file. Meta events and system exclusive messages are read and
// left out. Anything the format does not allow, or that would leave the events'
// order or timing in doubt, refuses the whole file, and so do more messages on one
// sample than mostMidiMessagesAtOnce.
MidiFileReading readMidiFile (const void* bytes, size_t numBytes, double sampleRate);

// The same for a file named on the command line; fails with unusableInput,
// naming the file and what is wrong with it.
std::vector<TimedMidiMessage> loadMidiFile (const juce::File& file, double sampleRate);
} // namespace orrelin::render
