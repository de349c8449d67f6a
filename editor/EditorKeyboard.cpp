// The editor from the keyboard: undo and redo anywhere in it, and Tab through
// its controls section by section.

#include "editor/OrrelinAudioProcessorEditor.h"

#include "editor/ControlKeys.h"
#include "editor/controls/HitTestSlider.h"

namespace orrelin
{
bool OrrelinAudioProcessorEditor::keyPressed (const juce::KeyPress& key)
{
    const auto command = juce::ModifierKeys::commandModifier;
    const auto shift = juce::ModifierKeys::shiftModifier;
    auto& session = audioProcessor.presetSession;

    if (key == juce::KeyPress ('z', command, 0))
        session.undo();
    else if (key == juce::KeyPress ('z', command | shift, 0) || key == juce::KeyPress ('y', command, 0))
        session.redo();
    else
        return false;

    syncPresetBox();
    return true;
}

// Tab follows the order the controls were built in, which is section by section,
// top to bottom. Within a control its sliders go front to back: a knob before its
// halo ring, and the pitch rings from the centre outwards. Space works the buttons
// and drop-downs among them.
void OrrelinAudioProcessorEditor::setUpKeyboardFocus()
{
    // Tab goes round the controls and stays in the editor. The editor itself, which
    // takes the keys on a click on the bare panel, shows nothing and is no stop.
    setFocusContainerType (FocusContainerType::keyboardFocusContainer);

    int order = 0;
    for (auto* control : panel.getChildren())
    {
        control->setExplicitFocusOrder (++order);
        answerSpaceKey (*control);
        if (auto* slider = dynamic_cast<HitTestSlider*> (control))
            slider->setWantsKeyboardFocus (true);

        int inner = 0;
        const auto& parts = control->getChildren();
        for (auto part = parts.end(); part != parts.begin();)
        {
            if (auto* slider = dynamic_cast<HitTestSlider*> (*--part))
            {
                slider->setWantsKeyboardFocus (true);
                slider->setExplicitFocusOrder (++inner);
            }
        }
    }
}
} // namespace orrelin
