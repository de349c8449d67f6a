#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace orrelin
{
// The musician's zoom. The panel keeps its own size, in the units every layout and
// picture of it is drawn in, and the editor shows it that many times larger: the
// editor's size is the panel's times the zoom.
struct EditorZoom
{
    int percent = 100;

    float scale() const noexcept { return (float) percent / 100.0f; }
    juce::AffineTransform transform() const noexcept;

    // The editor's length for a panel length that is a multiple of panelStep().
    int editorLength (int panelLength) const noexcept { return panelLength * percent / 100; }

    // The panel's length for an editor length, rounded up so that the panel covers the
    // editor even when a host forces a length between two steps.
    int panelLength (int editorLength) const noexcept { return (editorLength * 100 + percent - 1) / percent; }

    // The editor only takes lengths that are whole multiples of editorStep(), which show
    // a whole multiple of panelStep() panel pixels: the panel then ends on a pixel edge,
    // and its backdrop can be kept (see PictureCache).
    int editorStep() const noexcept;
    int panelStep() const noexcept;

    // The panel size, brought to whole steps (downwards, but never below the smallest panel).
    juce::Point<int> wholeSteps (juce::Point<int> panelSize) const noexcept;
};

// The zoom settings, each item's id its percent, the current one ticked: the editor's
// menu and the standalone's Options show the same.
juce::PopupMenu zoomMenu (int currentPercent);

// The editor's resize limits at a zoom: the panel's limits (EditorSize.h) times the
// zoom, in whole steps of the zoom. Hosts and the resize corner both go through it.
class ZoomedLimits : public juce::ComponentBoundsConstrainer
{
public:
    ZoomedLimits();

    // The limits at this zoom, the largest ones again before the screen narrows them.
    void setZoom (EditorZoom zoom);

    void checkBounds (juce::Rectangle<int>& bounds, const juce::Rectangle<int>& previousBounds,
                      const juce::Rectangle<int>& limits, bool isStretchingTop, bool isStretchingLeft,
                      bool isStretchingBottom, bool isStretchingRight) override;

private:
    EditorZoom zoom;
};
} // namespace orrelin
