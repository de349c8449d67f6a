/*
 * Keeps the outlines of stroked paths and refills them when the same path, stroke type and device
 * scale come back.
 */
#include "editor/KeptOutlines.h"

#include <algorithm>

namespace orrelin
{
void KeptOutlines::stroke (juce::Graphics& g, const juce::Path& path, const juce::PathStrokeType& type)
{
    // The physical scale is part of the key, because the outline is flattened for that scale.
    const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const auto match = std::find_if (kept.begin(), kept.end(), [&] (const Kept& k) {
        return k.scale == scale && k.type == type && k.path == path;
    });
    if (match != kept.end())
    {
        g.fillPath (match->outline);
        return;
    }

    // Once the store is full, all kept outlines are dropped together and it fills up again.
    if (kept.size() >= mostKept)
        kept.clear();
    kept.reserve (mostKept);

    juce::Path outline;
    // The outline is flattened at the device scale with no transform, which covers what a fresh
    // stroke would.
    type.createStrokedPath (outline, path, {}, scale);
    g.fillPath (outline);
    kept.push_back ({ path, type, scale, std::move (outline) });
}
} // namespace orrelin
