// The look-and-feel's focus marks on buttons and drop-downs, and its dialogs.

#include "editor/TalvenorLookAndFeel.h"

#include "editor/FocusMark.h"
#include "editor/Fonts.h"
#include "editor/Palette.h"

namespace orrelin
{
using TalvenorLookAndFeel = OrrelinAudioProcessorEditor::TalvenorLookAndFeel;

namespace
{
using juce::Colour;

// The icon's outline with its character cut out of it, as an alert draws it.
juce::Path alertIcon (juce::MessageBoxIconType type, juce::Rectangle<float> area)
{
    juce::Path icon;
    if (type == juce::MessageBoxIconType::WarningIcon)
        icon.addTriangle ({ area.getCentreX(), area.getY() }, area.getBottomRight(), area.getBottomLeft());
    else
        icon.addEllipse (area);
    // The corners are rounded before the glyph is added, so only the triangle or circle gets
    // rounded, never the character.
    icon = icon.createPathWithRoundedCorners (4.0f);

    // A warning gets '!', an info icon 'i', and every other type '?'.
    const auto character = type == juce::MessageBoxIconType::WarningIcon ? '!'
                           : type == juce::MessageBoxIconType::InfoIcon  ? 'i'
                                                                         : '?';
    juce::GlyphArrangement glyph;
    // The character is 70% of the icon's height. In the triangle it is pushed down by 15% of the
    // height, toward the wide base; for a 52 px icon that is a 36.4 px glyph lowered 7.8 px.
    glyph.addFittedText (sansFont (area.getHeight() * 0.7f, juce::Font::bold), juce::String::charToString (character),
                         area.getX(), area.getY() + (type == juce::MessageBoxIconType::WarningIcon ? area.getHeight() * 0.15f : 0.0f),
                         area.getWidth(), area.getHeight(), juce::Justification::centred, 1);
    glyph.createPath (icon);
    // Even-odd filling makes the glyph, which lies inside the outline, a hole, so the character
    // shows through in the dialog's background colour.
    icon.setUsingNonZeroWinding (false);
    return icon;
}

Colour alertIconColour (juce::MessageBoxIconType type)
{
    return Colour (type == juce::MessageBoxIconType::WarningIcon ? palette::orange : palette::cyanDeep);
}

// Shared by the dialog's fill and its outline so the two corners match.
constexpr float alertCorner = 6.0f;
} // namespace

void TalvenorLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                                                bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    juce::LookAndFeel_V4::drawButtonBackground (g, button, backgroundColour, shouldDrawButtonAsHighlighted,
                                                shouldDrawButtonAsDown);
    // false: the mark shows only when the button itself holds the focus.
    if (button.hasKeyboardFocus (false))
        drawFocusMark (g, button.getLocalBounds().toFloat(), 6.0f);
}

void TalvenorLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool isButtonDown, int buttonX,
                                        int buttonY, int buttonW, int buttonH, juce::ComboBox& box)
{
    juce::LookAndFeel_V4::drawComboBox (g, width, height, isButtonDown, buttonX, buttonY, buttonW, buttonH, box);
    // true: the mark also shows when a child of the box, such as its editable text, holds the
    // focus.
    if (box.hasKeyboardFocus (true))
        drawFocusMark (g, juce::Rectangle<int> (width, height).toFloat(), 3.0f);
}

juce::Rectangle<float> TalvenorLookAndFeel::alertIconArea (juce::Rectangle<int> windowBounds, int buttonHeight)
{
    // Left of the text, which JUCE sets 80 pixels in for a window with an icon, and
    // above the buttons, which stand on the bottom twentieth.
    constexpr float left = 14.0f, top = 18.0f, largest = 52.0f, gapAboveButtons = 8.0f;
    // Window 300 high, buttons 28 high: buttonsTop is 285 − 28 = 257, and 257 − 8 − 18 = 231 is
    // clamped to 52. In a window 100 high the icon gets 67 − 26 = 41 px; it is 0 when there is no
    // room.
    const auto buttonsTop = (float) windowBounds.getHeight() * 0.95f - (float) buttonHeight;
    const auto side = juce::jlimit (0.0f, largest, buttonsTop - gapAboveButtons - top);
    return { left, top, side, side };
}

void TalvenorLookAndFeel::drawAlertBox (juce::Graphics& g, juce::AlertWindow& alert, const juce::Rectangle<int>&,
                                        juce::TextLayout& textLayout)
{
    const auto frame = alert.getLocalBounds().toFloat();
    g.setColour (alert.findColour (juce::AlertWindow::backgroundColourId));
    g.fillRoundedRectangle (frame, alertCorner);
    g.setColour (alert.findColour (juce::AlertWindow::outlineColourId));
    // Reduced by 1 so the 2 px stroke stays wholly inside the window.
    g.drawRoundedRectangle (frame.reduced (1.0f), alertCorner, 2.0f);

    int textLeft = 0;
    if (const auto type = alert.getAlertType(); type != juce::MessageBoxIconType::NoIcon)
    {
        g.setColour (alertIconColour (type));
        g.fillPath (alertIcon (type, alertIconArea (alert.getLocalBounds(), getAlertWindowButtonHeight())));
        // Matches the 80 px indent JUCE gives the text when there is an icon; without one the text
        // starts at 0.
        textLeft = 80;
    }

    const auto buttonRow = getAlertWindowButtonHeight() + 20;
    // The text starts 30 px down, and its height leaves out the button row plus 20 px.
    textLayout.draw (g, juce::Rectangle<int> (textLeft, 30, alert.getWidth(), alert.getHeight() - buttonRow).toFloat());
}

juce::Font TalvenorLookAndFeel::getAlertWindowTitleFont()
{
    return sansFont (17.0f, juce::Font::bold);
}

juce::Font TalvenorLookAndFeel::getAlertWindowMessageFont()
{
    return sansFont (14.0f);
}

juce::Font TalvenorLookAndFeel::getAlertWindowFont()
{
    return sansFont (13.0f);
}

// JUCE draws no outline round a dialog's text field; here it gets one, lit while it has the keys.
void TalvenorLookAndFeel::drawTextEditorOutline (juce::Graphics& g, int width, int height, juce::TextEditor& field)
{
    // A text field anywhere but directly in a dialog keeps JUCE's own outline.
    if (dynamic_cast<juce::AlertWindow*> (field.getParentComponent()) == nullptr)
    {
        juce::LookAndFeel_V4::drawTextEditorOutline (g, width, height, field);
        return;
    }

    const auto focused = field.hasKeyboardFocus (true);
    g.setColour (field.findColour (focused ? juce::TextEditor::focusedOutlineColourId : juce::TextEditor::outlineColourId));
    // The focused outline is 2 px wide, the unfocused one 1 px.
    g.drawRect (0, 0, width, height, focused ? 2 : 1);
}
} // namespace orrelin
