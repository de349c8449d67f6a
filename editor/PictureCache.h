#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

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
class PictureCache : public juce::CachedComponentImage
{
public:
    explicit PictureCache (juce::Component& owner);

    void paint (juce::Graphics&) override;
    bool invalidateAll() override;
    bool invalidate (const juce::Rectangle<int>& area) override;
    void releaseResources() override;

private:
    void drawDirtyParts (float scale);

    juce::Component& owner;
    juce::Image picture;
    float pictureScale = 0.0f;
    std::vector<juce::Rectangle<int>> dirty;
};
} // namespace orrelin
