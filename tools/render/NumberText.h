#pragma once

#include <juce_core/juce_core.h>

namespace orrelin::render
{
// A number as people write it: "14000", "0.5", "-12", "1.498" (at most four decimals).
juce::String formatNumber (double value);
} // namespace orrelin::render
