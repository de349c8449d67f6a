/*
 * Turns the shell's arguments into a checked RenderRequest. argumentsVerbatim builds the list from
 * argv byte for byte, optionPart cuts it at a lone "--", and parseRenderRequest takes each known
 * option out of a copy of the option part through takeValue, takeSingleValue or takeFlag, checking
 * numbers with parseDecimal and the range helpers. Because every option is removed as it is read,
 * whatever still looks like an option when takeFileNames runs last is unknown and refused. Every
 * refusal goes through fail with badUsage, so nothing here returns a partial request.
 */
#include "CommandLine.h"

#include "Failure.h"
#include "NumberText.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace orrelin::render
{
namespace
{
// The largest --block accepted, inclusive: wholeNumberInRange takes 65536 and refuses 65537.
constexpr int largestBlock = 65536;
// --tail takes 0 to this many seconds, both ends included.
constexpr double longestTailSeconds = 3600.0;

// Only an argument that is exactly "--" ends the options; argumentsVerbatim does not trim, so "
// --" stays an ordinary argument.
bool isEndOfOptions (const juce::ArgumentList::Argument& argument) { return argument.text == "--"; }

// Takes "--name value" or "--name=value" out of the list. A following argument
// that is itself a long option is not taken as the value.
std::optional<juce::String> takeValue (juce::ArgumentList& arguments, const juce::String& option)
{
    // The search matches the option written alone or as "--name=value", so both forms are handled
    // below.
    const int index = arguments.indexOfOption (option);
    if (index < 0)
        return std::nullopt;

    const auto argument = arguments[index];
    juce::String value;

    // With '=' the value sits in the same argument and one entry is removed; otherwise the option
    // and the argument after it are both removed, e.g. ["--block", "256"] gives "256" and leaves
    // neither in the list.
    if (argument.text.containsChar ('='))
    {
        value = argument.getLongOptionValue();
        arguments.arguments.remove (index);
    }
    else
    {
        // "--tail --force" is refused here instead of swallowing --force as the value; "--tail -3"
        // still takes "-3", since a single dash is not a long option, and the range check refuses
        // it later.
        if (index + 1 >= arguments.size() || arguments[index + 1].isLongOption())
            fail (badUsage, option + " needs a value");

        value = arguments[index + 1].text;
        arguments.arguments.removeRange (index, 2);
    }

    // "--block=" gives an empty value and is refused exactly like a missing one.
    if (value.isEmpty())
        fail (badUsage, option + " needs a value");

    return value;
}

// After the first occurrence is removed, finding the option again means it was repeated: "--tail 1
// --tail 2" fails instead of quietly keeping one of them.
std::optional<juce::String> takeSingleValue (juce::ArgumentList& arguments, const juce::String& option)
{
    auto value = takeValue (arguments, option);
    if (value.has_value() && arguments.indexOfOption (option) >= 0)
        fail (badUsage, option + " is given more than once");
    return value;
}

bool takeFlag (juce::ArgumentList& arguments, const juce::String& option)
{
    const int index = arguments.indexOfOption (option);
    if (index < 0)
        return false;

    // "--force=yes" still matches the search, but its text is not the bare option, so it is
    // refused as carrying a value.
    if (arguments[index].text != option)
        fail (badUsage, option + " takes no value");

    arguments.arguments.remove (index);
    if (arguments.indexOfOption (option) >= 0)
        fail (badUsage, option + " is given more than once");
    return true;
}

// Both bounds are inclusive: --tail 3600 passes and 3600.5 fails, and the message quotes the text
// as it was typed.
double numberInRange (const juce::String& option, const juce::String& text, double minimum, double maximum)
{
    const auto number = parseDecimal (text);
    if (! number.has_value() || *number < minimum || *number > maximum)
        fail (badUsage, option + " " + text.quoted() + " is not a number from " + formatNumber (minimum)
                            + " to " + formatNumber (maximum));
    return *number;
}

int wholeNumberInRange (const juce::String& option, const juce::String& text, int minimum, int maximum)
{
    const auto number = parseDecimal (text);
    // "256.0" and "2.56e2" both pass as 256 because they equal their floor; the range is checked
    // before the cast, so the conversion to int only sees values between the bounds.
    if (! number.has_value() || *number != std::floor (*number) || *number < minimum || *number > maximum)
        fail (badUsage, option + " " + text.quoted() + " is not a whole number from " + formatNumber (minimum)
                            + " to " + formatNumber (maximum));
    return (int) *number;
}

// Runs after every known option has been taken, so any option still in `options` is unknown. Names
// after "--" are taken as they are, even when they start with '-'.
void takeFileNames (juce::ArgumentList& options, const juce::ArgumentList& afterEndOfOptions, RenderRequest& request)
{
    juce::StringArray fileNames;
    for (const auto& argument : options.arguments)
    {
        if (argument.isOption())
            fail (badUsage, "unknown option " + argument.text.quoted() + " (see --help)");
        fileNames.add (argument.text);
    }
    for (const auto& argument : afterEndOfOptions.arguments)
        fileNames.add (argument.text);

    // --save-state with no file names is a state-only request; every other request needs exactly
    // INPUT and OUTPUT.
    if (fileNames.isEmpty() && request.saveStatePath.has_value())
        return;

    if (fileNames.size() != 2)
        fail (badUsage, "expected INPUT and OUTPUT files, got " + juce::String (fileNames.size())
                            + " file names (see --help)");

    // argumentsVerbatim keeps empty arguments, so "" can reach here as a file name and is refused.
    if (fileNames[0].isEmpty() || fileNames[1].isEmpty())
        fail (badUsage, "a file name is empty");

    request.inputPath = fileNames[0];
    request.outputPath = fileNames[1];
}
} // namespace

juce::ArgumentList argumentsVerbatim (int argc, char* argv[])
{
    // A juce::String keeps malformed UTF-8 byte for byte, and stepping through it
    // can then run past its end: such an argument is refused before it becomes one.
    const auto isText = [] (const char* argument) {
        return juce::CharPointer_UTF8::isValidString (argument, (int) std::strlen (argument));
    };

    // A missing or non-UTF-8 argv[0] only costs the program's displayed name, so it falls back to
    // a fixed one instead of failing the run.
    juce::ArgumentList list (argc > 0 && isText (argv[0]) ? juce::String::fromUTF8 (argv[0]) : juce::String ("orrelin-render"),
                             juce::StringArray());
    for (int i = 1; i < argc; ++i)
    {
        // Checked before fromUTF8, so no juce::String ever holds the malformed bytes.
        if (! isText (argv[i]))
            fail (badUsage, "argument " + juce::String (i) + " is not valid UTF-8 text");
        list.arguments.add ({ juce::String::fromUTF8 (argv[i]) });
    }
    return list;
}

juce::ArgumentList optionPart (const juce::ArgumentList& arguments)
{
    auto options = arguments;
    // Works on a copy; the first lone "--" and everything after it are cut, and with no "--" the
    // copy comes back whole.
    for (int i = 0; i < options.size(); ++i)
    {
        if (isEndOfOptions (options[i]))
        {
            options.arguments.removeRange (i, options.size() - i);
            break;
        }
    }
    return options;
}

std::optional<double> parseDecimal (const juce::String& text)
{
    const auto trimmed = text.trim();
    // The character filter keeps strtod from accepting forms such as "inf", "nan" or hex; "1e999"
    // gets past it and is caught by the isfinite test below.
    if (trimmed.isEmpty() || ! trimmed.containsOnly ("0123456789+-.eE"))
        return std::nullopt;

    const char* start = trimmed.toRawUTF8();
    char* end = nullptr;
    const double value = std::strtod (start, &end);

    // end == start catches "+" or "."; a non-zero *end catches "1-2", where strtod stops at the
    // '-'. Trimming first means " 3 " is read as 3.
    if (end == start || *end != '\0' || ! std::isfinite (value))
        return std::nullopt;
    return value;
}

RenderRequest parseRenderRequest (const juce::ArgumentList& arguments)
{
    auto options = optionPart (arguments);
    juce::ArgumentList afterEndOfOptions (arguments.executableName, juce::StringArray());
    // options.size() is the index of the "--" in `arguments`, so starting one past it collects the
    // names after it; with no "--" the loop starts beyond the end and adds nothing.
    for (int i = options.size() + 1; i < arguments.size(); ++i)
        afterEndOfOptions.arguments.add (arguments[i]);

    RenderRequest request;
    request.program = takeSingleValue (options, "--program");

    // --set may repeat: each call removes one occurrence, so the loop ends when none remain and
    // the settings keep the order given.
    while (auto setting = takeValue (options, "--set"))
        request.settings.add (*setting);

    request.statePath = takeSingleValue (options, "--state");
    request.saveStatePath = takeSingleValue (options, "--save-state");
    request.midiPath = takeSingleValue (options, "--midi");

    if (auto tail = takeSingleValue (options, "--tail"))
        request.tailSeconds = numberInRange ("--tail", *tail, 0.0, longestTailSeconds);

    if (auto block = takeSingleValue (options, "--block"))
        request.blockSize = wholeNumberInRange ("--block", *block, 1, largestBlock);

    if (auto bpm = takeSingleValue (options, "--bpm"))
    {
        // Only a lower bound: any finite tempo above zero is accepted, while parseDecimal has
        // already refused infinities and NaN.
        request.bpm = parseDecimal (*bpm);
        if (! request.bpm.has_value() || *request.bpm <= 0.0)
            fail (badUsage, "--bpm " + bpm->quoted() + " is not a tempo above 0");
    }

    if (auto bits = takeSingleValue (options, "--bits"))
    {
        // The 16 to 32 range gives the message for values such as 8 or 1.5; the set check that
        // follows refuses values in between, such as 20.
        request.bitDepth = wholeNumberInRange ("--bits", *bits, 16, 32);
        if (*request.bitDepth != 16 && *request.bitDepth != 24 && *request.bitDepth != 32)
            fail (badUsage, "--bits must be 16, 24 or 32");
    }

    request.force = takeFlag (options, "--force");
    request.quiet = takeFlag (options, "--quiet");

    // Must come after every take, since it treats anything still an option as unknown.
    takeFileNames (options, afterEndOfOptions, request);
    // rendersAudio only becomes known once takeFileNames has set inputPath, so "--save-state s
    // --midi m.mid" with no file names fails here.
    if (request.midiPath.has_value() && ! request.rendersAudio())
        fail (badUsage, "--midi plays along with a render: it needs INPUT and OUTPUT");
    return request;
}
} // namespace orrelin::render
