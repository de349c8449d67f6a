#include "editor/controls/HitTestSlider.h"

#include "editor/TypedValue.h"

#include <cmath>

namespace orrelin
{
using HitTestSlider = OrrelinAudioProcessorEditor::HitTestSlider;

namespace
{
float distanceSquared (int x, int y, juce::Point<float> centre) noexcept
{
    const auto dx = (float) x - centre.x;
    const auto dy = (float) y - centre.y;
    return dx * dx + dy * dy;
}
} // namespace

HitTestSlider::HitTestFunction HitTestSlider::discArea (juce::Point<float> centre, float radius)
{
    return [centre, radius] (int x, int y) { return distanceSquared (x, y, centre) <= radius * radius; };
}

HitTestSlider::HitTestFunction HitTestSlider::ringArea (juce::Point<float> centre, float innerRadius,
                                                        float outerRadius)
{
    return [centre, innerRadius, outerRadius] (int x, int y)
    {
        const auto d2 = distanceSquared (x, y, centre);
        return d2 > innerRadius * innerRadius && d2 <= outerRadius * outerRadius;
    };
}

// The look-and-feel draws a hovered slider differently: show that at once, and on
// the parent too, whose other rings may share this square.
void HitTestSlider::mouseEnter (const juce::MouseEvent& event)
{
    juce::Slider::mouseEnter (event);
    repaintWithParent();
}

void HitTestSlider::mouseExit (const juce::MouseEvent& event)
{
    juce::Slider::mouseExit (event);
    repaintWithParent();
}

void HitTestSlider::repaintWithParent()
{
    repaint();
    if (auto* parent = getParentComponent())
        parent->repaint();
}

// Called after the attachment has installed the parameter's own parser, which the typed
// number still goes through in the parameter's plain text.
void HitTestSlider::readTypedValuesIn (const juce::String& unit)
{
    auto parse = valueFromTextFunction;
    valueFromTextFunction = [this, parse, unit] (const juce::String& text)
    {
        const auto typed = readTypedValue (text, unit);
        if (! typed.has_value())
            return getValue();
        const double parsed = parse ? parse (juce::String (*typed)) : *typed;
        return std::isfinite (parsed) ? parsed : getValue();
    };
}

// Joining an editor changes the look-and-feel the slider inherits without telling it.
void HitTestSlider::parentHierarchyChanged()
{
    juce::Slider::parentHierarchyChanged();
    if (&getLookAndFeel() != valueBoxLookAndFeel)
        lookAndFeelChanged();
}

void HitTestSlider::lookAndFeelChanged()
{
    valueBoxLookAndFeel = &getLookAndFeel();
    juce::Slider::lookAndFeelChanged();
}

// The value box is a child of its own, which the mouse reaches before the slider.
void HitTestSlider::setTooltip (const juce::String& newTooltip)
{
    juce::Slider::setTooltip (newTooltip);
    if (auto* box = valueBox())
        box->setTooltip (newTooltip);
}

void HitTestSlider::showInPlaceOfValue (const juce::String& text)
{
    if (text == textInPlaceOfValue)
        return;
    textInPlaceOfValue = text;
    setTextBoxIsEditable (text.isEmpty());
    updateText();
}

juce::String HitTestSlider::getTextFromValue (double value)
{
    return textInPlaceOfValue.isNotEmpty() ? textInPlaceOfValue : juce::Slider::getTextFromValue (value);
}

juce::Label* HitTestSlider::valueBox() const
{
    for (auto* child : getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
            return label;
    return nullptr;
}

bool HitTestSlider::hitTest (int x, int y)
{
    if (hitTestFunction)
        return hitTestFunction (x, y);

    return juce::Slider::hitTest (x, y);
}
} // namespace orrelin
