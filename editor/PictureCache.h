#pragma once

#include "editor/PackedPicture.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace orrelin
{
// Draws an opaque component, its children included, part by part: every repaint()
// inside the component marks its area dirty, and a paint that the window asks for
// draws each dirty part (and whatever else it asks for) as a box of its own, instead
// of the whole component cut against a clip of scattered rectangles. A box is drawn
// into a picture of the whole component that holds pixels only around the box, a
// little wider, and its inside copied out: it comes out pixel for pixel as a paint of
// the whole component draws it, since the renderer misplaces shapes only at the edges
// of its clip. A paint of the whole component goes straight into the target.
//
// A backdrop, when given, is the bottom of the owner's picture that changes with
// nothing but the size: it is drawn once per size and device scale (or when
// invalidated) and kept packed, and every paint starts from a copy of it. The owner's
// paint leaves it out while isOverBackdrop() says the copy is in place, and draws it
// itself otherwise.
//
// Boxes and backdrop are drawn at the device scale the target asks for, and only while
// the component covers a whole number of device pixels; otherwise every paint draws
// the component directly.
class PictureCache : public juce::CachedComponentImage
{
public:
    using PaintBackdrop = std::function<void (juce::Graphics&)>;

    explicit PictureCache (juce::Component& owner, PaintBackdrop paintBackdrop = {});

    bool isOverBackdrop() const noexcept { return overBackdrop; }

    // The kept backdrop's size in device pixels; empty while none is kept.
    juce::Rectangle<int> getBackdropBounds() const { return backdrop.getBounds(); }
    size_t backdropBytes() const noexcept { return backdrop.bytesHeld(); }

    // The backdrop is drawn again, and the whole component over it, at the next paint.
    void invalidateBackdrop();

    void paint (juce::Graphics&) override;
    bool invalidateAll() override;
    bool invalidate (const juce::Rectangle<int>& area) override;
    void releaseResources() override;

private:
    std::vector<juce::Rectangle<int>> partsToDraw (juce::Graphics&);
    void drawBackdrop (juce::Rectangle<int> pictureBounds, float scale);
    void drawWhole (juce::Graphics&, float scale);
    void drawBox (juce::Graphics&, juce::Rectangle<int> box, float scale);
    void drawOwner (juce::Graphics&);

    juce::Component& owner;
    PaintBackdrop paintBackdrop;
    PackedPicture backdrop;
    juce::Rectangle<int> pictureBounds;
    float pictureScale = 0.0f;
    bool overBackdrop = false;
    std::vector<juce::Rectangle<int>> dirty;
};
} // namespace orrelin
