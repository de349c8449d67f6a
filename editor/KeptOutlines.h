#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace orrelin
{
// Stroking a path flattens it and builds its outline, which costs more than filling the
// outline. A control strokes the same arcs, rims and ticks frame after frame, so their
// outlines are kept and filled again as they are: the same outline at the same device
// scale covers the same pixels as stroking afresh.
class KeptOutlines
{
public:
    // At most this many outlines are kept: a value that keeps moving would otherwise fill
    // it with outlines never drawn again.
    explicit KeptOutlines (size_t mostToKeep = 256) : mostKept (mostToKeep) {}

    // Draws what Graphics::strokePath draws for this path and stroke type.
    void stroke (juce::Graphics&, const juce::Path&, const juce::PathStrokeType&);

private:
    struct Kept
    {
        juce::Path path;
        juce::PathStrokeType type;
        float scale;
        juce::Path outline;
    };

    size_t mostKept;
    std::vector<Kept> kept;
};
} // namespace orrelin
