// Sound files whose headers lie, as truncated files and unfinished recordings do,
// and MIDI files that are damaged or made to harm: each one made from a good file
// by a single edit. The renderer must render what the file really holds, or refuse
// it with a clear message; never believe a header into hours of silence or
// gigabytes of memory, and never leave a file behind.

#include "FolderContents.h"
#include "MidiFileBytes.h"
#include "RendererProcess.h"
#include "SoundFiles.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <optional>
#include <vector>
#include <unistd.h>

namespace orrelin::test
{
namespace
{
constexpr int inputFrames = 24000; // 0.5 s
constexpr int bytesPerFrame = 4;   // 16-bit stereo
constexpr int tailFrames = 96000;  // the plug-in's 2 s tail
constexpr int headerBytes = 44;
// Half of the file: the header and half the audio, less half the header.
constexpr int framesInHalf = ((headerBytes + inputFrames * bytesPerFrame) / 2 - headerBytes) / bytesPerFrame;
// Far above a render's real needs (tens of MB, a few hundred under AddressSanitizer),
// far below what believing these headers used to take (gigabytes).
constexpr long memoryLimitKiB = 512 * 1024;

// The canonical WAV header's fields, by their byte offsets.
enum WavField
{
    riffSize = 4, formatId = 12, formatSize = 16, formatTag = 20, channelCount = 22, sampleRate = 24, blockAlign = 32,
    bitsPerSample = 34, dataId = 36, dataSize = 40
};

// The good MIDI file's fields, by their byte offsets (see goodMidiFile()).
enum MidiField
{
    midiHeaderLength = 4, midiType = 8, trackCount = 10, division = 12, tempoLength = 25, tempoValue = 26,
    firstTrackEndLength = 32, secondTrackLength = 37, secondTrackStatus = 42, secondTrackVelocity = 44,
    secondTrackSecondDelta = 45, secondTrackEnd = 49
};

// Type 1: the tempo in track 1, a note in track 2 (on, then off by running status).
juce::MemoryBlock goodMidiFile()
{
    return standardMidiFile (1, 480, { join ({ variableLength (0), setTempo (500000), variableLength (0), endOfTrack() }),
                                       join ({ variableLength (0), { 0x90, 0x3c, 0x64 }, variableLength (480), { 0x3c, 0x00 },
                                               variableLength (0), endOfTrack() }) });
}

using Edit = std::function<void (juce::MemoryBlock&)>;

Edit setLittleEndian (WavField field, juce::uint32 value, int numBytes)
{
    return [=] (juce::MemoryBlock& bytes)
    {
        for (int i = 0; i < numBytes; ++i)
            bytes[(size_t) field + (size_t) i] = (char) ((value >> (8 * i)) & 0xff);
    };
}

Edit set32 (WavField field, juce::uint32 value) { return setLittleEndian (field, value, 4); }
Edit set16 (WavField field, juce::uint16 value) { return setLittleEndian (field, value, 2); }

// Bytes as they are, at an offset in any format.
Edit setBytes (int offset, std::vector<unsigned char> newBytes)
{
    return [=] (juce::MemoryBlock& bytes)
    {
        for (size_t i = 0; i < newBytes.size(); ++i)
            bytes[(size_t) offset + i] = (char) newBytes[i];
    };
}

Edit rename (WavField field, const char* id)
{
    return [=] (juce::MemoryBlock& bytes) { std::memcpy (static_cast<char*> (bytes.getData()) + field, id, 4); };
}

// So many more notes in the good MIDI file's second track, by running status.
Edit addNotes (int count)
{
    return [=] (juce::MemoryBlock& bytes)
    {
        // Grown by a vector: MemoryBlock::append() reallocates at every call.
        std::vector<char> notes;
        for (int i = 0; i < count; ++i)
            notes.insert (notes.end(), { 0x00, 0x3c, 0x64 });
        bytes.insert (notes.data(), notes.size(), secondTrackEnd);
        const auto length = (juce::uint32) (bytes.getSize() - secondTrackLength - 4);
        setBytes (secondTrackLength, { (unsigned char) (length >> 24), (unsigned char) (length >> 16),
                                       (unsigned char) (length >> 8), (unsigned char) length }) (bytes);
    };
}

std::vector<unsigned char> be16 (juce::uint32 v) { return { (unsigned char) (v >> 8), (unsigned char) v }; }
std::vector<unsigned char> be32 (juce::uint32 v)
{
    return { (unsigned char) (v >> 24), (unsigned char) (v >> 16), (unsigned char) (v >> 8), (unsigned char) v };
}

// Places a chunk first in an AIFF file's FORM.
void insertAiffChunk (juce::MemoryBlock& bytes, const std::vector<unsigned char>& chunk)
{
    bytes.insert (chunk.data(), chunk.size(), 12);
    setBytes (4, be32 ((juce::uint32) bytes.getSize() - 8)) (bytes);
}

// A category chunk: 4 bytes, then `text` as JUCE reads it, with `declaredLength`
// in its header when given.
Edit insertAiffCategory (std::vector<unsigned char> text, std::optional<juce::uint32> declaredLength = std::nullopt)
{
    return [=] (juce::MemoryBlock& bytes)
    {
        std::vector<unsigned char> chunk { 'c', 'a', 't', 'e' };
        const auto lengthBytes = be32 (declaredLength.value_or (4u + (juce::uint32) text.size()));
        chunk.insert (chunk.end(), lengthBytes.begin(), lengthBytes.end());
        chunk.insert (chunk.end(), 4, 0);
        chunk.insert (chunk.end(), text.begin(), text.end());
        if ((chunk.size() & 1) != 0)
            chunk.push_back (0);
        insertAiffChunk (bytes, chunk);
    };
}

// A field of a category chunk: the tag, padded with zeros to 50 bytes.
std::vector<unsigned char> categoryField (std::vector<unsigned char> tag)
{
    tag.resize (50, 0);
    return tag;
}

// A comment chunk holding one text, placed first in an AIFF file's FORM.
Edit insertAiffComment (std::vector<unsigned char> text)
{
    return [=] (juce::MemoryBlock& bytes)
    {
        const auto length = (juce::uint16) text.size();
        std::vector<unsigned char> chunk { 'C', 'O', 'M', 'T' };
        const auto append = [&chunk] (const std::vector<unsigned char>& more) { chunk.insert (chunk.end(), more.begin(), more.end()); };
        append (be32 (10u + length + (length & 1u)));
        append (be16 (1));             // one comment
        append (be32 (0));             // its time stamp
        append (be16 (0));             // no marker
        append (be16 (length));
        append (text);
        if ((length & 1) != 0)
            chunk.push_back (0);
        insertAiffChunk (bytes, chunk);
    };
}

Edit growTo (size_t numBytes)
{
    return [=] (juce::MemoryBlock& bytes) { bytes.setSize (numBytes, true); };
}

Edit cutTo (double fraction)
{
    return [=] (juce::MemoryBlock& bytes) { bytes.setSize ((size_t) ((double) bytes.getSize() * fraction)); };
}

constexpr int refused = -1;
constexpr int atMostTheGoodLength = -2;

struct DamagedCase
{
    const char* name;
    const char* goodFile;
    Edit edit;
    int exitCode;
    const char* message;
    int outputFrames; // or refused: nothing may be written
};

void PrintTo (const DamagedCase& row, std::ostream* out) { *out << row.name; }

const std::vector<DamagedCase>& damagedCases()
{
    static const std::vector<DamagedCase> cases {
        // What a file holds is rendered, whatever its header claims.
        { "DataSizeTooLarge", "good.wav", set32 (dataSize, 4294924424u),
          0, "as a file cut short does; rendering what it holds", inputFrames + tailFrames },
        { "DataSizeLeftOpen", "good.wav", set32 (dataSize, 0xffffffffu),
          0, "gives no length for its audio, as a recording left unfinished does", inputFrames + tailFrames },
        { "DataSizeOfZero", "good.wav", set32 (dataSize, 0),
          0, "gives no length for its audio", inputFrames + tailFrames },
        { "TruncatedWav", "good.wav", cutTo (0.5),
          0, "claims 0.5 s of audio but holds 0.2499 s", framesInHalf + tailFrames },
        { "RiffSizeTooLarge", "good.wav", set32 (riffSize, 0xfffffff0u), 0, "wrote", inputFrames + tailFrames },
        // 24-bit stereo behind a 54-byte header, cut at half of its 144054 bytes.
        { "TruncatedAiff", "good.aiff", cutTo (0.5), 0, "claims 0.5 s of audio but holds at most 0.2499 s",
          (144054 / 2 - 54) / 6 + tailFrames },
        // Their readers give no more than the stream's own claim, and silence
        // where the file ends early.
        { "FlacCutInTheMiddle", "good.flac", cutTo (0.5), 0, "wrote", atMostTheGoodLength },
        { "OggCutInTheMiddle", "good.ogg", cutTo (0.5), 0, "wrote", atMostTheGoodLength },

        // A header that makes no sense is refused before anything is written.
        { "ZeroChannels", "good.wav", set16 (channelCount, 0), 2, "has no channels", refused },
        { "SampleRateOfZero", "good.wav", set32 (sampleRate, 0),
          2, "has a sample rate of 0 Hz; Orrelin takes 8 kHz to 768 kHz", refused },
        { "SampleRateOfOneHertz", "good.wav", set32 (sampleRate, 1), 2, "has a sample rate of 1 Hz", refused },
        { "SampleRateOfTwoGigahertz", "good.wav", set32 (sampleRate, 2147483647u),
          2, "has a sample rate of 2147483647 Hz; Orrelin takes 8 kHz to 768 kHz", refused },
        { "SampleRateJustAboveTheRange", "good.wav", set32 (sampleRate, 768001), 2, "768001 Hz", refused },
        { "ZeroBitsPerSample", "good.wav", set16 (bitsPerSample, 0), 2, "has 0-bit integer samples", refused },
        { "ThirteenBitsPerSample", "good.wav", set16 (bitsPerSample, 13), 2, "has 13-bit integer samples", refused },
        { "OddBlockAlignment", "good.wav", set16 (blockAlign, 3), 2, "block alignment) of 3 bytes", refused },
        { "FormatChunkSizeThatWraps", "good.wav", set32 (formatSize, 0xfffffff8u),
          2, "has a 'fmt ' chunk claiming 4294967288 bytes, past the end of the file", refused },
        { "UnknownCodec", "good.wav", set16 (formatTag, 0x55), 2, "uses a codec this tool does not read", refused },
        { "NoFormatChunk", "good.wav", rename (formatId, "fmx "),
          2, "has no format chunk", refused },
        { "NoDataChunk", "good.wav", rename (dataId, "dat_"), 2, "has no audio data chunk", refused },
        // Found by the fuzzer: JUCE reads the AIFF channel count (big-endian, at
        // byte 20) as signed, and hands over -14785 as 4294952511.
        { "AiffChannelCountBelowZero", "good.aiff", setBytes (20, { 0xc6, 0x3f }), 2, "has 4294952511 channels", refused },
        // Found by the fuzzer: JUCE's AIFF reader accepts any sample size (here at
        // byte 26) and leaves the samples of unknown ones unwritten.
        { "AiffThirteenBitsPerSample", "good.aiff", setBytes (26, { 0x00, 0x0d }),
          2, "has 13-bit integer samples; this tool reads 8, 16, 24 or 32-bit integer and 32-bit float AIFF", refused },
        // Found by the fuzzer: JUCE's AIFF reader decodes comment and marker texts as
        // UTF-8 unchecked, and can read past one that ends inside a character.
        { "AiffCommentInUtf8", "good.aiff", insertAiffComment ({ 'T', 'a', 'k', 'e', ' ', '2' }), 0, "wrote",
          inputFrames + tailFrames },
        { "AiffCommentNotInUtf8", "good.aiff", insertAiffComment ({ 'A', 0xe9, 'B' }),
          2, "has a marker, comment or category whose text is not UTF-8", refused },
        { "AiffCommentEndingInsideACharacter", "good.aiff", insertAiffComment ({ 'A', 0xf0 }),
          2, "has a marker, comment or category whose text is not UTF-8", refused },
        { "AiffCategoryInUtf8", "good.aiff", insertAiffCategory (categoryField ({ 'D', 'r', 'u', 'm', 's' })), 0, "wrote",
          inputFrames + tailFrames },
        { "AiffCategoryNotInUtf8", "good.aiff", insertAiffCategory (categoryField ({ 'D', 'r', 0xe9, 'm' })),
          2, "has a marker, comment or category whose text is not UTF-8", refused },
        // The tag test would read past the end of a text that does not end in zeros.
        { "AiffCategoryEndingInATag", "good.aiff", insertAiffCategory ({ 'D', 'r' }),
          2, "has a marker, comment or category whose text is not UTF-8", refused },
        // A length under 4 would have JUCE read the rest of the file as the text.
        { "AiffCategoryShorterThanItsHeader", "good.aiff", insertAiffCategory ({}, 2u),
          2, "has a marker, comment or category whose text is not UTF-8", refused },

        // MIDI files given with --midi: the good one plays, every damaged one is
        // refused before anything is written, naming the file and what is wrong.
        { "MidiAsMade", "good.mid", [] (juce::MemoryBlock&) {}, 0, "playing 2 MIDI messages", inputFrames + tailFrames },
        { "MidiEmpty", "good.mid", cutTo (0), 2, "damaged.mid\" is empty", refused },
        { "MidiThatIsNoMidiFile", "good.mid", setBytes (0, { 'R', 'I', 'F', 'F' }),
          2, "is not a Standard MIDI File: it does not begin with \"MThd\"", refused },
        { "MidiCutInATrack", "good.mid", cutTo (0.8),
          2, "is cut short: its \"MTrk\" chunk at byte 33 claims 12 bytes, but only 1 follow", refused },
        { "MidiCutInAChunkHeader", "good.mid", cutTo (0.7),
          2, "is cut short: it ends 4 bytes into a chunk header at byte 33", refused },
        { "MidiTrackLengthPastTheEnd", "good.mid", setBytes (secondTrackLength, { 0xff, 0xff, 0xff, 0xf0 }),
          2, "claims 4294967280 bytes, but only 12 follow", refused },
        { "MidiHeaderLengthPastTheEnd", "good.mid", setBytes (midiHeaderLength, { 0xff, 0xff, 0xff, 0xff }),
          2, "its \"MThd\" chunk at byte 0 claims 4294967295 bytes", refused },
        { "MidiHeaderTooShort", "good.mid", setBytes (midiHeaderLength + 3, { 0x04 }),
          2, "has a header chunk of 4 bytes; it takes 6", refused },
        { "MidiHeaderClaimsMoreTracks", "good.mid", setBytes (trackCount, { 0x00, 0x03 }),
          2, "declares 3 tracks but holds 2", refused },
        { "MidiHeaderClaimsFewerTracks", "good.mid", setBytes (trackCount, { 0x00, 0x01 }),
          2, "holds more tracks than the 1 its header declares", refused },
        { "MidiHeaderClaimsNoTracks", "good.mid", setBytes (trackCount, { 0x00, 0x00 }), 2, "declares no tracks", refused },
        { "MidiTypeTwo", "good.mid", setBytes (midiType, { 0x00, 0x02 }),
          2, "is of type 2 (independent sequences), which this tool does not play", refused },
        { "MidiTypeThatDoesNotExist", "good.mid", setBytes (midiType, { 0x01, 0x01 }),
          2, "declares a type 257 that does not exist", refused },
        { "MidiTypeZeroWithTwoTracks", "good.mid", setBytes (midiType, { 0x00, 0x00 }),
          2, "is of type 0 but declares 2 tracks", refused },
        { "MidiDivisionOfZero", "good.mid", setBytes (division, { 0x00, 0x00 }),
          2, "has a time division of 0 ticks per quarter note", refused },
        { "MidiSmpteAt27FramesPerSecond", "good.mid", setBytes (division, { 0xe5, 0x28 }),
          2, "counts time in SMPTE frames at 27 frames per second", refused },
        { "MidiSmpteFramesOfNoTicks", "good.mid", setBytes (division, { 0xe8, 0x00 }),
          2, "counts time in SMPTE frames of 0 ticks", refused },
        { "MidiDataByteWithoutStatus", "good.mid", setBytes (secondTrackStatus, { 0x40 }),
          2, "has a data byte (0x40) with no status byte before it (track 2, byte 42)", refused },
        { "MidiStatusByteOfRealTime", "good.mid", setBytes (secondTrackStatus, { 0xf8 }),
          2, "has the status byte 0xF8, which has no place in a MIDI file (track 2, byte 42)", refused },
        { "MidiNoteCutShortByAStatusByte", "good.mid", setBytes (secondTrackVelocity, { 0x83 }),
          2, "has a channel message cut short by the byte 0x83 (track 2, byte 42)", refused },
        { "MidiVariableLengthOfFiveBytes", "good.mid", setBytes (secondTrackSecondDelta, { 0xff, 0xff, 0xff, 0xff }),
          2, "has a variable-length number longer than the 4 bytes the format allows (track 2, byte 45)", refused },
        { "MidiEventPastTheTrackEnd", "good.mid", setBytes (secondTrackLength + 3, { 0x07 }),
          2, "has an event that runs past the end of its track (track 2, byte 48)", refused },
        { "MidiMetaEventPastTheTrackEnd", "good.mid", setBytes (firstTrackEndLength, { 0x40 }),
          2, "has a meta event of 64 bytes that runs past the end of its track (track 1, byte 30)", refused },
        { "MidiTempoOfTwoBytes", "good.mid", setBytes (tempoLength, { 0x02 }),
          2, "has a Set Tempo event of 2 bytes; it takes 3 (track 1, byte 23)", refused },
        { "MidiTempoOfZero", "good.mid", setBytes (tempoValue, { 0x00, 0x00, 0x00 }),
          2, "sets a tempo of 0 microseconds per quarter note (track 1, byte 23)", refused },
        { "MidiWithMoreMessagesThanTheBound", "good.mid", addNotes (1 << 20),
          2, "holds more than 1048576 channel messages and tempo changes", refused },
        // Beside the note's end at 0.5 s: one more than a block may be handed at once.
        { "MidiWithTooManyMessagesAtOnce", "good.mid", addNotes (4096),
          2, "puts more than 4096 messages on one sample (at 0.5 s); this tool plays at most that many at once", refused },
        { "MidiLargerThanTheBound", "good.mid", growTo (16'000'001), 2, "is larger than 16 MB", refused },
    };
    return cases;
}

class DamagedInput : public ::testing::TestWithParam<DamagedCase>
{
public:
    static void SetUpTestSuite()
    {
        fixtures = juce::File::createTempFile ("orrelin-damaged-fixtures");
        ASSERT_TRUE (fixtures.createDirectory());
        const auto wav = plainWav (testPhrase (2, inputFrames, inputRate), inputRate);
        ASSERT_TRUE (fixtures.getChildFile ("good.wav").replaceWithData (wav.getData(), wav.getSize()));
        const auto phrase = testPhrase (2, inputFrames, inputRate);
        for (const char* name : { "good.aiff", "good.flac", "good.ogg" })
            ASSERT_TRUE (writeSound (fixtures.getChildFile (name), phrase, inputRate));
        const auto midi = goodMidiFile();
        ASSERT_TRUE (fixtures.getChildFile ("good.mid").replaceWithData (midi.getData(), midi.getSize()));
    }

    static void TearDownTestSuite() { fixtures.deleteRecursively(); }

protected:
    void SetUp() override
    {
        folder = juce::File::createTempFile ("orrelin-damaged-case");
        ASSERT_TRUE (folder.createDirectory());
    }

    void TearDown() override { folder.deleteRecursively(); }

    static inline juce::File fixtures;
    juce::File folder;
};

TEST_P (DamagedInput, RendersWhatTheFileHoldsOrRefusesIt)
{
    const auto& row = GetParam();
    juce::MemoryBlock bytes;
    ASSERT_TRUE (fixtures.getChildFile (row.goodFile).loadFileAsData (bytes));
    row.edit (bytes);
    const auto damaged = folder.getChildFile ("damaged" + juce::String (row.goodFile).fromLastOccurrenceOf (".", true, false));
    // replaceWithData() would remove the file rather than leave it empty.
    ASSERT_TRUE (bytes.isEmpty() ? damaged.create().wasOk() : damaged.replaceWithData (bytes.getData(), bytes.getSize()));

    // A MIDI file plays along with the good sound file.
    std::vector<std::string> arguments { damaged.getFileName().toStdString(), "out.wav" };
    if (damaged.hasFileExtension ("mid"))
    {
        ASSERT_TRUE (fixtures.getChildFile ("good.wav").copyFileTo (folder.getChildFile ("good.wav")));
        arguments = { "--midi", damaged.getFileName().toStdString(), "good.wav", "out.wav" };
    }
    const auto before = contentsOf (folder);

    const auto result = runRenderer (ORRELIN_RENDER_PATH, arguments, folder.getFullPathName().toStdString());

    EXPECT_EQ (result.exitCode, row.exitCode) << result.transcript;
    EXPECT_NE (result.transcript.find (row.message), std::string::npos)
        << "expected \"" << row.message << "\" in:\n" << result.transcript;
    EXPECT_LT (result.peakMemoryKiB, memoryLimitKiB);
    // In the XML report (--gtest_output=xml), for the record of each case.
    RecordProperty ("exitCode", result.exitCode);
    RecordProperty ("peakMemoryKiB", (int) result.peakMemoryKiB);

    auto after = contentsOf (folder);
    const auto output = folder.getChildFile ("out.wav");
    if (row.outputFrames == refused)
    {
        EXPECT_TRUE (after == before) << "a refused input must leave the folder as it was";
        return;
    }

    const auto rendered = readSound (output);
    ASSERT_TRUE (rendered.read) << result.transcript;
    RecordProperty ("outputFrames", rendered.audio.getNumSamples());
    if (row.outputFrames == atMostTheGoodLength)
        EXPECT_LE (rendered.audio.getNumSamples(), inputFrames + tailFrames);
    else
        EXPECT_EQ (rendered.audio.getNumSamples(), row.outputFrames);
    after.erase ("out.wav");
    EXPECT_TRUE (after == before) << "nothing but the output may be left";
}

// A terabyte of audio that takes no disk space: a sparse file behind a header
// that says "to the end of the file".
TEST_F (DamagedInput, OutputThatWouldNotFitIsRefusedBeforeWriting)
{
    constexpr juce::int64 terabyte = 1ll << 40;
    if (folder.getBytesFreeOnVolume() > 4 * terabyte)
        GTEST_SKIP() << "the output would fit";

    juce::MemoryBlock bytes;
    ASSERT_TRUE (fixtures.getChildFile ("good.wav").loadFileAsData (bytes));
    set32 (dataSize, 0) (bytes);
    const auto input = folder.getChildFile ("huge.wav");
    ASSERT_TRUE (input.replaceWithData (bytes.getData(), bytes.getSize()));
    ASSERT_EQ (truncate (input.getFullPathName().toRawUTF8(), terabyte), 0);
    const auto before = contentsOf (folder, false);

    const auto result = runRenderer (ORRELIN_RENDER_PATH, { "huge.wav", "out.wav" }, folder.getFullPathName().toStdString());

    EXPECT_EQ (result.exitCode, 3) << result.transcript;
    EXPECT_NE (result.transcript.find ("MB free"), std::string::npos) << result.transcript;
    EXPECT_TRUE (contentsOf (folder, false) == before);
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool underAddressSanitizer = true;
#elif defined(__has_feature)
constexpr bool underAddressSanitizer = __has_feature (address_sanitizer);
#else
constexpr bool underAddressSanitizer = false;
#endif

// Too little memory for the render: at some limits the program cannot even be
// loaded, at others an allocation fails on the way. Either way no abort, and
// nothing left behind. Where the program cannot even start (the loader, or the
// C++ runtime's static strings before main, run out), there is nothing for it
// to report: a limit at which `--help` fails is such a limit.
TEST_F (DamagedInput, RunningOutOfMemoryIsReportedNotAborted)
{
    if (underAddressSanitizer)
        GTEST_SKIP() << "AddressSanitizer needs more address space than any of these limits";

    // The highest rate asks most of the engine.
    ASSERT_TRUE (writeSound (folder.getChildFile ("high.wav"), testPhrase (2, 4800, 768000.0), 768000.0));
    const auto before = contentsOf (folder);
    constexpr int cannotLoad = 127;

    bool reported = false;
    for (long limitKiB = 8 * 1024; limitKiB <= 48 * 1024; limitKiB += 2 * 1024)
    {
        SCOPED_TRACE (testing::Message() << limitKiB << " KiB");
        const auto directory = folder.getFullPathName().toStdString();
        if (runRenderer (ORRELIN_RENDER_PATH, { "--help" }, directory, limitKiB).exitCode != 0)
            continue;
        const auto result = runRenderer (ORRELIN_RENDER_PATH, { "--quiet", "--tail", "0", "high.wav", "out.wav" },
                                         directory, limitKiB);
        EXPECT_TRUE (result.exitCode == 0 || result.exitCode == 2 || result.exitCode == cannotLoad)
            << result.exitCode << ": " << result.transcript;
        if (result.exitCode == 2)
        {
            EXPECT_NE (result.transcript.find ("not enough memory"), std::string::npos) << result.transcript;
            reported = true;
        }

        auto after = contentsOf (folder);
        if (result.exitCode == 0)
            after.erase ("out.wav");
        folder.getChildFile ("out.wav").deleteFile();
        EXPECT_TRUE (after == before);
    }
    EXPECT_TRUE (reported) << "no limit between loading and rendering was met";
}

INSTANTIATE_TEST_SUITE_P (Table, DamagedInput, ::testing::ValuesIn (damagedCases()),
                          [] (const ::testing::TestParamInfo<DamagedCase>& info) { return std::string (info.param.name); });
} // namespace
} // namespace orrelin::test
