/*
 * Draws the keyboard-focus ring in the palette's light cyan.
 */
#include "editor/FocusMark.h"

#include "editor/Palette.h"

namespace orrelin
{
void drawFocusMark (juce::Graphics& g, juce::Rectangle<float> area, float cornerSize)
{
    g.setColour (juce::Colour (palette::cyanLight));
    // The rectangle is inset by half the stroke, so the whole stroke lies inside area.
    g.drawRoundedRectangle (area.reduced (focusMarkThickness / 2.0f), cornerSize, focusMarkThickness);
}
} // namespace orrelin
