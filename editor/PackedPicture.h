#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace orrelin
{
// An opaque picture kept as runs of one colour along each line. A panel's backdrop is
// mostly wide fills, so it takes a small part of the memory of its pixels, and any
// area of it comes back out exactly as it went in.
class PackedPicture
{
public:
    juce::Rectangle<int> getBounds() const noexcept { return { width, (int) lineStarts.size() }; }
    bool isEmpty() const noexcept { return lineStarts.empty(); }

    // Starts an empty picture of this width; lines are then added top to bottom.
    void startLines (int newWidth);

    // Adds the lines of an RGB image's pixels from the first to the last line given,
    // across the picture's whole width, each line at its own place in the image.
    void addLines (const juce::Image::BitmapData& rgbPixels, int firstLine, int endLine);

    // Writes the area's pixels (inside the picture) into an RGB target, the area's top
    // left corner at the target's pixel given.
    void unpack (juce::Rectangle<int> area, const juce::Image::BitmapData& target, juce::Point<int> at) const;

    size_t bytesHeld() const noexcept;

private:
    struct Run
    {
        std::uint16_t end; // one past the run's last pixel
        std::uint8_t pixel[3];
    };

    int width = 0;
    std::vector<Run> runs;
    std::vector<std::uint32_t> lineStarts; // index of each line's first run
};

// An RGB image as large as a whole picture whose pixels exist only inside one area of it.
// The renderer finds a pixel from its place in the whole picture, so what is drawn
// inside the area (and clipped to it) comes out exactly as in the whole picture, while
// only the area takes memory: its lines lie the area's width apart and overlap outside it.
juce::Image areaOfPicture (int pictureWidth, int pictureHeight, juce::Rectangle<int> area);
} // namespace orrelin
