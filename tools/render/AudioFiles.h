#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>
#include <optional>

namespace orrelin::render
{
// What the output file will hold, decided by its extension and --bits.
struct OutputFormat
{
    bool flac = false;
    int bitDepth = 32; // 32 is floating point, WAV only

    juce::String describe() const;

    // The most bytes a file of this many frames takes (FLAC: as if nothing compressed).
    juce::int64 largestSize (juce::int64 numFrames, int numChannels) const;
};

// WAV (32-bit float unless asked otherwise) or FLAC (24-bit unless asked
// otherwise); any other extension, or FLAC at 32 bits, fails with badUsage.
OutputFormat chooseOutputFormat (const juce::File& output, std::optional<int> bitDepth);

// A reader for a mono or stereo sound in any format JUCE reads here; fails with
// unusableInput otherwise.
std::unique_ptr<juce::AudioFormatReader> openInput (const juce::File& input);

// A writer into the given stream, which it then owns; fails with outputRefused.
std::unique_ptr<juce::AudioFormatWriter> createWriter (std::unique_ptr<juce::OutputStream> stream,
                                                       const OutputFormat& format, double sampleRate,
                                                       int numChannels);
} // namespace orrelin::render
