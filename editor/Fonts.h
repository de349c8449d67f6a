#pragma once

#include <juce_graphics/juce_graphics.h>

namespace orrelin
{
// The editor's two typefaces: the framework's default sans-serif and monospaced ones.
inline juce::Font sansFont (float height, int styleFlags = juce::Font::plain)
{
    return { juce::Font::getDefaultSansSerifFontName(), height, styleFlags };
}

inline juce::Font monoFont (float height, int styleFlags = juce::Font::plain)
{
    return { juce::Font::getDefaultMonospacedFontName(), height, styleFlags };
}
} // namespace orrelin
