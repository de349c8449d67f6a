// The built VST3 and LV2 bundles, loaded through JUCE's plug-in hosting as a DAW
// loads them, must show hosts the same plug-in the code under test describes and
// play exactly what orrelin-render plays.

#include "HostedPlugin.h"
#include "../render/RendererProcess.h"
#include "../render/SoundFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

namespace orrelin::test
{
namespace
{
// Shared by every instance, by the renderer's --block argument and by playThrough, so the plug-in
// and the renderer cut the audio into the same blocks.
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
// Silence played after the input so the effect's tail is heard; at 48000 Hz this is 96000 samples,
// the same two seconds the VST3 build reports.
constexpr double tailSeconds = 2.0;

// Hosts store sessions by these names and order: they must never change unnoticed.
const std::vector<std::pair<const char*, const char*>> parameterIdsAndNames {
    { "master_clock_sync", "Master Clock Sync" },
    { "sync_subdiv", "Sync Subdivision" },
    { "input_trim_db", "Input Trim" },
    { "drive", "Drive" },
    { "drive_rand", "Drive Attenurandomizer" },
    { "sat_flavor", "Saturation Flavor" },
    { "auto_gain", "Auto-Gain" },
    { "pitch_ratio", "Pitch Ratio" },
    { "pitch_rand", "Fine Detune Attenurandomizer" },
    { "fine_detune", "Fine Detune" },
    { "semitone_snap", "Semitone Snap" },
    { "detune_spread", "Fine Stereo Spread" },
    { "splice_span_ms", "Splice Span" },
    { "splice_span_rand", "Splice Span Attenurandomizer" },
    { "splice_window_ms", "Splice Window" },
    { "interpolation_cubic", "Cubic Interpolation" },
    { "lc_drift", "LC Clock Drift" },
    { "fm_rate_hz", "Anti-Feedback FM Rate" },
    { "fm_depth", "Anti-Feedback FM Depth" },
    { "env_sens", "Envelope Sensitivity" },
    { "env_speed", "Envelope Ballistics" },
    { "env_to_pitch", "Env -> Pitch" },
    { "env_to_mod", "Env -> Mod Target" },
    { "env_mod_dest", "Env Mod Destination" },
    { "drift_speed", "Global Drift Speed" },
    { "delay1_ms", "Delay Tap 1" },
    { "delay1_rand", "Delay 1 Attenurandomizer" },
    { "delay2_ms", "Delay Tap 2" },
    { "delay2_rand", "Delay 2 Attenurandomizer" },
    { "feedback", "Feedback" },
    { "feedback_rand", "Feedback Attenurandomizer" },
    { "fb_damp_hz", "Feedback Damping LPF" },
    { "fb_damp_rand", "FB Damp Attenurandomizer" },
    { "fb_cross_x", "Feedback Cross Routing (X)" },
    { "fb_breathe_on", "Feedback Breathing VCA" },
    { "fb_breathe_depth", "Feedback Breathing Depth" },
    { "dry_wet", "Dry / Wet Mix" },
    { "output_level_db", "Output Level" },
    { "harmony_mode", "Harmony Mode" },
    { "harmony_key", "Harmony Key" },
    { "harmony_scale", "Harmony Scale" },
    { "harmony_interval", "Harmony Interval" },
    { "harmony_glide_ms", "Harmony Glide" },
};

// Indexed by Settings::program; this is the numbering the names carry, which need not be the order
// an LV2 host lists them in.
const std::vector<juce::String> programNames {
    "01: Init (Default Clean)",      "02: 1980s Dimension Doubler", "03: Cascading Octave Shimmer",
    "04: Sub-Harmonic Bass Titan",   "05: Lush Velvet Ensemble",    "06: Barkhausen Tape Tank",
    "07: Ethereal Fifth Harmony",    "08: Dynamic Touch Dive",      "09: Singing Runaway Cavern",
    "10: Cyberpunk Granular Glitch", "11: Haunted Oscillator Siren", "12: Ghostly Tape Float",
};

// Empty when the id is not in the table, so parameterNamed then finds nothing for it.
const char* nameOfParameter (const juce::String& id)
{
    for (const auto& [parameterId, name] : parameterIdsAndNames)
        if (id == parameterId)
            return name;
    return "";
}

// getName (100) lets names of up to 100 characters through whole, so they can be compared with the
// full expected names.
juce::StringArray namesOf (const std::vector<juce::AudioProcessorParameter*>& parameters)
{
    juce::StringArray names;
    for (const auto* parameter : parameters)
        names.add (parameter->getName (100));
    return names;
}

// A host picks a program by the name it lists, and types values as text (a
// choice as its index).
struct Settings
{
    int program = -1; // index into programNames; -1 leaves the fresh instance's values
    std::vector<std::pair<const char*, const char*>> values; // (id, text)
};

// A choice is given by its index, as orrelin-render takes it, while both hosts
// parse a choice's text as its label; the position of the index on the host's
// slider means the same choice in both formats. Picking by label is tested on
// its own in HostedLv2ChoicesTest.cpp.
void setAsText (juce::AudioProcessorParameter& parameter, const juce::String& text)
{
    // A choice sits at index / (steps - 1) on the normalised range: text "1" for a 3-step flavour
    // gives 1 / 2 = 0.5. Booleans and continuous parameters go through the host's own text
    // parsing.
    if (parameter.isDiscrete() && ! parameter.isBoolean())
        parameter.setValueNotifyingHost ((float) text.getIntValue() / (float) (parameter.getNumSteps() - 1));
    else
        parameter.setValueNotifyingHost (parameter.getValueForText (text));
}

// Every value the host shows, in the order of the expected table.
std::vector<float> valuesOf (juce::AudioPluginInstance& plugin)
{
    // A parameter the host does not show is skipped, so a short vector reveals a missing name; the
    // state test asserts the size.
    std::vector<float> values;
    for (const auto& idAndName : parameterIdsAndNames)
        if (auto* parameter = parameterNamed (plugin, idAndName.second))
            values.push_back (parameter->getValue());
    return values;
}

// Prepares the plug-in and applies the settings the way a user does in a DAW.
void prepareWithSettings (juce::AudioPluginInstance& plugin, const Settings& settings)
{
    // Prepared before any change, so the blocks that deliver the changes below run on a prepared
    // plug-in.
    plugin.setNonRealtime (true);
    plugin.prepareToPlay (sampleRate, blockSize);

    if (settings.program >= 0)
    {
        // Looked up by name because an LV2 host may list programs in another order: program 8
        // means "09: Singing Runaway Cavern" whatever index the host gives it.
        const int index = programIndexNamed (plugin, programNames[(size_t) settings.program]);
        ASSERT_GE (index, 0);
        plugin.setCurrentProgram (index);
        deliverChanges (plugin);
    }

    for (const auto& [id, text] : settings.values)
    {
        auto* parameter = parameterNamed (plugin, nameOfParameter (id));
        ASSERT_NE (parameter, nullptr) << id;
        setAsText (*parameter, text);
    }
    // One final block carries all the typed values together.
    deliverChanges (plugin);
}

std::vector<std::string> rendererArguments (const Settings& settings)
{
    // For program 8 with three values this gives --quiet --block 512 --program 9 --set
    // pitch_ratio=0.75 --set sat_flavor=1 --set dry_wet=70 in.wav out.wav, with the file names
    // relative to the folder the renderer runs in.
    std::vector<std::string> arguments { "--quiet", "--block", std::to_string (blockSize) };
    // The renderer takes the number a program's name carries: index + 1.
    if (settings.program >= 0)
        arguments.insert (arguments.end(), { "--program", std::to_string (settings.program + 1) });
    for (const auto& [id, text] : settings.values)
        arguments.insert (arguments.end(), { "--set", std::string (id) + "=" + text });
    arguments.insert (arguments.end(), { "in.wav", "out.wav" });
    return arguments;
}

// The input followed by the tail, played through the prepared plug-in in blocks.
juce::AudioBuffer<float> playThrough (juce::AudioPluginInstance& plugin, const juce::AudioBuffer<float>& input)
{
    // For an input of 48000 samples the buffer holds 144000, played as 281 full blocks of 512 and
    // a last one of 128.
    const int tailSamples = (int) (tailSeconds * sampleRate);
    juce::AudioBuffer<float> audio (input.getNumChannels(), input.getNumSamples() + tailSamples);
    audio.clear();
    for (int channel = 0; channel < input.getNumChannels(); ++channel)
        audio.copyFrom (channel, 0, input, channel, 0, input.getNumSamples());

    juce::MidiBuffer midi;
    for (int start = 0; start < audio.getNumSamples(); start += blockSize)
    {
        const int length = std::min (blockSize, audio.getNumSamples() - start);
        // Each block refers into the big buffer at its offset, so processing in place leaves the
        // output in audio.
        juce::AudioBuffer<float> block (audio.getArrayOfWritePointers(), audio.getNumChannels(), start, length);
        plugin.processBlock (block, midi);
    }

    // Released after the last block; the instance must be prepared again before it plays more.
    plugin.releaseResources();
    return audio;
}

// Every run gets its own HOME, so no plug-in the developer installed in ~/.lv2
// or ~/.vst3 can stand in for the build's bundles.
class PrivateHomeAndJuce : public ::testing::Environment
{
public:
    void SetUp() override
    {
        // createTempFile only gives an unused name; the directory is then made at that path.
        home = juce::File::createTempFile ("orrelin-host-home");
        home.createDirectory();
        if (const char* previous = std::getenv ("HOME"))
            previousHome = previous;
        setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
        // JUCE is started only after HOME is changed, so whatever it reads from the home folder
        // comes from the empty one.
        juce = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
    }

    void TearDown() override
    {
        // Shut down before HOME is restored and the folder deleted, the reverse of SetUp.
        juce.reset();
        setenv ("HOME", previousHome.toRawUTF8(), 1);
        home.deleteRecursively();
    }

private:
    juce::File home;
    juce::String previousHome;
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> juce;
};

// Registered during static initialisation, so it is set up before the first test; gtest owns and
// deletes it.
[[maybe_unused]] auto* const privateHomeAndJuce = ::testing::AddGlobalTestEnvironment (new PrivateHomeAndJuce);

class HostedPlugin : public ::testing::TestWithParam<PluginFormat>
{
protected:
    void SetUp() override
    {
        if (GetParam() == PluginFormat::lv2)
        {
            // A bundle in a system folder carries the same URI as the build's one, so its presence
            // fails the test rather than letting it run against the wrong binary.
            for (const auto* folder : { "/usr/lib/lv2", "/usr/local/lib/lv2", "/usr/lib64/lv2", "/usr/local/lib64/lv2" })
            {
                ASSERT_FALSE (juce::File (folder).getChildFile ("Orrelin.lv2").exists())
                    << "an installed Orrelin.lv2 in " << folder << " has the same URI as the build's bundle and "
                    << "may be loaded instead; remove it to test the build";
            }
        }

        host = std::make_unique<PluginHost> (GetParam());
        // An empty name means the scan found no single description, leaving createInstance nothing
        // to load.
        ASSERT_EQ (host->description().name, "Orrelin")
            << "the " << nameOf (GetParam()) << " bundle was not found in the build tree";
    }

    std::unique_ptr<juce::AudioPluginInstance> newInstance() const
    {
        juce::String error;
        auto instance = host->createInstance (sampleRate, blockSize, error);
        // EXPECT rather than ASSERT because this function returns a value; each caller asserts the
        // pointer itself.
        EXPECT_NE (instance, nullptr) << error;
        return instance;
    }

    std::unique_ptr<PluginHost> host;
};

TEST_P (HostedPlugin, ScanFindsAnEffectThatTakesMidi)
{
    const auto& description = host->description();
    EXPECT_EQ (description.manufacturerName, "Talvenor");
    EXPECT_FALSE (description.isInstrument);
    EXPECT_EQ (description.numInputChannels, 2);
    EXPECT_EQ (description.numOutputChannels, 2);

    auto plugin = newInstance();
    ASSERT_NE (plugin, nullptr);
    EXPECT_TRUE (plugin->acceptsMidi()) << "keys play the harmony";
    EXPECT_FALSE (plugin->producesMidi());
}

TEST_P (HostedPlugin, Shows43ParametersByNameInOrder)
{
    auto plugin = newInstance();
    ASSERT_NE (plugin, nullptr);

    juce::StringArray expected;
    for (const auto& idAndName : parameterIdsAndNames)
        expected.add (idAndName.second);

    auto shown = namesOf (ownParameters (*plugin));
    // A case-sensitive sort on both sides compares only the set of names; joined strings give a
    // readable difference on failure.
    if (GetParam() == PluginFormat::lv2)
    {
        // LV2 hosts list patch properties in their own order: the set must match.
        shown.sort (false);
        expected.sort (false);
    }
    EXPECT_EQ (shown.joinIntoString ("\n"), expected.joinIntoString ("\n"));
}

TEST_P (HostedPlugin, Shows12ProgramsByName)
{
    auto plugin = newInstance();
    ASSERT_NE (plugin, nullptr);
    // Asserted first so the loop over 12 indices never asks for a program the plug-in lacks.
    ASSERT_EQ (plugin->getNumPrograms(), 12);

    juce::StringArray shown;
    juce::StringArray expected;
    for (int i = 0; i < 12; ++i)
    {
        shown.add (plugin->getProgramName (i));
        expected.add (programNames[(size_t) i]);
    }
    if (GetParam() == PluginFormat::lv2)
    {
        // LV2 presets come in the order the host's RDF store keeps them.
        shown.sort (false);
        expected.sort (false);
    }
    EXPECT_EQ (shown.joinIntoString ("\n"), expected.joinIntoString ("\n"));
}

TEST_P (HostedPlugin, AcceptsStereoAndMonoLayoutsAndRefusesTheOthers)
{
    auto plugin = newInstance();
    ASSERT_NE (plugin, nullptr);

    // VST3 takes stereo and both mono layouts, LV2 takes stereo alone, and neither takes stereo in
    // with mono out or 5.1.
    const LayoutCase cases[] {
        { "stereo in, stereo out", juce::AudioChannelSet::stereo(), juce::AudioChannelSet::stereo(), true, true },
        { "mono in, mono out", juce::AudioChannelSet::mono(), juce::AudioChannelSet::mono(), true, false },
        { "mono in, stereo out", juce::AudioChannelSet::mono(), juce::AudioChannelSet::stereo(), true, false },
        { "stereo in, mono out", juce::AudioChannelSet::stereo(), juce::AudioChannelSet::mono(), false, false },
        { "5.1 in, 5.1 out", juce::AudioChannelSet::create5point1(), juce::AudioChannelSet::create5point1(), false, false },
    };

    for (const auto& layoutCase : cases)
    {
        const auto layout = layoutOf (layoutCase.input, layoutCase.output);
        const bool expected = GetParam() == PluginFormat::vst3 ? layoutCase.acceptedAsVst3 : layoutCase.acceptedAsLv2;
        EXPECT_EQ (plugin->checkBusesLayoutSupported (layout), expected) << layoutCase.name;
    }
}

TEST_P (HostedPlugin, PlaysExactlyWhatTheRendererPlays)
{
    // Defaults; program index 2 (the renderer's --program 3) with nothing typed; and program index
    // 8 with three typed values, one of them a choice given by index.
    const Settings cases[] {
        {},
        { 2, {} },
        { 8, { { "pitch_ratio", "0.75" }, { "sat_flavor", "1" }, { "dry_wet", "70" } } },
    };

    const auto folder = juce::File::createTempFile ("orrelin-host-render");
    ASSERT_TRUE (folder.createDirectory());
    const auto input = testPhrase (2, (int) sampleRate, sampleRate);
    ASSERT_TRUE (writeSound (folder.getChildFile ("in.wav"), input, sampleRate));

    for (const auto& settings : cases)
    {
        SCOPED_TRACE (::testing::Message() << "program " << settings.program << ", " << settings.values.size()
                                            << " values set");
        // Deleted first so a renderer that fails without writing cannot leave the previous case's
        // output to be read.
        folder.getChildFile ("out.wav").deleteFile();
        const auto rendered = runRenderer (ORRELIN_RENDER_PATH, rendererArguments (settings),
                                           folder.getFullPathName().toStdString());
        ASSERT_EQ (rendered.exitCode, 0) << rendered.transcript;
        const auto expected = readSound (folder.getChildFile ("out.wav"));
        ASSERT_TRUE (expected.read);

        auto plugin = newInstance();
        ASSERT_NE (plugin, nullptr);
        prepareWithSettings (*plugin, settings);
        const auto played = playThrough (*plugin, input);

        // Exact equality: any difference at all, even one of rounding, fails.
        EXPECT_EQ (largestDifference (played, expected.audio), 0.0f);
    }
    folder.deleteRecursively();
}

// Every parameter at the end of its range farthest from its default, then some
// typed in between the ends: no value is one a fresh instance already has.
void setEveryValueThroughHost (juce::AudioPluginInstance& plugin)
{
    // A default below 0.5 goes to 1 and one at or above it goes to 0, so a default of 0.3 is saved
    // as 1.0.
    for (auto* parameter : ownParameters (plugin))
        parameter->setValueNotifyingHost (parameter->getDefaultValue() < 0.5f ? 1.0f : 0.0f);

    // These three then sit between their ends, so the restore also covers values other than 0 and
    // 1.
    for (const auto& [id, text] : { std::pair { "drive", "63.5" }, { "pitch_ratio", "0.75" }, { "fb_damp_hz", "5000" } })
        setAsText (*parameterNamed (plugin, nameOfParameter (id)), text);

    deliverChanges (plugin);
}

TEST_P (HostedPlugin, StateSavedThroughTheHostRestoresEveryValue)
{
    auto original = newInstance();
    auto restored = newInstance();
    ASSERT_NE (original, nullptr);
    ASSERT_NE (restored, nullptr);

    // Both instances are prepared the same way, so the only difference between them is the state
    // handed over.
    prepareWithSettings (*original, {});
    setEveryValueThroughHost (*original);
    const auto saved = valuesOf (*original);
    ASSERT_EQ (saved.size(), parameterIdsAndNames.size());

    juce::MemoryBlock state;
    original->getStateInformation (state);

    prepareWithSettings (*restored, {});
    // Read before loading: the EXPECT_NE below fails any parameter whose saved value equals a
    // fresh one, so a load that does nothing cannot pass.
    const auto fresh = valuesOf (*restored);
    restored->setStateInformation (state.getData(), (int) state.getSize());
    // The restored values reach the host's view through one empty block before they are read.
    deliverChanges (*restored);
    const auto loaded = valuesOf (*restored);

    ASSERT_EQ (loaded.size(), saved.size());
    for (size_t i = 0; i < saved.size(); ++i)
    {
        EXPECT_NE (fresh[i], saved[i]) << parameterIdsAndNames[i].second << " would pass without loading";
        EXPECT_EQ (loaded[i], saved[i]) << parameterIdsAndNames[i].second;
    }
}

// Suffixes each test name with VST3 or LV2, the same text PrintTo writes.
INSTANTIATE_TEST_SUITE_P (Formats, HostedPlugin, ::testing::Values (PluginFormat::vst3, PluginFormat::lv2),
                          [] (const ::testing::TestParamInfo<PluginFormat>& info) { return nameOf (info.param); });

// LV2 itself has no way to report a tail; VST3 does.
TEST (HostedVst3, ReportsATailOfTwoSeconds)
{
    PluginHost host (PluginFormat::vst3);
    juce::String error;
    auto plugin = host.createInstance (sampleRate, blockSize, error);
    ASSERT_NE (plugin, nullptr) << error;
    // The same two seconds that playThrough plays after the input.
    EXPECT_DOUBLE_EQ (plugin->getTailLengthSeconds(), 2.0);
}
} // namespace
} // namespace orrelin::test
