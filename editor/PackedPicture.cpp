/*
 * Encodes an RGB picture line by line into runs of one colour, and decodes any area of it back
 * into an RGB bitmap. startLines must come first, then addLines top to bottom; unpack reads lines
 * through lineStarts, the index of each line's first run. A run stores only where it ends, so
 * unpack finds the run under an area's left edge by binary search. Separately, areaOfPicture makes
 * an image whose addressing follows the whole picture while memory backs only one area.
 */
#include "editor/PackedPicture.h"

#include <algorithm>
#include <cstring>

namespace orrelin
{
void PackedPicture::startLines (int newWidth)
{
    // The bound keeps every run end representable in Run's 16-bit end field.
    jassert (newWidth > 0 && newWidth <= 0xffff);
    width = newWidth;
    runs.clear();
    lineStarts.clear();
}

void PackedPicture::addLines (const juce::Image::BitmapData& rgbPixels, int firstLine, int endLine)
{
    jassert (rgbPixels.pixelFormat == juce::Image::RGB);
    for (int y = firstLine; y < endLine; ++y)
    {
        // Taken before the line's runs are pushed, so it indexes the line's first run.
        lineStarts.push_back ((std::uint32_t) runs.size());
        const auto* line = rgbPixels.getPixelPointer (0, y);
        for (int x = 0; x < width;)
        {
            const auto* pixel = line + x * 3;
            int end = x + 1;
            // Grows the run while the next pixel's three bytes match; for A A B across width 3
            // this yields runs {end 2, A} and {end 3, B}.
            while (end < width && std::memcmp (line + end * 3, pixel, 3) == 0)
                ++end;
            runs.push_back ({ (std::uint16_t) end, { pixel[0], pixel[1], pixel[2] } });
            x = end;
        }
    }
    runs.shrink_to_fit();
    lineStarts.shrink_to_fit();
}

namespace
{
// Writes one pixel over and over, sixteen at a time where the run is long enough.
juce::uint8* fillRun (juce::uint8* out, const std::uint8_t (&pixel)[3], int count) noexcept
{
    constexpr int pixelsPerBlock = 16;
    if (count >= pixelsPerBlock)
    {
        // One 48-byte block is built once, so long runs copy 48 bytes per memcpy instead of 3.
        std::uint8_t block[pixelsPerBlock * 3];
        for (int i = 0; i < pixelsPerBlock; ++i)
            std::memcpy (block + i * 3, pixel, 3);
        for (; count >= pixelsPerBlock; count -= pixelsPerBlock, out += sizeof (block))
            std::memcpy (out, block, sizeof (block));
    }
    for (; count > 0; --count, out += 3)
        std::memcpy (out, pixel, 3);
    return out;
}
} // namespace

void PackedPicture::unpack (juce::Rectangle<int> area, const juce::Image::BitmapData& target, juce::Point<int> at) const
{
    jassert (getBounds().contains (area) && target.pixelFormat == juce::Image::RGB);
    for (int y = area.getY(); y < area.getBottom(); ++y)
    {
        // The line's runs end where the next line's begin; the last line ends at the end of runs.
        const auto lineEnd = runs.begin() + (std::ptrdiff_t) (y + 1 < (int) lineStarts.size() ? lineStarts[(size_t) y + 1] : runs.size());
        // Finds the first run ending past the area's left edge: with runs {2, A}, {3, B} and x =
        // 1, that is {2, A}, which fills one pixel.
        auto run = std::upper_bound (runs.begin() + (std::ptrdiff_t) lineStarts[(size_t) y], lineEnd, area.getX(),
                                     [] (int x, const Run& r) { return x < (int) r.end; });
        auto* out = target.getPixelPointer (at.x, at.y + y - area.getY());
        for (int x = area.getX(); x < area.getRight(); ++run)
        {
            // The last run is cut at the area's right edge.
            const auto end = std::min ((int) run->end, area.getRight());
            out = fillRun (out, run->pixel, end - x);
            x = end;
        }
    }
}

size_t PackedPicture::bytesHeld() const noexcept
{
    return runs.capacity() * sizeof (Run) + lineStarts.capacity() * sizeof (std::uint32_t);
}

namespace
{
class AreaPixels : public juce::ImagePixelData
{
public:
    AreaPixels (int pictureWidth, int pictureHeight, juce::Rectangle<int> areaToHold)
        : juce::ImagePixelData (juce::Image::RGB, pictureWidth, pictureHeight), area (areaToHold),
          lineStride (std::max (area.getWidth(), 1) * 3),
          // Up to the area's last pixel: everything before its first line and column is
          // never touched, and a large block's untouched pages take no memory.
          bytes ((size_t) area.getBottom() * (size_t) lineStride + (size_t) area.getX() * 3)
    {
        pixels.malloc (bytes);
    }

    std::unique_ptr<juce::LowLevelGraphicsContext> createLowLevelContext() override
    {
        return std::make_unique<juce::LowLevelGraphicsSoftwareRenderer> (juce::Image (*this));
    }

    void initialiseBitmapData (juce::Image::BitmapData& bitmap, int x, int y, juce::Image::BitmapData::ReadWriteMode) override
    {
        // With area (10, 20, 30×4), the stride is 90 and bytes is 2190; pixel (10, 20) sits at
        // 1830 and the last pixel (39, 23) at 2187. The clamp keeps the offset within the block
        // for places beyond it.
        const auto offset = std::min ((size_t) y * (size_t) lineStride + (size_t) x * 3, bytes);
        bitmap.data = pixels + offset;
        bitmap.size = bytes - offset;
        bitmap.pixelFormat = juce::Image::RGB;
        bitmap.lineStride = lineStride;
        bitmap.pixelStride = 3;
    }

    juce::ImagePixelData::Ptr clone() override
    {
        auto* copy = new AreaPixels (width, height, area);
        // The copy has the same area and so the same byte count.
        std::memcpy (copy->pixels, pixels, bytes);
        return *copy;
    }

    std::unique_ptr<juce::ImageType> createType() const override { return std::make_unique<juce::SoftwareImageType>(); }

private:
    const juce::Rectangle<int> area;
    const int lineStride;
    const size_t bytes;
    juce::HeapBlock<juce::uint8> pixels;
};
} // namespace

juce::Image areaOfPicture (int pictureWidth, int pictureHeight, juce::Rectangle<int> area)
{
    jassert (juce::Rectangle<int> (pictureWidth, pictureHeight).contains (area));
    return juce::Image (*new AreaPixels (pictureWidth, pictureHeight, area));
}
} // namespace orrelin
