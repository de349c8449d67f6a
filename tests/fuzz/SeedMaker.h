#pragma once

// The main() of the programs that write a fuzz target's seeds into the folder
// they are given (scripts/fuzz.sh runs them before each fuzzing).

#include <juce_events/juce_events.h>

#include <functional>
#include <iostream>

namespace orrelin::fuzz
{
// `writeSeeds` writes every seed into the folder and tells whether all were written.
inline int makeSeeds (int argc, char* argv[], const char* kind, const std::function<bool (const juce::File&)>& writeSeeds)
{
    if (argc != 2)
    {
        std::cerr << "usage: " << argv[0] << " FOLDER" << std::endl;
        return 2;
    }

    const juce::ScopedJuceInitialiser_GUI juceRuntime;
    const juce::File folder (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    if (! folder.createDirectory())
        return 1;

    const bool written = writeSeeds (folder);
    std::cout << "wrote the " << kind << " seeds into " << folder.getFullPathName() << std::endl;
    return written ? 0 : 1;
}
} // namespace orrelin::fuzz
