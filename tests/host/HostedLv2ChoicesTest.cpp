// An LV2 host offers a choice parameter as the labels of its scale points in the
// bundle's dsp.ttl and sends the rdf:value of the label the user picks. That
// value must be the choice the plug-in itself shows under the same label.

#include "HostedPlugin.h"

#include <gtest/gtest.h>

#include <optional>
#include <regex>
#include <string>
#include <vector>

namespace orrelin::test
{
namespace
{
struct ChoiceParameter
{
    const char* id;
    const char* name;
    std::vector<const char*> labels; // by index, as the plug-in shows them
};

const std::vector<ChoiceParameter> choiceParameters {
    { "sync_subdiv", "Sync Subdivision", { "1/32", "1/16", "1/8", "1/4", "1/2", "1/1" } },
    { "sat_flavor", "Saturation Flavor", { "OP-AMP", "TUBE", "TAPE" } },
    { "env_speed", "Envelope Ballistics", { "SLOW", "MEDIUM", "FAST" } },
    { "env_mod_dest", "Env Mod Destination", { "SPLICE WINDOW", "DAMPING FILTER", "WET LEVEL DUCK" } },
    { "drift_speed", "Global Drift Speed", { "SLOW", "MEDIUM", "FAST" } },
};

void PrintTo (const ChoiceParameter& parameter, std::ostream* out) { *out << parameter.id; }

// What dsp.ttl declares for one parameter: its range and its scale points.
struct DeclaredParameter
{
    bool found = false;
    std::string minimum, maximum;
    std::vector<std::pair<std::string, std::string>> scalePoints; // (label, rdf:value) in the file's order
};

std::string builtMetadata()
{
    return juce::File (ORRELIN_LV2_BUNDLE).getChildFile ("dsp.ttl").loadFileAsString().toStdString();
}

// JUCE writes each parameter as one statement, "plug:<id>" on a line of its own
// up to " ." at the end of a line.
DeclaredParameter declaredIn (const std::string& ttl, const std::string& id)
{
    DeclaredParameter declared;
    const auto subject = "\nplug:" + id + "\n";
    const auto start = ttl.find (subject);
    if (start == std::string::npos)
        return declared;
    const auto end = ttl.find (" .\n", start);
    const auto statement = ttl.substr (start, end == std::string::npos ? std::string::npos : end - start);
    declared.found = true;

    std::smatch match;
    if (std::regex_search (statement, match, std::regex (R"(lv2:minimum\s+([^\s;]+))")))
        declared.minimum = match[1];
    if (std::regex_search (statement, match, std::regex (R"(lv2:maximum\s+([^\s;]+))")))
        declared.maximum = match[1];

    const std::regex scalePoint (R"ttl(rdfs:label\s+"([^"]*)"\s*;\s*rdf:value\s+([^\s;]+))ttl");
    for (std::sregex_iterator it (statement.begin(), statement.end(), scalePoint), done; it != done; ++it)
        declared.scalePoints.emplace_back ((*it)[1], (*it)[2]);
    return declared;
}

class HostedLv2Choice : public ::testing::TestWithParam<ChoiceParameter>
{
protected:
    // The host outlives the instances it makes: they use its plug-in world.
    std::unique_ptr<juce::AudioPluginInstance> newInstance (PluginFormat format)
    {
        hosts.push_back (std::make_unique<PluginHost> (format));
        EXPECT_EQ (hosts.back()->description().name, "Orrelin")
            << "the " << nameOf (format) << " bundle was not found in the build tree";
        juce::String error;
        auto instance = hosts.back()->createInstance (48000.0, 512, error);
        EXPECT_NE (instance, nullptr) << nameOf (format) << ": " << error;
        return instance;
    }

private:
    std::vector<std::unique_ptr<PluginHost>> hosts;
};

TEST_P (HostedLv2Choice, MetadataGivesEachLabelItsIndex)
{
    const auto& choice = GetParam();
    const auto declared = declaredIn (builtMetadata(), choice.id);
    ASSERT_TRUE (declared.found) << "dsp.ttl in " << ORRELIN_LV2_BUNDLE << " declares no plug:" << choice.id;

    // The plug-in reads a value the host sends against this range.
    EXPECT_EQ (declared.minimum, "0");
    EXPECT_EQ (declared.maximum, std::to_string (choice.labels.size() - 1));

    ASSERT_EQ (declared.scalePoints.size(), choice.labels.size());
    for (size_t index = 0; index < choice.labels.size(); ++index)
    {
        bool listed = false;
        for (const auto& [label, value] : declared.scalePoints)
        {
            if (label == choice.labels[index])
            {
                listed = true;
                EXPECT_EQ (value, std::to_string (index)) << "the value a host sends for \"" << label << "\"";
            }
        }
        EXPECT_TRUE (listed) << "no scale point is labelled \"" << choice.labels[index] << "\"";
    }
}

juce::AudioProcessorParameter* parameterNamed (juce::AudioPluginInstance& plugin, const juce::String& name)
{
    for (auto* parameter : plugin.getParameters())
        if (parameter->getName (100) == name)
            return parameter;
    return nullptr;
}

// The VST3 wrapper shows the plug-in's own text for each value, so it tells which
// label the plug-in gives each index.
TEST_P (HostedLv2Choice, TableHoldsThePluginsOwnLabelsByIndex)
{
    const auto& choice = GetParam();
    auto plugin = newInstance (PluginFormat::vst3);
    ASSERT_NE (plugin, nullptr);
    auto* parameter = parameterNamed (*plugin, choice.name);
    ASSERT_NE (parameter, nullptr) << choice.name;
    ASSERT_EQ (parameter->getNumSteps(), (int) choice.labels.size());

    const auto last = (float) (choice.labels.size() - 1);
    for (size_t index = 0; index < choice.labels.size(); ++index)
        EXPECT_EQ (parameter->getText ((float) index / last, 100), choice.labels[index]) << "index " << index;
}

// The value of one parameter in the plug-in's state, read from the LV2 state the
// host saves: the wrapper stores the plug-in's own state block in base64 under
// "<URI>:StateString", an XML block holding <PARAM id=... value=.../>.
std::optional<double> valueInSavedState (juce::AudioPluginInstance& plugin, const juce::String& id)
{
    juce::MemoryBlock lv2State;
    plugin.getStateInformation (lv2State);
    const auto turtle = lv2State.toString();

    const auto key = turtle.indexOf ("StateString");
    const auto open = turtle.indexOfChar (key, '"');
    const auto close = turtle.indexOfChar (open + 1, '"');
    if (key < 0 || open < 0 || close < 0)
        return std::nullopt;

    juce::MemoryBlock block;
    if (! block.fromBase64Encoding (turtle.substring (open + 1, close)))
        return std::nullopt;

    const auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
    if (xml == nullptr)
        return std::nullopt;

    std::vector<const juce::XmlElement*> pending { xml.get() };
    while (! pending.empty())
    {
        const auto* element = pending.back();
        pending.pop_back();
        if (element->hasTagName ("PARAM") && element->getStringAttribute ("id") == id)
            return element->getDoubleAttribute ("value");
        for (const auto* child : element->getChildIterator())
            pending.push_back (child);
    }
    return std::nullopt;
}

// An empty block: the host hands the plug-in its queued parameter changes.
void deliverChanges (juce::AudioPluginInstance& plugin)
{
    juce::AudioBuffer<float> nothing (plugin.getTotalNumInputChannels(), 0);
    juce::MidiBuffer midi;
    plugin.processBlock (nothing, midi);
}

TEST_P (HostedLv2Choice, PickingALabelInTheHostSetsThatChoice)
{
    const auto& choice = GetParam();
    auto plugin = newInstance (PluginFormat::lv2);
    ASSERT_NE (plugin, nullptr);
    plugin->prepareToPlay (48000.0, 512);
    auto* parameter = parameterNamed (*plugin, choice.name);
    ASSERT_NE (parameter, nullptr) << choice.name;

    // Last to first, so that every pick changes the value whatever the default is.
    for (auto index = (int) choice.labels.size() - 1; index >= 0; --index)
    {
        const juce::String label (choice.labels[(size_t) index]);
        // JUCE's LV2 host maps a label to its scale point's value, as a DAW's menu does.
        parameter->setValueNotifyingHost (parameter->getValueForText (label));
        deliverChanges (*plugin);

        const auto value = valueInSavedState (*plugin, choice.id);
        ASSERT_TRUE (value.has_value()) << "the saved state holds no " << choice.id;
        EXPECT_EQ (*value, (double) index) << "picked \"" << label << "\"";
    }
    plugin->releaseResources();
}

INSTANTIATE_TEST_SUITE_P (ChoiceParameters, HostedLv2Choice, ::testing::ValuesIn (choiceParameters),
                          [] (const ::testing::TestParamInfo<ChoiceParameter>& info) { return std::string (info.param.id); });
} // namespace
} // namespace orrelin::test
