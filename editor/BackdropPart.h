#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace orrelin
{
// A control whose picture starts with parts that change with nothing but its size. The
// panel keeps them in its backdrop when nothing else on the panel is drawn where the
// control is, and the control then leaves them out (see FrontPanel::backdropHolds).
class BackdropPart
{
public:
    virtual ~BackdropPart() = default;

    // Draws the parts, in the control's own coordinates, as its paint would draw them first.
    virtual void paintBackdropPart (juce::Graphics&) = 0;
};

// A caption, which seldom changes once set up. A direct child of the panel hands itself
// to the backdrop; inside a BackdropPart control, ahead of every other child, the control
// hands it over (paintLeadingCaptions). Either way it leaves its own paint out while the
// backdrop holds it, and a new text, colour or enablement (a disabled caption is drawn
// dimmed) has the backdrop drawn again.
class CaptionLabel : public juce::Label, public BackdropPart
{
public:
    void paintBackdropPart (juce::Graphics&) override;
    void enablementChanged() override;
    void colourChanged() override;

    // Draws the control's captions that come before its other children, with the clip
    // and origin their own paints would have.
    static void paintLeadingCaptions (juce::Graphics&, juce::Component& control);

protected:
    void paint (juce::Graphics&) override;
    void textWasChanged() override;

private:
    bool isLeadingCaption() const;
    void lookChanged();
};
} // namespace orrelin
