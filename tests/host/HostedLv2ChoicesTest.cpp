// An LV2 host offers a choice parameter as the labels of its port's scale points
// in the bundle's dsp.ttl and sets the port to the rdf:value of the label the user
// picks. That value must be the index of the choice the plug-in itself shows
// under the same label.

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

// What dsp.ttl declares for one parameter's port: its range and its scale points.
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

// Each port is a bracketed description on lines of its own, "\t[" to "\t]",
// named by its lv2:symbol.
DeclaredParameter declaredIn (const std::string& ttl, const std::string& id)
{
    DeclaredParameter declared;
    const auto symbol = ttl.find ("lv2:symbol \"" + id + "\" ;");
    if (symbol == std::string::npos)
        return declared;
    const auto start = ttl.rfind ("\t[\n", symbol);
    const auto end = ttl.find ("\t]", symbol);
    const auto statement = ttl.substr (start, end == std::string::npos ? std::string::npos : end - start);
    declared.found = true;

    std::smatch match;
    if (std::regex_search (statement, match, std::regex (R"(lv2:minimum\s+([^\s;]+))")))
        declared.minimum = match[1];
    if (std::regex_search (statement, match, std::regex (R"(lv2:maximum\s+([^\s;]+))")))
        declared.maximum = match[1];

    const std::regex scalePoint (R"ttl(rdfs:label\s+"([^"]*)"\s*;\s*rdf:value\s+([^\s;\]]+))ttl");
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
    ASSERT_TRUE (declared.found) << "dsp.ttl in " << ORRELIN_LV2_BUNDLE << " declares no port " << choice.id;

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

// The value of one port as the host saves it: JUCE's LV2 host writes its state as
// Turtle, each port as "lv2:symbol" and "pset:value". That the plug-in plays the
// value a port holds as the choice of that index is the plug-in's own tests' part.
std::optional<double> valueInSavedState (juce::AudioPluginInstance& plugin, const juce::String& id)
{
    juce::MemoryBlock lv2State;
    plugin.getStateInformation (lv2State);
    const auto turtle = lv2State.toString();

    const auto symbol = turtle.indexOf ("lv2:symbol \"" + id + "\"");
    const auto value = turtle.indexOf (symbol, "pset:value");
    if (symbol < 0 || value < 0)
        return std::nullopt;
    return turtle.substring (value + juce::String ("pset:value").length()).trimStart().getDoubleValue();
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
