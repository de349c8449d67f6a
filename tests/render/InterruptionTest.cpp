// Ctrl-C and kill end a render at once, at any stage, and leave nothing behind;
// what a render killed outright (SIGKILL) leaves, the next one removes, but never
// the file of a render still running.

#include "FolderContents.h"
#include "RendererProcess.h"
#include "SoundFiles.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace orrelin::test
{
namespace
{
using Clock = std::chrono::steady_clock;

// "Within a fraction of a second", with room for a loaded machine and sanitizers.
constexpr double promptSeconds = 2.0;

// Ten minutes of tail: far longer than any of these tests lets it run.
const std::vector<std::string> longRender { "--tail", "600", "in.wav", "long.wav" };

class Interruption : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder = juce::File::createTempFile ("orrelin-interruption");
        ASSERT_TRUE (folder.createDirectory());
        ASSERT_TRUE (writeSound (folder.getChildFile ("in.wav"), testPhrase (2, 24000, 48000.0), 48000.0));
        transcript = juce::File::createTempFile ("orrelin-render-transcript");
    }

    void TearDown() override
    {
        folder.deleteRecursively();
        transcript.deleteFile();
    }

    std::unique_ptr<RendererProcess> start (const std::vector<std::string>& arguments) const
    {
        return std::make_unique<RendererProcess> (ORRELIN_RENDER_PATH, arguments, folder.getFullPathName().toStdString(),
                                                  transcript.getFullPathName().toStdString());
    }

    // Waits until the render has created its temporary output.
    bool waitForWriting (const FolderContents& before) const
    {
        for (int attempt = 0; attempt < 2000; ++attempt)
        {
            if (contentsOf (folder).size() > before.size())
                return true;
            std::this_thread::sleep_for (std::chrono::milliseconds (5));
        }
        return false;
    }

    // Sends the signal and returns how long the renderer took to end after it.
    static double secondsToStop (RendererProcess& renderer, int signalNumber, int& exitCode)
    {
        const auto sent = Clock::now();
        renderer.sendSignal (signalNumber);
        exitCode = renderer.wait();
        return std::chrono::duration<double> (Clock::now() - sent).count();
    }

    juce::File folder;
    juce::File transcript;
};

TEST_F (Interruption, StopSignalAtAnyMomentEndsTheRenderPromptlyAndLeavesNothing)
{
    // From before main() to deep into the render: starting, reading the input,
    // preparing the plug-in, rendering.
    const auto before = contentsOf (folder);
    for (const int signalNumber : { SIGTERM, SIGINT })
    {
        for (const int delayMs : { 0, 3, 10, 25, 50, 100, 200 })
        {
            SCOPED_TRACE (testing::Message() << "signal " << signalNumber << " after " << delayMs << " ms");
            auto renderer = start (longRender);
            std::this_thread::sleep_for (std::chrono::milliseconds (delayMs));

            int exitCode = 0;
            EXPECT_LT (secondsToStop (*renderer, signalNumber, exitCode), promptSeconds);
            EXPECT_EQ (exitCode, 128 + signalNumber);
            EXPECT_TRUE (contentsOf (folder) == before) << transcript.loadFileAsString();
        }
    }
}

TEST_F (Interruption, StopSignalEndsARenderWaitingToOpenItsInput)
{
    // Opening a named pipe waits for a writer that never comes.
    ASSERT_EQ (mkfifo (folder.getChildFile ("pipe.wav").getFullPathName().toRawUTF8(), 0600), 0);
    const auto before = contentsOf (folder);
    auto renderer = start ({ "pipe.wav", "out.wav" });
    std::this_thread::sleep_for (std::chrono::milliseconds (300));

    int exitCode = 0;
    EXPECT_LT (secondsToStop (*renderer, SIGTERM, exitCode), promptSeconds);
    EXPECT_EQ (exitCode, 128 + SIGTERM);
    EXPECT_TRUE (contentsOf (folder) == before);
}

TEST_F (Interruption, StopSignalWhileWritingRemovesTheTemporaryFile)
{
    const auto before = contentsOf (folder);
    auto renderer = start (longRender);
    ASSERT_TRUE (waitForWriting (before)) << "the render never started writing";

    int exitCode = 0;
    EXPECT_LT (secondsToStop (*renderer, SIGTERM, exitCode), promptSeconds);
    EXPECT_EQ (exitCode, 128 + SIGTERM);
    EXPECT_TRUE (transcript.loadFileAsString().contains ("interrupted; "));
    EXPECT_TRUE (contentsOf (folder) == before);
}

TEST_F (Interruption, NextRenderRemovesWhatAKilledRenderLeft)
{
    const auto before = contentsOf (folder);
    {
        auto renderer = start (longRender);
        ASSERT_TRUE (waitForWriting (before));
        int exitCode = 0;
        secondsToStop (*renderer, SIGKILL, exitCode);
    }
    ASSERT_GT (contentsOf (folder).size(), before.size()) << "SIGKILL allows no clean-up; the test needs its leftover";

    const auto next = runRenderer (ORRELIN_RENDER_PATH, { "--tail", "0", "in.wav", "next.wav" },
                                   folder.getFullPathName().toStdString());
    ASSERT_EQ (next.exitCode, 0) << next.transcript;
    auto after = contentsOf (folder);
    after.erase ("next.wav");
    EXPECT_TRUE (after == before) << "the killed render's temporary file is still there";
}

// A process that has ended, whose id is not yet used again.
pid_t endedProcess()
{
    const pid_t child = fork();
    if (child == 0)
        _exit (0);
    waitpid (child, nullptr, 0);
    return child;
}

TEST_F (Interruption, PendingFilesOfLiveRendersAreKept)
{
    const auto ended = std::to_string (endedProcess());
    const auto pendingName = [] (const std::string& pid) { return ".long~" + pid + "~1f.orrelin-partial.wav"; };

    const auto abandoned = folder.getChildFile (pendingName (ended));
    const auto ofThisProcess = folder.getChildFile (pendingName (std::to_string (getpid())));
    const auto locked = folder.getChildFile (".other~" + ended + "~2e.orrelin-partial.wav");
    const auto notOurs = folder.getChildFile (".long.wav.partial");
    for (const auto& file : { abandoned, ofThisProcess, locked, notOurs })
        ASSERT_TRUE (file.replaceWithText ("half a render"));

    // Held as a running render holds its file.
    const int lock = open (locked.getFullPathName().toRawUTF8(), O_RDONLY);
    ASSERT_EQ (flock (lock, LOCK_EX | LOCK_NB), 0);

    const auto result = runRenderer (ORRELIN_RENDER_PATH, { "--tail", "0", "in.wav", "out.wav" },
                                     folder.getFullPathName().toStdString());
    close (lock);

    ASSERT_EQ (result.exitCode, 0) << result.transcript;
    EXPECT_FALSE (abandoned.exists());
    EXPECT_TRUE (ofThisProcess.exists());
    EXPECT_TRUE (locked.exists());
    EXPECT_TRUE (notOurs.exists());
}
} // namespace
} // namespace orrelin::test
