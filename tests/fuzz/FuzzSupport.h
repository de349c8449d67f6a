#pragma once

// What the fuzz targets share: how a finding ends a run, and the JUCE runtime
// they work in.

#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>

namespace orrelin::fuzz
{
// libFuzzer records an abort as a crash and keeps the input that caused it.
[[noreturn]] inline void finding (const juce::String& what)
{
    std::fprintf (stderr, "\nfinding: %s\n", what.toRawUTF8());
    std::abort();
}

// The tree is built with JUCE's assertions logged: each one the product trips is
// a finding, as it is in the unit tests.
class AbortOnJuceAssertion : public juce::Logger
{
public:
    std::atomic<bool> armed { true };

private:
    void logMessage (const juce::String& message) override
    {
        if (armed && message.startsWith ("JUCE Assertion failure"))
            finding (message);
    }
};

// Runs `task` the way orrelin-render's main() runs a command: a failure is caught
// by JUCE's ConsoleApplication, which returns its exit code, and its message lands
// in `message` instead of on stderr; any other exception escapes and ends the run
// as it would end the tool.
template <typename Task>
int exitCodeOf (Task&& task, std::string& message)
{
    std::ostringstream captured;
    struct Capture
    {
        std::streambuf* const terminal;
        ~Capture() { std::cerr.rdbuf (terminal); }
    } capture { std::cerr.rdbuf (captured.rdbuf()) };

    const int exitCode = juce::ConsoleApplication::invokeCatchingFailures ([&] {
        task();
        return 0;
    });
    message = captured.str();
    return exitCode;
}

// For LLVMFuzzerInitialize. JUCE is never shut down: libFuzzer leaves through
// exit(), and JUCE's shutdown would then run after the destruction of statics it
// made later (the timer thread's). What its statics say about that at exit is no
// finding.
inline void startJuce()
{
    [[maybe_unused]] static const auto* const runtime = new juce::ScopedJuceInitialiser_GUI();
    static auto* const trap = new AbortOnJuceAssertion();
    juce::Logger::setCurrentLogger (trap);
    std::atexit ([] { trap->armed = false; });
}
} // namespace orrelin::fuzz
