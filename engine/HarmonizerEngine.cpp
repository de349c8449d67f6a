/*
 * Turns each host audio block into processed output. process() reads every bound parameter once
 * and replaces non-finite values with defaults. It splits them into block switches, randomisation
 * amounts and smoother targets, then runs each sample through the input stage, splice shifter,
 * feedback tank and an equal-power mix under a soft ceiling. The smoothers, FM phase, last drift
 * speed and block switches persist between calls and are shared by the block intake and the sample
 * loop. prepare() must run before process(), as it sets every stage's rate and the ramp lengths.
 * MIDI handed over with takeMidi() is consumed by the next process() call, and telemetry is
 * published once at the end of each block.
 */
#include "engine/HarmonizerEngine.h"

#include "engine/DspPrimitives.h"
#include "engine/FastMath.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace orrelin
{
namespace
{
// Buffers are sized from the working rate: above this, a host's rate would only
// cost memory (gigabytes at absurd rates), so the engine works as at this rate.
constexpr float maximumSampleRate = 768000.0f;
// The tempo used when the host reports none that is usable.
constexpr float defaultTempo = 120.0f;
// Ramp length for most smoothed knobs; the span and delay ramps use the longer one below.
constexpr double shortRampSeconds = 0.045;
constexpr double longRampSeconds = 0.06;
// Where each channel's head A starts: the channels' splices fall at different times.
constexpr dsp::Lanes initialHeadPhases { 0.25f, 0.5f, 0.25f, 0.5f };

// Switch parameters arrive as floats; anything above one half counts as on.
bool isOn (float value) noexcept { return value > 0.5f; }

// Truncates toward zero like an int cast, but stays defined for any float.
int truncatedIndex (float value) noexcept { return (int) std::clamp (value, -1.0e6f, 1.0e6f); }

// For example, -6 dB gives about 0.501, and 0 dB gives exactly 1.
float decibelsToGain (float decibels) noexcept { return std::pow (10.0f, decibels / 20.0f); }

float percent (float value) noexcept { return value * 0.01f; }

float milliseconds (float value) noexcept { return value * 0.001f; }

// For example, 400 bpm is held to 300, and 0 or a negative tempo falls back to 120.
float sanitizedTempo (double bpm) noexcept
{
    // Written as a negated comparison so that NaN, for which every comparison is false, also takes
    // the default.
    if (! (bpm > 0.0) || ! std::isfinite (bpm))
        return defaultTempo;
    return (float) std::clamp (bpm, 30.0, 300.0);
}

// A non-finite input sample enters the chain as silence.
float sanitizedInput (float x) noexcept { return dsp::isFiniteSample (x) ? x : 0.0f; }
} // namespace

HarmonizerEngine::HarmonizerEngine() = default;

// The knee joins at 0.9 with slope 1, so the curve has no corner there. For example, 1.0 maps to
// 0.9 + 0.1 * tanh(1), about 0.976, and large inputs approach 1.0.
float HarmonizerEngine::softCeiling (float y) noexcept
{
    const float magnitude = std::abs (y);
    if (magnitude <= 0.9f)
        return y;
    const float sign = y >= 0.0f ? 1.0f : -1.0f;
    return sign * (0.9f + 0.1f * std::tanh (10.0f * (magnitude - 0.9f)));
}

// Only lanes 0 and 1 carry the two channels, so only their bits of the comparison mask are tested.
dsp::Lanes HarmonizerEngine::softCeiling (dsp::Lanes y) noexcept
{
    // Below the knee, where nearly every sample is, it passes the signal as it is.
    if ((_mm_movemask_ps ((__m128) (dsp::absOf (y) <= dsp::splat (0.9f))) & 3) == 3)
        return y;
    // Past the knee, each of the two channels goes through the scalar curve.
    return dsp::lanes (softCeiling (y[0]), softCeiling (y[1]));
}

// For example, index 3 gives 1 beat, and any index above 5 gives 4 beats.
float HarmonizerEngine::subdivisionBeats (int index) noexcept
{
    static constexpr std::array<float, 6> beats { 0.125f, 0.25f, 0.5f, 1.0f, 2.0f, 4.0f };
    return beats[(size_t) std::clamp (index, 0, 5)];
}

// For example, 120 bpm at index 2 gives 0.5 s per beat times 0.5 beats, so 0.25 s.
float HarmonizerEngine::syncSeconds (double bpm, int subdivisionIndex) noexcept
{
    return (60.0f / sanitizedTempo (bpm)) * subdivisionBeats (subdivisionIndex);
}

// For example, ratio 1.5 is 7.02 semitones, which rounds to 7, giving about 1.498. Ratios below
// 0.25 are first raised to 0.25, so the logarithm never sees zero or a negative value.
float HarmonizerEngine::snappedRatio (float ratio, bool snap) noexcept
{
    if (! snap)
        return ratio;
    const float semitones = std::round (12.0f * std::log2 (std::max (ratio, 0.25f)));
    return std::exp2 (semitones / 12.0f);
}

// A NaN, zero or negative host rate gives 48 kHz. Rates above the maximum are capped, and rates
// below the engine's minimum are raised to it.
void HarmonizerEngine::prepare (double hostSampleRate)
{
    const bool usableRate = std::isfinite (hostSampleRate) && hostSampleRate > 0.0;
    const double boundedRate = std::min (hostSampleRate, (double) maximumSampleRate);
    sampleRate = usableRate ? std::max ((float) boundedRate, dsp::minimumSampleRate) : 48000.0f;

    inputStage.prepare (sampleRate);
    shifter.prepare (sampleRate, initialHeadPhases, 0xa1b2c3d4e5f60718ull, 0xf1e2d3c4b5a69788ull);
    tank.prepare (sampleRate);
    controlLaw.prepare (sampleRate);
    tracker.prepare (sampleRate);
    harmonyVoice.prepare (sampleRate);
    // No block can pass -1 to the control law, since every index it sends is clamped to 0..2. The
    // next block therefore sends its drift speed again.
    lastDriftSpeed = -1;

    // Ramps follow the host's own rate, even below the engine's working minimum.
    const double rampRate = usableRate ? boundedRate : (double) sampleRate;
    for (int i = 0; i < smootherCount; ++i)
    {
        // The span and delay ramps last 60 ms, the rest 45 ms; at 48 kHz that is 2880 and 2160
        // samples.
        const bool longRamp = i == spanS || i == delay1S || i == delay2S;
        smoothers[(size_t) i].reset (rampRate, longRamp ? longRampSeconds : shortRampSeconds);
    }

    fmPhase = 0.0f;
}

// Clears the audio state of every stage but keeps the smoother ramps, the block switches and the
// last drift speed.
void HarmonizerEngine::reset() noexcept
{
    inputStage.reset();
    shifter.reset (initialHeadPhases);
    tank.reset();
    fmPhase = 0.0f;
    controlLaw.reset();
    tracker.reset();
    harmonyVoice.reset();
}

void HarmonizerEngine::bindParameters (const juce::AudioProcessorValueTreeState& parameters) noexcept
{
    // Remembered so that process() can tell when it is handed a different tree.
    boundParameters = &parameters;
    for (size_t i = 0; i < parameterIdList.size(); ++i)
    {
        sources[i].value = parameters.getRawParameterValue (parameterIdList[i]);
        const auto* parameter = parameters.getParameter (parameterIdList[i]);
        // A parameter the tree lacks keeps a null value pointer and reads as 0. Otherwise its
        // default is converted to the plain range, which is the range the raw values are stored
        // in.
        sources[i].defaultValue = parameter != nullptr ? parameter->convertFrom0to1 (parameter->getDefaultValue()) : 0.0f;
    }
}

HarmonizerEngine::BlockValues HarmonizerEngine::readParameters() const noexcept
{
    // A NaN or infinity from a host or a state file would poison the engine's
    // memory for good; such a value reads as the parameter's default.
    BlockValues values {};
    for (size_t i = 0; i < values.size(); ++i)
    {
        const auto& source = sources[i];
        // Before binding, each parameter reads as its default.
        const float raw = source.value != nullptr ? source.value->load (std::memory_order_relaxed) : source.defaultValue;
        values[i] = dsp::isFiniteSample (raw) ? raw : source.defaultValue;
    }
    return values;
}

BlockControls HarmonizerEngine::takeBlock (const BlockValues& v, double bpm) noexcept
{
    inputStage.setEnvelopeSpeed (std::clamp (truncatedIndex (v[envSpeed]), 0, 2));

    // Compared before clamping, so the control law hears only changes of the setting, not every
    // block.
    const int driftSpeedIndex = truncatedIndex (v[driftSpeed]);
    if (driftSpeedIndex != lastDriftSpeed)
    {
        lastDriftSpeed = driftSpeedIndex;
        controlLaw.setDriftSpeed (std::clamp (driftSpeedIndex, 0, 2));
    }

    BlockControls block;
    block.sync = isOn (v[masterClockSync]);
    block.detuneSpread = isOn (v[detuneSpread]);
    block.envModDestination = std::clamp (truncatedIndex (v[envModDest]), 0, 2);
    // The subdivision index is clamped inside subdivisionBeats.
    block.syncSeconds = syncSeconds (bpm, truncatedIndex (v[syncSubdiv]));
    block.dampingHz = v[fbDampHz];

    setSmootherTargets (v);

    switches.flavour = std::clamp (truncatedIndex (v[satFlavor]), 0, 2);
    switches.autoGain = isOn (v[autoGain]);
    switches.cubic = isOn (v[interpolationCubic]);
    switches.cross = isOn (v[fbCrossX]);
    switches.breatheOn = isOn (v[fbBreatheOn]);
    switches.envSensitivity = percent (v[envSens]);
    switches.breatheDepth = percent (v[fbBreatheDepth]);
    // Cycles per sample; for example, 2 Hz at 48 kHz advances the phase by 1/24000 each sample.
    switches.fmIncrement = v[fmRateHz] / sampleRate;
    takeHarmonySettings (v);

    block.driveAmount = v[driveRand] * 0.005f;
    block.pitchAmount = v[pitchRand] * 0.25f;
    block.spanAmount = v[spliceSpanRand] * 0.005f;
    block.feedbackAmount = v[feedbackRand] * 0.004f;
    block.dampingAmount = v[fbDampRand] * 0.015f;
    block.delay1Amount = v[delay1Rand] * 0.01f;
    block.delay2Amount = v[delay2Rand] * 0.01f;
    return block;
}

void HarmonizerEngine::takeHarmonySettings (const BlockValues& v) noexcept
{
    // Read before the mode is overwritten below, so a switch from off to on can be seen.
    const auto wasOff = switches.harmony.mode == HarmonyMode::off;
    auto& harmony = switches.harmony;
    harmony.mode = (HarmonyMode) std::clamp (truncatedIndex (v[harmonyMode]), 0, 2);
    harmony.key = std::clamp (truncatedIndex (v[harmonyKey]), 0, 11);
    harmony.scale = std::clamp (truncatedIndex (v[harmonyScale]), 0, (int) harmony::scaleNames.size() - 1);
    // Rounded half away from zero; for example, 2.6 gives 3 and -2.5 gives -3.
    harmony.interval = (int) std::lround (std::clamp (v[harmonyInterval], -7.0f, 7.0f));
    // A negative glide counts as none.
    harmony.glideSeconds = milliseconds (std::max (v[harmonyGlideMs], 0.0f));
    harmonyVoice.setSettings (harmony);

    // Switched on, the voice starts from what it hears from now on; the notes held
    // meanwhile are kept, as the keyboard still holds them.
    if (wasOff && harmony.mode != HarmonyMode::off)
    {
        tracker.reset();
        harmonyVoice.forgetWhatWasHeard();
    }
}

void HarmonizerEngine::setSmootherTargets (const BlockValues& v) noexcept
{
    smoothers[inputGainS].setTargetValue (decibelsToGain (v[inputTrimDb]));
    smoothers[driveS].setTargetValue (percent (v[drive]));
    // The snap applies to the target, so the ramp runs from one snapped ratio to the next.
    smoothers[ratioS].setTargetValue (snappedRatio (v[pitchRatio], isOn (v[semitoneSnap])));
    smoothers[detuneS].setTargetValue (v[fineDetune]);
    smoothers[spanS].setTargetValue (milliseconds (v[spliceSpanMs]));
    smoothers[windowS].setTargetValue (milliseconds (v[spliceWindowMs]));
    smoothers[delay1S].setTargetValue (milliseconds (v[delay1Ms]));
    smoothers[delay2S].setTargetValue (milliseconds (v[delay2Ms]));
    smoothers[feedbackS].setTargetValue (percent (v[feedback]));
    smoothers[wetS].setTargetValue (percent (v[dryWet]));
    smoothers[outputGainS].setTargetValue (decibelsToGain (v[outputLevelDb]));
    smoothers[fmDepthS].setTargetValue (percent (v[fmDepth]));
    smoothers[envToPitchS].setTargetValue (percent (v[envToPitch]));
    smoothers[envToModS].setTargetValue (percent (v[envToMod]));
    smoothers[lcS].setTargetValue (percent (v[lcDrift]));
}

// Which smoother feeds which control, read either by stepping each ramp or by
// taking its target. Forced inline, since the compiler otherwise keeps the call
// in the sample loop.
template <typename SmootherArray, typename Read>
[[gnu::always_inline]] inline SmoothedControls HarmonizerEngine::readSmoothers (SmootherArray& ramps, Read read) noexcept
{
    SmoothedControls s;
    s.inputGain = read (ramps[inputGainS]);
    s.drive = read (ramps[driveS]);
    s.ratio = read (ramps[ratioS]);
    s.detuneCents = read (ramps[detuneS]);
    s.spanSeconds = read (ramps[spanS]);
    s.windowSeconds = read (ramps[windowS]);
    s.delay1Seconds = read (ramps[delay1S]);
    s.delay2Seconds = read (ramps[delay2S]);
    s.feedback = read (ramps[feedbackS]);
    s.wet = read (ramps[wetS]);
    s.outputGain = read (ramps[outputGainS]);
    s.fmDepth = read (ramps[fmDepthS]);
    s.envToPitch = read (ramps[envToPitchS]);
    s.envToMod = read (ramps[envToModS]);
    s.lcDrift = read (ramps[lcS]);
    return s;
}

[[gnu::always_inline]] inline SmoothedControls HarmonizerEngine::advanceSmoothers() noexcept
{
    // Each call moves every ramp one sample forward.
    return readSmoothers (smoothers, [] (Smoother& smoother) { return smoother.getNextValue(); });
}

SmoothedControls HarmonizerEngine::settledControls() const noexcept
{
    // Returns the targets without moving any ramp.
    return readSmoothers (smoothers, [] (const Smoother& smoother) { return smoother.getTargetValue(); });
}

float HarmonizerEngine::nextFm (float depth) noexcept
{
    // The phase wraps back into 0..1 with one subtraction per sample.
    fmPhase += switches.fmIncrement;
    if (fmPhase >= 1.0f)
        fmPhase -= 1.0f;
    // At zero depth the oscillator's value is multiplied away: skip the sine.
    return depth != 0.0f ? std::sin (dsp::twoPi * fmPhase) : 0.0f;
}

void HarmonizerEngine::process (juce::AudioBuffer<float>& buffer, juce::AudioProcessorValueTreeState& parameters,
                                double bpm) noexcept
{
    const int numChannels = buffer.getNumChannels();
    const int numSamples = buffer.getNumSamples();
    // An empty buffer returns before any parameter is read, so no state moves.
    if (numSamples < 1 || numChannels < 1)
        return;

    // Binding walks every parameter id, so it is done only when the tree changes.
    if (boundParameters != &parameters)
        bindParameters (parameters);
    const BlockValues values = readParameters();
    const BlockControls block = takeBlock (values, bpm);

    float* left = buffer.getWritePointer (0);
    // A mono buffer has no right pointer; the loop then feeds the left input to both channels.
    float* right = numChannels > 1 ? buffer.getWritePointer (1) : nullptr;
    float shiftRatio = 1.0f;
    float envelope = 0.0f;

    if (blockMidi != nullptr)
    {
        nextMidi = blockMidi->cbegin();
        endOfMidi = blockMidi->cend();
    }
    else
    {
        // Empty range: playMidiUpTo then plays nothing.
        nextMidi = endOfMidi = {};
    }

    if (switches.harmony.mode == HarmonyMode::off)
    {
        // The keyboard is still followed, so that a note held when MIDI harmony is
        // switched on sounds at once.
        playMidiUpTo (std::numeric_limits<int>::max());
        processSamples<false> (left, right, numSamples, block, shiftRatio, envelope);
    }
    else
    {
        processSamples<true> (left, right, numSamples, block, shiftRatio, envelope);
        // Events that lie past the last sample are played after the loop, so none carries over to
        // the next block.
        playMidiUpTo (std::numeric_limits<int>::max());
    }
    // A MIDI buffer serves a single block; a block without takeMidi plays no events.
    blockMidi = nullptr;

    publishTelemetry (values, shiftRatio, envelope);
}

void HarmonizerEngine::playMidiUpTo (int sample) noexcept
{
    // The iterator keeps its place between calls, so each event is handled exactly once per block.
    for (; nextMidi != endOfMidi && (*nextMidi).samplePosition <= sample; ++nextMidi)
    {
        const auto event = *nextMidi;
        harmonyVoice.handleMidi (event.data, event.numBytes);
    }
}

// The harmony branch is a template parameter, so the loop without harmony carries none of its
// calls.
template <bool withHarmony>
void HarmonizerEngine::processSamples (float* left, float* right, int numSamples, const BlockControls& block,
                                       float& shiftRatio, float& envelope) noexcept
{
    // Ramps start only when a block sets new targets. A block that starts with
    // every ramp finished keeps each knob at its target throughout, which is
    // what stepping the ramps would return sample by sample.
    const bool ramping = std::any_of (smoothers.begin(), smoothers.end(),
                                      [] (const Smoother& s) { return s.isSmoothing(); });
    // Starts from the targets; while ramping, the first step below replaces them.
    SmoothedControls knobs = settledControls();

    for (int i = 0; i < numSamples; ++i)
    {
        // The drifts are made a stretch of samples ahead; this is the sample's place in it.
        const int ahead = i % ControlLaw::aheadLength;
        // The count passed is the samples left in the block, so the last stretch is sized to what
        // remains.
        if (ahead == 0)
            controlLaw.makeDriftsAhead (numSamples - i, block.sync);

        const float inLeft = sanitizedInput (left[i]);
        const float inRight = right != nullptr ? sanitizedInput (right[i]) : inLeft;

        if (ramping)
            knobs = advanceSmoothers();

        // The harmony's ratio takes the place of the pitch ring's; the voice's level
        // fades it in and out in front of the tank, whose echoes ring on.
        [[maybe_unused]] float voiceGain = 1.0f;
        if constexpr (withHarmony)
        {
            // Events at or before this sample reach the voice before the tracker hears the sample.
            playMidiUpTo (i);
            tracker.process (&inLeft, &inRight, 1);
            const auto voice = harmonyVoice.next (tracker.getFrequency(), tracker.isVoiced());
            // Replaces the smoothed ratio knob for this sample.
            knobs.ratio = voice.ratio;
            voiceGain = voice.gain;
        }

        const float driveNow = controlLaw.drive (knobs, block, ahead);

        // The tank's feedback is read before the tank runs this sample, so the input stage gets
        // the previous sample's feedback.
        const StereoInputStageOutput stage = inputStage.process (dsp::lanes (inLeft, inRight), tank.getFeedback(),
                                                                 knobs.inputGain, driveNow, switches.flavour,
                                                                 switches.autoGain, switches.envSensitivity);
        // The phase advances every sample even at zero depth, so turning the depth up continues
        // from where it was.
        const float fm = nextFm (knobs.fmDepth);

        const ShifterControls shift = controlLaw.shifterControls (knobs, block, stage.envelope, fm, ahead);
        dsp::Lanes shifted = shifter.process (stage.wet, dsp::lanes (shift.ratioLeft, shift.ratioRight),
                                              shift.spanSeconds, shift.windowSeconds, switches.cubic);
        if constexpr (withHarmony)
            shifted *= voiceGain;

        const TankControls taps = controlLaw.tankControls (knobs, block, shift.dampingHz, ahead);
        const dsp::Lanes tankOut = tank.process (shifted, taps.delay1Seconds, taps.delay2Seconds, taps.feedback,
                                                 taps.dampingHz, switches.cross, switches.breatheOn,
                                                 switches.breatheDepth, stage.envelope, switches.cubic);

        // Equal-power dry/wet, then the output level and the ceiling.
        const float theta = shift.wet * dsp::pi / 2.0f;
        const float dryGain = mixCosine (theta), wetGain = mixSine (theta);
        const dsp::Lanes out = softCeiling ((dryGain * stage.dry + wetGain * tankOut) * knobs.outputGain);
        left[i] = out[0];
        if (right != nullptr)
            right[i] = out[1];

        // Only the last sample's values survive the loop, and they are what telemetry shows.
        shiftRatio = shift.ratioLeft;
        envelope = stage.envelope;
    }
}

// The head values are those of channel 0. The span and window are published as the parameter
// settings in milliseconds, not as the smoothed values.
void HarmonizerEngine::publishTelemetry (const BlockValues& values, float shiftRatio, float envelope) noexcept
{
    publish (telemetry.shiftRatio, shiftRatio);
    publish (telemetry.envelopeLevel, envelope);
    publish (telemetry.signalLevel, inputStage.getSignalMeter());
    publish (telemetry.limitLevel, inputStage.getLimitMeter());
    publish (telemetry.headPhaseA, shifter.getPhaseA (0));
    publish (telemetry.headPhaseB, shifter.getPhaseB (0));
    publish (telemetry.headGainA, shifter.getGainA (0));
    publish (telemetry.headGainB, shifter.getGainB (0));
    publish (telemetry.spliceSpanMs, values[spliceSpanMs]);
    publish (telemetry.spliceWindowMs, values[spliceWindowMs]);
    publish (telemetry.driftSpeedIndex, (std::int32_t) truncatedIndex (values[driftSpeed]));
    const bool harmonyOn = switches.harmony.mode != HarmonyMode::off;
    // While harmony is off, the note reads -1 and the shift reads 0, whatever the voice last held.
    publish (telemetry.harmonyHeardNote, harmonyOn ? harmonyVoice.getTrackedNote() : -1);
    publish (telemetry.harmonyShiftSemitones, harmonyOn ? harmonyVoice.getTargetShift() : 0.0f);
}
} // namespace orrelin
