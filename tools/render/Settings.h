#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>
#include <ostream>

namespace orrelin::render
{
// One "--set id=value", checked against the plug-in's parameter.
struct ParameterSetting
{
    juce::RangedAudioParameter* parameter = nullptr;
    float plainValue = 0.0f;
};

// Reads "id=value" with the value in the parameter's own units or text:
// "pitch_ratio=1.5", "input_trim_db=-3dB", "sat_flavor=TUBE", "auto_gain=off".
// Fails with badUsage, offering the valid ids or the accepted range.
ParameterSetting parseSetting (juce::AudioProcessor& processor, const juce::String& assignment);

// Sets the value through the host-facing setter, as a host's automation would.
void applySetting (const ParameterSetting& setting);

// The number a program's name carries before its ": " ("03: ..." carries 3), and
// the name without it.
std::optional<int> numberCarriedBy (const juce::String& programName);
juce::String nameWithoutNumber (const juce::String& programName);

// A factory program by the number its name carries ("3"), by its name, or by its
// name without the number, in any letter case.
std::optional<int> findFactoryProgram (juce::AudioProcessor& processor, const juce::String& numberOrName);

// The same, but fails with badUsage offering the numbers or the names.
int findProgram (juce::AudioProcessor& processor, const juce::String& numberOrName);

// What --program names: a factory program, or else a user preset of that name in
// any letter case (the factory program wins a clash). Fails with badUsage
// offering every name when neither matches.
struct ProgramChoice
{
    std::optional<int> factoryProgram;
    juce::String userPreset;
    juce::File userPresetFile;
};
ProgramChoice findProgramOrPreset (juce::AudioProcessor& processor, const juce::String& numberOrName);

// The chosen user preset's state block; fails with unusableInput when the file
// cannot be read or loads nothing.
juce::MemoryBlock readUserPreset (const ProgramChoice& choice);

// The tables printed by --list-params and --list-programs.
void printParameters (juce::AudioProcessor& processor, std::ostream& out);
void printPrograms (juce::AudioProcessor& processor, std::ostream& out); // user presets too, as "User"
} // namespace orrelin::render
