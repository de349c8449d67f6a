/*
 * Drives the processor and its engine directly in tests. It sets parameters by plain value, builds
 * a prepared processor, generates signals, feeds audio in fixed-size blocks and compares results
 * bit for bit. makeProcessor applies the settings before prepareToPlay. Both processInBlocks
 * overloads share one block loop that hands each callee views into the caller's own buffer.
 */
#include "support/EngineFixtures.h"

#include <cmath>
#include <cstring>
#include <random>
#include <stdexcept>

namespace orrelin::test
{
void setPlain (OrrelinAudioProcessor& processor, const char* id, float plainValue)
{
    auto* parameter = processor.apvts.getParameter (id);
    if (parameter == nullptr)
        throw std::invalid_argument (std::string ("no parameter ") + id);
    // The plain value is mapped through the parameter's own range to 0..1 before it is set. An
    // unknown id throws rather than being skipped.
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
}

void applySettings (OrrelinAudioProcessor& processor, const Settings& settings)
{
    for (const auto& [id, value] : settings)
        setPlain (processor, id, value);
}

std::unique_ptr<OrrelinAudioProcessor> makeProcessor (double sampleRate, int blockSize, const Settings& settings)
{
    auto processor = std::make_unique<OrrelinAudioProcessor>();
    applySettings (*processor, settings);
    // Settings go in before preparation, so prepareToPlay already sees them.
    processor->setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor->prepareToPlay (sampleRate, blockSize);
    return processor;
}

juce::AudioBuffer<float> makeSignal (int numChannels, int numSamples, const std::function<float (int, int)>& f)
{
    juce::AudioBuffer<float> buffer (numChannels, numSamples);
    for (int channel = 0; channel < numChannels; ++channel)
        for (int i = 0; i < numSamples; ++i)
            buffer.setSample (channel, i, f (channel, i));
    return buffer;
}

template <typename ProcessBlock>
static void forEachBlock (juce::AudioBuffer<float>& audio, int blockSize, ProcessBlock&& processBlock)
{
    for (int start = 0; start < audio.getNumSamples(); start += blockSize)
    {
        const int length = std::min (blockSize, audio.getNumSamples() - start);
        // The view wraps the caller's channel pointers at an offset without copying, so processing
        // writes straight into `audio`. For example, 1000 samples in blocks of 256 run as 256,
        // 256, 256 and 232.
        juce::AudioBuffer<float> view (audio.getArrayOfWritePointers(), audio.getNumChannels(), start, length);
        processBlock (view);
    }
}

void processInBlocks (OrrelinAudioProcessor& processor, juce::AudioBuffer<float>& audio, int blockSize)
{
    juce::MidiBuffer midi;
    forEachBlock (audio, blockSize, [&] (juce::AudioBuffer<float>& block) { processor.processBlock (block, midi); });
}

void processInBlocks (HarmonizerEngine& engine, juce::AudioProcessorValueTreeState& parameters,
                      juce::AudioBuffer<float>& audio, int blockSize, double bpm)
{
    forEachBlock (audio, blockSize, [&] (juce::AudioBuffer<float>& block) { engine.process (block, parameters, bpm); });
}

std::function<float (int, int)> noise (float amplitude, std::uint64_t seed)
{
    // The generator sits behind a shared_ptr, so all copies of the returned function draw from one
    // stream. Values come in call order, not by the (channel, index) passed in.
    auto generator = std::make_shared<std::mt19937_64> (seed);
    return [generator, amplitude] (int, int) {
        std::uniform_real_distribution<float> uniform (-amplitude, amplitude);
        return uniform (*generator);
    };
}

bool isSubnormal (float x) { return std::fpclassify (x) == FP_SUBNORMAL; }

bool bitIdentical (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
        return false;
    for (int channel = 0; channel < a.getNumChannels(); ++channel)
        if (std::memcmp (a.getReadPointer (channel), b.getReadPointer (channel), sizeof (float) * (size_t) a.getNumSamples()) != 0)
            return false;
    return true;
}
} // namespace orrelin::test
