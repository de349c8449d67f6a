#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace orrelin
{
// Keeps the whole picture of an opaque component, its children included, from one
// paint to the next. Every repaint() inside the component marks its area dirty, and
// a paint draws only the dirty parts again before copying the picture out, so a
// frame costs what moved in it rather than the whole window. The parts drawn again
// come out pixel for pixel as a paint of the whole component would draw them.
//
// The picture is drawn at the device scale the target asks for, a new one whenever
// the size or the scale changes. It is only kept when the component covers a whole
// number of device pixels; otherwise every paint draws the component directly.
//
// A backdrop, when given, is the bottom of the owner's picture that changes with
// nothing but the size: it is drawn once per size and scale (or when invalidated), and
// every part drawn again starts from a copy of it. The owner's paint leaves it out while
// isOverBackdrop() says the copy is in place, and draws it itself otherwise.
class PictureCache : public juce::CachedComponentImage
{
public:
    using PaintBackdrop = std::function<void (juce::Graphics&)>;

    explicit PictureCache (juce::Component& owner, PaintBackdrop paintBackdrop = {});

    bool isOverBackdrop() const noexcept { return overBackdrop; }

    // The kept picture's size in device pixels; empty while none is kept.
    juce::Rectangle<int> getPictureBounds() const { return picture.getBounds(); }

    // The backdrop is drawn again, and the whole picture over it, at the next paint.
    void invalidateBackdrop();

    void paint (juce::Graphics&) override;
    bool invalidateAll() override;
    bool invalidate (const juce::Rectangle<int>& area) override;
    void releaseResources() override;

private:
    void drawBackdrop (float scale);
    void drawDirtyParts (float scale);
    void drawOwner (juce::Rectangle<int> clip, float scale);

    juce::Component& owner;
    PaintBackdrop paintBackdrop;
    juce::Image picture, backdrop;
    float pictureScale = 0.0f;
    bool overBackdrop = false;
    std::vector<juce::Rectangle<int>> dirty;
};
} // namespace orrelin
