#include "AudioFiles.h"

#include "Failure.h"
#include "NumberText.h"

namespace orrelin::render
{
namespace
{
constexpr int defaultFlacCompression = 5;
} // namespace

juce::String OutputFormat::describe() const
{
    if (flac)
        return juce::String (bitDepth) + "-bit FLAC";
    return bitDepth == 32 ? juce::String ("32-bit float WAV") : juce::String (bitDepth) + "-bit WAV";
}

OutputFormat chooseOutputFormat (const juce::File& output, std::optional<int> bitDepth)
{
    OutputFormat format;

    if (output.hasFileExtension ("flac"))
    {
        format.flac = true;
        format.bitDepth = bitDepth.value_or (24);
        if (format.bitDepth == 32)
            fail (badUsage, "FLAC holds 16 or 24 bits; use a .wav OUTPUT for 32-bit float");
        return format;
    }

    if (! output.hasFileExtension ("wav"))
        fail (badUsage, "OUTPUT " + output.getFileName().quoted() + " must end in .wav or .flac");

    format.bitDepth = bitDepth.value_or (32);
    return format;
}

std::unique_ptr<juce::AudioFormatReader> openInput (const juce::File& input)
{
    const auto name = input.getFullPathName().quoted();

    if (input.isDirectory())
        fail (unusableInput, name + " is a folder, not a sound file");
    if (! input.existsAsFile())
        fail (unusableInput, "cannot find the input " + name);
    if (! input.hasReadAccess())
        fail (unusableInput, "cannot read the input " + name);

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();

    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (input));
    if (reader == nullptr)
        fail (unusableInput, name + " is not a sound file this tool reads (WAV, AIFF, FLAC or Ogg Vorbis)");

    if (reader->numChannels != 1 && reader->numChannels != 2)
        fail (unusableInput, name + " has " + juce::String (reader->numChannels)
                                 + " channels; Orrelin takes mono or stereo");

    if (reader->sampleRate <= 0.0)
        fail (unusableInput, name + " gives no sample rate");

    return reader;
}

std::unique_ptr<juce::AudioFormatWriter> createWriter (std::unique_ptr<juce::OutputStream> stream,
                                                       const OutputFormat& format, double sampleRate,
                                                       int numChannels)
{
    std::unique_ptr<juce::AudioFormat> audioFormat;
    if (format.flac)
        audioFormat = std::make_unique<juce::FlacAudioFormat>();
    else
        audioFormat = std::make_unique<juce::WavAudioFormat>();

    std::unique_ptr<juce::AudioFormatWriter> writer (audioFormat->createWriterFor (
        stream.get(), sampleRate, (unsigned int) numChannels, format.bitDepth, {},
        format.flac ? defaultFlacCompression : 0));

    if (writer == nullptr)
        fail (outputRefused, "cannot write " + format.describe() + " at " + formatNumber (sampleRate) + " Hz");

    stream.release(); // the writer owns it now
    return writer;
}
} // namespace orrelin::render
