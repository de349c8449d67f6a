#pragma once

// The editor in a real window, with the message loop run between steps and keys
// sent through the window as the windowing system sends them.

#include "editor/EditorProbe.h"
#include "editor/EditorTestSupport.h"
#include "support/MessageLoop.h"
#include "support/TemporaryDataHome.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

namespace orrelin::test
{
// A key as the window that holds `inWindow` receives it: to the focused component
// first, then up through its parents, and Tab moves the focus when none takes it.
inline bool press (juce::Component& inWindow, const juce::KeyPress& key)
{
    auto* peer = inWindow.getPeer();
    return peer != nullptr && peer->handleKeyPress (key);
}

inline void type (juce::Component& inWindow, const juce::String& text)
{
    for (const auto character : text)
        press (inWindow, juce::KeyPress ((int) character, 0, character));
}

// The editor as the content of a desktop window that has the keyboard.
struct EditorInWindow
{
    EditorInWindow()
    {
        window.setContentNonOwned (&editor, true);
        window.setVisible (true);
        window.toFront (true);
        runUntil ([this] { return window.getPeer() != nullptr && window.getPeer()->isFocused(); });
        runFor (100); // the window's own focus events
        editor.grabKeyboardFocus();
    }

    ~EditorInWindow() { window.clearContentComponent(); }

    juce::Component* focused() const { return juce::Component::getCurrentlyFocusedComponent(); }

    TemporaryDataHome dataHome;
    OrrelinAudioProcessor processor;
    OrrelinAudioProcessorEditor editor { processor };
    EditorProbe probe { editor };
    juce::DocumentWindow window { "Orrelin", juce::Colours::black, juce::DocumentWindow::allButtons };
};

#define ORRELIN_NEEDS_DISPLAY()                    \
    if (std::getenv ("DISPLAY") == nullptr)        \
    GTEST_SKIP() << "no display"
} // namespace orrelin::test
