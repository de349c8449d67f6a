/*
 * Checks the host-facing side of OrrelinAudioProcessor: the bus layouts it takes, its fixed
 * answers to the host, how it chooses a tempo from the play head, and how it fills outputs that
 * have fewer inputs. Audio tests render noise through makeProcessor and processInBlocks and
 * compare with bitIdentical, so equal settings and equal tempo must give equal samples.
 * AnyLayoutProcessor forces layouts the real processor refuses, to test processBlock on them.
 */
#include "support/EngineFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
using namespace orrelin;
using namespace orrelin::test;
using juce::AudioChannelSet;

// One row: a single input bus, a single output bus and whether the processor should take that
// pair.
struct BusLayoutCase
{
    const char* name;
    AudioChannelSet input;
    AudioChannelSet output;
    bool accepted;
};

juce::AudioProcessor::BusesLayout layoutOf (const AudioChannelSet& input, const AudioChannelSet& output)
{
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (input);
    layout.outputBuses.add (output);
    return layout;
}

TEST (ProcessorShell, AcceptsMonoOrStereoOutFedByTheSameOrByMono)
{
    OrrelinAudioProcessor processor;
    // Accepted rows: a mono or stereo output fed either by the same width or by mono; wider sets
    // and disabled buses are refused.
    const BusLayoutCase cases[] {
        { "stereo -> stereo", AudioChannelSet::stereo(), AudioChannelSet::stereo(), true },
        { "mono -> mono", AudioChannelSet::mono(), AudioChannelSet::mono(), true },
        { "stereo -> mono", AudioChannelSet::stereo(), AudioChannelSet::mono(), false },
        { "mono -> stereo", AudioChannelSet::mono(), AudioChannelSet::stereo(), true },
        { "mono -> quad", AudioChannelSet::mono(), AudioChannelSet::quadraphonic(), false },
        { "LCR -> LCR", AudioChannelSet::createLCR(), AudioChannelSet::createLCR(), false },
        { "quad -> quad", AudioChannelSet::quadraphonic(), AudioChannelSet::quadraphonic(), false },
        { "disabled -> stereo", AudioChannelSet::disabled(), AudioChannelSet::stereo(), false },
        { "stereo -> disabled", AudioChannelSet::stereo(), AudioChannelSet::disabled(), false },
        { "disabled -> disabled", AudioChannelSet::disabled(), AudioChannelSet::disabled(), false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (processor.isBusesLayoutSupported (layoutOf (c.input, c.output)), c.accepted) << c.name;

    // A layout with no buses at all must be refused too.
    juce::AudioProcessor::BusesLayout empty;
    EXPECT_FALSE (processor.isBusesLayoutSupported (empty)) << "no buses at all";
}

TEST (ProcessorShell, AnswersTheHostsQuestions)
{
    OrrelinAudioProcessor processor;
    EXPECT_EQ (processor.getName(), "Orrelin");
    EXPECT_TRUE (processor.acceptsMidi()) << "keys play the harmony";
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_FALSE (processor.isMidiEffect());
    EXPECT_TRUE (processor.hasEditor());
    EXPECT_DOUBLE_EQ (processor.getTailLengthSeconds(), 2.0);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_EQ (processor.getTotalNumInputChannels(), 2);
    EXPECT_EQ (processor.getTotalNumOutputChannels(), 2);
    EXPECT_EQ (processor.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (processor.getBus (false, 0)->getName(), "Output");
    EXPECT_FALSE (processor.supportsDoublePrecisionProcessing());

    // Feedback at 0 still reports a two-second tail, so the tail does not follow the settings.
    setPlain (processor, "feedback", 0.0f);
    EXPECT_DOUBLE_EQ (processor.getTailLengthSeconds(), 2.0) << "whatever the settings";
}

TEST (ProcessorShell, TempoFallsBackTo120WhenTheHostHasNoUsableTempo)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Missing, NaN, infinite, zero and negative tempos all fall back to 120, while 90 and 400 pass
    // through unchanged.
    const std::pair<std::optional<double>, double> cases[] {
        { std::nullopt, 120.0 }, { nan, 120.0 }, { inf, 120.0 }, { -inf, 120.0 },
        { 0.0, 120.0 },          { -90.0, 120.0 }, { 90.0, 90.0 }, { 400.0, 400.0 },
    };
    for (const auto& [host, expected] : cases)
        EXPECT_DOUBLE_EQ (OrrelinAudioProcessor::tempoFromHost (host), expected);
}

// A play head that reports a fixed tempo, or none.
class FixedTempoPlayHead : public juce::AudioPlayHead
{
public:
    explicit FixedTempoPlayHead (std::optional<double> bpmToReport) : bpm (bpmToReport) {}

    // Always returns a position; with no tempo given, the bpm stays unset, like a host that
    // reports a position but no tempo.
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        if (bpm)
            info.setBpm (*bpm);
        return info;
    }

private:
    std::optional<double> bpm;
};

// Renders one second of noise with the taps synced to the host tempo.
juce::AudioBuffer<float> renderSynced (juce::AudioPlayHead* playHead)
{
    // Sync on and fully wet, so the output depends on the synced taps; a fresh processor each call
    // makes every render start alike.
    auto processor = makeProcessor (48000.0, 512, { { "master_clock_sync", 1.0f }, { "dry_wet", 100.0f } });
    processor->setPlayHead (playHead);
    auto audio = makeSignal (2, 48000, noise (0.3f));
    processInBlocks (*processor, audio, 512);
    return audio;
}


TEST (ProcessorShell, EngineSeesTheHostTempoOr120)
{
    FixedTempoPlayHead at120 (120.0), at90 (90.0), noTempo (std::nullopt),
        notANumber (std::numeric_limits<double>::quiet_NaN());

    // The reference is at 120, so matching it proves each fallback case ran at 120.
    const auto reference = renderSynced (&at120);
    EXPECT_TRUE (bitIdentical (renderSynced (nullptr), reference)) << "no play head";
    EXPECT_TRUE (bitIdentical (renderSynced (&noTempo), reference)) << "play head without tempo";
    EXPECT_TRUE (bitIdentical (renderSynced (&notANumber), reference)) << "NaN tempo";
    // 90 must differ from 120, otherwise the equalities above would prove nothing.
    EXPECT_FALSE (bitIdentical (renderSynced (&at90), reference)) << "the tempo must matter when synced";
}

// Where no host gives a tempo, HOST SYNC follows the tempo set for playing without
// one; a host's tempo still rules whenever there is one, and the state keeps the set
// tempo and the zoom, which a fresh instance does not write.
TEST (ProcessorShell, WithoutAHostTempoTheSetTempoRulesAndTheStateKeepsIt)
{
    FixedTempoPlayHead at90 (90.0), at140 (140.0), noTempo (std::nullopt);
    const auto reference = renderSynced (&at90);

    // One 512-sample block per case is enough for the processor to read the play head and settle
    // on a tempo.
    auto processor = makeProcessor (48000.0, 512, { { "master_clock_sync", 1.0f }, { "dry_wet", 100.0f } });
    processor->setTempoWithoutHost (90.0);
    processor->setZoomPercent (150);
    const std::pair<juce::AudioPlayHead*, double> cases[] { { nullptr, 90.0 }, { &noTempo, 90.0 }, { &at140, 140.0 } };
    for (const auto& [playHead, tempo] : cases)
    {
        processor->setPlayHead (playHead);
        auto audio = makeSignal (2, 512, noise (0.3f));
        processInBlocks (*processor, audio, 512);
        EXPECT_EQ (processor->getTempoInUse(), tempo);
        // The tempo counts as known only when a play head reports one; a play head with no tempo
        // counts as none.
        EXPECT_EQ (processor->isHostTempoKnown(), playHead == &at140);
    }

    // Detached before the save so the fresh processor below renders with no play head and must use
    // the loaded tempo of 90.
    processor->setPlayHead (nullptr);
    auto fresh = makeProcessor (48000.0, 512);
    juce::MemoryBlock saved;
    processor->getStateInformation (saved);
    fresh->setStateInformation (saved.getData(), (int) saved.getSize());
    EXPECT_EQ (fresh->getTempoWithoutHost(), 90.0);
    EXPECT_EQ (fresh->getZoomPercent(), 150);
    auto audio = makeSignal (2, 48000, noise (0.3f));
    processInBlocks (*fresh, audio, 512);
    // The reference was rendered with a host at 90, so matching it shows the loaded tempo was
    // synced to.
    EXPECT_TRUE (bitIdentical (audio, reference)) << "the loaded tempo is the one synced to";

    processor->setTempoWithoutHost (std::numeric_limits<double>::quiet_NaN());
    processor->setZoomPercent (333);
    EXPECT_EQ (processor->getTempoWithoutHost(), 90.0) << "a tempo that is no number is ignored";
    EXPECT_EQ (processor->getZoomPercent(), 150) << "only the offered zooms are taken";
    // 1000 is above the accepted range, so it is held at fastestTempo.
    processor->setTempoWithoutHost (1000.0);
    EXPECT_EQ (processor->getTempoWithoutHost(), OrrelinAudioProcessor::fastestTempo);
}

// Lets a test force a layout that the real processor refuses, as a careless host might.
class AnyLayoutProcessor : public OrrelinAudioProcessor
{
public:
    // Takes any layout, so setBusesLayout below can succeed with a disabled input.
    bool isBusesLayoutSupported (const BusesLayout&) const override { return true; }
};

// A mono input fills the right output itself; only an output with no input at all is cleared.
TEST (ProcessorShell, ClearsOutputChannelsThatHaveNoInput)
{
    AnyLayoutProcessor processor;
    ASSERT_TRUE (processor.setBusesLayout (layoutOf (AudioChannelSet::disabled(), AudioChannelSet::stereo())));
    // Fully dry, so anything the outputs carry would be input passed through.
    setPlain (processor, "dry_wet", 0.0f);
    processor.prepareToPlay (48000.0, 4800);

    juce::MidiBuffer midi;
    juce::AudioBuffer<float> warmUp (2, 4800);
    warmUp.clear();
    // One silent block first, so the ramps have settled before the measured block.
    processor.processBlock (warmUp, midi); // lets the level ramps settle

    // Garbage in the surplus channels must not reach the outputs as dry signal.
    auto audio = makeSignal (2, 4800, [] (int channel, int) { return channel == 0 ? 0.25f : 0.5f; });
    processor.processBlock (audio, midi);
    EXPECT_EQ (audio.getMagnitude (0, 0, 4800), 0.0f);
    EXPECT_EQ (audio.getMagnitude (1, 0, 4800), 0.0f);
}

// Plays `audio` in place through a fresh processor on `layout` with a factory program.
void renderProgram (int program, const juce::AudioProcessor::BusesLayout& layout, juce::AudioBuffer<float>& audio)
{
    constexpr double rate = 48000.0;
    constexpr int block = 512;
    OrrelinAudioProcessor processor;
    ASSERT_TRUE (processor.setBusesLayout (layout));
    processor.setCurrentProgram (program);
    // Rate and block size are set on the processor before prepareToPlay, as a host does.
    processor.setRateAndBufferSizeDetails (rate, block);
    processor.prepareToPlay (rate, block);
    processInBlocks (processor, audio, block);
}

TEST (ProcessorShell, MonoInputPlaysAsAStereoInputCarryingItOnBothSides)
{
    const auto source = makeSignal (1, 48000, noise (0.3f));
    const auto sourceOnBothSides = [&source] (int, int i) { return source.getSample (0, i); };
    // The right channel holds what a host leaves in an output that has no input.
    const auto sourceThenLeftovers = [&source] (int channel, int i) { return channel == 0 ? source.getSample (0, i) : 0.7f; };

    OrrelinAudioProcessor programs;
    // Every factory program is checked, each one rendering both layouts from the same source.
    for (int program = 0; program < programs.getNumPrograms(); ++program)
    {
        auto stereoIn = makeSignal (2, source.getNumSamples(), sourceOnBothSides);
        auto monoIn = makeSignal (2, source.getNumSamples(), sourceThenLeftovers);
        renderProgram (program, layoutOf (AudioChannelSet::stereo(), AudioChannelSet::stereo()), stereoIn);
        renderProgram (program, layoutOf (AudioChannelSet::mono(), AudioChannelSet::stereo()), monoIn);
        EXPECT_TRUE (bitIdentical (monoIn, stereoIn)) << programs.getProgramName (program);
    }
}

// A fresh processor reports program 0 yet holds the parameter defaults, drive 15 and feedback 25,
// not what choosing that program would set.
TEST (ProcessorShell, NewProcessorHoldsParameterDefaultsWhileReportingProgramZero)
{
    OrrelinAudioProcessor processor;
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_FLOAT_EQ (processor.apvts.getRawParameterValue ("drive")->load(), 15.0f);
    EXPECT_FLOAT_EQ (processor.apvts.getRawParameterValue ("feedback")->load(), 25.0f);
}
} // namespace
