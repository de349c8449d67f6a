#include "processor/UserPresetStore.h"

#include "processor/FileAccess.h"
#include "processor/StatePersistence.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

namespace orrelin
{
namespace
{
// Characters no file name on a common system may hold, and the path separators.
constexpr const char* forbiddenCharacters = "/\\:*?\"<>|";

// A preset is first written beside its file as ".<name>~<8 hex digits><suffix>".
constexpr int temporaryMarkBytes = 10;
constexpr int longestNameBytes = longestFileNameBytes - temporaryMarkBytes - (int) std::char_traits<char>::length (UserPresetStore::fileSuffix);
static_assert (longestNameBytes >= UserPresetStore::longestName * 3, "room for a name of three-byte characters");

juce::File temporaryFileFor (const juce::File& folder, const juce::String& name)
{
    const auto random = juce::String::formatted ("%08x", (unsigned) juce::Random::getSystemRandom().nextInt());
    return folder.getChildFile ("." + name + "~" + random + UserPresetStore::fileSuffix);
}

bool hasControlCharacter (const juce::String& text)
{
    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
        if (*p < 0x20 || *p == 0x7f)
            return true;
    return false;
}

// Names that differ only in letter case may lead to one file on some file systems.
bool isSameFileOnDisk (const juce::File& a, const juce::File& b)
{
    struct stat infoA {}, infoB {};
    return ::stat (a.getFullPathName().toRawUTF8(), &infoA) == 0 && ::stat (b.getFullPathName().toRawUTF8(), &infoB) == 0
           && infoA.st_dev == infoB.st_dev && infoA.st_ino == infoB.st_ino;
}

juce::String reasonFor (int errorNumber) { return juce::String (std::strerror (errorNumber)); }

juce::String quotedPath (const juce::File& file) { return file.getFullPathName().quoted(); }
} // namespace

juce::File UserPresetStore::defaultFolder()
{
    const auto dataHome = juce::SystemStats::getEnvironmentVariable ("XDG_DATA_HOME", {});
    // Only a path from the root counts: JUCE would also take "~" and "~user".
    const auto base = dataHome.startsWithChar ('/')
                          ? juce::File (dataHome)
                          : juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".local/share");
    return base.getChildFile ("Orrelin").getChildFile ("Presets");
}

UserPresetStore::UserPresetStore (juce::File folderToUse) : presetFolder (std::move (folderToUse)) {}

juce::Result UserPresetStore::checkName (const juce::String& name)
{
    if (name.trim().isEmpty())
        return juce::Result::fail ("A preset needs a name.");
    if (name != tidyName (name))
        return juce::Result::fail ("A preset name cannot start or end with a blank.");
    if (name.length() > longestName || (int) name.getNumBytesAsUTF8() > longestNameBytes)
        return juce::Result::fail ("A preset name can be at most " + juce::String (longestName) + " characters long, and "
                                   + juce::String (longestNameBytes)
                                   + " bytes in UTF-8 (most accented letters take 2, other scripts 3, emoji 4), "
                                     "for its file name to fit on disk.");
    if (name.containsAnyOf (forbiddenCharacters) || hasControlCharacter (name))
        return juce::Result::fail (juce::String ("A preset name cannot hold any of ") + forbiddenCharacters
                                   + " or control characters.");
    if (name.startsWithChar ('.'))
        return juce::Result::fail ("A preset name cannot start with a dot.");
    return juce::Result::ok();
}

juce::File UserPresetStore::fileFor (const juce::String& name) const
{
    return presetFolder.getChildFile (name + fileSuffix);
}

std::vector<UserPresetStore::Entry> UserPresetStore::list (
    const std::function<bool (const juce::MemoryBlock&)>& isLoadable) const
{
    std::vector<Entry> entries;
    for (const auto& file : presetFolder.findChildFiles (juce::File::findFiles, false, juce::String ("*") + fileSuffix))
    {
        const auto name = file.getFileName().dropLastCharacters ((int) std::strlen (fileSuffix));
        juce::MemoryBlock state;
        if (checkName (name).wasOk() && readFile (file, state).wasOk() && isLoadable (state))
            entries.push_back ({ name, file });
    }

    std::sort (entries.begin(), entries.end(), [] (const Entry& a, const Entry& b)
               {
                   const auto order = a.name.compareIgnoreCase (b.name);
                   return order != 0 ? order < 0 : a.name < b.name;
               });
    return entries;
}

std::optional<UserPresetStore::Entry> UserPresetStore::find (const juce::String& name) const
{
    if (checkName (name).failed())
        return std::nullopt;

    if (fileFor (name).existsAsFile())
        return Entry { name, fileFor (name) };

    for (const auto& file : presetFolder.findChildFiles (juce::File::findFiles, false, juce::String ("*") + fileSuffix))
    {
        const auto fileName = file.getFileName().dropLastCharacters ((int) std::strlen (fileSuffix));
        if (fileName.equalsIgnoreCase (name))
            return Entry { fileName, file };
    }
    return std::nullopt;
}

juce::Result UserPresetStore::readFile (const juce::File& file, juce::MemoryBlock& state, const juce::String& kind)
{
    int errorNumber = 0;
    switch (readRegularFile (file, (std::size_t) maxStateBytes, state, errorNumber))
    {
        case ReadOutcome::read:
            return juce::Result::ok();
        case ReadOutcome::missing:
            return juce::Result::fail ("There is no " + kind + " file " + quotedPath (file) + ".");
        case ReadOutcome::notRegular:
            return juce::Result::fail (quotedPath (file) + " is not a " + kind + " file.");
        case ReadOutcome::link:
            return juce::Result::fail (quotedPath (file) + " is not a " + kind
                                       + " file but a link, and links are not followed: name the file itself.");
        case ReadOutcome::tooLarge:
            return juce::Result::fail (quotedPath (file) + " is far too large to be a " + kind + ".");
        case ReadOutcome::unreadable:
            break;
    }
    return juce::Result::fail ("Cannot read " + quotedPath (file) + ": " + reasonFor (errorNumber));
}

juce::Result UserPresetStore::noPresetNamed (const juce::String& name)
{
    return juce::Result::fail ("There is no preset named " + name.quoted() + ".");
}

juce::Result UserPresetStore::createFolder() const
{
    if (presetFolder.isDirectory())
        return juce::Result::ok();
    const auto created = presetFolder.createDirectory();
    if (created.failed())
        return juce::Result::fail ("Cannot create the preset folder " + quotedPath (presetFolder) + ": "
                                   + created.getErrorMessage());
    return juce::Result::ok();
}

juce::Result UserPresetStore::write (const juce::String& name, const juce::MemoryBlock& state)
{
    if (const auto valid = checkName (name); valid.failed())
        return valid;
    if (const auto folderReady = createFolder(); folderReady.failed())
        return folderReady;

    const auto previous = find (name);
    const auto target = fileFor (name);
    if (! replaceFileWith (target, temporaryFileFor (presetFolder, name), state.getData(), state.getSize()))
        return juce::Result::fail ("Cannot write the preset " + name.quoted() + " into " + quotedPath (presetFolder) + ": "
                                   + reasonFor (errno) + ".");

    // "pad" saved over "Pad": one preset, under the name last given.
    if (previous.has_value() && ! isSameFileOnDisk (previous->file, target))
        previous->file.deleteFile();
    return juce::Result::ok();
}

juce::Result UserPresetStore::nameIsFree (const juce::String& name, const juce::String& except) const
{
    const auto existing = find (name);
    if (existing.has_value() && existing->name != except)
        return juce::Result::fail ("There is already a preset named " + existing->name.quoted() + ".");
    return juce::Result::ok();
}

juce::Result UserPresetStore::rename (const juce::String& oldName, const juce::String& newName)
{
    if (const auto valid = checkName (newName); valid.failed())
        return valid;

    const auto entry = find (oldName);
    if (! entry.has_value())
        return noPresetNamed (oldName);
    if (newName == entry->name)
        return juce::Result::ok();
    if (const auto free = nameIsFree (newName, entry->name); free.failed())
        return free;

    // rename(2) swaps the name in one step; JUCE's moveFileTo() would delete first.
    if (std::rename (entry->file.getFullPathName().toRawUTF8(), fileFor (newName).getFullPathName().toRawUTF8()) != 0)
        return juce::Result::fail ("Cannot rename the preset " + entry->name.quoted() + " in "
                                   + quotedPath (presetFolder) + ": " + reasonFor (errno) + ".");
    return juce::Result::ok();
}

juce::Result UserPresetStore::remove (const juce::String& name)
{
    const auto entry = find (name);
    if (! entry.has_value())
        return noPresetNamed (name);
    if (! entry->file.deleteFile())
        return juce::Result::fail ("Cannot delete the preset " + entry->name.quoted() + " from "
                                   + quotedPath (presetFolder) + ": is the folder read-only?");
    return juce::Result::ok();
}
} // namespace orrelin
