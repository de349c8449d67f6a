#pragma once

#include <juce_core/juce_core.h>

#include <memory>
#include <vector>

namespace orrelin::render
{
// A file the command reads, and how a message names it ("the input file").
struct SourceFile
{
    juce::File file;
    juce::String role;
};

// Refuses a destination that must not be written: one of the files the command
// reads, a folder, a file in a missing folder, or an existing file without --force.
void checkDestination (const juce::File& destination, const std::vector<SourceFile>& sources, bool force);

// Fails with outputRefused when `bytes` more would not fit on the destination's
// file system.
void checkRoomFor (const juce::File& destination, juce::int64 bytes, const juce::String& what);

// A file written under a hidden name beside its destination and moved into
// place only when complete, so a failed or interrupted run leaves no partial
// file. Dropped without commit(), it removes what it wrote; a stop signal
// removes it too.
//
// The hidden name carries the writer's process id, and the writer holds an
// exclusive lock (flock) on the file until it is done. A run killed outright
// (SIGKILL, a crash) cannot remove it; the next one in the same folder does,
// once no process holds its lock and the process it names has ended.
class PendingFile
{
public:
    // Fails with outputRefused when the folder cannot be written.
    explicit PendingFile (const juce::File& destination);
    ~PendingFile();

    PendingFile (const PendingFile&) = delete;
    PendingFile& operator= (const PendingFile&) = delete;

    // Fails with outputRefused when it cannot be opened.
    std::unique_ptr<juce::FileOutputStream> openStream();

    const juce::File& file() const { return temporary; }

    // Moves the finished file over the destination; fails with outputRefused.
    void commit();

private:
    juce::File destination;
    juce::File temporary;
    int lock = -1;
    bool committed = false;
};

// Removes the hidden files that killed runs left in `folder`: only those owned by
// this user, locked by no process, and named after a process that has ended.
void removeAbandonedPendingFiles (const juce::File& folder);
} // namespace orrelin::render
