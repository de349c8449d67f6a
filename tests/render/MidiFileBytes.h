#pragma once

#include <juce_core/juce_core.h>

#include <initializer_list>
#include <vector>

namespace orrelin::test
{
// Standard MIDI Files written byte by byte, so that a test shows the very bytes
// it relies on: running status, lengths, a chunk of another kind.
using MidiBytes = std::vector<juce::uint8>;

// The format's variable-length number: seven bits a byte, the first byte holding the highest.
MidiBytes variableLength (juce::uint32 value);
MidiBytes setTempo (juce::uint32 microsecondsPerQuarter); // FF 51 03 tt tt tt
MidiBytes endOfTrack();                                    // FF 2F 00

// The pieces one after the other, e.g. a track's events: variableLength (480), { 0x90, 0x3c, 0x64 }.
MidiBytes join (std::initializer_list<MidiBytes> pieces);

// A chunk: its four-letter id, its length (big-endian), then the bytes.
MidiBytes chunk (const char* id, const MidiBytes& bytes);

// "MThd" with type, number of tracks and division, then one "MTrk" chunk a track.
juce::MemoryBlock standardMidiFile (int type, juce::uint16 division, const std::vector<MidiBytes>& tracks);

// A division in SMPTE frames, as the header holds it.
juce::uint16 smpteDivision (int framesPerSecond, int ticksPerFrame);
} // namespace orrelin::test
