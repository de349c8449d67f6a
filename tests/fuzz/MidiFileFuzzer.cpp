// Feeds arbitrary bytes to orrelin-render as its --midi file, through the tool's
// own loadMidiFile() and renderThrough(), without its main().
//
// Each input must be refused with exit code 2 and a message, or read as channel
// messages in the order they play, each whole and no more of them than the bytes
// hold, and then play into the plug-in along with a short silent input: no crash,
// no hang, no runaway memory (scripts/fuzz.sh sets libFuzzer's memory limits).

#include "RenderFuzzSupport.h"
#include "render/SoundFiles.h"
#include "tools/render/MidiFiles.h"

#include <cstddef>
#include <cstdint>

namespace
{
using namespace orrelin::render;
using namespace orrelin::fuzz;

constexpr double sampleRate = 48000.0;
// The fewest bytes a channel message takes in a file: a delta time and one data byte.
constexpr std::size_t fewestBytesPerMessage = 2;

void checkMessage (const juce::MidiMessage& message)
{
    const auto* bytes = message.getRawData();
    const auto size = message.getRawDataSize();
    const auto what = juce::String::toHexString (bytes, size);

    if (size < 1 || bytes[0] < 0x80 || bytes[0] >= 0xf0)
        finding ("read " + what + ", which is no channel message");
    if (size != juce::MidiMessage::getMessageLengthFromFirstByte (bytes[0]))
        finding ("read " + what + ", a channel message of the wrong length");
    for (int i = 1; i < size; ++i)
        if (bytes[i] >= 0x80)
            finding ("read " + what + ", whose data bytes are not all below 0x80");
}

void checkEvents (const std::vector<TimedMidiMessage>& events, std::size_t fileBytes)
{
    if (events.size() > fileBytes / fewestBytesPerMessage)
        finding ("read " + juce::String ((juce::int64) events.size()) + " messages from "
                 + juce::String ((juce::int64) fileBytes) + " bytes");

    juce::int64 previous = 0;
    for (const auto& event : events)
    {
        if (event.sample < previous)
            finding ("a message at sample " + juce::String (event.sample) + " after one at " + juce::String (previous));
        previous = event.sample;
        checkMessage (event.message);
    }
}

void render (std::vector<TimedMidiMessage> events)
{
    RenderPlan plan;
    plan.tailSamples = tailToRender;
    plan.midi = std::move (events);
    renderIntoMemory (*orrelin::test::silentInput (2, framesToRender, sampleRate), plan);
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    startJuce();
    plugin();
    scratchFolder ("orrelin-fuzz-midi-files");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const auto midiFile = scratchFolder().getChildFile ("input.mid");
    // replaceWithData() removes the file rather than leave it empty.
    if (! (size == 0 ? midiFile.create().wasOk() : midiFile.replaceWithData (data, size)))
        finding ("cannot write the input into " + scratchFolder().getFullPathName());

    std::vector<TimedMidiMessage> events;
    std::string message;
    const int exitCode = exitCodeOf ([&] { events = loadMidiFile (midiFile, sampleRate); }, message);
    midiFile.deleteFile();

    if (exitCode != success)
    {
        checkRefusal (exitCode, message, "orrelin-render: the MIDI file ");
        return 0;
    }

    checkEvents (events, size);
    if (exitCodeOf ([&] { render (std::move (events)); }, message) != success)
        finding ("a MIDI file that was read failed to render: " + juce::String (message).quoted());
    return 0;
}
