// The preset bar as a musician uses it: the modified mark, the menu and its
// dialogs (answered by script), the step buttons through user presets, undo keys
// and the remembered window size.

#include "EditorProbe.h"
#include "EditorTestSupport.h"
#include "support/TemporaryDataHome.h"

#include "engine/ParameterIds.h"

#include <deque>

namespace
{
using namespace orrelin;
using namespace orrelin::test;

// Reads the parameter's current value in its own units rather than 0 to 1, so the checks below
// compare numbers as the knobs show them, such as drive 90 or dry/wet 40.
float plain (OrrelinAudioProcessor& processor, const char* id) { return processor.apvts.getRawParameterValue (id)->load(); }

// Acts as the host would: the plain value is mapped into the parameter's 0 to 1 range and set with
// a host notification, so the change counts as a modification of the sound but, as the undo test
// shows, not as an undo step.
void setByHost (OrrelinAudioProcessor& processor, const char* id, float plainValue)
{
    auto* parameter = processor.apvts.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
}

// A knob dragged as the mouse drags it: one drag notification around the moves.
void drag (juce::Slider& slider, std::initializer_list<double> values)
{
    // The scoped notification wraps every move, so the slider reports one drag start and one drag
    // end around all the values; the undo test relies on this to see a drag through 30, 40 and 50
    // as one step.
    const juce::Slider::ScopedDragNotification dragging (slider);
    for (const auto value : values)
        slider.setValue (value, juce::sendNotificationSync);
}

// Answers the menu's questions from a script and records what it was told.
class ScriptedDialogs : public PresetDialogs
{
public:
    // Each name dialog takes the front answer; an empty string, or an empty queue, leaves onName
    // uncalled, as a cancelled dialog would.
    std::deque<juce::String> names;   // typed into each name dialog; an empty answer cancels
    // An empty queue answers false, so a confirmation the test did not script is declined.
    std::deque<bool> confirmations;   // each confirmation's answer
    // A name dialog records its title with the name it offered, and a confirmation records its
    // title alone; told collects every message shown.
    juce::StringArray asked, told;

    void askForName (const juce::String& title, const juce::String&, const juce::String& initialName,
                     const juce::String&, std::function<void (const juce::String&)> onName) override
    {
        // Recorded before answering, so a test can check the name offered even when the answer
        // cancels, for example "Rename preset: Draft".
        asked.add (title + ": " + initialName);
        const auto answer = next (names, juce::String());
        if (answer.isNotEmpty())
            onName (answer);
    }

    void confirm (const juce::String& title, const juce::String&, const juce::String&,
                  std::function<void()> onConfirmed) override
    {
        asked.add (title);
        if (next (confirmations, false))
            onConfirmed();
    }

    // The message is taken as dismissed at once, so any follow-up the menu hangs on dismissal runs
    // inside the same call.
    void tell (const juce::String&, const juce::String& message, std::function<void()> onDismissed) override
    {
        told.add (message);
        if (onDismissed != nullptr)
            onDismissed();
    }
    void showPath (const juce::String&, const juce::String&, const juce::String& path) override { shownPaths.add (path); }

    juce::StringArray shownPaths;

private:
    // Answers are used in order across calls; once the queue runs out, every further question gets
    // the fallback.
    template <typename T>
    static T next (std::deque<T>& answers, T fallback)
    {
        if (answers.empty())
            return fallback;
        auto answer = answers.front();
        answers.pop_front();
        return answer;
    }
};

struct MenuItem
{
    int id;
    juce::String text;
    bool enabled, ticked;
};

// Separators and section headers are dropped, so indices count only choosable entries: the factory
// programs at 0 to 11, then the user presets, then the actions.
std::vector<MenuItem> itemsOf (const juce::PopupMenu& menu)
{
    std::vector<MenuItem> items;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        if (! item.isSeparator && ! item.isSectionHeader)
            items.push_back ({ item.itemID, item.text, item.isEnabled, item.isTicked });
    }
    return items;
}

// Matches by prefix, so "Revert" finds "Revert to \"Alpine\"" and "Rename" finds the entry with
// its ellipsis; the first match wins, and nullptr comes back when nothing matches.
const MenuItem* findItem (const std::vector<MenuItem>& items, const juce::String& text)
{
    for (const auto& item : items)
        if (item.text.startsWith (text))
            return &item;
    return nullptr;
}

// Members are built in declaration order, so the temporary data home exists before the processor,
// and the menu is made after the session and dialogs it is handed.
class PresetBar : public ::testing::Test
{
protected:
    TemporaryDataHome dataHome;
    OrrelinAudioProcessor processor;
    ScriptedDialogs dialogs;
    // The name lookup reads the processor at each call, so the menu always lists the program names
    // the processor holds at that moment.
    PresetMenu menu { processor.presetSession, dialogs, processor.getNumPrograms(),
                      [this] (int index) { return processor.getProgramName (index); } };

    // Lists only the files directly inside the preset folder, sorted ignoring case, so expected
    // lists can be written in a fixed order.
    juce::StringArray presetFiles() const
    {
        juce::StringArray names;
        for (const auto& file : dataHome.presetFolder().findChildFiles (juce::File::findFiles, false))
            names.add (file.getFileName());
        names.sort (true);
        return names;
    }
};

//==============================================================================
TEST_F (PresetBar, TheBoxMarksASoundThatDiffersFromTheShownProgram)
{
    OrrelinAudioProcessorEditor editor (processor);
    EditorProbe probe (editor);
    EXPECT_EQ (probe.presetBox().getText(), "Default settings") << "a fresh instance holds the defaults, not Init";
    EXPECT_EQ (probe.presetBox().getSelectedItemIndex(), -1);

    // A program set by the host reaches the box only at the next timer tick.
    processor.setCurrentProgram (0);
    editor.timerCallback();
    EXPECT_EQ (probe.presetBox().getText(), "01: Init (Default Clean)") << "Init itself, unmarked";

    processor.setCurrentProgram (2);
    editor.timerCallback();
    EXPECT_EQ (probe.presetBox().getText(), "03: Cascading Octave Shimmer");
    EXPECT_EQ (probe.presetBox().getSelectedItemIndex(), 2);

    // The star follows the values themselves: putting feedback back to 68, this program's value as
    // the test has it, removes it again.
    setByHost (processor, ids::feedback, 10.0f);
    EXPECT_EQ (probe.presetBox().getText(), "03: Cascading Octave Shimmer *") << "at once, without a timer tick";
    setByHost (processor, ids::feedback, 68.0f);
    EXPECT_EQ (probe.presetBox().getText(), "03: Cascading Octave Shimmer");
}

TEST_F (PresetBar, TheMenuListsProgramsThenUserPresetsThenActions)
{
    processor.setCurrentProgram (1);
    ASSERT_TRUE (processor.presetSession.saveUserPreset ("zebra").wasOk());
    ASSERT_TRUE (processor.presetSession.saveUserPreset ("Alpine").wasOk());

    const auto items = itemsOf (menu.build());
    juce::StringArray texts;
    for (const auto& item : items)
        texts.add (item.text);

    // Twelve factory programs, the two user presets and seven actions.
    ASSERT_EQ (texts.size(), 12 + 2 + 7);
    EXPECT_EQ (texts[0], "01: Init (Default Clean)");
    EXPECT_EQ (texts[11], "12: Ghostly Tape Float");
    EXPECT_EQ (texts[12], "Alpine");
    EXPECT_EQ (texts[13], "zebra");
    // Alpine, saved last, is the preset on show, so saving a preset also makes it the shown one.
    EXPECT_TRUE (items[12].ticked) << "the preset on show";
    EXPECT_FALSE (items[1].ticked);
    EXPECT_EQ (texts.joinIntoString ("|").fromFirstOccurrenceOf ("zebra|", false, false),
               juce::String::fromUTF8 ("Revert to \"Alpine\"|Undo|Redo|Save preset as\xe2\x80\xa6|Rename\xe2\x80\xa6|Delete\xe2\x80\xa6|Show preset folder"));
    EXPECT_FALSE (findItem (items, "Revert")->enabled) << "nothing to revert";
    EXPECT_TRUE (findItem (items, "Rename")->enabled);

    // On a modified factory program, Revert is offered, while Rename and Delete are refused.
    processor.presetSession.chooseProgram (4);
    setByHost (processor, ids::drive, 90.0f);
    const auto onProgram = itemsOf (menu.build());
    EXPECT_TRUE (findItem (onProgram, "Revert")->enabled);
    EXPECT_FALSE (findItem (onProgram, "Rename")->enabled) << "factory programs keep their names";
    EXPECT_FALSE (findItem (onProgram, "Delete")->enabled);
    EXPECT_TRUE (findItem (onProgram, "Undo")->enabled);
}

TEST_F (PresetBar, ChoosingTheShownEntryAgainRevertsOnlyWhatWasModified)
{
    processor.setCurrentProgram (3);
    const auto stepsBefore = processor.presetSession.undoHistory().size();
    menu.build();
    // The entry for program index 3, the one already shown; unmodified, choosing it leaves the
    // undo history as it was.
    menu.choose (PresetMenu::firstFactoryProgram + 3);
    EXPECT_EQ (processor.presetSession.undoHistory().size(), stepsBefore) << "unmodified: nothing is sent";

    setByHost (processor, ids::drive, 90.0f);
    menu.choose (PresetMenu::firstFactoryProgram + 3);
    // Choosing the shown entry after a change brings back the program's drive, 36 by this test.
    EXPECT_NEAR (plain (processor, ids::drive), 36.0f, 1.0e-4f);

    ASSERT_TRUE (processor.presetSession.saveUserPreset ("Titan").wasOk());
    setByHost (processor, ids::dryWet, 3.0f);
    // Rebuilt so that the new user preset has an entry before firstUserPreset is chosen.
    menu.build();
    menu.choose (PresetMenu::firstUserPreset);
    EXPECT_NEAR (plain (processor, ids::dryWet), 40.0f, 1.0e-4f);

    setByHost (processor, ids::dryWet, 7.0f);
    menu.choose (PresetMenu::revertItem);
    EXPECT_NEAR (plain (processor, ids::dryWet), 40.0f, 1.0e-4f);
}

//==============================================================================
TEST_F (PresetBar, SaveAsAsksForANameAndConfirmsBeforeReplacing)
{
    // The typed name is trimmed, so "  First Light " is saved as "First Light.orrelinpreset".
    setByHost (processor, ids::drive, 21.0f);
    dialogs.names = { "  First Light " };
    menu.choose (PresetMenu::saveAsItem);
    EXPECT_EQ (presetFiles(), juce::StringArray ("First Light.orrelinpreset"));
    EXPECT_EQ (processor.presetSession.shownName(), "First Light");

    // The same name in other letters: asked, declined, nothing written.
    setByHost (processor, ids::drive, 55.0f);
    // Names are compared ignoring case, so this counts as the existing preset and needs
    // confirmation before it is replaced.
    dialogs.names = { "FIRST LIGHT" };
    dialogs.confirmations = { false };
    menu.choose (PresetMenu::saveAsItem);
    EXPECT_TRUE (dialogs.asked.contains ("Replace preset"));
    EXPECT_EQ (presetFiles(), juce::StringArray ("First Light.orrelinpreset"));

    dialogs.names = { "FIRST LIGHT" };
    dialogs.confirmations = { true };
    menu.choose (PresetMenu::saveAsItem);
    // Once confirmed, the file takes the new spelling, and loading "first light" still finds it,
    // carrying drive 55.
    EXPECT_EQ (presetFiles(), juce::StringArray ("FIRST LIGHT.orrelinpreset"));
    ASSERT_TRUE (processor.presetSession.loadUserPreset ("first light").wasOk());
    EXPECT_EQ (plain (processor, ids::drive), 55.0f);
}

TEST_F (PresetBar, BadNamesAndFailuresAreToldAndLoseNothing)
{
    ASSERT_TRUE (processor.presetSession.saveUserPreset ("Keep").wasOk());
    ASSERT_TRUE (processor.presetSession.saveUserPreset ("Other").wasOk());

    struct Case
    {
        const char* typed;
        int item;
        const char* toldPart;
    };
    // Each case gives the typed name, the action it answers and a part of the one message
    // expected; the two files must stay as they were after every case.
    const Case cases[] {
        { "a/b", PresetMenu::saveAsItem, "cannot hold any of" },
        { "   ", PresetMenu::saveAsItem, "needs a name" },
        { "Keep", PresetMenu::renameItem, "already a preset named \"Keep\"" },
        { "x?", PresetMenu::renameItem, "cannot hold any of" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.typed);
        dialogs.told.clear();
        dialogs.names = { c.typed };
        menu.choose (c.item);
        ASSERT_EQ (dialogs.told.size(), 1);
        EXPECT_TRUE (dialogs.told[0].contains (c.toldPart)) << dialogs.told[0];
        EXPECT_EQ (presetFiles(), juce::StringArray ("Keep.orrelinpreset", "Other.orrelinpreset"));
    }

    // A preset that has gone bad since the menu was built is refused with a message.
    menu.build();
    // The file is spoiled after the menu was built, so the entry still points at it; Keep sorts
    // first, so firstUserPreset is Keep.
    ASSERT_TRUE (dataHome.presetFolder().getChildFile ("Keep.orrelinpreset").replaceWithText ("broken"));
    dialogs.told.clear();
    const auto before = plain (processor, ids::drive);
    menu.choose (PresetMenu::firstUserPreset);
    ASSERT_EQ (dialogs.told.size(), 1);
    EXPECT_TRUE (dialogs.told[0].contains ("holds no settings")) << dialogs.told[0];
    EXPECT_EQ (plain (processor, ids::drive), before);
}

TEST_F (PresetBar, RenameAndDeleteActOnTheShownPresetAfterConfirmation)
{
    ASSERT_TRUE (processor.presetSession.saveUserPreset ("Draft").wasOk());

    dialogs.names = { "Final" };
    menu.choose (PresetMenu::renameItem);
    EXPECT_TRUE (dialogs.asked.contains ("Rename preset: Draft")) << "offers the current name";
    EXPECT_EQ (presetFiles(), juce::StringArray ("Final.orrelinpreset"));
    EXPECT_EQ (processor.presetSession.shownName(), "Final");

    // A declined confirmation keeps the file; an accepted one removes it and leaves no user preset
    // on show.
    dialogs.confirmations = { false };
    menu.choose (PresetMenu::deleteItem);
    EXPECT_EQ (presetFiles(), juce::StringArray ("Final.orrelinpreset"));

    dialogs.confirmations = { true };
    menu.choose (PresetMenu::deleteItem);
    EXPECT_TRUE (presetFiles().isEmpty());
    EXPECT_FALSE (processor.presetSession.isUserPresetShown());
}

//==============================================================================
// A and B switch the whole sound in one click and show which slot is on; the copy
// button copies the slot on show into the other and names the direction.
TEST_F (PresetBar, SlotButtonsSwitchAndCopyTheWholeSound)
{
    processor.setCurrentProgram (2);
    OrrelinAudioProcessorEditor editor (processor);
    EditorProbe probe (editor);
    // The arrow the copy button puts between the slot letters to name the direction of the copy.
    const auto arrow = juce::String::fromUTF8 ("\xe2\x86\x92");
    EXPECT_TRUE (probe.slotA().getToggleState());
    EXPECT_FALSE (probe.slotB().getToggleState());
    EXPECT_EQ (probe.copySlot().getButtonText(), "A" + arrow + "B");

    setByHost (processor, ids::drive, 70.0f);
    // Clicks are simulated by calling onClick directly, without the mouse.
    probe.slotB().onClick();
    EXPECT_EQ (processor.presetSession.shownSlot(), 1);
    EXPECT_TRUE (probe.slotB().getToggleState());
    EXPECT_FALSE (probe.slotA().getToggleState());
    EXPECT_EQ (probe.copySlot().getButtonText(), "B" + arrow + "A");
    // B, never shown before, takes A's sound as it stands, drive 70 included.
    EXPECT_EQ (plain (processor, ids::drive), 70.0f) << "B starts as a copy of A";

    setByHost (processor, ids::drive, 10.0f);
    setByHost (processor, ids::feedback, 90.0f);
    // Returning to A brings back A's drive of 70 and drops B's changes, while the box still marks
    // the sound as differing from program 03.
    probe.slotA().onClick();
    EXPECT_EQ (plain (processor, ids::drive), 70.0f);
    EXPECT_NE (plain (processor, ids::feedback), 90.0f);
    EXPECT_EQ (probe.presetBox().getText(), "03: Cascading Octave Shimmer *");

    const auto steps = processor.presetSession.undoHistory().size();
    // Clicking the slot already on show adds no undo step.
    probe.slotA().onClick();
    EXPECT_EQ (processor.presetSession.undoHistory().size(), steps) << "the slot on show: nothing to do";

    // Copies A into B while A is shown, so B then shows A's drive of 70.
    probe.copySlot().onClick();
    probe.slotB().onClick();
    EXPECT_EQ (plain (processor, ids::drive), 70.0f) << "A was copied over B";
    EXPECT_NE (plain (processor, ids::feedback), 90.0f);
}

TEST_F (PresetBar, StepButtonsRunOnIntoTheUserPresets)
{
    ASSERT_TRUE (processor.presetSession.saveUserPreset ("Mine").wasOk());
    processor.setCurrentProgram (11);
    OrrelinAudioProcessorEditor editor (processor);
    EditorProbe probe (editor);

    // From the last program, index 11, Next runs on into the user presets, then wraps around to
    // program 0; Prev from there goes back to the last user preset.
    probe.next().onClick();
    EXPECT_EQ (probe.presetBox().getText(), "Mine");
    probe.next().onClick();
    EXPECT_EQ (probe.presetBox().getText(), "01: Init (Default Clean)");
    probe.prev().onClick();
    EXPECT_EQ (probe.presetBox().getText(), "Mine");
    EXPECT_EQ (processor.getCurrentProgram(), 0) << "the host's program list is untouched by user presets";
}

// Where no program of the desktop opens folders, the folder's path is shown instead, and
// the folder is made so that the path leads somewhere.
TEST_F (PresetBar, ShowPresetFolderShowsThePathWhereTheDesktopCannotOpenIt)
{
    struct Case
    {
        bool desktopOpens;
        int pathsShown;
    };
    for (const auto c : { Case { false, 1 }, Case { true, 0 } })
    {
        ScriptedDialogs answers;
        PresetMenu folderMenu { processor.presetSession, answers, processor.getNumPrograms(),
                                [this] (int index) { return processor.getProgramName (index); } };
        juce::Array<juce::File> opened;
        // Stands in for the desktop's folder opener: it records the folder only when it is set to
        // succeed, and its result decides whether the path is shown instead.
        folderMenu.openFolder = [&c, &opened] (const juce::File& folder)
        {
            if (c.desktopOpens)
                opened.add (folder);
            return c.desktopOpens;
        };
        // The folder is removed before each case, so the checks below show that choosing the item
        // makes it again.
        dataHome.presetFolder().deleteRecursively();

        folderMenu.choose (PresetMenu::showFolderItem);
        ASSERT_EQ (answers.shownPaths.size(), c.pathsShown) << "desktop opens folders: " << c.desktopOpens;
        if (c.pathsShown > 0)
        {
            EXPECT_EQ (answers.shownPaths[0], dataHome.presetFolder().getFullPathName());
        }
        EXPECT_TRUE (dataHome.presetFolder().isDirectory());
        EXPECT_EQ (opened.size(), c.desktopOpens ? 1 : 0);
        EXPECT_TRUE (answers.told.isEmpty());
    }
}

TEST_F (PresetBar, CtrlZUndoesAKnobDragAndCtrlShiftZOrCtrlYRedoesIt)
{
    processor.setCurrentProgram (2);
    OrrelinAudioProcessorEditor editor (processor);
    // Entry 1 of the bound controls is the drive slider; the assertion guards the cast below.
    const auto controls = EditorProbe (editor).boundControls();
    ASSERT_STREQ (controls[1].first, ids::drive);
    auto& slider = *dynamic_cast<juce::Slider*> (controls[1].second);

    drag (slider, { 30.0, 40.0, 50.0 });
    setByHost (processor, ids::feedback, 12.0f); // automation: not a step
    EXPECT_EQ (plain (processor, ids::drive), 50.0f);

    // commandModifier is JUCE's platform command key, Cmd on macOS and Ctrl elsewhere, so the same
    // test covers both.
    const auto command = juce::ModifierKeys::commandModifier;
    EXPECT_TRUE (editor.keyPressed (juce::KeyPress ('z', command, 0)));
    // Undo takes drive back to this program's 22 but keeps the host's feedback of 12, so the box
    // still shows the star.
    EXPECT_NEAR (plain (processor, ids::drive), 22.0f, 1.0e-4f) << "the whole drag is one step";
    EXPECT_EQ (plain (processor, ids::feedback), 12.0f);
    EXPECT_EQ (EditorProbe (editor).presetBox().getText(), "03: Cascading Octave Shimmer *");

    // Redo is reachable by both Ctrl+Shift+Z and Ctrl+Y; each restores the whole drag in one step.
    EXPECT_TRUE (editor.keyPressed (juce::KeyPress ('z', command | juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_EQ (plain (processor, ids::drive), 50.0f);
    EXPECT_TRUE (editor.keyPressed (juce::KeyPress ('z', command, 0)));
    EXPECT_TRUE (editor.keyPressed (juce::KeyPress ('y', command, 0)));
    EXPECT_EQ (plain (processor, ids::drive), 50.0f);

    // A plain z is not consumed, so the key is left for other handlers.
    EXPECT_FALSE (editor.keyPressed (juce::KeyPress ('z', 0, 0))) << "a plain z is not undo";
}

//==============================================================================
TEST_F (PresetBar, TheEditorOpensAtItsRememberedSize)
{
    {
        OrrelinAudioProcessorEditor editor (processor);
        EXPECT_EQ (editor.getBounds(), juce::Rectangle<int> (0, 0, 1280, 580));
        // Setting the size the editor already has records nothing, so only a real resize is
        // remembered.
        editor.setSize (1280, 580); // a host confirming the size
        EXPECT_FALSE (processor.getEditorSize().has_value());
        editor.setSize (1388, 764);
    }
    // The size outlives the editor, since the processor holds it.
    EXPECT_EQ (processor.getEditorSize(), std::optional<juce::Point<int>> ({ 1388, 764 }));

    juce::MemoryBlock state;
    processor.getStateInformation (state);
    OrrelinAudioProcessor restored;
    // The size travels in the saved state, so a restored instance opens at 1388 by 764.
    restored.setStateInformation (state.getData(), (int) state.getSize());
    {
        OrrelinAudioProcessorEditor editor (restored);
        EXPECT_EQ (editor.getWidth(), 1388);
        EXPECT_EQ (editor.getHeight(), 764);
    }

    // A size beyond the limits, as a hand-edited block may carry, opens within them.
    restored.setEditorSize ({ 5000, 100 });
    // By this test, 5000 wide is brought down to 1920, and 100 high is brought up to 500.
    OrrelinAudioProcessorEditor clamped (restored);
    EXPECT_EQ (clamped.getWidth(), 1920);
    EXPECT_EQ (clamped.getHeight(), 500);
}
} // namespace
