/*
 * Draws two routing boxes, parallel and cross, and turns clicks, arrow keys and Space or Return
 * into the state of a hidden toggle that is attached to the routing parameter. resized places the
 * boxes. paint reads the toggle to light one box with a glow that pulses with the frame clock the
 * editor sets, and setFrameClock repaints only the area round the lit box. Mouse moves set hover
 * flags that recolour the idle box, and keyboard focus adds a mark round both boxes.
 */
#include "editor/controls/CrossFeedbackWidget.h"

#include "editor/FocusMark.h"
#include "editor/Fonts.h"
#include "editor/FrontPanel.h"
#include "editor/Palette.h"
#include "editor/WrappedPhase.h"

#include <algorithm>
#include <cmath>

namespace orrelin
{
using CrossFeedbackWidget = OrrelinAudioProcessorEditor::CrossFeedbackWidget;

namespace
{
using juce::Colour;

constexpr float boxGap = 14.0f;
constexpr float smallestBox = 44.0f;
constexpr float largestBox = 74.0f;

// How far the glow reaches out from the box at full pulse: its stroke is as wide as it
// stands off the box, 2 x pulse + 1.5 pixels.
constexpr float widestGlow = 3.5f;

struct GlyphStyle
{
    Colour colour;
    float halfLength, thickness;
};

// The chosen routing: an orange glow whose width, colour and opacity breathe with the pulse.
GlyphStyle paintActiveBox (juce::Graphics& g, juce::Rectangle<float> box, float pulse)
{
    // The stroke is centred on a rectangle grown by half its width, so its inner edge meets the
    // box and its outer edge lies glowWidth away. Pulse 0 gives 1.5 pixels and pulse 1 gives 3.5,
    // which is widestGlow.
    const auto glowWidth = 2.0f * pulse + 1.5f;
    g.setColour (Colour (palette::ember).interpolatedWith (Colour (palette::rust), 0.7f * pulse).withAlpha (0.12f * pulse + 0.16f));
    g.drawRoundedRectangle (box.expanded (glowWidth / 2.0f), 7.0f, glowWidth);

    const auto litCorner = Colour (palette::ember).interpolatedWith (Colour (0xff662507), 0.5f * pulse);
    g.setGradientFill (juce::ColourGradient (litCorner, box.getTopLeft(), Colour (0xff170802), box.getBottomRight(), false));
    g.fillRoundedRectangle (box, 6.0f);

    g.setColour (Colour (0xff9a3412).interpolatedWith (Colour (palette::orange), 0.6f * pulse));
    g.drawRoundedRectangle (box, 6.0f, 1.4f);

    // The glyph scales with the box; a 74-pixel box gets arms 18.5 pixels long on each side of the
    // centre.
    return { Colour (0xfffef3c7), 0.25f * box.getWidth(), 3.2f };
}

GlyphStyle paintIdleBox (juce::Graphics& g, juce::Rectangle<float> box, bool hover)
{
    g.setColour (Colour (hover ? 0xff170f22 : palette::knobShade));
    g.fillRoundedRectangle (box, 6.0f);
    g.setColour (Colour (hover ? 0xff583585 : 0xff322146));
    g.drawRoundedRectangle (box, 6.0f, 1.2f);

    return { Colour (hover ? 0xff8b5cf6 : 0xff504262), 0.23f * box.getWidth(), 2.2f };
}

void drawEqualsGlyph (juce::Graphics& g, juce::Rectangle<float> box, const GlyphStyle& style)
{
    const auto c = box.getCentre();
    // The two bars sit 12 percent of the box height above and below the centre.
    const auto offset = 0.12f * box.getHeight();
    g.setColour (style.colour);
    for (const auto y : { c.y - offset, c.y + offset })
        g.drawLine (c.x - style.halfLength, y, c.x + style.halfLength, y, style.thickness);
}

void drawCrossGlyph (juce::Graphics& g, juce::Rectangle<float> box, const GlyphStyle& style)
{
    const auto c = box.getCentre();
    // The same half-length on both axes keeps both strokes at 45 degrees.
    const auto h = style.halfLength;
    g.setColour (style.colour);
    g.drawLine (c.x - h, c.y - h, c.x + h, c.y + h, style.thickness);
    g.drawLine (c.x - h, c.y + h, c.x + h, c.y - h, style.thickness);
}
} // namespace

CrossFeedbackWidget::CrossFeedbackWidget (juce::AudioProcessorValueTreeState& state, const juce::String& paramId)
{
    // The toggle only carries the parameter; the widget draws and clicks for it.
    addAndMakeVisible (routingToggle);
    // The toggle is a hidden child, so it never draws itself or takes clicks, but the attachment
    // still has a button to drive.
    routingToggle.setVisible (false);
    attachment = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (state, paramId, routingToggle);
    routingToggle.onClick = [this] { repaint(); };
    setWantsKeyboardFocus (true);

    setTooltip ("Stereo Feedback Routing: Parallel (=) keeps left/right echoes separate. Cross (X) bounces "
                "repeats back and forth in ping-pong stereo.");
}

float CrossFeedbackWidget::pulseAt (double milliseconds) noexcept
{
    // 0.0035 radians per millisecond gives one breath about every 1.8 seconds; the pulse runs from
    // 0 to 1.
    return 0.5f + 0.5f * std::sin (wrappedPhase (0.0035 * milliseconds));
}

void CrossFeedbackWidget::setFrameClock (double milliseconds)
{
    frameClockMs = milliseconds;
    // Only the chosen box breathes; one pixel more for the glow's antialiased edge.
    const auto active = routingToggle.getToggleState() ? crossBox : parallelBox;
    // Only the active box's glow area is invalidated each frame, not the whole widget.
    repaint (active.expanded (widestGlow + 1.0f).getSmallestIntegerContainer());
}

void CrossFeedbackWidget::resized()
{
    const auto width = (float) getWidth();
    const auto height = (float) getHeight();

    const auto captionHeight = std::min (height, 20.0f);
    const auto areaHeight = std::max (height - captionHeight - 8.0f, 0.0f);
    const auto areaWidth = std::max (width - 8.0f, 0.0f);

    // Two boxes side by side need 20 pixels of width besides the gap, and 10 pixels of height.
    // Example: 200 x 120 gives a caption of 20, an area of 192 x 92, and fitted = min(82, 86) =
    // 82.
    const auto fitted = std::min (areaHeight - 10.0f, (areaWidth - 20.0f) / 2.0f);
    // In that example, side is capped at 74. Below 44 the box stays at 44 even if the boxes then
    // overflow the area.
    const auto side = fitted < smallestBox ? smallestBox : std::min (fitted, largestBox);

    // The two boxes and the gap are centred together. Example: 96 + 4 - (148 + 14) / 2 = 19, and y
    // = 20 + 4 + 46 - 37 = 33.
    const auto x = areaWidth / 2.0f + 4.0f - (2.0f * side + boxGap) / 2.0f;
    const auto y = captionHeight + 4.0f + areaHeight / 2.0f - side / 2.0f;

    parallelBox = { x, y, side, side };
    crossBox = { x + side + boxGap, y, side, side };
}

void CrossFeedbackWidget::mouseMove (const juce::MouseEvent& event)
{
    const auto overParallel = parallelBox.contains (event.position);
    const auto overCross = crossBox.contains (event.position);

    // A repaint happens only when the hover state of either box changes, not on every move.
    if (overParallel == hoverParallel && overCross == hoverCross)
        return;

    hoverParallel = overParallel;
    hoverCross = overCross;
    repaint();
}

void CrossFeedbackWidget::mouseExit (const juce::MouseEvent&)
{
    hoverParallel = false;
    hoverCross = false;
    repaint();
}

void CrossFeedbackWidget::mouseDown (const juce::MouseEvent& event)
{
    bool wantCross;

    // A press outside both boxes does nothing.
    if (parallelBox.contains (event.position))
        wantCross = false;
    else if (crossBox.contains (event.position))
        wantCross = true;
    else
        return;

    chooseRouting (wantCross);
}

void CrossFeedbackWidget::chooseRouting (bool cross)
{
    // Choosing the routing already in force returns early, so the parameter gets no redundant
    // notification.
    if (routingToggle.getToggleState() == cross)
        return;

    // The synchronous notification means the button's listeners, the parameter attachment among
    // them, hear of the change before this returns.
    routingToggle.setToggleState (cross, juce::sendNotificationSync);
    repaint();
}

bool CrossFeedbackWidget::keyPressed (const juce::KeyPress& key)
{
    // Left picks parallel and right picks cross; Space and Return flip the choice. Any other key
    // is passed on by returning false.
    if (key.isKeyCode (juce::KeyPress::leftKey) || key.isKeyCode (juce::KeyPress::rightKey))
        chooseRouting (key.isKeyCode (juce::KeyPress::rightKey));
    else if (key.isKeyCode (juce::KeyPress::spaceKey) || key.isKeyCode (juce::KeyPress::returnKey))
        chooseRouting (! routingToggle.getToggleState());
    else
        return false;
    return true;
}

void CrossFeedbackWidget::focusGained (FocusChangeType)
{
    // The focus mark appears or disappears with the focus, so the widget repaints.
    repaint();
}

void CrossFeedbackWidget::focusLost (FocusChangeType)
{
    repaint();
}

void CrossFeedbackWidget::paintBackdropPart (juce::Graphics& g)
{
    const auto width = (float) getWidth();
    const auto height = (float) getHeight();
    // The caption band is at most 18 pixels high, and the panel fills what remains below it.
    const auto captionHeight = std::min (height, 18.0f);

    g.setColour (Colour (0xfff97316));
    g.setFont (sansFont (12.0f, juce::Font::bold));
    g.drawText ("FEEDBACK ROUTING", juce::Rectangle<float> (0.0f, 0.0f, width, captionHeight),
                juce::Justification::centred, true);

    const juce::Rectangle<float> panel (2.0f, captionHeight + 2.0f, std::max (width - 4.0f, 0.0f),
                                        std::max (height - captionHeight - 4.0f, 0.0f));
    g.setColour (Colour (palette::panelFill));
    g.fillRoundedRectangle (panel, 8.0f);
    g.setColour (Colour (0xff3b2054));
    g.drawRoundedRectangle (panel, 8.0f, 1.2f);
}

void CrossFeedbackWidget::paint (juce::Graphics& g)
{
    // The widget paints its own backdrop only when FrontPanel::backdropHolds reports that the
    // shared backdrop does not already hold it.
    if (! FrontPanel::backdropHolds (*this))
        paintBackdropPart (g);

    const auto cross = routingToggle.getToggleState();
    const auto pulse = pulseAt (frameClockMs);
    drawRoutingBox (g, parallelBox, ! cross, hoverParallel, Glyph::equals, pulse);
    drawRoutingBox (g, crossBox, cross, hoverCross, Glyph::cross, pulse);

    // Round both boxes, clear of the chosen one's widest glow.
    if (hasKeyboardFocus (false))
        drawFocusMark (g, parallelBox.getUnion (crossBox).expanded (widestGlow + 3.0f), 9.0f);
}

void CrossFeedbackWidget::drawRoutingBox (juce::Graphics& g, juce::Rectangle<float> box, bool active, bool hover,
                                          Glyph glyph, float pulse) const
{
    // The active box ignores hover; only the idle box changes with the mouse.
    const auto style = active ? paintActiveBox (g, box, pulse) : paintIdleBox (g, box, hover);

    if (glyph == Glyph::equals)
        drawEqualsGlyph (g, box, style);
    else
        drawCrossGlyph (g, box, style);
}
} // namespace orrelin
