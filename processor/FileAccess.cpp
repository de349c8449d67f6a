/*
 * Wraps POSIX calls to read a bounded regular file and to replace a file's contents with one
 * rename, reporting why a step failed. readRegularFile opens without following a final link or
 * blocking, then checks type and size through fstat on that same descriptor. It then reads at most
 * one byte past the limit, and whyItDidNotOpen sorts open failures into outcomes. replaceFileWith
 * writes a freshly created temporary, syncs it and renames it over the target. OpenFile closes its
 * descriptor when it leaves scope, and leadingUtf8Bytes trims text on a character boundary.
 */
#include "processor/FileAccess.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orrelin
{
namespace
{
// UTF-8 continuation bytes have the bit pattern 10xxxxxx.
bool isContinuationByte (char c) { return ((unsigned char) c & 0xc0) == 0x80; }

int openForReading (const juce::File& file)
{
    // O_NOFOLLOW makes a link in the last path component fail with ELOOP, and O_NONBLOCK keeps a
    // FIFO from stalling the open.
    return ::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
}

ReadOutcome whyItDidNotOpen (const juce::File& file, int errorNumber)
{
    if (errorNumber == ENOENT || errorNumber == ENOTDIR)
        return ReadOutcome::missing;
    if (errorNumber == ELOOP) // a link: one leading nowhere means no file
    {
        struct stat target {};
        // stat follows the link, so success means it points at something.
        return ::stat (file.getFullPathName().toRawUTF8(), &target) == 0 ? ReadOutcome::link : ReadOutcome::missing;
    }
    return ReadOutcome::unreadable;
}

// Reads until the end, or until one byte past `maxBytes` shows the file is too large.
ReadOutcome readAtMost (int descriptor, std::size_t maxBytes, juce::MemoryBlock& bytes)
{
    // The spare byte catches a file that grew after fstat: with maxBytes 10, reading 11 bytes
    // gives tooLarge.
    bytes.setSize (maxBytes + 1);
    std::size_t filled = 0;
    while (filled < bytes.getSize())
    {
        const auto got = ::read (descriptor, static_cast<char*> (bytes.getData()) + filled, bytes.getSize() - filled);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return ReadOutcome::unreadable;
        if (got == 0)
            break;
        filled += (std::size_t) got;
    }
    if (filled > maxBytes)
        return ReadOutcome::tooLarge;
    bytes.setSize (filled);
    return ReadOutcome::read;
}

bool writeAll (int descriptor, const void* bytes, std::size_t size)
{
    std::size_t written = 0;
    while (written < size)
    {
        const auto put = ::write (descriptor, static_cast<const char*> (bytes) + written, size - written);
        if (put < 0 && errno == EINTR)
            continue;
        // A write of 0 bytes counts as failure, so the loop cannot spin forever.
        if (put <= 0)
            return false;
        written += (std::size_t) put;
    }
    return true;
}

} // namespace

juce::String leadingUtf8Bytes (const juce::String& text, int maxBytes)
{
    const auto* utf8 = text.toRawUTF8();
    auto length = std::strlen (utf8);
    if (length <= (std::size_t) maxBytes)
        return text;
    length = (std::size_t) juce::jmax (0, maxBytes);
    // The cut backs up to a character start. With "aé" and maxBytes 2, byte 2 continues the é, so
    // only "a" is kept.
    while (length > 0 && isContinuationByte (utf8[length]))
        --length;
    return juce::String::fromUTF8 (utf8, (int) length);
}

OpenFile::~OpenFile()
{
    if (descriptor >= 0)
        ::close (descriptor);
}

ReadOutcome readRegularFile (const juce::File& file, std::size_t maxBytes, juce::MemoryBlock& bytes, int& errorNumber)
{
    bytes.reset();
    errorNumber = 0;
    const OpenFile opened (openForReading (file));
    if (! opened.isOpen())
    {
        errorNumber = errno;
        return whyItDidNotOpen (file, errorNumber);
    }

    struct stat info {};
    if (::fstat (opened.get(), &info) != 0)
    {
        errorNumber = errno;
        return ReadOutcome::unreadable;
    }
    if (! S_ISREG (info.st_mode))
        return ReadOutcome::notRegular;
    // Refusing by size here avoids allocating and reading a file already known to be too large.
    if ((std::size_t) info.st_size > maxBytes)
        return ReadOutcome::tooLarge;

    const auto outcome = readAtMost (opened.get(), maxBytes, bytes);
    if (outcome != ReadOutcome::read)
    {
        // Bytes are cleared on every failure, so callers never see partial content.
        errorNumber = errno;
        bytes.reset();
    }
    return outcome;
}

bool replaceFileWith (const juce::File& target, const juce::File& temporary, const void* bytes, std::size_t size)
{
    const auto temporaryPath = temporary.getFullPathName();
    // O_EXCL fails if the temporary already exists, so no other file is overwritten or removed.
    const OpenFile written (::open (temporaryPath.toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (! written.isOpen())
        return false; // nothing of ours to remove

    // Flushed before the rename: otherwise a crash soon after could leave the new
    // name on a file whose bytes never reached the disk.
    if (writeAll (written.get(), bytes, size) && ::fsync (written.get()) == 0
        && std::rename (temporaryPath.toRawUTF8(), target.getFullPathName().toRawUTF8()) == 0)
        return true;

    // errno is saved because unlink may overwrite it, and the caller should see why the write,
    // sync or rename failed.
    const auto failure = errno;
    ::unlink (temporaryPath.toRawUTF8());
    errno = failure;
    return false;
}
} // namespace orrelin
