#pragma once

#include "editor/AnimationClock.h"
#include "editor/EditorZoom.h"
#include "editor/FocusReturn.h"
#include "editor/FrontPanel.h"
#include "editor/PresetMenu.h"
#include "editor/ScreenFit.h"
#include "editor/TempoWithoutHost.h"
#include "editor/TimerPace.h"
#include "processor/OrrelinAudioProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <optional>

namespace orrelin
{
class OrrelinAudioProcessorEditor : public juce::AudioProcessorEditor, public juce::Timer
{
public:
    // The editor's parts, each defined in a header of its own beside its source.
    class TalvenorLookAndFeel;
    class HitTestSlider;
    class KnobWithHalo;
    class ConcentricPitchComponent;
    class CrossFeedbackWidget;
    class SpliceScopeComponent;

    //==============================================================================
    explicit OrrelinAudioProcessorEditor (OrrelinAudioProcessor& processor);
    ~OrrelinAudioProcessorEditor() override;

    void resized() override;
    void timerCallback() override;
    bool keyPressed (const juce::KeyPress& key) override; // undo and redo
    void parentHierarchyChanged() override;
    void mouseDown (const juce::MouseEvent& event) override; // the zoom menu, on the bare panel

private:
    using ButtonAttachment = juce::AudioProcessorValueTreeState::ButtonAttachment;
    using ComboBoxAttachment = juce::AudioProcessorValueTreeState::ComboBoxAttachment;
    using KnobPointer = std::unique_ptr<KnobWithHalo>;

    struct KnobRow;
    static const KnobRow knobRows[];

    void buildPresetBar();
    void stepProgram (int direction);
    void selectProgramFromBox();
    void showPresetMenu();
    void syncPresetBox();
    void buildSlotButtons();
    void showSlot (int slot);
    void syncSlotButtons();
    void rememberSize();
    void setUpKeyboardFocus();
    juce::Point<int> openingSize() const;
    juce::Point<int> panelSize() const;
    void followZoom();
    void showZoomMenu();
    void addKnob (KnobPointer OrrelinAudioProcessorEditor::*member);
    void addToggle (juce::ToggleButton& button, const juce::String& tooltip, const char* paramId,
                    std::unique_ptr<ButtonAttachment>& attachment);
    void addChoiceBox (juce::ComboBox& box, const juce::StringArray& items, const juce::String& tooltip,
                       const char* paramId, std::unique_ptr<ComboBoxAttachment>& attachment);
    void buildHarmonyGroup();
    void addGlideBox();
    juce::StringArray intervalTexts (int scaleIndex) const;
    void nameIntervalsFor (int scaleIndex);
    void updateBreathingKnob();
    void syncBreathingKnob();
    void showSyncedDelays();
    void showTempoWithoutHost();
    double tempoShown() const noexcept;
    void advanceAnimations (double clockMs);
    void stirTimer();
    void keepPace (double nowMs);
    void mouseActive();
    void dropTooltipsOnceTheMouseHasLeft();

    OrrelinAudioProcessor& audioProcessor;
    // Held through a pointer because its class is defined after this one; still the first
    // to be made and the last to go, so it outlives every child that draws with it.
    std::unique_ptr<TalvenorLookAndFeel> editorLookAndFeel;
    // Made when the mouse comes over the editor and dropped once it has left: JUCE's
    // tooltip window looks for the mouse eight times a second for as long as it exists.
    std::optional<juce::TooltipWindow> tooltipWindow;
    // Everything below is drawn on the panel; the tooltip and the resize corner stay above it.
    FrontPanel panel;

    juce::TextButton prevPresetButton { "<" };
    PresetBox presetBox;
    juce::TextButton nextPresetButton { ">" };
    // A/B compare: the two sound slots and the copy of the one on show into the other.
    juce::TextButton slotAButton { "A" }, slotBButton { "B" }, copySlotButton;
    TempoField tempoField { audioProcessor };
    juce::ToggleButton hostSyncButton { "HOST SYNC" };
    juce::ComboBox subdivisionBox;
    std::unique_ptr<ButtonAttachment> hostSyncAttachment;
    std::unique_ptr<ComboBoxAttachment> subdivisionAttachment;

    KnobPointer inputTrimKnob, driveKnob;
    // The harmony group, between the drive knob and the saturation box.
    juce::ComboBox harmonyModeBox, harmonyKeyBox, harmonyScaleBox, harmonyIntervalBox;
    std::unique_ptr<HitTestSlider> harmonyGlideBox;
    std::unique_ptr<ComboBoxAttachment> harmonyModeAttachment, harmonyKeyAttachment, harmonyScaleAttachment,
        harmonyIntervalAttachment;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> harmonyGlideAttachment;
    // Names the intervals anew whenever the scale changes.
    std::unique_ptr<juce::ParameterAttachment> harmonyScaleWatch, harmonyModeWatch;
    juce::ComboBox saturationBox;
    juce::ToggleButton autoGainButton { "AUTO-GAIN (+1.2dB)" };
    std::unique_ptr<ComboBoxAttachment> saturationAttachment;
    std::unique_ptr<ButtonAttachment> autoGainAttachment;

    std::unique_ptr<ConcentricPitchComponent> pitchComponent;
    KnobPointer spliceSpanKnob, spliceWindowKnob;
    std::unique_ptr<SpliceScopeComponent> spliceScope;
    juce::ToggleButton semitoneSnapButton { "SEMITONE SNAP" };
    juce::ToggleButton stereoSpreadButton { "STEREO SPREAD" };
    juce::ToggleButton cubicDacButton { "CUBIC DAC" };
    std::unique_ptr<ButtonAttachment> semitoneSnapAttachment, stereoSpreadAttachment, cubicDacAttachment;

    KnobPointer lcDriftKnob, envSensKnob, fmRateKnob, fmDepthKnob, envToPitchKnob, envToModKnob;
    CaptionLabel modLabel;
    juce::ComboBox modDestinationBox, envSpeedBox, haloSpeedBox;
    std::unique_ptr<ComboBoxAttachment> modDestinationAttachment, envSpeedAttachment, haloSpeedAttachment;

    KnobPointer delay1Knob, delay2Knob, dryWetKnob, feedbackKnob, fbDampKnob, outputLevelKnob;
    std::unique_ptr<CrossFeedbackWidget> crossFeedbackWidget;
    KnobPointer breatheDepthKnob;
    juce::ToggleButton envVcaButton { "ENV- VCA" };
    std::unique_ptr<ButtonAttachment> breatheOnAttachment;

    std::int32_t displayDriftSpeedIndex = 1;
    AnimationClock animationClock { juce::Time::getMillisecondCounterHiRes(), audioProcessor.getBlocksProcessed() };
    TimerPace pace { juce::Time::getMillisecondCounterHiRes() };
    MouseActivity mouseActivity { [this] { mouseActive(); } };
    // The zoom the panel is shown at; it follows the processor's, whoever sets that.
    EditorZoom zoom;
    ZoomedLimits zoomedLimits;
    ScreenFit screenFit { *this };

    AlertWindowDialogs presetDialogs { *this };
    FocusReturn focusReturn { *this };
    PresetMenu presetMenu;

    // What the preset box last showed: the box is set again only when this moves,
    // so a pending choice is never undone.
    struct ShownEntry
    {
        int program = 0;
        juce::String name;
        bool modified = false;
        bool operator== (const ShownEntry& other) const
        {
            return program == other.program && name == other.name && modified == other.modified;
        }
    } lastShown;

    // A value changed on the message thread: the preset box may read modified now, and
    // the ticks follow at the frame rate for a while.
    ParameterChangeWatcher parameterWatcher { audioProcessor, [this] { syncPresetBox(); stirTimer(); } };

    // The panel's size when the editor opened; a size the musician gives it differs from
    // it and is kept with the processor's state, whatever the zoom.
    juce::Point<int> sizeAtOpening;
    bool isOpen = false;

    friend struct EditorProbe;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrrelinAudioProcessorEditor)
};
} // namespace orrelin
