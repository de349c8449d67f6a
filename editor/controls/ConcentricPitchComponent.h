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
// Three nested pitch rings on one square: fine detune in the middle, the coarse
// ratio around it and the pitch attenurandomizer outside, with two readout lines.
class OrrelinAudioProcessorEditor::ConcentricPitchComponent : public juce::Component, public BackdropPart
{
public:
    explicit ConcentricPitchComponent (juce::AudioProcessorValueTreeState& state);

    // The ratio that sounds and its interval: whole semitones when snapped.
    static juce::String ratioReadoutText (float ratio, bool snap);
    // What a harmony plays in place of the ratio: the note heard, an arrow, the harmony's
    // note and the shift in whole semitones ("A3 -> C#4 (+4 st)"), or a dash while no note
    // is heard (a negative note).
    static juce::String harmonyReadoutText (int heardNote, float shiftSemitones);
    static juce::String detuneReadoutText (float detuneCents, float haloPercent);

    // The engine's latest harmony reading, which the ratio readout shows while a harmony
    // mode is on.
    void showHarmonyReading (int heardNote, float shiftSemitones);

    void resized() override;
    void paintBackdropPart (juce::Graphics&) override; // the title

    // The three rings share one square; a press goes to the ring whose band it lands in.
    HitTestSlider haloRing;
    HitTestSlider ratioRing;
    HitTestSlider detuneKnob;
    CaptionLabel titleLabel;
    juce::Label ratioLabel;
    juce::Label detuneLabel;

private:
    using SliderAttachment = juce::AudioProcessorValueTreeState::SliderAttachment;

    std::unique_ptr<SliderAttachment> addRing (juce::AudioProcessorValueTreeState& state,
                                               const juce::String& paramId, HitTestSlider& ring,
                                               const juce::NamedValueSet& properties,
                                               const juce::String& tooltip);
    void showHaloOnDetuneKnob();
    void updateReadouts();
    void updateRatioReadout();
    void followHarmonyMode (bool on);

    std::unique_ptr<SliderAttachment> haloAttachment;
    std::unique_ptr<SliderAttachment> ratioAttachment;
    std::unique_ptr<SliderAttachment> detuneAttachment;
    bool snapOn = false;
    std::unique_ptr<juce::ParameterAttachment> snapAttachment;
    // While a harmony mode is on, the harmony sets the pitch and the ratio ring is out of play.
    bool harmonyOn = false;
    int heardNote = -1;
    float harmonyShiftSemitones = 0.0f;
    std::unique_ptr<juce::ParameterAttachment> harmonyModeAttachment;
};
} // namespace orrelin
