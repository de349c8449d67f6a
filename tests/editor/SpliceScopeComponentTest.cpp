#include "EditorTestSupport.h"

#include <cmath>

namespace
{
using namespace orrelin;
using namespace orrelin::test;
using Scope = Editor::SpliceScopeComponent;

TEST (SpliceScope, HeaderAndLegendTexts)
{
    EXPECT_EQ (Scope::headerText (75.0f, 10.0f), "SPAN 75ms | WIN 10.0ms");
    EXPECT_EQ (Scope::headerText (149.9f, 0.04f), "SPAN 149ms | WIN 0.0ms");
    EXPECT_EQ (Scope::headerText (25.0f, 29.96f), "SPAN 25ms | WIN 30.0ms");

    struct Case
    {
        char head;
        float gain;
        const char* text;
    };

    const Case cases[] {
        { 'A', 0.5f, "HEAD A: 50% [FADE]" },     { 'B', 0.5f, "HEAD B: 50% [FADE]" },
        { 'A', 0.51f, "HEAD A: 51% [ACTIVE]" },  { 'A', 0.999f, "HEAD A: 99% [ACTIVE]" },
        { 'B', 1.0f, "HEAD B: 100% [ACTIVE]" },  { 'B', 0.0f, "HEAD B: 0% [FADE]" },
        { 'A', 0.0049f, "HEAD A: 0% [FADE]" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (Scope::legendText (c.head, c.gain), c.text);
}

TEST (SpliceScope, CrossfadeWeightsFollowTheWindow)
{
    struct Case
    {
        float windowMs, u, weightA;
    };

    const Case cases[] {
        // No window: hard steps at the 16th and 48th of 64 points.
        { 0.0f, 15.0f / 64.0f, 0.0f }, { 0.0f, 16.0f / 64.0f, 1.0f }, { 0.0f, 48.0f / 64.0f, 1.0f }, { 0.0f, 49.0f / 64.0f, 0.0f },
        { 0.01f, 15.0f / 64.0f, 0.0f }, { -5.0f, 16.0f / 64.0f, 1.0f },
        // 10 ms: crossfades 0.1 either side of the quarter points.
        { 10.0f, 0.15f, 0.0f }, { 10.0f, 0.25f, 0.5f }, { 10.0f, 0.35f, 1.0f }, { 10.0f, 0.2f, 0.14644661f },
        { 10.0f, 0.8f, 0.14644661f }, { 10.0f, 0.0f, 0.0f }, { 10.0f, 0.5f, 1.0f },
        // 25 ms and beyond: full raised-cosine waves crossing at the quarter points.
        { 25.0f, 0.0f, 0.0f }, { 25.0f, 0.125f, 0.14644661f }, { 25.0f, 0.25f, 0.5f }, { 25.0f, 0.5f, 1.0f },
        { 100.0f, 0.125f, 0.14644661f },
    };

    for (const auto& c : cases)
        EXPECT_NEAR (Scope::headAWeight (c.u, c.windowMs), c.weightA, 1.0e-5f) << "window " << c.windowMs << " u " << c.u;
}

// A 300 x 150 monitor: plot (8, 18, 284, 114) with its bottom at y = 132; x(u) = 8 + 284 u.
struct ScopeStage
{
    Scope scope;

    ScopeStage (int width = 300, int height = 150) { scope.setSize (width, height); }

    juce::Image paint() { return paintComponent (scope); }

    juce::Image paintWith (float phaseA, float phaseB, float gainA, float gainB, float windowMs = 10.0f)
    {
        scope.setHeadState (phaseA, phaseB, gainA, gainB, 75.0f, windowMs);
        return paint();
    }
};

// The plot's background under one curve's translucent area.
constexpr juce::uint32 underCurveA = 0xff0b1421;
constexpr juce::uint32 underCurveB = 0xff160f22;

TEST (SpliceScope, BackgroundPlotAndCurveAreas)
{
    ScopeStage stage;
    const auto image = stage.paint();

    EXPECT_LT (image.getPixelAt (0, 0).getAlpha(), 128) << "rounded corner";
    const auto margin = image.getPixelAt (295, 60);
    EXPECT_EQ (margin.getAlpha(), 255);
    EXPECT_LT (margin.getRed() + margin.getGreen() + margin.getBlue(), 60) << "dark background beside the plot";

    // Head A holds the middle half of the cycle, head B the outer quarters.
    EXPECT_TRUE (pixelNear (image, 135, 100, underCurveA)) << "u = 0.45";
    EXPECT_TRUE (pixelNear (image, 25, 100, underCurveB)) << "u = 0.06";
    EXPECT_TRUE (pixelNear (image, 270, 100, underCurveB)) << "u = 0.92";
}

// The first row, scanning down a column from y = 80, where head A's area begins; -1 when
// it does not begin above the curve lines along the plot's bottom.
int topOfCurveA (const juce::Image& image, int x)
{
    const auto onlyB = juce::Colour (underCurveB);
    for (int y = 80; y < 129; ++y)
        if (image.getPixelAt (x, y).getGreen() >= onlyB.getGreen() + 6)
            return y;
    return -1;
}

TEST (SpliceScope, CrossfadeWidthFollowsTheWindow)
{
    ScopeStage stage;

    // Column x = 64 is u = 0.197: outside a 0 ms crossfade, a third of the way up a 25 ms one.
    const auto hard = stage.paintWith (0.25f, 0.75f, 0.5f, 0.5f, 0.0f);
    EXPECT_TRUE (pixelNear (hard, 64, 127, underCurveB));
    EXPECT_EQ (topOfCurveA (hard, 64), -1);

    const auto wide = stage.paintWith (0.25f, 0.75f, 0.5f, 0.5f, 25.0f);
    const auto u = 56.0f / 284.0f;
    const auto expectedTop = 132.0f - Scope::headAWeight (u, 25.0f) * 114.0f;
    EXPECT_NEAR (topOfCurveA (wide, 64), expectedTop, 2.0f);
}

TEST (SpliceScope, HeadMarkersSitAtPhaseAndGainPinnedToThePlot)
{
    struct Case
    {
        const char* name;
        float phaseA, phaseB, gainA, gainB;
        int ax, ay, bx, by;
    };

    // Cores are 4-pixel discs: the pixel holding the centre is entirely core.
    const Case cases[] {
        { "inside the plot", 0.3f, 0.8f, 1.0f, 0.0f, 93, 18, 235, 131 },
        { "out of range pins to the edges", -0.5f, 2.0f, 3.0f, -1.0f, 8, 18, 291, 131 },
        { "initial anti-phase heads at half gain", 0.25f, 0.75f, 0.5f, 0.5f, 79, 75, 221, 75 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ScopeStage stage;
        const auto image = stage.paintWith (c.phaseA, c.phaseB, c.gainA, c.gainB);
        EXPECT_TRUE (pixelNear (image, c.ax, c.ay, 0xffecfeff)) << "head A core";
        EXPECT_TRUE (pixelNear (image, c.bx, c.by, 0xfffdf4ff)) << "head B core";
    }

    ScopeStage stage;
    const auto image = stage.paintWith (0.3f, 0.8f, 1.0f, 0.0f);
    EXPECT_GT (image.getPixelAt (93, 100).getGreen(), 100) << "a full-gain head's playhead bar is bright";
    EXPECT_LT (image.getPixelAt (235, 60).getGreen(), 40) << "a silent head's bar is faint";
}

TEST (SpliceScope, LegendDotsFollowTheGains)
{
    struct Case
    {
        float gainA, gainB;
        juce::uint32 dotA, dotB;
    };

    const Case cases[] { { 0.0f, 0.0f, 0xff0891b2, 0xff7e22ce }, { 1.0f, 1.0f, 0xff22d3ee, 0xffc084fc }, { 7.0f, -3.0f, 0xff22d3ee, 0xff7e22ce } };

    for (const auto& c : cases)
    {
        ScopeStage stage;
        const auto image = stage.paintWith (0.25f, 0.75f, c.gainA, c.gainB);

        // Dots of 7 at (8, 138) and, this monitor being narrow, in the middle (150, 138).
        EXPECT_TRUE (pixelNear (image, 11, 141, c.dotA)) << "gain A " << c.gainA;
        EXPECT_TRUE (pixelNear (image, 153, 141, c.dotB)) << "gain B " << c.gainB;
    }
}

// Head A's legend text never runs into head B's dot: on a monitor as narrow as the
// smallest editor's, head B's legend moves to the middle; on a wide one it keeps its place.
TEST (SpliceScope, HeadLegendsStayApart)
{
    const auto isCyan = [] (juce::Colour c) { return c.getBlue() > c.getRed() + 60 && c.getGreen() > c.getRed() + 60; };
    const auto isViolet = [] (juce::Colour c) { return c.getRed() > c.getGreen() + 40 && c.getBlue() > c.getGreen() + 40; };

    for (const auto& [width, dotB] : { std::pair { 296, 148 }, std::pair { 376, 201 } })
    {
        ScopeStage stage (width, 56);
        const auto image = stage.paintWith (0.25f, 0.75f, 1.0f, 1.0f);
        const juce::Rectangle<int> legendRow (0, 56 - 16, width, 16);

        int cyanRight = -1, violetLeft = width;
        for (int y = legendRow.getY(); y < legendRow.getBottom(); ++y)
            for (int x = 0; x < width; ++x)
            {
                const auto c = image.getPixelAt (x, y);
                if (c.getAlpha() < 200)
                    continue;
                if (isCyan (c))
                    cyanRight = std::max (cyanRight, x);
                if (isViolet (c))
                    violetLeft = std::min (violetLeft, x);
            }
        EXPECT_LT (cyanRight, violetLeft) << "width " << width;
        EXPECT_EQ (violetLeft, dotB) << "head B's dot at width " << width;
    }
}

TEST (SpliceScope, SmallSizesDropPlotThenEverything)
{
    struct Case
    {
        int width, height;
        bool drawsAnything, drawsPlot;
    };

    const Case cases[] {
        { 19, 300, false, false }, { 300, 19, false, false }, { 0, 0, false, false },
        { 20, 20, true, false },   { 300, 20, true, false },  { 26, 300, true, false },
        { 300, 46, true, false },  { 300, 47, true, true },   { 27, 300, true, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.width) + " x " + juce::String (c.height));
        ScopeStage stage (c.width, c.height);

        juce::Image image (juce::Image::ARGB, 300, 300, true);
        {
            juce::Graphics g (image);
            stage.scope.paintEntireComponent (g, true);
        }

        EXPECT_EQ (anyPixel (image, [] (juce::Colour p) { return p.getAlpha() > 0; }), c.drawsAnything);
        EXPECT_EQ (containsColour (image, 0xffecfeff), c.drawsPlot) << "head A's core marks a drawn plot";
    }
}
} // namespace
