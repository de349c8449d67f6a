#pragma once

// A nested class can be defined outside the class it belongs to only once that class is
// complete: that alone is why the editor's header comes in here.
#include "editor/OrrelinAudioProcessorEditor.h"

#include "editor/BackdropPart.h"
#include "editor/controls/HitTestSlider.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace orrelin
{
// A captioned rotary knob with a value box and, for a parameter with an
// attenurandomizer, an independent halo ring slider around it plus a readout.
class OrrelinAudioProcessorEditor::KnobWithHalo : public juce::Component, public BackdropPart
{
public:
    KnobWithHalo (juce::AudioProcessorValueTreeState& state, const juce::String& paramId,
                  const juce::String& caption, const juce::String& haloParamId,
                  juce::Colour accentColour, const juce::String& tooltip,
                  const juce::String& haloTooltip);

    // "HALO: +35%": the amount rounded to whole percent, halves away from zero.
    static juce::String haloReadoutText (float haloValue);

    void resized() override;
    void paintBackdropPart (juce::Graphics&) override; // the caption
    void alphaChanged() override;

    // Back to front: caption, ring and readout (with a halo only), knob. A press is
    // offered to the knob first and falls through to the ring outside the knob's disc.
    HitTestSlider haloSlider;
    HitTestSlider slider;
    CaptionLabel nameLabel;
    juce::Label haloLabel;

private:
    using SliderAttachment = juce::AudioProcessorValueTreeState::SliderAttachment;

    void attachHalo (juce::AudioProcessorValueTreeState& state, const juce::String& haloParamId,
                     const juce::String& haloTooltip);
    void updateHaloReadout();

    bool hasHalo = false;
    std::unique_ptr<SliderAttachment> attachment;
    std::unique_ptr<SliderAttachment> haloAttachment;
};
} // namespace orrelin
