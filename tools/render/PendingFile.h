#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace orrelin::render
{
// Refuses a destination that must not be written: the input itself, a folder,
// a file in a missing folder, or an existing file without --force.
void checkDestination (const juce::File& destination, const juce::File& input, bool force);

// A file written under a hidden name beside its destination and moved into
// place only when complete, so a failed or interrupted run leaves no partial
// file. Dropped without commit(), it removes what it wrote.
class PendingFile
{
public:
    explicit PendingFile (const juce::File& destination);

    // Fails with outputRefused when the folder cannot be written.
    std::unique_ptr<juce::FileOutputStream> openStream();

    const juce::File& file() const { return temporary.getFile(); }

    // Moves the finished file over the destination; fails with outputRefused.
    void commit();

private:
    juce::File destination;
    juce::TemporaryFile temporary;
};
} // namespace orrelin::render
