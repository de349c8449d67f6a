#include "MidiFiles.h"

#include "Failure.h"
#include "NumberText.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// The reader is our own rather than juce::MidiFile::readFrom, which accepts what a
// render must not: it stops a track without a word at a data byte that has no
// status, counts chunks of any kind as tracks, takes type 2 and a division of 0,
// reads a system exclusive message up to the next byte of 128 or more whatever its
// length says, and moves a note-off ahead of a note-on at the same tick, which
// leaves a note of no length sounding.
namespace orrelin::render
{
namespace
{
constexpr juce::uint32 defaultMicrosecondsPerQuarter = 500000; // 120 BPM until a tempo is set
// Times beyond this many samples lie past any render, and beyond a double's whole numbers.
constexpr double latestSample = 9007199254740992.0; // 2^53

// Why a file is refused, carried from deep in the reading to readMidiFile.
struct Refusal
{
    juce::String problem;
};

[[noreturn]] void refuse (const juce::String& problem) { throw Refusal { problem }; }

juce::String hexByte (juce::uint8 byte) { return "0x" + juce::String::toHexString (byte).toUpperCase().paddedLeft ('0', 2); }

juce::uint32 bigEndian (const juce::uint8* bytes, int numBytes)
{
    juce::uint32 value = 0;
    for (int i = 0; i < numBytes; ++i)
        value = (value << 8) | bytes[i];
    return value;
}

// A chunk as the file lays it out: a four-letter id, a length, then that many bytes.
struct Chunk
{
    const juce::uint8* id = nullptr;
    size_t start = 0; // of its data, from the file's first byte
    size_t length = 0;

    size_t end() const { return start + length; }
    bool is (const char* name) const { return std::memcmp (id, name, 4) == 0; }

    juce::String idText() const
    {
        if (std::all_of (id, id + 4, [] (juce::uint8 c) { return c >= 0x20 && c < 0x7f; }))
            return juce::String (reinterpret_cast<const char*> (id), 4).quoted();
        return "0x" + juce::String::toHexString (id, 4, 0).toUpperCase();
    }
};

// The chunk at `offset`; refuses one whose header or data runs past the file's end.
Chunk readChunk (const juce::uint8* file, size_t fileSize, size_t offset)
{
    const auto remaining = fileSize - offset;
    if (remaining < 8)
        refuse ("is cut short: it ends " + juce::String ((int) remaining) + " bytes into a chunk header at byte "
                + juce::String ((juce::int64) offset));

    const Chunk chunk { file + offset, offset + 8, bigEndian (file + offset + 4, 4) };
    if (chunk.length > remaining - 8)
        refuse ("is cut short: its " + chunk.idText() + " chunk at byte " + juce::String ((juce::int64) offset) + " claims "
                + juce::String ((juce::int64) chunk.length) + " bytes, but only "
                + juce::String ((juce::int64) (remaining - 8)) + " follow");
    return chunk;
}

// Seconds per tick as a fraction, so that whole-number times stay exact.
struct TickDuration
{
    double numerator = 0.0;
    double denominator = 1.0;

    double secondsFor (juce::int64 ticks) const { return (double) ticks * numerator / denominator; }
};

// The header's division: ticks per quarter note, which the tempo turns into time,
// or ticks per SMPTE frame, which are time by themselves.
class Division
{
public:
    explicit Division (juce::uint16 word)
    {
        if ((word & 0x8000) == 0)
        {
            ticksPerQuarter = word;
            if (ticksPerQuarter == 0)
                refuse ("has a time division of 0 ticks per quarter note");
            return;
        }

        const int framesPerSecond = -(int) (juce::int8) (word >> 8);
        const int ticksPerFrame = word & 0xff;
        if (framesPerSecond != 24 && framesPerSecond != 25 && framesPerSecond != 29 && framesPerSecond != 30)
            refuse ("counts time in SMPTE frames at " + juce::String (framesPerSecond)
                    + " frames per second; the format has 24, 25, 29 (30 drop-frame) and 30");
        if (ticksPerFrame == 0)
            refuse ("counts time in SMPTE frames of 0 ticks");

        // 30 drop-frame time code runs at 30000/1001 frames per second.
        smpteTick = framesPerSecond == 29 ? TickDuration { 1001.0, 30000.0 * ticksPerFrame }
                                          : TickDuration { 1.0, (double) (framesPerSecond * ticksPerFrame) };
    }

    bool followsTempo() const { return ticksPerQuarter > 0; }

    TickDuration tickAt (juce::uint32 microsecondsPerQuarter) const
    {
        if (! followsTempo())
            return smpteTick;
        return { (double) microsecondsPerQuarter, 1.0e6 * ticksPerQuarter };
    }

private:
    int ticksPerQuarter = 0;
    TickDuration smpteTick;
};

struct Header
{
    int numTracks = 0;
    Division division;
};

Header readHeader (const juce::uint8* file, const Chunk& chunk)
{
    // A longer header is allowed: the fields it may add later are skipped.
    if (chunk.length < 6)
        refuse ("has a header chunk of " + juce::String ((juce::int64) chunk.length) + " bytes; it takes 6");

    const auto* fields = file + chunk.start;
    const auto type = bigEndian (fields, 2);
    const auto numTracks = (int) bigEndian (fields + 2, 2);

    if (type == 2)
        refuse ("is of type 2 (independent sequences), which this tool does not play; it plays types 0 and 1");
    if (type > 2)
        refuse ("declares a type " + juce::String (type) + " that does not exist; MIDI files are of type 0, 1 or 2");
    if (numTracks == 0)
        refuse ("declares no tracks");
    if (type == 0 && numTracks != 1)
        refuse ("is of type 0 but declares " + juce::String (numTracks) + " tracks; type 0 holds exactly one");

    return { numTracks, Division ((juce::uint16) bigEndian (fields + 4, 2)) };
}

struct TickedMessage
{
    juce::int64 tick = 0;
    juce::MidiMessage message;
};

struct TempoChange
{
    juce::int64 tick = 0;
    juce::uint32 microsecondsPerQuarter = 0;
};

// What the tracks hold that a render needs, in the order of the file.
struct TrackContents
{
    std::vector<TickedMessage> messages;
    std::vector<TempoChange> tempoChanges;

    void checkRoomForOneMore() const
    {
        if (messages.size() + tempoChanges.size() >= mostMidiEvents)
            refuse ("holds more than " + juce::String ((juce::int64) mostMidiEvents)
                    + " channel messages and tempo changes; this tool plays at most that many");
    }
};

// Reads one MTrk chunk's events, keeping channel messages and tempo changes.
class TrackReader
{
public:
    TrackReader (const juce::uint8* fileToRead, const Chunk& chunk, int number, TrackContents& contentsToFill)
        : file (fileToRead), position (chunk.start), end (chunk.end()), trackNumber (number), contents (contentsToFill)
    {
    }

    // A track may end without an End of Track event, where its chunk ends; what
    // follows one is not read.
    void read()
    {
        while (position < end && ! ended)
        {
            tick += readVariableLength();
            readEvent();
        }
    }

private:
    [[noreturn]] void refuseAt (size_t offset, const juce::String& problem) const
    {
        refuse (problem + " (track " + juce::String (trackNumber) + ", byte " + juce::String ((juce::int64) offset) + ")");
    }

    juce::uint8 nextByte()
    {
        if (position >= end)
            refuseAt (position, "has an event that runs past the end of its track");
        return file[position++];
    }

    // At most four bytes, seven bits each, as the format defines them.
    juce::uint32 readVariableLength()
    {
        const auto start = position;
        juce::uint32 value = 0;
        for (int i = 0; i < 4; ++i)
        {
            const auto byte = nextByte();
            value = (value << 7) | (byte & 0x7f);
            if ((byte & 0x80) == 0)
                return value;
        }
        refuseAt (start, "has a variable-length number longer than the 4 bytes the format allows");
    }

    void readEvent()
    {
        const auto start = position;
        const auto first = nextByte();

        if (first < 0x80)
        {
            // Running status: the data of another message of the last status. It
            // goes on past meta and system exclusive events, where a data byte can
            // mean nothing else.
            if (runningStatus == 0)
                refuseAt (start, "has a data byte (" + hexByte (first) + ") with no status byte before it");
            readChannelMessage (runningStatus, first, start);
        }
        else if (first < 0xf0)
        {
            runningStatus = first;
            readChannelMessage (first, nextByte(), start);
        }
        else if (first == 0xff)
        {
            readMetaEvent (start);
        }
        else if (first == 0xf0 || first == 0xf7)
        {
            skip (readVariableLength(), "a system exclusive message", start);
        }
        else
        {
            refuseAt (start, "has the status byte " + hexByte (first) + ", which has no place in a MIDI file");
        }
    }

    void checkDataByte (juce::uint8 byte, size_t start) const
    {
        if (byte >= 0x80)
            refuseAt (start, "has a channel message cut short by the byte " + hexByte (byte));
    }

    void readChannelMessage (juce::uint8 status, juce::uint8 firstData, size_t start)
    {
        checkDataByte (firstData, start);
        contents.checkRoomForOneMore();

        if (juce::MidiMessage::getMessageLengthFromFirstByte (status) == 2)
        {
            contents.messages.push_back ({ tick, juce::MidiMessage (status, firstData) });
            return;
        }

        const auto secondData = nextByte();
        checkDataByte (secondData, start);
        contents.messages.push_back ({ tick, juce::MidiMessage (status, firstData, secondData) });
    }

    void readMetaEvent (size_t start)
    {
        constexpr juce::uint8 endOfTrack = 0x2f;
        constexpr juce::uint8 setTempo = 0x51;

        const auto type = nextByte();
        const auto length = readVariableLength();
        if (type == setTempo)
            readTempo (length, start);
        else
            skip (length, "a meta event", start);

        ended = type == endOfTrack;
    }

    void readTempo (juce::uint32 length, size_t start)
    {
        if (length != 3)
            refuseAt (start, "has a Set Tempo event of " + juce::String (length) + " bytes; it takes 3");

        const auto tempoStart = position;
        skip (3, "a Set Tempo event", start);
        const auto microsecondsPerQuarter = bigEndian (file + tempoStart, 3);
        if (microsecondsPerQuarter == 0)
            refuseAt (start, "sets a tempo of 0 microseconds per quarter note");

        contents.checkRoomForOneMore();
        contents.tempoChanges.push_back ({ tick, microsecondsPerQuarter });
    }

    void skip (juce::uint32 numBytes, const char* what, size_t start)
    {
        if (numBytes > end - position)
            refuseAt (start, "has " + juce::String (what) + " of " + juce::String (numBytes)
                                 + " bytes that runs past the end of its track");
        position += numBytes;
    }

    const juce::uint8* file;
    size_t position;
    size_t end;
    int trackNumber;
    TrackContents& contents;
    juce::int64 tick = 0;
    juce::uint8 runningStatus = 0;
    bool ended = false;
};

// Every chunk after the header: each MTrk is a track, and chunks of other kinds,
// which the format lets files carry, are passed over.
TrackContents readTracks (const juce::uint8* file, size_t fileSize, size_t firstChunk, int numTracks)
{
    TrackContents contents;
    int tracksRead = 0;
    for (size_t offset = firstChunk; offset < fileSize;)
    {
        const auto chunk = readChunk (file, fileSize, offset);
        if (chunk.is ("MTrk"))
        {
            if (tracksRead == numTracks)
                refuse ("holds more tracks than the " + juce::String (numTracks) + " its header declares");
            TrackReader (file, chunk, ++tracksRead, contents).read();
        }
        offset = chunk.end();
    }

    if (tracksRead < numTracks)
        refuse ("declares " + juce::String (numTracks) + " tracks but holds " + juce::String (tracksRead));
    return contents;
}

// Seconds from tick 0, following the tempo changes; asked for ticks in order.
class TickClock
{
public:
    TickClock (const Division& divisionToUse, const std::vector<TempoChange>& sortedChanges)
        : division (divisionToUse), changes (sortedChanges), tickDuration (division.tickAt (defaultMicrosecondsPerQuarter))
    {
    }

    double secondsAt (juce::int64 tick)
    {
        for (; division.followsTempo() && nextChange < changes.size() && changes[nextChange].tick <= tick; ++nextChange)
        {
            const auto& change = changes[nextChange];
            secondsAtLastChange += tickDuration.secondsFor (change.tick - lastChangeTick);
            lastChangeTick = change.tick;
            tickDuration = division.tickAt (change.microsecondsPerQuarter);
        }
        return secondsAtLastChange + tickDuration.secondsFor (tick - lastChangeTick);
    }

private:
    const Division& division;
    const std::vector<TempoChange>& changes;
    size_t nextChange = 0;
    juce::int64 lastChangeTick = 0;
    double secondsAtLastChange = 0.0;
    TickDuration tickDuration;
};

template <typename Event>
void sortByTick (std::vector<Event>& events)
{
    // Stable: events at one tick keep the order of their track, and tracks the order of the file.
    std::stable_sort (events.begin(), events.end(), [] (const Event& a, const Event& b) { return a.tick < b.tick; });
}

void checkMessagesAtOnce (const std::vector<TimedMidiMessage>& events, double sampleRate)
{
    for (size_t first = 0, last = 0; last < events.size(); ++last)
    {
        if (events[last].sample != events[first].sample)
            first = last;
        if (last - first == mostMidiMessagesAtOnce)
            refuse ("puts more than " + juce::String ((juce::int64) mostMidiMessagesAtOnce) + " messages on one sample (at "
                    + formatNumber ((double) events[first].sample / sampleRate)
                    + " s); this tool plays at most that many at once");
    }
}

std::vector<TimedMidiMessage> placeAtSamples (TrackContents& contents, const Division& division, double sampleRate)
{
    sortByTick (contents.messages);
    sortByTick (contents.tempoChanges);
    TickClock clock (division, contents.tempoChanges);

    std::vector<TimedMidiMessage> events;
    events.reserve (contents.messages.size());
    for (auto& ticked : contents.messages)
    {
        const auto sample = clock.secondsAt (ticked.tick) * sampleRate;
        if (! (sample < latestSample))
            break; // and so are all that follow
        events.push_back ({ (juce::int64) std::llround (sample), std::move (ticked.message) });
    }
    checkMessagesAtOnce (events, sampleRate);
    return events;
}

std::vector<TimedMidiMessage> readEvents (const juce::uint8* file, size_t size, double sampleRate)
{
    if (size == 0)
        refuse ("is empty");
    if (size < 4 || std::memcmp (file, "MThd", 4) != 0)
        refuse ("is not a Standard MIDI File: it does not begin with \"MThd\"");

    const auto headerChunk = readChunk (file, size, 0);
    const auto header = readHeader (file, headerChunk);
    auto contents = readTracks (file, size, headerChunk.end(), header.numTracks);
    return placeAtSamples (contents, header.division, sampleRate);
}

juce::MemoryBlock readBytes (const juce::File& file, const juce::String& name)
{
    const auto refuseAsTooLarge = [&name]
    {
        fail (unusableInput, "the MIDI file " + name + " is larger than " + formatNumber ((double) largestMidiFileBytes / 1.0e6)
                                 + " MB, far more than a MIDI file holds");
    };
    if (file.getSize() > largestMidiFileBytes)
        refuseAsTooLarge();

    juce::FileInputStream stream (file);
    if (stream.failedToOpen())
        fail (unusableInput, "cannot read the MIDI file " + name + ": " + stream.getStatus().getErrorMessage());

    // Reading one byte past the bound catches a file that grew since its size was
    // taken, and a device that never ends.
    juce::MemoryBlock bytes;
    stream.readIntoMemoryBlock (bytes, (ssize_t) largestMidiFileBytes + 1);
    if ((juce::int64) bytes.getSize() > largestMidiFileBytes)
        refuseAsTooLarge();
    return bytes;
}
} // namespace

MidiFileReading readMidiFile (const void* bytes, size_t numBytes, double sampleRate)
{
    MidiFileReading reading;
    try
    {
        reading.events = readEvents (static_cast<const juce::uint8*> (bytes), numBytes, sampleRate);
    }
    catch (const Refusal& refusal)
    {
        reading.problem = refusal.problem;
    }
    return reading;
}

std::vector<TimedMidiMessage> loadMidiFile (const juce::File& file, double sampleRate)
{
    const auto name = file.getFullPathName().quoted();
    if (file.isDirectory())
        fail (unusableInput, name + " is a folder, not a MIDI file");
    if (! file.existsAsFile())
        fail (unusableInput, "cannot find the MIDI file " + name);

    const auto bytes = readBytes (file, name);
    auto reading = readMidiFile (bytes.getData(), bytes.getSize(), sampleRate);
    if (reading.problem.isNotEmpty())
        fail (unusableInput, "the MIDI file " + name + " " + reading.problem);
    return std::move (reading.events);
}
} // namespace orrelin::render
