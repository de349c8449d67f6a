// The plug-in's window opened and closed in a host while its audio keeps
// running on another thread, as a user does during playback. A real window
// needs a display: ctest runs this under xvfb-run (see CMakeLists.txt); without
// one it is skipped.

#include "HostedSuite.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

namespace orrelin::test
{
namespace
{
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
        orrelin::test::runFor (400);

        // The window takes the size the plug-in asks for: at least its smallest.
        EXPECT_GE (editor->getWidth(), 1020);
        EXPECT_GE (editor->getHeight(), 500);

        // Automation shown while the window is open.
        for (auto* parameter : ownParameters (*plugin))
            parameter->setValueNotifyingHost (0.3f + 0.1f * (float) opening);
        orrelin::test::runFor (200);

        editor.reset();
        orrelin::test::runFor (100);
    }

    const int before = audio.blocksPlayed();
    orrelin::test::runFor (100);
    audio.stop();
    EXPECT_GT (audio.blocksPlayed(), before) << "the audio stopped once the window closed";
    EXPECT_EQ (audio.firstBad(), "");
}

INSTANTIATE_TEST_SUITE_P (Formats, HostedEditor, ::testing::Values (PluginFormat::vst3, PluginFormat::lv2),
                          formatTestName);
} // namespace
} // namespace orrelin::test
