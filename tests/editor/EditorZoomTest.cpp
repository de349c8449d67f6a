// The musician's zoom scales the whole editor uniformly: its size and limits, the
// panel drawn inside it, the presses on its controls and the picture it keeps, at
// every setting; the state keeps the setting, and the panel's size with it.

#include "EditorProbe.h"
#include "EditorTestSupport.h"

#include "editor/EditorLayout.h"
#include "editor/EditorSize.h"
#include "editor/PictureCache.h"

namespace
{
using namespace orrelin;
using namespace orrelin::test;

// An editor opened on a processor already set to a zoom.
struct ZoomedEditor
{
    explicit ZoomedEditor (int percent) : zoomSet ((processor.setZoomPercent (percent), true)) {}

    OrrelinAudioProcessor processor;
    bool zoomSet; // before the editor opens
    Editor editor { processor };
    EditorProbe probe { editor };
};

juce::Point<int> editorSize (const juce::Component& editor) { return { editor.getWidth(), editor.getHeight() }; }

struct ZoomCase
{
    int percent;
    juce::Point<int> opening, smallest, largest;
};

const ZoomCase zoomCases[] {
    { 75, { 960, 435 }, { 765, 375 }, { 1440, 720 } },
    { 100, { 1280, 580 }, { 1020, 500 }, { 1920, 960 } },
    { 125, { 1600, 725 }, { 1275, 625 }, { 2400, 1200 } },
    { 150, { 1920, 870 }, { 1530, 750 }, { 2880, 1440 } },
    { 200, { 2560, 1160 }, { 2040, 1000 }, { 3840, 1920 } },
};

TEST (EditorZoom, ScalesTheEditorItsLimitsAndThePanelUniformly)
{
    for (const auto& c : zoomCases)
    {
        SCOPED_TRACE (c.percent);
        ZoomedEditor zoomed (c.percent);
        auto& editor = zoomed.editor;
        auto& panel = zoomed.probe.panel();
        const auto scale = (float) c.percent / 100.0f;

        EXPECT_EQ (editorSize (editor), c.opening);
        const auto* limits = editor.getConstrainer();
        EXPECT_EQ (juce::Point<int> (limits->getMinimumWidth(), limits->getMinimumHeight()), c.smallest);
        EXPECT_EQ (juce::Point<int> (limits->getMaximumWidth(), limits->getMaximumHeight()), c.largest);

        // The panel keeps the default size and is laid out for it, under one scale.
        EXPECT_EQ (panel.getBounds(), juce::Rectangle<int> (editorSize::defaultWidth, editorSize::defaultHeight));
        const auto shown = editor.getLocalArea (&panel, panel.getLocalBounds().toFloat());
        EXPECT_FLOAT_EQ (shown.getWidth(), (float) editor.getWidth());
        EXPECT_FLOAT_EQ (shown.getHeight(), (float) editor.getHeight());
        const auto knob = EditorLayout::forSize (panel.getWidth(), panel.getHeight()).delay1.toFloat();
        auto* delay1 = zoomed.probe.knobs()[10];
        const auto knobShown = editor.getLocalArea (delay1, delay1->getLocalBounds().toFloat());
        const auto expected = knob * scale;
        for (const auto& [shownEdge, expectedEdge] : { std::pair (knobShown.getX(), expected.getX()),
                                                       std::pair (knobShown.getY(), expected.getY()),
                                                       std::pair (knobShown.getRight(), expected.getRight()),
                                                       std::pair (knobShown.getBottom(), expected.getBottom()) })
            EXPECT_NEAR (shownEdge, expectedEdge, 0.01f) << "a knob is not scaled with the panel";
    }
}

// Whatever size a host or the resize corner asks for, the editor takes one that
// shows the panel in whole pixels, within the zoomed limits.
TEST (EditorZoom, ResizesOnlyToWholePanelPixels)
{
    const struct
    {
        int percent;
        juce::Point<int> asked, given, panel;
    } cases[] {
        { 75, { 1001, 601 }, { 999, 600 }, { 1332, 800 } },
        { 75, { 100, 100 }, { 765, 375 }, { 1020, 500 } },
        { 125, { 2004, 999 }, { 2000, 995 }, { 1600, 796 } },
        { 150, { 5000, 5000 }, { 2880, 1440 }, { 1920, 960 } },
        { 200, { 3001, 1501 }, { 3000, 1500 }, { 1500, 750 } },
        { 100, { 1333, 777 }, { 1333, 777 }, { 1333, 777 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.percent);
        ZoomedEditor zoomed (c.percent);
        zoomed.editor.setBoundsConstrained ({ c.asked.x, c.asked.y });
        EXPECT_EQ (editorSize (zoomed.editor), c.given);
        EXPECT_EQ (editorSize (zoomed.probe.panel()), c.panel);
    }
}

// A new zoom keeps the panel's size (in the new zoom's whole steps), and the state
// keeps the zoom and the panel's size, not the editor's.
TEST (EditorZoom, ANewZoomKeepsThePanelSizeAndTheStateKeepsBoth)
{
    const struct
    {
        int percent;
        juce::Point<int> editor, panel;
    } cases[] {
        { 200, { 2804, 1404 }, { 1402, 702 } },
        { 75, { 1050, 525 }, { 1400, 700 } },
        { 150, { 2103, 1053 }, { 1402, 702 } },
        { 100, { 1402, 702 }, { 1402, 702 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.percent);
        OrrelinAudioProcessor processor;
        juce::MemoryBlock state;
        {
            Editor editor (processor);
            editor.setSize (1402, 702);
            processor.setZoomPercent (c.percent);
            editor.timerCallback(); // the editor follows the processor's zoom once a frame
            EXPECT_EQ (editorSize (editor), c.editor);
            EXPECT_EQ (editorSize (EditorProbe { editor }.panel()), c.panel);
            processor.getStateInformation (state);
        }

        OrrelinAudioProcessor restored;
        restored.setStateInformation (state.getData(), (int) state.getSize());
        EXPECT_EQ (restored.getZoomPercent(), c.percent);
        ASSERT_TRUE (restored.getEditorSize().has_value());
        EXPECT_EQ (*restored.getEditorSize(), c.panel);
        Editor reopened (restored);
        EXPECT_EQ (editorSize (reopened), c.editor);
    }
}

// A press lands on the control drawn under it: the centre of every knob as drawn at
// the zoom reaches that knob, and the same point unzoomed reaches something else.
TEST (EditorZoom, PressesFollowTheDrawing)
{
    for (const int percent : { 150, 200 })
    {
        SCOPED_TRACE (percent);
        ZoomedEditor zoomed (percent);
        auto& editor = zoomed.editor;
        editor.setVisible (true);
        for (auto* knob : zoomed.probe.knobs())
        {
            const auto centre = zoomed.probe.panel().getLocalPoint (&knob->slider, knob->slider.getLocalBounds().getCentre());
            const auto drawn = (centre.toFloat() * ((float) percent / 100.0f)).roundToInt();
            auto* hit = editor.getComponentAt (drawn);
            EXPECT_TRUE (hit == &knob->slider || knob->slider.isParentOf (hit)) << knob->getName() << " at " << drawn.toString();
            auto* unzoomed = editor.getComponentAt (centre);
            EXPECT_FALSE (unzoomed == &knob->slider) << knob->getName() << " also takes presses where it is not drawn";
        }
    }
}

// The kept picture has a device pixel for each pixel on the screen: zoom times the
// host's or the desktop's scale, so nothing is drawn small and stretched.
TEST (EditorZoom, KeepsItsPictureAtThePhysicalScale)
{
    const struct
    {
        int percent;
        float hostScale;
        juce::Rectangle<int> picture;
    } cases[] {
        { 100, 1.0f, { 1280, 580 } },
        { 150, 1.0f, { 1920, 870 } },
        { 200, 1.0f, { 2560, 1160 } },
        { 125, 2.0f, { 3200, 1450 } },
        { 200, 1.5f, { 3840, 1740 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.percent);
        ZoomedEditor zoomed (c.percent);
        paintComponent (zoomed.editor, c.hostScale);
        const auto* picture = dynamic_cast<PictureCache*> (zoomed.probe.panel().getCachedComponentImage());
        ASSERT_NE (picture, nullptr);
        EXPECT_EQ (picture->getBackdropBounds(), c.picture);
    }
}
} // namespace
