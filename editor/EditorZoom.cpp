/*
 * Works out the editor's sizes at a zoom percent and keeps every resize on them. EditorZoom turns
 * panel lengths into editor lengths and back, and gives the step sizes that make the two line up
 * on whole pixels. ZoomedLimits takes a zoom through setZoom and sets its limits to the panel
 * limits times the zoom. After the base constrainer has clamped a drag or a host's request, it
 * trims each length down to a whole editor step. zoomMenu lists the processor's zoom percents for
 * the popup.
 */
#include "editor/EditorZoom.h"

#include "editor/EditorSize.h"
#include "processor/OrrelinAudioProcessor.h"

#include <algorithm>
#include <numeric>

namespace orrelin
{
juce::AffineTransform EditorZoom::transform() const noexcept
{
    // At 100 percent the identity transform is returned directly, so the panel is drawn without a
    // scale.
    return percent == 100 ? juce::AffineTransform() : juce::AffineTransform::scale (scale());
}

int EditorZoom::editorStep() const noexcept
{
    // The reduced fraction percent/100 gives the step. At 150: gcd(150, 100) = 50, so 3 editor
    // pixels show 2 panel pixels. At 125: gcd = 25, so 5 editor pixels show 4 panel pixels.
    return percent / std::gcd (percent, 100);
}

int EditorZoom::panelStep() const noexcept
{
    // This is the denominator of the same reduced fraction: 2 at 150 and 4 at 125.
    return 100 / std::gcd (percent, 100);
}

juce::Point<int> EditorZoom::wholeSteps (juce::Point<int> panelSize) const noexcept
{
    // A length is rounded down to a multiple of the panel step, then floored at the smallest panel
    // length. At 150 (step 2), 1281 becomes 1280.
    const auto down = [step = panelStep()] (int length, int smallest) { return std::max (length - length % step, smallest); };
    return { down (panelSize.x, editorSize::minimumWidth), down (panelSize.y, editorSize::minimumHeight) };
}

juce::PopupMenu zoomMenu (int currentPercent)
{
    juce::PopupMenu menu;
    // Each item's id is its percent, so the menu result can be passed straight to setZoomPercent.
    // An id of 0 means the menu was dismissed.
    for (const auto percent : OrrelinAudioProcessor::zoomPercents)
        menu.addItem (percent, juce::String (percent) + " %", true, percent == currentPercent);
    return menu;
}

ZoomedLimits::ZoomedLimits()
{
    // The member starts at 100, so a new constrainer holds the panel's own limits until setZoom is
    // given another zoom.
    setZoom (zoom);
}

void ZoomedLimits::setZoom (EditorZoom newZoom)
{
    zoom = newZoom;
    // The limits are in editor pixels. At 150 the width may range from 1530 to 2880 and the height
    // from 750 to 1440.
    setSizeLimits (zoom.editorLength (editorSize::minimumWidth), zoom.editorLength (editorSize::minimumHeight),
                   zoom.editorLength (editorSize::maximumWidth), zoom.editorLength (editorSize::maximumHeight));
}

// Within the limits, a length is brought down to a whole step, from the edge being dragged.
void ZoomedLimits::checkBounds (juce::Rectangle<int>& bounds, const juce::Rectangle<int>& previousBounds,
                                const juce::Rectangle<int>& limits, bool isStretchingTop, bool isStretchingLeft,
                                bool isStretchingBottom, bool isStretchingRight)
{
    // The base class first applies the min/max and any screen limits. The trimming below works on
    // its result.
    juce::ComponentBoundsConstrainer::checkBounds (bounds, previousBounds, limits, isStretchingTop, isStretchingLeft,
                                                   isStretchingBottom, isStretchingRight);
    const auto step = zoom.editorStep();
    // With step 3, a width of 1535 becomes 1533. The floor keeps the trimmed length from dropping
    // under the zoomed minimum.
    const auto width = std::max (bounds.getWidth() - bounds.getWidth() % step, getMinimumWidth());
    const auto height = std::max (bounds.getHeight() - bounds.getHeight() % step, getMinimumHeight());

    // The edge that is not dragged stays put. Dragging the left edge keeps the right one fixed and
    // moves the left by the trimmed amount.
    if (isStretchingLeft)
        bounds.setLeft (bounds.getRight() - width);
    else
        bounds.setWidth (width);
    if (isStretchingTop)
        bounds.setTop (bounds.getBottom() - height);
    else
        bounds.setHeight (height);
}
} // namespace orrelin
