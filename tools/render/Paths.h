#pragma once

#include <juce_core/juce_core.h>

namespace orrelin::render
{
// The file a command-line argument names, taken literally. JUCE's own argument
// helpers strip quotes and expand a leading '~', which would let the text of a
// file name change which file is meant.
juce::File fileFromArgument (const juce::String& text);

// True when both lead to the same file on disk, through links as well.
bool isSameFile (const juce::File& a, const juce::File& b);
} // namespace orrelin::render
