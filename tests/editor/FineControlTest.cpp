// Shift-drags ten times finer, keyboard steps on a focused knob or ring, and Tab
// running through the editor section by section.

#include "EditorProbe.h"
#include "EditorTestSupport.h"
#include "support/TemporaryDataHome.h"

#include "engine/ParameterIds.h"

#include <memory>

namespace
{
using namespace orrelin;
using namespace orrelin::test;

using HitTestSlider = OrrelinAudioProcessorEditor::HitTestSlider;

// Builds a left-button-style event on the desktop's main mouse source, with the component as both
// event and originating component, one click and no long press; downAt is passed as the press
// position, and dragThrough gives every event of one drag the same start.
juce::MouseEvent mouseAt (juce::Component& component, juce::Point<float> position, juce::ModifierKeys mods,
                          juce::Point<float> downAt)
{
    // One timestamp serves as both the event time and the press time.
    const auto now = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(), position, mods,
             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
             juce::MouseInputSource::defaultTiltY, &component, &component, now, downAt, now, 1, false };
}

// Presses at the centre, then drags through each (offset, shift held) in turn.
void dragThrough (juce::Slider& slider, std::initializer_list<std::pair<juce::Point<float>, bool>> moves)
{
    // Every offset in moves is measured from this centre, not from the previous move: offsets (0,
    // -25) then (0, -50) travel 25 pixels, then 25 more.
    const auto centre = slider.getLocalBounds().getCentre().toFloat();
    const auto button = juce::ModifierKeys::leftButtonModifier;
    slider.mouseDown (mouseAt (slider, centre, button, centre));
    // Only the drag events can carry shift; the press and release use the left button alone, so
    // shift can change in the middle of one gesture.
    for (const auto& [offset, shift] : moves)
        slider.mouseDrag (mouseAt (slider, centre + offset, shift ? button | juce::ModifierKeys::shiftModifier : button, centre));
    // Needs at least one move, since the release takes its position from the last one.
    slider.mouseUp (mouseAt (slider, centre + (moves.end() - 1)->first, button, centre));
}

// Fixture: a drive knob whose halo is bound to the drive randomness parameter, sized in SetUp,
// with drive at 50 before each test.
class KnobOnHost : public ::testing::Test
{
protected:
    // Members are built in declaration order, so the data home exists before the host and the
    // knob, and is destroyed after them.
    TemporaryDataHome dataHome;
    ParameterHost host;
    // Built when the fixture is constructed, before SetUp runs.
    std::unique_ptr<Editor::KnobWithHalo> knob = std::make_unique<Editor::KnobWithHalo> (
        host.state(), ids::drive, "DRIVE + HALO", ids::driveRand, juce::Colours::violet, "", "");

    void SetUp() override
    {
        // A real size gives the slider a centre for the drags to start from.
        knob->setBounds (0, 0, 120, 150);
        host.setFromHost (ids::drive, 50.0f);
    }

    // Resets drive to 50 first, so several calls within one test measure from the same start;
    // returns the drive value as plainValue reports it.
    float driveAfter (std::initializer_list<std::pair<juce::Point<float>, bool>> moves)
    {
        host.setFromHost (ids::drive, 50.0f);
        dragThrough (knob->slider, moves);
        return host.plainValue (ids::drive);
    }
};

TEST_F (KnobOnHost, ShiftDragsMoveTenTimesFinerWithoutAJump)
{
    // The reference change for a plain 50-pixel drag up; it must exceed 5, or a tenth of it would
    // fall inside the tolerances below.
    const float plain = driveAfter ({ { { 0.0f, -50.0f }, false } }) - 50.0f;
    ASSERT_GT (plain, 5.0f) << "a plain drag up turns the knob up";

    // The same drag with shift held the whole way should move a tenth as far, within 0.15.
    EXPECT_NEAR (driveAfter ({ { { 0.0f, -50.0f }, true } }) - 50.0f, plain * 0.1f, 0.15f);

    // Shift pressed halfway and let go again: each part of the way counts at its own rate,
    // and pressing or releasing shift with the mouse still moves nothing.
    const float mixed = driveAfter ({ { { 0.0f, -25.0f }, false },
                                      { { 0.0f, -25.0f }, true },
                                      { { 0.0f, -50.0f }, true },
                                      { { 0.0f, -50.0f }, false },
                                      { { 0.0f, -75.0f }, false } });
    // Trace: 25 plain pixels give 0.5 of plain; the step that only adds shift moves nothing; 25
    // shifted pixels give 0.05; the step that only drops shift moves nothing; the last 25 plain
    // pixels give another 0.5, so 1.05 in all.
    EXPECT_NEAR (mixed - 50.0f, plain * (0.5f + 0.05f + 0.5f), 0.2f);
}

TEST_F (KnobOnHost, AWholeDragIsOneGestureForTheHost)
{
    // Counts gesture starts and ends on drive, ignoring value changes.
    struct GestureCounter : juce::AudioProcessorParameter::Listener
    {
        void parameterValueChanged (int, float) override {}
        void parameterGestureChanged (int, bool starting) override { (starting ? begun : ended)++; }
        int begun = 0, ended = 0;
    } counter;
    // The listener is removed at the end, before counter goes out of scope.
    host.parameter (ids::drive).addListener (&counter);

    // Shift turns on and off in the middle of the drag, yet the host must see exactly one begin
    // and one end.
    dragThrough (knob->slider, { { { 0.0f, -10.0f }, false }, { { 0.0f, -20.0f }, true }, { { 0.0f, -30.0f }, false } });
    EXPECT_EQ (counter.begun, 1);
    EXPECT_EQ (counter.ended, 1);

    host.parameter (ids::drive).removeListener (&counter);
}

//==============================================================================
struct KeyCase
{
    // what labels the trace; minimum, maximum, interval and skew build the slider's range in that
    // order, and from is the starting value.
    const char* what;
    double minimum, maximum, interval, skew, from;
    int keyCode;
    double expected;
};

TEST (KeyboardSteps, ArrowsPagesHomeAndEnd)
{
    const auto up = juce::KeyPress::upKey, down = juce::KeyPress::downKey, left = juce::KeyPress::leftKey,
               right = juce::KeyPress::rightKey, pageUp = juce::KeyPress::pageUpKey,
               pageDown = juce::KeyPress::pageDownKey, home = juce::KeyPress::homeKey, end = juce::KeyPress::endKey;

    // One key step is a hundredth of the range and a page is ten hundredths, e.g. 0 to 100 from
    // 50: up gives 51, page up 60. Steps clamp at the ends: -95 paged down by 20 in a range of 200
    // gives -100. In the stepped range a hundredth of 10 is below the interval of 1, yet up still
    // moves one whole step.
    const KeyCase cases[] {
        { "continuous: a hundredth up", 0, 100, 0.1, 1, 50, up, 51 },
        { "continuous: right is up", 0, 100, 0.1, 1, 50, right, 51 },
        { "continuous: a hundredth down", 0, 100, 0.1, 1, 50, down, 49 },
        { "continuous: left is down", 0, 100, 0.1, 1, 50, left, 49 },
        { "continuous: page up, ten hundredths", 0, 100, 0.1, 1, 50, pageUp, 60 },
        { "continuous: page down", 0, 100, 0.1, 1, 50, pageDown, 40 },
        { "continuous: stops at the top", 0, 100, 0.1, 1, 99.5, up, 100 },
        { "continuous: stops at the bottom", -100, 100, 1, 1, -95, pageDown, -100 },
        { "home", -12, 12, 0.1, 1, 3, home, -12 },
        { "end", -12, 12, 0.1, 1, 3, end, 12 },
        { "stepped: one step", 0, 10, 1, 1, 5, up, 6 },
        { "stepped: page, ten steps, stops at the end", 0, 10, 1, 1, 5, pageUp, 10 },
        { "stepped: one step down", 0, 10, 1, 1, 5, down, 4 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // A fresh slider for each case, so no value carries over.
        HitTestSlider slider (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
        slider.setNormalisableRange ({ c.minimum, c.maximum, c.interval, c.skew });
        slider.setValue (c.from, juce::dontSendNotification);
        // The key must be reported as handled as well as change the value.
        EXPECT_TRUE (slider.keyPressed (juce::KeyPress (c.keyCode)));
        EXPECT_NEAR (slider.getValue(), c.expected, 1.0e-9);
    }
}

TEST (KeyboardSteps, ASkewedRangeStepsEvenlyAlongTheKnobsTravel)
{
    HitTestSlider slider (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
    slider.setNormalisableRange ({ 1000.0, 18000.0, 1.0, 0.35 });
    slider.setValue (8500.0, juce::dontSendNotification);
    // Steps are measured along the knob's travel, not in value: with a skew of 0.35 one up press
    // should add 0.01 of the length, whatever amount of value that is at 8500.
    const auto before = slider.valueToProportionOfLength (slider.getValue());
    slider.keyPressed (juce::KeyPress (juce::KeyPress::upKey));
    EXPECT_NEAR (slider.valueToProportionOfLength (slider.getValue()) - before, 0.01, 0.0005);
}

TEST (KeyboardSteps, OtherKeysAndKeysWithModifiersAreLeftToTheParent)
{
    HitTestSlider slider (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
    slider.setRange (0.0, 100.0, 0.1);
    slider.setValue (50.0, juce::dontSendNotification);

    // A command or shift modifier on any key, a plain letter and Return must all return false so
    // the parent can take them, leaving the value at 50.
    for (const auto& key : { juce::KeyPress ('z', juce::ModifierKeys::commandModifier, 0),
                             juce::KeyPress (juce::KeyPress::upKey, juce::ModifierKeys::shiftModifier, 0),
                             juce::KeyPress ('a'), juce::KeyPress (juce::KeyPress::returnKey) })
    {
        SCOPED_TRACE (key.getTextDescription());
        EXPECT_FALSE (slider.keyPressed (key));
    }
    EXPECT_EQ (slider.getValue(), 50.0);
}

TEST_F (KnobOnHost, EachKeyPressIsOneUndoStep)
{
    auto& session = host.processor.presetSession;
    // Undo steps are counted from whatever history the session already holds.
    const auto steps = session.undoHistory().size();
    knob->slider.keyPressed (juce::KeyPress (juce::KeyPress::upKey));
    knob->slider.keyPressed (juce::KeyPress (juce::KeyPress::pageUpKey));
    // 50 plus a hundredth of the range (1) plus a page (10) gives 61.
    EXPECT_NEAR (host.plainValue (ids::drive), 61.0f, 1.0e-4f);
    EXPECT_EQ (session.undoHistory().size(), steps + 2);

    session.undo();
    // One undo reverts only the page-up press, back to 51.
    EXPECT_NEAR (host.plainValue (ids::drive), 51.0f, 1.0e-4f);
}

//==============================================================================
TEST (KeyboardFocus, TabRunsSectionBySectionAndReachesEveryKnobAndRing)
{
    TemporaryDataHome dataHome;
    OrrelinAudioProcessor processor;
    processor.setCurrentProgram (8); // breathing on, so its knob takes part
    OrrelinAudioProcessorEditor editor (processor);
    EditorProbe probe (editor);

    // The traverser's full focus order from the editor; position gives -1 for a component that is
    // not in it.
    const auto order = editor.createKeyboardFocusTraverser()->getAllComponents (&editor);
    const auto position = [&] (juce::Component* c)
    {
        const auto found = std::find (order.begin(), order.end(), c);
        return found == order.end() ? -1 : (int) (found - order.begin());
    };

    // Every slider bound to a parameter takes the focus.
    for (const auto& [id, control] : probe.boundControls())
    {
        SCOPED_TRACE (id);
        EXPECT_GE (position (control), 0);
    }

    // A walk through the controls in the order they sit in their sections.
    const auto controls = probe.boundControls();
    const auto find = [&] (const char* id)
    {
        for (const auto& [controlId, control] : controls)
            if (juce::String (controlId) == id)
                return control;
        // Null for an id with no bound control; position then reports -1 for it.
        return (juce::Component*) nullptr;
    };
    const char* walk[] { ids::masterClockSync, ids::syncSubdiv, ids::inputTrimDb, ids::drive, ids::driveRand,
                         ids::satFlavor, ids::autoGain, ids::fineDetune, ids::pitchRatio, ids::pitchRand,
                         ids::spliceSpanMs, ids::spliceSpanRand, ids::spliceWindowMs, ids::semitoneSnap,
                         ids::lcDrift, ids::envSens, ids::envModDest, ids::delay1Ms, ids::delay1Rand, ids::delay2Ms,
                         ids::fbBreatheDepth, ids::fbBreatheOn };
    // Only neighbours are compared; strict order between each pair gives the order of the whole
    // walk.
    for (size_t i = 1; i < std::size (walk); ++i)
    {
        SCOPED_TRACE (juce::String (walk[i - 1]) + " before " + walk[i]);
        EXPECT_LT (position (find (walk[i - 1])), position (find (walk[i])));
    }
    // The preset box comes before the first control of the walk.
    EXPECT_LT (position (&probe.presetBox()), position (find (ids::masterClockSync)));
}
} // namespace
