/*
 * Builds the plugin's parameters from one table. The ORRELIN_PARAMETERS list expands, through the
 * row macros in buildTable(), into one ParameterRow per entry; parameterTable() builds that vector
 * once and keeps it; makeParameterLayout() turns each row into the matching JUCE parameter in
 * table order. settleSteppedParameters() is separate: it runs over a live processor's parameters
 * after values are loaded.
 */
#include "processor/ParameterLayout.h"

#include "engine/ParameterList.h"

namespace orrelin
{
namespace
{
// Step and skew go unchanged into the NormalisableRange that makeParameter() builds.
ParameterRow continuous (const char* id, const char* name, float minimum, float maximum,
                          float step, float skew, float defaultValue, const char* label)
{
    return { id, name, ParameterKind::continuous, minimum, maximum, step, skew, defaultValue, label, {} };
}

ParameterRow toggle (const char* id, const char* name, bool defaultOn)
{
    // Range 0..1 with step 1. The default is stored as 1 or 0, and makeParameter() reads anything
    // above 0.5 as on.
    return { id, name, ParameterKind::toggle, 0.0f, 1.0f, 1.0f, 1.0f, defaultOn ? 1.0f : 0.0f, "", {} };
}

template <size_t numChoices>
ParameterRow choice (const char* id, const char* name, const std::array<const char*, numChoices>& texts,
                     int defaultIndex)
{
    // The range covers the choice indexes: four texts give 0..3.
    const auto last = (float) numChoices - 1.0f;
    return { id, name, ParameterKind::choice, 0.0f, last, 1.0f, 1.0f, (float) defaultIndex, "",
             std::vector<const char*> (texts.begin(), texts.end()) };
}

ParameterRow integer (const char* id, const char* name, int minimum, int maximum, int defaultValue, const char* label)
{
    return { id, name, ParameterKind::integer, (float) minimum, (float) maximum, 1.0f, 1.0f, (float) defaultValue,
             label, {} };
}

// An attenurandomizer amount: bipolar drift depth in percent.
ParameterRow randomAmount (const char* id, const char* name)
{
    return continuous (id, name, -100.0f, 100.0f, 0.1f, 1.0f, 0.0f, "%");
}

// Each row macro turns one kind of entry into a call to its helper followed by a comma, so the
// expansion is a braced list of rows. The first macro argument is not used, and the #undefs keep
// the macros out of the rest of the file.
std::vector<ParameterRow> buildTable()
{
#define ORRELIN_CONTINUOUS_ROW(name, id, ...) continuous (id, __VA_ARGS__),
#define ORRELIN_RANDOM_ROW(name, id, displayName) randomAmount (id, displayName),
#define ORRELIN_TOGGLE_ROW(name, id, ...) toggle (id, __VA_ARGS__),
// `texts` names an array in the `choices` namespace, and its size fixes numChoices.
#define ORRELIN_CHOICE_ROW(name, id, displayName, texts, defaultIndex) \
    choice (id, displayName, choices::texts, defaultIndex),
#define ORRELIN_INTEGER_ROW(name, id, ...) integer (id, __VA_ARGS__),

    return { ORRELIN_PARAMETERS (ORRELIN_CONTINUOUS_ROW, ORRELIN_RANDOM_ROW, ORRELIN_TOGGLE_ROW, ORRELIN_CHOICE_ROW,
                                 ORRELIN_INTEGER_ROW) };

#undef ORRELIN_CONTINUOUS_ROW
#undef ORRELIN_RANDOM_ROW
#undef ORRELIN_TOGGLE_ROW
#undef ORRELIN_CHOICE_ROW
#undef ORRELIN_INTEGER_ROW
}

std::unique_ptr<juce::RangedAudioParameter> makeParameter (const ParameterRow& row)
{
    // Every parameter carries the same version hint.
    const juce::ParameterID parameterId { row.id, parameterVersionHint };

    switch (row.kind)
    {
        case ParameterKind::toggle:
            return std::make_unique<juce::AudioParameterBool> (parameterId, row.name, row.defaultValue > 0.5f);

        case ParameterKind::choice:
        {
            // The C strings are copied into JUCE strings, in table order, which is also the index
            // order.
            juce::StringArray choiceTexts;
            for (const auto* text : row.choices)
                choiceTexts.add (text);
            return std::make_unique<juce::AudioParameterChoice> (parameterId, row.name, choiceTexts,
                                                                 (int) row.defaultValue);
        }

        case ParameterKind::integer:
            // Signed, so that "+2" and "-2" read as the steps up and down they are.
            return std::make_unique<juce::AudioParameterInt> (
                parameterId, row.name, (int) row.minimum, (int) row.maximum, (int) row.defaultValue,
                juce::AudioParameterIntAttributes()
                    .withLabel (row.label)
                    .withStringFromValueFunction ([] (int value, int) { return (value > 0 ? "+" : "") + juce::String (value); })
                    .withValueFromStringFunction ([] (const juce::String& text) { return text.trim().getIntValue(); }));

        // Any kind not handled above also becomes a float parameter.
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
    // A function-local static, so it is built on the first call only, and every later call returns
    // the same vector.
    static const std::vector<ParameterRow> table = buildTable();
    return table;
}

void settleSteppedParameters (juce::AudioProcessor& processor)
{
    for (auto* parameter : processor.getParameters())
    {
        // Parameters that are not ranged, and continuous ones, are left alone.
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        if (ranged == nullptr || ! ranged->isDiscrete())
            continue;

        const auto value = ranged->getValue();
        // This round trip snaps to the nearest step. A four-way choice at 0.4 gives plain 1.2,
        // which snaps to 1 and returns as 1/3.
        const auto onStep = ranged->convertTo0to1 (ranged->convertFrom0to1 (value));
        // A parameter already on a step sends the host nothing.
        if (onStep != value)
            ranged->setValueNotifyingHost (onStep);
    }
}

juce::AudioProcessorValueTreeState::ParameterLayout makeParameterLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    // The host sees parameters in the order they are added here.
    for (const auto& row : parameterTable())
        layout.add (makeParameter (row));
    return layout;
}
} // namespace orrelin
