#include "EditorTestSupport.h"

#include "editor/PictureCache.h"
#include "support/WindowStandIn.h"

#include <functional>

namespace
{
using namespace orrelin;
using namespace orrelin::test;

// Many small antialiased shapes at odd fractional places: where a clip or a layer
// edge falls changes how some of them round, so any such dependence shows.
void paintDots (juce::Graphics& g, int width, int height, juce::Colour colour)
{
    juce::Random random (17);
    g.setColour (colour);
    for (int i = 0; i < 600; ++i)
        g.fillEllipse (random.nextFloat() * (float) width, random.nextFloat() * (float) height, 3.3f, 2.7f);
    g.drawRoundedRectangle (1.3f, 2.1f, (float) width - 2.9f, (float) height - 3.7f, 7.3f, 1.7f);
}

struct Dots : juce::Component
{
    juce::Colour colour;
    void paint (juce::Graphics& g) override { paintDots (g, getWidth(), getHeight(), colour); }
};

// An opaque panel keeping its picture, with an opaque-drawn and a translucent child.
// With a backdrop, its fill and dots are kept as a picture of their own and it
// draws a ring of its own over them.
struct Panel : juce::Component
{
    Dots solid, translucent;
    const bool withBackdrop;

    explicit Panel (bool keepsBackdrop = false) : withBackdrop (keepsBackdrop)
    {
        setOpaque (true);
        solid.colour = juce::Colours::orange;
        translucent.colour = juce::Colours::cyan;
        translucent.setAlpha (0.4f);
        for (auto* child : { &solid, &translucent })
            addAndMakeVisible (child);
        solid.setBounds (31, 17, 170, 130);
        translucent.setBounds (157, 93, 190, 150);
        PictureCache::PaintBackdrop backdrop;
        if (withBackdrop)
            backdrop = [this] (juce::Graphics& g) { paintBackdrop (g); };
        setCachedComponentImage (new PictureCache (*this, backdrop));
        setSize (400, 300);
    }

    void paintBackdrop (juce::Graphics& g)
    {
        g.fillAll (juce::Colour (0xff101820));
        paintDots (g, getWidth(), getHeight(), juce::Colours::violet.withAlpha (0.7f));
    }

    void paint (juce::Graphics& g) override
    {
        const auto* picture = dynamic_cast<PictureCache*> (getCachedComponentImage());
        if (picture == nullptr || ! picture->isOverBackdrop())
            paintBackdrop (g);
        if (withBackdrop)
        {
            g.setColour (juce::Colours::white.withAlpha (0.6f));
            g.drawEllipse (20.3f, 30.7f, (float) getWidth() - 41.1f, (float) getHeight() - 60.9f, 2.3f);
        }
    }
};

// The window the panel sits in: the panel draws through its cache only as a child.
struct Window : juce::Component
{
    Panel panel;
    explicit Window (bool withBackdrop = false) : panel (withBackdrop)
    {
        addAndMakeVisible (panel);
        setSize (400, 300);
    }
};

TEST (PictureCache, PartsDrawnAgainMatchAWholePaint)
{
    struct Case
    {
        const char* name;
        std::function<void (Panel&)> markDirty;
    };

    const Case cases[] {
        { "nothing", [] (Panel&) {} },
        { "a strip of the panel", [] (Panel& p) { p.repaint (37, 41, 93, 187); } },
        { "a corner of the solid child", [] (Panel& p) { p.solid.repaint (120, 70, 90, 90); } },
        { "a corner of the translucent child", [] (Panel& p) { p.translucent.repaint (5, 9, 61, 47); } },
        { "two parts at once", [] (Panel& p) { p.repaint (3, 250, 60, 40); p.translucent.repaint (100, 100, 20, 20); } },
        { "a hundred scattered parts",
          [] (Panel& p)
          {
              for (int i = 0; i < 100; ++i)
                  p.repaint ((i * 37) % 390, (i * 53) % 290, 3 + i % 7, 2 + i % 5);
          } },
        { "everything", [] (Panel& p) { p.repaint(); } },
    };

    // Nothing changes: a part the window asks for must come out exactly as it was,
    // whether it is drawn from scratch or over a copy of the kept backdrop.
    for (const auto withBackdrop : { false, true })
    {
        for (const auto scale : { 1.0f, 2.0f, 1.5f })
        {
            for (const auto& c : cases)
            {
                SCOPED_TRACE (juce::String (c.name) + " at scale " + juce::String (scale)
                              + (withBackdrop ? " over a backdrop" : ""));
                Window window (withBackdrop);
                WindowStandIn shown (window);
                shown.paintFrame (scale);
                c.markDirty (window.panel);
                EXPECT_TRUE (samePixels (shown.paintFrame (scale), drawnDirectly (window.panel, scale)));
            }
        }
    }
}

TEST (PictureCache, DrawsTheBackdropAgainForANewSizeOrScale)
{
    struct Step
    {
        int width, height;
        float scale;
    };

    Window window (true);
    paintComponent (window);
    for (const auto& step : { Step { 400, 300, 2.0f }, Step { 353, 261, 2.0f }, Step { 353, 261, 1.0f }, Step { 400, 300, 1.0f } })
    {
        SCOPED_TRACE (juce::String (step.width) + " x " + juce::String (step.height) + " at scale " + juce::String (step.scale));
        window.setSize (step.width, step.height);
        window.panel.setSize (step.width, step.height);
        EXPECT_TRUE (samePixels (paintComponent (window, step.scale), drawnDirectly (window.panel, step.scale)));
    }
}

TEST (PictureCache, ShowsAnnouncedChangesInTheWindow)
{
    for (const auto withBackdrop : { false, true })
    {
        SCOPED_TRACE (withBackdrop ? "over a backdrop" : "without a backdrop");
        Window window (withBackdrop);
        WindowStandIn shown (window);
        const auto before = shown.paintFrame().createCopy();

        window.panel.solid.colour = juce::Colours::white;
        EXPECT_TRUE (samePixels (shown.paintFrame(), before)) << "an unannounced change stays out";

        window.panel.solid.repaint();
        const auto after = shown.paintFrame().createCopy();
        EXPECT_FALSE (samePixels (after, before));
        EXPECT_TRUE (samePixels (after, drawnDirectly (window.panel, 1.0f)));
    }
}

// The window asks again for areas nobody marked (it was uncovered, say): the panel holds
// no picture of them and must draw them afresh.
TEST (PictureCache, DrawsWhatTheWindowAsksForUnmarked)
{
    for (const auto scale : { 1.0f, 1.5f })
    {
        SCOPED_TRACE (scale);
        Window window (true);
        const auto expected = drawnDirectly (window.panel, scale);
        for (const auto& asked : { juce::Rectangle<int> (10, 10, 120, 90), juce::Rectangle<int> (150, 80, 60, 200) })
        {
            juce::Image image (juce::Image::ARGB, expected.getWidth(), expected.getHeight(), true);
            juce::Graphics g (image);
            g.reduceClipRegion ((asked.toFloat() * scale).getSmallestIntegerContainer());
            g.addTransform (juce::AffineTransform::scale (scale));
            window.paintEntireComponent (g, true);
            EXPECT_TRUE (samePixels (image.getClippedImage ((asked.toFloat() * scale).getSmallestIntegerContainer()),
                                     expected.getClippedImage ((asked.toFloat() * scale).getSmallestIntegerContainer())));
        }
    }
}

TEST (PictureCache, APanelCoveringPartPixelsIsDrawnDirectly)
{
    // 401 x 300 at 1.25 would be 501.25 device pixels wide: the last column is only partly
    // covered and must blend with whatever lies under the window, as a direct paint does.
    Window window;
    window.setSize (401, 300);
    window.panel.setSize (401, 300);
    paintComponent (window, 1.25f);
    const auto image = paintComponent (window, 1.25f);

    juce::Image direct (juce::Image::ARGB, image.getWidth(), image.getHeight(), true);
    {
        juce::Graphics g (direct);
        g.addTransform (juce::AffineTransform::scale ((float) image.getWidth() / 401.0f, (float) image.getHeight() / 300.0f));
        window.panel.paintEntireComponent (g, true);
    }
    EXPECT_TRUE (samePixels (image, direct));
}
} // namespace
