#include "EditorTestSupport.h"

#include "editor/PackedPicture.h"

#include <functional>

namespace
{
using namespace orrelin;
using namespace orrelin::test;

// Antialiased shapes at odd fractional places over a gradient and flat fills: where a
// clip edge or a line's place in memory changed how a shape is drawn, it would show.
void paintShapes (juce::Graphics& g, int width, int height)
{
    g.fillAll (juce::Colour (0xff101820));
    g.setGradientFill (juce::ColourGradient (juce::Colours::darkblue, 0.0f, 0.0f, juce::Colours::black, 0.0f, (float) height, false));
    g.fillRoundedRectangle (5.3f, 7.1f, (float) width * 0.6f, (float) height * 0.7f, 9.3f);
    juce::Random random (29);
    for (int i = 0; i < 300; ++i)
    {
        g.setColour (juce::Colour (random.nextInt()).withAlpha (0.7f));
        g.fillEllipse (random.nextFloat() * (float) width, random.nextFloat() * (float) height, 5.3f, 3.7f);
    }
    g.setColour (juce::Colours::white);
    g.drawText ("PACKED 0123", juce::Rectangle<float> (11.5f, 20.25f, 200.0f, 20.0f), juce::Justification::centredLeft);
}

juce::Image rgbPicture (int width, int height, float scale, const std::function<void (juce::Graphics&, juce::Rectangle<int>)>& clipTo = {})
{
    juce::Image image (juce::Image::RGB, width, height, true);
    juce::Graphics g (image);
    if (clipTo)
        clipTo (g, image.getBounds());
    g.addTransform (juce::AffineTransform::scale (scale));
    paintShapes (g, (int) ((float) width / scale), (int) ((float) height / scale));
    return image;
}

PackedPicture packed (const juce::Image& image)
{
    PackedPicture picture;
    picture.startLines (image.getWidth());
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
    // In two calls, as the backdrop is added strip by strip.
    picture.addLines (pixels, 0, image.getHeight() / 3);
    picture.addLines (pixels, image.getHeight() / 3, image.getHeight());
    return picture;
}

TEST (PackedPicture, GivesBackAnyAreaExactly)
{
    const auto image = rgbPicture (301, 203, 1.0f);
    const auto picture = packed (image);
    EXPECT_EQ (picture.getBounds(), image.getBounds());
    EXPECT_LT (picture.bytesHeld(), (size_t) (image.getWidth() * image.getHeight() * 3));

    for (const auto area : { image.getBounds(), juce::Rectangle<int> (0, 0, 1, 1), juce::Rectangle<int> (300, 202, 1, 1),
                             juce::Rectangle<int> (17, 33, 120, 91), juce::Rectangle<int> (250, 0, 51, 203) })
    {
        SCOPED_TRACE (area.toString());
        juce::Image out (juce::Image::RGB, area.getWidth() + 9, area.getHeight() + 4, true);
        picture.unpack (area, juce::Image::BitmapData (out, juce::Image::BitmapData::writeOnly), { 5, 3 });
        EXPECT_TRUE (samePixels (out.getClippedImage (area.withPosition (5, 3)), image.getClippedImage (area)));
    }
}

// What is drawn into an area of the picture, clipped to it, is what a paint of the whole
// picture draws there, whatever the device scale.
TEST (PackedPicture, AnAreaOfThePictureDrawsAsTheWholePicture)
{
    for (const auto scale : { 1.0f, 1.5f, 2.0f })
    {
        const int width = (int) (320 * scale), height = (int) (200 * scale);
        const auto whole = rgbPicture (width, height, scale);
        for (const auto area : { juce::Rectangle<int> (13, 9, 77, 61), juce::Rectangle<int> (0, 100, width, 37),
                                 juce::Rectangle<int> (width - 40, height - 30, 40, 30) })
        {
            SCOPED_TRACE (juce::String (scale) + " " + area.toString());
            auto part = areaOfPicture (width, height, area);
            {
                juce::Graphics g (part);
                g.reduceClipRegion (area);
                g.addTransform (juce::AffineTransform::scale (scale));
                paintShapes (g, 320, 200);
            }
            // Clipped, the renderer may shift a shape's coverage in the clip's last column.
            const auto inside = area.withTrimmedRight (area.getRight() < width ? 1 : 0);
            EXPECT_TRUE (samePixels (part.getClippedImage (inside), whole.getClippedImage (inside)));
        }
    }
}
} // namespace
