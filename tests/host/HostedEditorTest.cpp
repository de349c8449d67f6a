// The plug-in's window opened and closed in a host while its audio keeps
// running on another thread, as a user does during playback. A real window
// needs a display: ctest runs this under xvfb-run (see CMakeLists.txt); without
// one it is skipped.

#include "HostedSuite.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

namespace orrelin::test
{
namespace
{
// On a desktop the window manager has created the standard window-manager
// atoms long before any plug-in opens a window; JUCE's windowing looks them up
// only "if they exist" and then uses them unchecked. A bare X server has none
// of them, so this connection creates them first, as a desktop would have, and
// stays open: the server forgets its atoms when its last client leaves.
class WindowManagerAtoms : public ::testing::Environment
{
public:
    void SetUp() override
    {
        if (std::getenv ("DISPLAY") == nullptr || (display = XOpenDisplay (nullptr)) == nullptr)
            return;
        for (const char* name : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "WM_CHANGE_STATE", "WM_STATE",
                                  "_NET_WM_PING", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN", "_NET_WM_STATE_FULLSCREEN",
                                  "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_NORMAL", "_NET_WM_WINDOW_TYPE_COMBO",
                                  "_NET_FRAME_EXTENTS", "_NET_WM_ALLOWED_ACTIONS", "_NET_WORKAREA", "_MOTIF_WM_HINTS" })
            XInternAtom (display, name, False);
        XSync (display, False);
    }

    void TearDown() override
    {
        if (display != nullptr)
            XCloseDisplay (display);
        display = nullptr;
    }

private:
    Display* display = nullptr;
};

[[maybe_unused]] auto* const windowManagerAtoms = ::testing::AddGlobalTestEnvironment (new WindowManagerAtoms);

// Plays blocks with a short rest between them, roughly at the pace of a real
// stream, until stopped; notes the first bad output.
class AudioThread
{
public:
    explicit AudioThread (juce::AudioPluginInstance& pluginToPlay)
        : plugin (pluginToPlay), thread ([this] { run(); })
    {
    }

    ~AudioThread() { stop(); }

    void stop()
    {
        stopping = true;
        if (thread.joinable())
            thread.join();
    }

    int blocksPlayed() const { return blocks.load(); }
    const std::string& firstBad() const { return bad; }

private:
    void run()
    {
        std::mt19937 random (21);
        juce::AudioBuffer<float> audio (2, 512);
        juce::MidiBuffer midi;
        for (int n = 0; n < 100000 && ! stopping.load(); ++n)
        {
            if (n % 200 == 0)
                fillBurstThenSilence (audio, random);
            else if (n % 200 == 100)
                audio.clear();
            auto block = audio;
            plugin.processBlock (block, midi);
            if (bad.empty())
                bad = firstBadSample (block);
            blocks.fetch_add (1);
            std::this_thread::sleep_for (std::chrono::milliseconds (5));
        }
    }

    juce::AudioPluginInstance& plugin;
    std::atomic<bool> stopping { false };
    std::atomic<int> blocks { 0 };
    std::string bad;
    std::thread thread;
};

void runMessageLoopFor (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

using HostedEditor = HostedFormat;

TEST_P (HostedEditor, OpensAndClosesWhileAudioRuns)
{
    if (std::getenv ("DISPLAY") == nullptr)
        GTEST_SKIP() << "no display; ctest runs this under xvfb-run";

    auto plugin = preparedInstance (48000.0, 512);
    ASSERT_NE (plugin, nullptr);
    ASSERT_TRUE (plugin->hasEditor());

    AudioThread audio (*plugin);
    for (int opening = 0; opening < 3; ++opening)
    {
        SCOPED_TRACE (::testing::Message() << "opening " << opening);
        std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        editor->addToDesktop (0);
        editor->setVisible (true);
        runMessageLoopFor (400);

        // The window takes the size the plug-in asks for: at least its smallest.
        EXPECT_GE (editor->getWidth(), 1020);
        EXPECT_GE (editor->getHeight(), 500);

        // Automation shown while the window is open.
        for (auto* parameter : ownParameters (*plugin))
            parameter->setValueNotifyingHost (0.3f + 0.1f * (float) opening);
        runMessageLoopFor (200);

        editor.reset();
        runMessageLoopFor (100);
    }

    const int before = audio.blocksPlayed();
    runMessageLoopFor (100);
    audio.stop();
    EXPECT_GT (audio.blocksPlayed(), before) << "the audio stopped once the window closed";
    EXPECT_EQ (audio.firstBad(), "");
}

INSTANTIATE_TEST_SUITE_P (Formats, HostedEditor, ::testing::Values (PluginFormat::vst3, PluginFormat::lv2),
                          formatTestName);
} // namespace
} // namespace orrelin::test
