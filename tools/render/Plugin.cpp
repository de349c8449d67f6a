/*
 * Makes the effect through its factory function and finds its parameters by string id; a parameter
 * that carries no id counts as having an empty one.
 */
#include "Plugin.h"

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

namespace orrelin::render
{
std::unique_ptr<juce::AudioProcessor> createOrrelin()
{
    return std::unique_ptr<juce::AudioProcessor> (createPluginFilter());
}

juce::String idOf (const juce::AudioProcessorParameter& parameter)
{
    if (const auto* withId = dynamic_cast<const juce::AudioProcessorParameterWithID*> (&parameter))
        return withId->paramID;
    return {};
}

juce::RangedAudioParameter* findParameter (juce::AudioProcessor& processor, const juce::String& id)
{
    // The first parameter with the id wins; one that is not ranged gives nullptr, as an unknown id
    // does.
    for (auto* parameter : processor.getParameters())
        if (idOf (*parameter) == id)
            return dynamic_cast<juce::RangedAudioParameter*> (parameter);
    return nullptr;
}

juce::StringArray parameterIds (juce::AudioProcessor& processor)
{
    juce::StringArray ids;
    for (const auto* parameter : processor.getParameters())
        ids.add (idOf (*parameter));
    return ids;
}
} // namespace orrelin::render
