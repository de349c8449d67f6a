// Long runs, one iteration each; select them with --benchmark_filter=soak or
// --benchmark_filter=silence.
//
// soak: ten minutes of 48 kHz audio at feedback 120 %, a random program every
// second (feedback put back to 120 % after it) and random automation on every
// block. It fails (an error in the report) when any output sample is not finite
// or exceeds 1 in magnitude, when the resident memory grows after the first
// minute, or when the median CPU time per block of the last minute exceeds
// that of the first by more than a quarter.
//
// silence: the CPU time per block of a silent tail after loud input against that
// of the loud input itself; numbers that decay towards zero must not make the
// silence slower.

#include "ProcessMeasures.h"
#include "support/EngineFixtures.h"
#include "BenchSettings.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace
{
using namespace orrelin;
using namespace orrelin::test;
using namespace orrelin::bench;

using orrelin::bench::blockSize;
using orrelin::bench::sampleRate;

// Plucked notes over a bed of noise for four seconds, then a second of silence,
// so that both the held sound and the tails are exercised.
void fillMaterial (juce::AudioBuffer<float>& block, long long startSample, std::mt19937& random)
{
    std::uniform_real_distribution<float> noise (-0.1f, 0.1f);
    for (int i = 0; i < block.getNumSamples(); ++i)
    {
        const double t = (double) (startSample + i) / sampleRate;
        const bool silent = std::fmod (t, 5.0) >= 4.0;
        const double envelope = std::exp (-5.0 * std::fmod (t, 0.5));
        const double tone = envelope * (0.45 * std::sin (2.0 * M_PI * 220.0 * t) + 0.25 * std::sin (2.0 * M_PI * 331.0 * t));
        for (int channel = 0; channel < block.getNumChannels(); ++channel)
            block.setSample (channel, i, silent ? 0.0f : (float) tone + noise (random));
    }
}

double median (std::vector<double> values)
{
    if (values.empty())
        return 0.0;
    std::nth_element (values.begin(), values.begin() + (long) values.size() / 2, values.end());
    return values[values.size() / 2];
}

void soak (benchmark::State& state)
{
    constexpr int minutes = 10;
    constexpr long long blocksPerMinute = (long long) (60.0 * sampleRate) / blockSize;
    constexpr long long totalBlocks = minutes * blocksPerMinute;

    for (auto _ : state)
    {
        auto processor = makeProcessor (sampleRate, blockSize, { { "feedback", 120.0f } });
        const auto& parameters = processor->getParameters();
        auto* feedback = processor->apvts.getParameter ("feedback");
        std::mt19937 random (2024);
        std::uniform_real_distribution<float> unit (0.0f, 1.0f);
        std::uniform_int_distribution<int> anyParameter (0, parameters.size() - 1);
        std::uniform_int_distribution<int> anyProgram (0, processor->getNumPrograms() - 1);

        juce::AudioBuffer<float> block (2, blockSize);
        juce::MidiBuffer midi;
        // Filled in up front, so that the measurement itself does not grow the process
        // (a vector's pages count only once they are written).
        std::vector<double> firstMinute ((size_t) blocksPerMinute), lastMinute ((size_t) blocksPerMinute);
        long long badSamples = 0;
        float largest = 0.0f;
        long rssAfterFirstMinute = 0, rssLargestLater = 0;
        long long nextProgramAt = 0;

        for (long long b = 0; b < totalBlocks; ++b)
        {
            const long long start = b * blockSize;
            if (start >= nextProgramAt)
            {
                processor->setCurrentProgram (anyProgram (random));
                feedback->setValueNotifyingHost (feedback->convertTo0to1 (120.0f));
                nextProgramAt += (long long) sampleRate;
            }
            for (int n = 0; n < 3; ++n)
                if (auto* parameter = parameters[anyParameter (random)]; parameter != feedback)
                    parameter->setValueNotifyingHost (unit (random));

            fillMaterial (block, start, random);
            const double before = threadSeconds();
            processor->processBlock (block, midi);
            const double spent = threadSeconds() - before;

            if (b < blocksPerMinute)
                firstMinute[(size_t) b] = spent;
            else if (b >= totalBlocks - blocksPerMinute)
                lastMinute[(size_t) (b - (totalBlocks - blocksPerMinute))] = spent;

            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < blockSize; ++i)
                {
                    const float y = block.getSample (channel, i);
                    if (! std::isfinite (y))
                        ++badSamples;
                    else
                        largest = std::max (largest, std::abs (y));
                }

            if (b == blocksPerMinute - 1)
                rssAfterFirstMinute = residentBytes();
            else if ((b + 1) % blocksPerMinute == 0)
                rssLargestLater = std::max (rssLargestLater, residentBytes());
        }

        const double firstMedian = median (firstMinute);
        const double lastMedian = median (lastMinute);
        const long growth = rssLargestLater - rssAfterFirstMinute;
        state.counters["audio_minutes"] = minutes;
        state.counters["non_finite_samples"] = (double) badSamples;
        state.counters["max_abs_output"] = largest;
        state.counters["first_minute_us_per_block"] = 1.0e6 * firstMedian;
        state.counters["last_minute_us_per_block"] = 1.0e6 * lastMedian;
        state.counters["block_time_last_over_first"] = lastMedian / firstMedian;
        state.counters["rss_after_first_minute_MiB"] = (double) rssAfterFirstMinute / (1 << 20);
        state.counters["rss_growth_after_first_minute_KiB"] = (double) growth / 1024.0;

        std::string failures;
        if (badSamples > 0)
            failures += " non-finite output;";
        if (largest > 1.0f)
            failures += " output beyond 1;";
        if (lastMedian > 1.25 * firstMedian)
            failures += " blocks got slower;";
        // A page or two of slack for the allocator's own bookkeeping.
        if (growth > 64 * 1024)
            failures += " memory grew;";
        if (! failures.empty())
            state.SkipWithError (("soak failed:" + failures).c_str());
    }
}
BENCHMARK (soak)->Iterations (1)->Unit (benchmark::kSecond);

// Loud noise through a long feedback tail, then silence until the tail has
// decayed far below anything audible: the CPU time per block of each part.
void silence (benchmark::State& state)
{
    constexpr int loudBlocks = (int) (2.0 * sampleRate) / blockSize;
    constexpr int tailBlocks = (int) (60.0 * sampleRate) / blockSize;
    double loudSeconds = 0.0, tailSeconds = 0.0, lateTailSeconds = 0.0;
    long long loudCount = 0, tailCount = 0, lateTailCount = 0, subnormals = 0;
    float lateTailPeak = 0.0f;

    for (auto _ : state)
    {
        auto processor = makeProcessor (sampleRate, blockSize,
                                        { { "feedback", 95.0f }, { "dry_wet", 100.0f }, { "pitch_ratio", 1.5f },
                                          { "fb_damp_hz", 12000.0f } });
        juce::AudioBuffer<float> block (2, blockSize);
        juce::MidiBuffer midi;
        std::mt19937 random (3);
        std::uniform_real_distribution<float> noise (-0.9f, 0.9f);

        for (int b = 0; b < loudBlocks + tailBlocks; ++b)
        {
            const bool loud = b < loudBlocks;
            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < blockSize; ++i)
                    block.setSample (channel, i, loud ? noise (random) : 0.0f);

            const double before = threadSeconds();
            processor->processBlock (block, midi);
            const double spent = threadSeconds() - before;

            if (loud)
            {
                loudSeconds += spent;
                ++loudCount;
            }
            else
            {
                tailSeconds += spent;
                ++tailCount;
                if (b >= loudBlocks + tailBlocks / 2)
                {
                    lateTailSeconds += spent;
                    ++lateTailCount;
                    lateTailPeak = std::max (lateTailPeak, block.getMagnitude (0, blockSize));
                }
            }
            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < blockSize; ++i)
                    subnormals += isSubnormal (block.getSample (channel, i)) ? 1 : 0;
        }
    }

    const double loudPerBlock = loudSeconds / (double) loudCount;
    state.counters["signal_us_per_block"] = 1.0e6 * loudPerBlock;
    state.counters["tail_us_per_block"] = 1.0e6 * tailSeconds / (double) tailCount;
    state.counters["late_tail_us_per_block"] = 1.0e6 * lateTailSeconds / (double) lateTailCount;
    state.counters["tail_over_signal"] = (tailSeconds / (double) tailCount) / loudPerBlock;
    state.counters["late_tail_over_signal"] = (lateTailSeconds / (double) lateTailCount) / loudPerBlock;
    state.counters["subnormal_outputs"] = (double) subnormals;
    // How far the tail had decayed: the late half must still be ringing, or
    // it measured plain zeros rather than numbers on their way to zero.
    state.counters["late_tail_peak_dBFS"] = lateTailPeak > 0.0f ? 20.0 * std::log10 (lateTailPeak) : -1000.0;
}
BENCHMARK (silence)->Iterations (3)->Unit (benchmark::kMillisecond);
} // namespace
