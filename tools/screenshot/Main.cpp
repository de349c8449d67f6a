// orrelin-screenshot: paints the editor without a display into PNG files, at four
// sizes and once at 150 % zoom, after a few seconds of signal so that the meters,
// readouts and splice monitor show life. Usage: orrelin-screenshot OUTPUT_DIR
// With --preset-menu FILE it paints the top of the editor with the preset box's
// menu open below it into FILE (orrelin-screenshot --preset-menu docs/preset-menu.png).
#include "editor/OrrelinAudioProcessorEditor.h"
#include "processor/OrrelinAudioProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <iostream>

namespace
{
// The signal is generated and processed at these settings; the processor is prepared with the same
// values.
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

// A plucked A3 with a fifth, decaying and retriggered every half second.
void fillPhrase (juce::AudioBuffer<float>& block, juce::int64 startSample)
{
    for (int i = 0; i < block.getNumSamples(); ++i)
    {
        // Time runs on from startSample, so consecutive blocks continue the phrase without a jump.
        const double t = (double) (startSample + i) / sampleRate;
        // The envelope restarts every half second: at t = 0.75 s, sinceNote is 0.25 and the
        // envelope exp(-1.5), about 0.22.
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
    // Whole blocks only: 3 s at 48 kHz in 512-sample blocks is 281 blocks, leaving a fraction
    // unprocessed.
    const auto blocks = (juce::int64) (seconds * sampleRate / blockSize);
    for (juce::int64 b = 0; b < blocks; ++b)
    {
        fillPhrase (block, b * blockSize);
        processor.processBlock (block, midi);
    }
}

bool writePng (const juce::Image& image, const juce::File& file)
{
    // FileOutputStream appends to an existing file, so an old picture is deleted first.
    file.deleteFile();
    juce::FileOutputStream stream (file);
    juce::PNGImageFormat png;
    return stream.openedOk() && png.writeImageToStream (image, stream);
}

bool writePng (juce::Component& component, const juce::File& file)
{
    return writePng (component.createComponentSnapshot (component.getLocalBounds()), file);
}

template <typename ComponentType>
ComponentType* findDescendant (juce::Component& parent)
{
    // Depth-first, returning the first match in child order.
    for (auto* child : parent.getChildren())
    {
        if (auto* found = dynamic_cast<ComponentType*> (child))
            return found;
        if (auto* found = findDescendant<ComponentType> (*child))
            return found;
    }
    return nullptr;
}

// A pop-up menu painted the way JUCE's menu window paints it: each item at its
// ideal size from the look-and-feel, in one column on the menu's background.
juce::Image paintMenu (const juce::PopupMenu& menu, juce::LookAndFeel& lookAndFeel, int minimumWidth)
{
    struct Row
    {
        juce::PopupMenu::Item item;
        int height;
    };
    std::vector<Row> rows;
    // The menu is at least as wide as the preset box and grows to the widest item.
    int width = minimumWidth, height = 0;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        int idealWidth = 0, idealHeight = 0;
        lookAndFeel.getIdealPopupMenuItemSize (item.text, item.isSeparator, -1, idealWidth, idealHeight);
        width = juce::jmax (width, idealWidth + (item.shortcutKeyDescription.isEmpty() ? 0 : 90));
        rows.push_back ({ item, idealHeight });
        height += idealHeight;
    }

    const int border = lookAndFeel.getPopupMenuBorderSize();
    // The border is added above and below the stacked rows.
    juce::Image image (juce::Image::ARGB, width, height + 2 * border, true);
    juce::Graphics g (image);
    lookAndFeel.drawPopupMenuBackground (g, image.getWidth(), image.getHeight());

    int y = border;
    for (const auto& row : rows)
    {
        const juce::Rectangle<int> area (0, y, width, row.height);
        // Section headers have their own look-and-feel call; every other item, separators
        // included, is drawn as a plain item, none highlighted.
        if (row.item.isSectionHeader)
            lookAndFeel.drawPopupMenuSectionHeader (g, area, row.item.text);
        else
            lookAndFeel.drawPopupMenuItem (g, area, row.item.isSeparator, row.item.isEnabled, false, row.item.isTicked,
                                           false, row.item.text, row.item.shortcutKeyDescription, nullptr, nullptr);
        y += row.height;
    }
    return image;
}

// The top of the editor with the preset menu open below the preset box, over a
// modified factory program and two example user presets.
int shootPresetMenu (const juce::File& file)
{
    juce::ScopedJuceInitialiser_GUI juce;

    // createTempFile only names a path, so the directory is created before XDG_DATA_HOME points at
    // it; it is deleted after painting.
    const auto dataHome = juce::File::createTempFile ("orrelin-screenshot");
    dataHome.createDirectory();
    setenv ("XDG_DATA_HOME", dataHome.getFullPathName().toRawUTF8(), 1);

    orrelin::OrrelinAudioProcessor processor;
    // The two user presets are saved from programs 4 and 2; then program 2 is chosen again and
    // drive changed, so the menu shows a modified factory program.
    processor.setCurrentProgram (4);
    processor.presetSession.saveUserPreset ("Velvet Night Drive");
    processor.setCurrentProgram (2);
    processor.presetSession.saveUserPreset ("Glass Choir");
    processor.presetSession.chooseProgram (2); // an undoable step
    processor.apvts.getParameter ("drive")->setValueNotifyingHost (0.4f);

    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
    // One timer tick lets the editor take up the processor's state before the preset box is looked
    // for and painted.
    dynamic_cast<juce::Timer&> (*editor).timerCallback();

    auto* box = findDescendant<orrelin::PresetBox> (*editor);
    if (box == nullptr)
        return 1;

    orrelin::AlertWindowDialogs noDialogs (*editor);
    orrelin::PresetMenu menuModel (processor.presetSession, noDialogs, processor.getNumPrograms(),
                                   [&processor] (int index) { return processor.getProgramName (index); });
    const auto menu = paintMenu (menuModel.build(), editor->getLookAndFeel(), box->getWidth());

    // The menu is drawn just under the preset box's bottom-left corner, as a drop-down would open.
    const auto menuAt = box->getBoundsInParent().getBottomLeft() + juce::Point<int> (0, 2);
    const auto area = juce::Rectangle<int> (0, 0, menuAt.x + menu.getWidth() + 230, menuAt.y + menu.getHeight() + 14);
    juce::Image picture (juce::Image::ARGB, area.getWidth(), area.getHeight(), true);
    {
        juce::Graphics g (picture);
        g.fillAll (juce::Colour (0xff0b0a14));
        // Only the part of the picture that lies inside the editor is taken from it; the rest
        // keeps the fill colour.
        g.drawImageAt (editor->createComponentSnapshot (area.getIntersection (editor->getLocalBounds())), 0, 0);
        g.setColour (juce::Colours::black.withAlpha (0.45f));
        // A translucent rectangle offset down and right of the menu, drawn before the menu itself,
        // serves as its shadow.
        g.fillRect (menuAt.x + 4, menuAt.y + 4, menu.getWidth(), menu.getHeight());
        g.setOpacity (1.0f);
        g.drawImageAt (menu, menuAt.x, menuAt.y);
    }
    // The editor goes before the temporary data folder is deleted.
    editor.reset();
    dataHome.deleteRecursively();

    if (! writePng (picture, file))
    {
        std::cerr << "cannot write " << file.getFullPathName() << "\n";
        return 1;
    }
    std::cout << file.getFullPathName() << "\n";
    return 0;
}
} // namespace

int main (int argc, char* argv[])
{
    // The preset-menu mode takes exactly one path after the flag, resolved against the working
    // directory.
    if (argc == 3 && juce::String (argv[1]) == "--preset-menu")
        return shootPresetMenu (juce::File::getCurrentWorkingDirectory().getChildFile (argv[2]));

    if (argc != 2)
    {
        std::cerr << "usage: orrelin-screenshot OUTPUT_DIR | --preset-menu FILE\n";
        // Exit code 2 marks wrong usage, 1 a failure to create or write.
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
    // Chosen before the editor exists, so the editor opens on that program.
    processor->setCurrentProgram (2); // octave shimmer: lively readouts

    std::unique_ptr<juce::AudioProcessorEditor> editor (processor->createEditor());
    auto& timer = dynamic_cast<juce::Timer&> (*editor);

    auto& orrelinProcessor = dynamic_cast<orrelin::OrrelinAudioProcessor&> (*processor);

    // Sizes are the editor's own, before its zoom.
    const struct
    {
        int width, height, zoomPercent;
        const char* name;
    } shots[] { { 1280, 580, 100, "editor.png" },
                { 1020, 500, 100, "editor-minimum.png" },
                { 1100, 540, 100, "editor-middle.png" },
                { 1920, 960, 100, "editor-maximum.png" },
                { 1280, 580, 150, "editor-zoom-150.png" } };

    for (const auto& shot : shots)
    {
        // Each shot follows three further seconds of signal; the phrase restarts at sample zero on
        // every call.
        runSignal (*processor, 3.0);
        orrelinProcessor.setZoomPercent (shot.zoomPercent);
        // The first tick takes up the new zoom before the size is set; the second lets the editor
        // follow the new size before the snapshot.
        timer.timerCallback(); // the editor takes up the zoom once a frame
        // Sizes are scaled by the zoom: at 150 %, 1280 by 580 becomes 1920 by 870.
        editor->setSize (shot.width * shot.zoomPercent / 100, shot.height * shot.zoomPercent / 100);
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
