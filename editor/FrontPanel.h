#pragma once

#include "editor/EditorBackground.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace orrelin
{
// The face of the editor, on which every control sits: it paints the background and
// the status strip, and keeps its whole picture, controls included, from one paint to
// the next (see PictureCache), so that a frame draws again only what moved. The
// backdrop under the status strip is kept as a picture of its own.
class FrontPanel : public juce::Component
{
public:
    FrontPanel();

    // New engine values for the status strip; only the parts that show a changed value
    // are repainted.
    void setStatus (const StatusDisplay& newStatus);
    const StatusDisplay& getStatus() const noexcept { return status; }

    void paint (juce::Graphics&) override;

private:
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    StatusDisplay status;
};
} // namespace orrelin
