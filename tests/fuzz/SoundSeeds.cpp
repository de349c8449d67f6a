// Writes the seeds of orrelin_fuzz_sound_files into the folder given: short,
// good sound files in every format and layout the renderer reads, made here
// rather than taken from anywhere. scripts/fuzz.sh runs it before each fuzzing.

#include "render/SoundFiles.h"

#include <juce_events/juce_events.h>

#include <iostream>

namespace
{
using namespace orrelin::test;

constexpr double sampleRate = 44100.0;
// Small enough for the fuzzer's largest input, long enough for a few blocks.
constexpr int numFrames = 600;
} // namespace

int main (int argc, char* argv[])
{
    if (argc != 2)
    {
        std::cerr << "usage: orrelin_fuzz_sound_seeds FOLDER" << std::endl;
        return 2;
    }

    const juce::ScopedJuceInitialiser_GUI juceRuntime;
    const juce::File folder (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    if (! folder.createDirectory())
        return 1;

    bool written = true;
    for (const int numChannels : { 1, 2 })
    {
        const auto phrase = testPhrase (numChannels, numFrames, sampleRate);
        const juce::String layout = numChannels == 1 ? "mono" : "stereo";
        const auto wav = plainWav (phrase, sampleRate);
        written = folder.getChildFile ("pcm16-" + layout + ".wav").replaceWithData (wav.getData(), wav.getSize()) && written;
        for (const char* extension : { ".wav", ".aiff", ".flac", ".ogg" })
            written = writeSound (folder.getChildFile (layout + extension), phrase, sampleRate) && written;
    }

    std::cout << "wrote the sound file seeds into " << folder.getFullPathName() << std::endl;
    return written ? 0 : 1;
}
