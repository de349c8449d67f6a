/*
 * Turns the command's parameter and program arguments into something the processor can use, and
 * prints what the processor offers. parseSetting splits "id=value", finds the parameter by its id
 * and reads the value by the parameter's kind: a choice by name or index, a switch by on/off
 * words, and anything else as a number in range, optionally followed by its unit. Each refusal is
 * a badUsage message that says what the parameter takes. applySetting later sets the parsed plain
 * value. Programs are found by the number a factory program's name carries or by name, then among
 * user presets; printParameters and printPrograms lay both out as aligned tables.
 */
#include "Settings.h"

#include "CommandLine.h"
#include "Failure.h"
#include "NumberText.h"
#include "Plugin.h"
#include "StateFiles.h"
#include "processor/OrrelinAudioProcessor.h"

#include <cmath>
#include <optional>

namespace orrelin::render
{
namespace
{
const auto* asChoice (const juce::RangedAudioParameter& parameter)
{
    return dynamic_cast<const juce::AudioParameterChoice*> (&parameter);
}

bool isSwitch (const juce::RangedAudioParameter& parameter)
{
    return dynamic_cast<const juce::AudioParameterBool*> (&parameter) != nullptr;
}

juce::String minimumText (const juce::RangedAudioParameter& parameter)
{
    return formatNumber (parameter.getNormalisableRange().start);
}

juce::String maximumText (const juce::RangedAudioParameter& parameter)
{
    return formatNumber (parameter.getNormalisableRange().end);
}

// Names are cut at 100 characters; a choice reads like "Mode takes one of A, B, C (or its index, 0
// to 2)", and a number like "Mix takes 0 to 100 %".
juce::String whatItTakes (const juce::RangedAudioParameter& parameter)
{
    const auto name = parameter.getName (100);

    if (const auto* choice = asChoice (parameter))
        return name + " takes one of " + choice->choices.joinIntoString (", ") + " (or its index, 0 to "
               + juce::String (choice->choices.size() - 1) + ")";

    if (isSwitch (parameter))
        return name + " takes on or off (1 or 0)";

    auto range = name + " takes " + minimumText (parameter) + " to " + maximumText (parameter);
    if (parameter.getLabel().isNotEmpty())
        range << " " << parameter.getLabel();
    return range;
}

// Accepts only a whole number from 0 to count - 1: with count 3, "2" gives 2, while "2.5", "-1"
// and "3" give nothing.
std::optional<float> wholeIndex (const juce::String& text, int count)
{
    const auto number = parseDecimal (text);
    if (number.has_value() && *number == std::floor (*number) && *number >= 0.0 && *number < count)
        return (float) *number;
    return std::nullopt;
}

std::optional<float> choiceValue (const juce::AudioParameterChoice& choice, const juce::String& text)
{
    // Names are tried first, ignoring case, so a choice named "1" wins over the index 1.
    for (int i = 0; i < choice.choices.size(); ++i)
        if (choice.choices[i].equalsIgnoreCase (text))
            return (float) i;
    return wholeIndex (text, choice.choices.size());
}

std::optional<float> switchValue (const juce::String& text)
{
    for (const auto* on : { "on", "true", "yes", "1" })
        if (text.equalsIgnoreCase (on))
            return 1.0f;
    for (const auto* off : { "off", "false", "no", "0" })
        if (text.equalsIgnoreCase (off))
            return 0.0f;
    return std::nullopt;
}

// A number, optionally followed by the parameter's unit: "-3", "-3dB", "-3 dB".
std::optional<double> numberInUnits (const juce::RangedAudioParameter& parameter, const juce::String& text)
{
    auto number = text.trim();
    const auto unit = parameter.getLabel();
    // The unit is stripped once, ignoring case, before parsing: with the label "dB", " -3 DB "
    // becomes "-3".
    if (unit.isNotEmpty() && number.endsWithIgnoreCase (unit))
        number = number.dropLastCharacters (unit.length()).trimEnd();
    return parseDecimal (number);
}

float continuousValue (const juce::RangedAudioParameter& parameter, const juce::String& assignment,
                       const juce::String& text)
{
    const auto number = numberInUnits (parameter, text);
    if (! number.has_value())
        fail (badUsage, assignment.quoted() + " is not a number: " + whatItTakes (parameter));

    const auto& range = parameter.getNormalisableRange();
    // Both ends of the range are allowed, and the number is returned as written.
    if (*number < range.start || *number > range.end)
        fail (badUsage, assignment.quoted() + " is out of range: " + whatItTakes (parameter));

    return (float) *number;
}

void printTable (const std::vector<juce::StringArray>& rows, std::ostream& out)
{
    // Each column is as wide as its longest cell in any row, the header included; rows may differ
    // in length.
    std::vector<int> widths;
    for (const auto& row : rows)
        for (int column = 0; column < row.size(); ++column)
        {
            if ((int) widths.size() <= column)
                widths.push_back (0);
            widths[(size_t) column] = juce::jmax (widths[(size_t) column], row[column].length());
        }

    for (const auto& row : rows)
    {
        juce::String line;
        for (int column = 0; column < row.size(); ++column)
        {
            const bool last = column == row.size() - 1;
            // Every column but the last gets two spaces past its width; the trimEnd below removes
            // the padding that empty trailing cells leave.
            line << (last ? row[column] : row[column].paddedRight (' ', widths[(size_t) column] + 2));
        }
        out << line.trimEnd() << '\n';
    }
}

juce::StringArray parameterRow (const juce::RangedAudioParameter& parameter)
{
    // The default is stored from 0 to 1. Converted to the plain value, a choice's default is
    // rounded to an index, and a switch's default reads as on above 0.5.
    const float defaultValue = parameter.convertFrom0to1 (parameter.getDefaultValue());

    if (const auto* choice = asChoice (parameter))
        return { idOf (parameter), parameter.getName (100),
                 "0 to " + juce::String (choice->choices.size() - 1),
                 choice->choices[juce::roundToInt (defaultValue)], "", choice->choices.joinIntoString (", ") };

    if (isSwitch (parameter))
        return { idOf (parameter), parameter.getName (100), "off or on", defaultValue > 0.5f ? "on" : "off", "", "" };

    return { idOf (parameter), parameter.getName (100),
             minimumText (parameter) + " to " + maximumText (parameter),
             formatNumber (defaultValue), parameter.getLabel(), "" };
}
} // namespace

ParameterSetting parseSetting (juce::AudioProcessor& processor, const juce::String& assignment)
{
    const int equals = assignment.indexOfChar ('=');
    // Both a missing '=' (-1) and an empty id (0) are refused; the value is everything after the
    // first '=', so it may hold more of them or be empty.
    if (equals <= 0)
        fail (badUsage, "--set " + assignment.quoted() + " is not of the form id=value");

    const auto id = assignment.substring (0, equals);
    const auto text = assignment.substring (equals + 1);

    auto* parameter = findParameter (processor, id);
    if (parameter == nullptr)
        fail (badUsage, "unknown parameter id " + id.quoted() + "; the ids are: "
                            + parameterIds (processor).joinIntoString (", "));

    if (const auto* choice = asChoice (*parameter))
    {
        if (const auto index = choiceValue (*choice, text))
            return { parameter, *index };
        fail (badUsage, assignment.quoted() + " is not a choice: " + whatItTakes (*parameter));
    }

    if (isSwitch (*parameter))
    {
        if (const auto value = switchValue (text))
            return { parameter, *value };
        fail (badUsage, assignment.quoted() + " is not a switch position: " + whatItTakes (*parameter));
    }

    return { parameter, continuousValue (*parameter, assignment, text) };
}

void applySetting (const ParameterSetting& setting)
{
    // The plain value is mapped to 0 to 1 through the parameter's own range, and listeners hear of
    // it as they would from a host; the pointer must still lead into a live processor.
    setting.parameter->setValueNotifyingHost (setting.parameter->convertTo0to1 (setting.plainValue));
}

std::optional<int> numberCarriedBy (const juce::String& programName)
{
    // The digits before the first ": " count only if there are one to three of them: "12: Warm
    // Room" carries 12, while "Warm Room", "Room: Big" and "1234: X" carry none.
    const auto prefix = programName.upToFirstOccurrenceOf (": ", false, false);
    if (prefix == programName || prefix.isEmpty() || prefix.length() > 3 || ! prefix.containsOnly ("0123456789"))
        return std::nullopt;
    return prefix.getIntValue();
}

juce::String nameWithoutNumber (const juce::String& programName)
{
    return numberCarriedBy (programName).has_value() ? programName.fromFirstOccurrenceOf (": ", false, false)
                                                     : programName;
}

std::optional<int> findFactoryProgram (juce::AudioProcessor& processor, const juce::String& numberOrName)
{
    const auto wanted = numberOrName.trim();
    // Text that parses as a number is matched only against carried numbers, compared as doubles,
    // never against names: "12" and "12.0" both find "12: Warm Room". Other text matches the full
    // name or the name after its number, ignoring case, and the first match wins.
    const auto number = parseDecimal (wanted);

    const auto matches = [&] (const juce::String& name)
    {
        if (number.has_value())
        {
            const auto carried = numberCarriedBy (name);
            return carried.has_value() && (double) *carried == *number;
        }
        return name.equalsIgnoreCase (wanted) || nameWithoutNumber (name).equalsIgnoreCase (wanted);
    };

    for (int i = 0; i < processor.getNumPrograms(); ++i)
        if (matches (processor.getProgramName (i)))
            return i;
    return std::nullopt;
}

juce::String numberRangeOf (juce::AudioProcessor& processor)
{
    // Taken from the first and last programs' names; "?" when either carries no number.
    const auto first = numberCarriedBy (processor.getProgramName (0));
    const auto last = numberCarriedBy (processor.getProgramName (processor.getNumPrograms() - 1));
    return first.has_value() && last.has_value() ? juce::String (*first) + " to " + juce::String (*last) : "?";
}

// The user presets that load, judged exactly as the editor judges them.
std::vector<UserPresetStore::Entry> loadableUserPresets()
{
    // A whole processor is built only to ask its preset session which user presets load.
    OrrelinAudioProcessor judge;
    return judge.presetSession.userPresets();
}

[[noreturn]] void failWithNoSuchProgram (juce::AudioProcessor& processor, const juce::String& numberOrName,
                                         const std::vector<UserPresetStore::Entry>& userPresets)
{
    // A number gets the range of program numbers; a name gets every factory program's name and
    // each user preset passed in.
    if (parseDecimal (numberOrName).has_value())
        fail (badUsage, "there is no program " + numberOrName + ": the programs are numbered "
                            + numberRangeOf (processor));

    juce::StringArray names;
    for (int i = 0; i < processor.getNumPrograms(); ++i)
        names.add (processor.getProgramName (i).quoted());
    for (const auto& preset : userPresets)
        names.add (preset.name.quoted());

    fail (badUsage, "there is no program named " + numberOrName.quoted() + "; the programs are: "
                        + names.joinIntoString (", "));
}

int findProgram (juce::AudioProcessor& processor, const juce::String& numberOrName)
{
    if (const auto index = findFactoryProgram (processor, numberOrName))
        return *index;
    // Factory programs only, so the refusal lists no user presets.
    failWithNoSuchProgram (processor, numberOrName, {});
}

ProgramChoice findProgramOrPreset (juce::AudioProcessor& processor, const juce::String& numberOrName)
{
    // Factory programs come first, so a user preset named like one of them is never chosen.
    // Numbers never reach user presets, and a name is looked up as UserPresetStore::tidyName gives
    // it.
    if (const auto index = findFactoryProgram (processor, numberOrName))
        return { index, {}, {} };

    // A preset that is there but does not load is found here, and refused with its
    // own message when it is read.
    if (! parseDecimal (numberOrName).has_value())
        if (const auto preset = UserPresetStore().find (UserPresetStore::tidyName (numberOrName)))
            return { std::nullopt, preset->name, preset->file };

    // The list in the message holds only the user presets that load.
    failWithNoSuchProgram (processor, numberOrName, loadableUserPresets());
}

juce::MemoryBlock readUserPreset (const ProgramChoice& choice)
{
    juce::MemoryBlock state;
    // There are two refusals, both unusableInput: the file cannot be read, or what it holds is not
    // state that loads; the second names the file's path.
    if (const auto read = UserPresetStore::readFile (choice.userPresetFile, state); read.failed())
        fail (unusableInput, "the preset " + choice.userPreset.quoted() + " cannot be used: " + read.getErrorMessage());
    if (! isLoadableState (state))
        fail (unusableInput, "the preset " + choice.userPreset.quoted() + " ("
                                 + choice.userPresetFile.getFullPathName() + ") holds no state Orrelin loads");
    return state;
}

void printParameters (juce::AudioProcessor& processor, std::ostream& out)
{
    // Parameters that are not ranged are left out of the table.
    std::vector<juce::StringArray> rows { { "id", "name", "range", "default", "unit", "choices" } };
    for (auto* parameter : processor.getParameters())
        if (const auto* ranged = dynamic_cast<const juce::RangedAudioParameter*> (parameter))
            rows.push_back (parameterRow (*ranged));
    printTable (rows, out);
}

void printPrograms (juce::AudioProcessor& processor, std::ostream& out)
{
    const auto& presets = OrrelinAudioProcessor::getFactoryPresets();

    std::vector<juce::StringArray> rows { { "number", "name", "category", "description" } };
    for (int i = 0; i < processor.getNumPrograms(); ++i)
    {
        // Category and description come from the factory preset list by position; programs past
        // its end get blank cells.
        const bool described = i < (int) presets.size();
        const auto number = numberCarriedBy (processor.getProgramName (i));
        rows.push_back ({ number.has_value() ? juce::String (*number) : juce::String(), processor.getProgramName (i),
                          described ? presets[(size_t) i].category : juce::String(),
                          described ? presets[(size_t) i].description : juce::String() });
    }
    // User presets follow, with no number, the category "User" and their file's path as the
    // description.
    for (const auto& preset : loadableUserPresets())
        rows.push_back ({ "", preset.label(), "User", preset.file.getFullPathName() });
    printTable (rows, out);
}
} // namespace orrelin::render
