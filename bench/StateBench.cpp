// The cost of a hostile state block at the size limit: one load and one save of
// a block just under maxStateBytes whose root carries distinct attributes, or one
// attribute repeated, or whose parameter carries distinct attributes. Each case
// must take under 100 ms on the project's machines (two cores shared with other
// work); it reports an error when it does not.

#include "processor/OrrelinAudioProcessor.h"
#include "processor/StatePersistence.h"

#include <benchmark/benchmark.h>

#include <string>

namespace
{
using namespace orrelin;

constexpr double longestLoadAndSaveSeconds = 0.1;

// ` a0="0" a1="0" ...`, or ` a="0"` repeated, up to `bytes` bytes.
std::string attributesFilling (std::size_t bytes, bool distinct)
{
    std::string attributes;
    for (int i = 0;; ++i)
    {
        const auto next = " a" + (distinct ? std::to_string (i) : std::string()) + "=\"0\"";
        if (attributes.size() + next.size() > bytes)
            return attributes;
        attributes += next;
    }
}

juce::MemoryBlock blockOfText (const std::string& text)
{
    juce::MemoryOutputStream out;
    out.writeInt (0x21324356);
    out.writeInt ((int) text.size() + 1);
    out.write (text.data(), text.size());
    out.writeByte (0);
    return out.getMemoryBlock();
}

// Room for the rest of the text and the block's header.
constexpr std::size_t attributeBytes = (std::size_t) maxStateBytes - 200;

juce::MemoryBlock hostileBlock (int shape)
{
    const auto attributes = attributesFilling (attributeBytes, shape != 1);
    if (shape == 2)
        return blockOfText ("<TV_QX7_PARAMETERS currentProgram=\"2\"><PARAM id=\"drive\" value=\"33\"" + attributes
                            + "/></TV_QX7_PARAMETERS>");
    return blockOfText ("<TV_QX7_PARAMETERS" + attributes + "><PARAM id=\"drive\" value=\"33\"/></TV_QX7_PARAMETERS>");
}

void loadAndSaveHostileBlock (benchmark::State& state)
{
    const auto block = hostileBlock ((int) state.range (0));
    OrrelinAudioProcessor processor;
    const auto start = juce::Time::getMillisecondCounterHiRes();
    for (auto _ : state)
    {
        processor.setStateInformation (block.getData(), (int) block.getSize());
        juce::MemoryBlock saved;
        processor.getStateInformation (saved);
        benchmark::DoNotOptimize (saved.getData());
    }
    const auto meanSeconds = (juce::Time::getMillisecondCounterHiRes() - start) / 1000.0 / (double) state.iterations();
    state.counters["block_bytes"] = (double) block.getSize();
    if (meanSeconds > longestLoadAndSaveSeconds)
        state.SkipWithError ("a load and save took longer than 100 ms");
}
} // namespace

// 0: distinct root attributes, 1: one root attribute repeated, 2: distinct attributes on a parameter.
BENCHMARK (loadAndSaveHostileBlock)->DenseRange (0, 2)->Unit (benchmark::kMillisecond);
