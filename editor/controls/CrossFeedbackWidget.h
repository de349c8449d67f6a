#pragma once

// A nested class can be defined outside the class it belongs to only once that class is
// complete: that alone is why the editor's header comes in here.
#include "editor/OrrelinAudioProcessorEditor.h"

#include "editor/BackdropPart.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace orrelin
{
// Two square buttons choosing parallel or crossed feedback; the chosen one
// glows orange and breathes with the editor's repaints.
class OrrelinAudioProcessorEditor::CrossFeedbackWidget : public juce::Component, public juce::SettableTooltipClient, public BackdropPart
{
public:
    CrossFeedbackWidget (juce::AudioProcessorValueTreeState& state, const juce::String& paramId);

    // The breathing of the active box, 0..1, at a reading of the millisecond clock.
    static float pulseAt (double milliseconds) noexcept;

    // The clock reading the breathing is drawn at; the editor sets it once a frame.
    void setFrameClock (double milliseconds);

    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    // With the keyboard focus: Left and Right choose a box, Space and Return switch.
    bool keyPressed (const juce::KeyPress&) override;
    void focusGained (FocusChangeType) override;
    void focusLost (FocusChangeType) override;
    void paint (juce::Graphics&) override;
    void paintBackdropPart (juce::Graphics&) override; // the caption and the panel
    void resized() override;

private:
    enum class Glyph
    {
        equals,
        cross
    };

    void chooseRouting (bool cross);
    void drawRoutingBox (juce::Graphics&, juce::Rectangle<float> box, bool active, bool hover,
                         Glyph glyph, float pulse) const;

    juce::ToggleButton routingToggle;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> attachment;
    bool hoverParallel = false;
    bool hoverCross = false;
    juce::Rectangle<float> parallelBox;
    juce::Rectangle<float> crossBox;
    double frameClockMs = 0.0;
};
} // namespace orrelin
