// Feeds arbitrary bytes to OrrelinAudioProcessor::setStateInformation, as a host
// restoring a damaged session would, then checks what the host and the audio
// thread meet next.

#include "FuzzSupport.h"
#include "support/EngineFixtures.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>

namespace
{
using namespace orrelin;
using fuzz::finding;

constexpr double sampleRate = 48000.0;
constexpr int blockSize = 128;
constexpr int blocksAfterLoading = 4;

juce::String describe (const juce::RangedAudioParameter& parameter, float plain)
{
    const auto& range = parameter.getNormalisableRange();
    return parameter.paramID + " = " + juce::String (plain, 9) + " (range " + juce::String (range.start) + " to "
           + juce::String (range.end) + ", normalised " + juce::String (parameter.getValue(), 9) + ")";
}

// The value the audio thread reads, and the one the host reads, for every parameter.
void checkParameters (OrrelinAudioProcessor& processor, const char* when)
{
    for (auto* p : processor.getParameters())
    {
        const auto* parameter = dynamic_cast<const juce::RangedAudioParameter*> (p);
        if (parameter == nullptr)
            finding (juce::String ("a parameter that is not a RangedAudioParameter ") + when);

        const auto& range = parameter->getNormalisableRange();
        const float plain = processor.apvts.getRawParameterValue (parameter->paramID)->load();
        const float normalised = parameter->getValue();

        if (! std::isfinite (plain) || plain < range.start || plain > range.end)
            finding (juce::String ("out of range ") + when + ": " + describe (*parameter, plain));
        if (! std::isfinite (normalised) || normalised < 0.0f || normalised > 1.0f)
            finding (juce::String ("normalised value out of range ") + when + ": " + describe (*parameter, plain));
    }
}

// Hosts read the program index as a parameter too (JUCE's VST3 wrapper divides it
// by the last index), so it must name one of the programs.
void checkProgram (OrrelinAudioProcessor& processor)
{
    if (! juce::isPositiveAndBelow (processor.getCurrentProgram(), processor.getNumPrograms()))
        finding ("program " + juce::String (processor.getCurrentProgram()) + " after loading, of "
                 + juce::String (processor.getNumPrograms()));
}

// What a host that saves the session again, and later reopens it, gets back: the
// same values, give or take rounding well inside one step of each parameter.
void checkSavedAgainLoadsTheSame (OrrelinAudioProcessor& loaded)
{
    juce::MemoryBlock saved;
    loaded.getStateInformation (saved);

    OrrelinAudioProcessor reopened;
    reopened.setStateInformation (saved.getData(), (int) saved.getSize());
    checkParameters (reopened, "after saving and loading again");

    if (reopened.getCurrentProgram() != loaded.getCurrentProgram())
        finding ("program " + juce::String (loaded.getCurrentProgram()) + " came back as "
                 + juce::String (reopened.getCurrentProgram()) + " after saving and loading again");

    for (auto* p : loaded.getParameters())
    {
        const auto& parameter = *dynamic_cast<const juce::RangedAudioParameter*> (p);
        const float before = loaded.apvts.getRawParameterValue (parameter.paramID)->load();
        const float after = reopened.apvts.getRawParameterValue (parameter.paramID)->load();
        if (std::abs (after - before) > 0.5f * parameter.getNormalisableRange().interval)
            finding ("saving and loading again moved " + describe (parameter, before) + " to "
                     + juce::String (after, 9));
    }
}

// A state that poisons the engine shows within a few blocks: smoothing carries a
// non-finite target into every sample, and the feedback tank holds on to it.
void checkSoundStaysFinite (OrrelinAudioProcessor& processor)
{
    auto audio = test::makeSignal (2, blockSize * blocksAfterLoading, test::noise (0.5f, 11));
    test::processInBlocks (processor, audio, blockSize);

    for (int channel = 0; channel < audio.getNumChannels(); ++channel)
        for (int i = 0; i < audio.getNumSamples(); ++i)
            if (! std::isfinite (audio.getSample (channel, i)))
                finding ("non-finite output after loading, channel " + juce::String (channel) + ", sample "
                         + juce::String (i));
}

// One prepared processor serves every input: a fresh one would spend most of
// each run allocating and clearing its delay lines. Before each input it gets the
// state of a new instance back, and after loading a new prepareToPlay(), which
// restarts the engine from scratch: each run still depends on its input alone.
struct Player
{
    std::unique_ptr<OrrelinAudioProcessor> processor = test::makeProcessor (sampleRate, blockSize);
    juce::MemoryBlock newInstanceState;

    Player() { processor->getStateInformation (newInstanceState); }

    void startOver() { processor->setStateInformation (newInstanceState.getData(), (int) newInstanceState.getSize()); }
};

Player& player()
{
    static Player instance;
    return instance;
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    orrelin::fuzz::startJuce();
    player();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    // A host hands over an int's worth at most.
    if (size > (std::size_t) std::numeric_limits<int>::max())
        return -1;

    auto& processor = *player().processor;
    player().startOver();
    processor.setStateInformation (data, (int) size);

    checkParameters (processor, "after loading");
    checkProgram (processor);
    checkSavedAgainLoadsTheSame (processor);

    processor.prepareToPlay (sampleRate, blockSize);
    checkSoundStaysFinite (processor);
    return 0;
}
