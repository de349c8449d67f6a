// The right-click menu of every knob and ring.

#include "editor/controls/HitTestSlider.h"

#include "editor/TypedValue.h"

namespace orrelin
{
using HitTestSlider = OrrelinAudioProcessorEditor::HitTestSlider;

namespace
{
// The Set button's result code; the modal callback applies the typed text only for this code, so
// Cancel's 0 changes nothing.
constexpr int typedValueAccepted = 1;
}

void HitTestSlider::offerValueMenu (juce::AudioProcessorValueTreeState& state, const juce::String& paramId)
{
    // Kept for the menu's later calls; an unknown paramId leaves it null, which makes
    // buildValueMenu return an empty menu and chooseFromValueMenu do nothing.
    menuParameter = state.getParameter (paramId);
    readTypedValuesIn (menuParameter != nullptr ? menuParameter->getLabel() : juce::String());
}

juce::PopupMenu HitTestSlider::buildValueMenu()
{
    juce::PopupMenu menu;
    if (menuParameter == nullptr)
        return menu;
    // The default is moved out of normalised 0..1 into the parameter's own range, so it can be
    // shown as text and compared with the slider's value.
    const auto defaultValue = (double) menuParameter->convertFrom0to1 (menuParameter->getDefaultValue());
    const auto pasted = juce::SystemClipboard::getTextFromClipboard().trim();
    // Checked when the menu opens, so the paste item can be greyed out; pasteText checks again
    // when chosen, since the clipboard may change in between.
    const bool pasteReads = readTypedValue (pasted, menuParameter->getLabel()).has_value();

    menu.setLookAndFeel (&getLookAndFeel());
    // Greyed out when the slider already sits exactly on the default.
    menu.addItem (resetItem, "Reset to default (" + juce::Slider::getTextFromValue (defaultValue) + ")", getValue() != defaultValue);
    menu.addItem (typeItem, juce::String::fromUTF8 ("Type a value\xe2\x80\xa6"));
    menu.addItem (copyItem, "Copy value");
    // With 250 ms on the clipboard the item reads Paste "250 ms"; unreadable text leaves the
    // plain, disabled label.
    menu.addItem (pasteItem, pasteReads ? "Paste " + pasted.quoted() : juce::String ("Paste value"), pasteReads);
    return menu;
}

void HitTestSlider::showValueMenu()
{
    // The menu answers later, so the slider may be gone by then; the SafePointer turns that case
    // into nothing.
    buildValueMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this).withMousePosition(),
                                    [safeThis = juce::Component::SafePointer<HitTestSlider> (this)] (int itemId)
                                    {
                                        if (safeThis != nullptr)
                                            safeThis->chooseFromValueMenu (itemId);
                                    });
}

void HitTestSlider::chooseFromValueMenu (int itemId)
{
    // Every choice needs the parameter, and askForTypedValue uses it without checking.
    if (menuParameter == nullptr)
        return;
    switch (itemId)
    {
        case resetItem: setThroughParameter (menuParameter->convertFrom0to1 (menuParameter->getDefaultValue())); break;
        case typeItem: askForTypedValue(); break;
        case copyItem: juce::SystemClipboard::copyTextToClipboard (copiedText()); break;
        // The clipboard is read afresh here rather than reusing the text seen when the menu was
        // built.
        case pasteItem: pasteText (juce::SystemClipboard::getTextFromClipboard()); break;
        default: break;
    }
}

// The value as its box shows it, never what the box shows in its place, with the unit
// so that it still reads right pasted elsewhere.
juce::String HitTestSlider::copiedText()
{
    const auto unit = menuParameter != nullptr ? menuParameter->getLabel() : juce::String();
    const auto text = juce::Slider::getTextFromValue (getValue());
    // With unit "ms", "250" becomes "250 ms", while "250 ms" stays as it is; an empty unit leaves
    // the text alone.
    return unit.isEmpty() || text.endsWithIgnoreCase (unit) ? text : text + " " + unit;
}

void HitTestSlider::pasteText (const juce::String& text)
{
    // readTypedValue only decides whether the text is acceptable; the slider's own
    // getValueFromText gives the number that is set.
    if (menuParameter != nullptr && readTypedValue (text.trim(), menuParameter->getLabel()).has_value())
        setThroughParameter (getValueFromText (text.trim()));
}

// A knob types into its own value box; a ring, or a knob whose box shows something in
// place of its value, asks in a small window.
void HitTestSlider::askForTypedValue()
{
    if (auto* box = valueBox(); box != nullptr && box->isEditable())
    {
        showTextBox();
        return;
    }

    // The final true passed to enterModalState has the window deleted when dismissed, which is why
    // it is made with new and never freed here.
    auto* window = new juce::AlertWindow (menuParameter->getName (64), "A value in " + (menuParameter->getLabel().isEmpty() ? juce::String ("its own unit") : menuParameter->getLabel()) + ":",
                                          juce::MessageBoxIconType::NoIcon, this);
    // Prefilled with the current value and unit, as Copy value would give it.
    window->addTextEditor ("value", copiedText());
    window->addButton ("Set", typedValueAccepted, juce::KeyPress (juce::KeyPress::returnKey));
    window->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));
    window->enterModalState (true,
                             juce::ModalCallbackFunction::create ([window, safeThis = juce::Component::SafePointer<HitTestSlider> (this)] (int result)
                                                                  {
                                                                      // The slider may have been deleted while the window
                                                                      // was open, hence the SafePointer check.
                                                                      if (result == typedValueAccepted && safeThis != nullptr)
                                                                          safeThis->pasteText (window->getTextEditorContents ("value"));
                                                                  }),
                             true);
}

// One gesture around one change, as a host records an edit; nothing when it changes nothing.
void HitTestSlider::setThroughParameter (double value)
{
    // Compared in normalised form, so choosing Reset when already at the default sends the host
    // nothing.
    const auto normalised = menuParameter->convertTo0to1 ((float) value);
    if (normalised == menuParameter->getValue())
        return;
    menuParameter->beginChangeGesture();
    menuParameter->setValueNotifyingHost (normalised);
    menuParameter->endChangeGesture();
}
} // namespace orrelin
