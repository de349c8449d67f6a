#pragma once

// JUCE's message loop run by hand: the tests that need it drive it step by step
// between their own checks.

#include <juce_events/juce_events.h>

#include <functional>

namespace juce
{
// One step of JUCE's own message loop on Linux. Its public loops need JUCE built
// with modal loops, which the product is not; this is the function they are made of.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace orrelin::test
{
// Delivers the messages already waiting, up to a bound, without waiting for more.
inline void dispatchPendingMessages (int maxMessages = 200)
{
    for (int i = 0; i < maxMessages && juce::dispatchNextMessageOnSystemQueue (true); ++i)
    {
    }
}

// Runs the message loop until `done` holds or the time is up; says whether it held.
inline bool runUntil (const std::function<bool()>& done, int timeoutMs = 3000)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    while (! done())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;
        juce::dispatchNextMessageOnSystemQueue (true);
        juce::Thread::sleep (2);
    }
    return true;
}

inline void runFor (int milliseconds)
{
    runUntil ([] { return false; }, milliseconds);
}
} // namespace orrelin::test
