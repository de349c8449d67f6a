#pragma once

// A nested class can be defined outside the class it belongs to only once that class is
// complete: that alone is why the editor's header comes in here.
#include "editor/OrrelinAudioProcessorEditor.h"

#include "editor/KeptOutlines.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace orrelin
{
// The dark violet-and-cyan style of the whole editor: palette, fonts, toggle
// buttons, tooltips, and the four rotary styles chosen by slider property keys.
class OrrelinAudioProcessorEditor::TalvenorLookAndFeel : public juce::LookAndFeel_V4
{
public:
    TalvenorLookAndFeel();

    // Speed factor of the halo wander animation (0.2 slow, 1 medium, 3.5 fast).
    void setHaloSpeed (float newSpeed) noexcept { haloSpeed = newSpeed; }
    float getHaloSpeed() const noexcept { return haloSpeed; }

    // The reading of the millisecond clock the wander is drawn at. The editor sets it
    // once a frame, so that every part of a frame shows the same instant.
    void setFrameClock (double milliseconds) noexcept { frameClockMs = milliseconds; }

    // Where the wandering dot of the slider's halo band can be, in the slider's own
    // coordinates; empty when the slider draws no band.
    juce::Rectangle<int> wanderArea (juce::Slider&);

    // Angular rates (radians per animation millisecond) and phases of one id's wander.
    struct WanderCoefficients
    {
        float rate1, rate2, rate3, phase1, phase2, phase3;
    };

    static WanderCoefficients wanderCoefficients (const juce::String& haloParamId);

    // The wander offset in -1..+1 at animation time t = halo speed x clock milliseconds.
    static float wanderAt (const WanderCoefficients& coefficients, double animationMs) noexcept;

    // The font, made smaller if need be, in which the text fits the width without an ellipsis.
    static juce::Font fontFittingWidth (juce::Font font, const juce::String& text, int width,
                                        float minimumHorizontalScale);

    void drawToggleButton (juce::Graphics&, juce::ToggleButton&,
                           bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    juce::Font getPopupMenuFont() override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    juce::Font getLabelFont (juce::Label&) override;
    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height,
                           float sliderPosProportional, float rotaryStartAngle,
                           float rotaryEndAngle, juce::Slider&) override;
    // The value box that drags (the harmony glide): a drop-down's field, filled up to its value.
    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos, float minSliderPos,
                           float maxSliderPos, juce::Slider::SliderStyle, juce::Slider&) override;
    juce::Rectangle<int> getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                           juce::Rectangle<int> parentArea) override;
    void drawTooltip (juce::Graphics&, const juce::String& text, int width, int height) override;

    // Buttons and drop-downs draw the focus mark while they have the keyboard focus
    // (TalvenorFocusAndDialogs.cpp, as are the dialogs below).
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                       int buttonW, int buttonH, juce::ComboBox&) override;

    // The preset dialogs and alert windows: the panel's colours and fonts, and the icon
    // drawn whole inside the window.
    void drawAlertBox (juce::Graphics&, juce::AlertWindow&, const juce::Rectangle<int>& textArea,
                       juce::TextLayout&) override;
    juce::Font getAlertWindowTitleFont() override;
    juce::Font getAlertWindowMessageFont() override;
    juce::Font getAlertWindowFont() override;
    void drawTextEditorOutline (juce::Graphics&, int width, int height, juce::TextEditor&) override;

    // The square the alert window's icon fills, in the window's own coordinates.
    static juce::Rectangle<float> alertIconArea (juce::Rectangle<int> windowBounds, int buttonHeight);

protected:
    // Whether a slider draws in its hover colours: the mouse is over it or dragging it.
    virtual bool isHovered (const juce::Slider& slider) const;

private:
    float haloSpeed = 1.0f;
    double frameClockMs = 0.0;
    KeptOutlines outlines;
};
} // namespace orrelin
