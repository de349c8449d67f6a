#include "FolderContents.h"

#include <sys/stat.h>

namespace orrelin::test
{
namespace
{
void appendText (juce::MemoryBlock& block, const juce::String& text)
{
    block.append (text.toRawUTF8(), text.getNumBytesAsUTF8());
}
} // namespace

FolderContents contentsOf (const juce::File& folder, bool withBytes)
{
    FolderContents contents;
    for (const auto& entry : folder.findChildFiles (juce::File::findFilesAndDirectories, true))
    {
        // Read only what reading cannot block on: a named pipe would wait for a writer.
        struct stat status {};
        const bool regularFile = lstat (entry.getFullPathName().toRawUTF8(), &status) == 0 && S_ISREG (status.st_mode);

        // Never empty, with the kind of entry first: JUCE compares and copies empty
        // blocks with memcmp and memcpy on a null pointer.
        juce::MemoryBlock description;
        if (regularFile && withBytes)
        {
            juce::MemoryBlock bytes;
            entry.loadFileAsData (bytes);
            appendText (description, "file:");
            description.append (bytes.getData(), bytes.getSize());
        }
        else if (regularFile)
        {
            appendText (description, "file of " + juce::String (entry.getSize()) + " bytes");
        }
        else
        {
            appendText (description, entry.isDirectory() ? "folder" : "other");
        }
        contents[entry.getRelativePathFrom (folder)] = std::move (description);
    }
    return contents;
}
} // namespace orrelin::test
