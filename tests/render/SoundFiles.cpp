/*
 * Reads any basic audio format into a float buffer, writes one chosen by file extension, and
 * builds a minimal 16-bit WAV byte by byte. It also offers a reader that yields silence without a
 * file, a fixed test signal and a sample-wise comparison. readSound and writeSound go through
 * JUCE's format classes, while plainWav lays out every header field itself.
 */
#include "SoundFiles.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <random>

namespace orrelin::test
{
namespace
{
// Every read yields zeros, whatever the stream position. With float data flagged, the all-zero bit
// pattern in each int slot also reads as 0.0f.
class SilentReader final : public juce::AudioFormatReader
{
public:
    SilentReader (int numChannelsToRead, juce::int64 numSamples, double rate) : AudioFormatReader (nullptr, "Silence")
    {
        sampleRate = rate;
        lengthInSamples = numSamples;
        numChannels = (unsigned int) numChannelsToRead;
        bitsPerSample = 32;
        usesFloatingPointData = true;
    }

    bool readSamples (int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer, juce::int64,
                      int numSamples) override
    {
        for (int channel = 0; channel < numDestChannels; ++channel)
            if (destChannels[channel] != nullptr)
                std::memset (destChannels[channel] + startOffsetInDestBuffer, 0, sizeof (int) * (size_t) numSamples);
        return true;
    }
};
} // namespace

std::unique_ptr<juce::AudioFormatReader> silentInput (int numChannels, juce::int64 numSamples, double sampleRate)
{
    return std::make_unique<SilentReader> (numChannels, numSamples, sampleRate);
}

Sound readSound (const juce::File& file)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));

    Sound sound;
    if (reader == nullptr)
        return sound;

    // The buffer is sized from the reader's own length, so the whole file is read in one call.
    // `read` records whether that call succeeded.
    sound.audio.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);
    sound.sampleRate = reader->sampleRate;
    sound.bitDepth = (int) reader->bitsPerSample;
    sound.read = reader->read (&sound.audio, 0, (int) reader->lengthInSamples, 0, true, true);
    return sound;
}

bool writeSound (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate)
{
    std::unique_ptr<juce::AudioFormat> format;
    int bitDepth = 32;

    if (file.hasFileExtension ("aiff"))
    {
        format = std::make_unique<juce::AiffAudioFormat>();
        bitDepth = 24;
    }
    else if (file.hasFileExtension ("flac"))
    {
        format = std::make_unique<juce::FlacAudioFormat>();
        bitDepth = 24;
    }
    else if (file.hasFileExtension ("ogg"))
    {
        format = std::make_unique<juce::OggVorbisAudioFormat>();
        bitDepth = 16;
    }
    else
    {
        format = std::make_unique<juce::WavAudioFormat>();
    }

    // JUCE's file output stream appends to an existing file, so the old file is deleted first.
    file.deleteFile();
    auto stream = file.createOutputStream();
    if (stream == nullptr)
        return false;

    std::unique_ptr<juce::AudioFormatWriter> writer (
        format->createWriterFor (stream.get(), sampleRate, (unsigned int) audio.getNumChannels(), bitDepth, {}, 0));
    if (writer == nullptr)
        return false;
    // The writer takes the stream only once it exists, so the unique_ptr gives it up here and not
    // before.
    stream.release();
    return writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
}

juce::MemoryBlock plainWav (const juce::AudioBuffer<float>& audio, double sampleRate)
{
    const int numChannels = audio.getNumChannels();
    const int numFrames = audio.getNumSamples();
    const int bytesPerFrame = 2 * numChannels;

    juce::MemoryOutputStream out;
    out.write ("RIFF", 4);
    // The RIFF size counts everything after its own 8 bytes: 36 header bytes plus the data. For
    // example, 100 stereo frames give 36 + 400 = 436.
    out.writeInt (36 + numFrames * bytesPerFrame);
    out.write ("WAVEfmt ", 8);
    out.writeInt (16);
    out.writeShort (1); // integer PCM
    out.writeShort ((short) numChannels);
    out.writeInt ((int) sampleRate);
    // The byte rate is the sample rate times the frame size: 48000 Hz stereo gives 192000.
    out.writeInt ((int) sampleRate * bytesPerFrame);
    out.writeShort ((short) bytesPerFrame);
    out.writeShort (16);
    out.write ("data", 4);
    out.writeInt (numFrames * bytesPerFrame);
    for (int i = 0; i < numFrames; ++i)
        for (int channel = 0; channel < numChannels; ++channel)
            out.writeShort ((short) juce::roundToInt (juce::jlimit (-1.0f, 1.0f, audio.getSample (channel, i)) * 32767.0f));
    return out.getMemoryBlock();
}

juce::AudioBuffer<float> testPhrase (int numChannels, int numSamples, double sampleRate)
{
    juce::AudioBuffer<float> audio (numChannels, numSamples);
    // The fixed seed makes every call give the same samples. The generator runs on across
    // channels, so each channel gets different noise.
    std::mt19937 generator (7);
    std::uniform_real_distribution<float> noise (-0.05f, 0.05f);

    for (int channel = 0; channel < numChannels; ++channel)
    {
        const double frequency = 220.0 * (1.0 + 0.5 * channel);
        for (int i = 0; i < numSamples; ++i)
        {
            const double t = i / sampleRate;
            // The envelope exp(-3t) falls to about 0.05 after one second. Tone peaks stay at most
            // 0.4, so with noise every sample stays within ±0.45.
            const auto tone = 0.4 * std::exp (-3.0 * t) * std::sin (2.0 * juce::MathConstants<double>::pi * frequency * t);
            audio.setSample (channel, i, (float) tone + noise (generator));
        }
    }
    return audio;
}

float largestDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, int startSample)
{
    if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
        return std::numeric_limits<float>::infinity();

    float largest = 0.0f;
    // A startSample at or past the end leaves the result at 0.
    for (int channel = 0; channel < a.getNumChannels(); ++channel)
        for (int i = startSample; i < a.getNumSamples(); ++i)
            largest = std::max (largest, std::abs (a.getSample (channel, i) - b.getSample (channel, i)));
    return largest;
}
} // namespace orrelin::test
