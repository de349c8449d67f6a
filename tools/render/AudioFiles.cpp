#include "AudioFiles.h"

#include "Failure.h"
#include "NumberText.h"
#include "WavChunks.h"

#include <algorithm>
#include <iostream>
#include <limits>

namespace orrelin::render
{
namespace
{
constexpr int defaultFlacCompression = 5;
// The least an AIFF file holds besides its audio: the FORM, COMM and SSND headers.
constexpr juce::int64 smallestAiffHeader = 54;

void warnAbout (const juce::String& name, const juce::String& warning)
{
    if (warning.isNotEmpty())
        std::cerr << "orrelin-render: warning: " << name << " " << warning << std::endl;
}

// JUCE's AIFF reader takes any sample size and believes the header's length.
// Checked here before it reads a sample: uncompressed audio cannot be longer than
// the file's bytes allow. (Compressed formats give no such bound.)
void checkAiff (juce::AudioFormatReader& reader, juce::int64 fileBytes, const juce::String& name)
{
    if (reader.getFormatName() != juce::AiffAudioFormat().getFormatName())
        return;
    checkSampleSize (reader.bitsPerSample, reader.usesFloatingPointData, name, "AIFF");

    const auto bytesPerFrame = (juce::int64) reader.numChannels * (juce::int64) (reader.bitsPerSample / 8);

    const auto framesHeld = std::max<juce::int64> (fileBytes - smallestAiffHeader, 0) / bytesPerFrame;
    if (reader.lengthInSamples > framesHeld)
    {
        warnAbout (name, "claims " + formatNumber ((double) reader.lengthInSamples / reader.sampleRate)
                             + " s of audio but holds at most " + formatNumber ((double) framesHeld / reader.sampleRate)
                             + " s, as a file cut short does; rendering what it holds");
        reader.lengthInSamples = framesHeld;
    }
}
int chunkId (const char* id) { return (int) juce::ByteOrder::littleEndianInt (id); }

bool isUtf8 (const juce::MemoryBlock& text)
{
    return text.isEmpty() || juce::CharPointer_UTF8::isValidString (static_cast<const char*> (text.getData()), (int) text.getSize());
}

// Reads a text as JUCE's AIFF reader does, at most `length` bytes, fewer at the end of the file.
juce::MemoryBlock readText (juce::InputStream& in, int length)
{
    juce::MemoryBlock text;
    in.readIntoMemoryBlock (text, length);
    return text;
}

// Every run of bytes between zero bytes is UTF-8.
bool isUtf8BetweenZeros (const juce::MemoryBlock& text)
{
    const auto* bytes = static_cast<const char*> (text.getData());
    const auto* end = bytes + text.getSize();
    for (auto* piece = bytes; piece < end;)
    {
        const auto* pieceEnd = std::find (piece, end, '\0');
        if (! juce::CharPointer_UTF8::isValidString (piece, (int) (pieceEnd - piece)))
            return false;
        piece = pieceEnd + 1;
    }
    return true;
}

// JUCE reads a category chunk after 4 bytes as tags in fields of 50 or 118 bytes,
// and decodes each from its start to the chunk's end unchecked. Its test for a tag
// reads three bytes wherever it looks, past the end too unless the last two bytes
// are zeros, as the padding of a real field is; a length under 4 would read the
// rest of the file.
bool categoryTextIsUtf8 (juce::InputStream& in, juce::uint32 length)
{
    if (length < 4)
        return false;
    in.skipNextBytes (4);
    const auto text = readText (in, (int) std::min<juce::uint32> (length - 4, (juce::uint32) std::numeric_limits<int>::max()));
    const auto size = text.getSize();
    const auto* bytes = static_cast<const char*> (text.getData());
    const bool endsInZeros = size == 0 || (size >= 2 && bytes[size - 1] == 0 && bytes[size - 2] == 0);
    return endsInZeros && isUtf8BetweenZeros (text);
}

// JUCE's AIFF reader decodes the texts of marker, comment and category chunks as
// UTF-8 without checking them, and may read past a text that ends inside a
// character. This walks the chunks as that reader does and says whether every
// such text is UTF-8.
bool aiffTextsAreUtf8 (juce::InputStream& in)
{
    if (in.readInt() != chunkId ("FORM"))
        return true;
    const auto formEnd = in.getPosition() + (juce::uint32) in.readIntBigEndian();
    const auto formType = in.readInt();
    if (formType != chunkId ("AIFF") && formType != chunkId ("AIFC"))
        return true;

    while (in.getPosition() < formEnd && ! in.isExhausted())
    {
        const auto type = in.readInt();
        const auto length = (juce::uint32) in.readIntBigEndian();
        const auto chunkEnd = in.getPosition() + length;
        if (type == chunkId ("cate") && ! categoryTextIsUtf8 (in, length))
            return false;
        if (type == chunkId ("MARK"))
        {
            for (int marker = (juce::uint16) in.readShortBigEndian(); --marker >= 0 && ! in.isExhausted();)
            {
                in.skipNextBytes (6); // id and position
                const int length = (juce::uint8) in.readByte();
                if (! isUtf8 (readText (in, length)))
                    return false;
                if ((length & 1) == 0)
                    in.readByte();
            }
        }
        else if (type == chunkId ("COMT"))
        {
            for (int comment = (juce::uint16) in.readShortBigEndian(); --comment >= 0 && ! in.isExhausted();)
            {
                in.skipNextBytes (6); // time stamp and marker id
                const int length = (juce::uint16) in.readShortBigEndian();
                if (! isUtf8 (readText (in, length + (length & 1))))
                    return false;
            }
        }
        in.setPosition (chunkEnd + (chunkEnd & 1));
    }
    return true;
}
} // namespace

juce::String OutputFormat::describe() const
{
    if (flac)
        return juce::String (bitDepth) + "-bit FLAC";
    return bitDepth == 32 ? juce::String ("32-bit float WAV") : juce::String (bitDepth) + "-bit WAV";
}

juce::int64 OutputFormat::largestSize (juce::int64 numFrames, int numChannels) const
{
    // Headers, and FLAC's frame headers on audio it cannot compress, stay within this.
    constexpr juce::int64 overhead = 1 << 16;
    const auto audioBytes = numFrames * numChannels * (bitDepth / 8);
    return audioBytes + (flac ? audioBytes / 32 : 0) + overhead;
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

    std::unique_ptr<juce::InputStream> stream = input.createInputStream();
    if (! input.hasReadAccess() || stream == nullptr)
        fail (unusableInput, "cannot read the input " + name);

    std::unique_ptr<juce::AudioFormatReader> reader;
    if (const auto layout = readWavLayout (*stream, name))
    {
        warnAbout (name, layout->warning);
        reader = createWavReader (std::move (stream), *layout);
    }
    else
    {
        if (auto aiff = input.createInputStream(); aiff != nullptr && ! aiffTextsAreUtf8 (*aiff))
            fail (unusableInput, name + " has a marker, comment or category whose text is not UTF-8; this tool does not read it");
        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        reader.reset (formats.createReaderFor (input));
    }

    if (reader == nullptr)
        fail (unusableInput, name + " is not a sound file this tool reads (WAV, AIFF, FLAC or Ogg Vorbis)");

    checkChannelCount ((juce::int64) reader->numChannels, name);
    checkSampleRate (reader->sampleRate, name);
    if (reader->lengthInSamples < 0)
        fail (unusableInput, name + " gives a negative length");
    checkAiff (*reader, input.getSize(), name);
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
