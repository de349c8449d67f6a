#include "Paths.h"

#include <sys/stat.h>

namespace orrelin::render
{
juce::File fileFromArgument (const juce::String& text)
{
    if (text.startsWithChar ('/'))
        return juce::File (text);

    // Prefixing the working directory keeps a leading '~' a plain character.
    return juce::File (juce::File::getCurrentWorkingDirectory().getFullPathName() + "/" + text);
}

bool isSameFile (const juce::File& a, const juce::File& b)
{
    struct stat statusA {};
    struct stat statusB {};

    if (stat (a.getFullPathName().toRawUTF8(), &statusA) == 0
        && stat (b.getFullPathName().toRawUTF8(), &statusB) == 0)
        return statusA.st_dev == statusB.st_dev && statusA.st_ino == statusB.st_ino;

    return a == b;
}
} // namespace orrelin::render
