// The standalone app: JUCE's own window and plug-in holder, with a Zoom submenu added
// to its Options menu and JACK looked after. JUCE builds that menu inside its window
// class, so the app is ours (JUCE_USE_CUSTOM_PLUGIN_STANDALONE_APP) and otherwise
// starts as JUCE's does.

#include "editor/EditorZoom.h"
#include "processor/OrrelinAudioProcessor.h"
#include "standalone/JackConnection.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

namespace orrelin
{
namespace
{
class OrrelinStandaloneWindow : public juce::StandaloneFilterWindow
{
public:
    OrrelinStandaloneWindow (const juce::String& title, juce::Colour background, juce::PropertySet& settings)
        : juce::StandaloneFilterWindow (title, background, &settings, false),
          jack (getDeviceManager(), pluginHolder->player.getMidiMessageCollector(), savedSetupUsesJack (settings),
                [this] (const juce::String& text) { showNotice (text); })
    {
    }

private:
    // Said in the log at once, and in a box over the window once it is shown.
    void showNotice (const juce::String& text)
    {
        juce::Logger::writeToLog (text);
        juce::MessageManager::callAsync ([safeThis = juce::Component::SafePointer<OrrelinStandaloneWindow> (this), text]
        {
            if (safeThis != nullptr)
                juce::AlertWindow::showAsync (juce::MessageBoxOptions()
                                                  .withIconType (juce::MessageBoxIconType::InfoIcon)
                                                  .withTitle ("Audio device")
                                                  .withMessage (text)
                                                  .withButton ("OK")
                                                  .withAssociatedComponent (safeThis),
                                              nullptr);
        });
    }

    // The Options button's menu: JUCE's items under their own ids (1 to 4), then the
    // zoom settings, whose ids are their percents. The open editor follows the
    // processor's zoom on its next frame.
    void buttonClicked (juce::Button*) override
    {
        juce::PopupMenu menu;
        menu.addItem (1, TRANS ("Audio/MIDI Settings..."));
        menu.addSeparator();
        menu.addItem (2, TRANS ("Save current state..."));
        menu.addItem (3, TRANS ("Load a saved state..."));
        menu.addSeparator();
        menu.addItem (4, TRANS ("Reset to default state"));
        if (auto* orrelin = dynamic_cast<OrrelinAudioProcessor*> (getAudioProcessor()))
        {
            menu.addSeparator();
            menu.addSubMenu ("Zoom", zoomMenu (orrelin->getZoomPercent()));
        }

        menu.showMenuAsync (juce::PopupMenu::Options(),
                            [safeThis = juce::Component::SafePointer<OrrelinStandaloneWindow> (this)] (int itemId)
                            {
                                if (safeThis != nullptr && itemId != 0)
                                    safeThis->choose (itemId);
                            });
    }

    void choose (int itemId)
    {
        auto* orrelin = dynamic_cast<OrrelinAudioProcessor*> (getAudioProcessor());
        if (orrelin != nullptr && OrrelinAudioProcessor::isZoomPercent (itemId))
            orrelin->setZoomPercent (itemId);
        else
            handleMenuResult (itemId);
    }

    JackConnection jack;
};

// As JUCE's own standalone application, with the window above.
class OrrelinStandaloneApp : public juce::JUCEApplication
{
public:
    OrrelinStandaloneApp()
    {
        juce::PropertiesFile::Options options;
        options.applicationName = getApplicationName();
        options.filenameSuffix = ".settings";
        options.osxLibrarySubFolder = "Application Support";
        options.folderName = "~/.config";
        appProperties.setStorageParameters (options);
    }

    const juce::String getApplicationName() override { return JucePlugin_Name; }
    const juce::String getApplicationVersion() override { return JucePlugin_VersionString; }
    bool moreThanOneInstanceAllowed() override { return true; }
    void anotherInstanceStarted (const juce::String&) override {}

    void initialise (const juce::String&) override
    {
        const auto background = juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId);
        auto& settings = *appProperties.getUserSettings();
        chooseJackWhenServerRuns (settings);
        mainWindow = std::make_unique<OrrelinStandaloneWindow> (getApplicationName(), background, settings);
        mainWindow->setVisible (true);
    }

    void shutdown() override
    {
        mainWindow = nullptr;
        appProperties.saveIfNeeded();
    }

    // A modal dialog still open is closed first, and the quit asked again shortly.
    void systemRequestedQuit() override
    {
        if (mainWindow != nullptr)
            mainWindow->pluginHolder->savePluginState();

        if (juce::ModalComponentManager::getInstance()->cancelAllModalComponents())
            juce::Timer::callAfterDelay (100, [] {
                if (auto* app = juce::JUCEApplicationBase::getInstance())
                    app->systemRequestedQuit();
            });
        else
            quit();
    }

private:
    juce::ApplicationProperties appProperties;
    std::unique_ptr<OrrelinStandaloneWindow> mainWindow;
};
} // namespace
} // namespace orrelin

juce::JUCEApplicationBase* juce_CreateApplication();
juce::JUCEApplicationBase* juce_CreateApplication()
{
    return new orrelin::OrrelinStandaloneApp();
}
