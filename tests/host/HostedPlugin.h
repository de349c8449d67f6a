#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <ostream>
#include <vector>

namespace orrelin::test
{
enum class PluginFormat
{
    vst3,
    lv2
};

const char* nameOf (PluginFormat format);

// Test names and failure reports show "VST3" or "LV2".
void PrintTo (PluginFormat format, std::ostream* out);

// The built bundle of one format, found and loaded the way a DAW does it:
// through JUCE's plug-in format classes, by bundle path (VST3) or URI (LV2).
class PluginHost
{
public:
    explicit PluginHost (PluginFormat format);

    // What the host's scan reported; empty when the bundle was not found.
    const juce::PluginDescription& description() const { return found; }

    // A new instance at the given rate and block size, or nullptr with `error` set.
    std::unique_ptr<juce::AudioPluginInstance> createInstance (double sampleRate, int blockSize,
                                                               juce::String& error) const;

private:
    juce::AudioPluginFormatManager formats;
    juce::PluginDescription found;
};

// The plug-in's own parameters, without those a format wrapper adds for the
// host (a bypass switch, a program selector).
std::vector<juce::AudioProcessorParameter*> ownParameters (juce::AudioPluginInstance& plugin);

// A channel layout a host may ask for, and whether each format takes it.
struct LayoutCase
{
    const char* name;
    juce::AudioChannelSet input;
    juce::AudioChannelSet output;
    bool acceptedAsVst3;
    // The LV2 plug-in has the ports of the default layout only: stereo in, stereo out.
    bool acceptedAsLv2;
};

juce::AudioProcessor::BusesLayout layoutOf (const juce::AudioChannelSet& input, const juce::AudioChannelSet& output);

// One of the plug-in's own parameters by the name the host shows, or nullptr.
juce::AudioProcessorParameter* parameterNamed (juce::AudioPluginInstance& plugin, const juce::String& name);

// The index of the program the host lists by this name, or -1.
int programIndexNamed (juce::AudioPluginInstance& plugin, const juce::String& name);

// An empty block: the host and the plug-in exchange queued parameter changes
// without playing any audio. A DAW delivers a program change and the knob moves
// made after it in separate blocks; in one block, the program would win.
void deliverChanges (juce::AudioPluginInstance& plugin);
} // namespace orrelin::test
