// The harmony group's interval box names its steps as the scale has them: in words for
// a seven-note scale, as a count of steps in the others.

#include "EditorProbe.h"
#include "EditorTestSupport.h"

#include "engine/ParameterIds.h"

namespace
{
using namespace orrelin;
using namespace orrelin::test;

// Counts what reaches the host from a parameter: changes and the gestures around them.
struct HostWatch : juce::AudioProcessorParameter::Listener
{
    explicit HostWatch (juce::RangedAudioParameter& p) : parameter (p) { parameter.addListener (this); }
    ~HostWatch() override { parameter.removeListener (this); }

    void parameterValueChanged (int, float) override { ++changes; }
    void parameterGestureChanged (int, bool) override { ++gestures; }

    juce::RangedAudioParameter& parameter;
    int changes = 0, gestures = 0;
};

TEST (HarmonyGroup, IntervalTextsFollowTheScaleAndKeepTheChosenInterval)
{
    struct Case
    {
        int scale;
        bool fromTheBox; // or from the host
        const char* name;
        const char *lowest, *chosen, *highest; // the texts for -7, the chosen +2 and +7 steps
    };
    const Case cases[] {
        { 0, false, "Major", "-7: an octave below", "+2: a third above", "+7: an octave above" },
        { 9, true, "Major Pentatonic", "-7 steps", "+2 steps", "+7 steps" },
        { 4, false, "Dorian", "-7: an octave below", "+2: a third above", "+7: an octave above" },
        { 11, false, "Blues", "-7 steps", "+2 steps", "+7 steps" },
        { 12, true, "Chromatic", "-7 steps", "+2 steps", "+7 steps" },
        { 2, true, "Harmonic Minor", "-7: an octave below", "+2: a third above", "+7: an octave above" },
    };

    ParameterHost host;
    OrrelinAudioProcessorEditor editor (host.processor);
    EditorProbe probe (editor);
    auto& scaleBox = *probe.harmonyBoxes()[2];
    auto& intervalBox = *probe.harmonyBoxes()[3];
    HostWatch interval (host.parameter (ids::harmonyInterval));

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        if (c.fromTheBox)
            scaleBox.setSelectedItemIndex (c.scale, juce::sendNotificationSync);
        else
            host.setFromHost (ids::harmonyScale, (float) c.scale);
        ASSERT_EQ (scaleBox.getText(), c.name);

        ASSERT_EQ (intervalBox.getNumItems(), 15);
        EXPECT_EQ (intervalBox.getItemText (0), c.lowest);
        EXPECT_EQ (intervalBox.getItemText (14), c.highest);
        EXPECT_EQ (intervalBox.getText(), c.chosen) << "the box shows its choice in the new words";
        EXPECT_EQ (intervalBox.getSelectedItemIndex(), 9);
    }
    EXPECT_EQ (host.plainValue (ids::harmonyInterval), 2.0f);
    EXPECT_EQ (interval.changes + interval.gestures, 0) << "new words are no new interval for the host or undo";

    intervalBox.setSelectedItemIndex (4, juce::sendNotificationSync);
    EXPECT_EQ (host.plainValue (ids::harmonyInterval), -3.0f) << "the items stay in step with the parameter";
}
} // namespace
