/*
 * Checks the twelve factory programs against a table written out by hand in this file, and checks
 * what selecting a program does to the processor. `expectedPrograms()` holds that table, and
 * `valuesAfterSelecting()` builds from it what each parameter must hold once a program is chosen:
 * Init's value, with the program's own values over it. The tests compare the processor's preset
 * table and program names with the hand table. They select each program from a state pushed away
 * from it, with a `HostSpy` listener attached to record which parameters the host hears about.
 * They also check what Init changes on a new processor, and that invalid indices and renames
 * change nothing.
 */
#include "ParameterSnapshot.h"
#include "support/EngineFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace
{
using namespace orrelin;
using namespace orrelin::test;

// One program as the hand table writes it; `values` is compared entry by entry with the
// processor's preset, so the order of the ids matters as well as their values.
struct ExpectedProgram
{
    const char* name;
    const char* category;
    const char* description; // nullptr where only its gist is fixed
    Settings values;
};

// Written out from the product's program table, independently of the code that builds it.
const std::vector<ExpectedProgram>& expectedPrograms()
{
    // Built once, on first call. Index 0 is Init: its 37 entries name every parameter except the
    // six in `playersOwnSettings`. Each later program lists only the values it sets, and Init
    // supplies the rest.
    static const std::vector<ExpectedProgram> programs {
        { "01: Init (Default Clean)", "Init",
          "Clean unity baseline with transparent routing, zero drive, zero feedback, and unison pitch.",
          { { "input_trim_db", 0 }, { "drive", 0 }, { "drive_rand", 0 }, { "sat_flavor", 0 }, { "auto_gain", 1 },
            { "pitch_ratio", 1 }, { "pitch_rand", 0 }, { "fine_detune", 0 }, { "semitone_snap", 0 },
            { "detune_spread", 1 }, { "splice_span_ms", 75 }, { "splice_span_rand", 0 }, { "splice_window_ms", 25 },
            { "interpolation_cubic", 1 }, { "lc_drift", 0 }, { "fm_rate_hz", 45 }, { "fm_depth", 0 },
            { "env_sens", 50 }, { "env_speed", 1 }, { "env_to_pitch", 0 }, { "env_to_mod", 0 },
            { "env_mod_dest", 0 }, { "delay1_ms", 0 }, { "delay1_rand", 0 }, { "delay2_ms", 0 },
            { "delay2_rand", 0 }, { "feedback", 0 }, { "feedback_rand", 0 }, { "fb_damp_hz", 14000 },
            { "fb_damp_rand", 0 }, { "fb_cross_x", 0 }, { "fb_breathe_on", 0 }, { "fb_breathe_depth", 0 },
            { "dry_wet", 50 }, { "output_level_db", 0 }, { "master_clock_sync", 0 }, { "sync_subdiv", 2 } } },
        { "02: 1980s Dimension Doubler", "Sweet Spot", nullptr,
          { { "pitch_ratio", 1 }, { "fine_detune", 9 }, { "detune_spread", 1 }, { "pitch_rand", 30 }, { "drive", 12 },
            { "sat_flavor", 0 }, { "auto_gain", 1 }, { "splice_span_ms", 75 }, { "splice_window_ms", 25 },
            { "interpolation_cubic", 1 }, { "delay1_ms", 35 }, { "delay2_ms", 75 }, { "feedback", 22 },
            { "fb_damp_hz", 8500 }, { "fb_cross_x", 1 }, { "dry_wet", 45 }, { "lc_drift", 20 } } },
        { "03: Cascading Octave Shimmer", "Sweet Spot",
          "Ascending octave cloud that blooms on sustained notes and cascades into celestial shimmer.",
          { { "pitch_ratio", 2 }, { "fine_detune", 4 }, { "detune_spread", 1 }, { "pitch_rand", 25 },
            { "splice_span_ms", 95 }, { "splice_window_ms", 25 }, { "interpolation_cubic", 1 }, { "drive", 22 },
            { "sat_flavor", 1 }, { "auto_gain", 1 }, { "delay1_ms", 145 }, { "delay2_ms", 290 }, { "feedback", 68 },
            { "fb_damp_hz", 6500 }, { "fb_cross_x", 1 }, { "dry_wet", 45 }, { "lc_drift", 35 } } },
        { "04: Sub-Harmonic Bass Titan", "Sweet Spot",
          "Deep, seismic -1 octave analog reinforcement with warm tube drive for monophonic basslines.",
          { { "pitch_ratio", 0.5f }, { "fine_detune", 0 }, { "semitone_snap", 1 }, { "splice_span_ms", 125 },
            { "splice_window_ms", 28 }, { "interpolation_cubic", 1 }, { "drive", 36 }, { "sat_flavor", 1 },
            { "auto_gain", 1 }, { "feedback", 28 }, { "fb_damp_hz", 4200 }, { "fb_cross_x", 0 }, { "delay1_ms", 0 },
            { "delay2_ms", 0 }, { "dry_wet", 40 }, { "output_level_db", 0.5f } } },
        { "05: Lush Velvet Ensemble", "Sweet Spot",
          "Rich, multi-voice stereophonic chorus wash with slow analog wow/flutter drift.",
          { { "pitch_ratio", 1 }, { "fine_detune", 14 }, { "detune_spread", 1 }, { "pitch_rand", 55 },
            { "splice_span_ms", 70 }, { "splice_window_ms", 25 }, { "interpolation_cubic", 1 }, { "drive", 14 },
            { "sat_flavor", 0 }, { "delay1_ms", 24 }, { "delay1_rand", 25 }, { "delay2_ms", 52 },
            { "delay2_rand", 25 }, { "feedback", 18 }, { "fb_damp_hz", 11000 }, { "fb_cross_x", 0 },
            { "lc_drift", 30 }, { "dry_wet", 42 } } },
        { "06: Barkhausen Tape Tank", "Sweet Spot",
          "Vintage reel-to-reel tape echo with magnetic domain hysteresis and warm high-frequency roll-off.",
          { { "pitch_ratio", 1 }, { "fine_detune", 3 }, { "drive", 44 }, { "drive_rand", 20 }, { "sat_flavor", 2 },
            { "auto_gain", 1 }, { "delay1_ms", 180 }, { "delay1_rand", 30 }, { "delay2_ms", 360 },
            { "delay2_rand", 30 }, { "feedback", 54 }, { "fb_damp_hz", 5500 }, { "fb_cross_x", 0 },
            { "lc_drift", 40 }, { "dry_wet", 45 } } },
        { "07: Ethereal Fifth Harmony", "Sweet Spot",
          "Cascading perfect fifth transposition (+7 semitones) creating majestic modal harmonies.",
          { { "pitch_ratio", 1.498f }, { "semitone_snap", 1 }, { "fine_detune", 0 }, { "splice_span_ms", 85 },
            { "splice_window_ms", 24 }, { "interpolation_cubic", 1 }, { "drive", 18 }, { "sat_flavor", 1 },
            { "delay1_ms", 135 }, { "delay2_ms", 270 }, { "feedback", 46 }, { "fb_damp_hz", 7500 },
            { "fb_cross_x", 1 }, { "dry_wet", 38 } } },
        { "08: Dynamic Touch Dive", "Sweet Spot",
          "Touch-sensitive pitch response: loud notes sweep pitch up and bloom back into unison.",
          { { "pitch_ratio", 1 }, { "fine_detune", 6 }, { "env_sens", 65 }, { "env_speed", 2 },
            { "env_to_pitch", 68 }, { "drive", 26 }, { "sat_flavor", 1 }, { "delay1_ms", 95 }, { "delay2_ms", 190 },
            { "feedback", 36 }, { "fb_damp_hz", 9000 }, { "fb_cross_x", 1 }, { "dry_wet", 48 } } },
        { "09: Singing Runaway Cavern", "Sweet Spot",
          "Infinite self-oscillating feedback tank that ducks out while you play and swells in the pauses.",
          { { "pitch_ratio", 1 }, { "fine_detune", 5 }, { "pitch_rand", 20 }, { "feedback", 102.5f },
            { "fb_breathe_on", 1 }, { "fb_breathe_depth", 75 }, { "env_sens", 60 }, { "env_speed", 1 },
            { "fb_damp_hz", 5200 }, { "delay1_ms", 155 }, { "delay2_ms", 310 }, { "fb_cross_x", 1 },
            { "drive", 20 }, { "sat_flavor", 0 }, { "dry_wet", 50 } } },
        { "10: Cyberpunk Granular Glitch", "Experimental",
          "Aggressive 1975 converter grit, zero-crossfade granular clicks, and robotic ring-modulation.",
          { { "pitch_ratio", 0.707f }, { "semitone_snap", 1 }, { "splice_span_ms", 26 }, { "splice_window_ms", 0 },
            { "interpolation_cubic", 0 }, { "drive", 58 }, { "sat_flavor", 0 }, { "auto_gain", 0 },
            { "feedback", 42 }, { "fb_damp_hz", 16000 }, { "fb_cross_x", 1 }, { "env_sens", 70 },
            { "env_to_mod", 75 }, { "env_mod_dest", 0 }, { "delay1_ms", 12 }, { "delay2_ms", 48 },
            { "dry_wet", 60 } } },
        { "11: Haunted Oscillator Siren", "Experimental",
          "Self-oscillating runaway loop coupled with audio-rate FM, generating sci-fi laser sirens and drones.",
          { { "pitch_ratio", 1 }, { "fine_detune", 0 }, { "feedback", 106 }, { "fm_rate_hz", 58 }, { "fm_depth", 7.5f },
            { "drive", 45 }, { "sat_flavor", 0 }, { "fb_damp_hz", 9500 }, { "delay1_ms", 65 }, { "delay2_ms", 130 },
            { "fb_cross_x", 1 }, { "lc_drift", 60 }, { "dry_wet", 65 } } },
        { "12: Ghostly Tape Float", "Experimental",
          "Dark, spectral tape degradation with heavy LC clock drift and detuned ambient wow/flutter.",
          { { "pitch_ratio", 0.943f }, { "fine_detune", 12 }, { "pitch_rand", 80 }, { "drive", 52 },
            { "sat_flavor", 2 }, { "delay1_ms", 225 }, { "delay1_rand", 65 }, { "delay2_ms", 450 },
            { "delay2_rand", 65 }, { "feedback", 74 }, { "fb_damp_hz", 3200 }, { "fb_cross_x", 1 },
            { "lc_drift", 85 }, { "dry_wet", 55 } } },
    };
    return programs;
}

// What each parameter must hold after selecting `program`: its own value, else Init's.
std::map<juce::String, float> valuesAfterSelecting (size_t program)
{
    // Init's values go in first, then the program's own values overwrite them. For program 3,
    // pitch_ratio becomes 0.5 and drive becomes 36, while env_sens keeps Init's 50.
    std::map<juce::String, float> expected;
    for (const auto& [id, value] : expectedPrograms()[0].values)
        expected[id] = value;
    // For program 0 this writes Init's values over themselves, so the map holds just Init.
    for (const auto& [id, value] : expectedPrograms()[program].values)
        expected[id] = value;
    return expected;
}

// Records which parameters the host is told about.
class HostSpy : public juce::AudioProcessorListener
{
public:
    // `index` is the host's parameter index, and it is resolved through the same `allParameters`
    // order the tests loop over. The set keeps each id once, however often the host hears about
    // it. The cast assumes the listener is attached only to an `OrrelinAudioProcessor`.
    void audioProcessorParameterChanged (juce::AudioProcessor* processor, int index, float) override
    {
        notified.insert (allParameters (*static_cast<OrrelinAudioProcessor*> (processor))[(size_t) index]->paramID);
    }
    // Whole-processor change messages are not recorded; only per-parameter notifications are
    // counted.
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    std::set<juce::String> notified;
};

TEST (FactoryPresets, TableHoldsTheTwelveProgramsInOrder)
{
    const auto& presets = OrrelinAudioProcessor::getFactoryPresets();
    const auto& expected = expectedPrograms();
    // Stops the test here on a count mismatch, so indexing `presets[i]` below stays in range.
    ASSERT_EQ (presets.size(), expected.size());

    OrrelinAudioProcessor processor;
    EXPECT_EQ (processor.getNumPrograms(), 12);

    for (size_t i = 0; i < expected.size(); ++i)
    {
        SCOPED_TRACE (expected[i].name);
        EXPECT_EQ (presets[i].name, expected[i].name);
        EXPECT_EQ (processor.getProgramName ((int) i), expected[i].name);
        EXPECT_EQ (presets[i].category, expected[i].category);
        // Only the doubler has no description in the hand table; its text is checked for its gist
        // after the loop.
        if (expected[i].description != nullptr)
        {
            EXPECT_EQ (presets[i].description, expected[i].description);
        }

        // The lengths must match before the loop indexes both lists by `v`.
        ASSERT_EQ (presets[i].values.size(), expected[i].values.size());
        for (size_t v = 0; v < expected[i].values.size(); ++v)
        {
            // `EXPECT_STREQ` compares the characters of the ids, not the pointers, so the preset
            // must list the same ids in the same order.
            EXPECT_STREQ (presets[i].values[v].first, expected[i].values[v].first) << "entry " << v;
            EXPECT_EQ (presets[i].values[v].second, expected[i].values[v].second) << expected[i].values[v].first;
        }
    }

    const auto& doubler = presets[1].description;
    EXPECT_TRUE (doubler.contains ("micro-pitch thickener") && doubler.contains ("guitars, vocals, and synths")
                 && doubler.contains ("1980s"))
        << doubler;
    // The description must be one sentence. It has to end in '.', and no '.', '!' or '?' may come
    // before that last character: "A. B." fails because "A. B" still holds a '.'.
    EXPECT_TRUE (doubler.endsWithChar ('.') && doubler.dropLastCharacters (1).indexOfAnyOf (".!?") < 0)
        << "one sentence: " << doubler;
}

// What no program sets: the drift's speed and the harmony, which follows the song.
const char* const playersOwnSettings[] { "drift_speed", "harmony_mode", "harmony_key", "harmony_scale",
                                         "harmony_interval", "harmony_glide_ms" };

// Tells whether `id` is one of the six settings that no program may touch or announce to the host.
bool isPlayersOwn (const juce::String& id)
{
    return std::any_of (std::begin (playersOwnSettings), std::end (playersOwnSettings),
                        [&id] (const char* own) { return id == own; });
}

// Each program is selected twice: from a state where every parameter is far from
// the value the program should leave, and again after that, so re-selecting the
// current program must also overwrite the edits made since.
TEST (FactoryPresets, EachProgramSetsItsValuesOverInitAndLeavesDriftSpeedAndHarmonyAlone)
{
    // A fresh processor for each program, so no state carries over from the program checked
    // before.
    for (size_t program = 0; program < expectedPrograms().size(); ++program)
    {
        SCOPED_TRACE (expectedPrograms()[program].name);
        OrrelinAudioProcessor processor;
        // For later programs, selecting first makes the selection at the end a re-selection of the
        // current program. Program 0 is not selected beforehand.
        if (program > 0)
            processor.setCurrentProgram ((int) program);

        auto expected = valuesAfterSelecting (program);
        // If any program named an id that Init lacks, the map would grow past 37 and this would
        // fail.
        ASSERT_EQ (expected.size(), 37u) << "Init lists every parameter but drift_speed and the harmony settings";
        for (const auto* playersOwn : playersOwnSettings)
            ASSERT_EQ (expected.count (playersOwn), 0u) << playersOwn;

        // Every parameter is moved to a value away from what the program should leave. The
        // player's own settings have no expected value, so they are moved away from 0.
        for (auto* parameter : allParameters (processor))
        {
            const auto it = expected.find (parameter->paramID);
            const float away = farFrom (*parameter, it != expected.end() ? it->second : 0.0f);
            setPlain (processor, parameter->paramID.toRawUTF8(), away);
        }
        // The player's own settings must keep the values they were just moved to, so those values
        // become what is expected of them.
        for (const auto* playersOwn : playersOwnSettings)
            expected[playersOwn] = plainValue (processor, playersOwn);

        // The listener is attached only around the selection, so only what the selection announces
        // is recorded.
        HostSpy host;
        processor.addListener (&host);
        processor.setCurrentProgram ((int) program);
        processor.removeListener (&host);

        EXPECT_EQ (processor.getCurrentProgram(), (int) program);
        for (auto* parameter : allParameters (processor))
        {
            const auto& id = parameter->paramID;
            // The tolerance is 1% of the parameter's step: 0.01 Hz for fb_damp_hz (step 1), and
            // 0.00001 for pitch_ratio (step 0.001).
            const float step = parameter->getNormalisableRange().interval;
            EXPECT_NEAR (plainValue (processor, id), expected[id], step * 0.01f) << id;
            // Each of the 37 parameters a program sets must be announced exactly once in the set,
            // and none of the player's own settings may be announced.
            EXPECT_EQ (host.notified.count (id), isPlayersOwn (id) ? 0u : 1u) << "host told about " << id;
        }
    }
}

TEST (FactoryPresets, InitOnAFreshProcessorChangesOnlyTheValuesWhereItDiffersFromTheDefaults)
{
    OrrelinAudioProcessor processor;
    const auto before = plainValues (processor);
    // Compares the plain values before and after selecting Init on a processor that has not been
    // touched.
    processor.setCurrentProgram (0);
    const auto after = plainValues (processor);

    // Each entry is {default, Init's value} for one of the eight parameters where they differ. For
    // example, fb_damp_hz starts at 8500 and Init sets it to 14000.
    const std::map<juce::String, std::pair<float, float>> expectedChanges {
        { "drive", { 15, 0 } },     { "fine_detune", { 9, 0 } },  { "lc_drift", { 25, 0 } },
        { "delay1_ms", { 85, 0 } }, { "delay2_ms", { 175, 0 } }, { "feedback", { 25, 0 } },
        { "fb_damp_hz", { 8500, 14000 } }, { "fb_cross_x", { 1, 0 } },
    };
    for (auto* parameter : allParameters (processor))
    {
        const auto& id = parameter->paramID;
        // Skewed defaults are held unsnapped, a hair off the value Init writes.
        const float tolerance = parameter->getNormalisableRange().interval * 0.01f;
        const auto change = expectedChanges.find (id);
        // Any parameter not listed must come out of Init at the value it had before.
        const auto [from, to] = change != expectedChanges.end() ? change->second : std::pair (before.at (id), before.at (id));
        EXPECT_NEAR (before.at (id), from, tolerance) << id;
        EXPECT_NEAR (after.at (id), to, tolerance) << id;
    }
}

TEST (FactoryPresets, InvalidIndicesChangeNothingAndNamesAreFixed)
{
    OrrelinAudioProcessor processor;
    // Program 3 is made current, then drive is edited away from the 36 that program sets, so the
    // state differs from any program.
    processor.setCurrentProgram (3);
    setPlain (processor, "drive", 61.0f);
    const auto before = plainValues (processor);

    // One past the last program, further past, the negative index, and both extremes of `int`.
    for (const int index : { -1, 12, 13, INT_MIN, INT_MAX })
    {
        SCOPED_TRACE (index);
        processor.setCurrentProgram (index);
        EXPECT_EQ (processor.getCurrentProgram(), 3);
        // Drive still reads 61 here, so an invalid index has neither switched programs nor
        // reapplied program 3.
        EXPECT_EQ (plainValues (processor), before);
        // Out-of-range indices have an empty name.
        EXPECT_EQ (processor.getProgramName (index), juce::String());
    }

    // Renaming is ignored: the factory name stays.
    processor.changeProgramName (3, "Mine");
    EXPECT_EQ (processor.getProgramName (3), "04: Sub-Harmonic Bass Titan");
}
} // namespace
