// Feeds arbitrary text to what orrelin-render makes of its command line. Each line
// of the input is one argument as the shell hands it over (an argument ends at a
// NUL there too), read by the tool's own argumentsVerbatim(). The arguments go
// through the option parser as a whole, and each one on its own through the
// number, "--set id=value" and program readers.
//
// The tool must answer every input with a render request it can carry out or a
// clear message and a non-zero exit code: no crash, no other exception, and no
// value that parsed but is not finite or lies outside what it was checked against.

#include "RenderFuzzSupport.h"
#include "processor/OrrelinAudioProcessor.h"
#include "tools/render/CommandLine.h"
#include "tools/render/NumberText.h"
#include "tools/render/Settings.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace
{
using namespace orrelin::render;
using orrelin::fuzz::finding;
using orrelin::fuzz::plugin;

// Runs one reader the way the tool's main() does (exitCodeOf). Returns true when
// the reader accepted its input.
template <typename Reader>
bool accepts (const juce::String& what, Reader&& reader)
{
    std::string message;
    const int exitCode = orrelin::fuzz::exitCodeOf (reader, message);

    if (exitCode == success)
        return true;
    if (exitCode != badUsage)
        finding (what + " failed with exit code " + juce::String (exitCode) + ", not " + juce::String ((int) badUsage));
    if (message.rfind ("orrelin-render: ", 0) != 0 || message.size() <= std::string ("orrelin-render: \n").size())
        finding (what + " failed without a message: " + juce::String (message).quoted());
    return false;
}

// The arguments as argv holds them: C strings, invalid UTF-8 and all.
std::vector<std::string> argvFrom (const std::uint8_t* data, std::size_t size)
{
    std::vector<std::string> texts { "orrelin-render" };
    std::string current;
    for (std::size_t i = 0; i < size; ++i)
    {
        const char c = (char) data[i];
        if (c == '\n' || c == '\0')
        {
            texts.push_back (current);
            current.clear();
        }
        else
        {
            current += c;
        }
    }
    texts.push_back (current);
    return texts;
}

void checkRequest (const juce::ArgumentList& arguments)
{
    RenderRequest request;
    if (! accepts ("the command line", [&] { request = parseRenderRequest (arguments); }))
        return;

    if (request.tailSeconds.has_value() && ! (*request.tailSeconds >= 0.0 && *request.tailSeconds <= 3600.0))
        finding ("--tail accepted as " + juce::String (*request.tailSeconds));
    if (request.blockSize < 1 || request.blockSize > 65536)
        finding ("--block accepted as " + juce::String (request.blockSize));
    if (request.bpm.has_value() && ! (std::isfinite (*request.bpm) && *request.bpm > 0.0))
        finding ("--bpm accepted as " + juce::String (*request.bpm));
    if (request.bitDepth.has_value() && *request.bitDepth != 16 && *request.bitDepth != 24 && *request.bitDepth != 32)
        finding ("--bits accepted as " + juce::String (*request.bitDepth));
    if (request.rendersAudio() ? request.outputPath.isEmpty() : ! request.saveStatePath.has_value())
        finding ("a request with nothing to write was accepted");
    if (request.midiPath.has_value() && ! request.rendersAudio())
        finding ("--midi was accepted without a render to play along with");
}

// formatNumber shows range ends, defaults and limits, all far below 1e15; there its
// text must read back as the number it shows, to its four decimals.
void checkNumber (const juce::String& text)
{
    const auto number = parseDecimal (text);
    if (! number.has_value())
        return;
    if (! std::isfinite (*number))
        finding (text.quoted() + " parsed as a number that is not finite");

    if (std::abs (*number) < 1.0e15)
    {
        const auto shown = formatNumber (*number);
        const auto readBack = parseDecimal (shown);
        if (! readBack.has_value() || std::abs (*readBack - *number) > 0.5e-4 + std::abs (*number) * 1.0e-15)
            finding (juce::String (*number, 17) + " is shown as " + shown.quoted() + ", which does not read back");
    }
}

void checkSetting (const juce::String& assignment)
{
    ParameterSetting setting;
    if (! accepts ("--set " + assignment.quoted(), [&] { setting = parseSetting (plugin(), assignment); }))
        return;

    if (setting.parameter == nullptr)
        finding ("--set " + assignment.quoted() + " was accepted without a parameter");

    const auto& range = setting.parameter->getNormalisableRange();
    const float value = setting.plainValue;
    if (! std::isfinite (value) || value < range.start || value > range.end)
        finding ("--set " + assignment.quoted() + " was accepted as " + juce::String (value, 9) + ", outside "
                 + juce::String (range.start) + " to " + juce::String (range.end));

    applySetting (setting);
    const float applied = setting.parameter->convertFrom0to1 (setting.parameter->getValue());
    if (! std::isfinite (applied) || applied < range.start || applied > range.end)
        finding ("--set " + assignment.quoted() + " left the parameter at " + juce::String (applied, 9));
}

void checkProgram (const juce::String& indexOrName)
{
    int program = -1;
    if (! accepts ("--program " + indexOrName.quoted(), [&] { program = findProgram (plugin(), indexOrName); }))
        return;
    if (! juce::isPositiveAndBelow (program, plugin().getNumPrograms()))
        finding ("--program " + indexOrName.quoted() + " was accepted as program " + juce::String (program));
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    orrelin::fuzz::startJuce();
    plugin();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    auto texts = argvFrom (data, size);
    std::vector<char*> argv;
    for (auto& text : texts)
        argv.push_back (text.data());

    juce::ArgumentList arguments ("orrelin-render", juce::StringArray());
    if (! accepts ("reading the arguments", [&] { arguments = argumentsVerbatim ((int) argv.size(), argv.data()); }))
        return 0;

    checkRequest (arguments);
    for (const auto& argument : arguments.arguments)
    {
        checkNumber (argument.text);
        checkSetting (argument.text);
        checkProgram (argument.text);
    }
    return 0;
}
