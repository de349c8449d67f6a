// The renderer's MIDI: a file's ticks turned into samples through its tempo map,
// and each message handed to the plug-in in the block it falls in, at its offset.

#include "MidiFileBytes.h"
#include "SoundFiles.h"
#include "tools/render/AudioFiles.h"
#include "tools/render/MidiFiles.h"
#include "tools/render/Render.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>

namespace orrelin::test
{
namespace
{
using render::readMidiFile;
using render::TimedMidiMessage;

constexpr juce::uint16 ticksPerQuarter = 480;
constexpr juce::uint8 noteOn = 0x90, noteOff = 0x80, control = 0xb0, program = 0xc0, pitchBend = 0xe0;

// A message as the plug-in receives it, at the sample it plays at.
struct Placed
{
    juce::int64 sample;
    MidiBytes message;

    bool operator== (const Placed& other) const { return sample == other.sample && message == other.message; }
};

void PrintTo (const Placed& placed, std::ostream* out)
{
    *out << placed.sample << ":";
    for (const auto byte : placed.message)
        *out << " " << juce::String::toHexString (byte);
}

Placed placed (const TimedMidiMessage& event)
{
    const auto* raw = event.message.getRawData();
    return { event.sample, MidiBytes (raw, raw + event.message.getRawDataSize()) };
}

struct ConversionCase
{
    const char* name;
    juce::MemoryBlock file;
    double sampleRate;
    std::vector<Placed> expected;
};

void PrintTo (const ConversionCase& row, std::ostream* out) { *out << row.name; }

MidiBytes at (juce::uint32 deltaTicks) { return variableLength (deltaTicks); }

// One quarter note at 120 BPM is 0.5 s; tick 481 is 0.5 s + 1/960 s.
juce::MemoryBlock noteAtTick480()
{
    return standardMidiFile (0, ticksPerQuarter, { join ({ at (480), { noteOn, 60, 100 }, at (1), { noteOff, 60, 64 },
                                                           at (0), endOfTrack() }) });
}

// Tempo in track 0, notes in track 1: a quarter note takes 0.5 s up to tick 960, then 0.25 s.
juce::MemoryBlock tempoMapInTrackZero()
{
    return standardMidiFile (1, ticksPerQuarter,
                             { join ({ at (0), setTempo (500000), at (960), setTempo (250000), at (0), endOfTrack() }),
                               join ({ at (480), { noteOn, 60, 100 }, at (480), { noteOn, 62, 100 },
                                       at (480), { noteOn, 64, 100 }, at (480), { noteOn, 65, 100 }, at (0), endOfTrack() }) });
}

// A tempo change in the last track times the notes of the one before it: 60 BPM from tick 960.
juce::MemoryBlock tempoChangeInALaterTrack()
{
    return standardMidiFile (1, ticksPerQuarter,
                             { join ({ at (0), endOfTrack() }),
                               join ({ at (960), { noteOn, 60, 100 }, at (960), { noteOff, 60, 0 }, at (0), endOfTrack() }),
                               join ({ at (960), setTempo (1000000), at (0), endOfTrack() }) });
}

// In a type 0 file the tempo changes between the notes of its one track: 60 BPM from tick 240.
juce::MemoryBlock tempoChangeInTypeZero()
{
    return standardMidiFile (0, ticksPerQuarter, { join ({ at (0), { noteOn, 60, 100 }, at (240), setTempo (1000000),
                                                           at (240), { noteOff, 60, 0 }, at (0), endOfTrack() }) });
}

// Data bytes without a status byte repeat the last one, across a meta event too.
juce::MemoryBlock runningStatus()
{
    return standardMidiFile (0, ticksPerQuarter,
                             { join ({ at (0), { noteOn, 60, 100 }, at (0), { 64, 100 }, at (0), { 67, 90 },
                                       at (0), { 0xff, 0x01, 0x02, 'h', 'i' }, at (0), { 60, 0 },
                                       at (0), { program, 5 }, at (0), { 7 },
                                       at (0), { pitchBend, 0x00, 0x40 }, at (0), { 0x7f, 0x7f }, at (0), endOfTrack() }) });
}

// A note of no length (on, then off at the same tick) must stay in that order, and
// at one tick track 1 plays before track 2.
juce::MemoryBlock eventsAtOneTick()
{
    return standardMidiFile (1, ticksPerQuarter,
                             { join ({ at (0), { control, 64, 127 }, at (0), { noteOn, 60, 100 }, at (0), { noteOff, 60, 64 },
                                       at (10), { noteOn, 62, 100 }, at (0), endOfTrack() }),
                               join ({ at (0), { noteOn, 67, 100 }, at (10), { noteOff, 67, 64 }, at (0), endOfTrack() }) });
}

// System exclusive messages are skipped by their lengths: the first has no closing
// F7 and ends before a delta time of 0, the second is an F7 escape.
juce::MemoryBlock systemExclusiveAndMeta()
{
    return standardMidiFile (0, ticksPerQuarter,
                             { join ({ at (0), { 0xff, 0x03, 0x04, 'l', 'e', 'a', 'd' }, at (0), { 0xf0, 0x02, 0x7e, 0x01 },
                                       at (0), { noteOn, 60, 100 }, at (480), { 0xf7, 0x02, 0x02, 0xf7 },
                                       at (0), { noteOff, 60, 0 }, at (0), endOfTrack() }) });
}

// SMPTE time: 25 frames of 40 ticks make 1 ms a tick, whatever tempo is set.
juce::MemoryBlock smpteMilliseconds()
{
    return standardMidiFile (0, smpteDivision (25, 40),
                             { join ({ at (0), setTempo (250000), at (500), { noteOn, 60, 100 }, at (0), endOfTrack() }) });
}

// 30 drop-frame time runs at 29.97 frames a second: 30 frames take 1.001 s.
juce::MemoryBlock smpteDropFrame()
{
    return standardMidiFile (0, smpteDivision (29, 1), { join ({ at (30), { noteOn, 60, 100 }, at (0), endOfTrack() }) });
}

// What the format lets a reader pass over: a header longer than 6 bytes, a chunk of
// another kind, a track with no End of Track event, and bytes after one.
juce::MemoryBlock partsToPassOver()
{
    const auto file = join ({ chunk ("MThd", { 0, 1, 0, 2, 0x01, 0xe0, 0xab, 0xcd }),
                              chunk ("MTrk", join ({ at (480), { noteOn, 60, 100 }, at (0), endOfTrack(), { 0x00, 0x42 } })),
                              chunk ("XTRA", { 0x90, 0x3c }),
                              chunk ("MTrk", join ({ at (960), { noteOff, 60, 0 } })) });
    return { file.data(), file.size() };
}

const std::vector<ConversionCase>& conversionCases()
{
    static const std::vector<ConversionCase> cases {
        { "NoteAtAKnownTickAt44100", noteAtTick480(), 44100.0, { { 22050, { noteOn, 60, 100 } }, { 22096, { noteOff, 60, 64 } } } },
        { "NoteAtAKnownTickAt48000", noteAtTick480(), 48000.0, { { 24000, { noteOn, 60, 100 } }, { 24050, { noteOff, 60, 64 } } } },
        { "TempoChangesInTrackZeroTimeTrackOne", tempoMapInTrackZero(), 48000.0,
          { { 24000, { noteOn, 60, 100 } }, { 48000, { noteOn, 62, 100 } }, { 60000, { noteOn, 64, 100 } },
            { 72000, { noteOn, 65, 100 } } } },
        { "TempoChangeInALaterTrackTimesEveryTrack", tempoChangeInALaterTrack(), 44100.0,
          { { 44100, { noteOn, 60, 100 } }, { 132300, { noteOff, 60, 0 } } } },
        { "TempoChangeInTypeZero", tempoChangeInTypeZero(), 48000.0,
          { { 0, { noteOn, 60, 100 } }, { 36000, { noteOff, 60, 0 } } } },
        { "RunningStatus", runningStatus(), 48000.0,
          { { 0, { noteOn, 60, 100 } }, { 0, { noteOn, 64, 100 } }, { 0, { noteOn, 67, 90 } }, { 0, { noteOn, 60, 0 } },
            { 0, { program, 5 } }, { 0, { program, 7 } }, { 0, { pitchBend, 0x00, 0x40 } }, { 0, { pitchBend, 0x7f, 0x7f } } } },
        { "EventsAtOneTickKeepTheirOrder", eventsAtOneTick(), 48000.0,
          { { 0, { control, 64, 127 } }, { 0, { noteOn, 60, 100 } }, { 0, { noteOff, 60, 64 } }, { 0, { noteOn, 67, 100 } },
            { 500, { noteOn, 62, 100 } }, { 500, { noteOff, 67, 64 } } } },
        { "SystemExclusiveAndMetaAreLeftOut", systemExclusiveAndMeta(), 48000.0,
          { { 0, { noteOn, 60, 100 } }, { 24000, { noteOff, 60, 0 } } } },
        { "SmpteTimeIgnoresTheTempo", smpteMilliseconds(), 44100.0, { { 22050, { noteOn, 60, 100 } } } },
        { "SmpteDropFrameRunsAt29Point97", smpteDropFrame(), 48000.0, { { 48048, { noteOn, 60, 100 } } } },
        { "PartsTheFormatLetsAReaderPassOver", partsToPassOver(), 48000.0,
          { { 24000, { noteOn, 60, 100 } }, { 48000, { noteOff, 60, 0 } } } },
    };
    return cases;
}

class MidiFileConversion : public ::testing::TestWithParam<ConversionCase>
{
};

TEST_P (MidiFileConversion, PlacesEachChannelMessageAtItsSample)
{
    const auto& row = GetParam();
    const auto reading = readMidiFile (row.file.getData(), row.file.getSize(), row.sampleRate);
    ASSERT_TRUE (reading.problem.isEmpty()) << reading.problem;

    std::vector<Placed> actual;
    for (const auto& event : reading.events)
        actual.push_back (placed (event));
    EXPECT_EQ (actual, row.expected);
}

INSTANTIATE_TEST_SUITE_P (Table, MidiFileConversion, ::testing::ValuesIn (conversionCases()),
                          [] (const ::testing::TestParamInfo<ConversionCase>& info) { return std::string (info.param.name); });

// The bounds on the messages a file may make the renderer hold, and hand over on
// one sample, are exact: as many as a bound allows are read, one more refuses the file.
TEST (MidiFileBounds, AllowAsManyMessagesAsTheyNameAndNoMore)
{
    const auto notes = [] (size_t numMessages, juce::uint8 ticksApart)
    {
        MidiBytes track { 0x00, noteOn, 60, 100 };
        for (size_t i = 1; i < numMessages; ++i)
            track.insert (track.end(), { ticksApart, 60, 100 }); // running status
        return standardMidiFile (0, ticksPerQuarter, { track });
    };

    struct Bound
    {
        size_t numMessages;
        juce::uint8 ticksApart;
        const char* refusal;
    };
    for (const auto& bound : { Bound { render::mostMidiEvents, 1, "holds more than 1048576 channel messages" },
                               Bound { render::mostMidiMessagesAtOnce, 0, "puts more than 4096 messages on one sample" } })
    {
        SCOPED_TRACE (bound.refusal);
        const auto atTheBound = notes (bound.numMessages, bound.ticksApart);
        const auto reading = readMidiFile (atTheBound.getData(), atTheBound.getSize(), 48000.0);
        EXPECT_TRUE (reading.problem.isEmpty()) << reading.problem;
        EXPECT_EQ (reading.events.size(), bound.numMessages);

        const auto pastTheBound = notes (bound.numMessages + 1, bound.ticksApart);
        EXPECT_TRUE (readMidiFile (pastTheBound.getData(), pastTheBound.getSize(), 48000.0).problem.contains (bound.refusal));
    }
}

// Records every message it is handed at the sample of the whole render it falls on.
class MidiRecorder final : public juce::AudioProcessor
{
public:
    MidiRecorder()
        : AudioProcessor (BusesProperties()
                              .withInput ("Input", juce::AudioChannelSet::stereo())
                              .withOutput ("Output", juce::AudioChannelSet::stereo()))
    {
    }

    std::vector<Placed> received;
    int mostInABlock = 0;
    juce::int64 samplesPlayed = 0;

    void processBlock (juce::AudioBuffer<float>& audio, juce::MidiBuffer& midi) override
    {
        for (const auto metadata : midi)
        {
            EXPECT_GE (metadata.samplePosition, 0);
            EXPECT_LT (metadata.samplePosition, audio.getNumSamples());
            received.push_back (placed ({ samplesPlayed + metadata.samplePosition, metadata.getMessage() }));
        }
        mostInABlock = std::max (mostInABlock, midi.getNumEvents());
        samplesPlayed += audio.getNumSamples();
    }

    const juce::String getName() const override { return "MidiRecorder"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}

};

// Plays the events through a recorder in blocks of the given size.
void renderInto (MidiRecorder& recorder, std::vector<TimedMidiMessage> events, juce::int64 inputLength,
                 juce::int64 tailLength, int blockSize)
{
    constexpr double sampleRate = 44100.0;
    const auto input = silentInput (2, inputLength, sampleRate);
    const auto output = render::createWriter (std::make_unique<juce::MemoryOutputStream>(), render::OutputFormat {},
                                              sampleRate, 2);
    render::RenderPlan plan;
    plan.tailSamples = tailLength;
    plan.blockSize = blockSize;
    plan.midi = std::move (events);
    render::ProgressBar noProgress (false);

    render::renderThrough (recorder, *input, *output, plan, noProgress);
}

// Messages on both sides of block boundaries, two on one sample, one on the last
// sample of the tail and two past it, which are never played.
TEST (MidiInTheRender, EachMessageReachesItsBlockAtItsOffset)
{
    constexpr juce::int64 inputLength = 5000;
    constexpr juce::int64 tailLength = 300;
    const std::vector<juce::int64> samples { 0, 0, 1, 6, 7, 63, 64, 440, 441, 511, 512, 513, 4095, 4096, 4999, 5000,
                                             inputLength + tailLength - 1, inputLength + tailLength, 100000 };

    std::vector<TimedMidiMessage> events;
    std::vector<Placed> expected;
    for (size_t i = 0; i < samples.size(); ++i)
    {
        events.push_back ({ samples[i], juce::MidiMessage::noteOn (1, (int) i, (juce::uint8) 100) });
        if (samples[i] < inputLength + tailLength)
            expected.push_back (placed (events.back()));
    }

    for (const int blockSize : { 1, 7, 64, 441, 512, 4096 })
    {
        SCOPED_TRACE (testing::Message() << "blocks of " << blockSize);
        MidiRecorder recorder;
        renderInto (recorder, events, inputLength, tailLength, blockSize);
        EXPECT_EQ (recorder.received, expected);
    }
}

// A block that would be handed more messages than the bound is cut short before
// the first that would pass it; the messages keep their samples, and the render
// its length.
TEST (MidiInTheRender, BlocksTooFullOfMessagesAreCutShort)
{
    std::vector<TimedMidiMessage> events;
    for (const juce::int64 sample : { 10, 11 })
        for (size_t i = 0; i < render::mostMidiMessagesAtOnce; ++i)
            events.push_back ({ sample, juce::MidiMessage::controllerEvent (1, 1, (int) (i % 128)) });
    events.push_back ({ 12, juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100) });

    std::vector<Placed> expected;
    for (const auto& event : events)
        expected.push_back (placed (event));

    MidiRecorder recorder;
    renderInto (recorder, events, 1000, 0, 512);

    EXPECT_EQ (recorder.received, expected);
    EXPECT_EQ (recorder.mostInABlock, (int) render::mostMidiMessagesAtOnce);
    EXPECT_EQ (recorder.samplesPlayed, 1000);
}
} // namespace
} // namespace orrelin::test
