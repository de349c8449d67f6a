/*
 * Builds Standard MIDI File bytes by hand: small encoders for numbers and meta events, `join` to
 * concatenate pieces, and `chunk` to frame them, with `standardMidiFile` putting an "MThd" header
 * chunk before one "MTrk" chunk per track.
 */
#include "MidiFileBytes.h"

namespace orrelin::test
{
MidiBytes variableLength (juce::uint32 value)
{
    // The lowest seven bits go last with the high bit clear; each higher group is inserted in
    // front with 0x80 set, e.g. 480 gives 83 60.
    MidiBytes bytes { (juce::uint8) (value & 0x7f) };
    for (value >>= 7; value != 0; value >>= 7)
        bytes.insert (bytes.begin(), (juce::uint8) ((value & 0x7f) | 0x80));
    return bytes;
}

MidiBytes setTempo (juce::uint32 microsecondsPerQuarter)
{
    // Only the low 24 bits survive, big-endian.
    return { 0xff, 0x51, 0x03, (juce::uint8) (microsecondsPerQuarter >> 16), (juce::uint8) (microsecondsPerQuarter >> 8),
             (juce::uint8) microsecondsPerQuarter };
}

MidiBytes endOfTrack() { return { 0xff, 0x2f, 0x00 }; }

MidiBytes join (std::initializer_list<MidiBytes> pieces)
{
    MidiBytes bytes;
    for (const auto& piece : pieces)
        bytes.insert (bytes.end(), piece.begin(), piece.end());
    return bytes;
}

MidiBytes chunk (const char* id, const MidiBytes& bytes)
{
    const auto length = (juce::uint32) bytes.size();
    // Only the first four bytes of `id` are copied.
    return join ({ MidiBytes (id, id + 4),
                   { (juce::uint8) (length >> 24), (juce::uint8) (length >> 16), (juce::uint8) (length >> 8), (juce::uint8) length },
                   bytes });
}

juce::MemoryBlock standardMidiFile (int type, juce::uint16 division, const std::vector<MidiBytes>& tracks)
{
    const auto numTracks = tracks.size();
    auto file = chunk ("MThd", { 0, (juce::uint8) type, (juce::uint8) (numTracks >> 8), (juce::uint8) numTracks,
                                 (juce::uint8) (division >> 8), (juce::uint8) division });
    for (const auto& track : tracks)
        file = join ({ file, chunk ("MTrk", track) });
    return { file.data(), file.size() };
}

juce::uint16 smpteDivision (int framesPerSecond, int ticksPerFrame)
{
    // The high byte holds the negated frame count in two's complement, e.g. (25, 40) gives 0xe728.
    return (juce::uint16) (((-framesPerSecond) & 0xff) << 8 | ticksPerFrame);
}
} // namespace orrelin::test
