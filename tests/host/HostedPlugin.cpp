/*
 * Loads the build's own bundle through JUCE's hosting classes and offers the tests a few lookups
 * over what the host shows. PluginHost scans one identifier with a format object, keeps the single
 * description it reports, then hands the format to its manager, which builds every later instance.
 * ownParameters drops the wrapper's bypass and program parameters, and parameterNamed searches
 * only what remains.
 */
#include "HostedPlugin.h"

namespace orrelin::test
{
namespace
{
// The VST3 format is used as it comes; of the two, only LV2 needs the bundle's folder made known
// before a scan.
std::unique_ptr<juce::AudioPluginFormat> makeFormat (PluginFormat format)
{
    if (format == PluginFormat::vst3)
        return std::make_unique<juce::VST3PluginFormat>();

    auto lv2 = std::make_unique<juce::LV2PluginFormat>();
    // JUCE's LV2 host knows the standard folders only; the build's bundle is added to its world.
    const auto folderHoldingTheBundle = juce::File (ORRELIN_LV2_BUNDLE).getParentDirectory();
    lv2->searchPathsForPlugins (juce::FileSearchPath (folderHoldingTheBundle.getFullPathName()), false, false);
    return lv2;
}

juce::String identifierOf (PluginFormat format)
{
    return format == PluginFormat::vst3 ? juce::String (ORRELIN_VST3_BUNDLE) : juce::String (ORRELIN_LV2_URI);
}
} // namespace

const char* nameOf (PluginFormat format) { return format == PluginFormat::vst3 ? "VST3" : "LV2"; }

void PrintTo (PluginFormat format, std::ostream* out) { *out << nameOf (format); }

PluginHost::PluginHost (PluginFormat format)
{
    auto pluginFormat = makeFormat (format);

    juce::OwnedArray<juce::PluginDescription> descriptions;
    pluginFormat->findAllTypesForFile (descriptions, identifierOf (format));
    // Zero or several descriptions leave found empty, and its empty name is what the tests check
    // to report a missing bundle.
    if (descriptions.size() == 1)
        found = *descriptions[0];

    // The manager takes ownership here, after the scan, so the same format object that was given
    // the search path makes the instances.
    formats.addFormat (pluginFormat.release());
}

std::unique_ptr<juce::AudioPluginInstance> PluginHost::createInstance (double sampleRate, int blockSize,
                                                                       juce::String& error) const
{
    return formats.createPluginInstance (found, sampleRate, blockSize, error);
}

namespace
{
// JUCE's VST3 wrapper lists the program selector as one more parameter; a DAW
// shows it with the programs, not with the plug-in's controls.
bool isProgramSelector (juce::AudioPluginInstance& plugin, const juce::AudioProcessorParameter& parameter)
{
    // Both the name and a step count equal to the number of programs must match, so a plug-in
    // parameter merely called Program is kept.
    return parameter.getName (100) == "Program" && parameter.getNumSteps() == plugin.getNumPrograms();
}
} // namespace

std::vector<juce::AudioProcessorParameter*> ownParameters (juce::AudioPluginInstance& plugin)
{
    std::vector<juce::AudioProcessorParameter*> own;
    // Bypass is excluded by pointer identity; when the wrapper has none, no parameter compares
    // equal and none is dropped.
    for (auto* parameter : plugin.getParameters())
        if (parameter != plugin.getBypassParameter() && ! isProgramSelector (plugin, *parameter))
            own.push_back (parameter);
    return own;
}

juce::AudioProcessor::BusesLayout layoutOf (const juce::AudioChannelSet& input, const juce::AudioChannelSet& output)
{
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (input);
    layout.outputBuses.add (output);
    return layout;
}

juce::AudioProcessorParameter* parameterNamed (juce::AudioPluginInstance& plugin, const juce::String& name)
{
    for (auto* parameter : ownParameters (plugin))
        if (parameter->getName (100) == name)
            return parameter;
    return nullptr;
}

int programIndexNamed (juce::AudioPluginInstance& plugin, const juce::String& name)
{
    for (int i = 0; i < plugin.getNumPrograms(); ++i)
        if (plugin.getProgramName (i) == name)
            return i;
    return -1;
}

// Stereo in and stereo out, for example, give a buffer of 2 channels and 0 samples.
void deliverChanges (juce::AudioPluginInstance& plugin)
{
    // A block holds as many channels as the wider side of the layout.
    juce::AudioBuffer<float> nothing (juce::jmax (plugin.getTotalNumInputChannels(), plugin.getTotalNumOutputChannels()), 0);
    juce::MidiBuffer midi;
    plugin.processBlock (nothing, midi);
}
} // namespace orrelin::test
