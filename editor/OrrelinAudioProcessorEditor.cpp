/*
 * Builds the plugin's editor. Every control sits on a front panel and is tied to its parameter
 * through an attachment, next to a preset bar, zoom and screen fitting. The constructor creates
 * and attaches the controls, then installs the zoomed limits and sets the opening size. resized
 * lays everything out at panel size through EditorLayout and scales the panel by the zoom
 * transform. A timer reads the engine's telemetry into the status strip, pitch display and splice
 * scope. When the animation clock gives a frame, it advances the animations. It also catches up on
 * zoom, presets, the breathing knob, tempo and synced delays. Its interval follows how recently
 * the musician was active.
 */
#include "editor/OrrelinAudioProcessorEditor.h"

#include "editor/EditorBackground.h"
#include "editor/EditorLayout.h"
#include "editor/EditorSize.h"
#include "editor/Fonts.h"
#include "editor/InPlay.h"
#include "editor/Palette.h"
#include "editor/TalvenorLookAndFeel.h"
#include "editor/controls/ConcentricPitchComponent.h"
#include "editor/controls/CrossFeedbackWidget.h"
#include "editor/controls/KnobWithHalo.h"
#include "editor/controls/SpliceScopeComponent.h"
#include "engine/ParameterIds.h"

namespace orrelin
{
namespace
{
// The names a choice parameter gives its choices, for a box that shows them as they are.
juce::StringArray choiceNames (juce::AudioProcessorValueTreeState& state, const char* paramId)
{
    // A missing id or a parameter that is not a choice gives an empty list, so the box gets no
    // items.
    if (const auto* choice = dynamic_cast<juce::AudioParameterChoice*> (state.getParameter (paramId)))
        return choice->choices;
    return {};
}

// The halo wander's speed for the engine's drift-speed index: the drifts' own speed
// factor, and the medium one for an index the engine would never publish.
float haloSpeedForDriftIndex (std::int32_t index) noexcept
{
    // A negative index, or one at or past the end of the table, falls back to entry 1.
    const auto known = juce::isPositiveAndBelow (index, (std::int32_t) driftSpeedMultipliers.size());
    return driftSpeedMultipliers[(size_t) (known ? index : 1)];
}
} // namespace

// One row per knob. The member pointer picks which of the editor's knob pointers the row fills,
// and the rest are the texts and ids handed to KnobWithHalo. Rows without a halo give empty
// strings for the halo id and tooltip.
struct OrrelinAudioProcessorEditor::KnobRow
{
    // Through this pointer both addKnob and advanceAnimations reach a knob from its row.
    KnobPointer OrrelinAudioProcessorEditor::*member;
    const char* paramId;
    const char* caption;
    const char* haloParamId;
    // This is a packed colour value, turned into a juce::Colour when the knob is made.
    juce::uint32 accent;
    const char* tooltip;
    const char* haloTooltip;
};

using Editor = OrrelinAudioProcessorEditor;

// Tooltips are UTF-8 bytes, converted with String::fromUTF8 in addKnob, so the plus-minus sign in
// the output level text reads correctly. advanceAnimations walks the rows in this order. addKnob
// finds a row by its member, so the order here need not match the order the knobs are created in.
const Editor::KnobRow Editor::knobRows[] {
    { &Editor::inputTrimKnob, ids::inputTrimDb, "INPUT TRIM", "", palette::violet,
      "Input Trim: Clean pre-tank gain (-12dB to +12dB). Sets your input volume before hitting saturation, without altering feedback tone.", "" },
    { &Editor::driveKnob, ids::drive, "DRIVE + HALO", ids::driveRand, palette::violet,
      "Drive: Analog saturation drive inside the tank loop. Adds harmonic body, warm overtones, and grit.",
      "Drive Attenurandomizer: Adds slow, living analog fluctuations to the saturation drive over time." },
    { &Editor::spliceSpanKnob, ids::spliceSpanMs, "SPLICE SPAN + HALO", ids::spliceSpanRand, palette::violet,
      "Splice Span: Length of the audio grains (25ms to 150ms). Short grains sound robotic/metallic; longer grains sound smooth and natural.",
      "Splice Jitter Halo: Injects micro-timing jitter into grain splices to break up repetition and eliminate resonant ringing." },
    { &Editor::spliceWindowKnob, ids::spliceWindowMs, "SPLICE WINDOW", "", palette::violet,
      "Splice Window: Crossfade smoothness between grains. Turn down for retro lo-fi clicks; turn up for seamless, glitch-free pitch shifting.", "" },
    { &Editor::lcDriftKnob, ids::lcDrift, "LC DRIFT", "", palette::cyanDeep,
      "LC Clock Drift: Simulates vintage hardware oscillator instability, creating organic analog stereo wandering.", "" },
    { &Editor::envSensKnob, ids::envSens, "ENVF SENS", "", palette::cyanDeep,
      "Envelope Sensitivity: Adjusts how dynamically the harmonizer reacts to the dynamics of your playing.", "" },
    { &Editor::fmRateKnob, ids::fmRateHz, "FM RATE", "", palette::cyanDeep,
      "Anti-Feedback FM Speed: Audio-rate vibrato modulation (20 Hz - 200 Hz) that breaks up harsh feedback whistles.", "" },
    { &Editor::fmDepthKnob, ids::fmDepth, "FM DEPTH", "", palette::cyanDeep,
      "Anti-Feedback FM Depth: Controls how heavily audio-rate FM modulates the pitch core to disperse resonant whistling.", "" },
    { &Editor::envToPitchKnob, ids::envToPitch, "ENVF -> PITCH", "", palette::cyanDeep,
      "Dynamic Pitch Sweep: Notes dynamically bend pitch up or down based on your playing intensity.", "" },
    { &Editor::envToModKnob, ids::envToMod, "ENVF -> MOD", "", palette::cyanDeep,
      "Dynamic Mod Send: Routes playing dynamics into your chosen modulation destination.", "" },
    { &Editor::delay1Knob, ids::delay1Ms, "DELAY 1 + HALO", ids::delay1Rand, palette::violet,
      "Delay Tap 1: First echo tap (up to 250ms), running inside the feedback loop for cascading octave trails.",
      "Delay 1 Attenurandomizer: Adds slow, drifting tape wow-and-flutter to the first delay tap." },
    { &Editor::delay2Knob, ids::delay2Ms, "DELAY 2 + HALO", ids::delay2Rand, palette::violet,
      "Delay Tap 2: Second echo tap (up to 500ms) for spacious stereo rhythmic counterpoint.",
      "Delay 2 Attenurandomizer: Adds gentle time modulation to the second delay tap for lush spatial movement." },
    { &Editor::dryWetKnob, ids::dryWet, "DRY / WET", "", palette::violet,
      "Dry / Wet Mix: Blends between the direct dry input and the harmonized feedback tank.", "" },
    { &Editor::feedbackKnob, ids::feedback, "FEEDBACK (120%)", ids::feedbackRand, palette::orange,
      "Feedback: Echo regeneration. Past 100%, the loop enters singing, musical analog self-oscillation.",
      "Feedback Attenurandomizer: Adds slow, organic analog drift to the feedback loop regeneration level." },
    { &Editor::fbDampKnob, ids::fbDampHz, "FB DAMP LPF", ids::fbDampRand, palette::orange,
      "Feedback Damping: High-frequency loss filter (1 kHz - 18 kHz). Roll off for warm tape echoes; open up for bright repeats.",
      "Feedback Damping Attenurandomizer: Adds gentle organic sweeping to the feedback high-cut filter frequency." },
    { &Editor::outputLevelKnob, ids::outputLevelDb, "OUTPUT LEVEL", "", palette::violet,
      "Output Level: Master output trim (\xc2\xb1" "6 dB) with pristine unity gain at 12 o'clock, protected by an analog soft-knee saturation ceiling.", "" },
    { &Editor::breatheDepthKnob, ids::fbBreatheDepth, "FB BREATHE", "", palette::orange,
      "Breathing Depth: Controls how heavily runaway feedback ducks while you play, letting your notes breathe.", "" },
};

// The preset menu gets the program count and a callback for program names, so it can list the
// processor's programs.
OrrelinAudioProcessorEditor::OrrelinAudioProcessorEditor (OrrelinAudioProcessor& processor)
    : juce::AudioProcessorEditor (processor), audioProcessor (processor),
      editorLookAndFeel (std::make_unique<TalvenorLookAndFeel>()),
      presetMenu (processor.presetSession, presetDialogs, processor.getNumPrograms(),
                  [&processor] (int index) { return processor.getProgramName (index); })
{
    // The label's text is set before the label is placed.
    modLabel.setText ("MOD", juce::dontSendNotification);
    // Children without a look and feel of their own draw with this one, found through their
    // parents.
    setLookAndFeel (editorLookAndFeel.get());
    // Clicks anywhere give the editor the keyboard, for undo and redo.
    setWantsKeyboardFocus (true);
    // The panel is added first, and every control below goes onto the panel, not onto the editor.
    addAndMakeVisible (panel);

    buildPresetBar();

    // The tempo field is added hidden. showTempoWithoutHost makes it visible only when no host
    // tempo is known.
    panel.addChildComponent (tempoField);
    addToggle (hostSyncButton,
               "Host Sync: Sets both echo taps from the tempo, the host's or, where there is none (the standalone app, "
               "a stopped host), the BPM set beside this button. Delay 1 lands on half the subdivision, up to 250 ms; "
               "Delay 2 on the subdivision, up to 500 ms (their boxes then read SYNC, with \"max\" where a tap is held "
               "short). A tap turned fully down stays off. Synced splice grains also follow the subdivision.",
               ids::masterClockSync, hostSyncAttachment);
    // The names come from the parameter itself, so the box has one item per choice.
    addChoiceBox (subdivisionBox, choiceNames (audioProcessor.apvts, ids::syncSubdiv),
                  "Clock Subdivision: Selects the musical beat division when Host Sync is enabled.",
                  ids::syncSubdiv, subdivisionAttachment);

    addKnob (&Editor::inputTrimKnob);
    addKnob (&Editor::driveKnob);
    buildHarmonyGroup();
    // These texts stand in the parameter's choice order, one per choice. The attachment maps a
    // choice index to the item at that position.
    addChoiceBox (saturationBox, { "OP-AMP (75 Solid)", "TUBE (Asym Triode)", "TAPE (Barkhausen)" },
                  "Saturation Circuit: OP-AMP (70s diode clipping), TUBE (warm asymmetric triode bite), or TAPE (tape saturation with magnetic hysteresis).",
                  ids::satFlavor, saturationAttachment);
    addToggle (autoGainButton, "Auto-Gain: Keeps perceived loudness consistent as Drive is turned up, with a punchy analog push at high drive.",
               ids::autoGain, autoGainAttachment);

    // The pitch component and the scope are created here. resized and timerCallback check them for
    // null, since they can run before this point.
    pitchComponent = std::make_unique<ConcentricPitchComponent> (audioProcessor.apvts);
    panel.addAndMakeVisible (*pitchComponent);
    addKnob (&Editor::spliceSpanKnob);
    addKnob (&Editor::spliceWindowKnob);
    spliceScope = std::make_unique<SpliceScopeComponent>();
    panel.addAndMakeVisible (*spliceScope);

    addToggle (semitoneSnapButton, "Semitone Snap: Quantizes pitch shifting to exact musical chromatic half-steps (semitones).",
               ids::semitoneSnap, semitoneSnapAttachment);
    addToggle (stereoSpreadButton, "Stereo Spread: Classic 1980s dual-harmonizer mode. Pushes Left channel up and Right channel down for immense width.",
               ids::detuneSpread, stereoSpreadAttachment);
    addToggle (cubicDacButton, "DAC Character: Toggle between vintage 1975 converter grit (Linear) and silky, modern high-fidelity reproduction (Cubic).",
               ids::interpolationCubic, cubicDacAttachment);

    // Knobs are added in this order, which is also the panel's child order, and later children
    // paint over earlier ones where they overlap.
    for (auto member : { &Editor::lcDriftKnob, &Editor::envSensKnob, &Editor::fmRateKnob, &Editor::fmDepthKnob,
                         &Editor::envToPitchKnob, &Editor::envToModKnob })
        addKnob (member);

    modLabel.setColour (juce::Label::textColourId, juce::Colour (palette::violetLight));
    modLabel.setJustificationType (juce::Justification::centredLeft);
    modLabel.setFont (sansFont (11.5f, juce::Font::bold));
    panel.addAndMakeVisible (modLabel);
    addChoiceBox (modDestinationBox, choiceNames (audioProcessor.apvts, ids::envModDest),
                  "Modulation Destination: Assigns dynamic envelope tracking to Splice Window, Feedback Damping Filter, or Wet Signal Ducking.",
                  ids::envModDest, modDestinationAttachment);
    addChoiceBox (envSpeedBox, { "ENVF: SLOW", "ENVF: MED", "ENVF: FAST" },
                  "Envelope Ballistics: Sets tracking response speed (Slow for smooth swells, Fast for percussive tracking).",
                  ids::envSpeed, envSpeedAttachment);
    addChoiceBox (haloSpeedBox, { "HALO: SLOW", "HALO: MED", "HALO: FAST" },
                  "Global Halo Speed: Controls the rate of stochastic wandering across all attenurandomizers (SLOW: 0.05Hz glacial drift, MED: 0.25Hz analog wander, FAST: 1.5Hz tape flutter).",
                  ids::driftSpeed, haloSpeedAttachment);

    // These knobs are created after the mode and speed boxes, which puts them later in the panel's
    // child order.
    for (auto member : { &Editor::delay1Knob, &Editor::delay2Knob, &Editor::dryWetKnob, &Editor::feedbackKnob,
                         &Editor::fbDampKnob, &Editor::outputLevelKnob })
        addKnob (member);
    // The cross-feedback widget is bound to the cross-feedback parameter through the same state.
    crossFeedbackWidget = std::make_unique<CrossFeedbackWidget> (audioProcessor.apvts, ids::fbCrossX);
    panel.addAndMakeVisible (*crossFeedbackWidget);
    addKnob (&Editor::breatheDepthKnob);

    envVcaButton.setTooltip ("Envelope Breathing VCA: Enables dynamic ducking so echoes dip while you play and swell back up in the pauses.");
    // A click updates the breathing knob at once. A change from the host or a preset is caught by
    // syncBreathingKnob on a timer tick.
    envVcaButton.onClick = [this] { updateBreathingKnob(); };
    panel.addAndMakeVisible (envVcaButton);
    // The attachment is made after onClick is set. The direct call below then makes the knob's
    // look match the attached state from the start.
    breatheOnAttachment = std::make_unique<ButtonAttachment> (audioProcessor.apvts, ids::fbBreatheOn, envVcaButton);
    updateBreathingKnob();
    showTempoWithoutHost();
    showSyncedDelays();
    setUpKeyboardFocus();
    // A first animation frame is drawn at once, so the halos are placed before the timer's first
    // tick.
    advanceAnimations (juce::Time::getMillisecondCounterHiRes());

    // The zoom is read from the processor, so a reopened editor comes back at the percent chosen
    // before.
    zoom = { audioProcessor.getZoomPercent() };
    zoomedLimits.setZoom (zoom);
    // Hosts and the resize corner ask this constrainer for the zoomed limits and steps.
    setConstrainer (&zoomedLimits);
    setResizable (true, true);
    // The opening size is in panel units and is multiplied by the zoom for the editor's own size.
    sizeAtOpening = openingSize();
    setSize (zoom.editorLength (sizeAtOpening.x), zoom.editorLength (sizeAtOpening.y));
    isOpen = true;
    // With nested events on, a mouse event over any child reaches mouseActivity too.
    addMouseListener (&mouseActivity, true);
    // The timer starts at the frame interval. keepPace later changes it as activity rises and
    // falls.
    startTimer (TimerPace::frameIntervalMs);
}

OrrelinAudioProcessorEditor::~OrrelinAudioProcessorEditor()
{
    // The timer is stopped first so no tick runs while the members are being torn down.
    stopTimer();
    removeMouseListener (&mouseActivity);
    // The constrainer and the look and feel are detached before the members that own them are
    // destroyed. JUCE objects to a look and feel deleted while still in use.
    setConstrainer (nullptr);
    setLookAndFeel (nullptr);
}

void OrrelinAudioProcessorEditor::addKnob (KnobPointer Editor::*member)
{
    // Rows are searched one by one for the matching member.
    for (const auto& row : knobRows)
    {
        if (row.member != member)
            continue;
        // This refers to the editor's own pointer, so the new knob is stored where resized and the
        // other methods find it.
        auto& knob = this->*member;
        knob = std::make_unique<KnobWithHalo> (audioProcessor.apvts, row.paramId, row.caption, row.haloParamId,
                                               juce::Colour (row.accent), juce::String::fromUTF8 (row.tooltip),
                                               juce::String::fromUTF8 (row.haloTooltip));
        panel.addAndMakeVisible (*knob);
        return;
    }
    // When no row matches, the knob stays null, and resized and advanceAnimations skip it.
    jassertfalse; // every knob member has a row
}

// Items, tooltip and callbacks come before the attachment, which reads the item
// count when it maps the parameter onto the box.
void OrrelinAudioProcessorEditor::addToggle (juce::ToggleButton& button, const juce::String& tooltip,
                                             const char* paramId, std::unique_ptr<ButtonAttachment>& attachment)
{
    // This is the same order addChoiceBox follows: tooltip and placement first, then the
    // attachment.
    button.setTooltip (tooltip);
    panel.addAndMakeVisible (button);
    attachment = std::make_unique<ButtonAttachment> (audioProcessor.apvts, paramId, button);
}

void OrrelinAudioProcessorEditor::addChoiceBox (juce::ComboBox& box, const juce::StringArray& items,
                                                const juce::String& tooltip, const char* paramId,
                                                std::unique_ptr<ComboBoxAttachment>& attachment)
{
    // Item ids start at 1, since a ComboBox uses 0 to mean no selection.
    box.addItemList (items, 1);
    box.setTooltip (tooltip);
    panel.addAndMakeVisible (box);
    // The attachment is made last, once the box already holds its items.
    attachment = std::make_unique<ComboBoxAttachment> (audioProcessor.apvts, paramId, box);
}

//==============================================================================
void OrrelinAudioProcessorEditor::updateBreathingKnob()
{
    // The null check covers any call before the breathing knob exists.
    if (breatheDepthKnob != nullptr)
        showInPlay (*breatheDepthKnob, envVcaButton.getToggleState());
}

void OrrelinAudioProcessorEditor::syncBreathingKnob()
{
    // It is called only when the knob's enabled state disagrees with the toggle, so a tick does
    // not reset the knob's enabled state and alpha every frame.
    if (breatheDepthKnob != nullptr && breatheDepthKnob->isEnabled() != envVcaButton.getToggleState())
        updateBreathingKnob();
}

// With HOST SYNC on, the taps follow the tempo and not their knobs: their value boxes
// show the delay that applies, as the engine works it out from the same values.
void OrrelinAudioProcessorEditor::showSyncedDelays()
{
    // This reads the parameter's plain value straight from the state, not from the controls.
    const auto plain = [this] (const char* id) { return audioProcessor.apvts.getRawParameterValue (id)->load(); };
    // Toggle parameters hold 0 or 1, so anything over 0.5 reads as on.
    const bool sync = plain (ids::masterClockSync) > 0.5f;
    // The subdivision's plain value is its choice index, so it is truncated to an int.
    const auto seconds = HarmonizerEngine::syncSeconds (tempoShown(), (int) plain (ids::syncSubdiv));

    const auto show = [&] (KnobWithHalo* knob, const char* id, float tempoSeconds, float heldSeconds)
    {
        // Delay values are in milliseconds and the off threshold is in seconds, hence the factor
        // of 1000. A tap at or below it keeps showing its own value.
        const bool tapOn = plain (id) > syncedTapOffSeconds * 1000.0f;
        if (knob != nullptr)
            knob->slider.showInPlaceOfValue (sync && tapOn ? syncedTapText (tempoSeconds, heldSeconds) : juce::String());
    };
    // Each tap gets both the tempo's delay and the delay it is held to, so the text can show where
    // a tap is held short.
    show (delay1Knob.get(), ids::delay1Ms, tempoTap1Seconds (seconds), syncedTap1Seconds (seconds));
    show (delay2Knob.get(), ids::delay2Ms, tempoTap2Seconds (seconds), syncedTap2Seconds (seconds));
}

// The tempo the next audio block will run at: the host's while it gives one, else the
// one set here, which applies at once even while no audio runs.
double OrrelinAudioProcessorEditor::tempoShown() const noexcept
{
    // The host's tempo is used only while it is known. Otherwise the tempo set in the field is
    // used.
    return audioProcessor.isHostTempoKnown() ? audioProcessor.getTempoInUse() : audioProcessor.getTempoWithoutHost();
}

// The tempo field shows only where no host gives a tempo.
void OrrelinAudioProcessorEditor::showTempoWithoutHost()
{
    const bool withoutHost = ! audioProcessor.isHostTempoKnown();
    // Visibility and the panel flag change only on a real change, since this runs on every tick
    // and a new flag redraws the backdrop.
    if (tempoField.isVisible() != withoutHost)
    {
        tempoField.setVisible (withoutHost);
        panel.setTempoFieldShown (withoutHost);
    }
    if (withoutHost)
        tempoField.showTempo();
}

//==============================================================================
void OrrelinAudioProcessorEditor::resized()
{
    rememberSize();
    // The panel's size comes from the editor's at the current zoom. At 150 an editor 1533 wide
    // holds a panel of (153300 + 149) / 150 = 1022, and 1022 × 1.5 = 1533.
    const auto size = panelSize();
    // The panel sits at the origin at panel size, and the transform scales it to fill the editor.
    panel.setBounds (0, 0, size.x, size.y);
    panel.setTransform (zoom.transform());
    // The layout is worked out at panel size, so every position below is in panel units, whatever
    // the zoom.
    const auto l = EditorLayout::forSize (size.x, size.y);

    // Each control is paired with its rectangle. The unique_ptr members give null until they are
    // created.
    const std::pair<juce::Component*, juce::Rectangle<int>> placements[] {
        { &prevPresetButton, l.prevPreset }, { &presetBox, l.presetBox }, { &nextPresetButton, l.nextPreset },
        { &slotAButton, l.slotA }, { &slotBButton, l.slotB }, { &copySlotButton, l.copySlot },
        { &tempoField, l.tempo }, { &hostSyncButton, l.hostSync }, { &subdivisionBox, l.subdivision },
        { inputTrimKnob.get(), l.inputTrim }, { driveKnob.get(), l.drive },
        { &harmonyModeBox, l.harmonyMode }, { &harmonyKeyBox, l.harmonyKey }, { &harmonyScaleBox, l.harmonyScale },
        { &harmonyIntervalBox, l.harmonyInterval }, { harmonyGlideBox.get(), l.harmonyGlide },
        { &saturationBox, l.saturation }, { &autoGainButton, l.autoGain },
        { pitchComponent.get(), l.pitch }, { spliceSpanKnob.get(), l.spliceSpan }, { spliceWindowKnob.get(), l.spliceWindow },
        { spliceScope.get(), l.spliceScope },
        { &semitoneSnapButton, l.semitoneSnap }, { &stereoSpreadButton, l.stereoSpread }, { &cubicDacButton, l.cubicDac },
        { lcDriftKnob.get(), l.lcDrift }, { envSensKnob.get(), l.envSens }, { fmRateKnob.get(), l.fmRate },
        { fmDepthKnob.get(), l.fmDepth }, { envToPitchKnob.get(), l.envToPitch }, { envToModKnob.get(), l.envToMod },
        { &modLabel, l.modLabel }, { &modDestinationBox, l.modDestination }, { &envSpeedBox, l.envSpeed },
        { &haloSpeedBox, l.haloSpeed },
        { delay1Knob.get(), l.delay1 }, { delay2Knob.get(), l.delay2 }, { dryWetKnob.get(), l.dryWet },
        { feedbackKnob.get(), l.feedback }, { fbDampKnob.get(), l.fbDamp }, { outputLevelKnob.get(), l.outputLevel },
        { crossFeedbackWidget.get(), l.crossFeedback }, { breatheDepthKnob.get(), l.breatheDepth },
        { &envVcaButton, l.envVca },
    };

    // Children made later in the constructor may not exist yet during an early resize.
    for (const auto& [component, bounds] : placements)
        if (component != nullptr)
            component->setBounds (bounds);
}

void OrrelinAudioProcessorEditor::parentHierarchyChanged()
{
    // screenFit learns of the window change after the base class has handled it.
    juce::AudioProcessorEditor::parentHierarchyChanged();
    screenFit.windowChanged();
}

void OrrelinAudioProcessorEditor::timerCallback()
{
    const auto& telemetry = audioProcessor.engine.getTelemetry();
    // The status strip repaints only the parts whose value changed. This happens on every tick,
    // whether or not an animation frame is due.
    panel.setStatus ({ read (telemetry.shiftRatio), read (telemetry.signalLevel), read (telemetry.limitLevel),
                       read (telemetry.envelopeLevel) });
    // The index is kept and mapped to a halo speed below. An index outside the table gives the
    // medium speed.
    displayDriftSpeedIndex = read (telemetry.driftSpeedIndex);

    editorLookAndFeel->setHaloSpeed (haloSpeedForDriftIndex (displayDriftSpeedIndex));

    if (pitchComponent != nullptr)
        pitchComponent->showHarmonyReading (read (telemetry.harmonyHeardNote), read (telemetry.harmonyShiftSemitones));
    if (spliceScope != nullptr)
        spliceScope->setHeadState (read (telemetry.headPhaseA), read (telemetry.headPhaseB), read (telemetry.headGainA),
                                   read (telemetry.headGainB), read (telemetry.spliceSpanMs), read (telemetry.spliceWindowMs));

    const auto nowMs = juce::Time::getMillisecondCounterHiRes();
    // No value means no new animation frame, so the animations stay as they are and the pace is
    // not stirred. A frame keeps the timer at the frame rate while things move.
    if (const auto clockMs = animationClock.frameAt (nowMs, audioProcessor.getBlocksProcessed()))
    {
        advanceAnimations (*clockMs);
        pace.stir (nowMs);
    }
    // Called on every tick, this picks up a zoom chosen elsewhere, such as the standalone's
    // Options. It returns at once when the zoom is unchanged.
    followZoom();
    syncPresetBox();
    syncBreathingKnob();
    showTempoWithoutHost();
    showSyncedDelays();
    dropTooltipsOnceTheMouseHasLeft();
    // The pace is settled last, so any stir during this tick sets the next interval.
    keepPace (nowMs);
}

// A mouse event over the editor: the musician is at work, and its tooltips are wanted
// while the mouse stays.
void OrrelinAudioProcessorEditor::mouseActive()
{
    // Every mouse event stirs the timer. The tooltip window is created on demand, with a 400 ms
    // delay before a tip appears.
    stirTimer();
    if (! tooltipWindow.has_value())
        tooltipWindow.emplace (this, 400);
}

void OrrelinAudioProcessorEditor::dropTooltipsOnceTheMouseHasLeft()
{
    // isMouseOver(true) counts the children too. Once the mouse has left them all, the window is
    // dropped, and the next mouse event makes it again.
    if (tooltipWindow.has_value() && ! isMouseOver (true))
        tooltipWindow.reset();
}

// The musician is at work on the panel (the mouse over it, or a value changed here):
// the ticks follow at the frame rate from the next one on.
void OrrelinAudioProcessorEditor::stirTimer()
{
    const auto nowMs = juce::Time::getMillisecondCounterHiRes();
    // Stirring and applying the pace together means a new interval starts now rather than after
    // the current, slower tick.
    pace.stir (nowMs);
    keepPace (nowMs);
}

// Restarting a running timer puts its next tick off, so it is restarted only to
// change its interval.
void OrrelinAudioProcessorEditor::keepPace (double nowMs)
{
    // startTimer is called only when the interval differs, so a steady pace never has its next
    // tick put off.
    if (const auto interval = pace.intervalAt (nowMs); interval != getTimerInterval())
        startTimer (interval);
}

// Of what moves with the clock alone, only the chosen routing box and the wandering halo
// dots are marked to be drawn again.
void OrrelinAudioProcessorEditor::advanceAnimations (double clockMs)
{
    // The look and feel and the cross-feedback widget take the clock, so their moving parts are
    // drawn at that time.
    editorLookAndFeel->setFrameClock (clockMs);
    if (crossFeedbackWidget != nullptr)
        crossFeedbackWidget->setFrameClock (clockMs);

    for (const auto& row : knobRows)
        if (auto& knob = this->*row.member; knob != nullptr)
            knob->slider.repaint (editorLookAndFeel->wanderArea (knob->slider));
    if (pitchComponent != nullptr)
        pitchComponent->detuneKnob.repaint (editorLookAndFeel->wanderArea (pitchComponent->detuneKnob));
}
} // namespace orrelin
