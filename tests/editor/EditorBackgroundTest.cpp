/*
 * Paints the editor's backdrop and status strip into images and checks the result pixel by pixel.
 * It checks window, frame and gap fills at fixed points, that the legend appears from a single
 * width on, and that lamp colours saturate at levels 0 and 1. It also checks that a changed
 * reading alters pixels only inside its own status areas, and the exact readout strings.
 * paintBackground always draws the backdrop first and the status strip over it.
 */
#include "editor/EditorBackground.h"
#include "editor/EditorLayout.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
using namespace orrelin;
using juce::Colour;

juce::Image paintBackground (int width, int height, const StatusDisplay& status = {})
{
    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Graphics g (image);
    // The image starts transparent; the backdrop is drawn before the strip so the strip lies on
    // top.
    paintEditorBackdrop (g, width, height);
    paintStatusStrip (g, width, height, status);
    return image;
}

// Colours of opaque fills come back within a step or two of rounding.
::testing::AssertionResult near (Colour actual, Colour expected)
{
    // Allows 2 per channel and ignores alpha.
    const auto close = [] (int a, int b) { return std::abs (a - b) <= 2; };
    if (close (actual.getRed(), expected.getRed()) && close (actual.getGreen(), expected.getGreen())
        && close (actual.getBlue(), expected.getBlue()))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << actual.toDisplayString (true) << " instead of " << expected.toDisplayString (true);
}

TEST (EditorBackground, FramesTitleAndGapsAreWhereTheyBelong)
{
    const auto image = paintBackground (1280, 580);
    EXPECT_TRUE (near (image.getPixelAt (2, 300), Colour (0xff0c0914))) << "window fill";
    EXPECT_TRUE (near (image.getPixelAt (1200, 52), Colour (0xff130e1c))) << "title plate";

    // Frames at x = 12, 237.6, 642.4 and 932; gaps of 8 pixels between them.
    for (const float left : { 12.0f, 237.6f, 642.4f, 932.0f })
    {
        // The cast truncates 237.6 to 237, so samples fall 4 pixels inside each frame and 4 pixels
        // into the 8-pixel gap before it.
        EXPECT_TRUE (near (image.getPixelAt ((int) left + 4, 300), Colour (0xff130f1c))) << "inside frame at " << left;
        EXPECT_TRUE (near (image.getPixelAt ((int) left - 4, 300), Colour (0xff0c0914))) << "gap before " << left;
    }
    EXPECT_TRUE (near (image.getPixelAt (1272, 300), Colour (0xff0c0914))) << "right margin";
    EXPECT_TRUE (near (image.getPixelAt (20, 84), Colour (0xff1c1428))) << "heading bar";
    EXPECT_TRUE (near (image.getPixelAt (258, 150), Colour (0xff050308))) << "readout box";
}

// The legend needs the plate between the A/B buttons and HOST SYNC: from some width on
// it is drawn at every width, below that at none.
TEST (EditorBackground, LegendAppearsFromOneWidthOn)
{
    const auto ringShows = [] (int width)
    {
        const int ringLeft = EditorLayout::slotGroupRight + 10;
        // Samples the point 10 pixels right of the slot group at y = 33, where the legend's cyan
        // ring is drawn when there is room.
        return near (paintBackground (width, 580).getPixelAt (ringLeft, 33), Colour (0xff0891b2));
    };
    EXPECT_FALSE (ringShows (1020));
    EXPECT_FALSE (ringShows (1280)) << "its text would run under HOST SYNC";
    EXPECT_TRUE (ringShows (1440));
    EXPECT_TRUE (ringShows (1920));

    int switches = 0;
    // Counts each width where legendArea goes from empty to non-empty or back. Exactly one change,
    // plus the checks at 1280 and 1440, means the legend shows at every width from one point
    // between them on.
    for (int width = 1021; width <= 1920; ++width)
        switches += legendArea (width).isEmpty() != legendArea (width - 1).isEmpty();
    EXPECT_EQ (switches, 1);
}

struct LampCase
{
    float level;
    Colour signal, limit, tracker;
};

TEST (EditorBackground, IndicatorsFollowTheirLevelsAndSaturateAtTheEnds)
{
    // Levels at or below 0 give the dark colours and levels at or above 1 give the full ones, so
    // -3 and 7 must match 0 and 1.
    const LampCase cases[] {
        { 0.0f, Colour (0xff064e3b), Colour (0xff451a03), Colour (0xff241038) },
        { -3.0f, Colour (0xff064e3b), Colour (0xff451a03), Colour (0xff241038) },
        { 1.0f, Colour (0xff10b981), Colour (0xfff59e0b), Colour (0xfff472b6) },
        { 7.0f, Colour (0xff10b981), Colour (0xfff59e0b), Colour (0xfff472b6) },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.level);
        // From the cases below, the fields are ratio, signal, limit and envelope, in that order.
        const auto image = paintBackground (1280, 580, { 1.0f, c.level, c.level, c.level });
        EXPECT_TRUE (near (image.getPixelAt (44, 114), c.signal));
        EXPECT_TRUE (near (image.getPixelAt (137, 114), c.limit)) << "LIMIT lamp at x = 131.68";
        EXPECT_TRUE (near (image.getPixelAt (815, 482), c.tracker)) << "ENVF TRACK at (814, 477), outside its highlight";
    }
}

// The editor repaints only the area of a reading that changed, so a new value must
// change no pixel outside it.
TEST (EditorBackground, EachReadingChangesPixelsOnlyInsideItsArea)
{
    using Area = juce::Rectangle<int> StatusAreas::*;
    // Each case lists the StatusAreas members whose rectangles may change.
    struct Case
    {
        const char* name;
        StatusDisplay from, to;
        std::vector<Area> areas;
    };

    const StatusDisplay base { 1.0f, 0.2f, 0.1f, 0.3f };
    const Case cases[] {
        { "signal", base, { 1.0f, 1.0f, 0.1f, 0.3f }, { &StatusAreas::signalLamp } },
        { "limit", base, { 1.0f, 0.2f, 1.0f, 0.3f }, { &StatusAreas::limitLamp } },
        { "ratio", base, { 1.873f, 0.2f, 0.1f, 0.3f }, { &StatusAreas::readouts } },
        { "ratio at its lowest", base, { 0.1f, 0.2f, 0.1f, 0.3f }, { &StatusAreas::readouts } },
        { "envelope", base, { 1.0f, 0.2f, 0.1f, 0.95f }, { &StatusAreas::readouts, &StatusAreas::envelopeTracker } },
        { "envelope far out of range", base, { 1.0f, 0.2f, 0.1f, 1.0e9f }, { &StatusAreas::readouts, &StatusAreas::envelopeTracker } },
    };

    // Three sizes are tried because the status areas move with the editor's size.
    for (const auto& [width, height] : { std::pair { 1020, 500 }, std::pair { 1280, 580 }, std::pair { 1920, 960 } })
    {
        const auto areas = statusAreas (width, height);
        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (c.name) + " at " + juce::String (width) + " x " + juce::String (height));
            juce::RectangleList<int> allowed;
            for (auto area : c.areas)
                allowed.add (areas.*area);

            const auto before = paintBackground (width, height, c.from);
            const auto after = paintBackground (width, height, c.to);
            int changed = 0, outside = 0;
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                    if (before.getPixelAt (x, y) != after.getPixelAt (x, y))
                    {
                        ++changed;
                        // Every changed pixel counts; changed > 0 proves the value shows, and
                        // outside must stay 0.
                        outside += allowed.containsPoint ({ x, y }) ? 0 : 1;
                    }

            EXPECT_GT (changed, 0) << "the new value shows";
            EXPECT_EQ (outside, 0);
        }
    }
}

TEST (EditorBackground, ReadoutTexts)
{
    // Ratios print with three decimals. The shift is 12 * log2 (ratio) semitones, so 2 gives +12
    // and 0.5 gives -12, but 0.1 would give about -39.9 and is shown as -24. The envelope
    // percentage drops fractions: 0.999 prints 99%.
    const std::pair<juce::String, juce::String> cases[] {
        { ratioReadout (1.0f), "1.000" },
        { ratioReadout (0.1f), "0.100" },
        { ratioReadout (1.4984f), "1.498" },
        { shiftReadout (1.0f), "SHIFT: +0.00 st" },
        { shiftReadout (2.0f), "SHIFT: +12.00 st" },
        { shiftReadout (0.5f), "SHIFT: -12.00 st" },
        { shiftReadout (0.1f), "SHIFT: -24.00 st" },
        { envelopeReadout (0.5f), "ENV CV: 50%" },
        { envelopeReadout (1.3f), "ENV CV: 130%" },
        { envelopeReadout (0.999f), "ENV CV: 99%" },
        { envelopeReadout (0.0f), "ENV CV: 0%" },
    };
    for (const auto& [actual, expected] : cases)
        EXPECT_EQ (actual, expected);
}
} // namespace
