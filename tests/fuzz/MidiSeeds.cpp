// Writes the seeds of orrelin_fuzz_midi_files into the folder given: short, good
// MIDI files of each kind the renderer plays, made here byte by byte rather than
// taken from anywhere.

#include "SeedMaker.h"
#include "render/MidiFileBytes.h"

namespace
{
using namespace orrelin::test;

constexpr juce::uint16 ticksPerQuarter = 480;

MidiBytes at (juce::uint32 deltaTicks) { return variableLength (deltaTicks); }

// Notes by running status, a controller, a program change, a bend, a text event,
// a system exclusive message and an F7 escape, with a tempo change among them.
MidiBytes everyKindOfEvent()
{
    return join ({ at (0), { 0xff, 0x03, 0x04, 'l', 'e', 'a', 'd' }, at (0), setTempo (500000),
                   at (0), { 0xc0, 0x05 }, at (0), { 0xb0, 0x40, 0x7f }, at (0), { 0x90, 0x3c, 0x64 }, at (0), { 0x40, 0x64 },
                   at (240), { 0xe0, 0x00, 0x50 }, at (0), { 0x7f, 0x7f }, at (0), { 0xf0, 0x03, 0x7e, 0x01, 0xf7 },
                   at (120), setTempo (300000), at (120), { 0x80, 0x3c, 0x40 }, at (0), { 0x40, 0x40 },
                   at (0), { 0xf7, 0x02, 0x01, 0xf7 }, at (0), endOfTrack() });
}

MidiBytes twoNotes() { return join ({ at (0), { 0x90, 0x3e, 0x64 }, at (480), { 0x3e, 0x00 }, at (0), endOfTrack() }); }

MidiBytes tempoMap() { return join ({ at (0), setTempo (500000), at (960), setTempo (250000), at (0), endOfTrack() }); }

// A header longer than 6 bytes and a chunk of another kind, which a reader passes over.
juce::MemoryBlock withPartsToPassOver()
{
    const auto bytes = join ({ chunk ("MThd", { 0, 0, 0, 1, 0x01, 0xe0, 0x00, 0x00 }), chunk ("XTRA", { 0x00, 0x90 }),
                               chunk ("MTrk", everyKindOfEvent()) });
    return { bytes.data(), bytes.size() };
}

bool writeMidiSeeds (const juce::File& folder)
{
    const std::pair<const char*, juce::MemoryBlock> seeds[] {
        { "type0.mid", standardMidiFile (0, ticksPerQuarter, { everyKindOfEvent() }) },
        { "type1-tempo-map.mid", standardMidiFile (1, ticksPerQuarter, { tempoMap(), everyKindOfEvent(), twoNotes() }) },
        { "smpte-25.mid", standardMidiFile (0, smpteDivision (25, 40), { everyKindOfEvent() }) },
        { "smpte-drop-frame.mid", standardMidiFile (1, smpteDivision (29, 4), { twoNotes(), twoNotes() }) },
        { "parts-to-pass-over.mid", withPartsToPassOver() },
    };

    bool written = true;
    for (const auto& [name, bytes] : seeds)
        written = folder.getChildFile (name).replaceWithData (bytes.getData(), bytes.getSize()) && written;
    return written;
}
} // namespace

int main (int argc, char* argv[]) { return orrelin::fuzz::makeSeeds (argc, argv, "MIDI file", writeMidiSeeds); }
