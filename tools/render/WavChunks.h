#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>
#include <optional>

namespace orrelin::render
{
// A WAV file's sound as its chunks describe it, checked against the bytes the
// file really holds.
struct WavLayout
{
    bool floatingPoint = false;
    int numChannels = 0;
    double sampleRate = 0.0;
    int bitsPerSample = 0;
    juce::int64 dataStart = 0;
    juce::int64 dataBytes = 0; // whole frames the file holds, never more than the header claims
    juce::String warning;      // why the length differs from the header's claim; empty when it does not

    int bytesPerFrame() const { return numChannels * bitsPerSample / 8; }
};

// Walks the chunks of a RIFF or RF64 WAVE file without trusting any size field
// beyond the file's end. Nothing when the bytes are no WAVE file at all; fails
// with unusableInput when they are one whose header makes no sense (no format or
// data chunk, no channels, an unknown codec or sample size, a frame size that
// does not match, a chunk running past the end, a rate Orrelin does not serve).
std::optional<WavLayout> readWavLayout (juce::InputStream& file, const juce::String& name);

// A reader of exactly the frames `layout` holds. JUCE's WAV reader trusts every
// size field it meets, so it sees a plain header written from the checked layout,
// followed by the file's audio bytes, and never the file's own chunks.
std::unique_ptr<juce::AudioFormatReader> createWavReader (std::unique_ptr<juce::InputStream> file,
                                                          const WavLayout& layout);

// Fail with unusableInput unless the sound is one the plug-in serves: 8 kHz to
// 768 kHz, mono or stereo.
void checkSampleRate (double sampleRate, const juce::String& name);
void checkChannelCount (juce::int64 numChannels, const juce::String& name);

// Fails with unusableInput unless JUCE's WAV and AIFF readers convert samples of
// this size: others they leave unwritten, or divide by a frame of zero bytes.
void checkSampleSize (juce::int64 bitsPerSample, bool floatingPoint, const juce::String& name,
                      const juce::String& format);
} // namespace orrelin::render
