#include "editor/PictureCache.h"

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

// A translucent component is drawn through a layer placed at the clip around it, and a
// layer placed elsewhere rounds its shapes differently: one that is dirty anywhere is
// drawn again whole. Reports whether the parts grew.
bool addTranslucentComponents (juce::Component& owner, juce::Component& parent, juce::RectangleList<int>& parts)
{
    bool grew = false;
    for (auto* child : parent.getChildren())
    {
        if (! child->isVisible())
            continue;

        if (child->getAlpha() < 1.0f)
        {
            const auto area = owner.getLocalArea (child, child->getLocalBounds());
            if (parts.intersects (area) && ! parts.containsRectangle (area))
            {
                parts.add (area);
                grew = true;
            }
        }
        grew = addTranslucentComponents (owner, *child, parts) || grew;
    }
    return grew;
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
} // namespace

PictureCache::PictureCache (juce::Component& ownerToDraw) : owner (ownerToDraw) {}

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
        dirty = owner.getLocalBounds();
    }

    if (! dirty.isEmpty())
        drawDirtyParts (scale);

    const juce::Graphics::ScopedSaveState state (g);
    g.setColour (juce::Colours::black); // any opaque colour: the picture is copied as it is
    g.drawImageTransformed (picture, juce::AffineTransform::scale (1.0f / scale));
}

void PictureCache::drawDirtyParts (float scale)
{
    auto parts = dirty;
    dirty.clear();
    while (addTranslucentComponents (owner, owner, parts))
    {
    }
    parts.clipTo (owner.getLocalBounds());

    juce::RectangleList<int> exact, widened;
    for (const auto& part : parts)
    {
        const auto device = (part.toFloat() * scale).getSmallestIntegerContainer();
        exact.add (device);
        widened.add (device.expanded (rimPixels));
    }
    exact.clipTo (picture.getBounds());
    widened.clipTo (picture.getBounds());

    auto rim = widened;
    rim.subtract (exact);

    std::vector<juce::uint8> kept;
    forEachLine (picture, rim, juce::Image::BitmapData::readOnly,
                 [&kept] (juce::uint8* line, size_t bytes) { kept.insert (kept.end(), line, line + bytes); });

    {
        juce::Graphics g (picture);
        g.reduceClipRegion (widened);
        if (scale != 1.0f)
            g.addTransform (juce::AffineTransform::scale (scale));
        owner.paintEntireComponent (g, true);
    }

    const auto* from = kept.data();
    forEachLine (picture, rim, juce::Image::BitmapData::writeOnly, [&from] (juce::uint8* line, size_t bytes) {
        std::memcpy (line, from, bytes);
        from += bytes;
    });
}

bool PictureCache::invalidateAll()
{
    dirty = owner.getLocalBounds();
    return true; // the window must still be told to repaint
}

bool PictureCache::invalidate (const juce::Rectangle<int>& area)
{
    dirty.add (area);
    return true;
}

void PictureCache::releaseResources()
{
    picture = {};
}
} // namespace orrelin
