#pragma once

#include <juce_core/juce_core.h>

#include <map>

namespace orrelin::test
{
using FolderContents = std::map<juce::String, juce::MemoryBlock>;

// Every file and folder, hidden ones included, so a left-over temporary shows;
// with their bytes, or for files too large to read, only their sizes.
FolderContents contentsOf (const juce::File& folder, bool withBytes = true);
} // namespace orrelin::test
