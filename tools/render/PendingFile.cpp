#include "PendingFile.h"

#include "Failure.h"
#include "Paths.h"

namespace orrelin::render
{
void checkDestination (const juce::File& destination, const juce::File& input, bool force)
{
    const auto name = destination.getFullPathName().quoted();

    if (input != juce::File() && isSameFile (destination, input))
        fail (outputRefused, name + " is the input file, which is never overwritten");

    if (destination.isDirectory())
        fail (outputRefused, name + " is a folder");

    if (! destination.getParentDirectory().isDirectory())
        fail (outputRefused, "the folder of " + name + " does not exist");

    if (destination.exists() && ! force)
        fail (outputRefused, name + " exists; add --force to replace it");
}

PendingFile::PendingFile (const juce::File& destinationToUse)
    : destination (destinationToUse),
      temporary (destinationToUse, juce::TemporaryFile::useHiddenFile)
{
}

std::unique_ptr<juce::FileOutputStream> PendingFile::openStream()
{
    auto stream = temporary.getFile().createOutputStream();
    if (stream == nullptr || stream->failedToOpen())
        fail (outputRefused, "cannot write in " + destination.getParentDirectory().getFullPathName().quoted()
                                 + (stream != nullptr ? ": " + stream->getStatus().getErrorMessage() : juce::String()));
    return stream;
}

void PendingFile::commit()
{
    if (! temporary.overwriteTargetFileWithTemporary())
        fail (outputRefused, "cannot move the finished file to " + destination.getFullPathName().quoted());
}
} // namespace orrelin::render
