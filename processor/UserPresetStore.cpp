/*
 * Stores user presets as one file per name in a single folder and keeps names that look alike from
 * becoming separate presets. Names are checked by checkName(), composed to NFC and compared
 * through a case-folded NFKC key. find() tries the exact file first, then the lookalike whose file
 * name sorts first by bytes. list() shows only readable, loadable files with valid names, and
 * write(), rename() and remove() all act on the file that find() picks.
 */
#include "processor/UserPresetStore.h"

#include "processor/FileAccess.h"
#include "processor/StatePersistence.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <sys/stat.h>
#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

namespace orrelin
{
namespace
{
// Characters no file name on a common system may hold, and the path separators.
constexpr const char* forbiddenCharacters = "/\\:*?\"<>|";

// A preset is first written beside its file as ".<name>~<8 hex digits><suffix>".
constexpr int temporaryMarkBytes = 10;
// The name gets what is left of a file name's bytes once the temporary file's ten extra bytes (the
// dot, the tilde and eight hex digits) and the suffix are taken, so even the temporary file fits.
constexpr int longestNameBytes = longestFileNameBytes - temporaryMarkBytes - (int) std::char_traits<char>::length (UserPresetStore::fileSuffix);
// A name of longestName characters, each taking three bytes in UTF-8, must fit; four-byte
// characters are left to checkName()'s byte limit.
static_assert (longestNameBytes >= UserPresetStore::longestName * 3, "room for a name of three-byte characters");

juce::File temporaryFileFor (const juce::File& folder, const juce::String& name)
{
    // Casting to unsigned makes a negative nextInt() print as eight hex digits too, so the mark is
    // always the ten bytes counted above. The leading dot keeps list() from showing the file,
    // since checkName() refuses names that start with a dot.
    const auto random = juce::String::formatted ("%08x", (unsigned) juce::Random::getSystemRandom().nextInt());
    return folder.getChildFile ("." + name + "~" + random + UserPresetStore::fileSuffix);
}

// Controls (C0, DEL, C1), the marks that change the direction of text, and the
// characters that take no space: each can make one name look like another, or
// print as something else in a terminal.
bool isHiddenOrControl (juce::juce_wchar c)
{
    const auto within = [c] (juce::juce_wchar lowest, juce::juce_wchar highest) { return c >= lowest && c <= highest; };
    // These are C0 below space, DEL through C1, soft hyphen, the Arabic letter mark, the Mongolian
    // vowel separator, zero-width spaces and the left-to-right and right-to-left marks, embeddings
    // and overrides, the word joiner and invisible operators, isolates, and the byte order mark.
    return c < 0x20 || within (0x7f, 0x9f) || c == 0xad || c == 0x61c || c == 0x180e || within (0x200b, 0x200f)
           || within (0x202a, 0x202e) || within (0x2060, 0x2064) || within (0x2066, 0x2069) || c == 0xfeff;
}

bool hasHiddenOrControlCharacter (const juce::String& text)
{
    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
        if (isHiddenOrControl (*p))
            return true;
    return false;
}

icu::UnicodeString unicodeOf (const juce::String& text) { return icu::UnicodeString::fromUTF8 (text.toRawUTF8()); }

juce::String stringOf (const icu::UnicodeString& text)
{
    std::string utf8;
    text.toUTF8String (utf8);
    return juce::String::fromUTF8 (utf8.data(), (int) utf8.size());
}

// The text through one of ICU's normalisers; unchanged should ICU fail.
juce::String normalised (const juce::String& text, const icu::Normalizer2* (*instance) (UErrorCode&))
{
    UErrorCode status = U_ZERO_ERROR;
    const auto* normaliser = instance (status);
    // If ICU cannot give the normaliser, names are compared as typed: lookalikes then count as
    // different, and NFC leaves the text unchanged.
    if (U_FAILURE (status))
        return text;
    const auto result = normaliser->normalize (unicodeOf (text), status);
    return U_SUCCESS (status) ? stringOf (result) : text;
}

// NFC lets a name typed with a decomposed accent, such as e followed by a combining acute, name
// the same file as one typed with the precomposed é.
juce::String composed (const juce::String& text) { return normalised (text, &icu::Normalizer2::getNFCInstance); }

// Names with one key look alike: they differ only in case, Unicode form or
// compatibility variants (full-width letters, ligatures).
juce::String lookalikeKey (const juce::String& name)
{
    // For example "Pad", "PAD" and a full-width "Ｐａｄ" all give the key "pad".
    return normalised (name, &icu::Normalizer2::getNFKCCasefoldInstance);
}

juce::String nameOfPresetFile (const juce::File& file)
{
    // A file written by another tool may hold a decomposed name, and composing it lets it compare
    // equal to names composed by tidyName() and find().
    return composed (file.getFileName().dropLastCharacters ((int) std::strlen (UserPresetStore::fileSuffix)));
}

// Which of several files for one name counts: the first by the bytes of its
// name, so that the answer never depends on the folder's order.
bool comesFirst (const juce::File& a, const juce::File& b)
{
    // strcmp compares bytes, so "Pad" comes before "pad" because 'P' is 0x50 and 'p' is 0x70.
    return std::strcmp (a.getFileName().toRawUTF8(), b.getFileName().toRawUTF8()) < 0;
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
    // For example XDG_DATA_HOME=/data gives /data/Orrelin/Presets. When it is unset, empty or
    // relative, the home folder's .local/share is used instead.
    const auto dataHome = juce::SystemStats::getEnvironmentVariable ("XDG_DATA_HOME", {});
    // Only a path from the root counts: JUCE would also take "~" and "~user".
    const auto base = dataHome.startsWithChar ('/')
                          ? juce::File (dataHome)
                          : juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".local/share");
    return base.getChildFile ("Orrelin").getChildFile ("Presets");
}

UserPresetStore::UserPresetStore (juce::File folderToUse) : presetFolder (std::move (folderToUse)) {}

// The checks run in this order and only the first failure is reported, so an all-blank name
// reports the missing name rather than the blanks.
juce::Result UserPresetStore::checkName (const juce::String& name)
{
    if (name.trim().isEmpty())
        return juce::Result::fail ("A preset needs a name.");
    if (name != name.trim())
        return juce::Result::fail ("A preset name cannot start or end with a blank.");
    if (name.length() > longestName || (int) name.getNumBytesAsUTF8() > longestNameBytes)
        return juce::Result::fail ("A preset name can be at most " + juce::String (longestName) + " characters long, and "
                                   + juce::String (longestNameBytes)
                                   + " bytes in UTF-8 (most accented letters take 2, other scripts 3, emoji 4), "
                                     "for its file name to fit on disk.");
    if (name.containsAnyOf (forbiddenCharacters) || hasHiddenOrControlCharacter (name))
        return juce::Result::fail (juce::String ("A preset name cannot hold any of ") + forbiddenCharacters
                                   + " or control characters, direction marks or invisible characters.");
    if (name.startsWithChar ('.'))
        return juce::Result::fail ("A preset name cannot start with a dot.");
    return juce::Result::ok();
}

juce::String UserPresetStore::tidyName (const juce::String& typed) { return composed (typed.trim()); }

juce::String UserPresetStore::Entry::label() const
{
    return nameShared ? name + " (another preset's name differs only in case)" : name;
}

juce::File UserPresetStore::fileFor (const juce::String& name) const
{
    return presetFolder.getChildFile (name + fileSuffix);
}

juce::Array<juce::File> UserPresetStore::presetFiles() const
{
    return presetFolder.findChildFiles (juce::File::findFiles, false, juce::String ("*") + fileSuffix);
}

std::vector<UserPresetStore::Entry> UserPresetStore::list (
    const std::function<bool (const juce::MemoryBlock&)>& isLoadable) const
{
    // Only files whose name passes checkName(), that read within maxStateBytes and that the
    // caller's test accepts become entries. The others, temporary files among them, are skipped
    // without a message.
    std::vector<Entry> entries;
    std::map<juce::String, int> namesPerKey;
    for (const auto& file : presetFiles())
    {
        const auto name = nameOfPresetFile (file);
        juce::MemoryBlock state;
        if (checkName (name).wasOk() && readFile (file, state).wasOk() && isLoadable (state))
        {
            entries.push_back ({ name, file });
            ++namesPerKey[lookalikeKey (name)];
        }
    }
    // Names are counted over kept entries only, so a lookalike that fails to load does not mark a
    // listed name as shared.
    for (auto& entry : entries)
        entry.nameShared = namesPerKey[lookalikeKey (entry.name)] > 1;

    // The sort goes case-insensitively, then by exact name, then by file bytes. "pad" and "Pad"
    // tie at first and "Pad" goes first, and two files whose names compose alike are ordered by
    // comesFirst().
    std::sort (entries.begin(), entries.end(), [] (const Entry& a, const Entry& b)
               {
                   const auto order = a.name.compareIgnoreCase (b.name);
                   if (order != 0)
                       return order < 0;
                   return a.name != b.name ? a.name < b.name : comesFirst (a.file, b.file);
               });
    return entries;
}

std::optional<UserPresetStore::Entry> UserPresetStore::find (const juce::String& givenName) const
{
    const auto name = composed (givenName);
    if (checkName (name).failed())
        return std::nullopt;

    if (fileFor (name).existsAsFile())
        return Entry { name, fileFor (name) };

    std::optional<juce::File> found;
    const auto key = lookalikeKey (name);
    // Scans every preset file, including ones list() would skip, and keeps the first by bytes.
    // With "PAD" and "Pad" on disk, find("pad") returns "PAD".
    for (const auto& file : presetFiles())
        if (lookalikeKey (nameOfPresetFile (file)) == key && (! found.has_value() || comesFirst (file, *found)))
            found = file;
    if (! found.has_value())
        return std::nullopt;
    // The entry carries the name as it is on disk, not as given, so callers report and compare the
    // stored name.
    return Entry { nameOfPresetFile (*found), *found };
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

juce::Result UserPresetStore::write (const juce::String& givenName, const juce::MemoryBlock& state)
{
    if (const auto valid = checkName (givenName); valid.failed())
        return valid;
    const auto name = composed (givenName);
    if (const auto folderReady = createFolder(); folderReady.failed())
        return folderReady;

    // The lookup comes before writing, since afterwards find() would return the new file itself.
    // When the file found is a different file on disk, it is deleted once the new one is in place.
    // On a case-insensitive system, where both names lead to one file, the preset just written is
    // kept.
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

// except lets a preset's own lookalike through: renaming "Pad" to "PAD" finds "Pad" itself, which
// is not a clash.
juce::Result UserPresetStore::nameIsFree (const juce::String& name, const juce::String& except) const
{
    const auto existing = find (name);
    if (existing.has_value() && existing->name != except)
        return juce::Result::fail ("There is already a preset named " + existing->name.quoted() + ".");
    return juce::Result::ok();
}

juce::Result UserPresetStore::rename (const juce::String& oldName, const juce::String& givenNewName)
{
    if (const auto valid = checkName (givenNewName); valid.failed())
        return valid;
    const auto newName = composed (givenNewName);

    const auto entry = find (oldName);
    if (! entry.has_value())
        return noPresetNamed (oldName);
    // The new name is compared with the name as stored, so renaming "Pad" to "Pad" does nothing
    // while "Pad" to "PAD" still renames.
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
    // find() may pick a lookalike: removing "pad" deletes "Pad" when no exact file exists, and it
    // deletes only that one file.
    const auto entry = find (name);
    if (! entry.has_value())
        return noPresetNamed (name);
    if (! entry->file.deleteFile())
        return juce::Result::fail ("Cannot delete the preset " + entry->name.quoted() + " from "
                                   + quotedPath (presetFolder) + ": is the folder read-only?");
    return juce::Result::ok();
}
} // namespace orrelin
