#include "support/EngineFixtures.h"

#include <benchmark/benchmark.h>

namespace
{
void engineAtDefaults (benchmark::State& state)
{
    auto processor = orrelin::test::makeProcessor (48000.0, 512);
    auto audio = orrelin::test::makeSignal (2, 512, orrelin::test::noise (0.5f));
    juce::MidiBuffer midi;
    for (auto _ : state)
    {
        processor->processBlock (audio, midi);
        benchmark::DoNotOptimize (audio.getReadPointer (0));
    }
    state.SetItemsProcessed (state.iterations() * 512);
}
BENCHMARK (engineAtDefaults);
} // namespace
