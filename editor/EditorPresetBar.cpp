// The editor's preset bar and remembered size: what ties the window
// to the processor's preset session.

#include "editor/OrrelinAudioProcessorEditor.h"

#include "editor/EditorSize.h"

namespace orrelin
{
namespace
{
// Shown after the name while the sound differs from the program or preset.
const juce::String modifiedMark = " *";
} // namespace

void OrrelinAudioProcessorEditor::buildPresetBar()
{
    const auto& presets = OrrelinAudioProcessor::getFactoryPresets();
    for (size_t i = 0; i < presets.size(); ++i)
        if (presets[i].name.isNotEmpty())
            presetBox.addItem (presets[i].name, (int) i + 1);

    lastShown.program = -1; // so that the first synchronisation shows the entry
    syncPresetBox();
    presetBox.setTooltip ("Factory Presets: Select from 12 curated sweet spots and experimental sound designs. "
                          "Your own presets follow them; the menu also saves, renames and deletes presets, "
                          "reverts, undoes and redoes.");
    presetBox.onChange = [this] { selectProgramFromBox(); };
    presetBox.onMenuRequest = [this] { showPresetMenu(); };

    prevPresetButton.setTooltip ("Previous Preset");
    nextPresetButton.setTooltip ("Next Preset");
    prevPresetButton.onClick = [this] { stepProgram (-1); };
    nextPresetButton.onClick = [this] { stepProgram (+1); };

    panel.addAndMakeVisible (prevPresetButton);
    panel.addAndMakeVisible (presetBox);
    panel.addAndMakeVisible (nextPresetButton);
    buildSlotButtons();
}

//==============================================================================
void OrrelinAudioProcessorEditor::buildSlotButtons()
{
    slotAButton.setTooltip ("Sound slot A: compare two sounds. The slot on show is what you hear and edit; "
                            "each slot keeps its own undo. The session keeps both.");
    slotBButton.setTooltip ("Sound slot B: the first time, a copy of A. Switching is one undo step.");
    copySlotButton.setTooltip ("Copy the sound on show into the other slot.");
    slotAButton.onClick = [this] { showSlot (0); };
    slotBButton.onClick = [this] { showSlot (1); };
    copySlotButton.onClick = [this] { audioProcessor.presetSession.copyToOtherSlot(); };
    for (auto* button : { &slotAButton, &slotBButton, &copySlotButton })
        panel.addAndMakeVisible (*button);
    syncSlotButtons();
}

void OrrelinAudioProcessorEditor::showSlot (int slot)
{
    if (audioProcessor.presetSession.shownSlot() != slot)
        audioProcessor.presetSession.switchSlot();
    syncPresetBox();
}

void OrrelinAudioProcessorEditor::syncSlotButtons()
{
    const bool secondShown = audioProcessor.presetSession.shownSlot() == 1;
    slotAButton.setToggleState (! secondShown, juce::dontSendNotification);
    slotBButton.setToggleState (secondShown, juce::dontSendNotification);
    copySlotButton.setButtonText (juce::String::fromUTF8 (secondShown ? "B\xe2\x86\x92" "A" : "A\xe2\x86\x92" "B"));
}

// Steps apply at once: an asynchronous selection could be undone by a timer
// tick before its callback runs.
void OrrelinAudioProcessorEditor::stepProgram (int direction)
{
    audioProcessor.presetSession.step (direction);
    syncPresetBox();
}

// The box's own selection (its arrow keys, or a selection made in code): a new
// factory program is loaded; the one already current sends nothing.
void OrrelinAudioProcessorEditor::selectProgramFromBox()
{
    const int chosen = presetBox.getSelectedItemIndex();
    if (chosen < 0 || chosen == audioProcessor.getCurrentProgram())
        return;
    audioProcessor.presetSession.chooseProgram (chosen);
}

void OrrelinAudioProcessorEditor::showPresetMenu()
{
    presetMenu.build().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&presetBox)
                                                                 .withMinimumWidth (presetBox.getWidth()),
                                      [safeThis = juce::Component::SafePointer<OrrelinAudioProcessorEditor> (this)] (int itemId)
                                      {
                                          if (safeThis == nullptr)
                                              return;
                                          safeThis->presetBox.hidePopup();
                                          safeThis->presetMenu.choose (itemId);
                                          safeThis->syncPresetBox();
                                      });
}

// A factory program as it stands shows as the box's selected item; anything else
// (a user preset, the defaults, anything modified) as the box's text with the mark.
void OrrelinAudioProcessorEditor::syncPresetBox()
{
    syncSlotButtons();
    const auto& session = audioProcessor.presetSession;
    const ShownEntry now { audioProcessor.getCurrentProgram(), session.shownName(), session.isModified() };
    if (now == lastShown)
        return;
    lastShown = now;

    if (! session.isFactoryProgramShown() || now.modified)
        presetBox.setText (now.name + (now.modified ? modifiedMark : juce::String()), juce::dontSendNotification);
    else
        presetBox.setSelectedItemIndex (now.program, juce::dontSendNotification);
}

//==============================================================================
juce::Point<int> OrrelinAudioProcessorEditor::openingSize() const
{
    const auto remembered = audioProcessor.getEditorSize();
    if (! remembered.has_value())
        return zoom.wholeSteps ({ editorSize::defaultWidth, editorSize::defaultHeight });
    return zoom.wholeSteps ({ juce::jlimit (editorSize::minimumWidth, editorSize::maximumWidth, remembered->x),
                              juce::jlimit (editorSize::minimumHeight, editorSize::maximumHeight, remembered->y) });
}

// The panel's size is kept, not the editor's: a session reopens as large at any zoom.
// Only a size other than the one the editor opened at is news: a host that
// merely confirms the size adds nothing to the state.
void OrrelinAudioProcessorEditor::rememberSize()
{
    if (! isOpen)
        return;
    const auto size = panelSize();
    if (size != sizeAtOpening || audioProcessor.getEditorSize().has_value())
        audioProcessor.setEditorSize (size);
}
} // namespace orrelin
