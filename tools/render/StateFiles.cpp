/*
 * Checks and moves whole plug-in state blocks between files and a processor: readStateFile reads a
 * file through the preset store's reader, then refuses it unless a fresh processor would load it,
 * and writeStateFile streams the processor's current state into a PendingFile. That file is
 * committed only after the write and its flush succeed.
 */
#include "StateFiles.h"

#include "Failure.h"
#include "PendingFile.h"
#include "processor/OrrelinAudioProcessor.h"
#include "processor/StatePersistence.h"
#include "processor/UserPresetStore.h"

namespace orrelin::render
{
bool isLoadableState (const juce::MemoryBlock& state)
{
    // A processor built only to judge: its apvts supplies the parameter layout the block is
    // checked against.
    const OrrelinAudioProcessor judge;
    return orrelin::isLoadableState (state, judge.apvts);
}

juce::MemoryBlock readStateFile (const juce::File& file)
{
    juce::MemoryBlock state;
    if (const auto read = UserPresetStore::readFile (file, state, "state"); read.failed())
        fail (unusableInput, "cannot use --state: " + read.getErrorMessage());

    if (! isLoadableState (state))
        fail (unusableInput, file.getFullPathName().quoted() + " holds no state Orrelin loads");

    return state;
}

void writeStateFile (juce::AudioProcessor& processor, const juce::File& file)
{
    juce::MemoryBlock state;
    processor.getStateInformation (state);

    // The inner scope ends the stream before commit(); a failed write leaves the destination
    // untouched.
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
