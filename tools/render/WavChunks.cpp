/*
 * Reads the header of a RIFF or RF64 WAVE file by walking its chunks, checks every format field
 * against what this tool and the plug-in accept, and bounds the audio's length by the bytes the
 * file really holds. readWavLayout fills a WavLayout from the fmt, ds64 and data chunks.
 * createWavReader then hands JUCE's WAV reader a CheckedWavStream: a fresh header written by
 * plainHeader from that layout, followed by the file's audio bytes. JUCE therefore never reads the
 * file's own size fields. The check functions are shared with other readers through the header.
 */
#include "WavChunks.h"

#include "Failure.h"
#include "NumberText.h"

#include <algorithm>
#include <cstring>

namespace orrelin::render
{
namespace
{
constexpr double lowestSampleRate = 8000.0;
constexpr double highestSampleRate = 768000.0;
constexpr juce::uint32 lengthLeftOpen = 0xffffffff; // what a recorder writes before it knows the length

constexpr int pcmTag = 1;
constexpr int floatTag = 3;
constexpr int extensibleTag = 0xfffe;
// The extensible format's sub-format: the codec tag in its first two bytes, then these.
constexpr unsigned char subFormatTail[14] = { 0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                              0x00, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71 };

juce::uint16 le16 (const unsigned char* bytes) { return juce::ByteOrder::littleEndianShort (bytes); }
juce::uint32 le32 (const unsigned char* bytes) { return juce::ByteOrder::littleEndianInt (bytes); }
juce::uint64 le64 (const unsigned char* bytes) { return juce::ByteOrder::littleEndianInt64 (bytes); }

// A short read counts as failure, so the caller never works on a partly filled buffer.
bool readExactly (juce::InputStream& file, void* destination, int numBytes)
{
    return file.read (destination, numBytes) == numBytes;
}

bool isChunk (const unsigned char* id, const char* name) { return std::memcmp (id, name, 4) == 0; }

// A chunk id as text fit for a message, whatever its bytes.
juce::String chunkName (const unsigned char* id)
{
    juce::String text;
    for (int i = 0; i < 4; ++i)
        text += juce::CharacterFunctions::isPrintable ((juce::juce_wchar) id[i]) ? (char) id[i] : '?';
    return text.quoted ('\'');
}

[[noreturn]] void refuse (const juce::String& name, const juce::String& why)
{
    fail (unusableInput, name + " " + why);
}

juce::String secondsOf (juce::int64 bytes, const WavLayout& layout)
{
    // Whole frames only: for 44 100 Hz stereo 16-bit, 4 000 003 bytes are 1 000 000 frames,
    // printed as about 22.68 s.
    return formatNumber ((double) (bytes / layout.bytesPerFrame()) / layout.sampleRate) + " s";
}

// The format chunk's fields that decide how to read the audio, checked.
void readFormat (juce::InputStream& file, juce::uint32 size, const juce::String& name, WavLayout& layout)
{
    // At most 40 bytes are read even from a longer chunk; the walk re-seeks to the next chunk by
    // position, so any unread rest is skipped.
    unsigned char bytes[40] = {};
    if (size < 16 || ! readExactly (file, bytes, (int) std::min<juce::uint32> (size, sizeof (bytes))))
        refuse (name, "has a format chunk too short to describe its sound");

    int tag = le16 (bytes);
    layout.numChannels = le16 (bytes + 2);
    const auto sampleRate = le32 (bytes + 4);
    const int blockAlign = le16 (bytes + 12);
    layout.bitsPerSample = le16 (bytes + 14);

    // The extensible format's real codec tag is taken from its sub-format only when the chunk is
    // long enough and the rest of the sub-format matches; otherwise 0xfffe stays and is refused
    // below.
    if (tag == extensibleTag && size >= 40 && std::memcmp (bytes + 26, subFormatTail, sizeof (subFormatTail)) == 0)
        tag = le16 (bytes + 24);

    if (tag != pcmTag && tag != floatTag)
        refuse (name, "uses a codec this tool does not read (format tag 0x" + juce::String::toHexString (tag)
                          + "); it reads integer PCM and 32-bit float WAV");
    layout.floatingPoint = tag == floatTag;

    checkChannelCount (layout.numChannels, name);

    checkSampleSize (layout.bitsPerSample, layout.floatingPoint, name, "WAV");

    // Stereo 24-bit needs a block alignment of 6; any other value is refused rather than trusted.
    if (blockAlign != layout.bytesPerFrame())
        refuse (name, "gives a frame size (block alignment) of " + juce::String (blockAlign) + " bytes where "
                          + juce::String (layout.numChannels) + " channels of " + juce::String (layout.bitsPerSample)
                          + " bits take " + juce::String (layout.bytesPerFrame()));

    checkSampleRate ((double) sampleRate, name);
    layout.sampleRate = (double) sampleRate;
}

// The audio's length: what the header claims, but never more than the file holds.
void measureData (juce::uint64 claim, bool claimLeftOpen, juce::int64 fileLength, WavLayout& layout)
{
    // Clamped at zero so that a data chunk starting past the end yields no bytes instead of a
    // wrapped unsigned count.
    const auto available = (juce::uint64) std::max<juce::int64> (fileLength - layout.dataStart, 0);

    juce::uint64 bytes = claim;
    // A length left open takes everything up to the file's end, and the warning says how much that
    // is.
    if (claimLeftOpen)
    {
        bytes = available;
        layout.warning = "gives no length for its audio, as a recording left unfinished does; rendering the "
                         + secondsOf ((juce::int64) bytes, layout) + " it holds";
    }
    else if (claim > available)
    {
        bytes = available;
        // The claim is capped at 2^62 before the signed conversion, so a huge claim still prints
        // as a positive length.
        layout.warning = "claims " + secondsOf ((juce::int64) std::min<juce::uint64> (claim, (juce::uint64) 1 << 62), layout)
                         + " of audio but holds " + secondsOf ((juce::int64) bytes, layout)
                         + ", as a file cut short does; rendering what it holds";
    }

    // Rounds down to whole frames: 1003 bytes of stereo 16-bit (4-byte frames) become 1000.
    layout.dataBytes = (juce::int64) (bytes - bytes % (juce::uint64) layout.bytesPerFrame());
}

void writeLe16 (juce::MemoryOutputStream& out, int value) { out.writeShort ((short) value); }
void writeLe32 (juce::MemoryOutputStream& out, juce::uint32 value) { out.writeInt ((int) value); }

// A header holding nothing but the layout: RIFF when the sizes fit 32 bits, RF64 otherwise.
juce::MemoryBlock plainHeader (const WavLayout& layout)
{
    // Data this large gets an RF64 header, whose 32-bit size fields are left open and whose real
    // sizes go into ds64.
    constexpr juce::int64 riffLimit = 0xffffffffll - 100;
    const bool large = layout.dataBytes > riffLimit;

    juce::MemoryOutputStream out;
    // The "WAVE" id, the fmt chunk's 8-byte header and 16-byte body, and the data chunk's 8-byte
    // header: 36 bytes, so 4000 bytes of audio give a RIFF size of 4036 and a 44-byte header.
    const int formatAndDataHeaders = 4 + 8 + 16 + 8;
    const int ds64Chunk = 8 + 28;
    if (large)
    {
        out.write ("RF64", 4);
        writeLe32 (out, lengthLeftOpen);
        out.write ("WAVE", 4);
        out.write ("ds64", 4);
        writeLe32 (out, 28);
        // The RIFF size counts everything after its own field: the 36 bytes above, the 36-byte
        // ds64 chunk and the audio.
        out.writeInt64 (formatAndDataHeaders + ds64Chunk + layout.dataBytes);
        out.writeInt64 (layout.dataBytes);
        // The ds64 body holds the RIFF size, the data size, the frame count and a table length of
        // zero, 28 bytes in all.
        out.writeInt64 (layout.dataBytes / layout.bytesPerFrame());
        writeLe32 (out, 0);
    }
    else
    {
        out.write ("RIFF", 4);
        writeLe32 (out, (juce::uint32) (formatAndDataHeaders + layout.dataBytes));
        out.write ("WAVE", 4);
    }

    out.write ("fmt ", 4);
    writeLe32 (out, 16);
    writeLe16 (out, layout.floatingPoint ? floatTag : pcmTag);
    writeLe16 (out, layout.numChannels);
    writeLe32 (out, (juce::uint32) layout.sampleRate);
    // Byte rate: 48 000 Hz with 4-byte frames gives 192 000.
    writeLe32 (out, (juce::uint32) layout.sampleRate * (juce::uint32) layout.bytesPerFrame());
    writeLe16 (out, layout.bytesPerFrame());
    writeLe16 (out, layout.bitsPerSample);
    out.write ("data", 4);
    writeLe32 (out, large ? lengthLeftOpen : (juce::uint32) layout.dataBytes);
    return out.getMemoryBlock();
}

// The plain header followed by the audio bytes of the file, and nothing else.
class CheckedWavStream final : public juce::InputStream
{
public:
    // The stream's length is the header plus exactly the checked data bytes, so reads stop where
    // the layout says the audio ends.
    CheckedWavStream (juce::MemoryBlock headerToShow, std::unique_ptr<juce::InputStream> fileToRead,
                      juce::int64 dataStartInFile, juce::int64 dataBytes)
        : header (std::move (headerToShow)), file (std::move (fileToRead)), dataStart (dataStartInFile),
          totalLength ((juce::int64) header.getSize() + dataBytes)
    {
    }

    juce::int64 getTotalLength() override { return totalLength; }
    bool isExhausted() override { return position >= totalLength; }
    juce::int64 getPosition() override { return position; }

    // Any position is accepted and clamped into the stream; reading past the end then returns
    // nothing.
    bool setPosition (juce::int64 newPosition) override
    {
        position = juce::jlimit ((juce::int64) 0, totalLength, newPosition);
        return true;
    }

    int read (void* destination, int maxBytes) override
    {
        auto* out = static_cast<char*> (destination);
        const auto headerSize = (juce::int64) header.getSize();
        int done = 0;

        // Bytes come from the header first, then from the file in the same call: with a 44-byte
        // header, position 40 and 10 bytes asked for, 4 come from the header and 6 from the file
        // at dataStart.
        if (position < headerSize && maxBytes > 0)
        {
            const int fromHeader = (int) std::min<juce::int64> (maxBytes, headerSize - position);
            std::memcpy (out, static_cast<const char*> (header.getData()) + position, (size_t) fromHeader);
            position += fromHeader;
            done += fromHeader;
        }

        const int fromFile = (int) std::min<juce::int64> (maxBytes - done, totalLength - position);
        // The file is sought before every read, mapping the stream's position past the header onto
        // dataStart.
        if (fromFile > 0 && file->setPosition (dataStart + position - headerSize))
        {
            // A negative count from the file counts as nothing read.
            const int got = std::max (file->read (out + done, fromFile), 0);
            position += got;
            done += got;
        }
        return done;
    }

private:
    juce::MemoryBlock header;
    std::unique_ptr<juce::InputStream> file;
    juce::int64 dataStart;
    juce::int64 totalLength;
    juce::int64 position = 0;
};
} // namespace

void checkSampleRate (double sampleRate, const juce::String& name)
{
    if (! (sampleRate >= lowestSampleRate && sampleRate <= highestSampleRate))
        refuse (name, "has a sample rate of " + formatNumber (sampleRate)
                          + " Hz; Orrelin takes 8 kHz to 768 kHz");
}

void checkSampleSize (juce::int64 bitsPerSample, bool floatingPoint, const juce::String& name,
                      const juce::String& format)
{
    const bool readable = floatingPoint ? bitsPerSample == 32
                                        : (bitsPerSample == 8 || bitsPerSample == 16 || bitsPerSample == 24
                                           || bitsPerSample == 32);
    if (! readable)
        refuse (name, "has " + juce::String (bitsPerSample) + "-bit " + (floatingPoint ? "float" : "integer")
                          + " samples; this tool reads 8, 16, 24 or 32-bit integer and 32-bit float " + format);
}

void checkChannelCount (juce::int64 numChannels, const juce::String& name)
{
    if (numChannels < 1)
        refuse (name, "has no channels");
    if (numChannels > 2)
        refuse (name, "has " + juce::String (numChannels) + " channels; Orrelin takes mono or stereo");
}

std::optional<WavLayout> readWavLayout (juce::InputStream& file, const juce::String& name)
{
    unsigned char riff[12];
    // A stream that is not a RIFF or RF64 WAVE yields nothing, leaving the caller free to try
    // other formats.
    if (! file.setPosition (0) || ! readExactly (file, riff, 12) || ! isChunk (riff + 8, "WAVE"))
        return std::nullopt;
    const bool rf64 = isChunk (riff, "RF64");
    if (! rf64 && ! isChunk (riff, "RIFF"))
        return std::nullopt;

    const auto fileLength = file.getTotalLength();
    WavLayout layout;
    bool haveFormat = false;
    juce::uint64 rf64DataBytes = 0;

    // Every step moves at least 8 bytes on, so the walk ends at the file's end.
    for (juce::int64 position = 12; position + 8 <= fileLength;)
    {
        unsigned char chunk[8];
        if (! file.setPosition (position) || ! readExactly (file, chunk, 8))
            break;
        const auto size = le32 (chunk + 4);
        const auto body = position + 8;

        if (isChunk (chunk, "data"))
        {
            if (! haveFormat)
                refuse (name, "has no format chunk before its audio");
            layout.dataStart = body;
            // In RF64 a data size of 0xffffffff defers to the ds64 chunk; in plain RIFF that
            // value, or a claim of zero, means the length was left open.
            const bool sizeInDs64 = rf64 && size == lengthLeftOpen;
            const auto claim = sizeInDs64 ? rf64DataBytes : (juce::uint64) size;
            measureData (claim, claim == 0 || (! rf64 && size == lengthLeftOpen), fileLength, layout);
            return layout;
        }

        // Only checked for chunks other than data, whose length measureData bounds by the file
        // instead.
        if (body + (juce::int64) size > fileLength)
            refuse (name, "has a " + chunkName (chunk) + " chunk claiming " + juce::String ((juce::int64) size)
                              + " bytes, past the end of the file");

        if (isChunk (chunk, "fmt "))
        {
            readFormat (file, size, name, layout);
            haveFormat = true;
        }
        else if (rf64 && isChunk (chunk, "ds64") && size >= 16)
        {
            unsigned char sizes[16];
            if (readExactly (file, sizes, 16))
                rf64DataBytes = le64 (sizes + 8);
        }

        // Chunks are padded to an even length: a 13-byte chunk at 12 moves the walk to 12 + 8 + 13
        // + 1 = 34.
        position = body + (juce::int64) size + (size & 1);
    }

    // Reached when the walk ends without a data chunk, including when a chunk header cannot be
    // read.
    refuse (name, haveFormat ? "has no audio data chunk" : "has no format chunk");
}

std::unique_ptr<juce::AudioFormatReader> createWavReader (std::unique_ptr<juce::InputStream> file,
                                                          const WavLayout& layout)
{
    // The reader owns the stream, and deletes it when it cannot read it either.
    std::unique_ptr<juce::AudioFormatReader> reader (juce::WavAudioFormat().createReaderFor (
        new CheckedWavStream (plainHeader (layout), std::move (file), layout.dataStart, layout.dataBytes), true));
    return reader;
}
} // namespace orrelin::render
