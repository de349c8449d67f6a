/*
 * Checks the user preset store from outside. A table of names goes through checkName. A fixture
 * gives each test a fresh temporary folder and a store rooted in it, then writes, lists, reads,
 * renames and removes files there. Listing is judged by a callback that asks a real
 * OrrelinAudioProcessor's parameter tree whether a state block loads. Broken, linked, locked and
 * lookalike files are planted by hand with POSIX calls, and TearDown restores the folder's
 * permissions before deleting it.
 */
#include "ParameterSnapshot.h"
#include "processor/OrrelinAudioProcessor.h"
#include "processor/StatePersistence.h"
#include "processor/UserPresetStore.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{
using namespace orrelin;
using namespace orrelin::test;

struct NameCase
{
    // Used only as the test's printed name and generated case name, so each label must be unique.
    const char* label;
    juce::String name;
    // Matched with contains, so only this fragment must appear somewhere in the error message.
    const char* refusal; // nullptr: the name is accepted
};

// Lets GoogleTest print a failing row by its label instead of dumping the struct's bytes.
void PrintTo (const NameCase& row, std::ostream* out) { *out << row.label; }

// Repeats text count times; a count of zero or less gives an empty string.
juce::String times (const juce::String& text, int count)
{
    juce::String result;
    for (int i = 0; i < count; ++i)
        result << text;
    return result;
}

const std::vector<NameCase>& nameCases()
{
    // LongestAllowed and OneCharacterTooLong bracket UserPresetStore::longestName, and the refusal
    // text says 64. The byte rows bracket the other limit: 57 four-byte characters plus "abc" are
    // 57 * 4 + 3 = 231 UTF-8 bytes and pass, while one more ASCII letter makes 232 and is refused
    // with the 231-byte message.
    static const std::vector<NameCase> cases {
        { "Plain", "Glass Pad", nullptr },
        { "Accented", juce::String::fromUTF8 ("Caf\xc3\xa9 Ch\xc5\x93ur"), nullptr },
        { "LongestAllowed", times ("x", UserPresetStore::longestName), nullptr },
        { "ColonAsInFactoryNames", "03: Mine", "cannot hold any of" },
        { "Empty", "", "needs a name" },
        { "OnlyBlanks", "   ", "needs a name" },
        { "LeadingBlank", " Pad", "cannot start or end with a blank" },
        { "OneCharacterTooLong", times ("x", UserPresetStore::longestName + 1), "at most 64 characters" },
        // 62 four-byte characters fit the count but not a file name's 255 bytes.
        { "TooManyBytes", times (juce::String::fromUTF8 ("\xf0\x9f\x8e\xb8"), 62), "at most 64 characters" },
        { "Slash", "Bass/Lead", "cannot hold any of" },
        { "Backslash", "Bass\\Lead", "cannot hold any of" },
        { "Colon", "Bass:Lead", "cannot hold any of" },
        { "Question", "Why?", "cannot hold any of" },
        { "Quote", "\"Quoted\"", "cannot hold any of" },
        { "AngleAndPipe", "a<b>|c", "cannot hold any of" },
        { "Tab", "Tab\there", "control characters" },
        { "Newline", "Two\nlines", "control characters" },
        // The file name with its temporary copy's mark must fit in 255 bytes.
        { "FillsTheFileNameWithItsTemporaryCopy", times (juce::String::fromUTF8 ("\xf0\x9f\x8e\xb8"), 57) + "abc", nullptr },
        { "OneByteBeyondTheFileName", times (juce::String::fromUTF8 ("\xf0\x9f\x8e\xb8"), 57) + "abcd", "and 231 bytes in UTF-8" },
        { "C1Control", juce::String::fromUTF8 ("Next\xc2\x85Line"), "control characters" },
        { "Delete", "Pad\x7f", "control characters" },
        { "RightToLeftOverride", juce::String::fromUTF8 ("Pad\xe2\x80\xae" "daP"), "direction marks" },
        { "IsolateMark", juce::String::fromUTF8 ("\xe2\x81\xa6Pad"), "direction marks" },
        { "ZeroWidthSpace", juce::String::fromUTF8 ("Pa\xe2\x80\x8b" "d"), "invisible characters" },
        { "ZeroWidthJoiner", juce::String::fromUTF8 ("Pa\xe2\x80\x8d" "d"), "invisible characters" },
        { "ByteOrderMark", juce::String::fromUTF8 ("\xef\xbb\xbfPad"), "invisible characters" },
        { "SoftHyphen", juce::String::fromUTF8 ("Pa\xc2\xad" "d"), "invisible characters" },
        { "Dot", ".hidden", "cannot start with a dot" },
        { "DotDot", "..", "cannot start with a dot" },
    };
    return cases;
}

class PresetName : public ::testing::TestWithParam<NameCase>
{
};

// An accepted name must give an ok result, printing the message if it does not; a refused one must
// fail and carry its row's fragment.
TEST_P (PresetName, IsAcceptedOrRefusedWithAReason)
{
    const auto& row = GetParam();
    const auto result = UserPresetStore::checkName (row.name);
    if (row.refusal == nullptr)
    {
        EXPECT_TRUE (result.wasOk()) << result.getErrorMessage();
        return;
    }
    // ASSERT stops the test here, so the message fragment is never checked on a result that
    // passed.
    ASSERT_TRUE (result.failed());
    EXPECT_TRUE (result.getErrorMessage().contains (row.refusal)) << result.getErrorMessage();
}

// The label becomes the case name, so it may hold only letters, digits and underscores, as
// GoogleTest requires.
INSTANTIATE_TEST_SUITE_P (Table, PresetName, ::testing::ValuesIn (nameCases()),
                          [] (const ::testing::TestParamInfo<NameCase>& info) { return std::string (info.param.label); });

//==============================================================================
juce::MemoryBlock blockOfText (const std::string& xml)
{
    // Writes a fixed 32-bit marker, the text's length, the text and then a zero byte, so the XML
    // cases below get the same framing on every run.
    juce::MemoryOutputStream out;
    out.writeInt (0x21324356);
    // The length counts the text only, not the zero byte written after it.
    out.writeInt ((int) xml.size());
    out.write (xml.data(), xml.size());
    out.writeByte (0);
    return out.getMemoryBlock();
}

// Effective uid 0 ignores permission bits, so tests that rely on chmod either skip or pick another
// folder when this holds.
bool isRoot() { return geteuid() == 0; }

void linkTo (const char* target, const juce::File& link)
{
    // An ASSERT in a void helper returns only from this helper on failure, not from the test that
    // called it. A relative target resolves from the link's own folder.
    ASSERT_EQ (symlink (target, link.getFullPathName().toRawUTF8()), 0);
}

class UserPresetFiles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Each test gets its own base directory under the temporary folder.
        base = juce::File::createTempFile ("orrelin-presets");
        ASSERT_TRUE (base.createDirectory());
        // The preset folder itself is not created, so every test starts with it missing.
        folder = base.getChildFile ("Orrelin/Presets");
        store = UserPresetStore (folder);
    }

    void TearDown() override
    {
        // A test may have left the folder at 0555; without write permission on it,
        // deleteRecursively could not remove the files inside. When the folder was never made,
        // chmod simply fails.
        chmod (folder.getFullPathName().toRawUTF8(), 0755);
        base.deleteRecursively();
    }

    void put (const juce::String& fileName, const juce::MemoryBlock& bytes) const
    {
        // Makes the folder on demand, since SetUp leaves it missing.
        folder.createDirectory();
        ASSERT_TRUE (folder.getChildFile (fileName).replaceWithData (bytes.getData(), bytes.getSize()));
    }

    std::vector<juce::String> listedNames() const
    {
        std::vector<juce::String> names;
        // list keeps only entries whose bytes the predicate accepts; loads is that predicate.
        for (const auto& entry : store.list ([this] (const juce::MemoryBlock& state) { return loads (state); }))
            names.push_back (entry.name);
        return names;
    }

    // Uses the processor's parameter tree as the reference for which state blocks load.
    bool loads (const juce::MemoryBlock& state) const { return isLoadableState (state, judge.apvts); }

    juce::Result read (const juce::String& name, juce::MemoryBlock& state) const
    {
        // Goes straight to the static readFile, bypassing list and find, so a file can be read
        // even when it is not listed.
        return UserPresetStore::readFile (folder.getChildFile (name + UserPresetStore::fileSuffix), state);
    }

    juce::File base, folder;
    UserPresetStore store;
    // Only its apvts is used, and only to judge state blocks.
    OrrelinAudioProcessor judge;
};

struct FileCase
{
    const char* label;
    // For Missing, make does nothing and no file exists.
    std::function<void (const juce::File& folder)> make; // creates "<label>.orrelinpreset" or leaves it missing
    // When this is nullptr, readFile must succeed but loads must still reject the bytes.
    const char* readRefusal;                             // nullptr: read succeeds (the bytes may still not load)
};

// Each hostile or broken file sits beside a good preset: none of them may be
// listed, reading each gives a clear message or bytes that do not load, and none
// may hang or crash.
TEST_F (UserPresetFiles, OnlyFilesThatLoadAreListedAndBadOnesGiveAMessage)
{
    const auto good = stateOfProgram (3);
    // The first half of a good block: it starts correctly but stops partway through.
    juce::MemoryBlock truncated (good.getData(), good.getSize() / 2);

    const std::vector<FileCase> cases {
        { "Empty", [] (const juce::File& f) { f.getChildFile ("Empty.orrelinpreset").create(); }, nullptr },
        { "Truncated", [&] (const juce::File& f) { f.getChildFile ("Truncated.orrelinpreset").replaceWithData (truncated.getData(), truncated.getSize()); }, nullptr },
        { "Garbage", [] (const juce::File& f) { f.getChildFile ("Garbage.orrelinpreset").replaceWithText ("VC2! not a state at all"); }, nullptr },
        { "AnotherPlugin", [] (const juce::File& f) {
              const auto block = blockOfText ("<OTHER_PLUGIN><PARAM id=\"drive\" value=\"3\"/></OTHER_PLUGIN>");
              f.getChildFile ("AnotherPlugin.orrelinpreset").replaceWithData (block.getData(), block.getSize()); }, nullptr },
        { "NoParameters", [] (const juce::File& f) {
              const auto block = blockOfText ("<TV_QX7_PARAMETERS currentProgram=\"2\"><PARAM id=\"nothing\" value=\"1\"/></TV_QX7_PARAMETERS>");
              f.getChildFile ("NoParameters.orrelinpreset").replaceWithData (block.getData(), block.getSize()); }, nullptr },
        { "DeeplyNested", [] (const juce::File& f) {
              std::string xml = "<TV_QX7_PARAMETERS>";
              // 100000 unclosed elements: reading them must neither crash nor produce a loadable
              // state.
              for (int i = 0; i < 100000; ++i) xml += "<a>";
              const auto block = blockOfText (xml);
              f.getChildFile ("DeeplyNested.orrelinpreset").replaceWithData (block.getData(), block.getSize()); }, nullptr },
        { "FarTooLarge", [&] (const juce::File& f) {
              juce::MemoryBlock huge (good);
              // Zero-filled growth to ten bytes past maxStateBytes, so a size check must refuse it
              // before any parsing.
              huge.setSize ((size_t) maxStateBytes + 10, true);
              f.getChildFile ("FarTooLarge.orrelinpreset").replaceWithData (huge.getData(), huge.getSize()); }, "far too large" },
        { "Pipe", [] (const juce::File& f) { mkfifo (f.getChildFile ("Pipe.orrelinpreset").getFullPathName().toRawUTF8(), 0644); }, "is not a preset file" },
        { "EndlessDevice", [] (const juce::File& f) { linkTo ("/dev/zero", f.getChildFile ("EndlessDevice.orrelinpreset")); }, "is not a preset file" },
        { "DanglingLink", [] (const juce::File& f) { linkTo ("gone", f.getChildFile ("DanglingLink.orrelinpreset")); }, "There is no preset file" },
        { "Folder", [] (const juce::File& f) { f.getChildFile ("Folder.orrelinpreset").createDirectory(); }, "is not a preset file" },
        { "Missing", [] (const juce::File&) {}, "There is no preset" },
        { "LinkToAGoodPreset", [] (const juce::File& f) { linkTo ("Good.orrelinpreset", f.getChildFile ("LinkToAGoodPreset.orrelinpreset")); },
          "links are not followed" },
    };

    // Good is planted first and every case file beside it, so one listing covers all the cases at
    // once.
    put ("Good.orrelinpreset", good);
    for (const auto& row : cases)
        row.make (folder);

    EXPECT_EQ (listedNames(), std::vector<juce::String> { "Good" });

    for (const auto& row : cases)
    {
        SCOPED_TRACE (row.label);
        juce::MemoryBlock bytes;
        // The path is built from the label, matching the file make created or left missing.
        const auto result = UserPresetStore::readFile (folder.getChildFile (juce::String (row.label) + ".orrelinpreset"), bytes);
        if (row.readRefusal != nullptr)
        {
            ASSERT_TRUE (result.failed());
            EXPECT_TRUE (result.getErrorMessage().contains (row.readRefusal)) << result.getErrorMessage();
            // A refused read must also leave the output block empty.
            EXPECT_EQ (bytes.getSize(), 0u);
        }
        else
        {
            EXPECT_TRUE (result.wasOk()) << result.getErrorMessage();
            EXPECT_FALSE (loads (bytes));
        }
    }
}

TEST_F (UserPresetFiles, AFileThatCannotBeReadGivesAMessage)
{
    if (isRoot())
        GTEST_SKIP() << "permissions do not stop root from reading";
    put ("Locked.orrelinpreset", stateOfProgram (1));
    // Mode 0 removes every permission bit, so the owner cannot read the file either.
    chmod (folder.getChildFile ("Locked.orrelinpreset").getFullPathName().toRawUTF8(), 0);
    juce::MemoryBlock bytes;
    const auto result = read ("Locked", bytes);
    EXPECT_TRUE (result.getErrorMessage().contains ("Cannot read")) << result.getErrorMessage();
    // A file that cannot be read is also left out of the listing.
    EXPECT_TRUE (listedNames().empty());
}

TEST_F (UserPresetFiles, ListIsSortedByNameIgnoringCaseAndSkipsOtherFiles)
{
    const auto state = stateOfProgram (2);
    for (const auto* name : { "beta.orrelinpreset", "Alpha.orrelinpreset", "gamma.orrelinpreset", "notes.txt",
                              ".hidden.orrelinpreset", "Gamma.orrelinpreset" })
        put (name, state);
    // Names are ordered ignoring case. Gamma and gamma compare equal that way, and the expected
    // order puts Gamma first. notes.txt has the wrong suffix and .hidden starts with a dot, so
    // neither is listed.
    EXPECT_EQ (listedNames(), (std::vector<juce::String> { "Alpha", "beta", "Gamma", "gamma" }));
}

TEST_F (UserPresetFiles, SavingIntoAMissingFolderCreatesIt)
{
    ASSERT_FALSE (folder.exists());
    ASSERT_TRUE (store.write ("First", stateOfProgram (4)).wasOk());

    juce::MemoryBlock bytes;
    ASSERT_TRUE (read ("First", bytes).wasOk());
    EXPECT_TRUE (bytes == stateOfProgram (4)) << "a preset holds exactly the state block";
    // Counts files and directories without following links: exactly one entry means the preset
    // alone.
    EXPECT_EQ (folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*", juce::File::FollowSymlinks::no).size(), 1)
        << "no temporary file is left beside it";
}

TEST_F (UserPresetFiles, NamesThatDifferOnlyInCaseAreOnePreset)
{
    ASSERT_TRUE (store.write ("Pad", stateOfProgram (1)).wasOk());
    ASSERT_TRUE (store.write ("Lead", stateOfProgram (1)).wasOk());

    ASSERT_TRUE (store.find ("PAD").has_value());
    // find matches ignoring case but reports the name as it is stored.
    EXPECT_EQ (store.find ("PAD")->name, "Pad");

    // Saving "pad" replaces "Pad" rather than adding a second preset.
    ASSERT_TRUE (store.write ("pad", stateOfProgram (5)).wasOk());
    // The replacing write takes the new spelling, so "Pad" is listed as "pad" afterwards.
    EXPECT_EQ (listedNames(), (std::vector<juce::String> { "Lead", "pad" }));

    // A rename onto another preset's name, in any case, is refused and changes nothing.
    const auto clash = store.rename ("pad", "LEAD");
    // The message names the clashing preset as it is stored ("Lead"), not as it was typed
    // ("LEAD").
    EXPECT_TRUE (clash.getErrorMessage().contains ("already a preset named \"Lead\"")) << clash.getErrorMessage();
    EXPECT_EQ (listedNames(), (std::vector<juce::String> { "Lead", "pad" }));

    // Changing only the case of a preset's own name is a rename.
    ASSERT_TRUE (store.rename ("pad", "PAD").wasOk());
    EXPECT_EQ (listedNames(), (std::vector<juce::String> { "Lead", "PAD" }));
}

// A name the check accepts is one the file system takes, temporary copy included.
TEST_F (UserPresetFiles, ANameAsLongAsTheCheckAllowsIsWrittenAndRenamed)
{
    const auto guitar = juce::String::fromUTF8 ("\xf0\x9f\x8e\xb8");
    const auto longest = times (guitar, 57) + "abc";
    // 57 * 4 + 3 = 231 bytes, the most checkName accepts.
    ASSERT_TRUE (UserPresetStore::checkName (longest).wasOk());
    const auto written = store.write (longest, stateOfProgram (3));
    EXPECT_TRUE (written.wasOk()) << written.getErrorMessage();
    // The new name has the same byte length, so renaming must fit under the same limit.
    const auto renamed = store.rename (longest, times (guitar, 57) + "xyz");
    EXPECT_TRUE (renamed.wasOk()) << renamed.getErrorMessage();
    EXPECT_EQ (listedNames(), std::vector<juce::String> { times (guitar, 57) + "xyz" });
}

// "Café" typed as one character or as 'e' and an accent is one name, stored composed.
TEST_F (UserPresetFiles, NamesInEitherUnicodeFormAreOnePreset)
{
    const auto composedName = juce::String::fromUTF8 ("Caf\xc3\xa9");
    const auto decomposedName = juce::String::fromUTF8 ("Cafe\xcc\x81");
    // tidyName both trims the leading blank and composes 'e' with its accent into one character.
    EXPECT_EQ (UserPresetStore::tidyName (" " + decomposedName), composedName);

    ASSERT_TRUE (store.write (composedName, stateOfProgram (1)).wasOk());
    // A decomposed query finds the preset stored under the composed name.
    ASSERT_TRUE (store.find (decomposedName).has_value());
    ASSERT_TRUE (store.write (decomposedName, stateOfProgram (7)).wasOk());
    EXPECT_EQ (listedNames(), std::vector<juce::String> { composedName });

    juce::MemoryBlock bytes;
    ASSERT_TRUE (read (composedName, bytes).wasOk());
    EXPECT_TRUE (bytes == stateOfProgram (7));
}

// Files put there by hand may still differ only in case: both are listed and
// marked, and a name that matches neither exactly picks the same one every time.
TEST_F (UserPresetFiles, LookalikeFilesAlreadyOnDiskAreMarkedAndResolvedByTheirBytes)
{
    // Planted directly, since write would fold Twin and TWIN into one preset.
    for (const auto* name : { "Twin.orrelinpreset", "TWIN.orrelinpreset", "Other.orrelinpreset" })
        put (name, stateOfProgram (2));

    const auto entries = store.list ([this] (const juce::MemoryBlock& state) { return loads (state); });
    ASSERT_EQ (entries.size(), 3u);
    for (const auto& entry : entries)
    {
        // Only the two names that differ in case share a name.
        EXPECT_EQ (entry.nameShared, entry.name != "Other") << entry.name;
        EXPECT_EQ (entry.label().contains ("differs only in case"), entry.nameShared) << entry.label();
    }

    EXPECT_EQ (store.find ("Twin")->name, "Twin") << "an exact name finds its own file";
    // With no exact match, the choice follows bytes: 'W' is 0x57 and 'w' is 0x77, so TWIN sorts
    // first.
    EXPECT_EQ (store.find ("twin")->name, "TWIN") << "'W' comes before 'w'";
    // The full-width letter folds to the same name as both twins, and the same byte order picks
    // TWIN.
    EXPECT_EQ (store.find (juce::String::fromUTF8 ("\xef\xbc\xb4win"))->name, "TWIN") << "a full-width T looks the same";
}

TEST_F (UserPresetFiles, RenameAndRemoveRefuseBadNamesAndMissingPresets)
{
    ASSERT_TRUE (store.write ("Keep", stateOfProgram (1)).wasOk());

    // rename checks the new name before it looks for the old preset.
    EXPECT_TRUE (store.rename ("Keep", "a/b").getErrorMessage().contains ("cannot hold any of"));
    EXPECT_TRUE (store.rename ("Nowhere", "Else").getErrorMessage().contains ("no preset named \"Nowhere\""));
    EXPECT_TRUE (store.remove ("Nowhere").getErrorMessage().contains ("no preset named \"Nowhere\""));
    EXPECT_TRUE (store.write ("", stateOfProgram (1)).getErrorMessage().contains ("needs a name"));
    // None of the refused calls changed the folder.
    EXPECT_EQ (listedNames(), std::vector<juce::String> { "Keep" });

    ASSERT_TRUE (store.rename ("Keep", "Kept").wasOk());
    ASSERT_TRUE (store.remove ("Kept").wasOk());
    EXPECT_TRUE (listedNames().empty());
}

// Root may write anywhere that permissions guard, so the read-only folder is one
// no one can write to: a folder inside /proc.
TEST_F (UserPresetFiles, AFolderThatCannotBeWrittenGivesAMessageAndLosesNothing)
{
    // A path inside /proc cannot be created even by root, so the write must fail there as well.
    UserPresetStore readOnly (isRoot() ? juce::File ("/proc/self/Orrelin/Presets") : folder);
    if (! isRoot())
    {
        put ("Existing.orrelinpreset", stateOfProgram (6));
        // 0555 keeps reading and listing but stops creating or removing files in the folder.
        ASSERT_EQ (chmod (folder.getFullPathName().toRawUTF8(), 0555), 0);
    }

    const auto result = readOnly.write ("New", stateOfProgram (1));
    ASSERT_TRUE (result.failed());
    EXPECT_TRUE (result.getErrorMessage().contains ("Cannot")) << result.getErrorMessage();
    // A failed write must leave no preset named New behind.
    EXPECT_FALSE (readOnly.find ("New").has_value());

    if (! isRoot())
    {
        juce::MemoryBlock bytes;
        ASSERT_TRUE (read ("Existing", bytes).wasOk());
        EXPECT_TRUE (bytes == stateOfProgram (6));
        // Removing a file needs write permission on its folder, so remove must fail too.
        EXPECT_TRUE (readOnly.remove ("Existing").failed());
    }
}

TEST (UserPresetFolder, FollowsXdgDataHomeAndFallsBackToTheHomeFolder)
{
    // XDG_DATA_HOME is process-wide, so it is saved here and set back at the end.
    const auto saved = juce::SystemStats::getEnvironmentVariable ("XDG_DATA_HOME", {});
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);

    setenv ("XDG_DATA_HOME", "/tmp/somewhere", 1);
    // An absolute value is used as given, with Orrelin/Presets appended.
    EXPECT_EQ (UserPresetStore::defaultFolder().getFullPathName(), "/tmp/somewhere/Orrelin/Presets");

    // A relative path is not a valid value and is ignored; nor is one that JUCE
    // alone would expand from '~'.
    for (const auto* notFromTheRoot : { "relative/path", "~/data", "~root/data" })
    {
        setenv ("XDG_DATA_HOME", notFromTheRoot, 1);
        // Each of these values falls back to the home folder's .local/share.
        EXPECT_EQ (UserPresetStore::defaultFolder(), home.getChildFile (".local/share/Orrelin/Presets")) << notFromTheRoot;
    }

    unsetenv ("XDG_DATA_HOME");
    // An unset variable uses the same fallback.
    EXPECT_EQ (UserPresetStore::defaultFolder(), home.getChildFile (".local/share/Orrelin/Presets"));

    setenv ("XDG_DATA_HOME", saved.toRawUTF8(), 1);
}
} // namespace
