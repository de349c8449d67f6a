#pragma once

#include "editor/OrrelinAudioProcessorEditor.h"
#include "engine/ParameterIds.h"

#include <utility>
#include <vector>

namespace orrelin
{
// Reaches the editor's private children for the tests.
struct EditorProbe
{
    explicit EditorProbe (OrrelinAudioProcessorEditor& e) : editor (e) {}

    OrrelinAudioProcessorEditor& editor;

    juce::ComboBox& presetBox() { return editor.presetBox; }
    juce::TextButton& prev() { return editor.prevPresetButton; }
    juce::TextButton& next() { return editor.nextPresetButton; }
    juce::ToggleButton& envVca() { return editor.envVcaButton; }
    OrrelinAudioProcessorEditor::KnobWithHalo& breatheKnob() { return *editor.breatheDepthKnob; }
    OrrelinAudioProcessorEditor::SpliceScopeComponent& scope() { return *editor.spliceScope; }
    OrrelinAudioProcessorEditor::ConcentricPitchComponent& pitch() { return *editor.pitchComponent; }
    float ratio() const { return editor.panel.getStatus().ratio; }
    float signal() const { return editor.panel.getStatus().signal; }
    float limit() const { return editor.panel.getStatus().limit; }
    float envelope() const { return editor.panel.getStatus().envelope; }
    OrrelinAudioProcessorEditor::TalvenorLookAndFeel& lookAndFeel() { return editor.editorLookAndFeel; }
    juce::Component& panel() { return editor.panel; }

    // Moves every animation to a clock reading, as the timer does once a frame.
    void advanceAnimations (double clockMs) { editor.advanceAnimations (clockMs); }

    // The seventeen knobs, in the order the editor makes them.
    std::vector<OrrelinAudioProcessorEditor::KnobWithHalo*> knobs()
    {
        auto& e = editor;
        return { e.inputTrimKnob.get(), e.driveKnob.get(), e.spliceSpanKnob.get(), e.spliceWindowKnob.get(),
                 e.lcDriftKnob.get(), e.envSensKnob.get(), e.fmRateKnob.get(), e.fmDepthKnob.get(),
                 e.envToPitchKnob.get(), e.envToModKnob.get(), e.delay1Knob.get(), e.delay2Knob.get(),
                 e.dryWetKnob.get(), e.feedbackKnob.get(), e.fbDampKnob.get(), e.outputLevelKnob.get(),
                 e.breatheDepthKnob.get() };
    }

    // Every bound control with its parameter id, as one list of (id, control).
    std::vector<std::pair<const char*, juce::Component*>> boundControls()
    {
        auto& e = editor;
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
        };
    }
};
} // namespace orrelin
