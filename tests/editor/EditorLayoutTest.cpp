#include "editor/EditorLayout.h"

#include <gtest/gtest.h>

namespace
{
using orrelin::EditorLayout;

struct EditorSizeCase
{
    int width, height;
    int c1, c2, c3, p, b, k, m, q;
    int scopeHeight, breatheHeight, routingHeight, vcaWidth;
};

TEST (EditorLayout, ColumnFiguresAtTheDefaultMinimumAndMaximumSizes)
{
    const EditorSizeCase cases[] {
        { 1280, 580, 217, 396, 281, 213, 124, 130, 124, 104, 98, 142, 180, 1280 - 22 - (894 + 52 + 208) },
        // The monitor and the breathing knob keep their smallest heights; the routing widget
        // gains what the rows above it give up for the knob.
        { 1020, 500, 173, 316, 224, 170, 97, 102, 96, 78, 56, 80, 118, 77 },
        // The breathing knob's dial is as tall as the knob is wide.
        { 1920, 960, 326, 595, 422, 321, 190, 201, 195, 168, 478, 168 + 38, 560, 1920 - 22 - (1343 + 52 + 336) },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.width) + " x " + juce::String (c.height));
        const auto l = EditorLayout::forSize (c.width, c.height);
        EXPECT_EQ (l.c1, c.c1);
        EXPECT_EQ (l.c2, c.c2);
        EXPECT_EQ (l.c3, c.c3);
        EXPECT_EQ (l.p, c.p);
        EXPECT_EQ (l.b, c.b);
        EXPECT_EQ (l.k, c.k);
        EXPECT_EQ (l.m, c.m);
        EXPECT_EQ (l.q, c.q);
        EXPECT_EQ (l.spliceScope.getHeight(), c.scopeHeight);
        EXPECT_EQ (l.breatheDepth.getHeight(), c.breatheHeight);
        EXPECT_EQ (l.crossFeedback.getHeight(), c.routingHeight);
        EXPECT_EQ (l.envVca.getWidth(), c.vcaWidth);
    }
}

TEST (EditorLayout, UpperRowsStayPutWhileBottomRowsFollowTheHeight)
{
    // From the default height up, nothing needs to give way...
    const auto small = EditorLayout::forSize (1020, 580);
    const auto large = EditorLayout::forSize (1020, 960);

    for (auto member : { &EditorLayout::prevPreset, &EditorLayout::presetBox, &EditorLayout::pitch,
                         &EditorLayout::spliceSpan, &EditorLayout::lcDrift, &EditorLayout::delay1, &EditorLayout::feedback })
        EXPECT_EQ (small.*member, large.*member);

    // ...but the input knobs on editors too narrow for the harmony group's three rows: its
    // fourth row takes 24 pixels more, which they keep from 600 pixels up.
    for (auto member : { &EditorLayout::inputTrim, &EditorLayout::drive })
    {
        EXPECT_EQ (EditorLayout::forSize (1280, 580).*member, EditorLayout::forSize (1280, 960).*member);
        EXPECT_EQ (EditorLayout::forSize (1020, 600).*member, large.*member);
        EXPECT_NE (EditorLayout::forSize (1020, 599).*member, large.*member);
    }

    for (auto member : { &EditorLayout::saturation, &EditorLayout::autoGain, &EditorLayout::semitoneSnap,
                         &EditorLayout::modDestination, &EditorLayout::envSpeed, &EditorLayout::envVca,
                         &EditorLayout::harmonyMode, &EditorLayout::harmonyKey, &EditorLayout::harmonyScale,
                         &EditorLayout::harmonyInterval, &EditorLayout::harmonyGlide })
    {
        EXPECT_EQ ((large.*member).getY() - (small.*member).getY(), 380);
        EXPECT_EQ ((large.*member).getHeight(), (small.*member).getHeight());
    }
}

TEST (EditorLayout, ControlsSitAtTheirDesignedPlacesAtTheDefaultSize)
{
    const auto l = EditorLayout::forSize (1280, 580);
    EXPECT_EQ (l.presetBox, juce::Rectangle<int> (297, 21, 250, 26));
    EXPECT_EQ (l.hostSync, juce::Rectangle<int> (1040, 20, 105, 28));
    EXPECT_EQ (l.subdivision, juce::Rectangle<int> (1155, 22, 95, 24));
    EXPECT_EQ (l.spliceSpan, juce::Rectangle<int> (217 + 213 + 32, 166, 396 - 213 - 22, 122));
    EXPECT_EQ (l.cubicDac, juce::Rectangle<int> (217 + 34 + 248, 528, 124, 28));
    EXPECT_EQ (l.haloSpeed, juce::Rectangle<int> (613 + 46 + 124, 526, 124, 24));
    EXPECT_EQ (l.dryWet, juce::Rectangle<int> (894 + 52 + 208, 104, 104, 138));
    EXPECT_EQ (l.crossFeedback, juce::Rectangle<int> (894 + 44, 382, 212, 180));

    // The harmony group fills the room between the drive knob and the saturation box,
    // which keep their places; the mode and the scale share their rows with a narrow box.
    EXPECT_EQ (l.inputTrim, juce::Rectangle<int> (28, 128, 185, 130));
    EXPECT_EQ (l.drive, juce::Rectangle<int> (28, 266, 185, 145));
    EXPECT_EQ (l.harmonyMode, juce::Rectangle<int> (28, 416, 123, 22));
    EXPECT_EQ (l.harmonyGlide, juce::Rectangle<int> (155, 416, 58, 22));
    EXPECT_EQ (l.harmonyKey, juce::Rectangle<int> (28, 440, 58, 22));
    EXPECT_EQ (l.harmonyScale, juce::Rectangle<int> (90, 440, 123, 22));
    EXPECT_EQ (l.harmonyInterval, juce::Rectangle<int> (28, 464, 185, 22));
    EXPECT_EQ (l.saturation, juce::Rectangle<int> (28, 492, 185, 26));
}

TEST (EditorLayout, SizesBelowTheLimitsNeverGiveNegativeBoxes)
{
    for (const auto& size : { juce::Point<int> (0, 0), juce::Point<int> (100, 50), juce::Point<int> (400, 300) })
    {
        const auto l = EditorLayout::forSize (size.x, size.y);
        for (const auto& b : { l.spliceScope, l.crossFeedback, l.breatheDepth, l.envVca, l.inputTrim, l.drive, l.delay1,
                               l.harmonyMode, l.harmonyScale, l.harmonyInterval })
        {
            EXPECT_GE (b.getWidth(), 0);
            EXPECT_GE (b.getHeight(), 0);
        }
    }
}
} // namespace

// Low editors shorten only the rows above what would be squeezed, and only as far as needed.
TEST (EditorLayout, LowEditorsShortenTheRowsAboveWhatWouldBeSqueezed)
{
    const auto roomy = EditorLayout::forSize (1280, 580);
    const auto low = EditorLayout::forSize (1280, 500);

    EXPECT_EQ (low.lcDrift.getHeight(), (500 - 107 - 104 - 8) / 3) << "the rows end at the MOD row";
    EXPECT_EQ (low.envToMod.getBottom(), 104 + 3 * low.lcDrift.getHeight() + 8);
    EXPECT_LE (low.envToMod.getBottom(), low.modLabel.getY());

    EXPECT_EQ (low.spliceScope.getHeight(), EditorLayout::smallestScopeHeight);
    EXPECT_EQ (low.pitch.getBottom() + 6, low.spliceScope.getY());
    EXPECT_EQ (low.spliceWindow.getBottom(), low.pitch.getBottom());

    EXPECT_EQ (low.breatheDepth.getHeight(), EditorLayout::smallestBreathingHeight);
    EXPECT_EQ (low.feedback.getBottom() + 4, low.crossFeedback.getY());
    EXPECT_EQ (low.breatheDepth.getY(), low.crossFeedback.getY());

    // The input knobs end just above the harmony group, which keeps its rows whole.
    EXPECT_EQ (low.drive.getBottom() + 1, low.harmonyMode.getY());
    EXPECT_EQ (low.harmonyInterval.getBottom() - low.harmonyMode.getY(), roomy.harmonyInterval.getBottom() - roomy.harmonyMode.getY());

    for (auto member : { &EditorLayout::inputTrim, &EditorLayout::delay1 })
        EXPECT_EQ ((low.*member).getY(), (roomy.*member).getY());

    // The lowest heights at which each section still keeps its designed rows.
    EXPECT_EQ (EditorLayout::forSize (1280, 576).drive, roomy.drive);
    EXPECT_NE (EditorLayout::forSize (1280, 575).drive, roomy.drive);
    EXPECT_EQ (EditorLayout::forSize (1280, 573).envToMod, roomy.envToMod);
    EXPECT_EQ (EditorLayout::forSize (1280, 538).pitch, roomy.pitch);
    EXPECT_EQ (EditorLayout::forSize (1280, 518).feedback, roomy.feedback);
    EXPECT_NE (EditorLayout::forSize (1280, 572).envToMod, roomy.envToMod);
    EXPECT_NE (EditorLayout::forSize (1280, 537).pitch, roomy.pitch);
    EXPECT_NE (EditorLayout::forSize (1280, 517).feedback, roomy.feedback);
}
