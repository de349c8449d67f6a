/*
 * Listens to every desktop focus change and hands the keyboard focus back to home when its window
 * regains focus from outside, or when the window itself takes the focus.
 */
#include "editor/FocusReturn.h"

namespace orrelin
{
FocusReturn::FocusReturn (juce::Component& homeToUse) : home (homeToUse)
{
    juce::Desktop::getInstance().addFocusChangeListener (this);
}

FocusReturn::~FocusReturn()
{
    juce::Desktop::getInstance().removeFocusChangeListener (this);
}

bool FocusReturn::isInHomeWindow (const juce::Component* component) const
{
    const auto* window = home.getTopLevelComponent();
    return component != nullptr && (component == window || window->isParentOf (component));
}

void FocusReturn::globalFocusChanged (juce::Component* focused)
{
    const bool inWindow = isInHomeWindow (focused);
    // The window itself takes the focus when it is activated with nothing to give it to.
    const bool cameBack = inWindow && (! focusWasInWindow || focused == home.getTopLevelComponent());
    // This is remembered so the next change can tell focus arriving in the window apart from focus
    // moving within it.
    focusWasInWindow = inWindow;

    // The focus is grabbed only while home is showing and no modal component blocks it. Focus
    // already on home or inside it is left alone.
    if (cameBack && focused != &home && ! home.isParentOf (focused) && home.isShowing()
        && ! home.isCurrentlyBlockedByAnotherModalComponent())
        home.grabKeyboardFocus();
}
} // namespace orrelin
