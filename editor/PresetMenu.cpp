/*
 * Implements the dialog windows for preset questions, the preset menu, a parameter watcher and a
 * combo box that hands its pop-up to a callback. build() copies the session's user presets into
 * listedPresets and gives each item an id. choose() maps an id back, by range, to a factory
 * program index or to an entry of that copy; any other id goes to a fixed action. So choose() must
 * follow the build() whose menu produced the id. File actions run through PresetDialogs callbacks,
 * and a failure is told through tell(); for saving and renaming, the dismissal reopens the name
 * dialog with the name as typed. AlertWindowDialogs makes each window with makeWindow(), then runs
 * it through show(); a shared flag drops answers that arrive after the object is gone.
 */
#include "editor/PresetMenu.h"

#include "editor/DesktopFolders.h"

namespace orrelin
{
namespace
{
// The return code of each dialog's accepting button. Cancel and Close return 0, so a callback that
// checks for this value treats them as a refusal.
constexpr int acceptedButton = 1;

juce::PopupMenu::Item menuItem (int id, const juce::String& text, bool enabled, bool ticked = false,
                                const juce::String& keyText = {})
{
    juce::PopupMenu::Item item (text);
    item.itemID = id;
    item.isEnabled = enabled;
    item.isTicked = ticked;
    item.shortcutKeyDescription = keyText;
    return item;
}
} // namespace

//==============================================================================
AlertWindowDialogs::AlertWindowDialogs (juce::Component& windowsAbove) : owner (windowsAbove) {}

// The flag is cleared first, so the callback that exitModalState() triggers below returns at once
// instead of reaching a destroyed object.
AlertWindowDialogs::~AlertWindowDialogs()
{
    *alive = false;
    // A SafePointer turns null once JUCE deletes its window after dismissal, so windows that are
    // already closed are skipped here.
    for (auto& window : openWindows)
        if (window != nullptr)
        {
            // The window is deleted later, perhaps after the editor's look-and-feel.
            window->setLookAndFeel (nullptr);
            window->exitModalState (0);
        }
}

std::unique_ptr<juce::AlertWindow> AlertWindowDialogs::makeWindow (const juce::String& title, const juce::String& message,
                                                                   juce::MessageBoxIconType icon)
{
    // Passing the owner as the associated component places the window over the editor.
    auto window = std::make_unique<juce::AlertWindow> (title, message, icon, &owner);
    // Before anything is added: the buttons and the field take their sizes and fonts from it.
    window->setLookAndFeel (&owner.getLookAndFeel());
    return window;
}

void AlertWindowDialogs::show (std::unique_ptr<juce::AlertWindow> window,
                               std::function<void (juce::AlertWindow&, int)> onResult)
{
    // Ownership passes to JUCE, which deletes the window once it is dismissed; the vector only
    // observes it.
    auto* shown = window.release();
    openWindows.emplace_back (shown);
    // The window takes the keyboard, for its first control in focus order. It is deleted
    // after the callback, which therefore may still read its fields. The editor takes
    // the keyboard back first, so that the undo keys work at once and a
    // dialog that the answer opens can take it in turn.
    shown->enterModalState (true,
                            juce::ModalCallbackFunction::create ([shown, home = &owner, onResult = std::move (onResult),
                                                                  stillAlive = alive] (int result)
                                                                 {
                                                                     // The flag is checked before `home` is touched,
                                                                     // because the editor may already be destroyed when a
                                                                     // late answer arrives.
                                                                     if (! *stillAlive)
                                                                         return;
                                                                     home->grabKeyboardFocus();
                                                                     onResult (*shown, result);
                                                                 }),
                            true);
}

void AlertWindowDialogs::askForName (const juce::String& title, const juce::String& message,
                                     const juce::String& initialName, const juce::String& confirmButton,
                                     std::function<void (const juce::String&)> onName)
{
    auto window = makeWindow (title, message, juce::MessageBoxIconType::NoIcon);
    window->addTextEditor ("name", initialName);
    auto* field = window->getTextEditor ("name");
    // JUCE puts the buttons first in the window's focus order, so the keys would go to
    // the first one; given the same place, the field above them comes first.
    field->setExplicitFocusOrder (1);
    // Filling the field queues a change of its value; a field whose value no one else
    // holds takes that queued, offered name back when it arrives, over whatever was
    // typed in the meantime. Held here, the value follows the typing instead.
    auto typedName = std::make_shared<juce::Value>();
    // The shared Value is captured by the callback below, so it stays alive for as long as the
    // window does.
    typedName->referTo (field->getTextValue());
    // Return confirms the name and Escape cancels it; only the confirm button returns
    // acceptedButton.
    window->addButton (confirmButton, acceptedButton, juce::KeyPress (juce::KeyPress::returnKey));
    window->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));
    show (std::move (window), [onName = std::move (onName), typedName] (juce::AlertWindow& answered, int result)
          {
              // The name is read from the field when the answer arrives, which is still possible
              // because the window is deleted only after this callback.
              if (result == acceptedButton)
                  onName (answered.getTextEditorContents ("name"));
          });
}

void AlertWindowDialogs::confirm (const juce::String& title, const juce::String& message,
                                  const juce::String& confirmButton, std::function<void()> onConfirmed)
{
    auto window = makeWindow (title, message, juce::MessageBoxIconType::QuestionIcon);
    window->addButton (confirmButton, acceptedButton, juce::KeyPress (juce::KeyPress::returnKey));
    window->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));
    show (std::move (window), [onConfirmed = std::move (onConfirmed)] (juce::AlertWindow&, int result)
          {
              if (result == acceptedButton)
                  onConfirmed();
          });
}

void AlertWindowDialogs::showPath (const juce::String& title, const juce::String& message, const juce::String& path)
{
    auto window = makeWindow (title, message, juce::MessageBoxIconType::InfoIcon);
    window->addTextEditor ("path", path);
    auto* pathBox = window->getTextEditor ("path");
    // The field is read-only, shows a caret, comes first in focus order and has all its text
    // selected, so the path can be copied with the keyboard at once.
    pathBox->setReadOnly (true);
    pathBox->setCaretVisible (true);
    pathBox->setExplicitFocusOrder (1);
    pathBox->selectAll();
    // Copy path has no key. Return and Escape both close the dialog without copying.
    window->addButton ("Copy path", acceptedButton);
    window->addButton ("Close", 0, juce::KeyPress (juce::KeyPress::returnKey), juce::KeyPress (juce::KeyPress::escapeKey));
    show (std::move (window), [path] (juce::AlertWindow&, int result)
          {
              // The captured string is copied, not the field's text; the field is read-only, so
              // the two stay the same.
              if (result == acceptedButton)
                  juce::SystemClipboard::copyTextToClipboard (path);
          });
}

void AlertWindowDialogs::tell (const juce::String& title, const juce::String& message, std::function<void()> onDismissed)
{
    auto window = makeWindow (title, message, juce::MessageBoxIconType::WarningIcon);
    // One button answers both Return and Escape, and the result is ignored: any close counts as
    // read.
    window->addButton ("OK", acceptedButton, juce::KeyPress (juce::KeyPress::returnKey), juce::KeyPress (juce::KeyPress::escapeKey));
    show (std::move (window), [onDismissed = std::move (onDismissed)] (juce::AlertWindow&, int)
          {
              if (onDismissed != nullptr)
                  onDismissed();
          });
}

//==============================================================================
PresetMenu::PresetMenu (PresetSession& sessionToUse, PresetDialogs& dialogsToUse, int numFactoryPrograms,
                        std::function<juce::String (int)> programName)
    : openFolder (openFolderOnDesktop), session (sessionToUse), dialogs (dialogsToUse),
      numPrograms (numFactoryPrograms), programNameOf (std::move (programName))
{
}

juce::String PresetMenu::undoKeyText()
{
    // commandModifier is Cmd on macOS and Ctrl elsewhere. The text is only shown beside the menu
    // item; the key itself is bound by other code.
    return juce::KeyPress ('z', juce::ModifierKeys::commandModifier, 0).getTextDescriptionWithIcons();
}

juce::String PresetMenu::redoKeyText()
{
    return juce::KeyPress ('z', juce::ModifierKeys::commandModifier | juce::ModifierKeys::shiftModifier, 0)
        .getTextDescriptionWithIcons();
}

juce::PopupMenu PresetMenu::build()
{
    // The snapshot taken here is what choose() indexes, so the ids of user presets stay valid only
    // until the next build().
    listedPresets = session.userPresets();
    const auto shownName = session.shownName();
    const bool userPresetShown = session.isUserPresetShown();

    juce::PopupMenu menu;
    menu.addSectionHeader ("Factory programs");
    // Factory ids run from 1 to numPrograms. They stay apart from the user ids only while
    // numPrograms is below 999, and the user ids stay below revertItem only while fewer than 2000
    // presets are listed.
    for (int i = 0; i < numPrograms; ++i)
        menu.addItem (menuItem (firstFactoryProgram + i, programNameOf (i), true,
                                session.isFactoryProgramShown() && programNameOf (i) == shownName));

    menu.addSectionHeader ("User presets");
    if (listedPresets.empty())
        menu.addItem (menuItem (-1, "(none saved yet)", false));
    for (size_t i = 0; i < listedPresets.size(); ++i)
        menu.addItem (menuItem (firstUserPreset + (int) i, listedPresets[i].label(), true,
                                userPresetShown && listedPresets[i].name == shownName));

    menu.addSeparator();
    menu.addItem (menuItem (revertItem, "Revert to \"" + shownName + "\"", session.canRevert()));
    menu.addItem (menuItem (undoItem, "Undo", session.canUndo(), false, undoKeyText()));
    menu.addItem (menuItem (redoItem, "Redo", session.canRedo(), false, redoKeyText()));
    menu.addSeparator();
    menu.addItem (menuItem (saveAsItem, juce::String::fromUTF8 ("Save preset as\xe2\x80\xa6"), true));
    // Rename and Delete act on the shown preset, so they are enabled only while a user preset is
    // shown.
    menu.addItem (menuItem (renameItem, juce::String::fromUTF8 ("Rename\xe2\x80\xa6"), userPresetShown));
    menu.addItem (menuItem (deleteItem, juce::String::fromUTF8 ("Delete\xe2\x80\xa6"), userPresetShown));
    menu.addItem (menuItem (showFolderItem, "Show preset folder", true));
    return menu;
}

void PresetMenu::choose (int itemId)
{
    // For example, with 8 programs, id 5 gives 5 - 1 = 4 and chooses program 4, while id 0 gives
    // -1, fails this test and ends in the default case.
    if (juce::isPositiveAndBelow (itemId - firstFactoryProgram, numPrograms))
    {
        session.chooseProgram (itemId - firstFactoryProgram);
        return;
    }

    // For example, id 1002 with three presets listed gives index 2; an id past the snapshot falls
    // through to the switch.
    if (juce::isPositiveAndBelow (itemId - firstUserPreset, (int) listedPresets.size()))
    {
        const auto& name = listedPresets[(size_t) (itemId - firstUserPreset)].name;
        // The preset on show, unchanged: loading it again would only send the same values.
        if (session.isUserPresetShown() && session.shownName() == name && ! session.isModified())
            return;
        // reportFailure() opens a dialog only when the load failed.
        reportFailure ("Cannot load the preset", session.loadUserPreset (name));
        return;
    }

    switch (itemId)
    {
        case revertItem: session.revert(); break;
        case undoItem: session.undo(); break;
        case redoItem: session.redo(); break;
        case saveAsItem: saveAs(); break;
        case renameItem: renameShown(); break;
        case deleteItem: deleteShown(); break;
        case showFolderItem: showFolder(); break;
        default: break;
    }
}

void PresetMenu::showFolder()
{
    const auto& store = session.store();
    // The folder is created first, so that the desktop and the path dialog are given a folder that
    // exists.
    if (const auto created = store.createFolder(); created.failed())
    {
        reportFailure ("Cannot show the preset folder", created);
        return;
    }
    // openFolder defaults to openFolderOnDesktop, as set in the constructor.
    if (openFolder (store.folder()))
        return;
    dialogs.showPath ("Preset folder", "Your presets are kept in this folder (no program here opens folders):",
                      store.folder().getFullPathName());
}

void PresetMenu::reportFailure (const juce::String& title, const juce::Result& result, std::function<void()> tryAgain)
{
    // A result that succeeded shows nothing, and `tryAgain` is then never run.
    if (result.failed())
        dialogs.tell (title, result.getErrorMessage(), std::move (tryAgain));
}

void PresetMenu::saveAs()
{
    // The suggestion is the shown name only for a user preset; a factory program starts from an
    // empty field.
    askSaveName (session.isUserPresetShown() ? session.shownName() : juce::String());
}

// A name that is refused brings the dialog back with the name as typed, to be mended.
void PresetMenu::askSaveName (const juce::String& suggestion)
{
    // After a confirmed name, a name that fails the check is told, and the dialog then reopens
    // with what was typed. A free name is saved at once. A name that matches an existing preset
    // asks before it is replaced, and a refusal there drops the save.
    dialogs.askForName ("Save preset", "A name for the sound as it is now:", suggestion, "Save",
                        [this] (const juce::String& typed)
                        {
                            const auto check = session.checkNewName (typed);
                            if (check.validity.failed())
                            {
                                reportFailure ("Cannot save the preset", check.validity, [this, typed] { askSaveName (typed); });
                                return;
                            }
                            // `replaces` holds the name of the existing preset that would be
                            // overwritten; empty means no preset has that name.
                            if (check.replaces.isEmpty())
                            {
                                saveUnder (typed);
                                return;
                            }
                            dialogs.confirm ("Replace preset", "There is already a preset named " + check.replaces.quoted()
                                                                   + ". Replace it with the sound as it is now?",
                                             "Replace", [this, typed] { saveUnder (typed); });
                        });
}

void PresetMenu::saveUnder (const juce::String& typedName)
{
    // A failed save is only told: no retry callback is passed, so the dialog does not come back.
    reportFailure ("Cannot save the preset", session.saveUserPreset (typedName));
}

void PresetMenu::renameShown()
{
    if (session.isUserPresetShown())
        askNewName (session.shownName());
}

void PresetMenu::askNewName (const juce::String& suggestion)
{
    // The quoted name is the one shown when the dialog opens, not when it is answered.
    dialogs.askForName ("Rename preset", "A new name for " + session.shownName().quoted() + ":", suggestion, "Rename",
                        [this] (const juce::String& typed)
                        {
                            // A refused rename brings the dialog back with the typed name once the
                            // failure has been read.
                            reportFailure ("Cannot rename the preset", session.renameShownPreset (typed),
                                           [this, typed] { askNewName (typed); });
                        });
}

void PresetMenu::deleteShown()
{
    if (! session.isUserPresetShown())
        return;
    dialogs.confirm ("Delete preset", "Delete the preset " + session.shownName().quoted()
                                          + "? Its file is removed from the preset folder.",
                     "Delete", [this] { reportFailure ("Cannot delete the preset", session.deleteShownPreset()); });
}

//==============================================================================
ParameterChangeWatcher::ParameterChangeWatcher (juce::AudioProcessor& processor, std::function<void()> onChange)
    : onMessageThreadChange (std::move (onChange)), listening (processor.getParameters(), *this)
{
}

ParameterChangeWatcher::~ParameterChangeWatcher() = default;

void ParameterChangeWatcher::parameterValueChanged (int, float)
{
    // Only changes made on the message thread call back here; changes made on other threads are
    // ignored by this watcher.
    if (juce::MessageManager::existsAndIsCurrentThread())
        onMessageThreadChange();
}

//==============================================================================
void PresetBox::showPopup()
{
    // Without a handler, the box shows JUCE's own list of its items.
    if (onMenuRequest == nullptr)
    {
        juce::ComboBox::showPopup();
        return;
    }
    onMenuRequest();
}
} // namespace orrelin
