/*
 * Drives an OrrelinAudioProcessor through its presetSession the way the editor and a host do, and
 * checks the shown name, the modified mark, the undo history, user preset files, the two sound
 * slots and the saved state block. The fixture's TemporaryDataHome member is built before SetUp
 * runs, so each processor made in SetUp finds that test's own preset folder. dragTo wraps a change
 * in a gesture, which the history records as one step, while setPlain is used as host automation
 * and records none. State blocks are compared byte for byte through saveState and loadState.
 */
#include "ParameterSnapshot.h"
#include "processor/OrrelinAudioProcessor.h"
#include "processor/StatePersistence.h"
#include "support/EngineFixtures.h"
#include "support/TemporaryDataHome.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
using namespace orrelin;
using namespace orrelin::test;

// A parameter moved as the editor moves it: one gesture around the change.
void dragTo (OrrelinAudioProcessor& processor, const char* id, float plainValue)
{
    // getParameter gives null for an unknown id, and the result is used unchecked, so every id
    // passed here must name a real parameter.
    auto* parameter = processor.apvts.getParameter (id);
    // The begin and end around the write are what make the history count this as one step; the
    // UndoAndRedo test relies on it for its step 2.
    parameter->beginChangeGesture();
    // setValueNotifyingHost takes a normalised value, so the plain value goes through the
    // parameter's own range first.
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
    parameter->endChangeGesture();
}

// Each test gets a preset folder of its own through XDG_DATA_HOME, read when the
// processor is made.
class PresetSessionTest : public ::testing::Test
{
protected:
    // The processor is made here rather than as a member, so it exists only while dataHome does
    // and reads that test's folder.
    void SetUp() override { processor = std::make_unique<OrrelinAudioProcessor>(); }
    // Resetting here destroys the processor before the members, dataHome among them, are destroyed
    // after TearDown returns.
    void TearDown() override { processor.reset(); }

    PresetSession& session() { return processor->presetSession; }

    // Collects the names in the order userPresets returns them, so a comparison against a vector
    // also checks that order.
    std::vector<juce::String> userPresetNames()
    {
        std::vector<juce::String> names;
        for (const auto& entry : session().userPresets())
            names.push_back (entry.name);
        return names;
    }

    TemporaryDataHome dataHome;
    std::unique_ptr<OrrelinAudioProcessor> processor;
};

TEST_F (PresetSessionTest, PresetsLiveInTheDataHomesOrrelinFolder)
{
    EXPECT_EQ (session().store().folder(), dataHome.presetFolder());
}

//==============================================================================
// The modified mark, case by case: what was done, what the box names, and whether
// the sound differs from it.
TEST_F (PresetSessionTest, ModifiedWhenTheSoundDiffersFromTheShownEntry)
{
    // One row of the table below; the rows act on the same processor in turn, so each row starts
    // from what the row above left.
    struct Case
    {
        const char* what;
        std::function<void (OrrelinAudioProcessor&)> action;
        const char* shown;
        bool modified;
    };

    // Program indices are zero-based while the shown names count from 01, so setCurrentProgram (6)
    // shows "07". Saving "  Mine " shows "Mine", and loading "mine" later finds that same preset.
    const std::vector<Case> cases {
        { "a fresh instance holds the defaults, not Init, and says so", [] (auto&) {}, "Default settings", false },
        { "a knob moved on the defaults", [] (auto& p) { dragTo (p, "drive", 40.0f); }, "Default settings", true },
        { "Revert brings the defaults back", [] (auto& p) { p.presetSession.revert(); }, "Default settings", false },
        { "choosing Init", [] (auto& p) { p.presetSession.chooseProgram (0); }, "01: Init (Default Clean)", false },
        { "a knob moved", [] (auto& p) { dragTo (p, "drive", 40.0f); }, "01: Init (Default Clean)", true },
        { "and moved back", [] (auto& p) { dragTo (p, "drive", 0.0f); }, "01: Init (Default Clean)", false },
        { "host automation counts too", [] (auto& p) { setPlain (p, "feedback", 80.0f); }, "01: Init (Default Clean)", true },
        { "another program", [] (auto& p) { p.setCurrentProgram (6); }, "07: Ethereal Fifth Harmony", false },
        { "halo speed, which no program sets", [] (auto& p) { dragTo (p, "drift_speed", 2.0f); }, "07: Ethereal Fifth Harmony", false },
        { "a value Init sets and the program does not", [] (auto& p) { dragTo (p, "lc_drift", 10.0f); }, "07: Ethereal Fifth Harmony", true },
        { "re-choosing the program reverts it", [] (auto& p) { p.presetSession.chooseProgram (6); }, "07: Ethereal Fifth Harmony", false },
        { "a switch", [] (auto& p) { dragTo (p, "fb_cross_x", 0.0f); }, "07: Ethereal Fifth Harmony", true },
        { "Revert", [] (auto& p) { p.presetSession.revert(); }, "07: Ethereal Fifth Harmony", false },
        { "saved as a preset", [] (auto& p) { dragTo (p, "drive", 77.0f); ASSERT_TRUE (p.presetSession.saveUserPreset ("  Mine ").wasOk()); }, "Mine", false },
        { "the preset edited", [] (auto& p) { dragTo (p, "dry_wet", 10.0f); }, "Mine", true },
        { "the preset reverted", [] (auto& p) { p.presetSession.revert(); }, "Mine", false },
        { "the preset's halo speed changed", [] (auto& p) { dragTo (p, "drift_speed", 0.0f); }, "Mine", true },
        { "the preset loaded again", [] (auto& p) { ASSERT_TRUE (p.presetSession.loadUserPreset ("mine").wasOk()); }, "Mine", false },
    };

    for (const auto& row : cases)
    {
        // Names the row in any failure, since every row checks the same two expectations.
        SCOPED_TRACE (row.what);
        row.action (*processor);
        EXPECT_EQ (session().shownName(), row.shown);
        EXPECT_EQ (session().isModified(), row.modified);
    }
}

// Choosing the program already shown and unmodified must touch no parameter and add no step; once
// drive is dragged to 90, choosing it again reapplies the program and drive returns to its value
// of 22.
TEST_F (PresetSessionTest, ChoosingTheShownUnmodifiedProgramSendsNothing)
{
    processor->setCurrentProgram (2);
    // Only the change in size is checked, so the test holds whether or not setCurrentProgram
    // itself recorded a step.
    const auto sizeBefore = session().undoHistory().size();

    // Counts every value change on any parameter it is attached to; gestures are ignored.
    struct Counter : juce::AudioProcessorParameter::Listener
    {
        void parameterValueChanged (int, float) override { ++changes; }
        void parameterGestureChanged (int, bool) override {}
        int changes = 0;
    } counter;
    for (auto* parameter : processor->getParameters())
        parameter->addListener (&counter);

    session().chooseProgram (2);
    EXPECT_EQ (counter.changes, 0);
    EXPECT_EQ (session().undoHistory().size(), sizeBefore);

    dragTo (*processor, "drive", 90.0f);
    counter.changes = 0;
    session().chooseProgram (2);
    EXPECT_GT (counter.changes, 0);
    EXPECT_NEAR (plainValue (*processor, "drive"), 22.0f, 1.0e-4f);

    // The listener is a local, so it is detached before it goes out of scope while the processor
    // lives on until TearDown.
    for (auto* parameter : processor->getParameters())
        parameter->removeListener (&counter);
}

//==============================================================================
TEST_F (PresetSessionTest, UndoAndRedoStepThroughEditsAndLoads)
{
    session().chooseProgram (1);                     // step 1: a program load
    dragTo (*processor, "drive", 50.0f);             // step 2: a knob drag
    setPlain (*processor, "feedback", 70.0f);        // host automation: no step
    dragTo (*processor, "semitone_snap", 1.0f);      // step 3: a switch
    session().chooseProgram (3);                     // step 4

    // Four steps: the load of 1, the drive drag, the switch and the load of 3; the feedback
    // automation added none.
    EXPECT_EQ (session().undoHistory().size(), 4u);
    EXPECT_EQ (processor->getCurrentProgram(), 3);

    // Undoing the load of 3 restores every value it replaced, including feedback 70 that arrived
    // by automation between steps.
    session().undo();
    EXPECT_EQ (processor->getCurrentProgram(), 1);
    EXPECT_EQ (plainValue (*processor, "drive"), 50.0f);
    EXPECT_EQ (plainValue (*processor, "semitone_snap"), 1.0f);
    EXPECT_EQ (plainValue (*processor, "feedback"), 70.0f) << "the automated value is part of what the load replaced";

    session().undo();
    EXPECT_EQ (plainValue (*processor, "semitone_snap"), 0.0f);
    session().undo();
    // Twelve is drive as program 1 set it, before the drag to 50.
    EXPECT_NEAR (plainValue (*processor, "drive"), 12.0f, 1.0e-4f);
    EXPECT_EQ (plainValue (*processor, "feedback"), 70.0f) << "undoing the drag leaves the automation alone";

    session().undo();
    EXPECT_EQ (processor->getCurrentProgram(), 0);
    // The first step started from the fresh state, so undoing it brings back the defaults, drive
    // 15 and program 0.
    EXPECT_EQ (plainValue (*processor, "drive"), 15.0f) << "back to the defaults";
    EXPECT_FALSE (session().canUndo());

    // Two redos replay the load of program 1 and then the drag to 50.
    session().redo();
    session().redo();
    EXPECT_EQ (processor->getCurrentProgram(), 1);
    EXPECT_EQ (plainValue (*processor, "drive"), 50.0f);

    // A new edit drops what could have been redone.
    dragTo (*processor, "dry_wet", 5.0f);
    EXPECT_FALSE (session().canRedo());
    // Three steps remain: the load of 1, the drag and the new dry_wet edit; the redoable switch
    // and load of 3 are gone.
    EXPECT_EQ (session().undoHistory().size(), 3u);
}

TEST_F (PresetSessionTest, UndoingAProgramLoadTellsTheHostOfTheProgramItBringsBack)
{
    // Counts only the change notices whose details mark a program change.
    struct ProgramWatcher : juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
        {
            programChanges += details.programChanged ? 1 : 0;
        }
        int programChanges = 0;
    } watcher;

    session().chooseProgram (5);
    dragTo (*processor, "drive", 9.0f);
    // Attached after the load and drag, so the count starts at zero for the undos below.
    processor->addListener (&watcher);

    // The first undo takes back only the drag, which leaves the program as it was.
    session().undo();
    EXPECT_EQ (watcher.programChanges, 0) << "the drag changed no program";
    session().undo();
    EXPECT_EQ (processor->getCurrentProgram(), 0);
    EXPECT_EQ (watcher.programChanges, 1);
    session().redo();
    EXPECT_EQ (processor->getCurrentProgram(), 5);
    EXPECT_EQ (watcher.programChanges, 2);

    processor->removeListener (&watcher);
}

TEST_F (PresetSessionTest, TheHistoryIsBounded)
{
    // Dragging 1, 2, ... edits keeps only the last maxSteps steps, so undoing all of them stops
    // before the oldest kept drag, at the value of drag number edits - maxSteps, which is 50.
    const int edits = (int) UndoHistory::maxSteps + 50;
    for (int i = 1; i <= edits; ++i)
        dragTo (*processor, "delay1_ms", (float) i);

    EXPECT_EQ (session().undoHistory().size(), UndoHistory::maxSteps);
    while (session().canUndo())
        session().undo();
    EXPECT_EQ (plainValue (*processor, "delay1_ms"), (float) (edits - (int) UndoHistory::maxSteps));
}

TEST_F (PresetSessionTest, AStateLoadIsAStepOnceSomethingWasRecorded)
{
    // A separate processor makes the block, so the one under test has no history of its own
    // beforehand.
    OrrelinAudioProcessor other;
    other.setCurrentProgram (8);
    const auto block = saveState (other);

    // A host restoring its session starts the history.
    loadState (*processor, block);
    EXPECT_FALSE (session().canUndo());
    EXPECT_EQ (session().shownName(), "09: Singing Runaway Cavern");
    EXPECT_FALSE (session().isModified());

    // The drag and the program change are recorded first, so the later state load counts as a step
    // and undoing it returns to program 1 with its own drive of 12, not the dragged 3.
    dragTo (*processor, "drive", 3.0f);
    processor->setCurrentProgram (1);
    loadState (*processor, block);
    session().undo();
    EXPECT_EQ (processor->getCurrentProgram(), 1);
    EXPECT_NEAR (plainValue (*processor, "drive"), 12.0f, 1.0e-4f);
}

//==============================================================================
TEST_F (PresetSessionTest, UserPresetsSaveLoadRenameAndDelete)
{
    processor->setCurrentProgram (4);
    dragTo (*processor, "drive", 61.0f);

    // checkNewName reports whether a name is allowed and, in replaces, which stored preset it
    // would overwrite; for a new name that is empty.
    const auto check = session().checkNewName ("Velvet Grit");
    EXPECT_TRUE (check.validity.wasOk());
    EXPECT_TRUE (check.replaces.isEmpty());
    ASSERT_TRUE (session().saveUserPreset ("Velvet Grit").wasOk());

    // The match ignores case and gives back the stored spelling.
    EXPECT_EQ (session().checkNewName ("velvet grit").replaces, "Velvet Grit") << "asks before replacing";
    EXPECT_TRUE (session().checkNewName ("a/b").validity.failed());

    // Loading it sets every value it holds, leaves the host's program alone and is one step.
    session().chooseProgram (0);
    ASSERT_TRUE (session().loadUserPreset ("Velvet Grit").wasOk());
    EXPECT_EQ (plainValue (*processor, "drive"), 61.0f);
    EXPECT_EQ (processor->getCurrentProgram(), 0);
    // Twelve programs still, so a saved preset is not added to the host's program list.
    EXPECT_EQ (processor->getNumPrograms(), 12);
    EXPECT_EQ (session().shownName(), "Velvet Grit");
    session().undo();
    // Drive 0 is Init's value, restored by undoing the preset load.
    EXPECT_EQ (plainValue (*processor, "drive"), 0.0f);
    EXPECT_EQ (session().shownName(), "01: Init (Default Clean)");
    session().redo();
    EXPECT_EQ (session().shownName(), "Velvet Grit");

    ASSERT_TRUE (session().renameShownPreset ("Grit").wasOk());
    EXPECT_EQ (session().shownName(), "Grit");
    EXPECT_EQ (userPresetNames(), std::vector<juce::String> { "Grit" });

    // Deleted while on show: the box keeps naming the sound that is there, marked
    // unsaved, and Revert has nowhere to jump to.
    processor->setCurrentProgram (9);
    ASSERT_TRUE (session().loadUserPreset ("Grit").wasOk());
    const auto soundBeforeDelete = plainValues (*processor);
    ASSERT_TRUE (session().deleteShownPreset().wasOk());
    EXPECT_TRUE (userPresetNames().empty());
    EXPECT_EQ (session().shownName(), "Grit");
    EXPECT_TRUE (session().isModified());
    EXPECT_FALSE (session().canRevert());
    session().revert();
    EXPECT_TRUE (plainValues (*processor) == soundBeforeDelete);
    EXPECT_EQ (session().shownName(), "Grit");
    EXPECT_TRUE (session().deleteShownPreset().failed()) << "no file is left to delete";
    EXPECT_TRUE (session().renameShownPreset ("Other").failed()) << "no file is left to rename";

    // The history still holds the load even though the file is gone, and undoing it brings back
    // the program shown before.
    session().undo(); // the load of the preset, before it was deleted
    EXPECT_EQ (session().shownName(), "10: Cyberpunk Granular Glitch");
}

TEST_F (PresetSessionTest, APresetThatLoadsNothingIsRefusedAndChangesNothing)
{
    const auto folder = session().store().folder();
    ASSERT_TRUE (folder.createDirectory());
    // A file with the preset extension whose content the loader cannot take settings from.
    ASSERT_TRUE (folder.getChildFile ("Broken.orrelinpreset").replaceWithText ("VC2!\x10\0\0\0<nothing"));
    const auto before = plainValues (*processor);

    const auto result = session().loadUserPreset ("Broken");
    EXPECT_TRUE (result.getErrorMessage().contains ("holds no settings")) << result.getErrorMessage();
    EXPECT_TRUE (plainValues (*processor) == before);
    // A refused load records no step, and the broken file is not listed as a user preset.
    EXPECT_FALSE (session().canUndo());
    EXPECT_TRUE (userPresetNames().empty());
}

// A preset written by hand or by another tool may hold a switch between its steps.
// Loading it leaves each switch on the step it means, as a host's state load does,
// so that the host reads back what the preset says.
TEST_F (PresetSessionTest, APresetWithSwitchesBetweenStepsLoadsThemOnAStep)
{
    // Per the check at the end, each text value becomes 1 above 0.5 and 0 otherwise: 0.616 and
    // 0.99 give 1, 0.38 and 0.49 give 0.
    const std::pair<const char*, const char*> switches[] { { "auto_gain", "0.616" }, { "fb_breathe_on", "0.38" },
                                                           { "master_clock_sync", "0.49" }, { "fb_cross_x", "0.99" } };
    // Written with copyXmlToBinary so the file is laid out as a state block, but it holds only
    // these four parameters.
    juce::XmlElement xml ("TV_QX7_PARAMETERS");
    xml.setAttribute ("currentProgram", 0);
    for (const auto& [id, value] : switches)
    {
        auto* child = xml.createNewChildElement ("PARAM");
        child->setAttribute ("id", id);
        child->setAttribute ("value", value);
    }
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (xml, block);
    const auto folder = session().store().folder();
    ASSERT_TRUE (folder.createDirectory());
    ASSERT_TRUE (folder.getChildFile ("Between.orrelinpreset").replaceWithData (block.getData(), block.getSize()));

    ASSERT_TRUE (session().loadUserPreset ("Between").wasOk());
    for (const auto& [id, value] : switches)
    {
        SCOPED_TRACE (id);
        const auto* parameter = processor->apvts.getParameter (id);
        EXPECT_EQ (parameter->getValue(), juce::String (value).getFloatValue() > 0.5f ? 1.0f : 0.0f);
    }
}

// Edits in A and B undo in their own slot; a switch is one step in the slot
// switched to, and undoing it shows the other slot again.
TEST_F (PresetSessionTest, TwoSoundSlotsSwitchCopyAndKeepTheirOwnUndo)
{
    // Program 2 sets drive to 22, the value reached once every undo below is done.
    processor->setCurrentProgram (2);
    dragTo (*processor, "drive", 40.0f);

    // The first switch gives B a copy of A, drive 40, and is itself a step.
    session().switchSlot();
    EXPECT_EQ (session().shownSlot(), 1);
    EXPECT_EQ (plainValue (*processor, "drive"), 40.0f) << "B starts as a copy of A";
    dragTo (*processor, "drive", 10.0f);

    session().switchSlot();
    EXPECT_EQ (session().shownSlot(), 0);
    EXPECT_EQ (plainValue (*processor, "drive"), 40.0f);
    session().switchSlot();
    EXPECT_EQ (plainValue (*processor, "drive"), 10.0f);

    // Traced back from the last switch: the undos take back the switch to B, the switch to A, B's
    // drag to 10 and the first switch, in that order.
    const std::pair<int, float> afterEachUndo[] { { 0, 40.0f },  // the last switch to B
                                                  { 1, 10.0f },  // the switch to A
                                                  { 1, 40.0f },  // B's own edit
                                                  { 0, 40.0f } }; // the first switch to B
    for (const auto& [slot, drive] : afterEachUndo)
    {
        session().undo();
        EXPECT_EQ (session().shownSlot(), slot);
        EXPECT_EQ (plainValue (*processor, "drive"), drive);
    }
    session().undo(); // A's own edit
    EXPECT_EQ (plainValue (*processor, "drive"), 22.0f);

    dragTo (*processor, "drive", 55.0f);
    // Copies what A holds, drive 55, into B without showing B; the following switch reveals it.
    session().copyToOtherSlot();
    session().switchSlot();
    EXPECT_EQ (plainValue (*processor, "drive"), 55.0f) << "A was copied to B";
}

// Both slots go into the state block, and a block without them (every earlier
// build's) loads as before: slot A on show, B a copy once first used.
TEST_F (PresetSessionTest, TheSlotsAreSavedWithTheStateAndOlderBlocksLoadAsBefore)
{
    // Slot A keeps program 5 unedited; the feedback edit goes to B only.
    processor->setCurrentProgram (5);
    session().switchSlot();
    dragTo (*processor, "feedback", 90.0f);
    const auto saved = saveState (*processor);

    OrrelinAudioProcessor restored;
    loadState (restored, saved);
    // The block records which slot was on show, so the restore shows B with its edit.
    EXPECT_EQ (restored.presetSession.shownSlot(), 1);
    EXPECT_EQ (plainValue (restored, "feedback"), 90.0f);
    // Switching to A must give exactly what a fresh processor has after choosing program 5.
    restored.presetSession.switchSlot();
    OrrelinAudioProcessor programSix;
    programSix.setCurrentProgram (5);
    EXPECT_TRUE (plainValues (restored) == plainValues (programSix)) << "slot A holds the program as it was";
    EXPECT_EQ (restored.getCurrentProgram(), 5);

    // A block saved with no slot ever used: loading it shows slot A, and saving again gives the
    // same bytes.
    const auto older = stateOfProgram (3);
    loadState (restored, older);
    EXPECT_EQ (restored.presetSession.shownSlot(), 0);
    EXPECT_TRUE (saveState (restored) == older) << "no slot attributes until a slot is used";
}

TEST_F (PresetSessionTest, StepsRunThroughTheFactoryProgramsThenTheUserPresets)
{
    // Saved from the fresh state; the order of saving is b then A, yet the steps below reach A
    // first.
    ASSERT_TRUE (session().saveUserPreset ("b").wasOk());
    ASSERT_TRUE (session().saveUserPreset ("A").wasOk());
    // Index 11 is the last of the twelve factory programs, so the next step leaves the factory
    // list.
    processor->setCurrentProgram (11);

    std::vector<juce::String> shown;
    for (int i = 0; i < 4; ++i)
    {
        // From the last factory program the steps go through the user presets, then wrap to the
        // first factory program.
        session().step (+1);
        shown.push_back (session().shownName());
    }
    EXPECT_EQ (shown, (std::vector<juce::String> { "A", "b", "01: Init (Default Clean)", "02: 1980s Dimension Doubler" }));

    // Two steps back from "02" pass "01" and land on the last user preset.
    session().step (-1);
    session().step (-1);
    EXPECT_EQ (session().shownName(), "b");
}

//==============================================================================
// A block saved by the build before the editor's size was kept: program "05: Lush
// Velvet Ensemble", drive 33 and halo speed FAST.
juce::MemoryBlock blockSavedBeforeTheEditorSize()
{
    juce::MemoryBlock block;
    // ORRELIN_TEST_FIXTURES gives the fixture folder; if the file is missing the expectation fails
    // and an empty block is returned.
    EXPECT_TRUE (juce::File (ORRELIN_TEST_FIXTURES).getChildFile ("velvet-ensemble-edited.state").loadFileAsData (block));
    return block;
}

TEST_F (PresetSessionTest, ABlockFromTheEarlierBuildLoadsAsBeforeWithHarmonyOffAndSavesTheSameValues)
{
    const auto old = blockSavedBeforeTheEditorSize();
    // Turned on first, so the check below shows the load sets harmony back to off rather than
    // leaving it as it was.
    processor->apvts.getParameter ("harmony_mode")->setValueNotifyingHost (1.0f);
    loadState (*processor, old);

    // Index 4 is the program the block names, "05: Lush Velvet Ensemble".
    EXPECT_EQ (processor->getCurrentProgram(), 4);
    EXPECT_EQ (plainValue (*processor, "drive"), 33.0f);
    EXPECT_EQ (plainValue (*processor, "drift_speed"), 2.0f);
    EXPECT_NEAR (plainValue (*processor, "fine_detune"), 14.0f, 1.0e-4f);
    // The block predates the saved size, so no size is set.
    EXPECT_FALSE (processor->getEditorSize().has_value());
    EXPECT_EQ (plainValue (*processor, "harmony_mode"), 0.0f) << "harmony stays off";

    // Saved again, it holds the same bytes once the parameters added since are taken out.
    auto saved = juce::AudioProcessor::getXmlFromBinary (saveState (*processor).getData(),
                                                         (int) saveState (*processor).getSize());
    ASSERT_NE (saved, nullptr);
    int addedSince = 0;
    for (auto* child = saved->getFirstChildElement(); child != nullptr;)
    {
        // The next sibling is taken before removal, because removeChildElement with true deletes
        // the child.
        auto* next = child->getNextElement();
        if (child->getStringAttribute ("id").startsWith ("harmony_"))
        {
            saved->removeChildElement (child, true);
            ++addedSince;
        }
        child = next;
    }
    // Five harmony_ parameters; with them taken out, the re-encoded block must match the old file
    // byte for byte.
    EXPECT_EQ (addedSince, 5);
    juce::MemoryBlock withoutThem;
    juce::AudioProcessor::copyXmlToBinary (*saved, withoutThem);
    EXPECT_TRUE (withoutThem == old);
}

TEST_F (PresetSessionTest, TheEditorSizeIsSavedOnlyOnceSetAndIgnoredByAPlainLoader)
{
    // Two fresh processors give equal blocks, so a size is not written by default.
    EXPECT_TRUE (saveState (*processor) == saveState (*std::make_unique<OrrelinAudioProcessor>()))
        << "no size until the editor is resized";
    setPlain (*processor, "drive", 44.0f);
    const auto withoutSize = saveState (*processor);

    processor->setEditorSize ({ 1388, 764 });
    const auto withSize = saveState (*processor);
    // Skips the first eight bytes of the block and its closing zero byte to read the XML text.
    EXPECT_TRUE (juce::String::fromUTF8 ((const char*) withSize.getData() + 8, (int) withSize.getSize() - 9)
                     .contains ("editorWidth=\"1388\" editorHeight=\"764\""));

    OrrelinAudioProcessor reloaded;
    loadState (reloaded, withSize);
    EXPECT_EQ (reloaded.getEditorSize(), std::optional<juce::Point<int>> ({ 1388, 764 }));
    // A loaded size is written back, so the round trip gives the same bytes.
    EXPECT_TRUE (saveState (reloaded) == withSize);

    // A block without the size forgets a size loaded before.
    loadState (reloaded, withoutSize);
    EXPECT_FALSE (reloaded.getEditorSize().has_value());

    // What a loader that knows nothing of the size does: JUCE's own decoding and
    // replaceState. It sets the same values from either block.
    const auto plainLoad = [] (const juce::MemoryBlock& block)
    {
        OrrelinAudioProcessor target;
        const auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
        target.apvts.replaceState (juce::ValueTree::fromXml (*xml));
        return plainValues (target);
    };
    EXPECT_TRUE (plainLoad (withSize) == plainLoad (withoutSize));
}

TEST_F (PresetSessionTest, SizeAttributesThatAreNotPlainWholeNumbersMeanNoSize)
{
    // Each case fails a different way: a negative width, a width that is no number, a missing
    // height, a width too large for an int, and an empty width.
    for (const auto* attributes : { "editorWidth=\"-5\" editorHeight=\"600\"", "editorWidth=\"wide\" editorHeight=\"600\"",
                                    "editorWidth=\"1300\"", "editorWidth=\"999999999999\" editorHeight=\"600\"",
                                    "editorWidth=\"\" editorHeight=\"600\"" })
    {
        SCOPED_TRACE (attributes);
        const std::string xml = std::string ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <TV_QX7_PARAMETERS currentProgram=\"2\" ")
                                + attributes + "><PARAM id=\"drive\" value=\"5\"/></TV_QX7_PARAMETERS>";
        // Built by hand as a state block: a fixed leading int, the text's length, the text and a
        // closing zero byte.
        juce::MemoryOutputStream out;
        out.writeInt (0x21324356);
        out.writeInt ((int) xml.size());
        out.write (xml.data(), xml.size());
        out.writeByte (0);

        OrrelinAudioProcessor target;
        // A size set beforehand shows that a bad size clears it rather than keeping the old one.
        target.setEditorSize ({ 1500, 700 });
        loadState (target, out.getMemoryBlock());
        // The bad size does not stop the parameters from loading.
        EXPECT_EQ (plainValue (target, "drive"), 5.0f);
        EXPECT_FALSE (target.getEditorSize().has_value());
    }
}
} // namespace
