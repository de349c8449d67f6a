#include "FolderContents.h"

#include <sys/stat.h>

namespace orrelin::test
{
FolderContents contentsOf (const juce::File& folder, bool withBytes)
{
    FolderContents contents;
    for (const auto& entry : folder.findChildFiles (juce::File::findFilesAndDirectories, true))
    {
        // Read only what reading cannot block on: a named pipe would wait for a writer.
        struct stat status {};
        const bool regularFile = lstat (entry.getFullPathName().toRawUTF8(), &status) == 0 && S_ISREG (status.st_mode);

        juce::MemoryBlock bytes;
        if (regularFile && withBytes)
            entry.loadFileAsData (bytes);
        else if (regularFile)
            bytes.append (juce::String (entry.getSize()).toRawUTF8(), (size_t) juce::String (entry.getSize()).length());
        // Moved, not copied: JUCE copies an empty block with memcpy from a null pointer.
        contents[entry.getRelativePathFrom (folder)] = std::move (bytes);
    }
    return contents;
}
} // namespace orrelin::test
