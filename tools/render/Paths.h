#pragma once

#include <juce_core/juce_core.h>

namespace orrelin::render
{
// The file a command-line argument names, as the system finds it: the text is
// taken literally (JUCE's own argument helpers strip quotes and expand a leading
// '~'), and its folder is resolved through links, ".." included, as a shell or
// any other program would open it.
juce::File fileFromArgument (const juce::String& text);

// True when both lead to the same file on disk, through links as well.
bool isSameFile (const juce::File& a, const juce::File& b);
} // namespace orrelin::render
