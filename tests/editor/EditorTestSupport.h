/*
 * Shared helpers for the editor tests: painting a component into an image, checking pixels and
 * colours with a per-channel tolerance, building a synthetic mouse event and driving parameters as
 * a host would. A test paints with paintComponent or drawnDirectly, then checks the image with
 * pixelNear, anyPixel, containsColour, imagesEqual or samePixels, all colour checks resting on
 * closeTo. ParameterHost owns the processor an editor is built on, so tests declare it before the
 * editor that refers to it. HoverLookAndFeel lets a test choose which sliders count as hovered.
 */
#pragma once

#include "editor/OrrelinAudioProcessorEditor.h"
#include "editor/SliderKeys.h"
#include "editor/TalvenorLookAndFeel.h"
#include "editor/controls/ConcentricPitchComponent.h"
#include "editor/controls/CrossFeedbackWidget.h"
#include "editor/controls/HitTestSlider.h"
#include "editor/controls/KnobWithHalo.h"
#include "editor/controls/SpliceScopeComponent.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>

namespace orrelin::test
{
using Editor = OrrelinAudioProcessorEditor;

// The look-and-feel with the hover test replaced, so hovered drawing can be painted
// without a mouse. Nothing is hovered unless the predicate says so.
class HoverLookAndFeel : public Editor::TalvenorLookAndFeel
{
public:
    // A test may swap this predicate at any time; isHovered asks it on every call, so the next
    // paint follows the change.
    std::function<bool (const juce::Slider&)> hovered = [] (const juce::Slider&) { return false; };

protected:
    bool isHovered (const juce::Slider& slider) const override { return hovered (slider); }
};

// Paints a component and its children into a transparent image of its own size.
inline juce::Image paintComponent (juce::Component& component, float scale = 1.0f)
{
    // The image is clipped to the component and scaled: at scale 2, a 100 by 50 component gives a
    // 200 by 100 image.
    return component.createComponentSnapshot (component.getLocalBounds(), true, scale);
}

// What a component's own paint draws, children included, when no kept picture stands in for it.
inline juce::Image drawnDirectly (juce::Component& component, float scale)
{
    // The size is rounded to whole pixels, so a 100-pixel-wide component at scale 1.25 gives a
    // 125-pixel-wide image.
    juce::Image image (juce::Image::ARGB, juce::roundToInt ((float) component.getWidth() * scale),
                       juce::roundToInt ((float) component.getHeight() * scale), true);
    juce::Graphics g (image);
    // The transform goes on before painting so that component coordinates land on scaled pixels.
    g.addTransform (juce::AffineTransform::scale (scale));
    // Passing true ignores the component's own alpha, so a faded component is still drawn at full
    // strength.
    component.paintEntireComponent (g, true);
    return image;
}

inline bool closeTo (juce::Colour actual, juce::uint32 expected, int tolerance)
{
    const juce::Colour wanted (expected);
    // Each channel, alpha included, is checked on its own; with tolerance 2, an expected red of
    // 0x13 accepts 0x11 to 0x15, and tolerance 0 demands an exact match.
    const auto off = [] (juce::uint8 a, juce::uint8 b) { return std::abs ((int) a - (int) b); };

    return off (actual.getAlpha(), wanted.getAlpha()) <= tolerance && off (actual.getRed(), wanted.getRed()) <= tolerance
           && off (actual.getGreen(), wanted.getGreen()) <= tolerance && off (actual.getBlue(), wanted.getBlue()) <= tolerance;
}

inline ::testing::AssertionResult colourNear (juce::Colour actual, juce::uint32 expected, int tolerance = 2)
{
    if (closeTo (actual, expected, tolerance))
        return ::testing::AssertionSuccess();

    // Both colours go into the message, so a failing expectation shows what was drawn beside what
    // was wanted.
    return ::testing::AssertionFailure() << "pixel is " << actual.toDisplayString (true) << ", wanted "
                                         << juce::Colour (expected).toDisplayString (true);
}

inline ::testing::AssertionResult pixelNear (const juce::Image& image, int x, int y, juce::uint32 expected,
                                             int tolerance = 2)
{
    // The point is appended to the failure text so the bad pixel can be found in the image.
    return colourNear (image.getPixelAt (x, y), expected, tolerance) << " at (" << x << ", " << y << ")";
}

// Whether any pixel of the image satisfies the predicate.
inline bool anyPixel (const juce::Image& image, const std::function<bool (juce::Colour)>& predicate)
{
    // The scan stops at the first match; an empty image has no pixels, so it gives false.
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < pixels.height; ++y)
        for (int x = 0; x < pixels.width; ++x)
            if (predicate (pixels.getPixelColour (x, y)))
                return true;
    return false;
}

inline bool containsColour (const juce::Image& image, juce::uint32 argb, int tolerance = 2)
{
    return anyPixel (image, [argb, tolerance] (juce::Colour c) { return closeTo (c, argb, tolerance); });
}

inline bool imagesEqual (const juce::Image& a, const juce::Image& b)
{
    // Images of different sizes are never equal, even where their shared pixels match.
    if (a.getBounds() != b.getBounds())
        return false;

    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;
    return true;
}

// Pixel-for-pixel equality, failing with how many pixels differ, by how much and where.
inline ::testing::AssertionResult samePixels (const juce::Image& actual, const juce::Image& expected)
{
    if (actual.getBounds() != expected.getBounds())
        return ::testing::AssertionFailure() << "sizes differ: " << actual.getBounds().toString() << " and "
                                             << expected.getBounds().toString();

    const juce::Image::BitmapData a (actual, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData e (expected, juce::Image::BitmapData::readOnly);
    int count = 0, largest = 0;
    juce::Rectangle<int> where;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
        {
            const auto p = a.getPixelColour (x, y).getARGB(), q = e.getPixelColour (x, y).getARGB();
            if (p == q)
                continue;
            ++count;
            // Each of the four bytes of the ARGB word is compared, keeping the largest
            // single-channel difference: 0xff102030 against 0xff102035 gives 5.
            for (int shift = 0; shift < 32; shift += 8)
                largest = std::max (largest, std::abs ((int) ((p >> shift) & 0xff) - (int) ((q >> shift) & 0xff)));
            where = where.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : where.getUnion ({ x, y, 1, 1 });
        }

    if (count == 0)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << count << " pixels differ, by up to " << largest << " in a channel, within "
                                         << where.toString();
}

// The pixel under the point at a radius and angle (clockwise from twelve o'clock) around a centre.
inline juce::Point<int> pixelOnDial (juce::Point<float> centre, float radius, float angle)
{
    const auto p = centre.getPointOnCircumference (radius, angle);
    // Flooring rather than truncating keeps negative coordinates on the right pixel: -0.5 maps to
    // -1, not 0.
    return { (int) std::floor (p.x), (int) std::floor (p.y) };
}

inline juce::MouseEvent mouseEventAt (juce::Component& component, juce::Point<float> position)
{
    const auto now = juce::Time::getCurrentTime();
    // Press and event share position and time, with one click, no drag and no modifier keys; the
    // component is both source and target, so the position is in its own coordinates.
    return { juce::Desktop::getInstance().getMainMouseSource(),
             position,
             juce::ModifierKeys(),
             juce::MouseInputSource::defaultPressure,
             juce::MouseInputSource::defaultOrientation,
             juce::MouseInputSource::defaultRotation,
             juce::MouseInputSource::defaultTiltX,
             juce::MouseInputSource::defaultTiltY,
             &component,
             &component,
             now,
             position,
             now,
             1,
             false };
}

// A processor whose parameter tree the controls bind to, with host-side setters.
struct ParameterHost
{
    OrrelinAudioProcessor processor;

    juce::AudioProcessorValueTreeState& state() { return processor.apvts; }

    juce::RangedAudioParameter& parameter (const char* id) { return *processor.apvts.getParameter (id); }

    // Changes a parameter the way a host's automation does.
    void setFromHost (const char* id, float plainValue)
    {
        auto& p = parameter (id);
        // setValueNotifyingHost takes a normalised value, so the plain value goes through the
        // parameter's range first: on a range of -100 to 100, -100 becomes 0.
        p.setValueNotifyingHost (p.convertTo0to1 (plainValue));
    }

    // The raw value is already in plain units, so it can be compared directly with what
    // setFromHost was given.
    float plainValue (const char* id) { return processor.apvts.getRawParameterValue (id)->load(); }
};
} // namespace orrelin::test
