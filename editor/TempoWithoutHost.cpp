/*
 * Turns taps into a tempo and edits the tempo the processor uses without a host. TapTempo keeps
 * the last tap time and up to four intervals, and it returns their average as BPM. TempoField
 * sends it clock readings from its TAP button and reads typed text with readTypedValue. Either
 * result is written to the processor, and the box then shows the processor's tempo again.
 * syncedTapText formats the text of a synced delay box.
 */
#include "editor/TempoWithoutHost.h"

#include "editor/Fonts.h"
#include "editor/Palette.h"
#include "editor/TypedValue.h"

#include <algorithm>
#include <numeric>
#include <utility>

namespace orrelin
{
std::optional<double> TapTempo::tap (double nowMs)
{
    // The new tap is stored before any check, so a tap that restarts the count becomes the first
    // tap of the next count.
    const auto previous = std::exchange (lastTapMs, nowMs);
    const double interval = previous.has_value() ? nowMs - *previous : 0.0;
    // No tempo comes from the first tap, from a clock that did not move forward (NaN fails too,
    // since the test is negated) or from a pause over two seconds; the count also starts again.
    if (! previous.has_value() || ! (interval > 0.0) || interval > pauseThatRestartsMs)
    {
        intervalCount = 0;
        return std::nullopt;
    }

    // The newest interval goes last; the oldest falls out once the row is full.
    if (intervalCount == intervalsAveraged)
        std::rotate (intervalsMs.begin(), intervalsMs.begin() + 1, intervalsMs.end());
    else
        ++intervalCount;
    // The newest interval always goes in slot intervalCount - 1: the last slot once the row is
    // full, or the next free slot before that.
    intervalsMs[(size_t) intervalCount - 1] = interval;

    const double sum = std::accumulate (intervalsMs.begin(), intervalsMs.begin() + intervalCount, 0.0);
    // Every interval is positive, so the sum is never zero. Example: intervals of 500, 500 and 600
    // ms sum to 1600, and 60000 x 3 / 1600 = 112.5 BPM.
    return 60000.0 * intervalCount / sum;
}

juce::String syncedTapText (float tempoSeconds, float heldSeconds)
{
    // Example: heldSeconds 0.25 gives "SYNC 250.0"; with tempoSeconds 0.3 this becomes "SYNC 250.0
    // max".
    const auto text = "SYNC " + juce::String (heldSeconds * 1000.0f, 1);
    return tempoSeconds > heldSeconds ? text + " max" : text;
}

//==============================================================================
namespace
{
constexpr int tapButtonWidth = 40, gap = 4;
const juce::String tempoUnit = "BPM";
} // namespace

TempoField::TempoField (OrrelinAudioProcessor& processor) : audioProcessor (processor)
{
    const auto tip = juce::String ("Tempo without a host: the tempo HOST SYNC follows while no host gives one. ")
                     + "Type it (30 to 300 BPM) or click TAP on the beat: each tap sets the average of the last "
                     + "four beats, and a pause of two seconds starts the count again.";
    bpmBox.setEditable (true, true, false);
    bpmBox.setJustificationType (juce::Justification::centred);
    bpmBox.setFont (sansFont (12.5f, juce::Font::bold));
    bpmBox.setColour (juce::Label::textColourId, juce::Colour (palette::controlText));
    bpmBox.setColour (juce::Label::backgroundColourId, juce::Colour (palette::fieldFill));
    bpmBox.setColour (juce::Label::outlineColourId, juce::Colour (palette::outline));
    bpmBox.setTooltip (tip);
    bpmBox.onTextChange = [this] { takeTypedTempo(); };
    addAndMakeVisible (bpmBox);

    tapButton.setTooltip (tip);
    // The high-resolution millisecond counter is the forward-only clock that TapTempo::tap
    // expects.
    tapButton.onClick = [this] { tapAt (juce::Time::getMillisecondCounterHiRes()); };
    addAndMakeVisible (tapButton);
    showTempo();
}

void TempoField::resized()
{
    auto area = getLocalBounds();
    tapButton.setBounds (area.removeFromRight (tapButtonWidth));
    area.removeFromRight (gap);
    bpmBox.setBounds (area);
}

juce::String TempoField::tempoText (double bpm)
{
    return juce::String (bpm, 1) + " " + tempoUnit;
}

void TempoField::showTempo()
{
    // While the musician is typing, a redraw would overwrite their half-typed text, so it is
    // skipped.
    if (! bpmBox.isBeingEdited())
        bpmBox.setText (tempoText (audioProcessor.getTempoWithoutHost()), juce::dontSendNotification);
}

void TempoField::tapAt (double nowMs)
{
    if (const auto bpm = taps.tap (nowMs))
    {
        audioProcessor.setTempoWithoutHost (*bpm);
        showTempo();
    }
}

// Text that reads as no tempo leaves the tempo as it was.
void TempoField::takeTypedTempo()
{
    if (const auto typed = readTypedValue (bpmBox.getText(), tempoUnit))
        audioProcessor.setTempoWithoutHost (*typed);
    // This runs whether or not the text was read, so text that reads as nothing goes back to the
    // tempo the processor holds.
    showTempo();
}
} // namespace orrelin
