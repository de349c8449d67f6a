/*
 * Builds the LV2 bundle's Turtle text from a live processor and writes it beside the plug-in's
 * library. writeBundleMetadata creates one processor, then writes four files in order: the
 * manifest (plug-in, editor and one entry per factory program), dsp.ttl (ports and their ranges),
 * ui.ttl and presets.ttl. Port indices come from PortIndex, and parameter ports follow in
 * ParameterPorts' order, so they match what Lv2Plugin::connect expects. presetsTurtle switches the
 * processor's current program as it goes, and writeBundleMetadata calls it only after the other
 * files are built.
 */
#include "lv2/Lv2Metadata.h"

#include "lv2/Lv2Layout.h"
#include "lv2/Lv2Plugin.h"

#include <cstdio>
#include <iostream>

namespace orrelin::lv2
{
namespace
{
// Every file starts with these prefixes; the trailing blank line separates them from the subjects
// that follow.
const char* const prefixes = "@prefix atom:  <http://lv2plug.in/ns/ext/atom#> .\n"
                             "@prefix bufs:  <http://lv2plug.in/ns/ext/buf-size#> .\n"
                             "@prefix doap:  <http://usefulinc.com/ns/doap#> .\n"
                             "@prefix foaf:  <http://xmlns.com/foaf/0.1/> .\n"
                             "@prefix lv2:   <http://lv2plug.in/ns/lv2core#> .\n"
                             "@prefix midi:  <http://lv2plug.in/ns/ext/midi#> .\n"
                             "@prefix opts:  <http://lv2plug.in/ns/ext/options#> .\n"
                             "@prefix param: <http://lv2plug.in/ns/ext/parameters#> .\n"
                             "@prefix pg:    <http://lv2plug.in/ns/ext/port-groups#> .\n"
                             "@prefix pprop: <http://lv2plug.in/ns/ext/port-props#> .\n"
                             "@prefix pset:  <http://lv2plug.in/ns/ext/presets#> .\n"
                             "@prefix rdf:   <http://www.w3.org/1999/02/22-rdf-syntax-ns#> .\n"
                             "@prefix rdfs:  <http://www.w3.org/2000/01/rdf-schema#> .\n"
                             "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n"
                             "@prefix time:  <http://lv2plug.in/ns/ext/time#> .\n"
                             "@prefix ui:    <http://lv2plug.in/ns/extensions/ui#> .\n"
                             "@prefix units: <http://lv2plug.in/ns/extensions/units#> .\n"
                             "@prefix urid:  <http://lv2plug.in/ns/ext/urid#> .\n"
                             "@prefix xsd:   <http://www.w3.org/2001/XMLSchema#> .\n\n";

// No escaping is done here, so the URI must already be a valid IRI.
juce::String iri (const juce::String& uri) { return "<" + uri + ">"; }

// A Turtle string literal.
juce::String quoted (const juce::String& text)
{
    // Backslashes are doubled first, so the backslashes added for quotes and newlines are not
    // doubled again; for example, a"b becomes "a\"b".
    return "\"" + text.replace ("\\", "\\\\").replace ("\"", "\\\"").replace ("\n", "\\n") + "\"";
}

// A number as Turtle reads it, exact for every float.
juce::String number (double value)
{
    // Nine significant digits are enough to give back any float exactly; for example, 0.1f,
    // widened to double, prints as 0.100000001. Thirty-two bytes hold the longest such text, about
    // sixteen characters with sign and exponent.
    char text[32];
    std::snprintf (text, sizeof (text), "%.9g", value);
    return text;
}

// The index i here becomes port firstParameter + i in dsp.ttl, so this order has to stay
// ParameterPorts' order.
std::vector<juce::RangedAudioParameter*> portParameters (juce::AudioProcessor& processor)
{
    ParameterPorts ports (processor);
    std::vector<juce::RangedAudioParameter*> parameters;
    for (int i = 0; i < ports.size(); ++i)
        parameters.push_back (&ports.parameter (i));
    return parameters;
}

// The LV2 unit a parameter's label names; empty for none.
juce::String unitOf (const juce::RangedAudioParameter& parameter)
{
    // The label must match exactly, and the first match wins; any other label gives no units:unit
    // line.
    static const std::pair<const char*, const char*> unitsByLabel[] {
        { "dB", "db" }, { "%", "pc" }, { "ms", "ms" }, { "s", "s" }, { "Hz", "hz" }, { "ct", "cent" }, { "st", "semitone12TET" }
    };
    for (const auto& [label, unit] : unitsByLabel)
        if (parameter.getLabel() == label)
            return juce::String ("units:") + unit;
    return {};
}

juce::String scalePoints (const juce::AudioParameterChoice& choice)
{
    juce::StringArray points;
    for (int i = 0; i < choice.choices.size(); ++i)
        points.add ("[ rdfs:label " + quoted (choice.choices[i]) + " ; rdf:value " + juce::String (i) + " ]");
    // Each point's rdf:value is the choice's plain index, 0 to n-1, and the property ends with "
    // ;" so that more lines can follow inside the port.
    return "\t\tlv2:scalePoint " + points.joinIntoString (" ,\n\t\t\t") + " ;\n";
}

// Switches are toggles, choices enumerations of their plain indices, and
// counts integers, so that hosts offer each the right control.
juce::String portProperties (const juce::RangedAudioParameter& parameter)
{
    // A bool is marked both toggled and integer, so that hosts show it as a switch holding only 0
    // or 1.
    if (dynamic_cast<const juce::AudioParameterBool*> (&parameter) != nullptr)
        return "\t\tlv2:portProperty lv2:toggled , lv2:integer ;\n";
    if (const auto* choice = dynamic_cast<const juce::AudioParameterChoice*> (&parameter))
        return "\t\tlv2:portProperty lv2:integer , lv2:enumeration ;\n" + scalePoints (*choice);
    if (dynamic_cast<const juce::AudioParameterInt*> (&parameter) != nullptr)
        return "\t\tlv2:portProperty lv2:integer ;\n";
    return {};
}

// The default, minimum and maximum are given in plain units: the default is taken out of its
// 0-to-1 form, and the minimum and maximum are the range's own ends.
juce::String parameterPort (const juce::RangedAudioParameter& parameter, std::uint32_t index)
{
    const auto& range = parameter.getNormalisableRange();
    juce::String port;
    port << "\t[\n"
         << "\t\ta lv2:InputPort , lv2:ControlPort ;\n"
         << "\t\tlv2:index " << (int) index << " ;\n"
         << "\t\tlv2:symbol " << quoted (parameter.paramID) << " ;\n"
         << "\t\tlv2:name " << quoted (parameter.getName (256)) << " ;\n"
         << "\t\tlv2:default " << number (parameter.convertFrom0to1 (parameter.getDefaultValue())) << " ;\n"
         << "\t\tlv2:minimum " << number (range.start) << " ;\n"
         << "\t\tlv2:maximum " << number (range.end) << " ;\n";
    // The unit line is written only when the label maps to a known unit.
    if (const auto unit = unitOf (parameter); unit.isNotEmpty())
        port << "\t\tunits:unit " << unit << " ;\n";
    port << portProperties (parameter) << "\t]";
    return port;
}

// For example, input channel 0 gives the symbol audio_in_1, group plug:input_group and designation
// pg:left; any channel other than 0 is designated right.
juce::String audioPort (bool input, int channel, std::uint32_t index)
{
    const juce::String direction = input ? "in" : "out";
    juce::String port;
    port << "\t[\n"
         << "\t\ta lv2:" << (input ? "InputPort" : "OutputPort") << " , lv2:AudioPort ;\n"
         << "\t\tlv2:index " << (int) index << " ;\n"
         << "\t\tlv2:symbol \"audio_" << direction << "_" << channel + 1 << "\" ;\n"
         << "\t\tlv2:name \"Audio " << (input ? "In" : "Out") << " " << channel + 1 << "\" ;\n"
         << "\t\tpg:group plug:" << direction << "put_group ;\n"
         << "\t\tlv2:designation pg:" << (channel == 0 ? "left" : "right") << " ;\n"
         << "\t]";
    return port;
}

// The fixed ports are written in PortIndex order: two inputs, two outputs, events, latency,
// freeWheeling, enabled. The separator goes only between ports, so pluginTurtle adds " ,\n" before
// each parameter port.
juce::String fixedPorts()
{
    juce::StringArray ports;
    for (int channel = 0; channel < audioChannels; ++channel)
        ports.add (audioPort (true, channel, audioInLeft + (std::uint32_t) channel));
    for (int channel = 0; channel < audioChannels; ++channel)
        ports.add (audioPort (false, channel, audioOutLeft + (std::uint32_t) channel));
    // connectionOptional matches the plug-in's run path, which skips events when this port is left
    // unconnected.
    ports.add ("\t[\n\t\ta lv2:InputPort , atom:AtomPort ;\n"
               "\t\tatom:bufferType atom:Sequence ;\n"
               "\t\tatom:supports midi:MidiEvent , time:Position ;\n"
               "\t\tlv2:designation lv2:control ;\n"
               "\t\tlv2:index "
               + juce::String ((int) events)
               + " ;\n\t\tlv2:symbol \"in\" ;\n\t\tlv2:name \"In\" ;\n"
                 "\t\tlv2:portProperty lv2:connectionOptional ;\n\t]");
    // The plug-in writes the processor's latency here on each run, in frames, when the host
    // connects this port.
    ports.add ("\t[\n\t\ta lv2:OutputPort , lv2:ControlPort ;\n"
               "\t\tlv2:designation lv2:latency ;\n"
               "\t\tlv2:index "
               + juce::String ((int) latency)
               + " ;\n\t\tlv2:symbol \"latency\" ;\n\t\tlv2:name \"Latency\" ;\n"
                 "\t\tlv2:portProperty lv2:reportsLatency , lv2:integer , lv2:connectionOptional , pprop:notOnGUI ;\n"
                 "\t\tunits:unit units:frame ;\n\t]");
    // The plug-in treats values above 0.5 as rendering offline.
    ports.add ("\t[\n\t\ta lv2:InputPort , lv2:ControlPort ;\n"
               "\t\tlv2:designation lv2:freeWheeling ;\n"
               "\t\tlv2:index "
               + juce::String ((int) freeWheeling)
               + " ;\n\t\tlv2:symbol \"freeWheeling\" ;\n\t\tlv2:name \"Free Wheeling\" ;\n"
                 "\t\tlv2:default 0 ;\n\t\tlv2:minimum 0 ;\n\t\tlv2:maximum 1 ;\n"
                 "\t\tlv2:portProperty lv2:toggled , lv2:connectionOptional , pprop:notOnGUI ;\n\t]");
    // The default of 1 means processing stays on; values of 0.5 and below make the plug-in take
    // the bypassed path.
    ports.add ("\t[\n\t\ta lv2:InputPort , lv2:ControlPort ;\n"
               "\t\tlv2:designation lv2:enabled ;\n"
               "\t\tlv2:index "
               + juce::String ((int) enabled)
               + " ;\n\t\tlv2:symbol \"enabled\" ;\n\t\tlv2:name \"Enabled\" ;\n"
                 "\t\tlv2:default 1 ;\n\t\tlv2:minimum 0 ;\n\t\tlv2:maximum 1 ;\n"
                 "\t\tlv2:portProperty lv2:toggled , lv2:connectionOptional , pprop:notOnGUI ;\n\t]");
    return ports.joinIntoString (" ,\n");
}

// Major.minor.micro: LV2 versions the plug-in by its minor and micro numbers.
int versionPart (int part)
{
    // For example, "1.4.2" gives 4 for part 1 and 2 for part 2; a missing part gives 0, and so
    // does a part that is not a number.
    const auto parts = juce::StringArray::fromTokens (JucePlugin_VersionString, ".", "");
    return parts.size() > part ? parts[part].getIntValue() : 0;
}

bool writeFile (const juce::File& file, const juce::String& text)
{
    // The text is written as UTF-8 without a byte-order mark and with "\n" line endings.
    if (file.replaceWithText (text, false, false, "\n"))
        return true;
    std::cerr << "cannot write " << file.getFullPathName() << "\n";
    return false;
}
} // namespace

juce::String manifestTurtle (juce::AudioProcessor& processor, const juce::String& libraryName)
{
    juce::String text (prefixes);
    // Only the library's file name is given, so the IRI is relative and points to the file inside
    // the bundle.
    text << iri (pluginUri) << "\n\ta lv2:Plugin , lv2:PitchPlugin ;\n\tlv2:binary " << iri (libraryName)
         << " ;\n\trdfs:seeAlso <dsp.ttl> .\n\n";
    text << iri (uiUri) << "\n\ta ui:X11UI ;\n\tlv2:binary " << iri (libraryName) << " ;\n\trdfs:seeAlso <ui.ttl> .\n";
    // presetUri counts from 1, so program 0 becomes the subject ending in ":preset1".
    for (int program = 0; program < processor.getNumPrograms(); ++program)
        text << "\n" << iri (presetUri (program)) << "\n\ta pset:Preset ;\n\tlv2:appliesTo " << iri (pluginUri)
             << " ;\n\trdfs:label " << quoted (processor.getProgramName (program)) << " ;\n\trdfs:seeAlso <presets.ttl> .\n";
    return text;
}

juce::String pluginTurtle (juce::AudioProcessor& processor)
{
    juce::String text (prefixes);
    // plug: expands to the plug-in URI plus ":", so plug:input_group names pluginUri:input_group.
    text << "@prefix plug:  " << iri (pluginUri + ":") << " .\n\n";
    text << "plug:input_group\n\ta pg:StereoGroup , pg:InputGroup ;\n\tlv2:symbol \"input\" ;\n\trdfs:label \"Input\" .\n\n"
         << "plug:output_group\n\ta pg:StereoGroup , pg:OutputGroup ;\n\tlv2:symbol \"output\" ;\n"
            "\trdfs:label \"Output\" .\n\n";
    text << iri (pluginUri) << "\n"
         << "\ta lv2:Plugin , lv2:PitchPlugin , doap:Project ;\n"
         << "\tui:ui " << iri (uiUri) << " ;\n"
         << "\tdoap:name " << quoted (JucePlugin_Name) << " ;\n"
         << "\tdoap:description " << quoted (JucePlugin_Desc) << " ;\n"
         << "\tlv2:minorVersion " << versionPart (1) << " ;\n"
         << "\tlv2:microVersion " << versionPart (2) << " ;\n"
         << "\tdoap:maintainer [\n\t\ta foaf:Person ;\n\t\tfoaf:name " << quoted (JucePlugin_Manufacturer) << " ;\n"
         << "\t\tfoaf:homepage " << iri (JucePlugin_ManufacturerWebsite) << " ;\n"
         << "\t\tfoaf:mbox " << iri (juce::String ("mailto:") + JucePlugin_ManufacturerEmail) << " ;\n\t] ;\n"
         << "\tdoap:release [\n\t\ta doap:Version ;\n\t\tdoap:revision " << quoted (JucePlugin_VersionString)
         << " ;\n\t] ;\n"
         << "\tlv2:optionalFeature lv2:hardRTCapable , urid:map , opts:options , bufs:boundedBlockLength ;\n"
         << "\tlv2:extensionData state:interface ;\n"
         << "\topts:supportedOption bufs:maxBlockLength , bufs:nominalBlockLength ;\n"
         << "\tpg:mainInput plug:input_group ;\n"
         << "\tpg:mainOutput plug:output_group ;\n"
         << "\tlv2:port\n"
         << fixedPorts();
    // The parameter ports follow the eight fixed ports, so the first parameter gets index 8.
    const auto parameters = portParameters (processor);
    for (size_t i = 0; i < parameters.size(); ++i)
        text << " ,\n" << parameterPort (*parameters[i], firstParameter + (std::uint32_t) i);
    // " ." ends the plug-in subject after its last port.
    text << " .\n";
    return text;
}

juce::String uiTurtle()
{
    // The editor requires instance access, so it can only run in hosts that give it the plug-in
    // instance directly.
    juce::String text (prefixes);
    text << iri (uiUri) << "\n"
         << "\tlv2:extensionData ui:idleInterface , ui:resize ;\n"
         << "\tlv2:requiredFeature ui:idleInterface , urid:map , ui:parent , <http://lv2plug.in/ns/ext/instance-access> ;\n"
         << "\tlv2:optionalFeature ui:resize , ui:touch , opts:options ;\n"
         << "\topts:supportedOption ui:scaleFactor .\n";
    return text;
}

// Each program's values as port values, for the host to show and save; its state
// names the program, which the plug-in then chooses as it does for a host's
// program change.
juce::String presetsTurtle (juce::AudioProcessor& processor)
{
    juce::String text (prefixes);
    // programKey is declared as a property here, so the state key that each preset uses below has
    // a definition.
    text << iri (programKey) << "\n\ta rdf:Property ;\n\trdfs:label \"factory program\" ;\n"
         << "\trdfs:comment \"The index of the factory program a preset chooses.\" .\n\n";
    const auto parameters = portParameters (processor);
    for (int program = 0; program < processor.getNumPrograms(); ++program)
    {
        // Switching the program changes the processor's parameters, and the port values below are
        // read from them afterwards; the processor is left on the last program.
        processor.setCurrentProgram (program);
        juce::StringArray values;
        for (const auto* parameter : parameters)
            values.add ("[ lv2:symbol " + quoted (parameter->paramID) + " ; pset:value "
                        + number (ParameterPorts::plainValueOf (*parameter)) + " ]");
        text << iri (presetUri (program)) << "\n\ta pset:Preset ;\n\tlv2:appliesTo " << iri (pluginUri) << " ;\n"
             << "\trdfs:label " << quoted (processor.getProgramName (program)) << " ;\n"
             << "\tlv2:port " << values.joinIntoString (" ,\n\t\t") << " ;\n"
             << "\tstate:state [ " << iri (programKey) << " \"" << program << "\"^^xsd:int ] .\n\n";
    }
    return text;
}

bool writeBundleMetadata (const char* libraryPath)
{
    // The initialiser is declared before the processor, so the processor is destroyed first, while
    // JUCE is still initialised.
    const juce::ScopedJuceInitialiser_GUI juceInitialiser;
    const juce::File library (juce::String::fromUTF8 (libraryPath));
    const auto bundle = library.getParentDirectory();
    auto processor = createProcessor();
    // && stops at the first file that fails, so the files written before it stay on disk.
    return writeFile (bundle.getChildFile ("manifest.ttl"), manifestTurtle (*processor, library.getFileName()))
           && writeFile (bundle.getChildFile ("dsp.ttl"), pluginTurtle (*processor))
           && writeFile (bundle.getChildFile ("ui.ttl"), uiTurtle())
           && writeFile (bundle.getChildFile ("presets.ttl"), presetsTurtle (*processor));
}
} // namespace orrelin::lv2
