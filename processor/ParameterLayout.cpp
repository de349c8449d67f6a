#include "processor/ParameterLayout.h"

#include "engine/ParameterIds.h"

namespace orrelin
{
namespace
{
ParameterRow continuous (const char* id, const char* name, float minimum, float maximum,
                          float step, float skew, float defaultValue, const char* label)
{
    return { id, name, ParameterKind::continuous, minimum, maximum, step, skew, defaultValue, label, {} };
}

ParameterRow toggle (const char* id, const char* name, bool defaultOn)
{
    return { id, name, ParameterKind::toggle, 0.0f, 1.0f, 1.0f, 1.0f, defaultOn ? 1.0f : 0.0f, "", {} };
}

ParameterRow choice (const char* id, const char* name, std::vector<const char*> choices, int defaultIndex)
{
    const auto last = (float) choices.size() - 1.0f;
    return { id, name, ParameterKind::choice, 0.0f, last, 1.0f, 1.0f, (float) defaultIndex, "", std::move (choices) };
}

// An attenurandomizer amount: bipolar drift depth in percent.
ParameterRow randomAmount (const char* id, const char* name)
{
    return continuous (id, name, -100.0f, 100.0f, 0.1f, 1.0f, 0.0f, "%");
}

std::vector<ParameterRow> buildTable()
{
    const std::vector<const char*> speeds { "SLOW", "MEDIUM", "FAST" };

    return {
        toggle (ids::masterClockSync, "Master Clock Sync", false),
        choice (ids::syncSubdiv, "Sync Subdivision", { "1/32", "1/16", "1/8", "1/4", "1/2", "1/1" }, 2),
        continuous (ids::inputTrimDb, "Input Trim", -12.0f, 12.0f, 0.1f, 1.0f, 0.0f, "dB"),
        continuous (ids::drive, "Drive", 0.0f, 100.0f, 0.1f, 1.0f, 15.0f, "%"),
        randomAmount (ids::driveRand, "Drive Attenurandomizer"),
        choice (ids::satFlavor, "Saturation Flavor", { "OP-AMP", "TUBE", "TAPE" }, 0),
        toggle (ids::autoGain, "Auto-Gain", true),
        continuous (ids::pitchRatio, "Pitch Ratio", 0.5f, 2.0f, 0.001f, 0.65f, 1.0f, ""),
        randomAmount (ids::pitchRand, "Fine Detune Attenurandomizer"),
        continuous (ids::fineDetune, "Fine Detune", -50.0f, 50.0f, 0.1f, 1.0f, 9.0f, "ct"),
        toggle (ids::semitoneSnap, "Semitone Snap", false),
        toggle (ids::detuneSpread, "Fine Stereo Spread", true),
        continuous (ids::spliceSpanMs, "Splice Span", 25.0f, 150.0f, 0.1f, 1.0f, 75.0f, "ms"),
        randomAmount (ids::spliceSpanRand, "Splice Span Attenurandomizer"),
        continuous (ids::spliceWindowMs, "Splice Window", 0.0f, 30.0f, 0.1f, 1.0f, 25.0f, "ms"),
        toggle (ids::interpolationCubic, "Cubic Interpolation", true),
        continuous (ids::lcDrift, "LC Clock Drift", 0.0f, 100.0f, 0.1f, 1.0f, 25.0f, "%"),
        continuous (ids::fmRateHz, "Anti-Feedback FM Rate", 20.0f, 200.0f, 0.1f, 0.5f, 45.0f, "Hz"),
        continuous (ids::fmDepth, "Anti-Feedback FM Depth", 0.0f, 15.0f, 0.05f, 1.0f, 0.0f, "%"),
        continuous (ids::envSens, "Envelope Sensitivity", 0.0f, 100.0f, 0.1f, 1.0f, 50.0f, "%"),
        choice (ids::envSpeed, "Envelope Ballistics", speeds, 1),
        continuous (ids::envToPitch, "Env -> Pitch", -100.0f, 100.0f, 0.1f, 1.0f, 0.0f, "%"),
        continuous (ids::envToMod, "Env -> Mod Target", -100.0f, 100.0f, 0.1f, 1.0f, 0.0f, "%"),
        choice (ids::envModDest, "Env Mod Destination", { "SPLICE WINDOW", "DAMPING FILTER", "WET LEVEL DUCK" }, 0),
        choice (ids::driftSpeed, "Global Drift Speed", speeds, 1),
        continuous (ids::delay1Ms, "Delay Tap 1", 0.0f, 250.0f, 0.1f, 1.0f, 85.0f, "ms"),
        randomAmount (ids::delay1Rand, "Delay 1 Attenurandomizer"),
        continuous (ids::delay2Ms, "Delay Tap 2", 0.0f, 500.0f, 0.1f, 1.0f, 175.0f, "ms"),
        randomAmount (ids::delay2Rand, "Delay 2 Attenurandomizer"),
        continuous (ids::feedback, "Feedback", 0.0f, 120.0f, 0.1f, 1.0f, 25.0f, "%"),
        randomAmount (ids::feedbackRand, "Feedback Attenurandomizer"),
        continuous (ids::fbDampHz, "Feedback Damping LPF", 1000.0f, 18000.0f, 1.0f, 0.35f, 8500.0f, "Hz"),
        randomAmount (ids::fbDampRand, "FB Damp Attenurandomizer"),
        toggle (ids::fbCrossX, "Feedback Cross Routing (X)", true),
        toggle (ids::fbBreatheOn, "Feedback Breathing VCA", false),
        continuous (ids::fbBreatheDepth, "Feedback Breathing Depth", 0.0f, 100.0f, 0.1f, 1.0f, 0.0f, "%"),
        continuous (ids::dryWet, "Dry / Wet Mix", 0.0f, 100.0f, 0.1f, 1.0f, 50.0f, "%"),
        continuous (ids::outputLevelDb, "Output Level", -6.0f, 6.0f, 0.1f, 1.0f, 0.0f, "dB"),
    };
}

std::unique_ptr<juce::RangedAudioParameter> makeParameter (const ParameterRow& row)
{
    const juce::ParameterID parameterId { row.id, parameterVersionHint };

    switch (row.kind)
    {
        case ParameterKind::toggle:
            return std::make_unique<juce::AudioParameterBool> (parameterId, row.name, row.defaultValue > 0.5f);

        case ParameterKind::choice:
        {
            juce::StringArray choiceTexts;
            for (const auto* text : row.choices)
                choiceTexts.add (text);
            return std::make_unique<juce::AudioParameterChoice> (parameterId, row.name, choiceTexts,
                                                                 (int) row.defaultValue);
        }

        case ParameterKind::continuous:
        default:
            return std::make_unique<juce::AudioParameterFloat> (
                parameterId, row.name,
                juce::NormalisableRange<float> (row.minimum, row.maximum, row.step, row.skew),
                row.defaultValue,
                juce::AudioParameterFloatAttributes().withLabel (row.label));
    }
}
} // namespace

const std::vector<ParameterRow>& parameterTable()
{
    static const std::vector<ParameterRow> table = buildTable();
    return table;
}

void settleSteppedParameters (juce::AudioProcessor& processor)
{
    for (auto* parameter : processor.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        if (ranged == nullptr || ! ranged->isDiscrete())
            continue;

        const auto value = ranged->getValue();
        const auto onStep = ranged->convertTo0to1 (ranged->convertFrom0to1 (value));
        if (onStep != value)
            ranged->setValueNotifyingHost (onStep);
    }
}

juce::AudioProcessorValueTreeState::ParameterLayout makeParameterLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    for (const auto& row : parameterTable())
        layout.add (makeParameter (row));
    return layout;
}
} // namespace orrelin
