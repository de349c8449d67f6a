#pragma once

#include "lv2/Lv2Layout.h"
#include "processor/ParameterPorts.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <lv2/atom/atom.h>
#include <lv2/core/lv2.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include <array>
#include <memory>
#include <optional>

namespace orrelin::lv2
{
// The tempo and transport a host last sent as a time:Position. Hosts send one
// when something changes, not every run, so the last one holds until the next.
class HostPosition : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override { return position; }
    PositionInfo position;
};

// One instance of the plug-in as an LV2 host sees it: ports, runs and state
// around the processor.
class Lv2Plugin
{
public:
    // Nothing when the sample rate is no use.
    static std::unique_ptr<Lv2Plugin> create (double sampleRate, const LV2_Feature* const* features);
    ~Lv2Plugin();

    void connect (std::uint32_t port, void* data) noexcept;
    void run (std::uint32_t frames) noexcept;

    LV2_State_Status save (LV2_State_Store_Function store, LV2_State_Handle handle);
    LV2_State_Status restore (LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle);

    juce::AudioProcessor& getProcessor() noexcept { return *processor; }
    ParameterPorts& getParameterPorts() noexcept { return parameterPorts; }

    // The longest run processed in one piece; longer runs are split.
    static constexpr int defaultMaxBlock = 4096;

private:
    struct Urids
    {
        explicit Urids (const LV2_URID_Map* map);
        LV2_URID atomString, atomInt, atomFloat, atomDouble, atomObject, atomBlank;
        LV2_URID midiEvent, timePosition, timeSpeed, timeBeatsPerMinute;
        LV2_URID legacyState, program, session;
    };

    Lv2Plugin (double sampleRate, int maxBlock, const LV2_URID_Map* map);

    void readEvents() noexcept;
    void readPosition (const LV2_Atom_Object& object) noexcept;
    void gatherMidi (std::int64_t offset, int length, bool lastPiece) noexcept;
    void processPiece (std::uint32_t offset, int length, std::uint32_t frames) noexcept;

    std::optional<juce::MemoryBlock> retrieveBlock (LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle,
                                                    LV2_URID key) const;
    std::optional<int> retrieveInt (LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle,
                                    LV2_URID key) const;
    void restoreSession (const juce::MemoryBlock& block);
    void restoreWholeState (const juce::MemoryBlock& block);
    juce::MemoryBlock sessionBlock();

    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    std::shared_ptr<void> messageThread; // JUCE's message loop, while no editor's host drives it
    std::unique_ptr<juce::AudioProcessor> processor;
    ParameterPorts parameterPorts;
    Urids urids;
    HostPosition hostPosition;

    std::array<const float*, audioChannels> inputs {};
    std::array<float*, audioChannels> outputs {};
    const LV2_Atom_Sequence* eventPort = nullptr;
    float* latencyPort = nullptr;
    const float* freeWheelingPort = nullptr;
    const float* enabledPort = nullptr;

    const int maxBlock;
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;
};

// The data of the host's feature `uri`, or null when the host offers none.
const void* featureData (const LV2_Feature* const* features, const char* uri);

// The processor as the LV2 wrapper runs it.
std::unique_ptr<juce::AudioProcessor> createProcessor();

// Reads a block length option, which hosts give as an Int or a Long of 4 or 8 bytes.
std::optional<std::int64_t> blockLengthOption (const LV2_Feature* const* features, const LV2_URID_Map* map,
                                               const char* optionUri);
} // namespace orrelin::lv2
