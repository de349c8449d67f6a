#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>

namespace orrelin::test
{
// Points XDG_DATA_HOME, where user presets live, at a fresh empty folder for as long
// as it exists. Processors made meanwhile keep their presets there.
class TemporaryDataHome
{
public:
    TemporaryDataHome()
        : saved (juce::SystemStats::getEnvironmentVariable ("XDG_DATA_HOME", {})),
          folder (juce::File::createTempFile ("orrelin-data-home"))
    {
        folder.createDirectory();
        setenv ("XDG_DATA_HOME", folder.getFullPathName().toRawUTF8(), 1);
    }

    ~TemporaryDataHome()
    {
        folder.deleteRecursively();
        setenv ("XDG_DATA_HOME", saved.toRawUTF8(), 1);
    }

    juce::File presetFolder() const { return folder.getChildFile ("Orrelin/Presets"); }

private:
    juce::String saved;
    juce::File folder;
};
} // namespace orrelin::test
