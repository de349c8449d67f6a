// The editor's readouts tell what is heard: with HOST SYNC on, the delay knobs' value
// boxes show the delay the tempo sets, not their own setting; with a harmony mode on,
// the pitch readout shows the note heard and the harmony's note, not the ring's ratio.

#include "EditorProbe.h"
#include "EditorTestSupport.h"

#include "engine/ParameterIds.h"

namespace
{
using namespace orrelin;
using namespace orrelin::test;

struct FixedTempo : juce::AudioPlayHead
{
    double bpm = 120.0;

    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setBpm (bpm);
        return info;
    }
};

struct SyncedEditor : ::testing::Test
{
    SyncedEditor()
    {
        host.processor.setPlayHead (&tempo);
        host.processor.prepareToPlay (48000.0, 256);
        host.setFromHost (ids::delay1Ms, 100.0f);
        host.setFromHost (ids::delay2Ms, 200.0f);
    }

    ~SyncedEditor() override { host.processor.setPlayHead (nullptr); }

    // One audio block at the play head's tempo, then one editor frame.
    void playAndShow()
    {
        juce::AudioBuffer<float> buffer (2, 256);
        buffer.clear();
        juce::MidiBuffer midi;
        host.processor.processBlock (buffer, midi);
        editor.timerCallback();
    }

    juce::String box (Editor::KnobWithHalo& knob) { return knob.slider.valueBox()->getText(); }

    FixedTempo tempo;
    ParameterHost host;
    OrrelinAudioProcessorEditor editor { host.processor };
    Editor::KnobWithHalo& delay1 = *EditorProbe (editor).knobs()[10];
    Editor::KnobWithHalo& delay2 = *EditorProbe (editor).knobs()[11];
};

TEST_F (SyncedEditor, DelayBoxesShowTheirKnobsWhileSyncIsOff)
{
    playAndShow();
    EXPECT_EQ (box (delay1), "100.0");
    EXPECT_EQ (box (delay2), "200.0");
    EXPECT_TRUE (delay1.slider.valueBox()->isEditable());
}

TEST_F (SyncedEditor, DelayBoxesShowTheDelayTheTempoSets)
{
    struct Case
    {
        double bpm;
        float subdivision;
        const char *first, *second;
    };
    const Case cases[] {
        { 120.0, 3.0f, "SYNC 250.0", "SYNC 500.0" }, // a quarter at 120: the taps play 1/8 and 1/4
        { 90.0, 2.0f, "SYNC 166.7", "SYNC 333.3" },
        { 60.0, 3.0f, "SYNC 250.0 max", "SYNC 500.0 max" }, // held to the delay lines' lengths
        { 119.0, 3.0f, "SYNC 250.0 max", "SYNC 500.0 max" }, // a hair past them
        { 100.0, 2.0f, "SYNC 150.0", "SYNC 300.0" },
        { 30.0, 2.0f, "SYNC 250.0 max", "SYNC 500.0 max" }, // 1/8 at 30: 500 and 1000 ms asked
        { 500.0, 0.0f, "SYNC 12.5", "SYNC 25.0" },  // a 1/32 at the tempo held to 300
    };

    host.setFromHost (ids::masterClockSync, 1.0f);
    for (const auto& c : cases)
    {
        tempo.bpm = c.bpm;
        host.setFromHost (ids::syncSubdiv, c.subdivision);
        playAndShow();
        EXPECT_EQ (box (delay1), c.first) << c.bpm << " bpm";
        EXPECT_EQ (box (delay2), c.second) << c.bpm << " bpm";
        EXPECT_FALSE (delay1.slider.valueBox()->isEditable()) << "the tempo rules the box";
    }

    host.setFromHost (ids::masterClockSync, 0.0f);
    playAndShow();
    EXPECT_EQ (box (delay1), "100.0");
    EXPECT_TRUE (delay1.slider.valueBox()->isEditable());
}

// Where no host gives a tempo, the boxes follow the tempo set in the editor at once,
// before any audio runs.
TEST_F (SyncedEditor, WithoutAHostTempoTheBoxesFollowTheTempoSetHere)
{
    struct Case
    {
        double bpm;
        const char *first, *second;
    };
    const Case cases[] { { 120.0, "SYNC 250.0", "SYNC 500.0" }, { 150.0, "SYNC 200.0", "SYNC 400.0" },
                         { 90.0, "SYNC 250.0 max", "SYNC 500.0 max" } };

    host.processor.setPlayHead (nullptr);
    host.setFromHost (ids::masterClockSync, 1.0f);
    host.setFromHost (ids::syncSubdiv, 3.0f);
    for (const auto& c : cases)
    {
        host.processor.setTempoWithoutHost (c.bpm);
        editor.timerCallback();
        EXPECT_EQ (box (delay1), c.first) << c.bpm << " bpm";
        EXPECT_EQ (box (delay2), c.second) << c.bpm << " bpm";
    }
}

// The readout's arrow and dash, written "->" and "--" in the cases below.
juce::String shown (const char* text)
{
    return juce::String (text)
        .replace ("->", juce::String::fromUTF8 ("\xe2\x86\x92"))
        .replace ("--", juce::String::fromUTF8 ("\xe2\x80\x94"));
}

// Each row follows the one before on the same editor, so the readout is seen going into
// and out of each state. The telemetry is set as the engine publishes it.
TEST (HarmonyReadout, ShowsTheNotesWhileAModeIsOnAndTheRatioOtherwise)
{
    struct Case
    {
        float mode;
        std::int32_t heardNote;
        float shiftSemitones;
        const char* readout;
    };
    const Case cases[] {
        { 0.0f, 57, 4.0f, "RATIO: 1.500 (+7.02 st)" }, // off: the ring's ratio, whatever the telemetry holds
        { 1.0f, 57, 4.0f, "A3 -> C#4 (+4 st)" },
        { 1.0f, 57, 3.6f, "A3 -> C#4 (+4 st)" },   // the shift rounded to a whole semitone
        { 2.0f, 60, -2.6f, "C4 -> A3 (-3 st)" },   // MIDI, and a shift down
        { 2.0f, 69, 0.3f, "A4 -> A4 (+0 st)" },
        { 1.0f, 35, 12.0f, "B1 -> B2 (+12 st)" },
        { 1.0f, -1, 4.0f, "--" },                  // nothing heard
        { 0.0f, -1, 0.0f, "RATIO: 1.500 (+7.02 st)" },
    };

    ParameterHost host;
    host.setFromHost (ids::pitchRatio, 1.5f);
    OrrelinAudioProcessorEditor editor (host.processor);
    auto& telemetry = const_cast<EngineTelemetry&> (host.processor.engine.getTelemetry());
    auto& readout = EditorProbe (editor).pitch().ratioLabel;

    for (const auto& c : cases)
    {
        host.setFromHost (ids::harmonyMode, c.mode);
        publish (telemetry.harmonyHeardNote, c.heardNote);
        publish (telemetry.harmonyShiftSemitones, c.shiftSemitones);
        editor.timerCallback();
        EXPECT_EQ (readout.getText(), shown (c.readout)) << "mode " << c.mode << ", note " << c.heardNote;
    }
}

TEST_F (SyncedEditor, ATapTurnedDownStaysOffAndShowsItsKnob)
{
    host.setFromHost (ids::masterClockSync, 1.0f);
    host.setFromHost (ids::delay2Ms, 0.0f);
    playAndShow();
    EXPECT_EQ (box (delay1), "SYNC 125.0");
    EXPECT_EQ (box (delay2), "0.0");
}
} // namespace
