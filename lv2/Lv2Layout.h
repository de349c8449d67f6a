#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

// What the LV2 bundle's metadata and the plug-in's code must agree on: the URIs,
// the keys of the saved state and the ports by index.
namespace orrelin::lv2
{
inline const juce::String pluginUri { JucePlugin_LV2URI };
inline const juce::String uiUri = pluginUri + ":UI";

// The state as earlier builds saved it: the whole state block, parameters and all,
// as base64 text. It still loads, so that sessions saved with them keep their sound.
inline const juce::String legacyStateKey = pluginUri + ":StateString";

// A factory preset's state: its program's index. Its values are its ports' too,
// for hosts that apply those.
inline const juce::String programKey = pluginUri + ":Program";

// The state as this build saves it: the state block holding only the parameters
// whose ports do not hold their values, as base64 text.
inline const juce::String sessionKey = pluginUri + ":Session";

inline juce::String presetUri (int programIndex) { return pluginUri + ":preset" + juce::String (programIndex + 1); }

// The ports by index; each parameter's control port follows the fixed ones, in
// the processor's order of parameters.
enum PortIndex : std::uint32_t
{
    audioInLeft,
    audioInRight,
    audioOutLeft,
    audioOutRight,
    events,       // MIDI for the harmony and the host's time position
    latency,      // output
    freeWheeling, // input: rendering faster than real time
    enabled,      // input: 0 bypasses
    firstParameter
};

inline constexpr int audioChannels = 2;
} // namespace orrelin::lv2
