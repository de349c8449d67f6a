#pragma once

#include "editor/EditorBackground.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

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

// The face of the editor, on which every control sits: it paints the background and
// the status strip, and keeps its whole picture, controls included, from one paint to
// the next (see PictureCache), so that a frame draws again only what moved. The
// backdrop under the status strip and the controls is kept as a picture of its own.
class FrontPanel : public juce::Component
{
public:
    FrontPanel();

    // New engine values for the status strip; only the parts that show a changed value
    // are repainted.
    void setStatus (const StatusDisplay& newStatus);
    const StatusDisplay& getStatus() const noexcept { return status; }

    // Whether the control is being drawn over a backdrop that already holds its parts.
    static bool backdropHolds (const juce::Component& control);

    // A control on the panel changed what its parts look like, or whether it stands
    // apart enough to keep them in the backdrop: the backdrop is drawn again.
    static void backdropPartChanged (const juce::Component& control);

    void paint (juce::Graphics&) override;
    void childBoundsChanged (juce::Component*) override;
    void childrenChanged() override;

private:
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    bool isOverBackdrop() const;
    void drawBackdropAgain();
    void paintBackdrop (juce::Graphics&);
    bool standsAlone (const juce::Component& control) const;

    StatusDisplay status;
    std::vector<const juce::Component*> partsInBackdrop;
};
} // namespace orrelin
