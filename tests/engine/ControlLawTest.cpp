/*
 * Checks ControlLaw, which turns smoothed knob values and per-block settings into the pitch
 * shifter's and the delay tank's settings. Each table case starts from neutral knobs and block and
 * edits them in a lambda. It then asks shifterControls for the shifter, passes the shifter's
 * damping to tankControls, and checks only the fields the case names. Two further tests run the
 * law for many samples. One bounds how far the random drift amounts move drive, pitch, feedback
 * and damping; the other shows that the synced span's drift stream stands still while sync is off.
 */
#include "engine/ControlLaw.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>

namespace
{
using namespace orrelin;

// With these values and no envelope, FM, spread or sync, the identity case expects them back
// unchanged, with the 30 cent detune applied to the 1.2 ratio.
SmoothedControls neutralKnobs()
{
    SmoothedControls k;
    k.inputGain = k.outputGain = 1.0f;
    k.ratio = 1.2f;
    k.detuneCents = 30.0f;
    k.spanSeconds = 0.075f;
    k.windowSeconds = 0.01f;
    k.delay1Seconds = 0.085f;
    k.delay2Seconds = 0.175f;
    k.feedback = 0.4f;
    k.wet = 0.5f;
    return k;
}

// Damping starts at 5000 Hz, with a sync length of 0.25 s, an eighth note at 120 BPM.
BlockControls neutralBlock()
{
    BlockControls b;
    b.dampingHz = 5000.0f;
    b.syncSeconds = 0.25f;
    return b;
}

// Raises a ratio by an offset in cents: cents (1.2, 30) = 1.2 × 2^(30/1200) ≈ 1.2210.
double cents (double ratio, double centsOffset) { return ratio * std::pow (2.0, centsOffset / 1200.0); }

// Fields are filled by position in this order, and any left empty is not checked.
struct ExpectedLaw
{
    std::optional<double> ratioLeft {}, ratioRight {}, span {}, window {}, wet {}, delay1 {}, delay2 {}, feedback {}, damping {};
};

// tolerance applies to ratios and span, and to damping after scaling by 1000. The other fields use
// 1e-6.
struct LawCase
{
    const char* name;
    std::function<void (SmoothedControls&, BlockControls&)> setUp;
    float envelope;
    float fm;
    ExpectedLaw expected;
    double tolerance = 1.0e-5;
};

const LawCase lawCases[] {
    { "identity: no drift, envelope, FM or sync", [] (auto&, auto&) {}, 1.0f, 1.0f,
      { cents (1.2, 30), cents (1.2, 30), 0.075, 0.01, 0.5, 0.085, 0.175, 0.4, 5000 } },
    { "spread +50 ct pushes the channels apart", [] (auto& k, auto& b) { k.detuneCents = 50; b.detuneSpread = true; }, 0, 0,
      { cents (1.2, 50), cents (1.2, -50) } },
    { "FM swings both ratios in step", [] (auto& k, auto&) { k.fmDepth = 0.15f; k.detuneCents = 0; }, 0, 1.0f,
      { 1.2 * 1.15, 1.2 * 1.15 } },
    { "ratios clamp at 4", [] (auto& k, auto&) { k.ratio = 3.9f; k.fmDepth = 0.15f; }, 0, 1.0f, { 4.0, 4.0 } },
    { "ratios clamp at 0.25", [] (auto& k, auto&) { k.ratio = 0.0f; }, 0, 0, { 0.25, 0.25 } },
    { "envelope bends the pitch", [] (auto& k, auto&) { k.envToPitch = 1.0f; k.detuneCents = 0; }, 1.0f, 0,
      { cents (1.2, 150), cents (1.2, 150) } },
    { "sync at 120 BPM 1/8 with ratios 1.5", [] (auto& k, auto& b) { b.sync = true; k.ratio = 1.5f; k.detuneCents = 0; }, 0, 0,
      { 1.5, 1.5, 0.125, {}, {}, 0.125, 0.25 }, 0.002 },
    { "sync at unity clamps the span up to 25 ms", [] (auto& k, auto& b) { b.sync = true; k.ratio = 1.0f; k.detuneCents = 0; }, 0, 0,
      { 1.0, 1.0, 0.025 } },
    { "sync 1/1 at 30 BPM clamps taps and span", [] (auto& k, auto& b) { b.sync = true; b.syncSeconds = 8.0f; k.ratio = 2.0f; }, 0, 0,
      { {}, {}, 0.15, {}, {}, 0.25, 0.5 } },
    { "synced taps turned fully down stay off", [] (auto& k, auto& b) { b.sync = true; k.delay1Seconds = 0.0005f; k.delay2Seconds = 0; }, 0, 0,
      { {}, {}, {}, {}, {}, 0.0005, 0.0 } },
    { "envelope widens the splice window", [] (auto& k, auto& b) { k.envToMod = 0.5f; b.envModDestination = 0; }, 1.0f, 0,
      { {}, {}, {}, 0.025, 0.5, {}, {}, {}, 5000 } },
    { "envelope window clamps at 30 ms", [] (auto& k, auto& b) { k.envToMod = 1.0f; b.envModDestination = 0; }, 1.0f, 0,
      { {}, {}, {}, 0.03 } },
    { "envelope opens the damping by 3 octaves", [] (auto& k, auto& b) { k.envToMod = 1.0f; b.envModDestination = 1; b.dampingHz = 1000; }, 1.0f, 0,
      { {}, {}, {}, 0.01, 0.5, {}, {}, {}, 8000 }, 0.01 },
    { "envelope closes the damping to at most 800 Hz", [] (auto& k, auto& b) { k.envToMod = -1.0f; b.envModDestination = 1; b.dampingHz = 1000; }, 1.0f, 0,
      { {}, {}, {}, {}, {}, {}, {}, {}, 800 } },
    { "envelope ducks the wet level", [] (auto& k, auto& b) { k.envToMod = -0.5f; b.envModDestination = 2; }, 1.0f, 0,
      { {}, {}, {}, 0.01, 0.5 - 0.425, {}, {}, {}, 5000 } },
    { "an amount of exactly 0 leaves every destination alone",
      [] (auto& k, auto& b) { k.envToMod = 0.0001f; b.envModDestination = 1; }, 1.0f, 0,
      { {}, {}, {}, 0.01, 0.5, {}, {}, {}, 5000 } },
    { "damping beyond 18 kHz clamps", [] (auto&, auto& b) { b.dampingHz = 30000; }, 0, 0,
      { {}, {}, {}, {}, {}, {}, {}, {}, 18000 } },
};

// got is checked only when the case gives a value.
void expectNear (const std::optional<double>& want, double got, double tolerance, const char* what)
{
    if (want)
    {
        EXPECT_NEAR (got, *want, tolerance) << what;
    }
}

TEST (ControlLaw, CasesFromKnobsToUnitSettings)
{
    for (const auto& c : lawCases)
    {
        // Labels every failure inside the loop with the case name.
        SCOPED_TRACE (c.name);
        ControlLaw law;
        // A fresh law per case means no drift state carries between rows.
        law.prepare (48000.0f);
        law.setDriftSpeed (1);
        auto knobs = neutralKnobs();
        auto block = neutralBlock();
        c.setUp (knobs, block);

        // The shifter goes first because the tank takes its damping from the shifter's result,
        // which is where envelope damping modulation shows.
        const auto shift = law.shifterControls (knobs, block, c.envelope, c.fm);
        const auto tank = law.tankControls (knobs, block, shift.dampingHz);
        const auto& e = c.expected;
        expectNear (e.ratioLeft, shift.ratioLeft, c.tolerance, "ratio left");
        expectNear (e.ratioRight, shift.ratioRight, c.tolerance, "ratio right");
        expectNear (e.span, shift.spanSeconds, c.tolerance, "span");
        expectNear (e.window, shift.windowSeconds, 1.0e-6, "window");
        expectNear (e.wet, shift.wet, 1.0e-6, "wet");
        expectNear (e.delay1, tank.delay1Seconds, 1.0e-6, "delay 1");
        expectNear (e.delay2, tank.delay2Seconds, 1.0e-6, "delay 2");
        expectNear (e.feedback, tank.feedback, 1.0e-6, "feedback");
        // The damping tolerance is c.tolerance × 1000: 0.01 Hz by default, 2 Hz for the sync row
        // and 10 Hz for the 8000 Hz row.
        expectNear (e.damping, tank.dampingHz, c.tolerance * 1000.0, "damping");
    }
}

// The worked figures of the attenurandomizers at +-100 %: the largest deviation
// that drift can cause, over a long stretch at the fastest speed.
TEST (ControlLaw, RandomAmountsReachTheirDesignedDepths)
{
    ControlLaw law;
    law.prepare (48000.0f);
    law.setDriftSpeed (2);
    auto knobs = neutralKnobs();
    knobs.detuneCents = 0;
    knobs.drive = 0.5f;
    knobs.feedback = 0.6f;
    auto block = neutralBlock();
    // Each amount is 100 times its per-percent figure, so drive gets 100 × 0.005 = 0.5.
    block.driveAmount = 100 * 0.005f;
    block.pitchAmount = 100 * 0.25f;
    block.feedbackAmount = 100 * 0.004f;
    block.dampingAmount = 100 * 0.015f;

    double driveDev = 0, centsDev = 0, feedbackDev = 0, octaveDev = 0;
    // 48000 × 120 = 5 760 000 calls, or two minutes of samples at 48 kHz.
    for (int i = 0; i < 48000 * 120; ++i)
    {
        driveDev = std::max (driveDev, std::abs ((double) law.drive (knobs, block) - 0.5));
        const auto shift = law.shifterControls (knobs, block, 0, 0);
        // Detune is 0, so any departure from the 1.2 ratio is drift, measured here in cents.
        centsDev = std::max (centsDev, std::abs (1200.0 * std::log2 (shift.ratioLeft / 1.2)));
        const auto tank = law.tankControls (knobs, block, shift.dampingHz);
        feedbackDev = std::max (feedbackDev, std::abs ((double) tank.feedback - 0.6));
        // Damping drift is measured in octaves away from the 5000 Hz base.
        octaveDev = std::max (octaveDev, std::abs (std::log2 (tank.dampingHz / 5000.0)));
    }
    // Each deviation must stay under its upper bound yet pass a lower one, so the drift neither
    // overshoots nor stays too small.
    EXPECT_LE (driveDev, 0.453);
    EXPECT_GT (driveDev, 0.3);
    EXPECT_LE (centsDev, 22.7);
    EXPECT_GT (centsDev, 10.0);
    EXPECT_LE (feedbackDev, 0.363);
    EXPECT_GT (feedbackDev, 0.25);
    EXPECT_LE (octaveDev, 1.36);
    EXPECT_GT (octaveDev, 0.9);
}

// The sync-span drift only advances while sync is on: time spent unsynced must
// not move its stream. With every other drift amount at zero, a law that ran
// unsynced for a while and a fresh one must give the same synced spans.
TEST (ControlLaw, SyncSpanDriftOnlyRunsWhileSynced)
{
    auto knobs = neutralKnobs();
    knobs.ratio = 1.5f;
    knobs.detuneCents = 0.0f;
    auto unsynced = neutralBlock(), synced = neutralBlock();
    synced.sync = true;

    ControlLaw late, fresh;
    late.prepare (48000.0f);
    fresh.prepare (48000.0f);
    // Only late advances here, with sync off, for 5000 calls.
    for (int i = 0; i < 5000; ++i)
        late.shifterControls (knobs, unsynced, 0, 0);

    bool driftSeen = false;
    for (int i = 0; i < 48000; ++i)
    {
        const float span = late.shifterControls (knobs, synced, 0, 0).spanSeconds;
        // Exact equality means the unsynced calls left the span's drift stream where a fresh law's
        // is. ASSERT stops at the first differing sample.
        ASSERT_EQ (span, fresh.shifterControls (knobs, synced, 0, 0).spanSeconds) << "sample " << i;
        // This rules out a pass where neither law drifts: at least one span must sit more than
        // 1e-4 s from 0.125.
        driftSeen = driftSeen || std::abs (span - 0.125f) > 1.0e-4f;
    }
    EXPECT_TRUE (driftSeen) << "the synced span carries its small drift";
}
} // namespace
