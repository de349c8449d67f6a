// The right-click menu on every knob and ring: reset, type, copy and paste, each a
// change the host and undo see as one gesture.

#include "EditorProbe.h"
#include "EditorTestSupport.h"

#include "engine/ParameterIds.h"

#include <vector>

namespace
{
using namespace orrelin;
using namespace orrelin::test;
using Slider = OrrelinAudioProcessorEditor::HitTestSlider;

// Counts the gestures around changes, as a host sees them.
struct GestureCounter : juce::AudioProcessorParameter::Listener
{
    explicit GestureCounter (juce::RangedAudioParameter& p) : parameter (p) { parameter.addListener (this); }
    ~GestureCounter() override { parameter.removeListener (this); }

    void parameterValueChanged (int, float) override { changesOutsideGesture += open ? 0 : 1; }
    void parameterGestureChanged (int, bool starting) override
    {
        open = starting;
        starts += starting ? 1 : 0;
    }

    juce::RangedAudioParameter& parameter;
    bool open = false;
    int starts = 0, changesOutsideGesture = 0;
};

struct ValueMenu : ::testing::Test
{
    ParameterHost host;
    OrrelinAudioProcessorEditor editor { host.processor };

    // Every knob, halo ring, pitch ring and the glide box with the parameter it moves.
    std::vector<std::pair<const char*, Slider*>> sliders()
    {
        std::vector<std::pair<const char*, Slider*>> found;
        for (const auto& [id, control] : EditorProbe (editor).boundControls())
            if (auto* slider = dynamic_cast<Slider*> (control))
                found.emplace_back (id, slider);
        return found;
    }

    // A value well away from the default, on the parameter's own grid.
    float elsewhere (const char* id)
    {
        auto& p = host.parameter (id);
        const auto normalised = p.getDefaultValue() < 0.5f ? 0.8f : 0.2f;
        return p.convertFrom0to1 (p.convertTo0to1 (p.convertFrom0to1 (normalised)));
    }
};

TEST_F (ValueMenu, ResetReturnsEveryKnobAndRingToItsDefaultInOneUndoableGesture)
{
    host.setFromHost (ids::fbBreatheOn, 1.0f);
    const auto all = sliders();
    ASSERT_EQ (all.size(), 27u);
    for (const auto& [id, slider] : all)
    {
        auto& parameter = host.parameter (id);
        host.setFromHost (id, elsewhere (id));
        GestureCounter gestures (parameter);
        const auto before = host.plainValue (id);

        slider->chooseFromValueMenu (Slider::resetItem);
        EXPECT_FLOAT_EQ (parameter.getValue(), parameter.getDefaultValue()) << id;
        EXPECT_EQ (gestures.starts, 1) << id;
        EXPECT_EQ (gestures.changesOutsideGesture, 0) << id;

        host.processor.presetSession.undo();
        EXPECT_NEAR (host.plainValue (id), before, 1e-4f * (1.0f + std::abs (before))) << id << ": undo brings it back";
    }
}

TEST_F (ValueMenu, ResetIsOfferedOnlyAwayFromTheDefault)
{
    auto& delay1 = *EditorProbe (editor).knobs()[10];
    const auto resetEnabled = [&delay1]
    {
        const auto menu = delay1.slider.buildValueMenu(); // the iterator keeps a reference to it
        for (juce::PopupMenu::MenuItemIterator items (menu); items.next();)
            if (items.getItem().itemID == Slider::resetItem)
                return items.getItem().isEnabled;
        return false;
    };
    host.setFromHost (ids::delay1Ms, host.parameter (ids::delay1Ms).convertFrom0to1 (host.parameter (ids::delay1Ms).getDefaultValue()));
    EXPECT_FALSE (resetEnabled());
    host.setFromHost (ids::delay1Ms, 20.0f);
    EXPECT_TRUE (resetEnabled());
}

// What is copied from one control pastes back to the same value, in every unit the
// controls show.
TEST_F (ValueMenu, CopiedValuesPasteBackOnEveryKnobAndRing)
{
    host.setFromHost (ids::fbBreatheOn, 1.0f);
    for (const auto& [id, slider] : sliders())
    {
        host.setFromHost (id, elsewhere (id));
        const auto copied = slider->copiedText();
        const auto unit = host.parameter (id).getLabel();
        EXPECT_TRUE (unit.isEmpty() || copied.endsWith (unit)) << id << ": " << copied;

        slider->chooseFromValueMenu (Slider::resetItem);
        slider->pasteText (copied);
        EXPECT_EQ (slider->copiedText(), copied) << id;
    }
}

TEST_F (ValueMenu, PasteReadsTextInTheKnobsUnitAndIgnoresTheRest)
{
    auto& slider = EditorProbe (editor).knobs()[10]->slider; // DELAY 1, 0 to 250 ms
    struct Case
    {
        const char* pasted;
        float ms;
    };
    const Case cases[] {
        { "120 ms", 120.0f }, { " 0,2k ", 200.0f }, { "80", 80.0f }, { "12 dB", 80.0f },
        { "", 80.0f },        { "tape", 80.0f },    { "900 ms", 250.0f },
    };
    for (const auto& c : cases)
    {
        GestureCounter gestures (host.parameter (ids::delay1Ms));
        const auto before = host.plainValue (ids::delay1Ms);
        slider.pasteText (c.pasted);
        EXPECT_NEAR (host.plainValue (ids::delay1Ms), c.ms, 1e-3f) << '"' << c.pasted << '"';
        EXPECT_EQ (gestures.starts, before == c.ms ? 0 : 1) << '"' << c.pasted << "\": one gesture per change, none without";
    }
}

// "Type a value" opening a knob's own box is tested in a real window
// (tests/window), since the box takes the keyboard.
} // namespace
