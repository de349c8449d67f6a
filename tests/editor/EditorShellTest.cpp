/*
 * Checks the editor shell against its processor: layout and size limits, binding of every control
 * in both directions, box texts, telemetry copied by the timer, preset stepping and selection, and
 * controls dimmed by switches. It also checks value-box parsing and repeated opening while audio
 * runs on another thread. Tests reach private children through EditorProbe and drive time
 * themselves: they call timerCallback directly and flush queued messages with
 * dispatchPendingMessages, so nothing waits on a real timer. Two processor subclasses override
 * applyProgram to observe program loads. The processor is always built before the editor, which
 * holds it by reference.
 */
#include "EditorProbe.h"
#include "EditorTestSupport.h"

#include "editor/EditorLayout.h"
#include "engine/ParameterIds.h"
#include "support/EngineFixtures.h"
#include "support/MessageLoop.h"

#include <atomic>
#include <thread>

namespace
{
using namespace orrelin;
using namespace orrelin::test;

// Counts the program changes that reach the processor.
// Counts the programs applied, whether the host or the editor chose them.
class CountingProcessor : public OrrelinAudioProcessor
{
public:
    // Public so tests can read it and reset it after setup, so that only the applications caused
    // by the step under test are counted.
    int programCalls = 0;

private:
    void applyProgram (int index) override
    {
        ++programCalls;
        // Forwards so the program still loads and the processor behaves as usual apart from the
        // count.
        OrrelinAudioProcessor::applyProgram (index);
    }
};

float plainValue (OrrelinAudioProcessor& processor, const char* id)
{
    // Reads the raw value in the parameter's own units, not normalised, the same units setPlain
    // and moveControl use.
    return processor.apvts.getRawParameterValue (id)->load();
}

TEST (EditorShell, ChildrenFollowTheLayoutAndTheSizeLimits)
{
    OrrelinAudioProcessor processor;
    OrrelinAudioProcessorEditor editor (processor);
    EditorProbe probe (editor);
    // A newly opened editor starts at 1280 x 580.
    EXPECT_EQ (editor.getWidth(), 1280);
    EXPECT_EQ (editor.getHeight(), 580);

    // The default size plus the two limits that the constrained requests below reach: 1020 x 500
    // and 1920 x 960.
    for (const auto& size : { juce::Point<int> (1280, 580), juce::Point<int> (1020, 500), juce::Point<int> (1920, 960) })
    {
        editor.setSize (size.x, size.y);
        const auto layout = EditorLayout::forSize (size.x, size.y);
        EXPECT_EQ (probe.scope().getBounds(), layout.spliceScope);
        EXPECT_EQ (probe.breatheKnob().getBounds(), layout.breatheDepth);
        EXPECT_EQ (probe.envVca().getBounds(), layout.envVca);
        EXPECT_EQ (probe.presetBox().getBounds(), layout.presetBox);
        EXPECT_EQ (probe.pitch().getBounds(), layout.pitch);
    }

    // Each side is clamped on its own. 5000 x 5000 becomes 1920 x 960 and 10 x 10 becomes 1020 x
    // 500. In 1500 x 100 the width is already legal, so only the height rises to 500; no aspect
    // ratio is kept.
    const std::pair<juce::Rectangle<int>, juce::Rectangle<int>> requests[] {
        { { 0, 0, 5000, 5000 }, { 0, 0, 1920, 960 } },
        { { 0, 0, 10, 10 }, { 0, 0, 1020, 500 } },
        { { 0, 0, 1500, 100 }, { 0, 0, 1500, 500 } },
    };
    for (const auto& [request, result] : requests)
    {
        editor.setBoundsConstrained (request);
        EXPECT_EQ (editor.getBounds(), result);
    }
}

// Moves a control by hand and reports the value it was given, in the parameter's units.
float moveControl (juce::Component& control, OrrelinAudioProcessor& processor, const char* id)
{
    const auto& range = processor.apvts.getParameterRange (id);
    if (auto* slider = dynamic_cast<juce::Slider*> (&control))
    {
        // Moves 30% across the range and snaps to a legal step. For a 0 to 100 range this gives
        // 30. The snapped value is returned, so the check compares against what the parameter can
        // actually hold.
        const double target = range.snapToLegalValue (range.start + 0.3f * (range.end - range.start));
        slider->setValue (target, juce::sendNotificationSync);
        return (float) target;
    }
    if (auto* button = dynamic_cast<juce::Button*> (&control))
    {
        // Flips the current state, so the button always changes whatever it started at.
        const bool on = ! button->getToggleState();
        button->setToggleState (on, juce::sendNotificationSync);
        return on ? 1.0f : 0.0f;
    }
    // A box lists the parameter's values from its lowest, one item for each.
    auto& box = dynamic_cast<juce::ComboBox&> (control);
    // Picks item 1 unless item 1 is already selected, so the box always changes. The value is the
    // range start plus the index: item 1 of a choice starting at 0 gives 1. A control of any other
    // type throws std::bad_cast from the reference cast.
    const int index = box.getSelectedItemIndex() == 0 ? 1 : 0;
    box.setSelectedItemIndex (index, juce::sendNotificationSync);
    return range.start + (float) index;
}

float controlValue (juce::Component& control, const juce::NormalisableRange<float>& range)
{
    if (auto* slider = dynamic_cast<juce::Slider*> (&control))
        return (float) slider->getValue();
    if (auto* button = dynamic_cast<juce::Button*> (&control))
        return button->getToggleState() ? 1.0f : 0.0f;
    // The inverse of moveControl's box branch: the range start plus the selected index.
    return range.start + (float) dynamic_cast<juce::ComboBox&> (control).getSelectedItemIndex();
}

TEST (EditorShell, EveryControlIsBoundBothWays)
{
    OrrelinAudioProcessor processor;
    OrrelinAudioProcessorEditor editor (processor);
    EditorProbe probe (editor);
    const auto controls = probe.boundControls();
    EXPECT_EQ (controls.size(), 42u) << "every parameter but fb_cross_x, which the routing widget binds";

    for (const auto& [id, control] : controls)
    {
        SCOPED_TRACE (id);
        // Control to parameter: the synchronous notification must have written the value before it
        // is read back.
        const float given = moveControl (*control, processor, id);
        EXPECT_NEAR (plainValue (processor, id), given, 1.0e-3f) << "control to parameter";

        const auto& range = processor.apvts.getParameterRange (id);
        // Host to control goes to 80%, away from the 30% set just before. A control that never
        // followed the host would still show 30% and fail.
        const float fromHost = range.snapToLegalValue (range.start + 0.8f * (range.end - range.start));
        setPlain (processor, id, fromHost);
        // The tolerance grows with the range span: a span of 1000 allows 1.0, while spans of 1 or
        // less keep 1e-3.
        EXPECT_NEAR (controlValue (*control, range), fromHost, 1.0e-3f * std::max (1.0f, range.end - range.start))
            << "host to control";
    }
}

TEST (EditorShell, BoxesShowTheStoredChoicesWithTheirOwnTexts)
{
    OrrelinAudioProcessor processor;
    OrrelinAudioProcessorEditor editor (processor);
    EditorProbe probe (editor);
    // Looks a control up by its parameter id in boundControls and returns nullptr when no entry
    // matches.
    auto find = [&] (const char* id) { for (auto& [i, c] : probe.boundControls()) if (juce::String (i) == id) return c; return (juce::Component*) nullptr; };
    EXPECT_EQ (dynamic_cast<juce::ComboBox*> (find (ids::syncSubdiv))->getText(), "1/8");
    EXPECT_EQ (dynamic_cast<juce::ComboBox*> (find (ids::driftSpeed))->getText(), "HALO: MED");
    EXPECT_EQ (dynamic_cast<juce::ComboBox*> (find (ids::satFlavor))->getText(), "OP-AMP (75 Solid)");
}

TEST (EditorShell, TimerCopiesTelemetryIntoTheDisplays)
{
    OrrelinAudioProcessor processor;
    OrrelinAudioProcessorEditor editor (processor);
    EditorProbe probe (editor);
    auto& telemetry = const_cast<EngineTelemetry&> (processor.engine.getTelemetry());
    // The halo speed is read from the editor's own look-and-feel, which the timer updates.
    auto* lookAndFeel = dynamic_cast<OrrelinAudioProcessorEditor::TalvenorLookAndFeel*> (&editor.getLookAndFeel());

    publish (telemetry.shiftRatio, 1.5f);
    publish (telemetry.signalLevel, 0.25f);
    publish (telemetry.limitLevel, 0.75f);
    publish (telemetry.envelopeLevel, 1.3f);
    publish (telemetry.headPhaseA, 0.1f);
    publish (telemetry.headPhaseB, 0.6f);
    publish (telemetry.headGainA, 0.2f);
    publish (telemetry.headGainB, 0.8f);
    publish (telemetry.spliceSpanMs, 120.0f);
    publish (telemetry.spliceWindowMs, 3.0f);

    // Index 0 gives 0.2, 1 gives 1.0 and 2 gives 3.5. Indices 3 and -1 both give 1.0, the same as
    // index 1.
    const std::pair<std::int32_t, float> speeds[] { { 0, 0.2f }, { 1, 1.0f }, { 2, 3.5f }, { 3, 1.0f }, { -1, 1.0f } };
    for (const auto& [index, speed] : speeds)
    {
        publish (telemetry.driftSpeedIndex, index);
        editor.timerCallback();
        EXPECT_FLOAT_EQ (lookAndFeel->getHaloSpeed(), speed) << index;
    }

    // Published once before the loop, these values are checked only after five timer calls, so
    // each call must copy them again, not drift.
    EXPECT_FLOAT_EQ (probe.ratio(), 1.5f);
    EXPECT_FLOAT_EQ (probe.signal(), 0.25f);
    EXPECT_FLOAT_EQ (probe.limit(), 0.75f);
    EXPECT_FLOAT_EQ (probe.envelope(), 1.3f) << "copied as is; only the drawing clamps";
    const auto head = probe.scope().getHeadState();
    EXPECT_FLOAT_EQ (head.phaseA, 0.1f);
    EXPECT_FLOAT_EQ (head.phaseB, 0.6f);
    EXPECT_FLOAT_EQ (head.gainA, 0.2f);
    EXPECT_FLOAT_EQ (head.gainB, 0.8f);
    EXPECT_FLOAT_EQ (head.spanMs, 120.0f);
    EXPECT_FLOAT_EQ (head.windowMs, 3.0f);
}

TEST (EditorShell, StepButtonsWrapAroundBothEnds)
{
    struct StepCase
    {
        int from;
        bool forward;
        int to;
    };
    // Programs wrap over 0 to 11: back from 0 lands on 11 and forward from 11 lands on 0.
    const StepCase cases[] { { 0, false, 11 }, { 0, true, 1 }, { 11, true, 0 }, { 5, false, 4 } };

    for (const auto& c : cases)
    {
        CountingProcessor processor;
        // Set before the editor exists, so the editor opens on that program.
        processor.setCurrentProgram (c.from);
        OrrelinAudioProcessorEditor editor (processor);
        EditorProbe probe (editor);

        (c.forward ? probe.next() : probe.prev()).onClick();
        editor.timerCallback();
        // Any asynchronous notification the step queued runs here, before the program and the box
        // are checked.
        dispatchPendingMessages();
        EXPECT_EQ (processor.getCurrentProgram(), c.to) << c.from << (c.forward ? " next" : " previous");
        EXPECT_EQ (probe.presetBox().getSelectedItemIndex(), c.to);
    }
}

// Loading a state no longer leaves an index that names no program; the preset
// bar still copes with a processor that reports one.
class ProcessorOnProgram99 : public OrrelinAudioProcessor
{
    // Reports 99 until the first application, then the real index, so the editor sees the
    // out-of-range program only at the start.
    int programIndex() const override { return stepped ? OrrelinAudioProcessor::programIndex() : 99; }

    void applyProgram (int index) override
    {
        stepped = true;
        OrrelinAudioProcessor::applyProgram (index);
    }

private:
    bool stepped = false;
};

TEST (EditorShell, StepsFromAnOutOfRangeProgramEnterAtTheEnds)
{
    // Stepping forward from 99 enters at 0; stepping back enters at 11.
    const std::pair<bool, int> cases[] { { true, 0 }, { false, 11 } };
    for (const auto& [forward, expected] : cases)
    {
        ProcessorOnProgram99 processor;
        OrrelinAudioProcessorEditor editor (processor);
        EditorProbe probe (editor);
        // With no item for 99, the box selects nothing and reports -1.
        EXPECT_EQ (probe.presetBox().getSelectedItemIndex(), -1) << "no item for program 99";
        (forward ? probe.next() : probe.prev()).onClick();
        EXPECT_EQ (processor.getCurrentProgram(), expected);
    }
}

TEST (EditorShell, PresetBoxFollowsTheHostWithoutCallingBack)
{
    CountingProcessor processor;
    OrrelinAudioProcessorEditor editor (processor);
    EditorProbe probe (editor);

    processor.setCurrentProgram (6); // the host
    // Reset after the host's own call, so any count left now could come only from the editor's box
    // calling back.
    processor.programCalls = 0;
    editor.timerCallback();
    dispatchPendingMessages();
    EXPECT_EQ (probe.presetBox().getSelectedItemIndex(), 6);
    EXPECT_EQ (processor.programCalls, 0);
}

TEST (EditorShell, AChoiceSurvivesATimerTickBeforeItsCallback)
{
    CountingProcessor processor;
    OrrelinAudioProcessorEditor editor (processor);
    EditorProbe probe (editor);

    // The box's own pop-up and arrow keys notify asynchronously.
    probe.presetBox().setSelectedItemIndex (4, juce::sendNotificationAsync);
    // This tick runs while the box's asynchronous change is still queued. It must not put the box
    // back to the old program.
    editor.timerCallback();
    dispatchPendingMessages();
    // A second tick after the callback checks that the applied choice holds.
    editor.timerCallback();
    EXPECT_EQ (processor.getCurrentProgram(), 4);
    EXPECT_EQ (probe.presetBox().getSelectedItemIndex(), 4);
}

TEST (EditorShell, ChoosingTheCurrentProgramSendsNothing)
{
    CountingProcessor processor;
    processor.setCurrentProgram (3);
    setPlain (processor, ids::drive, 77.0f); // an edit a re-application would undo
    OrrelinAudioProcessorEditor editor (processor);
    EditorProbe probe (editor);
    processor.programCalls = 0;

    // Selecting the item already shown must not re-apply program 3, which would put drive back
    // from 77.
    probe.presetBox().setSelectedItemIndex (3, juce::sendNotificationSync);
    EXPECT_EQ (processor.programCalls, 0);
    EXPECT_FLOAT_EQ (plainValue (processor, ids::drive), 77.0f);
}

TEST (EditorShell, BreathingKnobFollowsTheBreathingSwitchFromEverySource)
{
    OrrelinAudioProcessor processor;
    OrrelinAudioProcessorEditor editor (processor);
    EditorProbe probe (editor);
    auto expectBreathing = [&] (bool on, const char* source) {
        EXPECT_EQ (probe.breatheKnob().isEnabled(), on) << source;
        // 0.38 is the dimmed opacity of a knob that is out of play.
        EXPECT_NEAR (probe.breatheKnob().getAlpha(), on ? 1.0f : 0.38f, 0.005f) << source; // stored as a byte
    };
    expectBreathing (false, "stored default");

    probe.envVca().setToggleState (true, juce::sendNotificationSync);
    expectBreathing (true, "click");

    setPlain (processor, ids::fbBreatheOn, 0.0f);
    expectBreathing (false, "host");

    // Program 8 switches breathing on; program 0 below switches it off.
    processor.setCurrentProgram (8); // breathes
    expectBreathing (true, "program");

    juce::MemoryBlock state;
    processor.getStateInformation (state);
    processor.setCurrentProgram (0);
    expectBreathing (false, "program without breathing");
    processor.setStateInformation (state.getData(), (int) state.getSize());
    // Here a timer tick runs before the check. The ratio ring test below checks its state load
    // without one.
    editor.timerCallback();
    expectBreathing (true, "state load");
}

// The harmony takes the place of the ratio ring's value alone: that ring, and the snap
// that only ever acts on it, are shown out of play as the breathing knob is, while the
// detune knob and its halo stay in play.
TEST (EditorShell, RatioRingIsOutOfPlayWhileAHarmonyModeIsOn)
{
    OrrelinAudioProcessor processor;
    OrrelinAudioProcessorEditor editor (processor);
    EditorProbe probe (editor);
    auto& pitch = probe.pitch();
    juce::Component* snap = nullptr;
    for (const auto& placed : probe.placedControls())
        if (juce::String (placed.name) == "SEMITONE SNAP")
            snap = placed.control;
    // Stops the test if no control is placed under that name, since snap is dereferenced below.
    ASSERT_NE (snap, nullptr);
    const auto expectRatioRingInPlay = [&] (bool inPlay, const char* source)
    {
        EXPECT_EQ (pitch.ratioRing.isEnabled(), inPlay) << source;
        // Compared to the breathing knob, which is off here as the check at 860 shows, so both
        // must share the same dimmed opacity.
        EXPECT_EQ (pitch.ratioRing.getAlpha(), inPlay ? 1.0f : probe.breatheKnob().getAlpha()) << source << ": dimmed as FB BREATHE";
        EXPECT_EQ (snap->isEnabled(), inPlay) << source << ": snap";
        EXPECT_EQ (snap->getAlpha(), pitch.ratioRing.getAlpha()) << source << ": snap";
        for (auto* ring : { &pitch.detuneKnob, &pitch.haloRing })
            EXPECT_TRUE (ring->isEnabled() && ring->getAlpha() == 1.0f) << source;
    };
    ASSERT_FALSE (probe.breatheKnob().isEnabled());
    expectRatioRingInPlay (true, "stored default");

    auto& modeBox = *probe.harmonyBoxes()[0];
    // Item 1 is SCALE, as the trace text names it; the host's 2 below is MIDI.
    modeBox.setSelectedItemIndex (1, juce::sendNotificationSync);
    expectRatioRingInPlay (false, "SCALE chosen in the box");

    setPlain (processor, ids::harmonyMode, 2.0f);
    expectRatioRingInPlay (false, "MIDI from the host");

    juce::MemoryBlock state;
    processor.getStateInformation (state);
    setPlain (processor, ids::harmonyMode, 0.0f);
    expectRatioRingInPlay (true, "Off from the host");

    processor.setStateInformation (state.getData(), (int) state.getSize());
    expectRatioRingInPlay (false, "state load");

    modeBox.setSelectedItemIndex (0, juce::sendNotificationSync);
    expectRatioRingInPlay (true, "OFF chosen in the box");
}

TEST (EditorShell, NonFiniteTextInAValueBoxKeepsTheValue)
{
    OrrelinAudioProcessor processor;
    OrrelinAudioProcessorEditor editor (processor);
    EditorProbe probe (editor);
    auto& slider = probe.breatheKnob().slider;
    slider.setValue (42.0, juce::sendNotificationSync);

    // Not-a-number, the infinities and 1e40, beyond float's range, must each leave the value at
    // 42.
    for (const char* text : { "nan", "inf", "-inf", "NaN %", "1e40" })
    {
        EXPECT_DOUBLE_EQ (slider.getValueFromText (text), 42.0) << text;
    }
    // Ordinary text must still parse, so a parser that refuses everything fails here.
    EXPECT_NEAR (slider.getValueFromText ("12.5"), 12.5, 1.0e-6);
}

TEST (EditorShell, OpensAndClosesRepeatedlyWhileAudioRuns)
{
    auto processor = makeProcessor (48000.0, 256, { { ids::feedback, 80.0f } });
    std::atomic<bool> running { true };
    // The audio thread runs blocks over one buffer until running is cleared, while the main thread
    // opens and closes editors.
    std::thread audio ([&] {
        auto buffer = makeSignal (2, 256, noise (0.5f));
        juce::MidiBuffer midi;
        while (running.load())
            processor->processBlock (buffer, midi);
    });

    for (int i = 0; i < 20; ++i)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor->createEditor());
        ASSERT_NE (editor, nullptr);
        // The size grows by 40 x 20 each pass, from 1020 x 500 up to 1780 x 880 at i = 19, all
        // within the limits.
        editor->setSize (1020 + 40 * i, 500 + 20 * i);
        // The editor is reached through the juce::Timer interface, since createEditor returns the
        // base editor type.
        dynamic_cast<juce::Timer&> (*editor).timerCallback();
        const auto image = editor->createComponentSnapshot (editor->getLocalBounds());
        EXPECT_EQ (image.getWidth(), editor->getWidth());
        // Cycles through all twelve programs while the audio thread is running.
        processor->setCurrentProgram (i % 12);
    }

    running = false;
    // Joined before the processor goes out of scope, so no block runs on a destroyed processor.
    audio.join();
}
} // namespace
