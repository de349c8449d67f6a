#pragma once

// A nested class can be defined outside the class it belongs to only once that class is
// complete: that alone is why the editor's header comes in here.
#include "editor/OrrelinAudioProcessorEditor.h"

#include "editor/BackdropPart.h"
#include "editor/KeptOutlines.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace orrelin
{
// The dual-head splice display: both heads' crossfade curves over one splice
// cycle and a marker per head at its live phase and gain.
class OrrelinAudioProcessorEditor::SpliceScopeComponent : public juce::Component, public juce::SettableTooltipClient, public BackdropPart
{
public:
    SpliceScopeComponent();

    void setHeadState (float newPhaseA, float newPhaseB, float newGainA, float newGainB,
                       float newSpanMs, float newWindowMs);

    struct HeadState
    {
        float phaseA, phaseB, gainA, gainB, spanMs, windowMs;
    };

    HeadState getHeadState() const noexcept { return { phaseA, phaseB, gainA, gainB, spanMs, windowMs }; }

    // Head A's raised-cosine weight at cycle position u (0..1); head B has the rest.
    static float headAWeight (float u, float crossfadeWindowMs) noexcept;
    static juce::String headerText (float span, float window);
    static juce::String legendText (char head, float gain);

    void paint (juce::Graphics&) override;
    void paintBackdropPart (juce::Graphics&) override; // the frame, the caption and the plot's grid

private:
    struct HeadColours
    {
        juce::uint32 bar, glow, core;
    };

    void repaintChangesSince (const HeadState& before);
    void paintBackground (juce::Graphics&, float width, float height) const;
    static bool isTooSmall (float width, float height);
    static bool isTooSmall (juce::Rectangle<float> plot);
    void paintCaption (juce::Graphics&) const;
    void paintHeaderValues (juce::Graphics&, float width) const;
    void paintPlotFrame (juce::Graphics&, juce::Rectangle<float> plot) const;
    void paintCrossfadeCurves (juce::Graphics&, juce::Rectangle<float> plot) const;
    void paintHead (juce::Graphics&, juce::Rectangle<float> plot, float phase, float gain,
                    HeadColours colours) const;
    void paintLegend (juce::Graphics&, float width, float height) const;

    float phaseA = 0.25f, phaseB = 0.75f;
    float gainA = 0.5f, gainB = 0.5f;
    float spanMs = 75.0f, windowMs = 10.0f;
    // The two curves' outlines, stroked again as they are until the window or the size changes.
    mutable KeptOutlines curveOutlines { 2 };
};
} // namespace orrelin
