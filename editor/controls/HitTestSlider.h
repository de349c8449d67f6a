#pragma once

// A nested class can be defined outside the class it belongs to only once that class is
// complete: that alone is why the editor's header comes in here.
#include "editor/OrrelinAudioProcessorEditor.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <optional>

namespace orrelin
{
// A slider that takes the mouse only where its hit-test function says so, so that
// sliders stacked on one square each answer to their own ring or disc.
class OrrelinAudioProcessorEditor::HitTestSlider : public juce::Slider
{
public:
    using HitTestFunction = std::function<bool (int x, int y)>;

    using juce::Slider::Slider;

    // Points at a distance d <= radius from centre.
    static HitTestFunction discArea (juce::Point<float> centre, float radius);
    // Points at a distance innerRadius < d <= outerRadius from centre.
    static HitTestFunction ringArea (juce::Point<float> centre, float innerRadius, float outerRadius);

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    bool hitTest (int x, int y) override;
    void parentHierarchyChanged() override;
    void lookAndFeelChanged() override;
    void setTooltip (const juce::String& newTooltip) override;

    // The editable box that shows the value; null without a text box.
    juce::Label* valueBox() const;

    // While the text is not empty, the value box shows it, read-only, in place of the
    // value: for a knob that something else overrules.
    void showInPlaceOfValue (const juce::String& text);
    juce::String getTextFromValue (double value) override;

    // Reads the value box's text as readTypedValue does, in the parameter's unit; text
    // that reads as no number keeps the current value. Call after the attachment exists.
    void readTypedValuesIn (const juce::String& unit);

    // Fine and keyboard control: a drag with shift held moves ten times finer; when
    // focused, the arrow keys step by one step of a stepped parameter or a hundredth
    // of the range, Page Up and Page Down ten times that, Home and End to the ends.
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void focusGained (FocusChangeType) override;
    void focusLost (FocusChangeType) override;

    void mouseUp (const juce::MouseEvent&) override;

    // The right-click menu: back to the default, type a value, copy and paste it. Its
    // changes go to the parameter as one gesture each, so undo and the host see them.
    // Also reads typed and pasted text as readTypedValuesIn does. Call after the attachment.
    enum ValueMenuItem { resetItem = 1, typeItem, copyItem, pasteItem };
    void offerValueMenu (juce::AudioProcessorValueTreeState& state, const juce::String& paramId);
    juce::PopupMenu buildValueMenu();
    void chooseFromValueMenu (int itemId);
    // What copy puts on the clipboard ("145.0 ms") and what paste does with a text: text
    // that reads as no value in the parameter's unit changes nothing.
    juce::String copiedText();
    void pasteText (const juce::String& text);

    static constexpr float fineDragFactor = 0.1f;
    // The value a key moves to from `value`, or nothing for a key that is not ours.
    std::optional<double> valueAfterKey (const juce::KeyPress&, double value);

    HitTestFunction hitTestFunction;

private:
    void repaintWithParent();
    void showValueMenu();
    void askForTypedValue();
    void setThroughParameter (double value);

    juce::RangedAudioParameter* menuParameter = nullptr;
    bool pressOpenedMenu = false;

    // Where the drag would be without shift's slowing: what JUCE's drag is fed.
    juce::Point<float> dragPosition, lastMousePosition;
    // The look-and-feel the value box was last built with. JUCE builds the box when
    // the text-box style is set, usually before the slider has a parent whose
    // look-and-feel it would inherit, and builds it again only on a look-and-feel change.
    const juce::LookAndFeel* valueBoxLookAndFeel = nullptr;
    juce::String textInPlaceOfValue;
};
} // namespace orrelin
