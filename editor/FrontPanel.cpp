#include "editor/FrontPanel.h"

#include "editor/PictureCache.h"

#include <algorithm>

namespace orrelin
{
FrontPanel::FrontPanel()
{
    setOpaque (true);
    // A press on the bare panel goes to the editor, as it would without the panel.
    setInterceptsMouseClicks (false, true);
    setCachedComponentImage (new PictureCache (*this, [this] (juce::Graphics& g) { paintBackdrop (g); }));
}

void FrontPanel::setStatus (const StatusDisplay& next)
{
    const auto areas = statusAreas (getWidth(), getHeight());
    if (next.signal != status.signal)
        repaint (areas.signalLamp);
    if (next.limit != status.limit)
        repaint (areas.limitLamp);
    if (next.ratio != status.ratio || next.envelope != status.envelope)
        repaint (areas.readouts);
    if (next.envelope != status.envelope)
        repaint (areas.envelopeTracker);
    status = next;
}

bool FrontPanel::isOverBackdrop() const
{
    const auto* picture = dynamic_cast<PictureCache*> (getCachedComponentImage());
    return picture != nullptr && picture->isOverBackdrop();
}

bool FrontPanel::backdropHolds (const juce::Component& control)
{
    const auto* panel = dynamic_cast<const FrontPanel*> (control.getParentComponent());
    return panel != nullptr && panel->isOverBackdrop()
           && std::find (panel->partsInBackdrop.begin(), panel->partsInBackdrop.end(), &control)
                  != panel->partsInBackdrop.end();
}

void FrontPanel::backdropPartChanged (const juce::Component& control)
{
    if (auto* panel = dynamic_cast<FrontPanel*> (control.getParentComponent()))
        panel->drawBackdropAgain();
}

void FrontPanel::setTempoFieldShown (bool shown)
{
    if (shown == tempoFieldShown)
        return;
    tempoFieldShown = shown;
    drawBackdropAgain();
}

void FrontPanel::paint (juce::Graphics& g)
{
    if (! isOverBackdrop())
        paintEditorBackdrop (g, getWidth(), getHeight(), tempoFieldShown);
    paintStatusStrip (g, getWidth(), getHeight(), status);
}

// Each part is drawn with the clip and origin its control's own paint would have.
void FrontPanel::paintBackdrop (juce::Graphics& g)
{
    paintEditorBackdrop (g, getWidth(), getHeight(), tempoFieldShown);

    partsInBackdrop.clear();
    for (auto* child : getChildren())
    {
        auto* part = dynamic_cast<BackdropPart*> (child);
        if (part == nullptr || ! standsAlone (*child))
            continue;

        const juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (child->getBounds());
        g.setOrigin (child->getPosition());
        part->paintBackdropPart (g);
        partsInBackdrop.push_back (child);
    }
}

// A part drawn into the backdrop comes before the status strip and every other control
// instead of after them: that changes no pixel only where none of them is drawn. A
// control with opaque or moved children would be clipped differently by JUCE.
bool FrontPanel::standsAlone (const juce::Component& control) const
{
    if (! control.isVisible() || control.getAlpha() < 1.0f || control.isTransformed())
        return false;

    const auto bounds = control.getBounds();
    for (const auto* other : getChildren())
        if (other != &control && other->isVisible() && other->getBounds().intersects (bounds))
            return false;

    for (const auto* child : control.getChildren())
        if (child->isVisible() && (child->isOpaque() || child->isTransformed()))
            return false;

    const auto areas = statusAreas (getWidth(), getHeight());
    return ! (bounds.intersects (areas.signalLamp) || bounds.intersects (areas.limitLamp)
              || bounds.intersects (areas.readouts) || bounds.intersects (areas.envelopeTracker));
}

void FrontPanel::drawBackdropAgain()
{
    if (auto* picture = dynamic_cast<PictureCache*> (getCachedComponentImage()))
        picture->invalidateBackdrop();
}

// Which controls there are and where they stand decides what the backdrop holds.
void FrontPanel::childBoundsChanged (juce::Component*)
{
    drawBackdropAgain();
}

void FrontPanel::childrenChanged()
{
    drawBackdropAgain();
}

// The panel is no group of its own: screen readers see the controls as the editor's.
std::unique_ptr<juce::AccessibilityHandler> FrontPanel::createAccessibilityHandler()
{
    return createIgnoredAccessibilityHandler (*this);
}
} // namespace orrelin
