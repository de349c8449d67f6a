// The editor's zoom: chosen from a menu on the bare panel (or the standalone's
// Options), kept in the processor, and shown by scaling the panel as a whole.

#include "editor/OrrelinAudioProcessorEditor.h"

namespace orrelin
{
juce::Point<int> OrrelinAudioProcessorEditor::panelSize() const
{
    return { zoom.panelLength (getWidth()), zoom.panelLength (getHeight()) };
}

// The panel keeps its size across a new zoom, brought to the new zoom's whole steps;
// the screen may still make it smaller.
void OrrelinAudioProcessorEditor::followZoom()
{
    const EditorZoom wanted { audioProcessor.getZoomPercent() };
    if (wanted.percent == zoom.percent)
        return;

    const auto size = wanted.wholeSteps (panelSize());
    zoom = wanted;
    zoomedLimits.setZoom (zoom);
    screenFit.limitsChanged();
    setBoundsConstrained ({ getX(), getY(), zoom.editorLength (size.x), zoom.editorLength (size.y) });
    resized(); // the same editor size can still hold the panel at another zoom
}

// A right-click on the panel where no control is: the controls keep their own menus.
void OrrelinAudioProcessorEditor::mouseDown (const juce::MouseEvent& event)
{
    if (event.mods.isPopupMenu())
        showZoomMenu();
}

void OrrelinAudioProcessorEditor::showZoomMenu()
{
    juce::PopupMenu menu;
    menu.addSubMenu ("Zoom", zoomMenu (zoom.percent));
    menu.showMenuAsync (juce::PopupMenu::Options().withMousePosition(),
                        [safeThis = juce::Component::SafePointer<OrrelinAudioProcessorEditor> (this)] (int percent)
                        {
                            if (safeThis == nullptr || percent == 0)
                                return;
                            safeThis->audioProcessor.setZoomPercent (percent);
                            safeThis->followZoom();
                        });
}
} // namespace orrelin
