#pragma once

#include <juce_core/juce_core.h>

namespace orrelin::render
{
// What the command tells the shell; --help lists the same codes.
enum ExitCode : int
{
    success = 0,
    badUsage = 1,      // an unknown option, id or program, or a value that does not parse or is out of range
    unusableInput = 2, // the input sound, the MIDI file or the state file cannot be read, is unsupported, or loads nothing
    outputRefused = 3, // the output exists without --force, is the input or the MIDI file, or cannot be written
};

// Stopped by a signal: the shell's own convention.
constexpr int exitCodeAfterSignal (int signalNumber) noexcept { return 128 + signalNumber; }

// Ends the command: prints the message on stderr and leaves main() with the code.
[[noreturn]] void fail (int exitCode, const juce::String& message);
} // namespace orrelin::render
