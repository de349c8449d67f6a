#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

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

// A program by index ("3") or by its exact name; fails with badUsage otherwise.
int findProgram (juce::AudioProcessor& processor, const juce::String& indexOrName);

// The tables printed by --list-params and --list-programs.
void printParameters (juce::AudioProcessor& processor, std::ostream& out);
void printPrograms (juce::AudioProcessor& processor, std::ostream& out);
} // namespace orrelin::render
