/*
 * Guards and carries out the writing of an output file. checkDestination and checkRoomFor refuse a
 * destination before any work is done. A PendingFile first sweeps away the hidden files that dead
 * runs left in the destination's folder, then creates its own uniquely named hidden file beside
 * the destination and holds an exclusive flock on it. The caller writes through openStream and
 * then calls commit, which renames the hidden file over the destination. Until commit, the
 * destructor deletes the hidden file, and from creation it stays registered for removal by a stop
 * signal.
 */
#include "PendingFile.h"

#include "Failure.h"
#include "NumberText.h"
#include "Paths.h"
#include "StopSignals.h"
#include "processor/FileAccess.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orrelin::render
{
namespace
{
// ".<destination's name>~<process id>~<random>.orrelin-partial<destination's extension>":
// the extension tells the format when the finished file is read back.
const juce::String pendingMark (".orrelin-partial");

juce::File pendingFileFor (const juce::File& destination)
{
    // Random hex from a 64-bit draw keeps two pending files of one process and one destination
    // apart, and O_EXCL below still refuses any clash.
    const auto random = juce::String::toHexString (juce::Random::getSystemRandom().nextInt64());
    const auto mark = "~" + juce::String ((int) getpid()) + "~" + random + pendingMark + destination.getFileExtension();
    // A destination name near the limit still gets a pending name that fits: the
    // part before the mark is shortened, which nothing reads back.
    const auto room = longestFileNameBytes - 1 - (int) mark.getNumBytesAsUTF8();
    return destination.getSiblingFile ("." + leadingUtf8Bytes (destination.getFileNameWithoutExtension(), room) + mark);
}

// The process id in a pending file's name, or -1 when the name is not one of ours.
pid_t writerOf (const juce::String& fileName)
{
    if (! fileName.startsWithChar ('.') || ! fileName.contains (pendingMark))
        return -1;
    // The name is read from the right, so a '~' in the destination's own name does no harm:
    // ".a~b~4321~ff.orrelin-partial.wav" gives ".a~b~4321~ff", then ".a~b~4321", then "4321".
    const auto stem = fileName.upToLastOccurrenceOf (pendingMark, false, false);
    const auto beforeRandom = stem.upToLastOccurrenceOf ("~", false, false);
    const auto pidText = beforeRandom.fromLastOccurrenceOf ("~", false, false);
    // Nine digits at most always fit in a 32-bit int, so getIntValue cannot overflow.
    if (pidText.isEmpty() || ! pidText.containsOnly ("0123456789") || pidText.length() > 9)
        return -1;
    return (pid_t) pidText.getIntValue();
}

// Signal 0 only probes. ESRCH means there is no such process, while EPERM (alive but another
// user's) counts as still running.
bool processHasEnded (pid_t pid) { return kill (pid, 0) != 0 && errno == ESRCH; }

// Opens the file and takes its lock without waiting: -1 when another process holds it.
int lockWithoutWaiting (const juce::File& file, int openFlags, mode_t mode = 0)
{
    // O_NOFOLLOW refuses a link standing in place of the file, and O_CLOEXEC keeps the descriptor
    // out of programs this one starts.
    const int descriptor = open (file.getFullPathName().toRawUTF8(), openFlags | O_CLOEXEC | O_NOFOLLOW, mode);
    if (descriptor < 0)
        return -1;
    if (flock (descriptor, LOCK_EX | LOCK_NB) != 0)
    {
        close (descriptor);
        return -1;
    }
    return descriptor;
}

// lstat looks at the entry itself, so a link or folder with a matching name never passes, and this
// process's own files are skipped outright.
bool isAbandoned (const juce::File& file, pid_t writer)
{
    struct stat status {};
    return lstat (file.getFullPathName().toRawUTF8(), &status) == 0 && S_ISREG (status.st_mode)
           && status.st_uid == geteuid() && writer != getpid() && processHasEnded (writer);
}
} // namespace

void checkDestination (const juce::File& destination, const std::vector<SourceFile>& sources, bool force)
{
    const auto name = destination.getFullPathName().quoted();

    for (const auto& source : sources)
        if (isSameFile (destination, source.file))
            fail (outputRefused, name + " is " + source.role + ", which is never overwritten");

    if (destination.isDirectory())
        fail (outputRefused, name + " is a folder");

    if (! destination.getParentDirectory().isDirectory())
        fail (outputRefused, "the folder of " + name + " does not exist");

    if (destination.exists() && ! force)
        fail (outputRefused, name + " exists; add --force to replace it");
}

void checkRoomFor (const juce::File& destination, juce::int64 bytes, const juce::String& what)
{
    const auto folder = destination.getParentDirectory();
    // Sizes are shown in decimal megabytes: 2500000 bytes reads "2.5 MB".
    const auto free = folder.getBytesFreeOnVolume();
    if (bytes > free)
        fail (outputRefused, what + " needs " + formatNumber ((double) bytes / 1.0e6) + " MB; "
                                 + folder.getFullPathName().quoted() + " has " + formatNumber ((double) free / 1.0e6)
                                 + " MB free");
}

void removeAbandonedPendingFiles (const juce::File& folder)
{
    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*" + pendingMark + "*", juce::File::findFiles))
    {
        const auto file = entry.getFile();
        const auto writer = writerOf (file.getFileName());
        // Skips the -1 of a name that is not ours and a pid of 0, which kill would read as the
        // whole process group.
        if (writer <= 0 || ! isAbandoned (file, writer))
            continue;

        // The lock is the last check: a writer still running holds it, so open-and-flock fails and
        // its file stays.
        const int descriptor = lockWithoutWaiting (file, O_RDONLY);
        if (descriptor >= 0)
        {
            unlink (file.getFullPathName().toRawUTF8());
            close (descriptor);
        }
    }
}

PendingFile::PendingFile (const juce::File& destinationToUse)
    : destination (destinationToUse), temporary (pendingFileFor (destinationToUse))
{
    removeAbandonedPendingFiles (destination.getParentDirectory());

    removeOnStop (temporary, destination);
    // O_EXCL never reuses an entry already at this name, whether it is a link or not.
    lock = lockWithoutWaiting (temporary, O_WRONLY | O_CREAT | O_EXCL, 0666);
    if (lock < 0)
    {
        // errno is read here, before forgetFileToRemoveOnStop can change it.
        const auto reason = juce::String (std::strerror (errno));
        forgetFileToRemoveOnStop();
        fail (outputRefused, "cannot write in " + destination.getParentDirectory().getFullPathName().quoted() + ": "
                                 + reason);
    }
}

PendingFile::~PendingFile()
{
    if (! committed)
    {
        temporary.deleteFile();
        forgetFileToRemoveOnStop();
    }
    // Closing the descriptor releases the flock, after the file has been deleted or moved.
    if (lock >= 0)
        close (lock);
}

std::unique_ptr<juce::FileOutputStream> PendingFile::openStream()
{
    auto stream = temporary.createOutputStream();
    if (stream == nullptr || stream->failedToOpen())
        fail (outputRefused, "cannot write in " + destination.getParentDirectory().getFullPathName().quoted()
                                 + (stream != nullptr ? ": " + stream->getStatus().getErrorMessage() : juce::String()));
    return stream;
}

void PendingFile::commit()
{
    holdStopSignalsToTheEnd();
    // rename() replaces the destination in one step: it never is half old, half new.
    if (std::rename (temporary.getFullPathName().toRawUTF8(), destination.getFullPathName().toRawUTF8()) != 0)
        fail (outputRefused, "cannot move the finished file to " + destination.getFullPathName().quoted() + ": "
                                 + juce::String (std::strerror (errno)));
    // Set only after a successful rename, so when the rename fails the destructor still deletes
    // the hidden file.
    committed = true;
    forgetFileToRemoveOnStop();
}
} // namespace orrelin::render
