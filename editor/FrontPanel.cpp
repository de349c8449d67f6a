#include "editor/FrontPanel.h"

#include "editor/PictureCache.h"

namespace orrelin
{
FrontPanel::FrontPanel()
{
    setOpaque (true);
    // A press on the bare panel goes to the editor, as it would without the panel.
    setInterceptsMouseClicks (false, true);
    setCachedComponentImage (
        new PictureCache (*this, [this] (juce::Graphics& g) { paintEditorBackdrop (g, getWidth(), getHeight()); }));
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

void FrontPanel::paint (juce::Graphics& g)
{
    const auto* picture = dynamic_cast<PictureCache*> (getCachedComponentImage());
    if (picture == nullptr || ! picture->isOverBackdrop())
        paintEditorBackdrop (g, getWidth(), getHeight());
    paintStatusStrip (g, getWidth(), getHeight(), status);
}

// The panel is no group of its own: screen readers see the controls as the editor's.
std::unique_ptr<juce::AccessibilityHandler> FrontPanel::createAccessibilityHandler()
{
    return createIgnoredAccessibilityHandler (*this);
}
} // namespace orrelin
