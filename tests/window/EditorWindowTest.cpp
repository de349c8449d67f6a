// The editor in a window on a real screen: however large it is dragged, the window
// with its title bar and border stays on the screen, close button included. Needs a
// display: ctest runs it under xvfb-run on a 1920 x 1080 virtual one, and again on a
// 3840 x 2160 one, where the editor at double zoom is as large as it gets.

#include "editor/EditorProbe.h"
#include "editor/OrrelinAudioProcessorEditor.h"
#include "editor/PictureCache.h"
#include "editor/controls/KnobWithHalo.h"
#include "engine/ParameterIds.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
using namespace orrelin;

// The editor, on a processor at a zoom, in a resizable window shown on the screen.
struct ZoomedEditorInWindow
{
    explicit ZoomedEditorInWindow (int zoomPercent) : zoomSet ((processor.setZoomPercent (zoomPercent), true))
    {
        window.setContentNonOwned (&editor, true);
        window.setResizable (true, false);
        window.setVisible (true);
    }

    ~ZoomedEditorInWindow() { window.clearContentComponent(); }

    ::testing::AssertionResult fitsTheScreen() const
    {
        const auto area = screen();
        if (area.contains (window.getBounds().withPosition (area.getPosition())))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "window " << window.getBounds().toString() << " on " << area.toString();
    }

    // The usable area of the screen the window is on; empty when there is none.
    juce::Rectangle<int> screen() const
    {
        const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (window.getScreenBounds());
        return display != nullptr ? display->userArea : juce::Rectangle<int>();
    }

    OrrelinAudioProcessor processor;
    bool zoomSet; // before the editor opens
    OrrelinAudioProcessorEditor editor { processor };
    juce::DocumentWindow window { "Orrelin", juce::Colours::black, juce::DocumentWindow::allButtons };
};

// Windows need a display; without one every test here is skipped.
class EditorWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (std::getenv ("DISPLAY") == nullptr)
            GTEST_SKIP() << "no display";
    }
};

TEST_F (EditorWindow, AtItsLargestStillFitsTheScreen)
{
    ZoomedEditorInWindow shown (100);
    auto& editor = shown.editor;
    const auto screen = shown.screen();
    ASSERT_FALSE (screen.isEmpty());

    auto* limits = editor.getConstrainer();
    editor.setSize (limits->getMaximumWidth(), limits->getMaximumHeight());
    EXPECT_TRUE (shown.fitsTheScreen());

    // On a screen larger than the window needs, the editor keeps its own limits.
    EXPECT_EQ (limits->getMaximumWidth(), std::min (1920, screen.getWidth() - (shown.window.getWidth() - editor.getWidth())));
    EXPECT_EQ (limits->getMinimumWidth(), 1020);
    EXPECT_EQ (limits->getMinimumHeight(), 500);
}

// At 200 % the editor grows to 3840 x 1920, or as large as the screen allows, in whole
// panel pixels; it stays on the screen, keeps its picture at the zoom (sharp text, not a
// stretched picture), and a press on a knob as drawn reaches that knob.
TEST_F (EditorWindow, AtDoubleZoomFitsTheScreenSharpAndPressable)
{
    ZoomedEditorInWindow shown (200);
    auto& editor = shown.editor;
    auto& window = shown.window;
    const auto screen = shown.screen();
    ASSERT_FALSE (screen.isEmpty());
    const auto around = juce::Point<int> (window.getWidth() - editor.getWidth(), window.getHeight() - editor.getHeight());

    if (screen.getWidth() < 2040 + around.x || screen.getHeight() < 1000 + around.y)
        GTEST_SKIP() << "the screen " << screen.toString() << " cannot hold the smallest editor at 200 %";

    editor.setBoundsConstrained ({ 10000, 10000 });
    const auto largest = [] (int limit, int room) { return std::min (limit, room - room % 2); };
    EXPECT_EQ (editor.getWidth(), largest (3840, screen.getWidth() - around.x));
    EXPECT_EQ (editor.getHeight(), largest (1920, screen.getHeight() - around.y));
    EXPECT_TRUE (shown.fitsTheScreen());

    EditorProbe probe { editor };
    auto& panel = probe.panel();
    EXPECT_EQ (panel.getWidth() * 2, editor.getWidth());
    EXPECT_EQ (panel.getHeight() * 2, editor.getHeight());

    const auto scale = juce::Component::getApproximateScaleFactorForComponent (&editor);
    editor.createComponentSnapshot (editor.getLocalBounds(), true, scale);
    const auto* picture = dynamic_cast<PictureCache*> (panel.getCachedComponentImage());
    ASSERT_NE (picture, nullptr);
    EXPECT_EQ (picture->getBackdropBounds(), (panel.getLocalBounds().toFloat() * 2.0f * scale).toNearestInt());

    auto& knob = probe.knobs().front()->slider;
    const auto centre = editor.getLocalPoint (&knob, knob.getLocalBounds().getCentre());
    auto* hit = editor.getComponentAt (centre);
    EXPECT_TRUE (hit == &knob || knob.isParentOf (hit)) << "at " << centre.toString();
}
// "Type a value" in a knob's right-click menu opens the knob's own value box, which
// takes the keyboard: that needs the editor on a screen.
TEST_F (EditorWindow, TypeAValueOpensTheKnobsOwnBox)
{
    ZoomedEditorInWindow shown (100);
    auto& delay1 = EditorProbe (shown.editor).knobs()[10]->slider;
    delay1.chooseFromValueMenu (OrrelinAudioProcessorEditor::HitTestSlider::typeItem);
    ASSERT_NE (delay1.valueBox(), nullptr);
    EXPECT_TRUE (delay1.valueBox()->isBeingEdited());

    delay1.valueBox()->getCurrentTextEditor()->setText ("150 ms", false);
    delay1.valueBox()->hideEditor (false);
    EXPECT_NEAR (shown.processor.apvts.getRawParameterValue (ids::delay1Ms)->load(), 150.0f, 1e-3f);
}
} // namespace
