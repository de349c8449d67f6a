#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <optional>
#include <vector>

namespace orrelin
{
// The user's own presets: one file "<name>.orrelinpreset" per preset in one
// folder, each holding exactly a state block of the plug-in. Only file work
// lives here; whether a block loads is for the caller to judge. Message thread
// (or a command-line tool's main thread) only: every call touches the disk.
class UserPresetStore
{
public:
    static constexpr const char* fileSuffix = ".orrelinpreset";
    static constexpr int longestName = 64;

    // $XDG_DATA_HOME/Orrelin/Presets, or ~/.local/share/Orrelin/Presets when the
    // variable is unset or does not start with '/'.
    static juce::File defaultFolder();

    explicit UserPresetStore (juce::File presetFolder = defaultFolder());

    const juce::File& folder() const noexcept { return presetFolder; }

    // Why a name cannot be a preset's, or ok. The name is used as given (see
    // tidyName): empty, too long (in characters, or in bytes for the file name
    // and its temporary copy to fit on disk), characters a file name cannot hold,
    // control characters (C0 and C1), direction marks and invisible characters
    // (which make two names look alike), or a leading dot (a hidden file) are
    // refused.
    static juce::Result checkName (const juce::String& name);

    // A name as typed, with surrounding blanks removed, in Unicode's composed form
    // (NFC): an accented letter typed as one character or as two is one name.
    static juce::String tidyName (const juce::String& typed);

    struct Entry
    {
        juce::String name;
        juce::File file;
        bool nameShared = false; // another preset's name differs from this one only in case or form

        // The name as a list shows it: marked when it is shared.
        juce::String label() const;
    };

    // The presets whose files read and whose bytes `isLoadable` accepts, sorted
    // by name ignoring case. Files that cannot be read never appear. Names are
    // given in composed form, whatever form the file's name has on disk.
    std::vector<Entry> list (const std::function<bool (const juce::MemoryBlock&)>& isLoadable) const;

    // The preset of this name: the file of exactly this name, else one whose name
    // differs only in letter case or Unicode form; of several such, the one whose
    // file name comes first byte by byte, whatever order the folder lists them
    // in. Whether it loads is not checked.
    std::optional<Entry> find (const juce::String& name) const;

    // Reads the bytes of a file that should hold a state block: a preset, or a
    // state file saved by the app. Fails with a message naming it as a `kind` file
    // when the file is missing, a link, not a regular file, too large to be a
    // state, or unreadable. The one reader of such files: the path is opened once
    // and judged on what was opened, and the read stops past the largest state.
    static juce::Result readFile (const juce::File& file, juce::MemoryBlock& state,
                                  const juce::String& kind = "preset");

    // The answer when no preset has the name asked for.
    static juce::Result noPresetNamed (const juce::String& name);

    // Writes the preset, creating the folder when missing; the name is stored in
    // composed form. The file is written
    // beside its final name, flushed to the disk and renamed into place, so a
    // failed write or a crash never leaves a damaged preset. A preset whose name differs only in letter case is replaced.
    juce::Result write (const juce::String& name, const juce::MemoryBlock& state);

    // Renames a preset in one step, never leaving a moment without its file;
    // refused when another preset already has the new name in any letter case.
    juce::Result rename (const juce::String& oldName, const juce::String& newName);

    juce::Result remove (const juce::String& name);

    // Creates the folder when missing; fails when it cannot.
    juce::Result createFolder() const;

private:
    juce::File fileFor (const juce::String& name) const;
    juce::Array<juce::File> presetFiles() const;
    juce::Result nameIsFree (const juce::String& name, const juce::String& except) const;

    juce::File presetFolder;
};
} // namespace orrelin
