#include "processor/OrrelinAudioProcessor.h"

#include "editor/OrrelinAudioProcessorEditor.h"
#include "processor/ParameterLayout.h"
#include "processor/StatePersistence.h"

#include <algorithm>
#include <cmath>

namespace orrelin
{
namespace
{
constexpr double tailSeconds = 2.0;
} // namespace

juce::AudioProcessor::BusesProperties OrrelinAudioProcessor::stereoInAndOut()
{
    return BusesProperties()
        .withInput ("Input", juce::AudioChannelSet::stereo(), true)
        .withOutput ("Output", juce::AudioChannelSet::stereo(), true);
}

OrrelinAudioProcessor::OrrelinAudioProcessor()
    : juce::AudioProcessor (stereoInAndOut()),
      apvts (*this, nullptr, "TV_QX7_PARAMETERS", createParameterLayout()),
      presetSession (static_cast<PresetHost&> (*this), UserPresetStore())
{
    engine.bindParameters (apvts);
}

OrrelinAudioProcessor::~OrrelinAudioProcessor() = default;

juce::AudioProcessorValueTreeState::ParameterLayout OrrelinAudioProcessor::createParameterLayout()
{
    return makeParameterLayout();
}

bool OrrelinAudioProcessor::isUsableTempo (std::optional<double> hostBpm) noexcept
{
    return hostBpm.has_value() && std::isfinite (*hostBpm) && *hostBpm > 0.0;
}

double OrrelinAudioProcessor::tempoFromHost (std::optional<double> hostBpm, double withoutHost) noexcept
{
    return isUsableTempo (hostBpm) ? *hostBpm : withoutHost;
}

void OrrelinAudioProcessor::setTempoWithoutHost (double bpm)
{
    if (std::isfinite (bpm))
        tempoWithoutHost.store (juce::jlimit (slowestTempo, fastestTempo, bpm), std::memory_order_relaxed);
}

bool OrrelinAudioProcessor::isZoomPercent (int percent) noexcept
{
    return std::find (zoomPercents.begin(), zoomPercents.end(), percent) != zoomPercents.end();
}

void OrrelinAudioProcessor::setZoomPercent (int percent)
{
    if (isZoomPercent (percent))
        zoomPercent.store (percent, std::memory_order_relaxed);
}

const juce::String OrrelinAudioProcessor::getName() const { return "Orrelin"; }

void OrrelinAudioProcessor::prepareToPlay (double sampleRate, int)
{
    engine.prepare (sampleRate);
}

void OrrelinAudioProcessor::releaseResources()
{
    engine.reset();
}

double OrrelinAudioProcessor::currentTempo() noexcept
{
    std::optional<double> hostBpm;
    if (auto* playHead = getPlayHead())
        if (const auto position = playHead->getPosition())
            if (const auto bpm = position->getBpm())
                hostBpm = *bpm;
    hostTempoKnown.store (isUsableTempo (hostBpm), std::memory_order_relaxed);
    return tempoFromHost (hostBpm, getTempoWithoutHost());
}

// An output without a matching input holds whatever the host left there. A mono
// input is copied into it, so the engine plays a mono source exactly as a stereo
// input carrying it on both sides; with no input at all it starts silent.
void OrrelinAudioProcessor::fillOutputsWithoutInput (juce::AudioBuffer<float>& buffer) const noexcept
{
    const int numSamples = buffer.getNumSamples();
    const int inputs = getTotalNumInputChannels();
    const int lastChannel = juce::jmin (getTotalNumOutputChannels(), buffer.getNumChannels());
    for (int channel = inputs; channel < lastChannel; ++channel)
    {
        if (inputs == 1)
            buffer.copyFrom (channel, 0, buffer, 0, 0, numSamples);
        else
            buffer.clear (channel, 0, numSamples);
    }
}

void OrrelinAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    const juce::ScopedNoDenormals noDenormals;
    fillOutputsWithoutInput (buffer);

    const double tempo = currentTempo();
    tempoInUse.store (tempo, std::memory_order_relaxed);
    engine.takeMidi (midi);
    engine.process (buffer, apvts, tempo);
    // The notes play the harmony; none goes on down the host's chain.
    midi.clear();
    blocksProcessed.store (blocksProcessed.load (std::memory_order_relaxed) + 1, std::memory_order_relaxed);
}

double OrrelinAudioProcessor::getTailLengthSeconds() const { return tailSeconds; }
bool OrrelinAudioProcessor::acceptsMidi() const { return true; }
bool OrrelinAudioProcessor::producesMidi() const { return false; }
bool OrrelinAudioProcessor::isMidiEffect() const { return false; }

juce::AudioProcessorEditor* OrrelinAudioProcessor::createEditor()
{
    return new OrrelinAudioProcessorEditor (*this);
}

bool OrrelinAudioProcessor::hasEditor() const { return true; }

const std::vector<FactoryPreset>& OrrelinAudioProcessor::getFactoryPresets()
{
    return factoryPresets();
}

int OrrelinAudioProcessor::programCount() const { return (int) getFactoryPresets().size(); }

juce::String OrrelinAudioProcessor::programName (int index) const
{
    const auto& presets = getFactoryPresets();
    return juce::isPositiveAndBelow (index, (int) presets.size()) ? presets[(size_t) index].name : juce::String();
}

int OrrelinAudioProcessor::getNumPrograms() { return programCount(); }
int OrrelinAudioProcessor::getCurrentProgram() { return programIndex(); }
const juce::String OrrelinAudioProcessor::getProgramName (int index) { return programName (index); }

void OrrelinAudioProcessor::setCurrentProgram (int index)
{
    if (! juce::isPositiveAndBelow (index, programCount()))
        return;
    applyProgram (index);
    presetSession.factoryProgramChosen();
}

void OrrelinAudioProcessor::applyProgram (int index)
{
    const auto& presets = getFactoryPresets();
    if (! juce::isPositiveAndBelow (index, (int) presets.size()))
        return;

    currentProgram.store (index, std::memory_order_relaxed);
    // Every other program lists only its differences from Init.
    if (index > 0)
        applyPresetValues (apvts, presets.front());
    applyPresetValues (apvts, presets[(size_t) index]);
    settleSteppedParameters (*this);
}

void OrrelinAudioProcessor::showProgram (int index)
{
    if (! juce::isPositiveAndBelow (index, programCount()) || index == programIndex())
        return;
    currentProgram.store (index, std::memory_order_relaxed);
    updateHostDisplay (ChangeDetails().withProgramChanged (true));
}

// Factory program names are fixed.
void OrrelinAudioProcessor::changeProgramName (int, const juce::String&) {}

// A user preset: one sound and the window's size, without the session's tempo,
// zoom or second slot.
void OrrelinAudioProcessor::writeState (juce::MemoryBlock& destination)
{
    StateExtras extras;
    extras.editorSize = getEditorSize();
    orrelin::writeState (apvts, programIndex(), extras, destination);
}

// Each extra is saved only when it differs from what a fresh instance has, so the
// block of an untouched session is what earlier builds wrote.
void OrrelinAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    StateExtras extras;
    extras.editorSize = getEditorSize();
    if (const auto tempo = getTempoWithoutHost(); tempo != fallbackTempo)
        extras.tempoWithoutHost = tempo;
    if (const auto zoom = getZoomPercent(); zoom != defaultZoomPercent)
        extras.zoomPercent = zoom;
    const auto slots = presetSession.slotsToSave();
    extras.secondSlotShown = slots.secondSlotShown;
    extras.otherSlot = slots.otherSlot;
    orrelin::writeState (apvts, programIndex(), extras, destData);
}

std::optional<RestoredState> OrrelinAudioProcessor::decodeState (const void* data, int sizeInBytes) const
{
    return readState (data, sizeInBytes, apvts);
}

void OrrelinAudioProcessor::applyState (const RestoredState& state, StateScope scope)
{
    // The index only names the program last selected: the loaded values are the sound.
    // One that names no program becomes 0, as a fresh instance has: hosts take the
    // index for a parameter of their own, and JUCE's VST3 wrapper, handed one beyond
    // the last program, selects the last program over the values just loaded.
    if (scope == StateScope::whole)
    {
        currentProgram.store (juce::isPositiveAndBelow (state.program, programCount()) ? state.program : 0,
                              std::memory_order_relaxed);
        storeEditorSize (state.extras.editorSize);
        setTempoWithoutHost (state.extras.tempoWithoutHost.value_or (fallbackTempo));
        setZoomPercent (state.extras.zoomPercent.value_or (defaultZoomPercent));
    }
    apvts.replaceState (state.tree);
    settleSteppedParameters (*this);
}

namespace
{
// Bit 63 marks a size as set; width and height are the next 31 bits and the lowest 32.
constexpr std::uint64_t editorSizeSet = std::uint64_t { 1 } << 63;
} // namespace

std::optional<juce::Point<int>> OrrelinAudioProcessor::getEditorSize() const noexcept
{
    const auto packed = packedEditorSize.load (std::memory_order_relaxed);
    if ((packed & editorSizeSet) == 0)
        return std::nullopt;
    return juce::Point<int> ((int) ((packed >> 32) & 0x7fffffff), (int) (packed & 0xffffffff));
}

void OrrelinAudioProcessor::storeEditorSize (std::optional<juce::Point<int>> size) noexcept
{
    const auto packed = size.has_value() ? editorSizeSet | (std::uint64_t) ((std::uint32_t) size->x & 0x7fffffff) << 32
                                               | (std::uint32_t) size->y
                                         : 0;
    packedEditorSize.store (packed, std::memory_order_relaxed);
}

void OrrelinAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    const auto restored = decodeState (data, sizeInBytes);
    if (! restored.has_value())
        return;

    const PresetSession::RecordedLoad recorded (presetSession, PresetSession::RecordedLoad::Kind::hostStateLoad);
    applyState (*restored, StateScope::whole);
    presetSession.restoreSlots (restored->extras.secondSlotShown, restored->extras.otherSlot);
}

bool OrrelinAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto mono = juce::AudioChannelSet::mono();
    const auto input = layouts.getMainInputChannelSet();
    const auto output = layouts.getMainOutputChannelSet();
    if (output != mono && output != juce::AudioChannelSet::stereo())
        return false;
    // A mono source may feed the stereo output; a stereo one is never folded to mono.
    return input == output || input == mono;
}
} // namespace orrelin

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new orrelin::OrrelinAudioProcessor();
}
