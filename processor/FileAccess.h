#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>

namespace orrelin
{
// Most file systems hold at most 255 bytes in one file name.
inline constexpr int longestFileNameBytes = 255;

// The longest start of `text` that takes at most `maxBytes` bytes of UTF-8; it
// never ends inside a character.
juce::String leadingUtf8Bytes (const juce::String& text, int maxBytes);

// A file descriptor closed when it goes out of scope.
class OpenFile
{
public:
    explicit OpenFile (int descriptorToOwn) noexcept : descriptor (descriptorToOwn) {}
    ~OpenFile();
    OpenFile (const OpenFile&) = delete;
    OpenFile& operator= (const OpenFile&) = delete;

    int get() const noexcept { return descriptor; }
    bool isOpen() const noexcept { return descriptor >= 0; }

private:
    int descriptor;
};

// Why a bounded read fails, or that it did not.
enum class ReadOutcome
{
    read,
    missing,      // no file, or a link that leads nowhere
    notRegular,   // a folder, pipe or device
    link,         // a link, which is never followed
    tooLarge,     // more than the bytes allowed, whatever its size claimed
    unreadable,   // open or read failed; errno says why
};

// Reads a regular file of at most `maxBytes` bytes into `bytes`. The path is opened
// once, without following a final link and without waiting on a pipe, and judged
// on what was opened: a file swapped for a pipe or a device between a check and
// the open is never read. The bound holds while reading, so a file that grows
// after it was judged still costs no more than the bound. On failure `bytes` is
// empty and `errorNumber` holds errno for `unreadable`.
ReadOutcome readRegularFile (const juce::File& file, std::size_t maxBytes, juce::MemoryBlock& bytes, int& errorNumber);

// Writes `bytes` to `temporary` (which must not exist), flushes them to the disk
// and renames the file over `target` in one step: `target` is at every moment
// either wholly old or wholly new, and a crash never leaves it empty. False, with
// errno set and `temporary` removed, on failure.
bool replaceFileWith (const juce::File& target, const juce::File& temporary, const void* bytes, std::size_t size);
} // namespace orrelin
