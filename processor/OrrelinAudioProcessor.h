#pragma once

#include "engine/HarmonizerEngine.h"
#include "processor/FactoryPresets.h"
#include "processor/PresetHost.h"
#include "processor/PresetSession.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <optional>

namespace orrelin
{
// What the host talks to: parameters, buses, programs, state and the hand-over
// of every audio block to the engine.
class OrrelinAudioProcessor : public juce::AudioProcessor, private PresetHost
{
public:
    OrrelinAudioProcessor();
    ~OrrelinAudioProcessor() override;

    static juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();
    static const std::vector<FactoryPreset>& getFactoryPresets();

    // The tempo the engine gets: the host's when it is a usable number, else the
    // tempo set for playing without one (120 until the musician sets another).
    static constexpr double fallbackTempo = 120.0, slowestTempo = 30.0, fastestTempo = 300.0;
    static bool isUsableTempo (std::optional<double> hostBpm) noexcept;
    static double tempoFromHost (std::optional<double> hostBpm, double withoutHost = fallbackTempo) noexcept;

    // The tempo the last audio block ran at, for the editor's readouts of synced times.
    double getTempoInUse() const noexcept { return tempoInUse.load (std::memory_order_relaxed); }

    // How many audio blocks have run, wrapping: the editor moves its animations only
    // while this moves. Any thread.
    std::uint32_t getBlocksProcessed() const noexcept { return blocksProcessed.load (std::memory_order_relaxed); }

    // Whether the last audio block's host gave a usable tempo. Where none does (the
    // standalone, or a stopped host that reports none), HOST SYNC follows the tempo
    // set here, which the state keeps as it keeps the editor's size. Any thread.
    bool isHostTempoKnown() const noexcept { return hostTempoKnown.load (std::memory_order_relaxed); }
    double getTempoWithoutHost() const noexcept { return tempoWithoutHost.load (std::memory_order_relaxed); }
    void setTempoWithoutHost (double bpm); // held to 30..300; a non-finite tempo is ignored

    // The editor's zoom, one of zoomPercents; kept with the state. Message thread.
    static constexpr std::array<int, 5> zoomPercents { 75, 100, 125, 150, 200 };
    static constexpr int defaultZoomPercent = 100;
    static bool isZoomPercent (int percent) noexcept;
    int getZoomPercent() const noexcept { return zoomPercent.load (std::memory_order_relaxed); }
    void setZoomPercent (int percent); // any other value is ignored

    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    // Decodes a state block as setStateInformation() reads it; nothing when the
    // block is not a state of ours.
    std::optional<RestoredState> decodeState (const void* data, int sizeInBytes) const;

    // The one way a decoded state becomes the sound: every load, whether the host's,
    // a user preset's or the renderer's, goes through here.
    void applyState (const RestoredState& state, StateScope scope) override;

    // The editor's size as last set by the musician; nothing until the editor has
    // been resized. Saved with the state. Any thread: a host may load a state on
    // its own thread while the editor reads the size.
    std::optional<juce::Point<int>> getEditorSize() const noexcept;
    void setEditorSize (juce::Point<int> size) noexcept { storeEditorSize (size); }

    juce::AudioProcessorValueTreeState apvts;
    HarmonizerEngine engine;
    PresetSession presetSession;

protected:
    // What the preset session asks; the host's own calls wrap these.
    juce::AudioProcessorValueTreeState& parameterTree() override { return apvts; }
    int programCount() const override;
    int programIndex() const override { return currentProgram.load (std::memory_order_relaxed); }
    juce::String programName (int index) const override;
    void applyProgram (int index) override;
    void showProgram (int index) override;
    void writeState (juce::MemoryBlock& destination) override;

private:
    static BusesProperties stereoInAndOut();
    void fillOutputsWithoutInput (juce::AudioBuffer<float>& buffer) const noexcept;
    double currentTempo() noexcept;
    void storeEditorSize (std::optional<juce::Point<int>> size) noexcept;

    // Written by whichever thread the host loads a state on, read on the message
    // thread: each is one atomic, the size packed with its width and height together.
    std::atomic<int> currentProgram { 0 };
    std::atomic<std::uint64_t> packedEditorSize { 0 };
    std::atomic<double> tempoInUse { fallbackTempo };
    std::atomic<double> tempoWithoutHost { fallbackTempo };
    std::atomic<bool> hostTempoKnown { false };
    std::atomic<std::uint32_t> blocksProcessed { 0 };
    std::atomic<int> zoomPercent { defaultZoomPercent };
    static_assert (std::atomic<double>::is_always_lock_free, "the audio thread publishes the tempo without a lock");

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrrelinAudioProcessor)
};
} // namespace orrelin
