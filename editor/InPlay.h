#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace orrelin
{
// How far a control whose value does nothing at the moment is dimmed.
inline constexpr float outOfPlayAlpha = 0.38f;

// A control whose value the sound ignores for now stays where it is, dimmed and
// deaf to the mouse and keys, so that its setting still reads but does not invite a turn.
inline void showInPlay (juce::Component& control, bool inPlay)
{
    control.setEnabled (inPlay);
    control.setAlpha (inPlay ? 1.0f : outOfPlayAlpha);
}
} // namespace orrelin
