#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace orrelin
{
// Brings the keyboard focus back to `home` when its window becomes active again with
// the focus outside it: after a file chooser or dialog of the host or of the
// standalone wrapper, JUCE gives the focus back to what had it in the window, such
// as the wrapper's own button, and keys such as undo would no longer reach `home`.
// The same when the window takes the focus itself, as JUCE has it do when it is
// activated with no component to give it to. A move inside the window, such as Tab
// to the wrapper's button, is left alone.
class FocusReturn : private juce::FocusChangeListener
{
public:
    explicit FocusReturn (juce::Component& home);
    ~FocusReturn() override;

private:
    void globalFocusChanged (juce::Component* focused) override;
    bool isInHomeWindow (const juce::Component* component) const;

    juce::Component& home;
    bool focusWasInWindow = false;
};
} // namespace orrelin
