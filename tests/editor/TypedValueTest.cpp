// What a user types into a knob's value box: numbers in the parameter's unit are taken in
// the forms people type them, and anything else leaves the knob where it was.

#include "EditorProbe.h"
#include "EditorTestSupport.h"

#include "editor/TypedValue.h"
#include "engine/ParameterIds.h"

namespace
{
using namespace orrelin;
using namespace orrelin::test;

// Marks rows whose text must be refused. The test swaps it for the row's before value, so it must
// differ from every real after value.
constexpr double keeps = -12345.0; // the knob keeps the value it had

// In each row the knob is set to before and the text is read; the result must be after, or before
// again when after is keeps. A comma or point works as decimal mark, and units match in any case,
// with or without a space. A k multiplies by 1000 only on ms and Hz knobs. Values past the range
// are held to it, as 2k on delay2Ms gives 500. Text such as nan, inf, 1e40, hex, thousands
// separators or a doubled unit is refused rather than clamped.
struct Typing
{
    const char* paramId;
    double before;
    const char* typed;
    double after;
};

// One row per kind of parameter and way of typing: dB, %, bipolar %, ms and Hz, with
// small and wide ranges.
const Typing typings[] {
    { ids::inputTrimDb, 7.0, "-3.5", -3.5 },
    { ids::inputTrimDb, 7.0, "-3,5", -3.5 },
    { ids::inputTrimDb, 7.0, "4 dB", 4.0 },
    { ids::inputTrimDb, 7.0, "4db", 4.0 },
    { ids::inputTrimDb, 7.0, " +2.5 DB ", 2.5 },
    { ids::inputTrimDb, 7.0, "40", 12.0 },
    { ids::inputTrimDb, 7.0, "abc", keeps },
    { ids::inputTrimDb, 7.0, "0x5", keeps },
    { ids::inputTrimDb, 7.0, "", keeps },
    { ids::inputTrimDb, 7.0, "-", keeps },
    { ids::inputTrimDb, 7.0, "5k", keeps },
    { ids::inputTrimDb, 7.0, "5 ms", keeps },
    { ids::inputTrimDb, 7.0, "nan", keeps },
    { ids::inputTrimDb, 7.0, "inf", keeps },
    { ids::inputTrimDb, 7.0, "1e40", keeps },
    { ids::inputTrimDb, 7.0, "1,000.5", keeps },
    { ids::inputTrimDb, 7.0, "1000000000000000000000000000000000000000000000", keeps },
    { ids::outputLevelDb, -2.0, "3,2 dB", 3.2 },
    { ids::drive, 15.0, "55%", 55.0 },
    { ids::drive, 15.0, "55 %", 55.0 },
    { ids::drive, 15.0, "5,5", 5.5 },
    { ids::drive, 15.0, ".5", 0.5 },
    { ids::drive, 15.0, "1k", keeps },
    { ids::drive, 15.0, "55 % %", keeps },
    { ids::envToPitch, 10.0, "-40%", -40.0 },
    { ids::envToPitch, 10.0, "+25", 25.0 },
    { ids::fmDepth, 3.0, "7,25", 7.25 },
    { ids::delay1Ms, 85.0, "120 ms", 120.0 },
    { ids::delay1Ms, 85.0, "0.2k", 200.0 },
    { ids::delay1Ms, 85.0, "0,1 k ms", 100.0 },
    { ids::delay1Ms, 85.0, "1,5", 1.5 },
    { ids::delay1Ms, 85.0, "5 Hz", keeps },
    { ids::delay2Ms, 175.0, "2k", 500.0 },
    { ids::spliceWindowMs, 25.0, "7.5MS", 7.5 },
    { ids::fmRateHz, 45.0, "150hz", 150.0 },
    { ids::fmRateHz, 45.0, "0.1k", 100.0 },
    { ids::fbDampHz, 9500.0, "5k", 5000.0 },
    { ids::fbDampHz, 9500.0, "2.5k", 2500.0 },
    { ids::fbDampHz, 9500.0, "5 kHz", 5000.0 },
    { ids::fbDampHz, 9500.0, "2,5 kHz", 2500.0 },
    { ids::fbDampHz, 9500.0, "12000 Hz", 12000.0 },
    { ids::fbDampHz, 9500.0, "abc", keeps },
    { ids::fbDampHz, 9500.0, "", keeps },
    { ids::fbDampHz, 9500.0, "5 kk", keeps },
    { ids::fbDampHz, 9500.0, "5 kdB", keeps },
};

TEST (TypedValues, EveryKindOfKnobReadsWhatIsTypedOrKeepsItsValue)
{
    ParameterHost host;
    OrrelinAudioProcessorEditor editor (host.processor);
    EditorProbe probe (editor);

    for (const auto& typing : typings)
    {
        juce::Slider* slider = nullptr;
        // Finds the control bound to the row's parameter. dynamic_cast leaves nullptr if it is not
        // a Slider, and the assert then reports it.
        for (const auto& [id, control] : probe.boundControls())
            if (juce::String (id) == typing.paramId)
                slider = dynamic_cast<juce::Slider*> (control);
        ASSERT_NE (slider, nullptr) << typing.paramId;

        // A known starting value gives the refused rows something to come back to.
        slider->setValue (typing.before, juce::sendNotificationSync);
        const auto expected = typing.after == keeps ? typing.before : typing.after;
        // Only the reading of the text is checked here, within 1e-4.
        EXPECT_NEAR (slider->getValueFromText (typing.typed), expected, 1.0e-4)
            << typing.paramId << " with \"" << typing.typed << "\"";
    }
}

// Typing into the box itself moves the parameter, or leaves it alone.
TEST (TypedValues, TextTypedIntoTheBoxReachesTheParameterOrChangesNothing)
{
    ParameterHost host;
    OrrelinAudioProcessorEditor editor (host.processor);
    // Index 14 ties this test to the editor's knob order.
    auto& slider = EditorProbe (editor).knobs()[14]->slider; // FB DAMP LPF
    slider.setValue (9500.0, juce::sendNotificationSync);

    auto* box = slider.valueBox();
    ASSERT_NE (box, nullptr);
    // Refused text must leave the parameter at 9500 and put the kept value's text back in the box.
    box->setText ("abc", juce::sendNotificationSync);
    EXPECT_NEAR (host.plainValue (ids::fbDampHz), 9500.0f, 0.5f);
    EXPECT_EQ (box->getText(), slider.getTextFromValue (9500.0)) << "the box shows the kept value again";

    // A comma decimal plus kHz gives 2.5 × 1000 = 2500 Hz.
    box->setText ("2,5 kHz", juce::sendNotificationSync);
    EXPECT_NEAR (host.plainValue (ids::fbDampHz), 2500.0f, 0.5f);
}

// readTypedValue takes the text and the one unit it may carry, and gives an empty optional on
// refusal. With an empty unit no suffix is taken, any other unit is refused, and k is not taken
// with ct.
TEST (TypedValues, UnitsAreTheParametersOwnOrNone)
{
    EXPECT_EQ (readTypedValue ("12 ct", "ct"), 12.0);
    EXPECT_EQ (readTypedValue ("-7st", "st"), -7.0);
    EXPECT_EQ (readTypedValue ("12", ""), 12.0);
    EXPECT_FALSE (readTypedValue ("12 ct", "").has_value());
    EXPECT_FALSE (readTypedValue ("12 st", "ct").has_value());
    EXPECT_FALSE (readTypedValue ("1k", "ct").has_value());
}
} // namespace
