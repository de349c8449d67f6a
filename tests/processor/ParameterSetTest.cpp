/*
 * Checks the processor's 43 parameters against a table written out by hand here: host order, ids,
 * names, labels, ranges, skews, steps, defaults, JUCE parameter classes and choice lists. The
 * small builders `cont`, `sw`, `pick`, `amount` and `whole` fill in the fields that are fixed for
 * each kind, so each table row states only what varies. Further tests confirm that the engine is
 * bound to each parameter's value at the host's index. They also trace how the skewed ranges
 * normalise, how values between steps snap to the nearest step, and how values turn into text and
 * back.
 */
#include "processor/OrrelinAudioProcessor.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
using orrelin::OrrelinAudioProcessor;

// Each kind must be backed by its own JUCE class: float, bool, choice or int.
enum class Kind { continuous, toggle, choice, integer };

// One row of the hand table. `choices` is filled only for choice parameters.
struct ExpectedParameter
{
    const char* id;
    const char* name;
    Kind kind;
    float minimum, maximum, step, skew, defaultValue;
    const char* label;
    std::vector<const char*> choices;
};

ExpectedParameter cont (const char* id, const char* name, float lo, float hi, float step, float skew, float def, const char* label)
{
    return { id, name, Kind::continuous, lo, hi, step, skew, def, label, {} };
}
// Toggles span 0 to 1 in steps of 1, with a default of 0 or 1.
ExpectedParameter sw (const char* id, const char* name, bool def) { return { id, name, Kind::toggle, 0, 1, 1, 1, def ? 1.0f : 0.0f, "", {} }; }
// A choice spans 0 to one less than its number of choices. The six subdivisions give 0 to 5, and
// the default 2 is "1/8".
ExpectedParameter pick (const char* id, const char* name, int def, std::vector<const char*> choices)
{
    return { id, name, Kind::choice, 0, (float) choices.size() - 1, 1, 1, (float) def, "", std::move (choices) };
}
// A bipolar percentage from −100 to 100 in steps of 0.1, centred on 0.
ExpectedParameter amount (const char* id, const char* name) { return cont (id, name, -100, 100, 0.1f, 1, 0, "%"); }
// Whole steps, with the same fields as a choice but no choice names.
ExpectedParameter whole (const char* id, const char* name, int lo, int hi, int def, const char* label)
{
    return { id, name, Kind::integer, (float) lo, (float) hi, 1, 1, (float) def, label, {} };
}

// Written out from the product's parameter table, independently of the code that builds it.
const std::vector<ExpectedParameter>& expectedParameters()
{
    // Built once, in the order the host must see the parameters.
    static const std::vector<ExpectedParameter> table {
        sw ("master_clock_sync", "Master Clock Sync", false),
        pick ("sync_subdiv", "Sync Subdivision", 2, { "1/32", "1/16", "1/8", "1/4", "1/2", "1/1" }),
        cont ("input_trim_db", "Input Trim", -12, 12, 0.1f, 1, 0, "dB"),
        cont ("drive", "Drive", 0, 100, 0.1f, 1, 15, "%"),
        amount ("drive_rand", "Drive Attenurandomizer"),
        pick ("sat_flavor", "Saturation Flavor", 0, { "OP-AMP", "TUBE", "TAPE" }),
        sw ("auto_gain", "Auto-Gain", true),
        cont ("pitch_ratio", "Pitch Ratio", 0.5f, 2.0f, 0.001f, 0.65f, 1.0f, ""),
        amount ("pitch_rand", "Fine Detune Attenurandomizer"),
        cont ("fine_detune", "Fine Detune", -50, 50, 0.1f, 1, 9, "ct"),
        sw ("semitone_snap", "Semitone Snap", false),
        sw ("detune_spread", "Fine Stereo Spread", true),
        cont ("splice_span_ms", "Splice Span", 25, 150, 0.1f, 1, 75, "ms"),
        amount ("splice_span_rand", "Splice Span Attenurandomizer"),
        cont ("splice_window_ms", "Splice Window", 0, 30, 0.1f, 1, 25, "ms"),
        sw ("interpolation_cubic", "Cubic Interpolation", true),
        cont ("lc_drift", "LC Clock Drift", 0, 100, 0.1f, 1, 25, "%"),
        cont ("fm_rate_hz", "Anti-Feedback FM Rate", 20, 200, 0.1f, 0.5f, 45, "Hz"),
        cont ("fm_depth", "Anti-Feedback FM Depth", 0, 15, 0.05f, 1, 0, "%"),
        cont ("env_sens", "Envelope Sensitivity", 0, 100, 0.1f, 1, 50, "%"),
        pick ("env_speed", "Envelope Ballistics", 1, { "SLOW", "MEDIUM", "FAST" }),
        cont ("env_to_pitch", "Env -> Pitch", -100, 100, 0.1f, 1, 0, "%"),
        cont ("env_to_mod", "Env -> Mod Target", -100, 100, 0.1f, 1, 0, "%"),
        pick ("env_mod_dest", "Env Mod Destination", 0, { "SPLICE WINDOW", "DAMPING FILTER", "WET LEVEL DUCK" }),
        pick ("drift_speed", "Global Drift Speed", 1, { "SLOW", "MEDIUM", "FAST" }),
        cont ("delay1_ms", "Delay Tap 1", 0, 250, 0.1f, 1, 85, "ms"),
        amount ("delay1_rand", "Delay 1 Attenurandomizer"),
        cont ("delay2_ms", "Delay Tap 2", 0, 500, 0.1f, 1, 175, "ms"),
        amount ("delay2_rand", "Delay 2 Attenurandomizer"),
        cont ("feedback", "Feedback", 0, 120, 0.1f, 1, 25, "%"),
        amount ("feedback_rand", "Feedback Attenurandomizer"),
        cont ("fb_damp_hz", "Feedback Damping LPF", 1000, 18000, 1, 0.35f, 8500, "Hz"),
        amount ("fb_damp_rand", "FB Damp Attenurandomizer"),
        sw ("fb_cross_x", "Feedback Cross Routing (X)", true),
        sw ("fb_breathe_on", "Feedback Breathing VCA", false),
        cont ("fb_breathe_depth", "Feedback Breathing Depth", 0, 100, 0.1f, 1, 0, "%"),
        cont ("dry_wet", "Dry / Wet Mix", 0, 100, 0.1f, 1, 50, "%"),
        cont ("output_level_db", "Output Level", -6, 6, 0.1f, 1, 0, "dB"),
        // Added later, after every earlier parameter.
        pick ("harmony_mode", "Harmony Mode", 0, { "Off", "Scale", "MIDI" }),
        pick ("harmony_key", "Harmony Key", 0, { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" }),
        pick ("harmony_scale", "Harmony Scale", 0,
              { "Major", "Natural Minor", "Harmonic Minor", "Melodic Minor", "Dorian", "Phrygian", "Lydian",
                "Mixolydian", "Locrian", "Major Pentatonic", "Minor Pentatonic", "Blues", "Chromatic" }),
        whole ("harmony_interval", "Harmony Interval", -7, 7, 2, "steps"),
        cont ("harmony_glide_ms", "Harmony Glide", 0, 250, 0.1f, 1, 20, "ms"),
    };
    return table;
}

TEST (ParameterSet, MatchesTheDesignedTableInHostOrder)
{
    OrrelinAudioProcessor processor;
    const auto& parameters = processor.getParameters();
    const auto& expected = expectedParameters();
    ASSERT_EQ (parameters.size(), (int) expected.size());
    // Pins the size of the hand table itself, so a row dropped from it cannot pass unnoticed.
    ASSERT_EQ (expected.size(), 43u);

    for (size_t i = 0; i < expected.size(); ++i)
    {
        const auto& want = expected[i];
        SCOPED_TRACE (want.id);
        // Every parameter must have a range and a parameter id; otherwise the checks below would
        // have nothing to read.
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameters[(int) i]);
        ASSERT_NE (ranged, nullptr);

        EXPECT_EQ (ranged->getParameterID(), want.id);
        EXPECT_EQ (ranged->getVersionHint(), 1);
        // Asked with room for 100 characters, so the name is compared in full.
        EXPECT_EQ (ranged->getName (100), want.name);
        EXPECT_EQ (ranged->getLabel(), want.label);
        EXPECT_TRUE (ranged->isAutomatable());
        EXPECT_FALSE (ranged->isMetaParameter());
        EXPECT_EQ (ranged->getCategory(), juce::AudioProcessorParameter::genericParameter);

        const auto& range = ranged->getNormalisableRange();
        EXPECT_FLOAT_EQ (range.start, want.minimum);
        EXPECT_FLOAT_EQ (range.end, want.maximum);
        EXPECT_FLOAT_EQ (range.interval, want.step);
        EXPECT_FLOAT_EQ (range.skew, want.skew);
        EXPECT_FALSE (range.symmetricSkew);
        // The default is stored normalised, so it is converted back to a plain value before it is
        // compared.
        EXPECT_NEAR (ranged->convertFrom0to1 (ranged->getDefaultValue()), want.defaultValue, 1.0e-4f);

        // The default is also what a new processor holds.
        EXPECT_NEAR (processor.apvts.getRawParameterValue (want.id)->load(), want.defaultValue, 1.0e-4f);

        // Besides the class, integers must format with a sign and choices must carry the designed
        // names in order.
        switch (want.kind)
        {
            case Kind::continuous:
                EXPECT_NE (dynamic_cast<juce::AudioParameterFloat*> (ranged), nullptr);
                break;
            case Kind::toggle:
                EXPECT_NE (dynamic_cast<juce::AudioParameterBool*> (ranged), nullptr);
                break;
            case Kind::integer:
            {
                ASSERT_NE (dynamic_cast<juce::AudioParameterInt*> (ranged), nullptr);
                // Positive steps are shown with '+', zero has no sign, and text with a leading '+'
                // must parse back to the same number.
                EXPECT_EQ (ranged->getText (ranged->convertTo0to1 (2.0f), 20), "+2") << "steps up carry their sign";
                EXPECT_EQ (ranged->getText (ranged->convertTo0to1 (-3.0f), 20), "-3");
                EXPECT_EQ (ranged->getText (ranged->convertTo0to1 (0.0f), 20), "0");
                EXPECT_FLOAT_EQ (ranged->convertFrom0to1 (ranged->getValueForText ("+5")), 5.0f);
                break;
            }
            case Kind::choice:
            {
                auto* choice = dynamic_cast<juce::AudioParameterChoice*> (ranged);
                ASSERT_NE (choice, nullptr);
                ASSERT_EQ (choice->choices.size(), (int) want.choices.size());
                for (size_t c = 0; c < want.choices.size(); ++c)
                    EXPECT_EQ (choice->choices[(int) c], want.choices[c]);
                break;
            }
        }
    }
}

// One plain value, its expected normalised position, and the error allowed.
struct NormalisationCase
{
    const char* id;
    float plain;
    float normalised;
    float tolerance;
};

// The engine reads each parameter at its place in the one list. That place must be
// the host's index of the same parameter, bound to that parameter's value before
// any audio runs, so that the audio thread never looks an id up.
TEST (ParameterSet, TheEngineReadsEachParameterAtTheHostsIndex)
{
    OrrelinAudioProcessor processor;
    const auto& parameters = processor.getParameters();
    // The engine must have exactly one slot per host parameter.
    ASSERT_EQ (parameters.size(), (int) orrelin::HarmonizerEngine::paramCount);
    for (int i = 0; i < parameters.size(); ++i)
    {
        const auto* ranged = dynamic_cast<const juce::RangedAudioParameter*> (parameters[i]);
        ASSERT_NE (ranged, nullptr);
        SCOPED_TRACE (ranged->paramID);
        // The engine's id list must match the host order at each index.
        EXPECT_EQ (juce::String (orrelin::parameterIdList[(size_t) i]), ranged->paramID);
        // The pointers themselves must match, so the engine reads the same stored value that the
        // parameter tree writes.
        EXPECT_EQ (processor.engine.boundValue ((orrelin::HarmonizerEngine::Param) i),
                   processor.apvts.getRawParameterValue (ranged->paramID));
    }
}

TEST (ParameterSet, SkewedRangesNormaliseAsDesigned)
{
    OrrelinAudioProcessor processor;
    // With skew s, the normalised value is ((v − min)/(max − min))^s. For pitch_ratio,
    // (0.5/1.5)^0.65 = 0.4896. For fm_rate_hz, (45/180)^0.5 = 0.5 and (25/180)^0.5 = 0.3727. For
    // fb_damp_hz, (7500/17000)^0.35 = 0.7510. Feedback's maximum must map to exactly 1.
    const NormalisationCase cases[] {
        { "pitch_ratio", 1.0f, 0.4896f, 1.0e-4f },
        { "fm_rate_hz", 65.0f, 0.5f, 1.0e-4f },
        { "fm_rate_hz", 45.0f, 0.3727f, 1.0e-4f },
        { "fb_damp_hz", 8500.0f, 0.7510f, 1.0e-4f },
        { "feedback", 120.0f, 1.0f, 0.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::string (c.id) + " " + std::to_string (c.plain));
        auto* parameter = processor.apvts.getParameter (c.id);
        EXPECT_NEAR (parameter->convertTo0to1 (c.plain), c.normalised, c.tolerance);
    }

    // The inverse is min + span × x^(1/s). For pitch_ratio, 0.5 + 1.5 × 0.5^(1/0.65) ≈ 1.0164.
    EXPECT_NEAR (processor.apvts.getParameter ("pitch_ratio")->convertFrom0to1 (0.5f), 1.0164f, 1.0e-3f);
    // For fb_damp_hz, 1000 + 17000 × 0.5^(1/0.35) ≈ 3346. Half the knob covers only the lowest
    // sixth of the range.
    EXPECT_NEAR (processor.apvts.getParameter ("fb_damp_hz")->convertFrom0to1 (0.5f), 3346.0f, 1.0f);
}

TEST (ParameterSet, PlainValuesBetweenStepsLandOnTheNearestStep)
{
    OrrelinAudioProcessor processor;
    auto* ratio = processor.apvts.getParameter ("pitch_ratio");
    // With a 0.001 step, 1.4984 must snap to 1.498.
    EXPECT_NEAR (ratio->convertFrom0to1 (ratio->convertTo0to1 (1.4984f)), 1.498f, 1.0e-5f);

    auto* depth = processor.apvts.getParameter ("fm_depth");
    // With a 0.05 step, 7.33 is 146.6 steps and rounds to step 147, which is 7.35.
    EXPECT_NEAR (depth->convertFrom0to1 (depth->convertTo0to1 (7.33f)), 7.35f, 1.0e-4f);
}

struct TextCase
{
    const char* id;
    float plain;
    const char* text;
};

TEST (ParameterSet, ValueTextsUseTheStepsDecimals)
{
    OrrelinAudioProcessor processor;
    // The number of decimals follows the step: 0.001 gives three, 1 gives none, 0.05 gives two and
    // 0.1 gives one. A choice shows its name, so sat_flavor 1 reads "TUBE".
    const TextCase cases[] {
        { "pitch_ratio", 1.0f, "1.000" },
        { "fb_damp_hz", 8500.0f, "8500" },
        { "fm_depth", 7.35f, "7.35" },
        { "drive", 15.0f, "15.0" },
        { "sat_flavor", 1.0f, "TUBE" },
        { "sync_subdiv", 2.0f, "1/8" },
        { "env_mod_dest", 2.0f, "WET LEVEL DUCK" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        auto* parameter = processor.apvts.getParameter (c.id);
        EXPECT_EQ (parameter->getText (parameter->convertTo0to1 (c.plain), 1024), c.text);
    }

    auto* ratio = processor.apvts.getParameter ("pitch_ratio");
    // When the host allows 3 characters, "1.000" is cut to "1.0".
    EXPECT_EQ (ratio->getText (ratio->convertTo0to1 (1.0f), 3), "1.0") << "cut to the host's length";
    // Text after the number, such as " x", must not stop it from parsing.
    EXPECT_NEAR (ratio->convertFrom0to1 (ratio->getValueForText ("1.5 x")), 1.5f, 1.0e-5f);
}
} // namespace
