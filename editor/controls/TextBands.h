#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <initializer_list>
#include <utility>

namespace orrelin
{
// Lays out a control's text bands: the caption across the top and the readouts across
// the bottom, the first given lowest, each as tall as asked or as what is left. Returns
// the area left between them.
juce::Rectangle<int> layOutTextBands (juce::Rectangle<int> area, juce::Label& caption, int captionHeight,
                                      std::initializer_list<std::pair<juce::Label*, int>> readoutsFromTheBottom);
} // namespace orrelin
