#pragma once

#include "engine/ControlLaw.h"
#include "engine/EngineTelemetry.h"
#include "engine/FastMath.h"
#include "engine/FeedbackTank.h"
#include "engine/HarmonyVoice.h"
#include "engine/InputStage.h"
#include "engine/ParameterList.h"
#include "engine/PitchTracker.h"
#include "engine/SpliceShifter.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>

namespace orrelin
{
// The whole audio path: block intake, smoothing, the per-sample chain and the
// output stage. Everything is sized in prepare(); process() never allocates.
class HarmonizerEngine
{
public:
    HarmonizerEngine();

    void prepare (double hostSampleRate);
    void reset() noexcept;
    void process (juce::AudioBuffer<float>& buffer, juce::AudioProcessorValueTreeState& parameters, double bpm) noexcept;

    // The MIDI of the next block, which process() plays at each event's sample. The
    // buffer must live until that call returns.
    void takeMidi (const juce::MidiBuffer& midi) noexcept { blockMidi = &midi; }

    const EngineTelemetry& getTelemetry() const noexcept { return telemetry; }
    float getSampleRate() const noexcept { return sampleRate; }

    // The soft-knee ceiling of the output stage: unity up to 0.9, then a tanh
    // knee that approaches but never reaches full scale.
    static float softCeiling (float y) noexcept;
    static dsp::Lanes softCeiling (dsp::Lanes y) noexcept;

    // The beats of a sync subdivision index (clamped to 0..5).
    static float subdivisionBeats (int index) noexcept;

    // The length of a sync subdivision at a host tempo; an unusable tempo counts as 120
    // beats per minute, and any other is held to 30..300.
    static float syncSeconds (double bpm, int subdivisionIndex) noexcept;

    // The shift ratio that sounds for a ratio setting: with snap on, the nearest
    // equal-tempered semitone, halves rounded away from zero.
    static float snappedRatio (float ratio, bool snap) noexcept;

    // The engine's index of each parameter: its place in the one parameter list,
    // which is also the host's parameter index.
    enum Param
    {
        ORRELIN_PARAMETERS (ORRELIN_PARAMETER_NAME, ORRELIN_PARAMETER_NAME, ORRELIN_PARAMETER_NAME,
                            ORRELIN_PARAMETER_NAME, ORRELIN_PARAMETER_NAME)
        paramCount
    };
    static_assert (paramCount == parameterCount);

    // Finds every parameter's value in the tree once, by id, so that process()
    // reads them through pointers. The processor binds its own tree when it builds
    // it, on the message thread; process() binds a tree it has not seen before
    // itself, which only a caller that skips the processor relies on.
    void bindParameters (const juce::AudioProcessorValueTreeState& parameters) noexcept;

    // The value the engine reads for a parameter, or nullptr before binding.
    const std::atomic<float>* boundValue (Param index) const noexcept { return sources[(size_t) index].value; }

private:
    using Smoother = juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>;

    enum SmootherIndex
    {
        inputGainS, driveS, ratioS, detuneS, spanS, windowS, delay1S, delay2S, feedbackS, wetS, outputGainS,
        fmDepthS, envToPitchS, envToModS, lcS, smootherCount
    };

    struct ParameterSource
    {
        const std::atomic<float>* value = nullptr;
        float defaultValue = 0.0f;
    };

    // Plain values of one block, read once from the parameter tree.
    using BlockValues = std::array<float, paramCount>;

    struct BlockSwitches
    {
        int flavour = 0;
        bool autoGain = false;
        bool cubic = false;
        bool cross = false;
        bool breatheOn = false;
        float envSensitivity = 0.0f;
        float breatheDepth = 0.0f;
        float fmIncrement = 0.0f;
        HarmonySettings harmony;
    };

    BlockValues readParameters() const noexcept;
    BlockControls takeBlock (const BlockValues& values, double bpm) noexcept;
    void setSmootherTargets (const BlockValues& values) noexcept;
    template <typename SmootherArray, typename Read>
    static SmoothedControls readSmoothers (SmootherArray& ramps, Read read) noexcept;
    SmoothedControls advanceSmoothers() noexcept;
    SmoothedControls settledControls() const noexcept;
    float nextFm (float depth) noexcept;
    void takeHarmonySettings (const BlockValues& values) noexcept;
    template <bool withHarmony>
    void processSamples (float* left, float* right, int numSamples, const BlockControls& block, float& shiftRatio,
                         float& envelope) noexcept;
    void playMidiUpTo (int sample) noexcept;
    void publishTelemetry (const BlockValues& values, float shiftRatio, float envelope) noexcept;

    float sampleRate = 48000.0f;
    InputStage inputStage;
    StereoSpliceShifter shifter;
    FeedbackTank tank;
    ControlLaw controlLaw;
    std::array<Smoother, smootherCount> smoothers;
    float fmPhase = 0.0f;
    dsp::Memoised<dsp::cosf> mixCosine;
    dsp::Memoised<dsp::sinf> mixSine;
    int lastDriftSpeed = -1;
    EngineTelemetry telemetry;

    PitchTracker tracker;
    HarmonyVoice harmonyVoice;
    const juce::MidiBuffer* blockMidi = nullptr;
    juce::MidiBufferIterator nextMidi {}, endOfMidi {};

    BlockSwitches switches;
    const juce::AudioProcessorValueTreeState* boundParameters = nullptr;
    std::array<ParameterSource, paramCount> sources {};
};
} // namespace orrelin
