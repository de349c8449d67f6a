/*
 * Keeps each ranged parameter of a processor in step with an external float port. The constructor
 * records every parameter, and connect() attaches a port by index. applyChangedPorts() pushes each
 * new finite port value into its parameter. keepAgainstPort() and takeFromPort() decide whether
 * the port or the parameter wins next, and portHoldsValue() and valueChangedByPlugin() report
 * whether the parameter has moved away from the port.
 */
#include "processor/ParameterPorts.h"

#include <cmath>
#include <limits>

namespace orrelin
{
namespace
{
// A NaN never compares equal, so applyChangedPorts() treats the first finite port value as new.
constexpr float notYetRead = std::numeric_limits<float>::quiet_NaN();

// Indexes used here count only the ranged parameters, not the positions in getParameters().
std::vector<juce::RangedAudioParameter*> rangedParameters (juce::AudioProcessor& processor)
{
    std::vector<juce::RangedAudioParameter*> ranged;
    for (auto* parameter : processor.getParameters())
        if (auto* r = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            ranged.push_back (r);
    return ranged;
}
} // namespace

ParameterPorts::ParameterPorts (juce::AudioProcessor& processor)
{
    const auto ranged = rangedParameters (processor);
    entries = std::vector<Entry> (ranged.size());
    for (size_t i = 0; i < ranged.size(); ++i)
    {
        entries[i].parameter = ranged[i];
        entries[i].lastRead = notYetRead;
        // Starting at the current value keeps valueChangedByPlugin() reporting NaN until the
        // parameter moves.
        entries[i].lastApplied = plainValueOf (*ranged[i]);
    }
}

// Linear search, which gives -1 when no parameter has that ID.
int ParameterPorts::indexOf (const juce::String& parameterId) const noexcept
{
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i].parameter->paramID == parameterId)
            return (int) i;
    return -1;
}

// An index out of range is ignored. A null port is skipped by applyChangedPorts().
void ParameterPorts::connect (int index, const float* port) noexcept
{
    if (juce::isPositiveAndBelow (index, size()))
        entries[(size_t) index].port = port;
}

float ParameterPorts::plainValueOf (const juce::RangedAudioParameter& parameter) noexcept
{
    return parameter.convertFrom0to1 (parameter.getValue());
}

void ParameterPorts::applyChangedPorts() noexcept
{
    for (auto& entry : entries)
    {
        const auto* port = entry.port.load();
        if (port == nullptr)
            continue;
        const auto value = *port;
        // Equal values, and a NaN port (unequal to everything), are no news.
        if (! std::isfinite (value) || value == entry.lastRead.load())
            continue;
        // Set by keepAgainstPort(): the first finite value is only recorded, so the parameter
        // keeps its value.
        if (entry.adoptNextRead.exchange (false))
            entry.lastRead = value;
        else
            apply (entry, value);
    }
}

// The parameter first, then what was read: the editor compares the parameter with
// lastApplied, and must never see a new lastApplied beside an old parameter.
void ParameterPorts::apply (Entry& entry, float portValue) noexcept
{
    auto& parameter = *entry.parameter;
    // Snapping also clamps the value. A port at 500 on a -12..12 integer range gives 12, and 2.6
    // gives 3.
    const auto normalised = parameter.convertTo0to1 (parameter.getNormalisableRange().snapToLegalValue (portValue));
    if (normalised != parameter.getValue())
        parameter.setValueNotifyingHost (normalised);
    entry.lastApplied = plainValueOf (parameter);
    // The raw port value is kept, not the snapped one, so an unchanged out-of-range port is not
    // applied again.
    entry.lastRead = portValue;
}

// The index is not checked. The result is true only once the port has been read and the parameter
// has not moved since the last apply.
bool ParameterPorts::portHoldsValue (int index) const noexcept
{
    const auto& entry = entries[(size_t) index];
    return ! std::isnan (entry.lastRead.load()) && entry.lastApplied.load() == plainValueOf (*entry.parameter);
}

void ParameterPorts::keepAgainstPort (int index) noexcept
{
    auto& entry = entries[(size_t) index];
    const auto* port = entry.port.load();
    // When there is no port, or its value is not finite, the next finite value is adopted without
    // being applied.
    entry.adoptNextRead = port == nullptr || ! std::isfinite (*port);
    entry.lastRead = port != nullptr ? *port : notYetRead;
}

void ParameterPorts::takeFromPort (int index) noexcept
{
    auto& entry = entries[(size_t) index];
    entry.adoptNextRead = false;
    // Forgetting the last read makes the next finite port value count as new, so it is applied.
    entry.lastRead = notYetRead;
}

float ParameterPorts::valueChangedByPlugin (int index) const noexcept
{
    const auto& entry = entries[(size_t) index];
    const auto applied = entry.lastApplied.load(); // before the parameter: see apply()
    const auto value = plainValueOf (*entry.parameter);
    // NaN means the parameter still holds what the port last set.
    return value != applied ? value : std::numeric_limits<float>::quiet_NaN();
}
} // namespace orrelin
