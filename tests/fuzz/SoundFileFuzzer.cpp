// Feeds arbitrary bytes to orrelin-render as its input sound file, through the
// tool's own openInput() and renderThrough(), without its main(). JUCE picks the
// FLAC, Ogg Vorbis and AIFF readers by the file's extension, so bytes that start
// like one of those go in under its extension, and anything else as a .wav.
//
// Each input must be refused with exit code 2 and a message, or read as a sound
// the plug-in serves (mono or stereo, 8 kHz to 768 kHz, no more frames than its
// bytes hold where the format is uncompressed), and then render: no crash, no
// hang, no runaway memory (scripts/fuzz.sh sets libFuzzer's memory limits).

#include "RenderFuzzSupport.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

namespace
{
using namespace orrelin::render;
using namespace orrelin::fuzz;

juce::String extensionFor (const std::uint8_t* data, std::size_t size)
{
    const auto startsWith = [&] (const char* magic) { return size >= 4 && std::memcmp (data, magic, 4) == 0; };
    if (startsWith ("fLaC"))
        return ".flac";
    if (startsWith ("OggS"))
        return ".ogg";
    if (startsWith ("FORM"))
        return ".aiff";
    return ".wav";
}

bool isUncompressed (const juce::AudioFormatReader& reader)
{
    const auto format = reader.getFormatName();
    return format == juce::WavAudioFormat().getFormatName() || format == juce::AiffAudioFormat().getFormatName();
}

void checkSound (const juce::AudioFormatReader& reader, std::size_t fileBytes)
{
    const auto what = reader.getFormatName() + " read as " + juce::String (reader.numChannels) + " channels at "
                      + juce::String (reader.sampleRate) + " Hz, " + juce::String (reader.lengthInSamples) + " frames of "
                      + juce::String (reader.bitsPerSample) + " bits";

    if (reader.numChannels < 1 || reader.numChannels > 2)
        finding (what + ": not mono or stereo");
    if (! (reader.sampleRate >= 8000.0 && reader.sampleRate <= 768000.0))
        finding (what + ": a rate the plug-in does not serve");
    if (reader.lengthInSamples < 0)
        finding (what + ": a negative length");

    const auto bytesPerFrame = (juce::int64) reader.numChannels * (juce::int64) (reader.bitsPerSample / 8);
    if (isUncompressed (reader) && reader.lengthInSamples * bytesPerFrame > (juce::int64) fileBytes)
        finding (what + ": more frames than " + juce::String ((juce::int64) fileBytes) + " bytes hold");
}

void render (juce::AudioFormatReader& reader)
{
    reader.lengthInSamples = std::min (reader.lengthInSamples, framesToRender);
    RenderPlan plan;
    plan.tailSamples = tailToRender;
    renderIntoMemory (reader, plan);
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    startJuce();
    plugin();
    scratchFolder ("orrelin-fuzz-sound-files");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const auto input = scratchFolder().getChildFile ("input" + extensionFor (data, size));
    if (! input.replaceWithData (data, size))
        finding ("cannot write the input into " + scratchFolder().getFullPathName());

    std::unique_ptr<juce::AudioFormatReader> reader;
    std::string message;
    const int exitCode = exitCodeOf ([&] { reader = openInput (input); }, message);
    input.deleteFile();

    if (exitCode != success)
    {
        checkRefusal (exitCode, message, "orrelin-render: ");
        return 0;
    }

    checkSound (*reader, size);
    if (exitCodeOf ([&] { render (*reader); }, message) != success)
        finding ("a sound that was read failed to render: " + juce::String (message).quoted());
    return 0;
}
