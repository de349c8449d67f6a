#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

namespace orrelin::test
{
struct Sound
{
    juce::AudioBuffer<float> audio;
    double sampleRate = 0.0;
    int bitDepth = 0;
    bool read = false;
};

// The whole file, or a Sound with `read` false when JUCE cannot read it.
Sound readSound (const juce::File& file);

// Writes WAV or AIFF (32-bit float or 24-bit), FLAC (24-bit) or Ogg Vorbis, by the
// file's extension.
bool writeSound (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate);

// 16-bit PCM behind the plainest WAV header there is (44 bytes), so that each of
// its fields sits at a known offset.
juce::MemoryBlock plainWav (const juce::AudioBuffer<float>& audio, double sampleRate);

// A reader of silence in 32-bit float, as long as asked, reading no file.
std::unique_ptr<juce::AudioFormatReader> silentInput (int numChannels, juce::int64 numSamples, double sampleRate);

// The rate of the inputs the renderer's tests write.
inline constexpr double inputRate = 48000.0;

// A deterministic phrase for comparisons: a decaying tone over quiet noise,
// different on each channel, peaking well below the output ceiling.
juce::AudioBuffer<float> testPhrase (int numChannels, int numSamples, double sampleRate);

// The largest absolute difference from `startSample` on; infinite when the
// shapes differ.
float largestDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, int startSample = 0);
} // namespace orrelin::test
