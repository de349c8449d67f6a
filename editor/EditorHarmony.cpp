// The harmony group: mode, key, scale, interval and glide, each bound to its parameter
// through the same attachments as every other control, so that undo, the preset
// session and the host see its changes alike.

#include "editor/OrrelinAudioProcessorEditor.h"

#include "editor/FollowParameter.h"
#include "editor/InPlay.h"
#include "editor/controls/HitTestSlider.h"
#include "engine/ParameterIds.h"
#include "engine/ScaleHarmony.h"

namespace orrelin
{
namespace
{
template <size_t count>
juce::StringArray textsOf (const std::array<const char*, count>& texts)
{
    juce::StringArray strings;
    for (const auto* text : texts)
        strings.add (text);
    return strings;
}

// "HARMONY: OFF": the box names its group, as the envelope and halo boxes do.
juce::StringArray modeTexts()
{
    auto texts = textsOf (choices::harmonyModes);
    for (auto& text : texts)
        text = "HARMONY: " + text.toUpperCase();
    return texts;
}
} // namespace

// The interval box lists the parameter's steps from its lowest, as its attachment maps them.
juce::StringArray OrrelinAudioProcessorEditor::intervalTexts (int scaleIndex) const
{
    const auto& range = audioProcessor.apvts.getParameterRange (ids::harmonyInterval);
    const auto scaleSize = harmony::scaleNotes (scaleIndex).size;
    juce::StringArray texts;
    for (auto steps = (int) range.start; steps <= (int) range.end; ++steps)
        texts.add (harmony::stepsInWords (steps, scaleSize));
    return texts;
}

void OrrelinAudioProcessorEditor::buildHarmonyGroup()
{
    addChoiceBox (harmonyModeBox, modeTexts(),
                  "Harmony Mode: OFF leaves the pitch to the ratio ring. SCALE moves each note you play by the "
                  "interval below, in the key and scale chosen here; MIDI takes the harmony from the notes held on a "
                  "MIDI keyboard. While a mode is on, the harmony sets the pitch in place of the ratio ring.",
                  ids::harmonyMode, harmonyModeAttachment);
    addChoiceBox (harmonyKeyBox, textsOf (harmony::keyNames), "Harmony Key: The key the SCALE harmony keeps to.",
                  ids::harmonyKey, harmonyKeyAttachment);
    addChoiceBox (harmonyScaleBox, textsOf (harmony::scaleNames),
                  "Harmony Scale: The scale whose notes the SCALE harmony lands on.", ids::harmonyScale,
                  harmonyScaleAttachment);
    addChoiceBox (harmonyIntervalBox, intervalTexts (0),
                  "Harmony Interval: How many steps of the scale above (+) or below (-) the note you play the "
                  "harmony lands.",
                  ids::harmonyInterval, harmonyIntervalAttachment);
    addGlideBox();

    harmonyScaleWatch = followParameter (audioProcessor.apvts, ids::harmonyScale,
                                         [this] (float scale) { nameIntervalsFor ((int) scale); });
    // A harmony's ratio is never snapped: the switch is out of play while a mode is on (0 is Off).
    harmonyModeWatch = followParameter (audioProcessor.apvts, ids::harmonyMode,
                                        [this] (float mode) { showInPlay (semitoneSnapButton, mode < 0.5f); });
}

// A value box to drag or click and type into, in whole milliseconds.
void OrrelinAudioProcessorEditor::addGlideBox()
{
    harmonyGlideBox = std::make_unique<HitTestSlider> (juce::Slider::LinearBar, juce::Slider::TextBoxLeft);
    auto& glide = *harmonyGlideBox;
    glide.setSliderSnapsToMousePosition (false);
    glide.setColour (juce::Slider::textBoxOutlineColourId, juce::Colours::transparentBlack);
    glide.setTooltip ("Harmony Glide: How long the harmony takes to slide to a new note (0 to 250 ms). Drag it, or "
                      "click it and type a time.");
    panel.addAndMakeVisible (glide);
    harmonyGlideAttachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (
        audioProcessor.apvts, ids::harmonyGlideMs, glide);
    glide.offerValueMenu (audioProcessor.apvts, ids::harmonyGlideMs);
    glide.textFromValueFunction = [] (double ms) { return juce::String (juce::roundToInt (ms)) + " ms"; };
    glide.updateText();
}

// Keeps the chosen interval while its words change with the scale's size.
void OrrelinAudioProcessorEditor::nameIntervalsFor (int scaleIndex)
{
    const auto texts = intervalTexts (scaleIndex);
    const auto chosen = harmonyIntervalBox.getSelectedItemIndex();
    for (int index = 0; index < texts.size(); ++index)
        harmonyIntervalBox.changeItemText (index + 1, texts[index]);
    // The box shows the new text of its chosen item only once that item is set again.
    harmonyIntervalBox.setSelectedItemIndex (chosen, juce::dontSendNotification);
}
} // namespace orrelin
