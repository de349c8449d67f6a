#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace orrelin
{
// How often the editor's timer ticks. At the frame rate while the panel has something
// to follow: audio arriving (the meters, readouts and animations move), the musician
// at work on it, and a quiet spell after either, which also bridges the gaps between
// a host's large blocks. After that spell only what a host or another editor changes
// could move, so a few ticks a second catch it, and audio starting again, soon
// enough, while an editor left open costs next to nothing.
class TimerPace
{
public:
    static constexpr int frameIntervalMs = 33;
    static constexpr int idleIntervalMs = 200;
    static constexpr double quietMsBeforeIdling = 1000.0;

    explicit TimerPace (double nowMs) noexcept : lastStirMs (nowMs) {}

    // Something happened that the next frames must follow closely.
    void stir (double nowMs) noexcept { lastStirMs = nowMs; }

    // The interval of the ticks from `nowMs` on.
    int intervalAt (double nowMs) const noexcept
    {
        return nowMs - lastStirMs < quietMsBeforeIdling ? frameIntervalMs : idleIntervalMs;
    }

private:
    double lastStirMs;
};

// Calls `onActivity` on every mouse event over the component it listens to or any of
// its children: pointing, pressing, dragging and the wheel.
class MouseActivity : public juce::MouseListener
{
public:
    explicit MouseActivity (std::function<void()> callback) : onActivity (std::move (callback)) {}

    void mouseMove (const juce::MouseEvent&) override { onActivity(); }
    void mouseEnter (const juce::MouseEvent&) override { onActivity(); }
    void mouseExit (const juce::MouseEvent&) override { onActivity(); }
    void mouseDown (const juce::MouseEvent&) override { onActivity(); }
    void mouseDrag (const juce::MouseEvent&) override { onActivity(); }
    void mouseUp (const juce::MouseEvent&) override { onActivity(); }
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override { onActivity(); }

private:
    std::function<void()> onActivity;
};
} // namespace orrelin
