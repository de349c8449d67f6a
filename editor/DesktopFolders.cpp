/*
 * Decides whether the desktop can open a folder and hands the folder over only then. On Linux and
 * BSD the checks run cheapest first, and the && stops at the first failure, so xdg-mime only runs
 * once a display and both tools are found; elsewhere the answer is always yes.
 */
#include "editor/DesktopFolders.h"

#include <juce_core/juce_core.h>

namespace orrelin
{
#if JUCE_LINUX || JUCE_BSD
namespace
{
bool isOnPath (const juce::String& program)
{
    // PATH is split on colons, and empty entries are skipped.
    for (const auto& directory : juce::StringArray::fromTokens (juce::SystemStats::getEnvironmentVariable ("PATH", {}), ":", {}))
        if (directory.isNotEmpty() && juce::File (directory).getChildFile (program).existsAsFile())
            return true;
    return false;
}

bool hasDisplay()
{
    return juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isNotEmpty()
           || juce::SystemStats::getEnvironmentVariable ("WAYLAND_DISPLAY", {}).isNotEmpty();
}

bool hasFolderApplication()
{
    juce::ChildProcess query;
    if (! query.start (juce::StringArray { "xdg-mime", "query", "default", "inode/directory" }, juce::ChildProcess::wantStdOut))
        return false;
    const auto application = query.readAllProcessOutput().trim();
    // A query that exits with an error, or names no .desktop entry, counts as no folder
    // application.
    return query.getExitCode() == 0 && application.endsWith (".desktop");
}
} // namespace

bool desktopOpensFolders()
{
    return hasDisplay() && isOnPath ("xdg-open") && isOnPath ("xdg-mime") && hasFolderApplication();
}
#else
// Other systems open folders in their own file manager.
bool desktopOpensFolders() { return true; }
#endif

bool openFolderOnDesktop (const juce::File& folder)
{
    if (! desktopOpensFolders())
        return false;
    folder.revealToUser();
    return true;
}
} // namespace orrelin
