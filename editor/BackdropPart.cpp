/*
 * Captions drawn either by themselves or by the panel's backdrop, never both. paint leaves a
 * caption out when the backdrop holds it, either directly or through a parent control that holds
 * it as a leading caption. The backdrop draws it through paintBackdropPart, and a control draws
 * its leading captions there with paintLeadingCaptions. Any change to text, colour or enablement
 * tells FrontPanel to redraw the backdrop for both the caption and its parent.
 */
#include "editor/BackdropPart.h"

#include "editor/FrontPanel.h"

namespace orrelin
{
// Walks the siblings in order and stops at the first child that is either this label or not a
// caption. For children [caption A, caption B, slider, caption C], A and B are leading and C is
// not.
bool CaptionLabel::isLeadingCaption() const
{
    if (const auto* control = getParentComponent())
        for (const auto* child : control->getChildren())
            if (child == this || dynamic_cast<const CaptionLabel*> (child) == nullptr)
                return child == this;
    return false;
}

void CaptionLabel::paint (juce::Graphics& g)
{
    const auto* control = getParentComponent();
    const auto heldByControl = control != nullptr && isLeadingCaption() && FrontPanel::backdropHolds (*control);
    if (! heldByControl && ! FrontPanel::backdropHolds (*this))
        juce::Label::paint (g);
}

void CaptionLabel::paintBackdropPart (juce::Graphics& g)
{
    juce::Label::paint (g);
}

void CaptionLabel::enablementChanged()
{
    juce::Label::enablementChanged();
    lookChanged();
}

void CaptionLabel::colourChanged()
{
    juce::Label::colourChanged();
    lookChanged();
}

void CaptionLabel::textWasChanged()
{
    lookChanged();
}

// Both are reported because either one may be the part the backdrop holds: the caption itself, or
// the control that draws it as a leading caption.
void CaptionLabel::lookChanged()
{
    FrontPanel::backdropPartChanged (*this);
    if (const auto* control = getParentComponent())
        FrontPanel::backdropPartChanged (*control);
}

void CaptionLabel::paintLeadingCaptions (juce::Graphics& g, juce::Component& control)
{
    for (auto* child : control.getChildren())
    {
        // Stops at the first child that is not a caption, matching isLeadingCaption. An invisible
        // caption is skipped but does not end the run.
        auto* caption = dynamic_cast<CaptionLabel*> (child);
        if (caption == nullptr)
            return;
        if (! caption->isVisible())
            continue;

        const juce::Graphics::ScopedSaveState state (g);
        if (g.reduceClipRegion (caption->getBounds()))
        {
            g.setOrigin (caption->getPosition());
            caption->paintBackdropPart (g);
        }
    }
}
} // namespace orrelin
