#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace orrelin::render
{
// The arguments exactly as the shell passed them. JUCE's ArgumentList(argc, argv)
// trims, unquotes and drops empty arguments, which would alter file names.
// Fails with badUsage on an argument that is not valid UTF-8.
juce::ArgumentList argumentsVerbatim (int argc, char* argv[]);

// The arguments before a lone "--"; after it everything is a file name.
juce::ArgumentList optionPart (const juce::ArgumentList& arguments);

// Everything a render was asked for, checked for form but not yet against the
// plug-in or the disk.
struct RenderRequest
{
    juce::String inputPath;
    juce::String outputPath;
    std::optional<juce::String> program;
    juce::StringArray settings; // "id=value", in the order given
    std::optional<juce::String> statePath;
    std::optional<juce::String> saveStatePath;
    std::optional<juce::String> midiPath;
    std::optional<double> tailSeconds;
    int blockSize = 512;
    std::optional<double> bpm;
    std::optional<int> bitDepth;
    bool force = false;
    bool quiet = false;

    bool rendersAudio() const { return inputPath.isNotEmpty(); }
};

// Reads the render command's options and files; fails with badUsage on anything
// unknown, missing, repeated or malformed.
RenderRequest parseRenderRequest (const juce::ArgumentList& arguments);

// A plain decimal number such as "-3", "0.75" or "1e3"; nothing else, no
// infinities and no NaN.
std::optional<double> parseDecimal (const juce::String& text);
} // namespace orrelin::render
