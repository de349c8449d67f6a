#include "EditorTestSupport.h"

#include "engine/ParameterIds.h"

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
} // namespace
