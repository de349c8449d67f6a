/*
 * Tests the routing widget bound to fbCrossX: which presses select which box, where the boxes lie
 * at extreme sizes, which box glows after host changes, hover, painting at degenerate sizes, and
 * the precision of the pulse function. RoutingStage owns a parameter host, the widget and a
 * listener that counts value changes. setCrossFromHost resets that count, so each case counts only
 * what its own press caused.
 */
#include "EditorTestSupport.h"

#include "engine/ParameterIds.h"

#include <cmath>

namespace
{
using namespace orrelin;
using namespace orrelin::test;

// Counts every value the routing parameter receives.
struct ChangeCounter : juce::AudioProcessorParameter::Listener
{
    int changes = 0;
    void parameterValueChanged (int, float) override { ++changes; }
    void parameterGestureChanged (int, bool) override {}
};

// A 220 x 160 widget: boxes of 74 at y = 53, parallel at x = 29, cross at x = 117, with the
// 14-pixel gap between them from x = 103 to 117. Box centres (66, 90) and (154, 90).
struct RoutingStage : ParameterHost
{
    // Built from state() of the ParameterHost base, which is constructed before any member.
    Editor::CrossFeedbackWidget widget { state(), ids::fbCrossX };
    ChangeCounter counter;

    explicit RoutingStage (int width = 220, int height = 160)
    {
        widget.setSize (width, height);
        // The listener is removed in the destructor body, which runs before counter is destroyed.
        parameter (ids::fbCrossX).addListener (&counter);
    }

    ~RoutingStage() { parameter (ids::fbCrossX).removeListener (&counter); }

    // Reads the parameter as a switch: any plain value above 0.5 means cross.
    bool cross() { return plainValue (ids::fbCrossX) > 0.5f; }

    void setCrossFromHost (bool on)
    {
        setFromHost (ids::fbCrossX, on ? 1.0f : 0.0f);
        counter.changes = 0;
    }

    void press (float x, float y) { widget.mouseDown (mouseEventAt (widget, { x, y })); }
    void move (float x, float y) { widget.mouseMove (mouseEventAt (widget, { x, y })); }
};

TEST (CrossFeedbackWidget, PressesSelectTheBoxUnderThePointer)
{
    struct Case
    {
        const char* name;
        bool crossBefore;
        float x, y;
        bool crossAfter;
        int changes;
    };

    // Boxes are half-open: the parallel box covers x 29 to 102, so 29 hits it and 103 does not,
    // and the cross box starts at 117. y = 127 is 53 + 74, just below both boxes.
    const Case cases[] {
        { "parallel box selects parallel", true, 66, 90, false, 1 },
        { "cross box selects cross", false, 154, 90, true, 1 },
        { "the active box changes nothing", true, 154, 90, true, 0 },
        { "the active parallel box changes nothing", false, 66, 90, false, 0 },
        { "top-left corner belongs to the box", true, 29, 53, false, 1 },
        { "right edge is outside the box", true, 103, 90, true, 0 },
        { "the gap does nothing", true, 110, 90, true, 0 },
        { "first column of the cross box", false, 117, 90, true, 1 },
        { "the caption does nothing", false, 110, 8, false, 0 },
        { "below the boxes does nothing", false, 66, 127, false, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A fresh stage per case keeps counts and hover from carrying over.
        RoutingStage stage;
        stage.setCrossFromHost (c.crossBefore);

        stage.press (c.x, c.y);
        EXPECT_EQ (stage.cross(), c.crossAfter);
        EXPECT_EQ (stage.counter.changes, c.changes);
    }
}

TEST (CrossFeedbackWidget, BoxesStayBetween44And74AndCentred)
{
    struct Case
    {
        int width, height;
        float parallelCentre, crossCentre, centreY, side;
    };

    // Too small: 44-pixel boxes that spill outside. Very large: 74-pixel boxes, centred.
    const Case cases[] { { 40, 40, -9.0f, 49.0f, 30.0f, 44.0f }, { 600, 400, 256.0f, 344.0f, 210.0f, 74.0f } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.width) + " x " + juce::String (c.height));
        RoutingStage stage (c.width, c.height);
        const auto half = c.side / 2.0f;

        stage.setCrossFromHost (true);
        // Presses probe each edge from 0.5 pixel inside or outside, and the order matters. The
        // first press moves cross to parallel, the second misses and keeps parallel, the third
        // selects cross again, and the last starts from parallel.
        stage.press (c.parallelCentre + half - 0.5f, c.centreY);
        EXPECT_FALSE (stage.cross()) << "inside the parallel box's right edge";

        stage.press (c.crossCentre - half - 0.5f, c.centreY);
        EXPECT_FALSE (stage.cross()) << "just left of the cross box";

        stage.press (c.crossCentre, c.centreY + half - 0.5f);
        EXPECT_TRUE (stage.cross()) << "inside the cross box's bottom edge";

        stage.setCrossFromHost (false);
        stage.press (c.crossCentre, c.centreY + half + 0.5f);
        EXPECT_FALSE (stage.cross()) << "just below the cross box";
    }
}

bool glowsOrange (juce::Colour c)
{
    // Orange means red exceeds blue by more than 20 and also exceeds green.
    return c.getRed() > c.getBlue() + 20 && c.getRed() > c.getGreen();
}

TEST (CrossFeedbackWidget, HostChangeSwapsWhichBoxGlows)
{
    RoutingStage stage;

    // Above each glyph, clear of its strokes.
    const auto checkActive = [&stage] (bool cross)
    {
        const auto image = paintComponent (stage.widget);
        // y = 65 lies 12 pixels into the boxes, which start at y = 53, above the glyphs.
        const auto active = image.getPixelAt (cross ? 154 : 66, 65);
        const auto idle = image.getPixelAt (cross ? 66 : 154, 65);
        EXPECT_TRUE (glowsOrange (active)) << active.toDisplayString (true);
        EXPECT_TRUE (colourNear (idle, 0xff100b18));

        // Glyphs: the cross's diagonal through (164, 100), the equals' upper bar at y = 81.
        EXPECT_TRUE (pixelNear (image, 164, 100, cross ? 0xfffef3c7 : 0xff504262));
        EXPECT_TRUE (pixelNear (image, 66, 81, cross ? 0xff504262 : 0xfffef3c7));
        // (110, 140) lies below the boxes, which end at y = 127, so it shows the panel.
        EXPECT_TRUE (pixelNear (image, 110, 140, 0xff110b1a)) << "panel";
    };

    stage.setCrossFromHost (true);
    checkActive (true);
    stage.setCrossFromHost (false);
    checkActive (false);
}

TEST (CrossFeedbackWidget, HoverLightensOnlyTheIdleBoxUnderThePointer)
{
    RoutingStage stage;
    stage.setCrossFromHost (true);

    stage.move (66, 90);
    auto image = paintComponent (stage.widget);
    EXPECT_TRUE (pixelNear (image, 66, 65, 0xff170f22)) << "hovered idle fill";
    EXPECT_TRUE (pixelNear (image, 66, 81, 0xff8b5cf6)) << "hovered idle glyph";

    stage.move (154, 90);
    image = paintComponent (stage.widget);
    EXPECT_TRUE (pixelNear (image, 66, 65, 0xff100b18)) << "left the idle box";
    EXPECT_TRUE (glowsOrange (image.getPixelAt (154, 65))) << "the active box ignores hover";

    stage.move (66, 90);
    // The exit point lies outside the widget, and hover must clear even though the last move was
    // over the idle box.
    stage.widget.mouseExit (mouseEventAt (stage.widget, { 300, 300 }));
    EXPECT_TRUE (pixelNear (paintComponent (stage.widget), 66, 65, 0xff100b18)) << "exit clears hover";
}

TEST (CrossFeedbackWidget, PaintsAtAnySizeWithoutHarm)
{
    // Only checks that painting at zero, tiny and lopsided sizes completes; the image is larger
    // than every size tried.
    for (const auto& [width, height] : { std::pair { 0, 0 }, std::pair { 1, 1 }, std::pair { 10, 10 }, std::pair { 30, 200 }, std::pair { 400, 12 } })
    {
        RoutingStage stage (width, height);
        juce::Image image (juce::Image::ARGB, 420, 210, true);
        juce::Graphics g (image);
        stage.widget.paintEntireComponent (g, true);
    }
}

TEST (RoutingPulse, StaysSmoothAfterDaysOfUptime)
{
    constexpr double day = 24.0 * 3600.0 * 1000.0;

    for (const auto uptime : { 0.0, 3.0 * day, 10.0 * day, 49.0 * day })
    {
        SCOPED_TRACE ("uptime " + juce::String (uptime / day) + " days");

        // Sixty 33 ms frames cover about two seconds at each uptime. At 49 days ms is about 4.2e9,
        // where a float cannot step by 33, yet the result must stay within 2e-6 of the formula.
        for (int frame = 0; frame < 60; ++frame)
        {
            const auto ms = uptime + 33.0 * frame;
            ASSERT_NEAR (Editor::CrossFeedbackWidget::pulseAt (ms), 0.5 + 0.5 * std::sin (0.0035 * ms), 2.0e-6)
                << "frame " << frame;
        }
    }
}
} // namespace
