// The editor's drawing cost and the memory each plug-in instance takes.
//
// editorFrame: one frame of the editor's timer, 30 a second, at the default and the
// largest size: the tick moves what moves with the clock (the routing box's breathing,
// the wandering halo dots), and what the editor then asks to have repainted is painted,
// headless, as the window's peer paints it: clipped to those areas, into a picture the
// window keeps. The time per frame is its share of a core. editorTickAndFrame adds a
// block of audio between frames, so the meters, readouts and splice monitor have
// something new to draw as well. editorFullRepaint marks the whole editor first: every
// part drawn afresh over a copy of the kept backdrop (fill, title, legend, section
// frames, the splice monitor's and routing widget's frames, the controls' captions), as
// for a repaint of the whole window at one size. The first frame after the window opens
// or is resized also draws that backdrop once.
//
// memoryPerInstance: resident memory per prepared processor and per editor
// painted once, from the growth of the process over several of each; an editor keeps
// its backdrop, packed.

#include "ProcessMeasures.h"
#include "editor/OrrelinAudioProcessorEditor.h"
#include "support/EngineFixtures.h"
#include "support/WindowStandIn.h"
#include "BenchSettings.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{
using namespace orrelin;
using namespace orrelin::test;
using namespace orrelin::bench;

using orrelin::bench::blockSize;
using orrelin::bench::sampleRate;

void ensureJuceGui()
{
    // Never destroyed: JUCE's singletons must outlive every benchmark, and
    // tearing them down among other static objects at exit corrupts the heap.
    [[maybe_unused]] static auto* juce = new juce::ScopedJuceInitialiser_GUI();
}

// A plucked A3 with a fifth, retriggered every half second.
void fillPhrase (juce::AudioBuffer<float>& block, long long startSample)
{
    for (int i = 0; i < block.getNumSamples(); ++i)
    {
        const double t = (double) (startSample + i) / sampleRate;
        const double x = std::exp (-6.0 * std::fmod (t, 0.5))
                         * (0.35 * std::sin (2.0 * M_PI * 220.0 * t) + 0.2 * std::sin (2.0 * M_PI * 330.0 * t));
        for (int channel = 0; channel < block.getNumChannels(); ++channel)
            block.setSample (channel, i, (float) x);
    }
}

// A processor playing a lively program, its editor open at the given size.
struct OpenEditor
{
    OpenEditor (int width, int height)
    {
        ensureJuceGui();
        processor = makeProcessor (sampleRate, blockSize);
        processor->setCurrentProgram (2);
        editor.reset (processor->createEditor());
        editor->setSize (width, height);
        for (int b = 0; b < 200; ++b)
            playBlock();
        tick();
    }

    void playBlock()
    {
        fillPhrase (block, played);
        processor->processBlock (block, midi);
        played += blockSize;
    }

    void tick() { dynamic_cast<juce::Timer&> (*editor).timerCallback(); }

    std::unique_ptr<OrrelinAudioProcessor> processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    juce::AudioBuffer<float> block { 2, blockSize };
    juce::MidiBuffer midi;
    long long played = 0;
};

void reportEditorFrames (benchmark::State& state)
{
    // Seconds per frame, printed with an SI prefix ("4.2m" is 4.2 ms).
    state.counters["per_frame"] = benchmark::Counter ((double) state.iterations(),
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void editorFrame (benchmark::State& state)
{
    OpenEditor open ((int) state.range (0), (int) state.range (1));
    WindowStandIn window (*open.editor);
    window.paintFrame();
    for (auto _ : state)
    {
        open.tick();
        benchmark::DoNotOptimize (window.paintFrame().getPixelAt (0, 0));
    }
    reportEditorFrames (state);
}
BENCHMARK (editorFrame)->Args ({ 1020, 500 })->Args ({ 1280, 580 })->Args ({ 1920, 960 })->Unit (benchmark::kMillisecond);

void editorFullRepaint (benchmark::State& state)
{
    OpenEditor open ((int) state.range (0), (int) state.range (1));
    WindowStandIn window (*open.editor);
    window.paintFrame();
    for (auto _ : state)
    {
        for (auto* child : open.editor->getChildren())
            child->repaint();
        benchmark::DoNotOptimize (window.paintFrame().getPixelAt (0, 0));
    }
    reportEditorFrames (state);
}
BENCHMARK (editorFullRepaint)->Args ({ 1280, 580 })->Args ({ 1920, 960 })->Unit (benchmark::kMillisecond);

void editorTickAndFrame (benchmark::State& state)
{
    OpenEditor open ((int) state.range (0), (int) state.range (1));
    WindowStandIn window (*open.editor);
    window.paintFrame();
    for (auto _ : state)
    {
        state.PauseTiming();
        open.playBlock();
        state.ResumeTiming();
        open.tick();
        benchmark::DoNotOptimize (window.paintFrame().getPixelAt (0, 0));
    }
    reportEditorFrames (state);
}
BENCHMARK (editorTickAndFrame)->Args ({ 1020, 500 })->Args ({ 1280, 580 })->Args ({ 1920, 960 })->Unit (benchmark::kMillisecond);

void memoryPerInstance (benchmark::State& state)
{
    constexpr int instances = 8;
    ensureJuceGui();
    for (auto _ : state)
    {
        std::vector<std::unique_ptr<OrrelinAudioProcessor>> processors;
        std::vector<std::unique_ptr<juce::AudioProcessorEditor>> editors;
        juce::Image frame (juce::Image::ARGB, 1280, 580, true);
        // What every instance shares (typefaces, glyph caches, the factory
        // programs) is made by this first one and not counted.
        const OpenEditor first (1280, 580);
        {
            juce::Graphics g (frame);
            first.editor->paintEntireComponent (g, true);
        }

        const long atStart = residentBytes();
        for (int i = 0; i < instances; ++i)
        {
            processors.push_back (makeProcessor (sampleRate, blockSize));
            juce::AudioBuffer<float> audio (2, blockSize);
            fillPhrase (audio, 0);
            juce::MidiBuffer midi;
            processors.back()->processBlock (audio, midi);
        }
        const long withProcessors = residentBytes();
        for (auto& processor : processors)
        {
            editors.emplace_back (processor->createEditor());
            juce::Graphics g (frame);
            editors.back()->paintEntireComponent (g, true);
        }
        const long withEditors = residentBytes();

        state.counters["processor_MiB"] = (double) (withProcessors - atStart) / instances / (1 << 20);
        state.counters["editor_MiB"] = (double) (withEditors - withProcessors) / instances / (1 << 20);
        state.counters["instance_with_editor_MiB"] = (double) (withEditors - atStart) / instances / (1 << 20);
    }
}
BENCHMARK (memoryPerInstance)->Iterations (1)->Unit (benchmark::kMillisecond);
} // namespace
