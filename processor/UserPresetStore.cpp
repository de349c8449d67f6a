#include "processor/UserPresetStore.h"

#include "processor/StatePersistence.h"

#include <algorithm>
#include <cstring>
#include <sys/stat.h>

namespace orrelin
{
namespace
{
// Characters no file name on a common system may hold, and the path separators.
constexpr const char* forbiddenCharacters = "/\\:*?\"<>|";

// Most file systems take at most 255 bytes in a file name.
constexpr int longestFileNameBytes = 255;

bool hasControlCharacter (const juce::String& text)
{
    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
        if (*p < 0x20 || *p == 0x7f)
            return true;
    return false;
}

// Devices and pipes must never be opened: reading one could block or never end.
bool isRegularFile (const juce::File& file)
{
    struct stat info {};
    return ::stat (file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISREG (info.st_mode);
}

// Names that differ only in letter case may lead to one file on some file systems.
bool isSameFileOnDisk (const juce::File& a, const juce::File& b)
{
    struct stat infoA {}, infoB {};
    return ::stat (a.getFullPathName().toRawUTF8(), &infoA) == 0 && ::stat (b.getFullPathName().toRawUTF8(), &infoB) == 0
           && infoA.st_dev == infoB.st_dev && infoA.st_ino == infoB.st_ino;
}

juce::String quotedPath (const juce::File& file) { return file.getFullPathName().quoted(); }
} // namespace

juce::File UserPresetStore::defaultFolder()
{
    const auto dataHome = juce::SystemStats::getEnvironmentVariable ("XDG_DATA_HOME", {});
    const auto base = juce::File::isAbsolutePath (dataHome)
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
    if (name.length() > longestName
        || (int) (name + fileSuffix).getNumBytesAsUTF8() > longestFileNameBytes)
        return juce::Result::fail ("A preset name can be at most " + juce::String (longestName) + " characters long.");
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
    state.reset();
    if (! file.exists())
        return juce::Result::fail ("There is no " + kind + " file " + quotedPath (file) + ".");
    if (! isRegularFile (file))
        return juce::Result::fail (quotedPath (file) + " is not a " + kind + " file.");
    if (file.getSize() > maxStateBytes)
        return juce::Result::fail (quotedPath (file) + " is far too large to be a " + kind + ".");

    juce::FileInputStream stream (file);
    if (stream.failedToOpen())
        return juce::Result::fail ("Cannot read " + quotedPath (file) + ": " + stream.getStatus().getErrorMessage());

    // The file may have grown since its size was checked.
    stream.readIntoMemoryBlock (state, (ssize_t) maxStateBytes + 1);
    if ((int) state.getSize() > maxStateBytes)
    {
        state.reset();
        return juce::Result::fail (quotedPath (file) + " is far too large to be a " + kind + ".");
    }
    return juce::Result::ok();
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
    const auto failure = juce::Result::fail ("Cannot write the preset " + name.quoted() + " into "
                                             + quotedPath (presetFolder) + ": is the folder read-only or the disk full?");

    juce::TemporaryFile pending (target, juce::TemporaryFile::useHiddenFile);
    {
        juce::FileOutputStream stream (pending.getFile());
        if (stream.failedToOpen() || ! stream.write (state.getData(), state.getSize()))
            return failure;
        stream.flush();
        if (stream.getStatus().failed())
            return failure;
    }
    if (! pending.overwriteTargetFileWithTemporary())
        return failure;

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

    if (! entry->file.moveFileTo (fileFor (newName)))
        return juce::Result::fail ("Cannot rename the preset " + entry->name.quoted() + " in "
                                   + quotedPath (presetFolder) + ": is the folder read-only?");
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
