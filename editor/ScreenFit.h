#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>

namespace orrelin
{
// Keeps an editor's largest size within the screen its window is on. The window's
// frame, title bar and whatever else it shows around the editor would otherwise make
// the largest window wider or taller than the screen, with its buttons out of reach.
class ScreenFit : private juce::ComponentListener
{
public:
    // The largest size is the editor's own limit when it first joins a window.
    explicit ScreenFit (juce::AudioProcessorEditor& editor);
    ~ScreenFit() override;

    // The editor joined or left a window: follow the new one.
    void windowChanged();

    // The editor set new limits of its own (a new zoom): they are its largest size now.
    void limitsChanged();

private:
    void componentMovedOrResized (juce::Component&, bool wasMoved, bool wasResized) override;
    void componentBeingDeleted (juce::Component&) override;
    void fit();

    juce::AudioProcessorEditor& editor;
    std::optional<juce::Point<int>> largestSize;
    juce::Component::SafePointer<juce::Component> window;
};
} // namespace orrelin
