#pragma once

#include <juce_core/juce_core.h>

namespace orrelin::render
{
// Ctrl-C, a closed terminal or a kill (SIGINT, SIGHUP, SIGTERM) end the command
// at once, at whatever stage it is: opening the input, preparing the plug-in,
// rendering or checking the result. The file being written is removed, a line
// says so, and the exit code is 128 + the signal.
void endPromptlyOnStopSignals();

// The file that a stop signal removes (one at a time), and the message it prints;
// forgetFileToRemoveOnStop() when there is none.
void removeOnStop (const juce::File& temporary, const juce::File& destination);
void forgetFileToRemoveOnStop();

// From the first finished file on, a stop signal waits until the command ends
// (and is then dropped): what is left to do is short, and a signal in the middle
// would report as failed a command that replaced a file.
void holdStopSignalsToTheEnd();
} // namespace orrelin::render
