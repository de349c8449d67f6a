#include "StateFiles.h"

#include "Failure.h"
#include "PendingFile.h"
#include "Plugin.h"

#include <vector>

namespace orrelin::render
{
namespace
{
// Real states are a few kilobytes; this only keeps a wrong file out of memory.
constexpr juce::int64 largestStateBytes = 16 * 1024 * 1024;

struct Snapshot
{
    std::vector<float> values;
    int program = 0;

    bool operator== (const Snapshot& other) const { return values == other.values && program == other.program; }
};

Snapshot snapshotOf (juce::AudioProcessor& processor)
{
    Snapshot snapshot;
    for (const auto* parameter : processor.getParameters())
        snapshot.values.push_back (parameter->getValue());
    snapshot.program = processor.getCurrentProgram();
    return snapshot;
}

bool loadingChanges (juce::AudioProcessor& processor, const juce::MemoryBlock& state)
{
    const auto before = snapshotOf (processor);
    processor.setStateInformation (state.getData(), (int) state.getSize());
    return ! (snapshotOf (processor) == before);
}

// Every parameter at the opposite end of its range from its default, and another
// program: whatever a block sets, it differs from this instance or a fresh one.
void moveAwayFromDefaults (juce::AudioProcessor& processor)
{
    processor.setCurrentProgram (processor.getCurrentProgram() == 0 ? 1 : 0);
    for (auto* parameter : processor.getParameters())
        parameter->setValueNotifyingHost (parameter->getDefaultValue() < 0.5f ? 1.0f : 0.0f);
}
} // namespace

bool isLoadableState (const juce::MemoryBlock& state)
{
    auto fresh = createOrrelin();
    auto elsewhere = createOrrelin();
    moveAwayFromDefaults (*elsewhere);
    return loadingChanges (*fresh, state) || loadingChanges (*elsewhere, state);
}

juce::MemoryBlock readStateFile (const juce::File& file)
{
    const auto name = file.getFullPathName().quoted();

    if (! file.existsAsFile())
        fail (unusableInput, "cannot find the state file " + name);
    if (file.getSize() > largestStateBytes)
        fail (unusableInput, name + " is far too large to be a state of Orrelin");

    juce::MemoryBlock state;
    if (! file.loadFileAsData (state))
        fail (unusableInput, "cannot read the state file " + name);

    if (! isLoadableState (state))
        fail (unusableInput, name + " holds no state Orrelin loads");

    return state;
}

void writeStateFile (juce::AudioProcessor& processor, const juce::File& file)
{
    juce::MemoryBlock state;
    processor.getStateInformation (state);

    PendingFile pending (file);
    {
        auto stream = pending.openStream();
        const bool written = stream->write (state.getData(), state.getSize());
        stream->flush();
        if (! written || stream->getStatus().failed())
            fail (outputRefused, "cannot write the state to " + file.getFullPathName().quoted());
    }
    pending.commit();
}
} // namespace orrelin::render
