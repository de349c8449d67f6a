#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
// In a build that logs JUCE's assertions, turns each one into a test failure when
// ORRELIN_FAIL_ON_JUCE_ASSERTION is set, so a run proves that nothing tripped one.
class AssertionTrap : public juce::Logger
{
    void logMessage (const juce::String& message) override
    {
        if (message.startsWith ("JUCE Assertion failure"))
            ADD_FAILURE() << message;
    }
};

// Brings up JUCE's message manager once for the whole test binary, and points the
// user's data folder (where user presets live) at a fresh temporary folder, so no
// test ever reads or writes the real home, and the renderers the tests start
// inherit the same.
class JuceEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        juce = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
        dataHome = juce::File::createTempFile ("orrelin-test-data");
        dataHome.createDirectory();
        setenv ("XDG_DATA_HOME", dataHome.getFullPathName().toRawUTF8(), 1);
        if (std::getenv ("ORRELIN_FAIL_ON_JUCE_ASSERTION") != nullptr)
            juce::Logger::setCurrentLogger (&trap);
    }

    void TearDown() override
    {
        juce::Logger::setCurrentLogger (nullptr);
        dataHome.deleteRecursively();
        juce.reset();
    }

private:
    AssertionTrap trap;
    juce::File dataHome;
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> juce;
};

[[maybe_unused]] auto* const juceEnvironment = ::testing::AddGlobalTestEnvironment (new JuceEnvironment);
} // namespace
