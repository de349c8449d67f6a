#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace orrelin
{
// Space works a focused button (a switch toggles) and opens a focused drop-down, as
// Return already does in JUCE. Call once for each such control; others are left alone.
void answerSpaceKey (juce::Component& control);
} // namespace orrelin
