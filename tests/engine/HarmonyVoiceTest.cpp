#include "engine/HarmonyVoice.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using namespace orrelin;

constexpr float voiceRate = 1000.0f; // a millisecond a sample

float hzOf (float note) { return 440.0f * std::exp2 ((note - 69.0f) / 12.0f); }
float semitonesOf (float ratio) { return 12.0f * std::log2 (ratio); }

HarmonyVoice voiceIn (HarmonyMode mode, int key = 0, int scale = 0, int interval = 2, float glideSeconds = 0.02f)
{
    HarmonyVoice voice;
    voice.prepare (voiceRate);
    voice.setSettings ({ mode, key, scale, interval, glideSeconds });
    voice.reset();
    return voice;
}

// Runs the voice for a number of samples on one reading and returns the last sample.
HarmonyVoice::Sample hear (HarmonyVoice& voice, float hz, bool voiced, int samples)
{
    HarmonyVoice::Sample last;
    for (int i = 0; i < samples; ++i)
        last = voice.next (hz, voiced);
    return last;
}

void press (HarmonyVoice& voice, std::initializer_list<std::uint8_t> bytes)
{
    const std::vector<std::uint8_t> message (bytes);
    voice.handleMidi (message.data(), (int) message.size());
}

TEST (HarmonyVoiceInAScale, StartsOnTheIntervalFromTheTonicThenFollowsTheHeardNote)
{
    auto voice = voiceIn (HarmonyMode::scale);
    EXPECT_NEAR (semitonesOf (hear (voice, 0.0f, false, 1).ratio), 4.0f, 1.0e-4f) << "C to E before any note";

    hear (voice, hzOf (69), true, 10); // A4: a third above is C5, three semitones
    EXPECT_NEAR (semitonesOf (voice.next (hzOf (69), true).ratio), 3.5f, 0.06f) << "halfway through the 20 ms glide";
    EXPECT_NEAR (semitonesOf (hear (voice, hzOf (69), true, 20).ratio), 3.0f, 1.0e-4f);
    EXPECT_EQ (voice.getTrackedNote(), 69);

    EXPECT_NEAR (semitonesOf (hear (voice, 0.0f, false, 50).ratio), 3.0f, 1.0e-4f) << "unvoiced: the shift holds";
    EXPECT_EQ (voice.getTrackedNote(), -1);
}

TEST (HarmonyVoiceInAScale, ANoteSungOffItsPitchKeepsItsHarmonyUntilItIsNearerTheNext)
{
    auto voice = voiceIn (HarmonyMode::scale, 0, 0, 2, 0.0f);
    const struct
    {
        float sung;
        float shift;
    } steps[] { { 64.0f, 3.0f },   // E: G above
                { 64.6f, 3.0f },   // 60 cents sharp is still heard as E
                { 64.7f, 4.0f },   // 70 cents sharp is F: A above
                { 64.4f, 4.0f },   // and stays F on the way back
                { 63.8f, 3.0f } }; // until it is well inside E again
    for (const auto& step : steps)
        EXPECT_NEAR (semitonesOf (hear (voice, hzOf (step.sung), true, 5).ratio), step.shift, 1.0e-4f) << step.sung;
}

TEST (HarmonyVoiceFromTheKeyboard, PlaysTheLastHeldNoteOverTheTrackedPitch)
{
    auto voice = voiceIn (HarmonyMode::midi, 0, 0, 2, 0.0f);
    EXPECT_EQ (hear (voice, hzOf (57), true, 5).gain, 0.0f) << "no key held";

    press (voice, { 0x90, 64, 100 }); // E4 over A3: seven semitones up
    auto sample = hear (voice, hzOf (57), true, 5);
    EXPECT_NEAR (semitonesOf (sample.ratio), 7.0f, 1.0e-3f);
    EXPECT_EQ (sample.gain, 1.0f);

    press (voice, { 0x91, 67, 100 }); // G4 on another channel: the newest wins
    EXPECT_NEAR (semitonesOf (hear (voice, hzOf (57), true, 5).ratio), 10.0f, 1.0e-3f);
    press (voice, { 0xe0, 0x7f, 0x7f }); // bend fully up: two semitones
    EXPECT_NEAR (semitonesOf (hear (voice, hzOf (57), true, 5).ratio), 12.0f, 1.0e-2f);
    press (voice, { 0xe0, 0x00, 0x40 });
    press (voice, { 0x80, 67, 0 }); // G4 released: back to the E4 still held
    EXPECT_NEAR (semitonesOf (hear (voice, hzOf (57), true, 5).ratio), 7.0f, 1.0e-3f);

    EXPECT_NEAR (semitonesOf (hear (voice, 0.0f, false, 5).ratio), 7.0f, 1.0e-3f) << "unvoiced: the last pitch holds";

    press (voice, { 0x90, 88, 100 }); // E6 over A3: 31 semitones, moved by octaves to 7
    EXPECT_NEAR (semitonesOf (hear (voice, hzOf (57), true, 5).ratio), 7.0f, 1.0e-3f);

    press (voice, { 0x90, 88, 0 }); // a note on at velocity 0 is a release
    press (voice, { 0xb0, 123, 0 }); // all notes off
    EXPECT_EQ (hear (voice, hzOf (57), true, 5).gain, 0.0f);
}

TEST (HarmonyVoiceFromTheKeyboard, FadesOverTheGlideTimeAndStartsNewNotesInPlace)
{
    auto voice = voiceIn (HarmonyMode::midi, 0, 0, 2, 0.1f);
    hear (voice, hzOf (57), true, 5);
    press (voice, { 0x90, 69, 100 }); // A4 over A3
    EXPECT_NEAR (hear (voice, hzOf (57), true, 50).gain, 0.5f, 0.02f) << "half way in";
    EXPECT_NEAR (semitonesOf (voice.next (hzOf (57), true).ratio), 12.0f, 1.0e-3f) << "at its pitch from the start";
    hear (voice, hzOf (57), true, 60);
    press (voice, { 0x80, 69, 0 });
    EXPECT_NEAR (hear (voice, hzOf (57), true, 50).gain, 0.5f, 0.02f) << "half way out";
    EXPECT_EQ (hear (voice, hzOf (57), true, 60).gain, 0.0f);

    // Before anything has been heard there is nothing to shift from.
    auto fresh = voiceIn (HarmonyMode::midi);
    press (fresh, { 0x90, 69, 100 });
    EXPECT_EQ (hear (fresh, 0.0f, false, 5).ratio, 1.0f);
}
} // namespace
