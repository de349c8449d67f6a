// The editor in a window on a real screen: however large it is dragged, the window
// with its title bar and border stays on the screen, close button included. Needs a
// display: ctest runs it under xvfb-run on a 1920 x 1080 virtual one.

#include "editor/OrrelinAudioProcessorEditor.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
using namespace orrelin;

TEST (EditorWindow, AtItsLargestStillFitsTheScreen)
{
    if (std::getenv ("DISPLAY") == nullptr)
        GTEST_SKIP() << "no display";

    OrrelinAudioProcessor processor;
    OrrelinAudioProcessorEditor editor (processor);
    juce::DocumentWindow window ("Orrelin", juce::Colours::black, juce::DocumentWindow::allButtons);
    window.setContentNonOwned (&editor, true);
    window.setResizable (true, false);
    window.setVisible (true);

    const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (window.getScreenBounds());
    ASSERT_NE (display, nullptr);
    const auto screen = display->userArea;

    auto* limits = editor.getConstrainer();
    editor.setSize (limits->getMaximumWidth(), limits->getMaximumHeight());
    EXPECT_LE (window.getWidth(), screen.getWidth()) << "window " << window.getBounds().toString() << " on " << screen.toString();
    EXPECT_LE (window.getHeight(), screen.getHeight()) << "window " << window.getBounds().toString() << " on " << screen.toString();

    // On a screen larger than the window needs, the editor keeps its own limits.
    EXPECT_EQ (limits->getMaximumWidth(), std::min (1920, screen.getWidth() - (window.getWidth() - editor.getWidth())));
    EXPECT_EQ (limits->getMinimumWidth(), 1020);
    EXPECT_EQ (limits->getMinimumHeight(), 500);

    window.clearContentComponent();
}
} // namespace
