#pragma once

#include <juce_graphics/juce_graphics.h>

namespace orrelin
{
// The engine values the status strip shows, as copied by the editor's timer.
struct StatusDisplay
{
    float ratio = 1.0f;
    float signal = 0.0f;
    float limit = 0.0f;
    float envelope = 0.0f;
};

// What only the size changes: fill, title plate, legend, section frames and the
// window the readouts show in. The legend keeps clear of the tempo field where it shows.
void paintEditorBackdrop (juce::Graphics& g, int width, int height, bool tempoFieldShown = false);

// The engine's values over the backdrop: lamps, readouts and the envelope tracker.
void paintStatusStrip (juce::Graphics& g, int width, int height, const StatusDisplay& status);

// Where the status strip shows each of its values, at a given editor size: every pixel
// that a new value can change lies inside the area of that value.
struct StatusAreas
{
    juce::Rectangle<int> signalLamp, limitLamp, readouts, envelopeTracker;
};

StatusAreas statusAreas (int width, int height);

// What the halo legend covers on the title plate at a width; empty where it is not drawn,
// being too wide to stay clear of HOST SYNC or of the tempo field if that shows.
juce::Rectangle<int> legendArea (int width, bool tempoFieldShown = false);

juce::String ratioReadout (float ratio);
juce::String shiftReadout (float ratio);
juce::String envelopeReadout (float envelope);
} // namespace orrelin
