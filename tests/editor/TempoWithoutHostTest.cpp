// The tempo HOST SYNC follows where no host gives one: tap tempo, the BPM field and
// when the editor shows it.

#include "EditorProbe.h"
#include "EditorTestSupport.h"

#include "editor/EditorBackground.h"
#include "editor/EditorLayout.h"
#include "editor/EditorSize.h"

#include <optional>
#include <vector>

namespace
{
using namespace orrelin;
using namespace orrelin::test;

// The expected tempo is 60000 divided by the mean of up to the last four tap intervals in ms.
// Intervals of 400, 500 and 600 average 500, which gives 120 BPM. Taps at 0, 500, 1000, 1500 and
// 1750 give intervals 500, 500, 500 and 250, with a mean of 437.5. A 2100 ms gap starts the count
// over, after which 3200 − 2600 = 600 ms gives 100 BPM. A zero or backward interval gives no
// tempo.
TEST (TapTempo, AveragesTheLastFourIntervalsAndStartsAgainAfterAPause)
{
    struct Case
    {
        const char* what;
        std::vector<double> tapsMs;
        std::optional<double> bpm; // after the last tap
    };
    const Case cases[] {
        { "one tap gives nothing yet", { 1000.0 }, std::nullopt },
        { "two taps half a second apart", { 1000.0, 1500.0 }, 120.0 },
        { "uneven taps average", { 0.0, 400.0, 900.0, 1500.0 }, 120.0 },
        { "only the last four intervals count", { 0.0, 1000.0, 1500.0, 2000.0, 2500.0, 3000.0 }, 120.0 },
        { "a faster beat pulls the average", { 0.0, 500.0, 1000.0, 1500.0, 1750.0 }, 60000.0 / 437.5 },
        { "a pause starts a new count", { 0.0, 500.0, 2600.0 }, std::nullopt },
        { "the new count ignores the old taps", { 0.0, 500.0, 2600.0, 3200.0 }, 100.0 },
        { "two taps at one moment give nothing", { 700.0, 700.0 }, std::nullopt },
        { "a clock going back gives nothing", { 700.0, 200.0 }, std::nullopt },
    };

    // Each case gets a fresh TapTempo, so no taps carry from one row to the next.
    for (const auto& c : cases)
    {
        TapTempo taps;
        std::optional<double> last;
        // Only the value returned for the final tap is kept and checked.
        for (const auto ms : c.tapsMs)
            last = taps.tap (ms);
        // ASSERT ends the test on a mismatch, so *last below is never read when it holds nothing.
        ASSERT_EQ (last.has_value(), c.bpm.has_value()) << c.what;
        if (c.bpm.has_value())
        {
            EXPECT_NEAR (*last, *c.bpm, 1e-9) << c.what;
        }
    }
}

// The play head's position always exists but carries a BPM only when bpm is set. The stopped one
// leaves bpm unset, like a host that gives no tempo.
struct HostTempo : juce::AudioPlayHead
{
    std::optional<double> bpm;

    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        if (bpm.has_value())
            info.setBpm (*bpm);
        return info;
    }
};

struct TempoFieldInEditor : ::testing::Test
{
    TempoFieldInEditor() { host.processor.prepareToPlay (48000.0, 256); }
    // The HostTempo play heads live inside single tests, so the processor is left holding none
    // once the fixture goes.
    ~TempoFieldInEditor() override { host.processor.setPlayHead (nullptr); }

    // Sets the play head and runs one silent stereo block of 256 samples, matching prepareToPlay.
    // It then calls the editor's timer by hand, so the field's visibility follows at once.
    void playOneBlock (juce::AudioPlayHead* playHead)
    {
        host.processor.setPlayHead (playHead);
        juce::AudioBuffer<float> buffer (2, 256);
        buffer.clear();
        juce::MidiBuffer midi;
        host.processor.processBlock (buffer, midi);
        editor.timerCallback();
    }

    // Declaration order matters here. The editor is built from host.processor and the field
    // reference is taken from the editor, so each must come after the one it uses.
    ParameterHost host;
    OrrelinAudioProcessorEditor editor { host.processor };
    TempoField& field = EditorProbe (editor).tempoField();
};

TEST_F (TempoFieldInEditor, ShowsOnlyWhereTheHostGivesNoTempo)
{
    EXPECT_TRUE (field.isVisible()) << "before any audio, no host tempo is known";

    HostTempo withTempo, stopped;
    withTempo.bpm = 98.0;
    // Each pair is a play head and whether the field should show after one block with it. The
    // order turns the field off, on, off and on again, so both directions are checked.
    const std::pair<juce::AudioPlayHead*, bool> cases[] {
        { &withTempo, false }, { nullptr, true }, { &withTempo, false }, { &stopped, true },
    };
    for (const auto& [playHead, shown] : cases)
    {
        playOneBlock (playHead);
        EXPECT_EQ (field.isVisible(), shown) << (playHead == nullptr ? "no play head" : "a play head");
    }
}

// Rows run in order on one field, so the unreadable "fast" expects the 95.5 the row before left.
// The box takes a comma as decimal mark and any case of BPM. It holds values to 30 through 300 and
// rewrites what it shows with one decimal and BPM.
TEST_F (TempoFieldInEditor, TypedTempoIsReadInBpmAndHeldToItsRange)
{
    struct Case
    {
        const char* typed;
        double bpm;
        const char* shown;
    };
    const Case cases[] {
        { "140", 140.0, "140.0 BPM" },   { "95,5 bpm", 95.5, "95.5 BPM" }, { "fast", 95.5, "95.5 BPM" },
        { "400", 300.0, "300.0 BPM" },   { "12 BPM", 30.0, "30.0 BPM" },   { "120 ms", 30.0, "30.0 BPM" },
    };
    for (const auto& c : cases)
    {
        // Synchronous notification lets the box's change handler reach the processor before the
        // checks.
        field.bpmBox.setText (c.typed, juce::sendNotificationSync);
        EXPECT_DOUBLE_EQ (host.processor.getTempoWithoutHost(), c.bpm) << c.typed;
        EXPECT_EQ (field.bpmBox.getText(), c.shown) << c.typed;
    }
}

TEST_F (TempoFieldInEditor, TapsSetTheTempoAndTheFieldShowsIt)
{
    // Taps 400 ms apart give 60000 / 400 = 150 BPM.
    for (const auto ms : { 10000.0, 10400.0, 10800.0, 11200.0 })
        field.tapAt (ms);
    EXPECT_DOUBLE_EQ (host.processor.getTempoWithoutHost(), 150.0);
    EXPECT_EQ (field.bpmBox.getText(), "150.0 BPM");

    // Taps slower than the slowest tempo start again rather than set one.
    field.tapAt (13500.0);
    // The 2300 ms gap is longer than the 2000 ms beat of 30 BPM, the lowest the field accepts, so
    // the tempo stays at 150.
    EXPECT_DOUBLE_EQ (host.processor.getTempoWithoutHost(), 150.0);
}

// The legend on the title plate keeps clear of the tempo field at every width it is drawn at.
TEST (TempoFieldLayout, TheLegendNeverRunsUnderTheTempoField)
{
    // Checks every whole width from the smallest to the largest the editor allows, at the default
    // height.
    for (int width = editorSize::minimumWidth; width <= editorSize::maximumWidth; ++width)
    {
        const auto tempo = EditorLayout::forSize (width, editorSize::defaultHeight).tempo;
        const auto legend = legendArea (width, true);
        // expanded (4) keeps at least a 4 px margin between the legend and the field.
        EXPECT_FALSE (legend.intersects (tempo.expanded (4))) << "at width " << width;
        // The field must also start at least 8 px to the right of the next-preset control.
        EXPECT_GE (tempo.getX(), EditorLayout::forSize (width, editorSize::defaultHeight).nextPreset.getRight() + 8)
            << "at width " << width;
    }
    EXPECT_FALSE (legendArea (editorSize::maximumWidth, true).isEmpty()) << "wide editors keep the legend";
}
} // namespace
