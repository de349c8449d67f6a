#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace orrelin::test
{
// Stands in, headless, for the window a top-level component would be shown in: it
// gathers the areas the component and its children ask to have repainted, and paints
// only those into a picture it keeps, as a window's peer does on the screen.
class WindowStandIn
{
public:
    explicit WindowStandIn (juce::Component& shown) : component (shown), asked (new AskedAreas (shown))
    {
        component.setVisible (true);
        component.setCachedComponentImage (asked); // the component owns it
    }

    // Paints what was asked for since the last frame, or everything when the size or
    // the device scale is new, and returns the window's picture.
    const juce::Image& paintFrame (float scale = 1.0f)
    {
        const auto size = (component.getLocalBounds().toFloat() * scale).getSmallestIntegerContainer();
        if (picture.getBounds() != size || scale != pictureScale)
        {
            picture = juce::Image (juce::Image::ARGB, size.getWidth(), size.getHeight(), true);
            pictureScale = scale;
            asked->invalidateAll();
        }

        juce::RectangleList<int> region;
        for (const auto& area : asked->areas)
            region.add ((area.toFloat() * scale).getSmallestIntegerContainer());
        asked->areas.clear();

        juce::Graphics g (picture);
        if (g.reduceClipRegion (region))
        {
            g.addTransform (juce::AffineTransform::scale (scale));
            component.paintEntireComponent (g, true);
        }
        return picture;
    }

    // Whether anything has been asked to be repainted since the last frame.
    bool hasAreasAsked() const { return ! asked->areas.isEmpty(); }

private:
    struct AskedAreas : juce::CachedComponentImage
    {
        explicit AskedAreas (juce::Component& shown) : component (shown) {}
        void paint (juce::Graphics&) override {}
        bool invalidateAll() override
        {
            areas = component.getLocalBounds();
            return false;
        }
        bool invalidate (const juce::Rectangle<int>& area) override
        {
            areas.add (area);
            return false;
        }
        void releaseResources() override {}

        juce::Component& component;
        juce::RectangleList<int> areas;
    };

    juce::Component& component;
    AskedAreas* asked;
    juce::Image picture;
    float pictureScale = 0.0f;
};
} // namespace orrelin::test
