#include "Paths.h"

#include <cstdlib>
#include <optional>
#include <memory>
#include <sys/stat.h>

namespace orrelin::render
{
namespace
{
// The path as the system resolves it, or nothing when some part of it is missing.
std::optional<juce::String> realPath (const juce::String& path)
{
    const std::unique_ptr<char, decltype (&std::free)> resolved (realpath (path.toRawUTF8(), nullptr), &std::free);
    if (resolved == nullptr)
        return std::nullopt;
    return juce::String::fromUTF8 (resolved.get());
}

// "sub/../x" is "x" in the folder above the one "sub" leads to, not "./x" as JUCE
// reads the text: the folder is resolved by the system, through its links. The last
// name stays as given, so that a link named as the output is what gets replaced.
juce::String resolveFolderOf (const juce::String& absolutePath)
{
    const auto slash = absolutePath.lastIndexOfChar ('/');
    const auto name = absolutePath.substring (slash + 1);
    if (name.isEmpty() || name == "." || name == "..")
        return realPath (absolutePath).value_or (absolutePath);

    const auto folder = realPath (slash == 0 ? juce::String ("/") : absolutePath.substring (0, slash));
    if (! folder.has_value())
        return absolutePath; // a missing folder is reported by name as given
    return (*folder == "/" ? juce::String() : *folder) + "/" + name;
}
} // namespace

juce::File fileFromArgument (const juce::String& text)
{
    // Prefixing the working directory keeps a leading '~' a plain character.
    const auto absolute = text.startsWithChar ('/') ? text
                                                    : juce::File::getCurrentWorkingDirectory().getFullPathName() + "/" + text;
    return juce::File (resolveFolderOf (absolute));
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
