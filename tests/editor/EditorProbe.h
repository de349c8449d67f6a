/*
 * Gives tests a handle on one editor's private members. It holds only a reference to the editor
 * and hands back its children, its panel's status values and its look-and-feel, owning none of
 * them. The lists come in fixed orders that tests index by position: in knobs(), entries 10 and 11
 * are the two delay knobs. placedControls pairs each panel child with a section number, and
 * boundControls pairs each bound control with its parameter id. Both are read from the editor at
 * call time, so a probe made before a resize still reaches the same objects.
 */
#pragma once

#include "editor/OrrelinAudioProcessorEditor.h"
#include "editor/TalvenorLookAndFeel.h"
#include "editor/controls/ConcentricPitchComponent.h"
#include "editor/controls/CrossFeedbackWidget.h"
#include "editor/controls/KnobWithHalo.h"
#include "editor/controls/SpliceScopeComponent.h"
#include "engine/ParameterIds.h"

#include <utility>
#include <vector>

namespace orrelin
{
// Reaches the editor's private children for the tests.
struct EditorProbe
{
    // The probe is only a reference, so it must not outlive the editor. That also makes throwaway
    // probes cheap, as in EditorProbe (editor).advanceAnimations (...).
    explicit EditorProbe (OrrelinAudioProcessorEditor& e) : editor (e) {}

    // Not owned; every accessor below reads straight through it.
    OrrelinAudioProcessorEditor& editor;

    juce::ComboBox& presetBox() { return editor.presetBox; }
    juce::TextButton& prev() { return editor.prevPresetButton; }
    juce::TextButton& next() { return editor.nextPresetButton; }
    juce::TextButton& slotA() { return editor.slotAButton; }
    juce::TextButton& slotB() { return editor.slotBButton; }
    juce::TextButton& copySlot() { return editor.copySlotButton; }
    PresetMenu& presetMenu() { return editor.presetMenu; }
    juce::ToggleButton& envVca() { return editor.envVcaButton; }
    TempoField& tempoField() { return editor.tempoField; }
    // These children are held by pointer, as the get() calls in knobs() show, so each accessor
    // dereferences without a check and relies on the editor having made them.
    OrrelinAudioProcessorEditor::KnobWithHalo& breatheKnob() { return *editor.breatheDepthKnob; }
    OrrelinAudioProcessorEditor::SpliceScopeComponent& scope() { return *editor.spliceScope; }
    OrrelinAudioProcessorEditor::ConcentricPitchComponent& pitch() { return *editor.pitchComponent; }
    // These four read the panel's status, which the timer fills from engine telemetry. They stay
    // zero or stale until timerCallback has run.
    float ratio() const { return editor.panel.getStatus().ratio; }
    float signal() const { return editor.panel.getStatus().signal; }
    float limit() const { return editor.panel.getStatus().limit; }
    float envelope() const { return editor.panel.getStatus().envelope; }
    // The editor's own look-and-feel object. Tests change its colours here and then call
    // sendLookAndFeelChange so the children pick them up.
    OrrelinAudioProcessorEditor::TalvenorLookAndFeel& lookAndFeel() { return *editor.editorLookAndFeel; }
    juce::Component& panel() { return editor.panel; }
    juce::Label& modLabel() { return editor.modLabel; }
    // The harmony group's drop-downs, in the order the editor makes them.
    std::vector<juce::ComboBox*> harmonyBoxes()
    {
        auto& e = editor;
        // The order is mode, key, scale, interval, so index 0 is the mode box that tests switch
        // harmony on with.
        return { &e.harmonyModeBox, &e.harmonyKeyBox, &e.harmonyScaleBox, &e.harmonyIntervalBox };
    }
    // The glide control is a slider held by pointer, not a combo box, which is why it is kept
    // apart from harmonyBoxes.
    OrrelinAudioProcessorEditor::HitTestSlider& harmonyGlide() { return *editor.harmonyGlideBox; }
    std::vector<juce::ToggleButton*> toggles()
    {
        auto& e = editor;
        // envVcaButton is also reachable on its own through envVca(); here it sits last among the
        // six toggles.
        return { &e.hostSyncButton, &e.autoGainButton, &e.semitoneSnapButton, &e.stereoSpreadButton, &e.cubicDacButton,
                 &e.envVcaButton };
    }

    // Moves every animation to a clock reading, as the timer does once a frame.
    void advanceAnimations (double clockMs) { editor.advanceAnimations (clockMs); }

    // As if the editor had seen neither audio nor the musician for its whole quiet spell.
    void passQuietSpell()
    {
        // Stirs the pace with a time stamp set quietMsBeforeIdling milliseconds before now. The
        // last activity then looks exactly one quiet spell old, and no test has to wait in real
        // time.
        editor.pace.stir (juce::Time::getMillisecondCounterHiRes() - TimerPace::quietMsBeforeIdling);
    }

    // The seventeen knobs, in the order the editor makes them.
    std::vector<OrrelinAudioProcessorEditor::KnobWithHalo*> knobs()
    {
        auto& e = editor;
        // get() gives raw pointers while the editor keeps ownership. The order must match the
        // editor's construction order, since tests pick knobs by index.
        return { e.inputTrimKnob.get(), e.driveKnob.get(), e.spliceSpanKnob.get(), e.spliceWindowKnob.get(),
                 e.lcDriftKnob.get(), e.envSensKnob.get(), e.fmRateKnob.get(), e.fmDepthKnob.get(),
                 e.envToPitchKnob.get(), e.envToModKnob.get(), e.delay1Knob.get(), e.delay2Knob.get(),
                 e.dryWetKnob.get(), e.feedbackKnob.get(), e.fbDampKnob.get(), e.outputLevelKnob.get(),
                 e.breatheDepthKnob.get() };
    }

    // A child of the editor's panel and where it belongs: 0 for the title plate, 1 to 4 for the sections.
    struct Placed
    {
        // The label text, or a description for unlabelled controls. Tests look controls up by this
        // string, e.g. "SEMITONE SNAP".
        const char* name;
        juce::Component* control;
        // 0 is the title plate and 1 to 4 are the panel sections, as the struct's comment gives.
        int section;
    };

    // Used to check each control's placement and to find a control by its visible name.
    std::vector<Placed> placedControls()
    {
        auto& e = editor;
        return {
            { "<", &e.prevPresetButton, 0 }, { "preset box", &e.presetBox, 0 }, { ">", &e.nextPresetButton, 0 },
            { "A", &e.slotAButton, 0 }, { "B", &e.slotBButton, 0 }, { "copy slot", &e.copySlotButton, 0 },
            { "HOST SYNC", &e.hostSyncButton, 0 }, { "subdivision", &e.subdivisionBox, 0 },
            { "INPUT TRIM", e.inputTrimKnob.get(), 1 }, { "DRIVE", e.driveKnob.get(), 1 },
            { "harmony mode", &e.harmonyModeBox, 1 }, { "harmony key", &e.harmonyKeyBox, 1 },
            { "harmony scale", &e.harmonyScaleBox, 1 }, { "harmony interval", &e.harmonyIntervalBox, 1 },
            { "harmony glide", e.harmonyGlideBox.get(), 1 },
            { "saturation", &e.saturationBox, 1 }, { "AUTO-GAIN", &e.autoGainButton, 1 },
            { "pitch", e.pitchComponent.get(), 2 }, { "SPLICE SPAN", e.spliceSpanKnob.get(), 2 },
            { "SPLICE WINDOW", e.spliceWindowKnob.get(), 2 }, { "splice monitor", e.spliceScope.get(), 2 },
            { "SEMITONE SNAP", &e.semitoneSnapButton, 2 }, { "STEREO SPREAD", &e.stereoSpreadButton, 2 },
            { "CUBIC DAC", &e.cubicDacButton, 2 },
            { "LC DRIFT", e.lcDriftKnob.get(), 3 }, { "ENVF SENS", e.envSensKnob.get(), 3 },
            { "FM RATE", e.fmRateKnob.get(), 3 }, { "FM DEPTH", e.fmDepthKnob.get(), 3 },
            { "ENVF -> PITCH", e.envToPitchKnob.get(), 3 }, { "ENVF -> MOD", e.envToModKnob.get(), 3 },
            { "MOD", &e.modLabel, 3 }, { "mod destination", &e.modDestinationBox, 3 },
            { "envelope speed", &e.envSpeedBox, 3 }, { "halo speed", &e.haloSpeedBox, 3 },
            { "DELAY 1", e.delay1Knob.get(), 4 }, { "DELAY 2", e.delay2Knob.get(), 4 }, { "DRY / WET", e.dryWetKnob.get(), 4 },
            { "FEEDBACK", e.feedbackKnob.get(), 4 }, { "FB DAMP", e.fbDampKnob.get(), 4 },
            { "OUTPUT LEVEL", e.outputLevelKnob.get(), 4 }, { "routing", e.crossFeedbackWidget.get(), 4 },
            { "FB BREATHE", e.breatheDepthKnob.get(), 4 }, { "ENV- VCA", &e.envVcaButton, 4 },
        };
    }

    // Every bound control with its parameter id, as one list of (id, control).
    std::vector<std::pair<const char*, juce::Component*>> boundControls()
    {
        auto& e = editor;
        // Holds 42 entries, the count EditorShellTest expects. A knob's halo slider is its own
        // entry with its own id, and the pitch component gives three entries, one per ring. The
        // ENV- VCA button carries fbBreatheOn, the switch the breathing knob follows.
        return {
            { ids::inputTrimDb, &e.inputTrimKnob->slider }, { ids::drive, &e.driveKnob->slider },
            { ids::driveRand, &e.driveKnob->haloSlider }, { ids::spliceSpanMs, &e.spliceSpanKnob->slider },
            { ids::spliceSpanRand, &e.spliceSpanKnob->haloSlider }, { ids::spliceWindowMs, &e.spliceWindowKnob->slider },
            { ids::lcDrift, &e.lcDriftKnob->slider }, { ids::envSens, &e.envSensKnob->slider },
            { ids::fmRateHz, &e.fmRateKnob->slider }, { ids::fmDepth, &e.fmDepthKnob->slider },
            { ids::envToPitch, &e.envToPitchKnob->slider }, { ids::envToMod, &e.envToModKnob->slider },
            { ids::delay1Ms, &e.delay1Knob->slider }, { ids::delay1Rand, &e.delay1Knob->haloSlider },
            { ids::delay2Ms, &e.delay2Knob->slider }, { ids::delay2Rand, &e.delay2Knob->haloSlider },
            { ids::dryWet, &e.dryWetKnob->slider }, { ids::feedback, &e.feedbackKnob->slider },
            { ids::feedbackRand, &e.feedbackKnob->haloSlider }, { ids::fbDampHz, &e.fbDampKnob->slider },
            { ids::fbDampRand, &e.fbDampKnob->haloSlider }, { ids::outputLevelDb, &e.outputLevelKnob->slider },
            { ids::fbBreatheDepth, &e.breatheDepthKnob->slider },
            { ids::pitchRatio, &e.pitchComponent->ratioRing }, { ids::fineDetune, &e.pitchComponent->detuneKnob },
            { ids::pitchRand, &e.pitchComponent->haloRing },
            { ids::masterClockSync, &e.hostSyncButton }, { ids::autoGain, &e.autoGainButton },
            { ids::semitoneSnap, &e.semitoneSnapButton }, { ids::detuneSpread, &e.stereoSpreadButton },
            { ids::interpolationCubic, &e.cubicDacButton }, { ids::fbBreatheOn, &e.envVcaButton },
            { ids::syncSubdiv, &e.subdivisionBox }, { ids::satFlavor, &e.saturationBox },
            { ids::envModDest, &e.modDestinationBox }, { ids::envSpeed, &e.envSpeedBox }, { ids::driftSpeed, &e.haloSpeedBox },
            { ids::harmonyMode, &e.harmonyModeBox }, { ids::harmonyKey, &e.harmonyKeyBox },
            { ids::harmonyScale, &e.harmonyScaleBox }, { ids::harmonyInterval, &e.harmonyIntervalBox },
            { ids::harmonyGlideMs, e.harmonyGlideBox.get() },
        };
    }
};
} // namespace orrelin
