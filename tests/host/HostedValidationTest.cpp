// What plug-in validators put a hosted plug-in through, on the built VST3 and
// LV2: repeated loading, programs, every rate and block size, automation at a
// fine grain and from another thread, state that comes back byte for byte, and
// the bus layouts.

#include "HostedSuite.h"
#include "../render/SoundFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <atomic>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace orrelin::test
{
namespace
{
constexpr double defaultRate = 48000.0;
constexpr int defaultBlock = 512;

// LV2 hosts list the programs in their own order; the names carry their numbers.
int programNumbered (juce::AudioPluginInstance& plugin, int number)
{
    const auto prefix = juce::String (number).paddedLeft ('0', 2) + ":";
    for (int i = 0; i < plugin.getNumPrograms(); ++i)
        if (plugin.getProgramName (i).startsWith (prefix))
            return i;
    return -1;
}

// Selects a program the way a host does: the change reaches the plug-in with the next block.
void selectProgram (juce::AudioPluginInstance& plugin, int index)
{
    plugin.setCurrentProgram (index);
    deliverChanges (plugin);
}

// `keep` names a parameter to leave alone.
void setEveryParameterAtRandom (juce::AudioPluginInstance& plugin, std::mt19937& random,
                                const juce::StringArray& keep = {})
{
    std::uniform_real_distribution<float> unit (0.0f, 1.0f);
    for (auto* parameter : ownParameters (plugin))
        if (! keep.contains (parameter->getName (100)))
            parameter->setValueNotifyingHost (unit (random));
}

juce::MemoryBlock stateOf (juce::AudioPluginInstance& plugin)
{
    juce::MemoryBlock state;
    plugin.getStateInformation (state);
    return state;
}

void loadState (juce::AudioPluginInstance& plugin, const juce::MemoryBlock& state)
{
    plugin.setStateInformation (state.getData(), (int) state.getSize());
    deliverChanges (plugin);
}

// Plays `audio` in place in blocks whose lengths follow `lengths` round and round.
// Returns where the first bad output sample was, or nothing.
std::string playInBlocks (juce::AudioPluginInstance& plugin, juce::AudioBuffer<float>& audio,
                          const std::vector<int>& lengths)
{
    juce::MidiBuffer midi;
    size_t next = 0;
    for (int start = 0; start < audio.getNumSamples();)
    {
        const int length = std::min (lengths[next++ % lengths.size()], audio.getNumSamples() - start);
        juce::AudioBuffer<float> block (audio.getArrayOfWritePointers(), audio.getNumChannels(), start, length);
        plugin.processBlock (block, midi);
        if (const auto bad = firstBadSample (block); ! bad.empty())
            return "in the block at sample " + std::to_string (start) + " (" + std::to_string (length)
                   + " samples), " + bad;
        start += length;
    }
    return {};
}

juce::AudioBuffer<float> burstThenSilence (int numChannels, int numSamples, unsigned seed)
{
    std::mt19937 random (seed);
    juce::AudioBuffer<float> audio (numChannels, numSamples);
    fillBurstThenSilence (audio, random);
    return audio;
}

// The loudest factory program, its feedback then turned all the way up.
void runAway (juce::AudioPluginInstance& plugin)
{
    const int cavern = programIndexNamed (plugin, "09: Singing Runaway Cavern");
    ASSERT_GE (cavern, 0);
    selectProgram (plugin, cavern);
    for (auto* parameter : ownParameters (plugin))
        if (parameter->getName (100) == "Feedback")
            parameter->setValueNotifyingHost (1.0f);
    deliverChanges (plugin);
}

using HostedValidation = HostedFormat;

// A second instance, from a warm or a freshly loaded module, must not inherit
// anything from the first: all play the same input identically.
TEST_P (HostedValidation, OpensColdAndWarmRepeatedlyAndPlaysTheSame)
{
    const auto input = burstThenSilence (2, 16 * defaultBlock, 11);
    const auto playOnce = [&] (juce::AudioPluginInstance& plugin) {
        auto audio = input;
        EXPECT_EQ (playInBlocks (plugin, audio, { defaultBlock }), "");
        return audio;
    };
    const auto sameAudio = [] (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b) {
        for (int channel = 0; channel < a.getNumChannels(); ++channel)
            for (int i = 0; i < a.getNumSamples(); ++i)
                if (a.getSample (channel, i) != b.getSample (channel, i))
                    return false;
        return true;
    };

    juce::AudioBuffer<float> reference;
    {
        auto first = preparedInstance (defaultRate, defaultBlock);
        ASSERT_NE (first, nullptr);
        reference = playOnce (*first);
    }

    for (int cold = 0; cold < 3; ++cold)
    {
        PluginHost freshHost (GetParam());
        juce::String error;
        auto plugin = freshHost.createInstance (defaultRate, defaultBlock, error);
        ASSERT_NE (plugin, nullptr) << error;
        plugin->prepareToPlay (defaultRate, defaultBlock);
        EXPECT_TRUE (sameAudio (playOnce (*plugin), reference)) << "cold open " << cold;
    }

    // Prepared again after playing, an instance silences and reseeds everything
    // while its level ramps resume from where they were: every instance with
    // that history plays alike.
    juce::AudioBuffer<float> preparedAgain;
    for (int warm = 0; warm < 4; ++warm)
    {
        auto plugin = preparedInstance (defaultRate, defaultBlock);
        ASSERT_NE (plugin, nullptr);
        EXPECT_TRUE (sameAudio (playOnce (*plugin), reference)) << "warm open " << warm;
        plugin->releaseResources();
        plugin->prepareToPlay (defaultRate, defaultBlock);
        const auto again = playOnce (*plugin);
        if (warm == 0)
            preparedAgain = again;
        else
            EXPECT_TRUE (sameAudio (again, preparedAgain)) << "warm open " << warm << " prepared again";
    }

    // Two instances alive at once, playing block by block in turn.
    auto a = preparedInstance (defaultRate, defaultBlock);
    auto b = preparedInstance (defaultRate, defaultBlock);
    ASSERT_NE (a, nullptr);
    ASSERT_NE (b, nullptr);
    auto audioA = input;
    auto audioB = input;
    juce::MidiBuffer midi;
    for (int start = 0; start < input.getNumSamples(); start += defaultBlock)
    {
        juce::AudioBuffer<float> blockA (audioA.getArrayOfWritePointers(), 2, start, defaultBlock);
        juce::AudioBuffer<float> blockB (audioB.getArrayOfWritePointers(), 2, start, defaultBlock);
        a->processBlock (blockA, midi);
        b->processBlock (blockB, midi);
    }
    EXPECT_TRUE (sameAudio (audioA, reference));
    EXPECT_TRUE (sameAudio (audioB, reference));
}

// A program sets the whole sound: whatever came before, selecting it gives the
// same values as selecting it on a fresh instance, and it plays clean. Programs
// are picked by their numbered names, since an LV2 host may list them in a
// different order for each instance. A VST3 plug-in sees a program change only
// when the selection differs from its current program, so the fresh instance,
// which starts on the first program, comes to each one from a neighbour.
TEST_P (HostedValidation, EveryProgramLoadsCompletelyAndPlaysClean)
{
    auto used = preparedInstance (defaultRate, defaultBlock);
    auto fresh = preparedInstance (defaultRate, defaultBlock);
    ASSERT_NE (used, nullptr);
    ASSERT_NE (fresh, nullptr);
    constexpr int numPrograms = 12;
    ASSERT_EQ (used->getNumPrograms(), numPrograms);
    const auto freshState = stateOf (*fresh);
    std::mt19937 random (5);

    for (int number = 1; number <= numPrograms; ++number)
    {
        const int program = programNumbered (*used, number);
        const int neighbour = programNumbered (*used, number % numPrograms + 1);
        ASSERT_GE (program, 0);
        ASSERT_GE (neighbour, 0);
        SCOPED_TRACE (used->getProgramName (program).toStdString());

        // Programs leave the drift speed and the harmony as they are, so they stay at
        // their defaults here.
        const juce::StringArray playersOwn { "Global Drift Speed", "Harmony Mode", "Harmony Key", "Harmony Scale",
                                             "Harmony Interval", "Harmony Glide" };
        setEveryParameterAtRandom (*used, random, playersOwn);
        deliverChanges (*used);
        selectProgram (*used, neighbour);
        setEveryParameterAtRandom (*used, random, playersOwn);
        deliverChanges (*used);
        selectProgram (*used, program);
        EXPECT_EQ (used->getCurrentProgram(), program);

        loadState (*fresh, freshState);
        selectProgram (*fresh, programNumbered (*fresh, number % numPrograms + 1));
        selectProgram (*fresh, programNumbered (*fresh, number));

        // The plug-in's own account of its values, which the host's cached
        // view of each parameter may not have caught up with yet.
        const auto usedState = stateOf (*used);
        EXPECT_TRUE (usedState == stateOf (*fresh)) << "the program left earlier values in place";
        EXPECT_FALSE (usedState == freshState) << "the program changes nothing";

        auto audio = burstThenSilence (2, 24000, (unsigned) number);
        EXPECT_EQ (playInBlocks (*used, audio, { defaultBlock }), "");
    }
}

// A validator's grid of rates and block sizes, each rate also with a sequence
// of uneven lengths that includes empty blocks.
TEST_P (HostedValidation, PlaysCleanAtEveryRateAndBlockSize)
{
    const std::vector<int> varying { 0, 1, 64, 0, 333, 4096, 0, 7, 1024, 2, 256, 0, 4095, 31 };
    constexpr int largestBlock = 4096;

    for (const double rate : { 44100.0, 48000.0, 96000.0, 192000.0 })
    {
        auto plugin = preparedInstance (rate, largestBlock);
        ASSERT_NE (plugin, nullptr);
        runAway (*plugin);

        for (const int blockSize : { 1, 64, 256, 1024, 4096 })
        {
            plugin->releaseResources();
            plugin->setRateAndBufferSizeDetails (rate, blockSize);
            plugin->prepareToPlay (rate, blockSize);
            auto audio = burstThenSilence (2, std::max (4 * blockSize, 16384), (unsigned) blockSize);
            EXPECT_EQ (playInBlocks (*plugin, audio, { blockSize }), "") << rate << " Hz, blocks of " << blockSize;
        }

        plugin->releaseResources();
        plugin->setRateAndBufferSizeDetails (rate, largestBlock);
        plugin->prepareToPlay (rate, largestBlock);
        auto audio = burstThenSilence (2, 40000, 3);
        EXPECT_EQ (playInBlocks (*plugin, audio, varying), "") << rate << " Hz, uneven blocks";
    }
}

TEST_P (HostedValidation, PlaysCleanWithEveryParameterAutomatedEvery32Samples)
{
    constexpr int step = 32;
    auto plugin = preparedInstance (defaultRate, step);
    ASSERT_NE (plugin, nullptr);
    std::mt19937 random (32);
    auto audio = burstThenSilence (2, (int) defaultRate, 17);

    juce::MidiBuffer midi;
    for (int start = 0; start < audio.getNumSamples(); start += step)
    {
        setEveryParameterAtRandom (*plugin, random);
        juce::AudioBuffer<float> block (audio.getArrayOfWritePointers(), 2, start, step);
        plugin->processBlock (block, midi);
        const auto bad = firstBadSample (block);
        ASSERT_EQ (bad, "") << "in the block at sample " << start;
    }
}

TEST_P (HostedValidation, PlaysCleanWhileAnotherThreadSetsParameters)
{
    auto plugin = preparedInstance (defaultRate, 256);
    ASSERT_NE (plugin, nullptr);
    const auto parameters = ownParameters (*plugin);

    std::atomic<bool> stop { false };
    std::atomic<int> changesWhileProcessing { 0 };
    std::thread automation ([&] {
        std::mt19937 random (77);
        std::uniform_real_distribution<float> unit (0.0f, 1.0f);
        std::uniform_int_distribution<size_t> which (0, parameters.size() - 1);
        for (int n = 0; n < 2'000'000 && ! stop.load(); ++n)
        {
            parameters[which (random)]->setValueNotifyingHost (unit (random));
            changesWhileProcessing.fetch_add (1);
            if (n % 64 == 0)
                std::this_thread::yield();
        }
    });

    auto audio = burstThenSilence (2, 2 * (int) defaultRate, 4);
    const auto bad = playInBlocks (*plugin, audio, { 256 });
    stop = true;
    automation.join();

    EXPECT_EQ (bad, "");
    EXPECT_GT (changesWhileProcessing.load(), 0);
}

struct StateCase
{
    const char* name;
    int program; // by its number less one, as in the names; -1: none selected
    unsigned randomSeed; // 0: values untouched; else every parameter set to a random raw value
};

// A host saves a session, loads it and saves again: the bytes must not drift,
// even from values the host set raw (a switch at 0.46), or a session shows
// unsaved changes that nobody made.
TEST_P (HostedValidation, StateLoadedAndSavedAgainIsTheSameBytes)
{
    const StateCase cases[] {
        { "defaults", -1, 0 },
        { "program 3", 2, 0 },
        { "program 10", 9, 0 },
        { "program 12", 11, 0 },
        { "random raw values", -1, 1 },
        { "other random raw values", -1, 2 },
        { "program 6 then random raw values", 5, 3 },
    };

    auto loaded = preparedInstance (defaultRate, defaultBlock);
    ASSERT_NE (loaded, nullptr);

    for (const auto& stateCase : cases)
    {
        SCOPED_TRACE (stateCase.name);
        auto source = preparedInstance (defaultRate, defaultBlock);
        ASSERT_NE (source, nullptr);
        if (stateCase.program >= 0)
        {
            const int index = programNumbered (*source, stateCase.program + 1);
            ASSERT_GE (index, 0);
            selectProgram (*source, index);
        }
        if (stateCase.randomSeed != 0)
        {
            std::mt19937 random (stateCase.randomSeed);
            setEveryParameterAtRandom (*source, random);
            deliverChanges (*source);
        }

        const auto saved = stateOf (*source);
        loadState (*loaded, saved);
        const auto savedAgain = stateOf (*loaded);
        // As bytes, not as text: a state is binary, and its length field need not be UTF-8.
        const auto bytesOf = [] (const juce::MemoryBlock& block) { return std::string (static_cast<const char*> (block.getData()), block.getSize()); };
        EXPECT_EQ (bytesOf (savedAgain), bytesOf (saved));
        EXPECT_TRUE (savedAgain == saved) << saved.getSize() << " bytes saved, " << savedAgain.getSize()
                                          << " bytes after loading them";

        // Loaded twice, still the same.
        loadState (*loaded, savedAgain);
        EXPECT_TRUE (stateOf (*loaded) == saved);
    }
}

// A host may set a switch or choice to a raw value between steps (a switch at
// 0.38, which already means "off"). Loading a state afterwards must leave the
// value the host reads back on the step the state holds, even where the raw
// value already meant that step; validators compare exactly this. An LV2 host
// keeps a control port's value itself, raw or not, and reads back what its own
// state holds; the plug-in plays the step, which its own tests check.
TEST_P (HostedValidation, SwitchesAndChoicesReadBackOnAStepAfterAStateLoad)
{
    constexpr int rawValuesPerParameter = 24;
    auto plugin = preparedInstance (defaultRate, defaultBlock);
    ASSERT_NE (plugin, nullptr);

    std::mt19937 random (7);
    std::uniform_real_distribution<float> unit (0.0f, 1.0f);
    juce::StringArray steppedParameters;
    for (auto* parameter : ownParameters (*plugin))
    {
        const int steps = parameter->getNumSteps();
        if (steps < 2 || steps > 16)
            continue;
        const auto name = parameter->getName (100);
        steppedParameters.add (name);

        for (int i = 0; i < rawValuesPerParameter; ++i)
        {
            // A state with everything else at random too, so that many pairs of
            // saved step and raw value are tried.
            setEveryParameterAtRandom (*plugin, random);
            deliverChanges (*plugin);
            const auto saved = stateOf (*plugin);
            loadState (*plugin, saved);
            const float savedValue = parameter->getValue();

            const float raw = unit (random);
            parameter->setValueNotifyingHost (raw);
            deliverChanges (*plugin);
            loadState (*plugin, saved);

            const float readBack = parameter->getValue();
            const float stepIndex = readBack * (float) (steps - 1);
            if (GetParam() != PluginFormat::lv2)
            {
                EXPECT_NEAR (stepIndex, std::round (stepIndex), 1.0e-4f)
                    << name << " reads back " << readBack << " after the raw value " << raw << " and a state load";
            }
            EXPECT_NEAR (readBack, savedValue, 1.0e-6f)
                << name << ": the state holds " << savedValue << ", the host reads " << readBack
                << " after the raw value " << raw;
        }
    }
    // LV2 hosts also step the harmony interval, whose port is declared an integer.
    EXPECT_EQ (steppedParameters.size(), GetParam() == PluginFormat::lv2 ? 16 : 15)
        << "7 switches and 8 choices: " << steppedParameters.joinIntoString (", ");
}

// A host switches the layout between plays: an accepted one plays clean with
// its channel count, a refused one leaves the current layout in place.
TEST_P (HostedValidation, SwitchesToAcceptedLayoutsAndKeepsItsLayoutOnRefusal)
{
    const auto mono = juce::AudioChannelSet::mono();
    const auto stereo = juce::AudioChannelSet::stereo();
    const auto lcr = juce::AudioChannelSet::createLCR();
    const auto quad = juce::AudioChannelSet::quadraphonic();
    const auto surround = juce::AudioChannelSet::create5point1();
    const LayoutCase cases[] {
        { "mono", mono, mono, true, false },
        { "stereo", stereo, stereo, true, true },
        { "mono in, stereo out", mono, stereo, true, false },
        { "LCR", lcr, lcr, false, false },
        { "quadraphonic", quad, quad, false, false },
        { "5.1", surround, surround, false, false },
        { "stereo", stereo, stereo, true, true },
    };

    auto plugin = preparedInstance (defaultRate, defaultBlock);
    ASSERT_NE (plugin, nullptr);

    for (const auto& layoutCase : cases)
    {
        SCOPED_TRACE (layoutCase.name);
        const bool expected = GetParam() == PluginFormat::vst3 ? layoutCase.acceptedAsVst3 : layoutCase.acceptedAsLv2;
        const auto before = plugin->getBusesLayout();

        const auto layout = layoutOf (layoutCase.input, layoutCase.output);
        plugin->releaseResources();
        EXPECT_EQ (plugin->setBusesLayout (layout), expected);
        EXPECT_TRUE (plugin->getBusesLayout() == (expected ? layout : before));

        plugin->prepareToPlay (defaultRate, defaultBlock);
        const int channels = plugin->getTotalNumOutputChannels();
        EXPECT_EQ (channels, plugin->getMainBusNumOutputChannels());
        auto audio = burstThenSilence (channels, 8 * defaultBlock, 9);
        EXPECT_EQ (playInBlocks (*plugin, audio, { defaultBlock }), "");
        EXPECT_GT (audio.getMagnitude (0, 4 * defaultBlock), 0.0f) << "no sound with " << channels << " channels";
    }
}

using HostedMonoInput = HostedFormat;

// A mono track through the VST3 sounds as the same track on both sides of a
// stereo input would. The LV2 has stereo ports only: there the host feeds both.
TEST_P (HostedMonoInput, PlaysAsTheSameSignalOnBothSidesOfAStereoInput)
{
    const auto playProgram = [&] (int number, const juce::AudioChannelSet& input, juce::AudioBuffer<float>& audio) {
        auto plugin = preparedInstance (defaultRate, defaultBlock);
        ASSERT_NE (plugin, nullptr);
        plugin->releaseResources();
        ASSERT_TRUE (plugin->setBusesLayout (layoutOf (input, juce::AudioChannelSet::stereo())));
        plugin->prepareToPlay (defaultRate, defaultBlock);
        selectProgram (*plugin, programNumbered (*plugin, number));
        EXPECT_EQ (playInBlocks (*plugin, audio, { defaultBlock }), "");
    };

    for (const int number : { 1, 2, 5 })
    {
        SCOPED_TRACE ("program " + std::to_string (number));
        // The right channel keeps its noise: what a host leaves in an output that has no input.
        auto monoIn = burstThenSilence (2, 8 * defaultBlock, 5);
        auto stereoIn = monoIn;
        stereoIn.copyFrom (1, 0, monoIn, 0, 0, monoIn.getNumSamples());
        playProgram (number, juce::AudioChannelSet::mono(), monoIn);
        playProgram (number, juce::AudioChannelSet::stereo(), stereoIn);
        EXPECT_EQ (largestDifference (monoIn, stereoIn), 0.0f);
        EXPECT_GT (monoIn.getMagnitude (1, 0, monoIn.getNumSamples()), 0.0f) << "the right output is silent";
    }
}

INSTANTIATE_TEST_SUITE_P (Vst3, HostedMonoInput, ::testing::Values (PluginFormat::vst3), formatTestName);

INSTANTIATE_TEST_SUITE_P (Formats, HostedValidation, ::testing::Values (PluginFormat::vst3, PluginFormat::lv2),
                          formatTestName);
} // namespace
} // namespace orrelin::test
