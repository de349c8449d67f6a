#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace orrelin
{
// The ring every control without a hover look of its own draws while it has the
// keyboard focus, so that Tab always shows where the keys go. It lies on or just
// inside `area`, which the caller keeps within its component.
void drawFocusMark (juce::Graphics&, juce::Rectangle<float> area, float cornerSize);

// The ring's stroke, for callers that leave room for it.
inline constexpr float focusMarkThickness = 1.6f;
} // namespace orrelin
