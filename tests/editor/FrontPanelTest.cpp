// The panel keeps the first parts of some controls in its backdrop, drawn before the
// status strip and every other control. Its picture must still be what a plain paint of
// the panel draws, part after part in their own order.

#include "EditorTestSupport.h"

#include "editor/FrontPanel.h"

#include <functional>

namespace
{
using namespace orrelin;
using namespace orrelin::test;

// Translucent dots: drawn in another order over the same pixels, they blend differently.
void scatterDots (juce::Graphics& g, int width, int height, juce::Colour colour, int seed)
{
    juce::Random random (seed);
    g.setColour (colour);
    for (int i = 0; i < 300; ++i)
        g.fillEllipse (random.nextFloat() * (float) width, random.nextFloat() * (float) height, 4.3f, 3.1f);
}

struct ScatteredDots : juce::Component
{
    void paint (juce::Graphics& g) override { scatterDots (g, getWidth(), getHeight(), juce::Colours::orange.withAlpha (0.5f), 3); }
};

// A control whose translucent disc may go into the backdrop, with dots over it.
struct Part : juce::Component, BackdropPart
{
    bool wasHeld = false;

    void paintBackdropPart (juce::Graphics& g) override
    {
        g.setColour (juce::Colours::cyan.withAlpha (0.45f));
        g.fillEllipse (getLocalBounds().toFloat().reduced (1.3f));
    }

    void paint (juce::Graphics& g) override
    {
        wasHeld = FrontPanel::backdropHolds (*this);
        if (! wasHeld)
            paintBackdropPart (g);
        scatterDots (g, getWidth(), getHeight(), juce::Colours::white.withAlpha (0.4f), 5);
    }
};

struct PanelWindow : juce::Component
{
    FrontPanel panel;
    ScatteredDots earlier;
    Part part;

    PanelWindow()
    {
        panel.addAndMakeVisible (earlier);
        panel.addAndMakeVisible (part);
        addAndMakeVisible (panel);
        setSize (1280, 580);
        panel.setSize (1280, 580);
    }
};

TEST (FrontPanel, KeepsAControlInTheBackdropOnlyWhereNothingElseIsDrawn)
{
    struct Case
    {
        const char* name;
        juce::Rectangle<int> part;
        bool held;
    };

    const auto lamp = statusAreas (1280, 580).signalLamp;
    const Case cases[] {
        { "standing alone", { 700, 300, 120, 90 }, true },
        { "over another control", { 560, 250, 120, 90 }, false },
        { "over a status lamp", lamp.withSizeKeepingCentre (lamp.getWidth() + 20, 40), false },
    };

    for (const auto scale : { 1.0f, 1.5f })
    {
        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (c.name) + " at scale " + juce::String (scale));
            PanelWindow window;
            window.earlier.setBounds (500, 200, 110, 100);
            window.part.setBounds (c.part);

            const auto picture = paintComponent (window, scale);
            EXPECT_EQ (window.part.wasHeld, c.held);
            EXPECT_TRUE (samePixels (picture, drawnDirectly (window.panel, scale)));

            window.part.setBounds (c.part.translated (3, 2)); // moved: a new backdrop
            EXPECT_TRUE (samePixels (paintComponent (window, scale), drawnDirectly (window.panel, scale)));
        }
    }
}
// A caption kept in the backdrop, on the panel itself and ahead of a control's other
// children, must follow every change of its look.
struct Captioned : juce::Component, BackdropPart
{
    CaptionLabel caption;
    ScatteredDots over;

    Captioned()
    {
        caption.setText ("DRIVE", juce::dontSendNotification);
        addAndMakeVisible (caption);
        addAndMakeVisible (over);
    }

    void resized() override
    {
        caption.setBounds (0, 0, getWidth(), 24);
        over.setBounds (0, 30, getWidth(), getHeight() - 30);
    }

    void paintBackdropPart (juce::Graphics& g) override { CaptionLabel::paintLeadingCaptions (g, *this); }
};

TEST (FrontPanel, CaptionsInTheBackdropFollowTheirLook)
{
    struct Change
    {
        const char* name;
        std::function<void (CaptionLabel&)> apply;
    };
    const Change changes[] {
        { "as set up", [] (CaptionLabel&) {} },
        { "new text", [] (CaptionLabel& c) { c.setText ("FEEDBACK", juce::dontSendNotification); } },
        { "new colour", [] (CaptionLabel& c) { c.setColour (juce::Label::textColourId, juce::Colours::cyan); } },
        { "disabled", [] (CaptionLabel& c) { c.setEnabled (false); } },
        { "enabled again", [] (CaptionLabel& c) { c.setEnabled (true); } },
    };

    PanelWindow window;
    window.earlier.setBounds (500, 200, 110, 100);
    window.part.setBounds (700, 300, 120, 90);
    Captioned control;
    control.setBounds (100, 300, 140, 120);
    CaptionLabel onPanel;
    onPanel.setText ("MOD", juce::dontSendNotification);
    onPanel.setBounds (300, 300, 80, 20);
    window.panel.addAndMakeVisible (control);
    window.panel.addAndMakeVisible (onPanel);

    for (const auto& change : changes)
        for (auto* caption : { &control.caption, &onPanel })
        {
            SCOPED_TRACE (juce::String (change.name) + (caption == &onPanel ? " on the panel" : " in a control"));
            paintComponent (window); // the backdrop as it was
            change.apply (*caption);
            EXPECT_TRUE (samePixels (paintComponent (window), drawnDirectly (window.panel, 1.0f)));
        }
}
} // namespace
