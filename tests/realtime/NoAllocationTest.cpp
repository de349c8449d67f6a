// Counts every global operator new while audio is processed: the audio path
// must not allocate, whatever the settings.
#include "engine/PitchTracker.h"
#include "support/EngineFixtures.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>

namespace
{
std::atomic<bool> counting { false };
std::atomic<long> allocations { 0 };
std::atomic<long long> allocatedBytes { 0 };

void* allocate (std::size_t size)
{
    // Every call made while counting is on is tallied, on any thread; relaxed order is enough
    // because only the totals are read.
    if (counting.load (std::memory_order_relaxed))
    {
        allocations.fetch_add (1, std::memory_order_relaxed);
        allocatedBytes.fetch_add ((long long) size, std::memory_order_relaxed);
    }
    // malloc(0) may return null, which would look like failure, so a zero-byte request asks for
    // one byte instead.
    if (void* p = std::malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}
} // namespace

// Replacing the global operators routes every plain and array new in the test program, JUCE's
// included, through the counter.
void* operator new (std::size_t size) { return allocate (size); }
void* operator new[] (std::size_t size) { return allocate (size); }
// The nothrow forms turn the bad_alloc into nullptr, as these overloads must.
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    try { return allocate (size); } catch (...) { return nullptr; }
}
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    try { return allocate (size); } catch (...) { return nullptr; }
}
// Each replaced new takes its memory from malloc, so every delete form, sized or not, hands it
// back with free.
void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }

namespace
{
using namespace orrelin::test;

// Each row switches on a different set of branches of the chain.
const Settings branchCases[] {
    { { "master_clock_sync", 1 }, { "sat_flavor", 0 }, { "env_mod_dest", 0 }, { "env_to_mod", 50 }, { "interpolation_cubic", 1 } },
    { { "sat_flavor", 1 }, { "env_mod_dest", 1 }, { "env_to_mod", -80 }, { "interpolation_cubic", 0 }, { "fb_cross_x", 0 } },
    { { "sat_flavor", 2 }, { "env_mod_dest", 2 }, { "env_to_mod", 100 }, { "fb_breathe_on", 1 }, { "fb_breathe_depth", 100 } },
    { { "drive", 0 }, { "semitone_snap", 1 }, { "pitch_ratio", 2 }, { "splice_window_ms", 0 }, { "feedback", 120 } },
    { { "drive_rand", 100 }, { "pitch_rand", -100 }, { "splice_span_rand", 100 }, { "delay1_rand", 100 },
      { "delay2_rand", -100 }, { "feedback_rand", 100 }, { "fb_damp_rand", 100 }, { "drift_speed", 2 }, { "fm_depth", 15 } },
    { { "harmony_mode", 1 }, { "harmony_key", 9 }, { "harmony_scale", 11 }, { "harmony_interval", -7 }, { "harmony_glide_ms", 0 } },
    { { "harmony_mode", 2 }, { "harmony_glide_ms", 250 } },
};

// Note on at sample 17, pitch wheel at 200 and note off at 300 in every block. For block 3 that is
// note 63 on, wheel value 2991 and note 68 off; % 16384 keeps the wheel within its 14-bit range.
void playKeys (juce::MidiBuffer& midi, int block)
{
    midi.addEvent (juce::MidiMessage::noteOn (1, 60 + block % 12, 0.7f), 17);
    midi.addEvent (juce::MidiMessage::pitchWheel (1, (block * 997) % 16384), 200);
    midi.addEvent (juce::MidiMessage::noteOff (1, 60 + (block + 5) % 12), 300);
}

TEST (AudioThread, ProcessingAllocatesNothing)
{
    auto processor = makeProcessor (48000.0, 512);
    auto audio = makeSignal (2, 512, noise (0.7f));
    juce::AudioBuffer<float> mono (1, 512), empty (2, 0);
    juce::MidiBuffer midi;
    playKeys (midi, 0); // the buffer's room for a block's keys, made before counting
    midi.clear();

    for (const auto& settings : branchCases)
    {
        applySettings (*processor, settings); // message-thread work, not counted

        // The count restarts for each settings row, so a failure points at that row.
        allocations = 0;
        counting = true;
        for (int block = 0; block < 200; ++block)
        {
            // Keys pressed and released in the block, which the harmony plays at their samples.
            playKeys (midi, block);
            // Stereo, mono and zero-length buffers each pass through processing with the same
            // keys.
            processor->processBlock (audio, midi);
            processor->processBlock (mono, midi);
            processor->processBlock (empty, midi);
        }
        counting = false;
        EXPECT_EQ (allocations.load(), 0);
    }
}

// The pitch tracker on a tone (every hop finds and refines a period) and on
// noise (it finds none), in blocks from 1 to 4096 samples.
TEST (AudioThread, PitchTrackingAllocatesNothing)
{
    // 0.0431 radians per sample at 48 kHz is about 329 Hz, a period of about 146 samples.
    const auto tone = makeSignal (2, 4096, [] (int, int i) { return 0.3f * std::sin (0.0431f * (float) i); });
    const auto hiss = makeSignal (2, 4096, noise (0.7f));
    orrelin::PitchTracker tracker;
    tracker.prepare (48000.0);

    allocations = 0;
    counting = true;
    // The tone comes back after the noise, so ending voiced shows the tracker found the pitch
    // again.
    for (const auto* audio : { &tone, &hiss, &tone })
        for (int blockSize : { 1, 31, 512, 4096 })
            for (int start = 0; start + blockSize <= audio->getNumSamples(); start += blockSize)
                tracker.process (audio->getReadPointer (0, start), audio->getReadPointer (1, start), blockSize);
    counting = false;
    EXPECT_EQ (allocations.load(), 0);
    EXPECT_TRUE (tracker.isVoiced()) << "the tone must have been tracked";
}

TEST (AudioThread, TheCounterSeesAllocations)
{
    allocations = 0;
    counting = true;
    auto* probe = new juce::AudioBuffer<float> (2, 64);
    // Counting stops before delete; only the allocation is being tested.
    counting = false;
    delete probe;
    EXPECT_GT (allocations.load(), 0) << "otherwise the test above proves nothing";
}

// What prepare() asks for at a rate, in bytes.
long long bytesToPrepareAt (double sampleRate)
{
    // The engine is built before counting starts, so only what prepare asks for is measured.
    orrelin::HarmonizerEngine engine;
    allocatedBytes = 0;
    counting = true;
    engine.prepare (sampleRate);
    counting = false;
    return allocatedBytes.load();
}

TEST (EngineMemory, StaysBoundedWhateverRateTheHostReports)
{
    const auto atHighest = bytesToPrepareAt (768000.0);
    EXPECT_GT (bytesToPrepareAt (48000.0), 0) << "otherwise the bound proves nothing";
    // 64ll << 20 bytes is 64 MiB, the ceiling at the highest rate the plug-in takes.
    EXPECT_LT (atHighest, 64ll << 20);
    for (const double absurd : { 1.0e6, 2147483647.0, 1.0e300 })
        EXPECT_LE (bytesToPrepareAt (absurd), atHighest) << absurd;
}
} // namespace
