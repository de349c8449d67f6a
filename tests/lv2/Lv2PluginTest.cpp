// The LV2 plug-in driven as hosts drive it: through its descriptor, with ports,
// runs, options and state, and without the features simple hosts lack.

#include "lv2/Lv2TestHost.h"
#include "processor/OrrelinAudioProcessor.h"

#include <lv2/atom/forge.h>
#include <lv2/time/time.h>

#include <algorithm>
#include <functional>

namespace
{
using namespace orrelin::lv2;
using namespace orrelin::test;

std::string text (const juce::String& s) { return s.toStdString(); }

// The base64 text a state holds under `key`, decoded.
juce::MemoryBlock blockUnder (FakeStateStore& store, FakeHost& host, const juce::String& key)
{
    const auto& value = store.values.at (host.map (text (key)));
    juce::MemoryBlock block;
    block.fromBase64Encoding (juce::String::fromUTF8 (value.bytes.data()));
    return block;
}

void putString (FakeStateStore& store, FakeHost& host, const juce::String& key, const juce::String& value)
{
    const auto* bytes = value.toRawUTF8();
    store.values[host.map (text (key))] = { host.map (LV2_ATOM__String), { bytes, bytes + value.getNumBytesAsUTF8() + 1 } };
}

void putInt (FakeStateStore& store, FakeHost& host, const juce::String& key, std::int32_t value)
{
    const auto* bytes = reinterpret_cast<const char*> (&value);
    store.values[host.map (text (key))] = { host.map (LV2_ATOM__Int), { bytes, bytes + sizeof (value) } };
}

// Every parameter's plain value of a factory program.
std::map<std::string, float> programValues (int program)
{
    orrelin::OrrelinAudioProcessor processor;
    processor.setCurrentProgram (program);
    std::map<std::string, float> values;
    for (auto* parameter : parametersOf (processor))
        values[text (parameter->paramID)] = orrelin::ParameterPorts::plainValueOf (*parameter);
    return values;
}

void expectProgramValues (HostedInstance& instance, int program, const std::string& except = {})
{
    for (const auto& [id, expected] : programValues (program))
    {
        if (id != except)
        {
            EXPECT_FLOAT_EQ (instance.value (id), expected) << id << " of program " << program + 1;
        }
    }
}

TEST (Lv2Ports, AHostsPortAppliesWhenItMovesAndThePluginsOwnChangeStandsUntilThen)
{
    FakeHost host;
    HostedInstance instance (host);
    instance.control ("drive") = 40.0f;
    instance.control ("sat_flavor") = 1.6f; // a choice: the nearest index
    instance.control ("feedback") = 1000.0f; // beyond the range: held to it
    instance.control ("dry_wet") = std::nanf ("");
    instance.run (64);
    EXPECT_FLOAT_EQ (instance.value ("drive"), 40.0f);
    EXPECT_FLOAT_EQ (instance.value ("sat_flavor"), 2.0f);
    EXPECT_FLOAT_EQ (instance.value ("feedback"), 120.0f);
    EXPECT_FLOAT_EQ (instance.value ("dry_wet"), 50.0f) << "a NaN port changes nothing";

    // The editor moves drive: the unmoved port does not undo it, and the plug-in
    // has a value to report to the host.
    instance.setAsTheEditorDoes ("drive", 70.0f);
    instance.run (64);
    EXPECT_FLOAT_EQ (instance.value ("drive"), 70.0f);
    const auto driveIndex = instance.plugin().getParameterPorts().indexOf ("drive");
    EXPECT_FLOAT_EQ (instance.plugin().getParameterPorts().valueChangedByPlugin (driveIndex), 70.0f);

    // The host takes the report, or moves the port itself: the port applies.
    instance.control ("drive") = 41.0f;
    instance.run (64);
    EXPECT_FLOAT_EQ (instance.value ("drive"), 41.0f);
    EXPECT_TRUE (std::isnan (instance.plugin().getParameterPorts().valueChangedByPlugin (driveIndex)));
}

TEST (Lv2State, ASessionKeepsOnlyWhatThePortsDoNotHoldAndReloadsWithItsSound)
{
    FakeHost host;
    HostedInstance original (host);
    original.control ("pitch_ratio") = 1.5f;
    original.run (64);
    original.setAsTheEditorDoes ("drive", 70.0f); // the host has not taken it yet
    auto saved = original.save();

    const auto block = blockUnder (saved, host, sessionKey);
    const auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getNumChildElements(), 1) << xml->toString();
    EXPECT_NE (xml->getChildByAttribute ("id", "drive"), nullptr);

    // The host sets the ports it saved, then restores the state, as Ardour does.
    HostedInstance reloaded (host);
    reloaded.control ("pitch_ratio") = 1.5f;
    ASSERT_EQ (reloaded.restore (saved), LV2_STATE_SUCCESS);
    reloaded.run (64);
    EXPECT_FLOAT_EQ (reloaded.value ("drive"), 70.0f);
    EXPECT_FLOAT_EQ (reloaded.value ("pitch_ratio"), 1.5f);
    for (int i = 0; i < original.plugin().getParameterPorts().size(); ++i)
    {
        const auto id = original.plugin().getParameterPorts().parameter (i).paramID;
        EXPECT_FLOAT_EQ (reloaded.value (id), original.value (id)) << id;
    }
}

// States saved before the parameters were ports hold every value, and the hosts
// that saved them held none; a factory preset names its program. Their sound must
// survive the host's untouched ports, and a port the host moves later still applies.
TEST (Lv2State, StatesOfEarlierBuildsLoadWithTheirSound)
{
    FakeHost host;
    constexpr int program = 4;
    orrelin::OrrelinAudioProcessor earlier;
    earlier.setCurrentProgram (program);
    juce::MemoryBlock earlierState;
    earlier.getStateInformation (earlierState);

    struct LegacyCase
    {
        const char* name;
        std::function<void (FakeStateStore&)> fill;
    };
    const LegacyCase cases[] {
        { "a session's whole state", [&] (FakeStateStore& s) { putString (s, host, legacyStateKey, earlierState.toBase64Encoding()); } },
        { "a factory preset by its index", [&] (FakeStateStore& s) { putInt (s, host, programKey, program); } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        FakeStateStore store;
        c.fill (store);
        HostedInstance instance (host);
        ASSERT_EQ (instance.restore (store), LV2_STATE_SUCCESS);
        instance.run (64);
        expectProgramValues (instance, program);
        EXPECT_EQ (instance.processor().getCurrentProgram(), program);

        instance.control ("dry_wet") = 12.0f;
        instance.run (64);
        EXPECT_FLOAT_EQ (instance.value ("dry_wet"), 12.0f);
        expectProgramValues (instance, program, "dry_wet");
    }
}

TEST (Lv2State, AStateWithNothingOfOursIsRefusedAndChangesNothing)
{
    FakeHost host;
    HostedInstance instance (host);
    instance.control ("drive") = 33.0f;
    instance.run (64);
    FakeStateStore empty, garbage;
    putString (garbage, host, sessionKey, "bm90IGEgc3RhdGU=");
    EXPECT_EQ (instance.restore (empty), LV2_STATE_ERR_NO_PROPERTY);
    instance.restore (garbage);
    instance.run (64);
    EXPECT_FLOAT_EQ (instance.value ("drive"), 33.0f);
}

// Hosts give the longest run as an Int or a Long of four or eight bytes, or not
// at all; whatever they give, a long run sounds as the same audio in short ones.
TEST (Lv2Options, AnyBlockLengthOptionOrNoneGivesTheSameSound)
{
    FakeHost reference;
    reference.addBlockLengthOption (LV2_ATOM__Int, 4, 256);
    HostedInstance inShortRuns (reference);
    std::vector<float> left, right;
    constexpr int shortRun = 250;
    for (int start = 0; start < HostedInstance::longestRun; start += shortRun)
    {
        const auto piece = inShortRuns.run (shortRun, start);
        left.insert (left.end(), piece.begin(), piece.begin() + shortRun);
        right.insert (right.end(), piece.begin() + shortRun, piece.end());
    }
    auto expected = left;
    expected.insert (expected.end(), right.begin(), right.end());

    struct OptionCase
    {
        const char* name;
        const char* type;
        std::uint32_t size;
        std::int64_t value;
    };
    const OptionCase cases[] {
        { "no option", nullptr, 0, 0 },
        { "Int of 4 bytes", LV2_ATOM__Int, 4, 10000 },
        { "Int of 8 bytes", LV2_ATOM__Int, 8, 10000 },
        { "Long of 8 bytes", LV2_ATOM__Long, 8, 10000 },
        { "Long of 4 bytes", LV2_ATOM__Long, 4, 10000 },
        { "a length shorter than the run", LV2_ATOM__Int, 4, 1024 },
        { "zero", LV2_ATOM__Int, 4, 0 },
        { "a negative length", LV2_ATOM__Long, 8, -5 },
        { "a length beyond reason", LV2_ATOM__Long, 8, std::int64_t (1) << 40 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        FakeHost host;
        if (c.type != nullptr)
            host.addBlockLengthOption (c.type, c.size, c.value);
        HostedInstance instance (host);
        EXPECT_EQ (instance.run (HostedInstance::longestRun), expected);
    }
}

// The harmony's keyboard reaches the engine at the frame each note carries, also
// when a run longer than the plug-in takes at once is split.
TEST (Lv2Events, NotesPlayAtTheirFramesInRunsOfAnyLength)
{
    constexpr int noteFrame = 6000;
    const auto render = [] (FakeHost& host, int runLength, bool withNote) {
        HostedInstance instance (host);
        MidiSequence events (host);
        instance.connectEvents (&events.sequence());
        instance.control ("harmony_mode") = 2.0f; // MIDI
        instance.control ("dry_wet") = 100.0f;
        std::vector<float> left;
        for (int start = 0; start < HostedInstance::longestRun; start += runLength)
        {
            events.clear();
            if (withNote && noteFrame >= start && noteFrame < start + runLength)
                events.add (noteFrame - start, { 0x90, 69, 100 });
            const auto out = instance.run (runLength, start);
            left.insert (left.end(), out.begin(), out.begin() + runLength);
        }
        return left;
    };
    FakeHost shortRuns, oneRun;
    shortRuns.addBlockLengthOption (LV2_ATOM__Int, 4, 500);
    const auto played = render (shortRuns, 500, true);
    EXPECT_NE (played, render (shortRuns, 500, false)) << "the note changed nothing";
    EXPECT_EQ (render (oneRun, HostedInstance::longestRun, true), played)
        << "one run of " << HostedInstance::longestRun << " frames, split by the plug-in, plays the note elsewhere";
}

// Hosts send the tempo when it changes, not every run: the last one holds.
TEST (Lv2Events, TheHostsTempoHoldsUntilItChanges)
{
    FakeHost host;
    HostedInstance instance (host);
    alignas (8) std::array<std::uint8_t, 1024> buffer {};
    LV2_Atom_Forge forge;
    lv2_atom_forge_init (&forge, const_cast<LV2_URID_Map*> (&host.uridMap()));
    lv2_atom_forge_set_buffer (&forge, buffer.data(), buffer.size());
    LV2_Atom_Forge_Frame sequenceFrame, objectFrame;
    lv2_atom_forge_sequence_head (&forge, &sequenceFrame, host.map (LV2_ATOM__frameTime));
    lv2_atom_forge_frame_time (&forge, 0);
    lv2_atom_forge_object (&forge, &objectFrame, 0, host.map (LV2_TIME__Position));
    lv2_atom_forge_key (&forge, host.map (LV2_TIME__beatsPerMinute));
    lv2_atom_forge_float (&forge, 97.0f);
    lv2_atom_forge_key (&forge, host.map (LV2_TIME__speed));
    lv2_atom_forge_float (&forge, 1.0f);
    lv2_atom_forge_pop (&forge, &objectFrame);
    lv2_atom_forge_pop (&forge, &sequenceFrame);

    auto& processor = dynamic_cast<orrelin::OrrelinAudioProcessor&> (instance.processor());
    instance.run (64);
    EXPECT_FALSE (processor.isHostTempoKnown());
    instance.connectEvents (reinterpret_cast<const LV2_Atom_Sequence*> (buffer.data()));
    instance.run (64);
    EXPECT_DOUBLE_EQ (processor.getTempoInUse(), 97.0);
    MidiSequence nothing (host);
    instance.connectEvents (&nothing.sequence());
    instance.run (64);
    EXPECT_TRUE (processor.isHostTempoKnown());
    EXPECT_DOUBLE_EQ (processor.getTempoInUse(), 97.0);
}

// Simple hosts map no URIs and connect only what they know; nothing a host leaves
// out may crash the plug-in.
TEST (Lv2Ports, UnconnectedPortsAndAMissingUridMapAreSafe)
{
    FakeHost host;
    {
        HostedInstance nothingConnected (host, true, false);
        nothingConnected.run (512);
    }
    {
        HostedInstance withoutMap (host, false);
        withoutMap.control ("pitch_ratio") = 2.0f;
        const auto out = withoutMap.run (512);
        EXPECT_FLOAT_EQ (withoutMap.value ("pitch_ratio"), 2.0f);
        EXPECT_TRUE (std::all_of (out.begin(), out.end(), [] (float s) { return std::isfinite (s); }));
    }
    {
        HostedInstance outputsOnly (host, true, false);
        const auto* descriptor = lv2_descriptor (0);
        for (int channel = 0; channel < audioChannels; ++channel)
            descriptor->connect_port (&outputsOnly.plugin(), audioOutLeft + (std::uint32_t) channel,
                                      outputsOnly.outputs[(size_t) channel].data());
        descriptor->connect_port (&outputsOnly.plugin(), 5000, outputsOnly.outputs[0].data()); // no such port
        std::fill (outputsOnly.outputs[0].begin(), outputsOnly.outputs[0].end(), 1.0f);
        descriptor->run (&outputsOnly.plugin(), 512);
        EXPECT_TRUE (std::all_of (outputsOnly.outputs[0].begin(), outputsOnly.outputs[0].begin() + 512,
                                  [] (float s) { return std::abs (s) < 1.0e-6f; }))
            << "unconnected inputs play as silence";
    }
}
} // namespace
