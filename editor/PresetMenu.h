#pragma once

#include "processor/ParameterListening.h"
#include "processor/PresetSession.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

namespace orrelin
{
// The questions the preset menu asks. The editor answers through dialog windows;
// tests answer by script, so every decision can be checked without a window.
class PresetDialogs
{
public:
    virtual ~PresetDialogs() = default;

    // `onName` runs only when the musician confirms a name, not on cancel.
    virtual void askForName (const juce::String& title, const juce::String& message, const juce::String& initialName,
                             const juce::String& confirmButton, std::function<void (const juce::String&)> onName) = 0;
    // `onConfirmed` runs only when the musician agrees.
    virtual void confirm (const juce::String& title, const juce::String& message, const juce::String& confirmButton,
                          std::function<void()> onConfirmed) = 0;
    // `onDismissed`, when given, runs once the musician has read the message.
    virtual void tell (const juce::String& title, const juce::String& message, std::function<void()> onDismissed) = 0;
    // Shows a path read-only but selectable, so that it can be copied.
    virtual void showPath (const juce::String& title, const juce::String& message, const juce::String& path) = 0;
};

// Asynchronous alert windows over the editor, drawn with its look-and-feel. A name
// dialog opens with the keyboard in its field; when any of them closes, the keyboard
// goes back to the editor. Answers that arrive after this object is gone are
// dropped, and its open windows close with it.
class AlertWindowDialogs : public PresetDialogs
{
public:
    explicit AlertWindowDialogs (juce::Component& windowsAbove);
    ~AlertWindowDialogs() override;

    void askForName (const juce::String& title, const juce::String& message, const juce::String& initialName,
                     const juce::String& confirmButton, std::function<void (const juce::String&)> onName) override;
    void confirm (const juce::String& title, const juce::String& message, const juce::String& confirmButton,
                  std::function<void()> onConfirmed) override;
    void tell (const juce::String& title, const juce::String& message, std::function<void()> onDismissed) override;
    void showPath (const juce::String& title, const juce::String& message, const juce::String& path) override;

private:
    std::unique_ptr<juce::AlertWindow> makeWindow (const juce::String& title, const juce::String& message,
                                                   juce::MessageBoxIconType icon);
    void show (std::unique_ptr<juce::AlertWindow> window, std::function<void (juce::AlertWindow&, int)> onResult);

    juce::Component& owner;
    std::shared_ptr<bool> alive = std::make_shared<bool> (true);
    std::vector<juce::Component::SafePointer<juce::AlertWindow>> openWindows;
};

// The preset box's menu: the factory programs, the user presets sorted by name,
// then Revert, Undo, Redo and the preset file actions. Each item id says what it
// runs, so a test can choose items without showing the menu.
class PresetMenu
{
public:
    enum ItemId
    {
        firstFactoryProgram = 1,       // program i has id 1 + i
        firstUserPreset = 1000,        // the user presets in the order last built
        revertItem = 3000,
        undoItem,
        redoItem,
        saveAsItem,
        renameItem,
        deleteItem,
        showFolderItem,
    };

    PresetMenu (PresetSession& session, PresetDialogs& dialogs, int numFactoryPrograms,
                std::function<juce::String (int)> programName);

    // Lists the user presets again, from disk.
    juce::PopupMenu build();

    // Runs the item with this id; 0 (the menu dismissed) does nothing.
    void choose (int itemId);

    void saveAs();
    void renameShown();
    void deleteShown();
    // Opens the preset folder where the desktop can, and shows its path where it cannot.
    void showFolder();

    // Hands the folder to the desktop, or answers false where it cannot; tests
    // answer it themselves.
    std::function<bool (const juce::File&)> openFolder;

    static juce::String undoKeyText();
    static juce::String redoKeyText();

private:
    // A failure is told; `tryAgain`, when given, runs once the musician has read it.
    void reportFailure (const juce::String& title, const juce::Result& result, std::function<void()> tryAgain = {});
    void askSaveName (const juce::String& suggestion);
    void askNewName (const juce::String& suggestion);
    void saveUnder (const juce::String& typedName);

    PresetSession& session;
    PresetDialogs& dialogs;
    int numPrograms;
    std::function<juce::String (int)> programNameOf;
    std::vector<UserPresetStore::Entry> listedPresets;
};

// Calls back at once when a parameter changes on the message thread, so that the
// preset box's mark never lags a change made there; changes made on other threads
// reach the box with the editor's next timer tick.
class ParameterChangeWatcher : private juce::AudioProcessorParameter::Listener
{
public:
    ParameterChangeWatcher (juce::AudioProcessor& processor, std::function<void()> onChange);
    ~ParameterChangeWatcher() override;

private:
    void parameterValueChanged (int, float) override;
    void parameterGestureChanged (int, bool) override {}

    std::function<void()> onMessageThreadChange;
    ParameterListening listening;
};

// A combo box whose pop-up is the preset menu instead of its own item list; its
// items still mirror the factory programs for the selection and the arrow keys.
class PresetBox : public juce::ComboBox
{
public:
    void showPopup() override;

    std::function<void()> onMenuRequest;
};
} // namespace orrelin
