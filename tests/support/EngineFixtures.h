#pragma once

#include "processor/OrrelinAudioProcessor.h"

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace orrelin::test
{
using Settings = std::vector<std::pair<const char*, float>>;

// Sets a parameter to a plain value the way a host or a program would.
void setPlain (OrrelinAudioProcessor& processor, const char* id, float plainValue);
void applySettings (OrrelinAudioProcessor& processor, const Settings& settings);

std::unique_ptr<OrrelinAudioProcessor> makeProcessor (double sampleRate, int blockSize, const Settings& settings = {});

// A stereo buffer of n samples whose channels are filled by f(channel, index).
juce::AudioBuffer<float> makeSignal (int numChannels, int numSamples, const std::function<float (int, int)>& f);

// Runs `audio` through the processor in consecutive blocks of `blockSize`, in place.
void processInBlocks (OrrelinAudioProcessor& processor, juce::AudioBuffer<float>& audio, int blockSize);

// Same for a bare engine reading the processor's parameters.
void processInBlocks (HarmonizerEngine& engine, juce::AudioProcessorValueTreeState& parameters,
                      juce::AudioBuffer<float>& audio, int blockSize, double bpm = 120.0);

// Deterministic white noise in [-amplitude, amplitude).
std::function<float (int, int)> noise (float amplitude, std::uint64_t seed = 1);

bool isSubnormal (float x);

// Same shape and the same bits in every sample.
bool bitIdentical (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b);
} // namespace orrelin::test
