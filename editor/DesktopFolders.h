#pragma once

#include <juce_core/juce_core.h>

namespace orrelin
{
// Whether this desktop can open a folder for the musician. On Linux, juce::File::revealToUser()
// hands the folder to xdg-open and reports nothing back, so this asks beforehand: a display,
// xdg-open on the PATH and an application set for folders. Message thread; runs xdg-mime.
bool desktopOpensFolders();

// Hands the folder to the desktop's file manager where desktopOpensFolders(); false,
// and nothing done, where it cannot.
bool openFolderOnDesktop (const juce::File& folder);
} // namespace orrelin
