// orrelin-screenshot: paints the editor without a display into PNG files, after
// a few seconds of signal so that the meters, readouts and splice monitor show
// life. Usage: orrelin-screenshot OUTPUT_DIR
#include "editor/OrrelinAudioProcessorEditor.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <iostream>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

// A plucked A3 with a fifth, decaying and retriggered every half second.
void fillPhrase (juce::AudioBuffer<float>& block, juce::int64 startSample)
{
    for (int i = 0; i < block.getNumSamples(); ++i)
    {
        const double t = (double) (startSample + i) / sampleRate;
        const double sinceNote = std::fmod (t, 0.5);
        const double envelope = std::exp (-6.0 * sinceNote);
        const double x = envelope * (0.35 * std::sin (2.0 * juce::MathConstants<double>::pi * 220.0 * t)
                                     + 0.2 * std::sin (2.0 * juce::MathConstants<double>::pi * 330.0 * t));
        for (int channel = 0; channel < block.getNumChannels(); ++channel)
            block.setSample (channel, i, (float) x);
    }
}

void runSignal (juce::AudioProcessor& processor, double seconds)
{
    juce::AudioBuffer<float> block (2, blockSize);
    juce::MidiBuffer midi;
    const auto blocks = (juce::int64) (seconds * sampleRate / blockSize);
    for (juce::int64 b = 0; b < blocks; ++b)
    {
        fillPhrase (block, b * blockSize);
        processor.processBlock (block, midi);
    }
}

bool writePng (juce::Component& component, const juce::File& file)
{
    const auto image = component.createComponentSnapshot (component.getLocalBounds());
    file.deleteFile();
    juce::FileOutputStream stream (file);
    juce::PNGImageFormat png;
    return stream.openedOk() && png.writeImageToStream (image, stream);
}
} // namespace

int main (int argc, char* argv[])
{
    if (argc != 2)
    {
        std::cerr << "usage: orrelin-screenshot OUTPUT_DIR\n";
        return 2;
    }

    const juce::File folder = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);
    if (! folder.createDirectory())
    {
        std::cerr << "cannot create " << folder.getFullPathName() << "\n";
        return 1;
    }

    juce::ScopedJuceInitialiser_GUI juce;
    std::unique_ptr<juce::AudioProcessor> processor (createPluginFilter());
    processor->setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor->prepareToPlay (sampleRate, blockSize);
    processor->setCurrentProgram (2); // octave shimmer: lively readouts

    std::unique_ptr<juce::AudioProcessorEditor> editor (processor->createEditor());
    auto& timer = dynamic_cast<juce::Timer&> (*editor);

    const struct
    {
        int width, height;
        const char* name;
    } shots[] { { 1280, 580, "editor.png" },
                { 1020, 500, "editor-minimum.png" },
                { 1100, 540, "editor-middle.png" },
                { 1920, 960, "editor-maximum.png" } };

    for (const auto& shot : shots)
    {
        runSignal (*processor, 3.0);
        editor->setSize (shot.width, shot.height);
        timer.timerCallback();
        const auto file = folder.getChildFile (shot.name);
        if (! writePng (*editor, file))
        {
            std::cerr << "cannot write " << file.getFullPathName() << "\n";
            return 1;
        }
        std::cout << file.getFullPathName() << "\n";
    }
    return 0;
}
