#include "editor/PictureCache.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace orrelin
{
namespace
{
// Device pixels drawn around each dirty part and then put back as they were. The
// renderer clamps shapes to the edges of the clip, so a clipped paint can shift the
// coverage of the clip's outermost pixels; those pixels fall in this rim.
constexpr int rimPixels = 2;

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

// Calls copy (line, bytes) for every line of pixels of the image inside the areas, in order.
template <typename Copy>
void forEachLine (juce::Image& image, const juce::RectangleList<int>& areas,
                  juce::Image::BitmapData::ReadWriteMode mode, Copy&& copy)
{
    for (const auto& area : areas)
    {
        const juce::Image::BitmapData pixels (image, area.getX(), area.getY(), area.getWidth(), area.getHeight(), mode);
        const auto bytes = (size_t) (pixels.width * pixels.pixelStride);
        for (int y = 0; y < pixels.height; ++y)
            copy (pixels.getLinePointer (y), bytes);
    }
}

// Copies an area between two images of one size and format.
void copyPixels (juce::Image& source, juce::Image& target, juce::Rectangle<int> area)
{
    const juce::Image::BitmapData from (source, area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                                        juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData to (target, area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                                      juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < area.getHeight(); ++y)
        std::memcpy (to.getLinePointer (y), from.getLinePointer (y), (size_t) (area.getWidth() * to.pixelStride));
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
        picture = {};
        owner.paintEntireComponent (g, true);
        return;
    }

    const juce::Rectangle<int> pictureBounds ((int) width, (int) height);
    if (picture.getBounds() != pictureBounds || scale != pictureScale)
    {
        // Opaque: three bytes a pixel, and copied into an opaque window without blending.
        picture = juce::Image (juce::Image::RGB, pictureBounds.getWidth(), pictureBounds.getHeight(), false);
        pictureScale = scale;
        dirty = { owner.getLocalBounds() };
        backdrop = {};
    }

    if (paintBackdrop && ! backdrop.isValid())
        drawBackdrop (scale);

    if (! dirty.empty())
        drawDirtyParts (scale);

    const juce::Graphics::ScopedSaveState state (g);
    g.setColour (juce::Colours::black); // any opaque colour: the picture is copied as it is
    g.drawImageTransformed (picture, juce::AffineTransform::scale (1.0f / scale));
}

void PictureCache::drawDirtyParts (float scale)
{
    auto parts = std::move (dirty);
    dirty.clear();
    while (addTranslucentComponents (owner, owner, parts))
    {
    }

    for (const auto& box : boxesAround (std::move (parts)))
    {
        const auto exact = (box.toFloat() * scale).getSmallestIntegerContainer().getIntersection (picture.getBounds());
        const auto widened = exact.expanded (rimPixels).getIntersection (picture.getBounds());
        if (exact.isEmpty())
            continue;

        juce::RectangleList<int> rim (widened);
        rim.subtract (exact);

        std::vector<juce::uint8> kept;
        forEachLine (picture, rim, juce::Image::BitmapData::readOnly,
                     [&kept] (juce::uint8* line, size_t bytes) { kept.insert (kept.end(), line, line + bytes); });

        drawOwner (widened, scale);

        const auto* from = kept.data();
        forEachLine (picture, rim, juce::Image::BitmapData::writeOnly, [&from] (juce::uint8* line, size_t bytes) {
            std::memcpy (line, from, bytes);
            from += bytes;
        });
    }
}

// Drawn whole, as the picture's first paint draws it: a copy is then the same, pixel
// for pixel, as drawing it again clipped to a part (inside the part's rim).
void PictureCache::drawBackdrop (float scale)
{
    backdrop = juce::Image (juce::Image::RGB, picture.getWidth(), picture.getHeight(), false);
    juce::Graphics g (backdrop);
    if (scale != 1.0f)
        g.addTransform (juce::AffineTransform::scale (scale));
    paintBackdrop (g);
}

void PictureCache::drawOwner (juce::Rectangle<int> clip, float scale)
{
    if (backdrop.isValid())
        copyPixels (backdrop, picture, clip);

    juce::Graphics g (picture);
    g.reduceClipRegion (clip);
    if (scale != 1.0f)
        g.addTransform (juce::AffineTransform::scale (scale));

    const juce::ScopedValueSetter<bool> backdropInPlace (overBackdrop, backdrop.isValid());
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
    picture = {};
    backdrop = {};
}
} // namespace orrelin
