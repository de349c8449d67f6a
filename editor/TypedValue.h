#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace orrelin
{
// Reads what a user typed into a value box as a number in the parameter's unit:
// a decimal number with a point or a decimal comma, then, for Hz and ms, an optional
// "k" for thousands, then optionally the unit itself ("dB", "Hz", "ms", "%", "ct", "st";
// any case). Anything else, a wrong unit included, reads as nothing, so that the value
// the box showed stays.
std::optional<double> readTypedValue (const juce::String& typed, const juce::String& unit);
} // namespace orrelin
