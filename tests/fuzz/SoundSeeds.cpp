// Writes the seeds of orrelin_fuzz_sound_files into the folder given: short,
// good sound files in every format and layout the renderer reads, made here
// rather than taken from anywhere.

#include "SeedMaker.h"
#include "render/SoundFiles.h"

namespace
{
using namespace orrelin::test;

constexpr double sampleRate = 44100.0;
// Small enough for the fuzzer's largest input, long enough for a few blocks.
constexpr int numFrames = 600;

bool writeSoundSeeds (const juce::File& folder)
{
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
    return written;
}
} // namespace

int main (int argc, char* argv[]) { return orrelin::fuzz::makeSeeds (argc, argv, "sound file", writeSoundSeeds); }
