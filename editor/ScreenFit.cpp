/*
 * Keeps the editor's maximum size within the screen that holds its top-level window.
 * windowChanged() moves a component listener onto the current window, and after that every move or
 * resize of the window runs fit() again. fit() derives the largest width and height that fit the
 * display's user area, once the window's own margins, its frame and any scaling are taken off, and
 * writes them into the constrainer. limitsChanged() must follow any new limits set by the owner,
 * so that fit() takes the new maximum as its cap.
 */
#include "editor/ScreenFit.h"

namespace orrelin
{
ScreenFit::ScreenFit (juce::AudioProcessorEditor& e) : editor (e) {}

ScreenFit::~ScreenFit()
{
    // The listener is removed so that the window never calls back into a destroyed object.
    if (window != nullptr)
        window->removeComponentListener (this);
}

void ScreenFit::windowChanged()
{
    auto* top = editor.getTopLevelComponent();
    if (top == window.getComponent())
        return fit();

    if (window != nullptr)
        window->removeComponentListener (this);
    // An editor that is its own top-level component has no window to follow.
    window = top != &editor ? top : nullptr;
    if (window != nullptr)
        window->addComponentListener (this);
    fit();
}

void ScreenFit::limitsChanged()
{
    // fit() lowers the constrainer's maximum, so the cap recorded earlier would otherwise outlive
    // new limits.
    largestSize.reset();
    fit();
}

// A move may bring the window to another screen; a resize may show or hide what it has
// around the editor.
void ScreenFit::componentMovedOrResized (juce::Component&, bool, bool)
{
    fit();
}

void ScreenFit::componentBeingDeleted (juce::Component& component)
{
    component.removeComponentListener (this);
    window = nullptr;
}

void ScreenFit::fit()
{
    auto* constrainer = editor.getConstrainer();
    if (window == nullptr || ! window->isOnDesktop() || constrainer == nullptr)
        return;

    const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (window->getScreenBounds());
    if (display == nullptr)
        return;
    // The cap is recorded only once, because later fits shrink the maximum, and reading it again
    // would stop the size from ever growing back.
    if (! largestSize.has_value())
        largestSize = juce::Point<int> (constrainer->getMaximumWidth(), constrainer->getMaximumHeight());

    juce::BorderSize<int> frame;
    if (auto* peer = window->getPeer())
        if (const auto size = peer->getFrameSizeIfPresent())
            frame = *size;

    const auto editorArea = window->getLocalArea (&editor, editor.getLocalBounds());
    // For example, a window of 900×700 holding an 800×600 editor area with a frame of 16 by 30
    // gives 116 and 130. On a 1920×1040 user area at scale 1, the limits are 1804 and 910 before
    // clamping.
    const auto aroundWidth = window->getWidth() - editorArea.getWidth() + frame.getLeftAndRight();
    const auto aroundHeight = window->getHeight() - editorArea.getHeight() + frame.getTopAndBottom();
    // This is the editor's on-screen size over its own size, for example 1200 / 800 = 1.5; the
    // max() guards against a zero width.
    const auto scale = (float) editorArea.getWidth() / (float) std::max (editor.getWidth(), 1);

    const auto widest = juce::jlimit (constrainer->getMinimumWidth(), largestSize->x,
                                      (int) ((float) (display->userArea.getWidth() - aroundWidth) / scale));
    const auto tallest = juce::jlimit (constrainer->getMinimumHeight(), largestSize->y,
                                       (int) ((float) (display->userArea.getHeight() - aroundHeight) / scale));
    // Set on the constrainer itself: the editor's setResizeLimits() would refuse one of its own.
    if (widest != constrainer->getMaximumWidth() || tallest != constrainer->getMaximumHeight())
    {
        constrainer->setSizeLimits (constrainer->getMinimumWidth(), constrainer->getMinimumHeight(), widest, tallest);
        // The current bounds are passed back through the new limits, so a size that no longer fits
        // shrinks at once.
        editor.setBoundsConstrained (editor.getBounds());
    }
}
} // namespace orrelin
