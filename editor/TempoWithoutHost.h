#pragma once

#include "processor/OrrelinAudioProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <optional>

namespace orrelin
{
// Tempo from taps: the average of the last few intervals between them. A pause longer
// than the slowest tempo's beat starts a new count, so an old tap never drags the
// average.
class TapTempo
{
public:
    static constexpr int intervalsAveraged = 4;
    static constexpr double pauseThatRestartsMs = 2000.0;

    // A tap at this time (any clock in milliseconds that only goes forward); the tempo
    // the taps so far give, or nothing before the second tap of a count.
    std::optional<double> tap (double nowMs);

private:
    std::array<double, intervalsAveraged> intervalsMs {};
    int intervalCount = 0;
    std::optional<double> lastTapMs;
};

// A delay value box's text while the tempo rules the tap: "SYNC 250.0", with " max" when
// the tempo asks for a longer time than the tap's delay line holds.
juce::String syncedTapText (float tempoSeconds, float heldSeconds);

// The tempo HOST SYNC follows where no host gives one: a BPM box to type into and a
// TAP button. The editor shows it only while the host gives no tempo.
class TempoField : public juce::Component
{
public:
    explicit TempoField (OrrelinAudioProcessor& processor);

    void resized() override;

    // Shows the processor's tempo again, unless the musician is typing one.
    void showTempo();
    void tapAt (double nowMs);
    static juce::String tempoText (double bpm);

    juce::Label bpmBox;
    juce::TextButton tapButton { "TAP" };

private:
    void takeTypedTempo();

    OrrelinAudioProcessor& audioProcessor;
    TapTempo taps;
};
} // namespace orrelin
