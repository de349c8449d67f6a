#include "editor/PictureCache.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace orrelin
{
namespace
{
// Device pixels drawn around each box and left out of what is copied. The renderer
// clamps shapes to the edges of the clip, so a clipped paint can shift the coverage of
// the clip's outermost pixels; those pixels fall in this rim.
constexpr int rimPixels = 2;

// Lines of the backdrop drawn, or copied into the target, at a time: a strip as wide as
// the picture needs no rim, and takes little memory.
constexpr int stripLines = 64;

using Parts = std::vector<juce::Rectangle<int>>;

bool covered (const Parts& parts, juce::Rectangle<int> area)
{
    return std::any_of (parts.begin(), parts.end(), [area] (auto part) { return part.contains (area); });
}

bool touched (const Parts& parts, juce::Rectangle<int> area)
{
    return std::any_of (parts.begin(), parts.end(), [area] (auto part) { return part.intersects (area); });
}

// A translucent component is drawn through a layer placed at the clip around it, and a
// layer placed elsewhere rounds its shapes differently: one that is dirty anywhere is
// drawn again whole. Reports whether the parts grew.
bool addTranslucentComponents (juce::Component& owner, juce::Component& parent, Parts& parts)
{
    bool grew = false;
    for (auto* child : parent.getChildren())
    {
        if (! child->isVisible())
            continue;

        if (child->getAlpha() < 1.0f)
        {
            const auto area = owner.getLocalArea (child, child->getLocalBounds());
            if (touched (parts, area) && ! covered (parts, area))
            {
                parts.push_back (area);
                grew = true;
            }
        }
        grew = addTranslucentComponents (owner, *child, parts) || grew;
    }
    return grew;
}

// Dirty parts far apart are drawn in passes of their own: a clip made of scattered
// rectangles makes the renderer cut every shape against each of them, which costs more
// than going through the components again. Parts that overlap, or whose joint box wastes
// little, are drawn in one box.
Parts boxesAround (Parts parts)
{
    constexpr int wasteAllowed = 64 * 64;
    const auto area = [] (juce::Rectangle<int> r) { return r.getWidth() * r.getHeight(); };

    for (bool merged = true; merged;)
    {
        merged = false;
        for (size_t i = 0; i < parts.size() && ! merged; ++i)
            for (size_t j = i + 1; j < parts.size() && ! merged; ++j)
            {
                const auto joint = parts[i].getUnion (parts[j]);
                if (parts[i].intersects (parts[j]) || area (joint) <= area (parts[i]) + area (parts[j]) + wasteAllowed)
                {
                    parts[i] = joint;
                    parts.erase (parts.begin() + (std::ptrdiff_t) j);
                    merged = true;
                }
            }
    }
    return parts;
}

// Copies device pixels into the target where they belong, as they are: nearest-neighbour
// sampling keeps a rounding error in the scale from blending neighbouring pixels.
void drawDevicePixels (juce::Graphics& g, const juce::Image& pixels, juce::Point<int> devicePosition, float scale)
{
    const juce::Graphics::ScopedSaveState state (g);
    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
    g.setColour (juce::Colours::black); // any opaque colour: the pixels are copied as they are
    g.drawImageTransformed (pixels, juce::AffineTransform::translation (devicePosition.toFloat()).scaled (1.0f / scale));
}
} // namespace

PictureCache::PictureCache (juce::Component& ownerToDraw, PaintBackdrop backdropPainter)
    : owner (ownerToDraw), paintBackdrop (std::move (backdropPainter))
{
}

void PictureCache::paint (juce::Graphics& g)
{
    const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const auto width = (float) owner.getWidth() * scale;
    const auto height = (float) owner.getHeight() * scale;

    // A pixel only partly covered would blend with whatever lies beneath it in the target.
    if (owner.getBounds().isEmpty() || width != std::round (width) || height != std::round (height))
    {
        releaseResources();
        dirty.clear();
        owner.paintEntireComponent (g, true);
        return;
    }

    const juce::Rectangle<int> bounds ((int) width, (int) height);
    if (bounds != pictureBounds || scale != pictureScale)
    {
        pictureBounds = bounds;
        pictureScale = scale;
        backdrop = {};
    }

    if (paintBackdrop && backdrop.isEmpty())
        drawBackdrop (bounds, scale);

    const auto boxes = boxesAround (partsToDraw (g));
    const auto inDevicePixels = [&] (juce::Rectangle<int> box)
    { return (box.toFloat() * scale).getSmallestIntegerContainer().getIntersection (bounds); };

    if (std::any_of (boxes.begin(), boxes.end(), [&] (auto box) { return inDevicePixels (box) == bounds; }))
    {
        drawWhole (g, scale);
        return;
    }

    for (const auto& box : boxes)
        if (const auto exact = inDevicePixels (box); ! exact.isEmpty())
            drawBox (g, exact, scale);
}

// The dirty parts inside the target's clip, and whatever else the target asks for (an
// uncovered window, say), which holds no picture of it either.
std::vector<juce::Rectangle<int>> PictureCache::partsToDraw (juce::Graphics& g)
{
    const auto clip = g.getClipBounds().getIntersection (owner.getLocalBounds());
    Parts parts;
    for (const auto& part : dirty)
        if (const auto inside = part.getIntersection (clip); ! inside.isEmpty())
            parts.push_back (inside);
    dirty.clear();

    juce::RectangleList<int> rest (clip);
    for (const auto& part : parts)
        rest.subtract (part);
    for (const auto& area : rest)
        if (g.clipRegionIntersects (area))
            parts.push_back (area);

    while (addTranslucentComponents (owner, owner, parts))
    {
    }
    return parts;
}

// Drawn as the component's first paint draws it, a strip at a time: a strip as wide as
// the picture is clipped only above and below, which changes no pixel.
void PictureCache::drawBackdrop (juce::Rectangle<int> bounds, float scale)
{
    backdrop.startLines (bounds.getWidth());
    for (int y = 0; y < bounds.getHeight(); y += stripLines)
    {
        const auto strip = bounds.withTop (y).withHeight (std::min (stripLines, bounds.getHeight() - y));
        auto pixels = areaOfPicture (bounds.getWidth(), bounds.getHeight(), strip);
        {
            juce::Graphics g (pixels);
            g.reduceClipRegion (strip);
            if (scale != 1.0f)
                g.addTransform (juce::AffineTransform::scale (scale));
            paintBackdrop (g);
        }
        backdrop.addLines (juce::Image::BitmapData (pixels, juce::Image::BitmapData::readOnly), strip.getY(),
                           strip.getBottom());
    }
}

// The whole component needs no rim: its clip ends where a paint of it ends.
void PictureCache::drawWhole (juce::Graphics& g, float scale)
{
    if (! backdrop.isEmpty())
    {
        const auto bounds = backdrop.getBounds();
        juce::Image strip (juce::Image::RGB, bounds.getWidth(), stripLines, false);
        for (int y = 0; y < bounds.getHeight(); y += stripLines)
        {
            const auto lines = bounds.withTop (y).withHeight (std::min (stripLines, bounds.getHeight() - y));
            backdrop.unpack (lines, juce::Image::BitmapData (strip, juce::Image::BitmapData::writeOnly), { 0, 0 });
            drawDevicePixels (g, strip.getClippedImage (lines.withPosition (0, 0)), lines.getPosition(), scale);
        }
    }
    drawOwner (g);
}

void PictureCache::drawBox (juce::Graphics& g, juce::Rectangle<int> box, float scale)
{
    const auto widened = box.expanded (rimPixels).getIntersection (pictureBounds);
    auto pixels = areaOfPicture (pictureBounds.getWidth(), pictureBounds.getHeight(), widened);
    if (! backdrop.isEmpty())
        backdrop.unpack (widened, juce::Image::BitmapData (pixels, juce::Image::BitmapData::writeOnly), widened.getPosition());

    {
        juce::Graphics boxGraphics (pixels);
        boxGraphics.reduceClipRegion (widened);
        if (scale != 1.0f)
            boxGraphics.addTransform (juce::AffineTransform::scale (scale));
        drawOwner (boxGraphics);
    }
    drawDevicePixels (g, pixels.getClippedImage (box), box.getPosition(), scale);
}

void PictureCache::drawOwner (juce::Graphics& g)
{
    const juce::ScopedValueSetter<bool> backdropInPlace (overBackdrop, ! backdrop.isEmpty());
    owner.paintEntireComponent (g, true);
}

void PictureCache::invalidateBackdrop()
{
    backdrop = {};
    owner.repaint();
}

bool PictureCache::invalidateAll()
{
    dirty = { owner.getLocalBounds() };
    return true; // the window must still be told to repaint
}

bool PictureCache::invalidate (const juce::Rectangle<int>& area)
{
    // A window left unpainted for long (hidden, say) gathers parts every frame; past a
    // few dozen they are joined into the one box around them all.
    constexpr size_t mostParts = 64;

    const auto part = area.getIntersection (owner.getLocalBounds());
    if (part.isEmpty() || covered (dirty, part))
        return true;

    dirty.push_back (part);
    if (dirty.size() > mostParts)
    {
        auto all = dirty.front();
        for (const auto& other : dirty)
            all = all.getUnion (other);
        dirty = { all };
    }
    return true;
}

void PictureCache::releaseResources()
{
    backdrop = {};
    pictureBounds = {};
}
} // namespace orrelin
