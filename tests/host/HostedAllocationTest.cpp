// A host's audio thread must never wait on the heap. This binary replaces the C
// allocator and the global operator new; the loaded plug-in binds to them like
// every other library in the process, so an allocation anywhere in its audio
// path, its format wrapper included, is counted here. Only allocations on the
// thread that asked for counting are counted: the plug-in's own helper threads
// may allocate as they like.

#include "HostedSuite.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <random>
#include <iostream>
#include <sstream>

extern "C"
{
void* __libc_malloc (size_t);
void* __libc_calloc (size_t, size_t);
void* __libc_realloc (void*, size_t);
void* __libc_memalign (size_t, size_t);
void __libc_free (void*);
}

namespace
{
thread_local bool countingOnThisThread = false;
std::atomic<long> allocations { 0 };
// Those asked for by this executable's own code: JUCE's host side of the format.
std::atomic<long> hostAllocations { 0 };

// Where the first counted allocations outside this executable were asked for, to
// say who made them: the host's own (its map of a plug-in's ports, say) are many
// and come first, and are counted apart.
constexpr int maxCallers = 64;
void* callers[maxCallers] {};
std::atomic<int> callersSeen { 0 };

extern "C" char __executable_start;
extern "C" char etext;

void note (void* caller)
{
    if (! countingOnThisThread)
        return;
    allocations.fetch_add (1, std::memory_order_relaxed);
    if ((char*) caller >= &__executable_start && (char*) caller < &etext)
    {
        hostAllocations.fetch_add (1, std::memory_order_relaxed);
        return;
    }
    const int slot = callersSeen.fetch_add (1, std::memory_order_relaxed);
    if (slot < maxCallers)
        callers[slot] = caller;
}

void* allocateForNew (std::size_t size, std::size_t alignment)
{
    void* p = alignment > alignof (std::max_align_t) ? __libc_memalign (alignment, size == 0 ? 1 : size)
                                                     : __libc_malloc (size == 0 ? 1 : size);
    if (p == nullptr)
        throw std::bad_alloc();
    return p;
}
} // namespace

#define ORRELIN_CALLER __builtin_return_address (0)

extern "C"
{
void* malloc (size_t size)
{
    note (ORRELIN_CALLER);
    return __libc_malloc (size);
}
void* calloc (size_t count, size_t size)
{
    note (ORRELIN_CALLER);
    return __libc_calloc (count, size);
}
void* realloc (void* p, size_t size)
{
    note (ORRELIN_CALLER);
    return __libc_realloc (p, size);
}
void* memalign (size_t alignment, size_t size)
{
    note (ORRELIN_CALLER);
    return __libc_memalign (alignment, size);
}
void* aligned_alloc (size_t alignment, size_t size)
{
    note (ORRELIN_CALLER);
    return __libc_memalign (alignment, size);
}
int posix_memalign (void** result, size_t alignment, size_t size)
{
    note (ORRELIN_CALLER);
    if (alignment < sizeof (void*) || (alignment & (alignment - 1)) != 0)
        return EINVAL;
    *result = __libc_memalign (alignment, size);
    return *result == nullptr ? ENOMEM : 0;
}
void free (void* p) { __libc_free (p); }
}

void* operator new (std::size_t size)
{
    note (ORRELIN_CALLER);
    return allocateForNew (size, 0);
}
void* operator new[] (std::size_t size)
{
    note (ORRELIN_CALLER);
    return allocateForNew (size, 0);
}
void* operator new (std::size_t size, std::align_val_t alignment)
{
    note (ORRELIN_CALLER);
    return allocateForNew (size, (std::size_t) alignment);
}
void* operator new[] (std::size_t size, std::align_val_t alignment)
{
    note (ORRELIN_CALLER);
    return allocateForNew (size, (std::size_t) alignment);
}
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    note (ORRELIN_CALLER);
    return __libc_malloc (size == 0 ? 1 : size);
}
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    note (ORRELIN_CALLER);
    return __libc_malloc (size == 0 ? 1 : size);
}
void operator delete (void* p) noexcept { __libc_free (p); }
void operator delete[] (void* p) noexcept { __libc_free (p); }
void operator delete (void* p, std::size_t) noexcept { __libc_free (p); }
void operator delete[] (void* p, std::size_t) noexcept { __libc_free (p); }
void operator delete (void* p, std::align_val_t) noexcept { __libc_free (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { __libc_free (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { __libc_free (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { __libc_free (p); }

namespace orrelin::test
{
namespace
{
class CountedHere
{
public:
    CountedHere()
    {
        allocations = 0;
        hostAllocations = 0;
        callersSeen = 0;
        countingOnThisThread = true;
    }
    ~CountedHere() { countingOnThisThread = false; }
};

std::string binaryOf (void* address)
{
    Dl_info info {};
    if (dladdr (address, &info) == 0 || info.dli_fname == nullptr)
        return "?";
    return info.dli_fname;
}

bool isInThePlugIn (void* address)
{
    const auto file = juce::File (binaryOf (address)).getFileName();
    return file == "Orrelin.so" || file == "libOrrelin.so";
}

// Who made the counted allocations, for the failure report.
std::string callersReport()
{
    std::ostringstream report;
    const int seen = std::min (callersSeen.load(), maxCallers);
    for (int i = 0; i < seen; ++i)
    {
        Dl_info info {};
        dladdr (callers[i], &info);
        // The offset in the file is what addr2line takes.
        const auto offset = (const char*) callers[i] - (const char*) info.dli_fbase;
        report << "\n  from " << binaryOf (callers[i]) << " +0x" << std::hex << offset << std::dec << " "
               << (info.dli_sname != nullptr ? info.dli_sname : "");
    }
    return report.str();
}

using HostedAllocation = HostedFormat;

// The zero below means something only if the plug-in's allocations reach this
// counter: preparing one allocates its delay lines from the plug-in's own code.
TEST_P (HostedAllocation, TheCounterSeesThePlugInsOwnAllocations)
{
    juce::String error;
    auto plugin = host->createInstance (48000.0, 512, error);
    ASSERT_NE (plugin, nullptr) << error;

    bool seenInThePlugIn = false;
    {
        CountedHere counting;
        plugin->prepareToPlay (96000.0, 512);
    }
    const int seen = std::min (callersSeen.load(), maxCallers);
    for (int i = 0; i < seen; ++i)
        seenInThePlugIn = seenInThePlugIn || isInThePlugIn (callers[i]);

    EXPECT_GT (allocations.load(), 0);
    EXPECT_TRUE (seenInThePlugIn) << "no counted allocation came from the plug-in:" << callersReport();
}

// Every block counted from the first after preparing, between which the host
// moves every parameter and changes programs, as a session does.
TEST_P (HostedAllocation, ProcessingAllocatesNothingOnTheAudioThread)
{
    constexpr int largestBlock = 1024;
    auto plugin = preparedInstance (48000.0, largestBlock);
    ASSERT_NE (plugin, nullptr);
    const auto parameters = ownParameters (*plugin);

    std::mt19937 random (8);
    std::uniform_real_distribution<float> unit (0.0f, 1.0f);
    const std::vector<int> lengths { largestBlock, 0, 1, 64, 333, 0, 1024, 7, 256 };
    juce::AudioBuffer<float> audio (2, largestBlock);
    juce::MidiBuffer midi;
    long counted = 0, countedInHost = 0;
    std::string report;

    for (int round = 0; round < 300; ++round)
    {
        // The host's side of a change, on its message thread: not counted.
        if (round % 50 == 25)
            plugin->setCurrentProgram (round % plugin->getNumPrograms());
        else if (round % 3 == 0)
            for (auto* parameter : parameters)
                parameter->setValueNotifyingHost (unit (random));

        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < largestBlock; ++i)
                audio.setSample (channel, i, round < 150 ? unit (random) - 0.5f : 0.0f);

        const int length = lengths[(size_t) round % lengths.size()];
        juce::AudioBuffer<float> block (audio.getArrayOfWritePointers(), 2, 0, length);
        {
            CountedHere counting;
            plugin->processBlock (block, midi);
        }
        if (allocations.load() > hostAllocations.load() && report.size() < 2000)
            report += "\nblock " + std::to_string (round) + " (" + std::to_string (length)
                      + " samples):" + callersReport();
        counted += allocations.load() - hostAllocations.load();
        countedInHost += hostAllocations.load();
    }

    // The plug-in answers for every allocation but those of the host's own code.
    EXPECT_EQ (counted, 0) << report;
    if (countedInHost > 0)
        std::cout << "(JUCE's host side allocated " << countedInHost << " times on the audio thread)\n";
}

INSTANTIATE_TEST_SUITE_P (Formats, HostedAllocation, ::testing::Values (PluginFormat::vst3, PluginFormat::lv2),
                          formatTestName);
} // namespace
} // namespace orrelin::test
