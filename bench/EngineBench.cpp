// Cost per stereo frame of the whole engine and of each unit at 48 kHz, next to
// a reference pitch shifter doing an octave up on the same input.
#include "engine/DriftGenerator.h"
#include "engine/FeedbackTank.h"
#include "engine/InputStage.h"
#include "engine/PitchTracker.h"
#include "engine/SpliceShifter.h"
#include "support/EngineFixtures.h"
#include "BenchSettings.h"

#include <SoundTouch.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <functional>
#include <vector>

namespace
{
using namespace orrelin;
using namespace orrelin::test;

using orrelin::bench::blockSize;
using orrelin::bench::sampleRate;

// The first line gives frames per second. per_frame divides the same count by the elapsed time and
// inverts it, so it reads as seconds per stereo frame; each iteration here is 512 frames.
void reportFrames (benchmark::State& state, int framesPerIteration)
{
    state.SetItemsProcessed (state.iterations() * framesPerIteration);
    // Seconds per stereo frame, printed with an SI prefix ("25n" is 25 ns).
    state.counters["per_frame"] = benchmark::Counter ((double) state.iterations() * framesPerIteration,
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Each iteration restores the same half-amplitude noise block. This keeps every block's input the
// same rather than the previous block's output; the copy's cost falls inside the timing.
void engineWith (benchmark::State& state, const Settings& settings)
{
    auto processor = makeProcessor (sampleRate, blockSize, settings);
    const auto source = makeSignal (2, blockSize, noise (0.5f));
    auto audio = source;
    juce::MidiBuffer midi;
    for (auto _ : state)
    {
        // Passing true lets the copy reuse audio's existing storage, so no allocation happens in
        // the timed loop.
        audio.makeCopyOf (source, true);
        processor->processBlock (audio, midi);
        benchmark::DoNotOptimize (audio.getReadPointer (0));
    }
    reportFrames (state, blockSize);
}

BENCHMARK_CAPTURE (engineWith, defaults, Settings {});
BENCHMARK_CAPTURE (engineWith, octave_up_high_feedback, Settings { { "pitch_ratio", 2.0f }, { "feedback", 110.0f } });
// With cubic interpolation off and a zero splice window, the shifter's reads are linear.
BENCHMARK_CAPTURE (engineWith, linear_reads_zero_window,
                   Settings { { "interpolation_cubic", 0.0f }, { "splice_window_ms", 0.0f }, { "pitch_ratio", 1.5f } });
BENCHMARK_CAPTURE (engineWith, sync_on, Settings { { "master_clock_sync", 1.0f }, { "pitch_ratio", 0.75f } });
BENCHMARK_CAPTURE (engineWith, tape_drive_all_drifts,
                   Settings { { "sat_flavor", 2.0f }, { "drive", 80.0f }, { "drive_rand", 60.0f }, { "pitch_rand", 60.0f },
                              { "splice_span_rand", 60.0f }, { "delay1_rand", 60.0f }, { "delay2_rand", 60.0f },
                              { "feedback_rand", 60.0f }, { "fb_damp_rand", 60.0f } });
// Harmony against defaults: the tracker's analysis and the voice on every sample.
BENCHMARK_CAPTURE (engineWith, harmony_in_a_scale, Settings { { "harmony_mode", 1.0f } });
// Harmony mode 2 takes its notes from MIDI. The MIDI buffer stays empty, so this measures that
// mode with no notes arriving.
BENCHMARK_CAPTURE (engineWith, harmony_from_the_keyboard, Settings { { "harmony_mode", 2.0f } });

// Reference cost for the same work: SoundTouch shifting the same noise up 12 semitones, with
// stereo interleaved as SoundTouch expects.
void referenceOctaveUp (benchmark::State& state)
{
    soundtouch::SoundTouch shifter;
    shifter.setSampleRate ((unsigned) sampleRate);
    shifter.setChannels (2);
    shifter.setPitchSemiTones (12);

    const auto source = makeSignal (2, blockSize, noise (0.5f));
    // Frames are stored left then right, so frame i, channel c sits at i*2+c; frame 3's right
    // sample is at index 7.
    std::vector<float> interleaved ((size_t) blockSize * 2), received ((size_t) blockSize * 2);
    for (int i = 0; i < blockSize; ++i)
        for (int channel = 0; channel < 2; ++channel)
            interleaved[(size_t) (i * 2 + channel)] = source.getSample (channel, i);

    for (auto _ : state)
    {
        shifter.putSamples (interleaved.data(), (unsigned) blockSize);
        // Drains everything the shifter has ready, so output keeps pace with input and its
        // internal buffer does not keep growing. Until its latency has filled, early iterations
        // may receive nothing.
        while (shifter.receiveSamples (received.data(), (unsigned) blockSize) > 0)
            benchmark::DoNotOptimize (received.data());
    }
    reportFrames (state, blockSize);
}
BENCHMARK (referenceOctaveUp);

// Feeds the step one stereo sample at a time from a fixed noise block. Each result goes through
// DoNotOptimize so that no call can be dropped.
template <typename Step>
void unitLoop (benchmark::State& state, Step&& step)
{
    const auto source = makeSignal (2, blockSize, noise (0.5f));
    for (auto _ : state)
        for (int i = 0; i < blockSize; ++i)
            benchmark::DoNotOptimize (step (source.getSample (0, i), source.getSample (1, i)));
    reportFrames (state, blockSize);
}

void unitDriftGenerators (benchmark::State& state)
{
    // The engine runs thirteen of them per frame.
    std::vector<DriftGenerator> drifts (13);
    for (auto& d : drifts)
    {
        d.seed (7);
        d.setRate (0.5f, (float) sampleRate);
    }
    // The sum ties every generator's next() to the returned value.
    unitLoop (state, [&] (float, float) {
        float sum = 0.0f;
        for (auto& d : drifts)
            sum += d.next();
        return sum;
    });
}
BENCHMARK (unitDriftGenerators);

void unitInputStage (benchmark::State& state)
{
    InputStage stage;
    stage.prepare ((float) sampleRate);
    // Only the left wet output is returned; that is enough to keep the whole call.
    unitLoop (state, [&] (float l, float r) { return stage.process (l, r, 0.0f, 0.0f, 1.0f, 0.3f, 1, true, 0.5f).wetLeft; });
}
BENCHMARK (unitInputStage);

void unitSpliceShifters (benchmark::State& state)
{
    StereoSpliceShifter shifters;
    shifters.prepare ((float) sampleRate, dsp::lanes (0.25f, 0.5f), 1, 2);
    unitLoop (state, [&] (float l, float r) {
        // splat gives both lanes the same value, 2.0. Summing the two outputs keeps each lane's
        // work live.
        const dsp::Lanes shifted = shifters.process (dsp::lanes (l, r), dsp::splat (2.0f), 0.075f, 0.025f, true);
        return shifted[0] + shifted[1];
    });
}
BENCHMARK (unitSpliceShifters);

void unitFeedbackTank (benchmark::State& state)
{
    FeedbackTank tank;
    tank.prepare ((float) sampleRate);
    unitLoop (state, [&] (float l, float r) {
        return tank.process (l, r, 0.085f, 0.175f, 0.5f, 8500.0f, true, false, 0.0f, 0.0f, true).left;
    });
}
BENCHMARK (unitFeedbackTank);

// The pitch tracker alone on a second of stereo input, a block at a time: most
// of its work comes once per 2.7 ms hop, so the input must move on.
void unitPitchTracker (benchmark::State& state, const std::function<float (int, int)>& signal)
{
    // 94 blocks is 48128 samples, just over a second at 48 kHz. Because the length is a whole
    // number of blocks, offset runs 0, 512, …, 47616, then wraps to 0, and every read stays in
    // range.
    const int length = 94 * blockSize;
    const auto source = makeSignal (2, length, signal);
    PitchTracker tracker;
    tracker.prepare (sampleRate);
    int offset = 0;
    for (auto _ : state)
    {
        tracker.process (source.getReadPointer (0, offset), source.getReadPointer (1, offset), blockSize);
        benchmark::DoNotOptimize (tracker.getFrequency());
        offset = (offset + blockSize) % length;
    }
    reportFrames (state, blockSize);
}

// Twelve harmonics of 196 Hz falling as 1/k, a little quieter on the right.
float harmonicTone (int channel, int index)
{
    double sum = 0.0;
    for (int k = 1; k <= 12; ++k)
        sum += std::sin (2.0 * 3.14159265358979323846 * 196.0 * k * index / sampleRate) / k;
    // The 1/k weights sum to about 3.10 over twelve harmonics. That bounds the left channel near
    // 0.93 and the right near 0.74, below clipping.
    return (float) ((channel == 0 ? 0.3 : 0.24) * sum);
}

BENCHMARK_CAPTURE (unitPitchTracker, harmonic_tone, harmonicTone);
// Noise gives the tracker no steady pitch to find; this sets its cost against the harmonic tone.
BENCHMARK_CAPTURE (unitPitchTracker, noise, noise (0.5f));
} // namespace
