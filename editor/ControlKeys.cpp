/*
 * Lets buttons and combo boxes answer the space key. answerSpaceKey attaches one shared listener,
 * which clicks an enabled button or opens an enabled box's popup.
 */
#include "editor/ControlKeys.h"

namespace orrelin
{
namespace
{
// Holds no state, so one listener serves every control of every editor.
class SpaceKey : public juce::KeyListener
{
public:
    bool keyPressed (const juce::KeyPress& key, juce::Component* control) override
    {
        // Returning false passes any other key, or any key on a disabled control, on to later
        // listeners.
        if (key != juce::KeyPress (juce::KeyPress::spaceKey) || ! control->isEnabled())
            return false;

        if (auto* button = dynamic_cast<juce::Button*> (control))
        {
            button->triggerClick();
            return true;
        }
        if (auto* box = dynamic_cast<juce::ComboBox*> (control))
        {
            box->showPopup();
            return true;
        }
        return false;
    }
};
} // namespace

void answerSpaceKey (juce::Component& control)
{
    static SpaceKey spaceKey;
    if (dynamic_cast<juce::Button*> (&control) != nullptr || dynamic_cast<juce::ComboBox*> (&control) != nullptr)
        control.addKeyListener (&spaceKey);
}
} // namespace orrelin
