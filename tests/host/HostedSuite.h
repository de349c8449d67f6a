#pragma once

// What the validator-style host tests share: a fixture that finds the built
// bundle of one format, and checks on the audio a host gets back.

#include "HostedPlugin.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <string>

namespace orrelin::test
{
class HostedFormat : public ::testing::TestWithParam<PluginFormat>
{
protected:
    void SetUp() override
    {
        host = std::make_unique<PluginHost> (GetParam());
        ASSERT_EQ (host->description().name, "Orrelin")
            << "the " << nameOf (GetParam()) << " bundle was not found in the build tree";
    }

    // Prepared for realtime use at the given rate and largest block.
    std::unique_ptr<juce::AudioPluginInstance> preparedInstance (double sampleRate, int blockSize) const
    {
        juce::String error;
        auto instance = host->createInstance (sampleRate, blockSize, error);
        EXPECT_NE (instance, nullptr) << error;
        if (instance != nullptr)
        {
            instance->enableAllBuses();
            instance->setRateAndBufferSizeDetails (sampleRate, blockSize);
            instance->prepareToPlay (sampleRate, blockSize);
        }
        return instance;
    }

    std::unique_ptr<PluginHost> host;
};

inline std::string formatTestName (const ::testing::TestParamInfo<PluginFormat>& info) { return nameOf (info.param); }

// Empty when every sample is a normal number or zero; else where the first bad one is.
inline std::string firstBadSample (const juce::AudioBuffer<float>& audio)
{
    for (int channel = 0; channel < audio.getNumChannels(); ++channel)
        for (int i = 0; i < audio.getNumSamples(); ++i)
        {
            const float x = audio.getSample (channel, i);
            const int kind = std::fpclassify (x);
            if (kind == FP_NAN || kind == FP_INFINITE || kind == FP_SUBNORMAL)
                return "channel " + std::to_string (channel) + " sample " + std::to_string (i) + " is "
                       + (kind == FP_NAN ? "NaN" : kind == FP_INFINITE ? "infinite" : "subnormal");
        }
    return {};
}

// Loud noise followed by silence: the silence is where a decaying tail would
// turn subnormal.
inline void fillBurstThenSilence (juce::AudioBuffer<float>& audio, std::mt19937& random)
{
    std::uniform_real_distribution<float> noise (-0.9f, 0.9f);
    const int loud = audio.getNumSamples() / 2;
    audio.clear();
    for (int channel = 0; channel < audio.getNumChannels(); ++channel)
        for (int i = 0; i < loud; ++i)
            audio.setSample (channel, i, noise (random));
}
} // namespace orrelin::test
