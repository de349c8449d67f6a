#include "editor/OrrelinAudioProcessorEditor.h"

namespace orrelin
{
namespace
{
// The halo wander's speed for the engine's drift-speed index: SLOW, MEDIUM, FAST.
float haloSpeedForDriftIndex (std::int32_t index) noexcept
{
    switch (index)
    {
        case 0: return 0.2f;
        case 2: return 3.5f;
        default: return 1.0f;
    }
}
} // namespace

OrrelinAudioProcessorEditor::OrrelinAudioProcessorEditor (OrrelinAudioProcessor& processor)
    : juce::AudioProcessorEditor (processor), audioProcessor (processor)
{
    setLookAndFeel (&editorLookAndFeel);
    setSize (1280, 580);
    startTimer (33);
}

OrrelinAudioProcessorEditor::~OrrelinAudioProcessorEditor()
{
    stopTimer();
    setLookAndFeel (nullptr);
}

void OrrelinAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));
}

// Each repaint advances the look-and-feel's animations.
void OrrelinAudioProcessorEditor::timerCallback()
{
    const auto& telemetry = audioProcessor.engine.getTelemetry();
    editorLookAndFeel.setHaloSpeed (haloSpeedForDriftIndex (read (telemetry.driftSpeedIndex)));
    repaint();
}
} // namespace orrelin
