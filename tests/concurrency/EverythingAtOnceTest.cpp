// The audio thread processes blocks while the message thread does everything a
// user and a host do at once, and a third thread automates the parameters the way
// a host's automation thread does. Built with ThreadSanitizer, any data race
// between these threads fails the run; the checks below catch what a race would
// leave behind in the sound.
//
// Every loop is bounded by a count, not by a clock: the message thread's work sets
// the length of the run and the other two threads stop when it is done.
#include "support/EngineFixtures.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <random>
#include <thread>

namespace
{
using namespace orrelin;
using namespace orrelin::test;

constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;

// Enough rounds for every kind of message-thread work to overlap many blocks,
// few enough to finish in seconds under ThreadSanitizer.
constexpr int messageRounds = 6;
// Upper bounds for the other two threads, should the message thread stall.
constexpr long maxBlocks = 200000;
constexpr long maxAutomationSteps = 2000000;

// Runs the timer's work and paints the editor, as the message loop would when the
// timer fires and the window needs drawing.
void tickAndPaint (juce::AudioProcessorEditor& editor)
{
    if (auto* timer = dynamic_cast<juce::Timer*> (&editor))
        timer->timerCallback();
    const auto picture = editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f);
    ASSERT_TRUE (picture.isValid());
}

TEST (EverythingAtOnce, AudioMessageAndAutomationThreadsShareTheProcessorSafely)
{
    auto processor = makeProcessor (sampleRate, blockSize);
    auto& parameters = processor->getParameters();
    ASSERT_GT (parameters.size(), 0);

    std::atomic<bool> messageThreadDone { false };
    std::atomic<long> blocksProcessed { 0 };
    std::atomic<long> nonFiniteSamples { 0 };
    std::atomic<long> automationSteps { 0 };

    // The audio thread, holding the callback lock around each block as JUCE's
    // plug-in wrappers do.
    std::thread audio ([&] {
        auto buffer = makeSignal (2, blockSize, noise (0.5f, 7));
        const auto input = makeSignal (2, blockSize, noise (0.5f, 7));
        juce::MidiBuffer midi;
        for (long block = 0; block < maxBlocks && ! messageThreadDone.load(); ++block)
        {
            buffer.makeCopyOf (input, true);
            {
                const juce::ScopedLock lock (processor->getCallbackLock());
                processor->processBlock (buffer, midi);
            }
            for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
                for (int i = 0; i < blockSize; ++i)
                    if (! std::isfinite (buffer.getSample (channel, i)))
                        nonFiniteSamples.fetch_add (1);
            blocksProcessed.fetch_add (1);
        }
    });

    // The host's automation thread: gestures around value changes, as a host
    // writing automation does, and bare value changes with notification, as a
    // host playing automation back does.
    std::thread automation ([&] {
        std::mt19937 random (11);
        std::uniform_real_distribution<float> unit (0.0f, 1.0f);
        for (long step = 0; step < maxAutomationSteps && ! messageThreadDone.load(); ++step)
        {
            auto* parameter = parameters[(int) (step % parameters.size())];
            const float value = unit (random);
            if (step % 2 == 0)
            {
                parameter->beginChangeGesture();
                parameter->setValueNotifyingHost (value);
                parameter->endChangeGesture();
            }
            else
            {
                parameter->setValue (value);
                parameter->sendValueChangedMessageToListeners (value);
            }
            automationSteps.fetch_add (1);
            std::this_thread::yield();
        }
    });

    // Both other threads are under way before the message thread starts, so the
    // whole of its work overlaps theirs.
    while (blocksProcessed.load() == 0 || automationSteps.load() == 0)
        std::this_thread::yield();

    // The message thread: the editor opened, ticked, painted and closed again,
    // programs chosen, the state saved and loaded, and queued messages delivered.
    const int numPrograms = processor->getNumPrograms();
    juce::MemoryBlock saved;
    for (int round = 0; round < messageRounds; ++round)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);

        for (int frame = 0; frame < 3; ++frame)
        {
            tickAndPaint (*editor);
            processor->setCurrentProgram ((round * 3 + frame) % numPrograms);
            dispatchPendingMessages();

            processor->getStateInformation (saved);
            tickAndPaint (*editor);
            processor->setStateInformation (saved.getData(), (int) saved.getSize());
            dispatchPendingMessages();
        }
        // As a host does: the processor lets go of its editor before the editor goes.
        processor->editorBeingDeleted (editor.get());
        editor.reset();
        dispatchPendingMessages();
    }
    messageThreadDone = true;

    audio.join();
    automation.join();
    dispatchPendingMessages();

    EXPECT_EQ (nonFiniteSamples.load(), 0);
}
// Some hosts restore a session on a thread of their own while the editor reads
// the size and the program on the message thread. Each must read as one of the
// states loaded, never half of one and half of another.
TEST (EverythingAtOnce, AStateLoadedOnAHostThreadReadsWholeOnTheMessageThread)
{
    const auto stateWith = [] (int program, juce::Point<int> size)
    {
        OrrelinAudioProcessor source;
        source.setCurrentProgram (program);
        source.setEditorSize (size);
        juce::MemoryBlock block;
        source.getStateInformation (block);
        return block;
    };
    const juce::Point<int> smallSize { 900, 500 }, largeSize { 1700, 1100 };
    const juce::MemoryBlock states[] { stateWith (2, smallSize), stateWith (7, largeSize) };

    OrrelinAudioProcessor processor;
    processor.setStateInformation (states[0].getData(), (int) states[0].getSize());
    std::atomic<bool> done { false };
    std::thread host ([&] {
        for (int load = 0; load < 400; ++load)
            processor.setStateInformation (states[load % 2].getData(), (int) states[load % 2].getSize());
        done = true;
    });

    long mixedSizes = 0, strangePrograms = 0;
    while (! done.load())
    {
        const auto size = processor.getEditorSize();
        mixedSizes += size != smallSize && size != largeSize ? 1 : 0;
        const auto program = processor.getCurrentProgram();
        strangePrograms += program != 2 && program != 7 ? 1 : 0;
    }
    host.join();
    EXPECT_EQ (mixedSizes, 0);
    EXPECT_EQ (strangePrograms, 0);
}
} // namespace
