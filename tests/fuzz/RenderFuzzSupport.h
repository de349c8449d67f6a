#pragma once

// What the fuzz targets that go through orrelin-render's own code share: the
// plug-in they render with, a folder for the files they hand over, how a refusal
// must look, and a short render into memory.

#include "FuzzSupport.h"
#include "tools/render/AudioFiles.h"
#include "tools/render/Failure.h"
#include "tools/render/Plugin.h"
#include "tools/render/Progress.h"
#include "tools/render/Render.h"

#include <cstdlib>
#include <memory>
#include <string>

namespace orrelin::fuzz
{
// A render's beginning and a little tail: enough to run every stage of it.
constexpr juce::int64 framesToRender = 4096;
constexpr juce::int64 tailToRender = 256;

// One instance for the whole run, made as the tool makes it.
inline juce::AudioProcessor& plugin()
{
    static const auto processor = render::createOrrelin();
    return *processor;
}

// A folder of its own for the run, named on the first call. Never destroyed, so
// that it outlives the exit handler that removes it.
inline const juce::File& scratchFolder (const char* name = "orrelin-fuzz")
{
    static const auto* const made = [name] {
        auto* created = new juce::File (juce::File::createTempFile (name));
        created->createDirectory();
        std::atexit ([] { scratchFolder().deleteRecursively(); });
        return created;
    }();
    return *made;
}

// A refused input must end the command with unusableInput and a message that
// starts as given.
inline void checkRefusal (int exitCode, const std::string& message, const std::string& start)
{
    if (exitCode != render::unusableInput)
        finding ("refused with exit code " + juce::String (exitCode) + ", not " + juce::String ((int) render::unusableInput));
    if (message.rfind (start, 0) != 0)
        finding ("refused without a message starting " + juce::String (start).quoted() + ": "
                 + juce::String (message).quoted());
}

// Plays the reader through the plug-in as the tool does, into a WAV file in memory.
inline void renderIntoMemory (juce::AudioFormatReader& reader, const render::RenderPlan& plan)
{
    const int numChannels = (int) reader.numChannels;
    render::useChannelLayout (plugin(), numChannels);
    auto writer = render::createWriter (std::make_unique<juce::MemoryOutputStream>(), render::OutputFormat {},
                                        reader.sampleRate, numChannels);
    render::ProgressBar noProgress (false);
    render::renderThrough (plugin(), reader, *writer, plan, noProgress);
}
} // namespace orrelin::fuzz
