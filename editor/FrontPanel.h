#pragma once

#include "editor/BackdropPart.h"
#include "editor/EditorBackground.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace orrelin
{
// The face of the editor, on which every control sits: it paints the background and
// the status strip, and is drawn part by part (see PictureCache), so that a frame draws
// again only what moved. The backdrop under the status strip and the controls is kept
// as a picture of its own.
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

    // Whether the tempo field shows, which the halo legend keeps clear of.
    void setTempoFieldShown (bool shown);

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
    bool tempoFieldShown = false;
    std::vector<const juce::Component*> partsInBackdrop;
};
} // namespace orrelin
