#pragma once

#include <juce_core/juce_core.h>

#include <cmath>

namespace orrelin
{
// An animation phase reduced to one turn in double precision. Clock-driven phases
// grow without bound; reducing them before single-precision trigonometry keeps the
// motion smooth however long the machine has been up.
inline float wrappedPhase (double radians) noexcept
{
    return (float) std::fmod (radians, juce::MathConstants<double>::twoPi);
}
} // namespace orrelin
