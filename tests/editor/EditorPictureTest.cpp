// The editor draws again only what was marked dirty, and a window shows it over what it
// showed before. Whatever happens to it, what the window shows must be what a newly
// opened editor on the same processor shows, pixel for pixel.

#include "EditorProbe.h"
#include "EditorTestSupport.h"
#include "support/WindowStandIn.h"

#include "engine/ParameterIds.h"
#include "support/EngineFixtures.h"

#include <functional>

namespace
{
using namespace orrelin;
using namespace orrelin::test;

// How the editor is being looked at: its size, the device scale and the animation clock.
struct View
{
    int width, height;
    float scale;
    double clockMs = 4.0e6;
};

EngineTelemetry& telemetryOf (OrrelinAudioProcessor& processor)
{
    return const_cast<EngineTelemetry&> (processor.engine.getTelemetry());
}

// One timer frame at a fixed clock, so that two editors agree on every animation.
void frame (OrrelinAudioProcessorEditor& editor, const View& view)
{
    editor.timerCallback();
    EditorProbe (editor).advanceAnimations (view.clockMs);
}

juce::Image look (OrrelinAudioProcessorEditor& editor, const View& view)
{
    editor.setSize (view.width, view.height);
    return paintComponent (editor, view.scale);
}

// The editor in a window, showing what it asked to have repainted since it last showed.
juce::Image lookInWindow (OrrelinAudioProcessorEditor& editor, WindowStandIn& window, const View& view)
{
    editor.setSize (view.width, view.height);
    return window.paintFrame (view.scale).createCopy();
}

// A newly opened editor in a window of its own: drawn whole, at the same device scale.
juce::Image freshLookInWindow (OrrelinAudioProcessor& processor, const View& view)
{
    OrrelinAudioProcessorEditor fresh (processor);
    WindowStandIn window (fresh);
    fresh.setSize (view.width, view.height);
    frame (fresh, view);
    return lookInWindow (fresh, window, view);
}

juce::Image freshLook (OrrelinAudioProcessor& processor, const View& view)
{
    OrrelinAudioProcessorEditor fresh (processor);
    fresh.setSize (view.width, view.height);
    frame (fresh, view);
    return look (fresh, view);
}

struct Change
{
    const char* name;
    std::function<void (OrrelinAudioProcessorEditor&, OrrelinAudioProcessor&, View&)> apply;
};

const Change changes[] {
    { "painted again", [] (auto&, auto&, auto&) {} },
    { "a frame later", [] (auto& editor, auto&, auto& view) { frame (editor, view); } },
    { "new engine readings",
      [] (auto& editor, auto& processor, auto& view)
      {
          auto& telemetry = telemetryOf (processor);
          for (auto* field : { &telemetry.shiftRatio, &telemetry.signalLevel, &telemetry.limitLevel, &telemetry.envelopeLevel,
                               &telemetry.headPhaseA, &telemetry.headPhaseB, &telemetry.headGainA, &telemetry.headGainB })
              publish (*field, read (*field) * 0.5f + 0.3f);
          publish (telemetry.spliceSpanMs, 140.0f);
          publish (telemetry.spliceWindowMs, 4.0f);
          frame (editor, view);
      } },
    { "a knob turned by the host", [] (auto&, auto& processor, auto&) { setPlain (processor, ids::drive, 77.0f); } },
    { "halos set by the host",
      [] (auto&, auto& processor, auto&)
      {
          setPlain (processor, ids::driveRand, 60.0f);
          setPlain (processor, ids::delay1Rand, -40.0f);
          setPlain (processor, ids::pitchRand, 80.0f);
      } },
    { "the clock moved on",
      [] (auto& editor, auto&, auto& view)
      {
          view.clockMs += 1234.5;
          frame (editor, view);
      } },
    { "the routing switched", [] (auto&, auto& processor, auto&) { setPlain (processor, ids::fbCrossX, 0.0f); } },
    { "the dimmed breathing knob turned",
      [] (auto&, auto& processor, auto&)
      {
          setPlain (processor, ids::fbBreatheOn, 0.0f);
          setPlain (processor, ids::fbBreatheDepth, 70.0f);
      } },
    { "breathing switched on, the knob's caption lit",
      [] (auto&, auto& processor, auto&) { setPlain (processor, ids::fbBreatheOn, 1.0f); } },
    { "harmony switched on, a note heard, the ratio ring dimmed",
      [] (auto& editor, auto& processor, auto& view)
      {
          auto& telemetry = telemetryOf (processor);
          publish (telemetry.harmonyHeardNote, 57);
          publish (telemetry.harmonyShiftSemitones, 4.0f);
          setPlain (processor, ids::harmonyMode, 1.0f);
          frame (editor, view);
      } },
    { "harmony switched off again", [] (auto&, auto& processor, auto&) { setPlain (processor, ids::harmonyMode, 0.0f); } },
    { "another program, a frame later",
      [] (auto& editor, auto& processor, auto& view)
      {
          processor.setCurrentProgram (8);
          frame (editor, view);
      } },
    { "resized",
      [] (auto&, auto&, auto& view)
      {
          view.width = 1500;
          view.height = 777;
      } },
    { "drawn at another device scale", [] (auto&, auto&, auto& view) { view.scale = view.scale == 1.0f ? 1.5f : 1.0f; } },
    { "resized back",
      [] (auto&, auto&, auto& view)
      {
          view.width = 1280;
          view.height = 580;
      } },
    // The backdrop drawn at this size holds the lit knob's caption, which must dim with it.
    { "breathing switched off again", [] (auto&, auto& processor, auto&) { setPlain (processor, ids::fbBreatheOn, 0.0f); } },
};

TEST (EditorPicture, MatchesAFreshEditorAfterEveryChange)
{
    // 1500 x 777 at 1.5 covers no whole number of device pixels: that size is drawn directly.
    for (const auto& start : { View { 1280, 580, 1.0f }, View { 1020, 500, 2.0f } })
    {
        SCOPED_TRACE ("from " + juce::String (start.width) + " x " + juce::String (start.height) + " at scale "
                      + juce::String (start.scale));
        OrrelinAudioProcessor processor;
        processor.setCurrentProgram (2);
        OrrelinAudioProcessorEditor editor (processor);
        WindowStandIn window (editor);
        auto view = start;
        frame (editor, view);
        lookInWindow (editor, window, view);

        for (const auto& change : changes)
        {
            SCOPED_TRACE (change.name);
            change.apply (editor, processor, view);
            const auto shown = lookInWindow (editor, window, view);
            EXPECT_TRUE (samePixels (shown, freshLookInWindow (processor, view)));
        }
    }
}

TEST (EditorPicture, MatchesAnEditorThatKeepsNoPicture)
{
    // The kept picture and its backdrop are drawn at the device scale; a panel without them
    // draws every part straight into the target, as JUCE alone would.
    for (const auto& view : { View { 1280, 580, 1.0f }, View { 1020, 500, 2.0f }, View { 1920, 960, 1.25f } })
    {
        SCOPED_TRACE (juce::String (view.width) + " x " + juce::String (view.height) + " at scale " + juce::String (view.scale));
        OrrelinAudioProcessor processor;
        processor.setCurrentProgram (2);

        OrrelinAudioProcessorEditor plain (processor);
        EditorProbe (plain).panel().setCachedComponentImage (nullptr);
        plain.setSize (view.width, view.height);
        frame (plain, view);

        EXPECT_TRUE (samePixels (freshLook (processor, view), look (plain, view)));
    }
}

TEST (EditorPicture, AnAnnouncedColourChangeReachesTheWindow)
{
    OrrelinAudioProcessor processor;
    OrrelinAudioProcessorEditor editor (processor);
    WindowStandIn window (editor);
    const View view { 1280, 580, 1.0f };
    frame (editor, view);
    const auto before = lookInWindow (editor, window, view);

    EditorProbe (editor).lookAndFeel().setColour (juce::ComboBox::textColourId, juce::Colours::orange);
    editor.sendLookAndFeelChange();

    // The boxes take their colours from the look-and-feel when told of a change.
    OrrelinAudioProcessorEditor fresh (processor);
    EditorProbe (fresh).lookAndFeel().setColour (juce::ComboBox::textColourId, juce::Colours::orange);
    fresh.sendLookAndFeelChange();
    frame (fresh, view);

    const auto after = lookInWindow (editor, window, view);
    EXPECT_FALSE (samePixels (after, before)) << "the boxes' text is orange now";
    EXPECT_TRUE (samePixels (after, look (fresh, view)));
}
} // namespace
