/*
 * Cuts a control's area into a caption strip on top and readout strips from the bottom up.
 */
#include "editor/controls/TextBands.h"

namespace orrelin
{
juce::Rectangle<int> layOutTextBands (juce::Rectangle<int> area, juce::Label& caption, int captionHeight,
                                      std::initializer_list<std::pair<juce::Label*, int>> readoutsFromTheBottom)
{
    caption.setBounds (area.removeFromTop (captionHeight));
    // Each removal shrinks area, so earlier pairs sit lower.
    for (const auto& [readout, height] : readoutsFromTheBottom)
        readout->setBounds (area.removeFromBottom (height));
    return area;
}
} // namespace orrelin
