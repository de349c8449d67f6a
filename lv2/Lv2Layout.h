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
// as base64 text; and a factory program by its index, which those builds' presets
// held. Both still load, so that sessions and presets saved with them keep their
// sound.
inline const juce::String legacyStateKey = pluginUri + ":StateString";
inline const juce::String legacyProgramKey = pluginUri + ":Program";

// The state as this build saves it: the state block holding only the parameters
// whose ports do not hold their values, as base64 text.
inline const juce::String sessionKey = pluginUri + ":Session";

// A factory preset names its program; its values are its ports'.
inline const juce::String programShownKey = pluginUri + ":ProgramShown";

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
