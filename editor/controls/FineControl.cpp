// Fine drags with shift and keyboard steps for every knob and ring.

#include "editor/controls/HitTestSlider.h"

namespace orrelin
{
using HitTestSlider = OrrelinAudioProcessorEditor::HitTestSlider;

namespace
{
// A parameter with at most this many steps is moved a step at a time.
constexpr double mostStepsMovedOneByOne = 100.0;
constexpr double keyFractionOfRange = 0.01;
constexpr double pageKeyFactor = 10.0;
} // namespace

void HitTestSlider::mouseDown (const juce::MouseEvent& event)
{
    // A right-click opens the value menu and starts no drag, so it sends no gesture.
    pressOpenedMenu = event.mods.isPopupMenu() && menuParameter != nullptr;
    if (pressOpenedMenu)
    {
        showValueMenu();
        return;
    }
    dragPosition = lastMousePosition = event.position;
    juce::Slider::mouseDown (event);
}

void HitTestSlider::mouseUp (const juce::MouseEvent& event)
{
    if (! pressOpenedMenu)
        juce::Slider::mouseUp (event);
}

// JUCE's drag sets the value from how far the mouse is from where it went down.
// It is fed a position that moves a tenth as far while shift is held, so the
// knob never jumps when shift is pressed or let go during a drag.
void HitTestSlider::mouseDrag (const juce::MouseEvent& event)
{
    if (pressOpenedMenu)
        return;
    const auto moved = event.position - lastMousePosition;
    lastMousePosition = event.position;
    dragPosition += event.mods.isShiftDown() ? moved * fineDragFactor : moved;
    juce::Slider::mouseDrag (event.withNewPosition (dragPosition));
}

std::optional<double> HitTestSlider::valueAfterKey (const juce::KeyPress& key, double value)
{
    const double lowest = getMinimum(), highest = getMaximum(), interval = getInterval();
    const double span = highest - lowest;
    if (! (span > 0.0))
        return std::nullopt;

    const auto code = key.getKeyCode();
    if (code == juce::KeyPress::homeKey)
        return lowest;
    if (code == juce::KeyPress::endKey)
        return highest;

    double direction = 0.0;
    if (code == juce::KeyPress::upKey || code == juce::KeyPress::rightKey)
        direction = 1.0;
    else if (code == juce::KeyPress::downKey || code == juce::KeyPress::leftKey)
        direction = -1.0;
    else if (code == juce::KeyPress::pageUpKey)
        direction = pageKeyFactor;
    else if (code == juce::KeyPress::pageDownKey)
        direction = -pageKeyFactor;
    else
        return std::nullopt;

    const bool stepped = interval > 0.0 && span / interval <= mostStepsMovedOneByOne;
    if (stepped)
        return juce::jlimit (lowest, highest, value + direction * interval);

    // A hundredth of the knob's travel, so skewed ranges step evenly as they turn.
    const auto proportion = valueToProportionOfLength (value) + direction * keyFractionOfRange;
    return proportionOfLengthToValue (juce::jlimit (0.0, 1.0, proportion));
}

// Each key press is one change to the host and one undo step. Keys with
// modifiers, such as the editor's undo and redo, go on to the parent.
bool HitTestSlider::keyPressed (const juce::KeyPress& key)
{
    if (key.getModifiers().isAnyModifierKeyDown() || ! isEnabled())
        return false;

    const auto target = valueAfterKey (key, getValue());
    if (! target.has_value())
        return false;

    const ScopedDragNotification gesture (*this);
    setValue (snapValue (*target, notDragging), juce::sendNotificationSync);
    return true;
}

// A focused knob or ring is drawn as a hovered one, so the focus shows.
void HitTestSlider::focusGained (FocusChangeType)
{
    repaintWithParent();
}

void HitTestSlider::focusLost (FocusChangeType)
{
    repaintWithParent();
}
} // namespace orrelin
