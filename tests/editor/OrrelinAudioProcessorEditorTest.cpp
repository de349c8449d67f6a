#include "EditorProbe.h"
#include "EditorTestSupport.h"

#include "engine/ParameterIds.h"
#include "support/WindowStandIn.h"

namespace
{
using namespace orrelin;
using namespace orrelin::test;

TEST (OrrelinEditor, TimerSetsTheHaloSpeedFromTheEnginesDriftSpeed)
{
    ParameterHost host;
    host.processor.prepareToPlay (48000.0, 64);
    OrrelinAudioProcessorEditor editor (host.processor);

    auto* lookAndFeel = dynamic_cast<Editor::TalvenorLookAndFeel*> (&editor.getLookAndFeel());
    ASSERT_NE (lookAndFeel, nullptr);
    EXPECT_EQ (editor.getBounds(), juce::Rectangle<int> (0, 0, 1280, 580));

    const std::pair<float, float> speeds[] { { 0.0f, 0.2f }, { 2.0f, 3.5f }, { 1.0f, 1.0f } };

    for (const auto& [driftSpeed, haloSpeed] : speeds)
    {
        host.setFromHost (ids::driftSpeed, driftSpeed);
        juce::AudioBuffer<float> buffer (2, 64);
        buffer.clear();
        juce::MidiBuffer midi;
        host.processor.processBlock (buffer, midi);

        editor.timerCallback();
        EXPECT_FLOAT_EQ (lookAndFeel->getHaloSpeed(), haloSpeed) << "drift speed " << driftSpeed;
    }

    EXPECT_TRUE (pixelNear (paintComponent (editor), 640, 290, 0xff0c0914)) << "background";
}
// With no audio running nothing moves in the engine, and the editor's frames ask the
// window for no drawing at all; once blocks run, the halos wander and the routing box
// breathes again.
TEST (OrrelinEditor, AsksForNoDrawingWhileNoAudioRuns)
{
    ParameterHost host;
    host.processor.prepareToPlay (48000.0, 64);
    host.setFromHost (ids::driveRand, 60.0f);
    OrrelinAudioProcessorEditor editor (host.processor);
    WindowStandIn window (editor);
    window.paintFrame();

    const auto playBlock = [&host]
    {
        juce::AudioBuffer<float> buffer (2, 64);
        buffer.clear();
        juce::MidiBuffer midi;
        host.processor.processBlock (buffer, midi);
    };
    playBlock();
    editor.timerCallback(); // the readouts take up the block's values
    window.paintFrame();

    for (int frame = 0; frame < 3; ++frame)
    {
        juce::Thread::sleep (5);
        editor.timerCallback();
        EXPECT_FALSE (window.hasAreasAsked()) << "frame " << frame;
    }

    juce::Thread::sleep (5);
    playBlock();
    editor.timerCallback();
    EXPECT_TRUE (window.hasAreasAsked());
}

// An editor left open with nothing playing ticks a few times a second; audio arriving,
// seen at the next of those ticks, and a value changed here bring back the frame rate.
TEST (OrrelinEditor, TimerIdlesAfterAQuietSpellAndWakesForAudioAndChanges)
{
    ParameterHost host;
    host.processor.prepareToPlay (48000.0, 64);
    OrrelinAudioProcessorEditor editor (host.processor);
    EditorProbe probe (editor);
    EXPECT_EQ (editor.getTimerInterval(), TimerPace::frameIntervalMs) << "an editor just opened";

    const auto playBlock = [&host]
    {
        juce::AudioBuffer<float> buffer (2, 64);
        buffer.clear();
        juce::MidiBuffer midi;
        host.processor.processBlock (buffer, midi);
    };
    const std::pair<const char*, std::function<void()>> wakers[] {
        { "audio arriving", [&] { playBlock(); editor.timerCallback(); } },
        { "a value changed on the message thread", [&] { host.setFromHost (ids::inputTrimDb, 3.0f); } },
    };

    for (const auto& [waker, wake] : wakers)
    {
        probe.passQuietSpell();
        editor.timerCallback();
        EXPECT_EQ (editor.getTimerInterval(), TimerPace::idleIntervalMs) << "before " << waker;
        editor.timerCallback();
        EXPECT_EQ (editor.getTimerInterval(), TimerPace::idleIntervalMs) << "still idle before " << waker;

        wake();
        EXPECT_EQ (editor.getTimerInterval(), TimerPace::frameIntervalMs) << waker;
        editor.timerCallback();
        EXPECT_EQ (editor.getTimerInterval(), TimerPace::frameIntervalMs) << "the tick after " << waker;
    }
}
} // namespace
