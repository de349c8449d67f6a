// Every knob's value box is drawn in the editor's palette and tells what the knob does,
// however the box came to be built.

#include "EditorProbe.h"
#include "EditorTestSupport.h"

#include "engine/ParameterIds.h"

namespace
{
using namespace orrelin;
using namespace orrelin::test;

constexpr juce::uint32 boxText = 0xffc4b5fd, boxFill = 0xff09070f, boxOutline = 0xff2d1f42;

// The value box's area in the editor's coordinates.
juce::Rectangle<int> boxInEditor (juce::Component& editor, juce::Label& box)
{
    return editor.getLocalArea (&box, box.getLocalBounds());
}

// Probes one box in a picture of the whole editor: the outline on its left edge, the fill
// just inside it, and the text colour somewhere in the middle third.
void expectPaletteColours (const juce::Image& picture, juce::Rectangle<int> box, const char* caption)
{
    SCOPED_TRACE (caption);
    const auto midY = box.getCentreY();
    EXPECT_TRUE (pixelNear (picture, box.getX(), midY, boxOutline));
    EXPECT_TRUE (pixelNear (picture, box.getX() + 3, midY, boxFill));
    EXPECT_TRUE (containsColour (picture.getClippedImage (box.reduced (box.getWidth() / 3, 2)), boxText, 24))
        << "no text pixel near " << juce::Colour (boxText).toDisplayString (true) << " in " << box.toString();
}

void expectEveryBoxInPalette (OrrelinAudioProcessorEditor& editor)
{
    EditorProbe probe (editor);
    const auto picture = paintComponent (editor);
    for (auto* knob : probe.knobs())
    {
        auto* box = knob->slider.valueBox();
        ASSERT_NE (box, nullptr) << knob->nameLabel.getText();
        expectPaletteColours (picture, boxInEditor (editor, *box), knob->nameLabel.getText().toRawUTF8());
        EXPECT_EQ (box->getTooltip(), knob->slider.getTooltip()) << knob->nameLabel.getText();
        EXPECT_TRUE (box->getTooltip().isNotEmpty()) << knob->nameLabel.getText();
    }
}

// With breathing on, no knob is dimmed: every box shows its colours at full strength.
struct EditorValueBoxes : ::testing::Test
{
    EditorValueBoxes() { host.setFromHost (ids::fbBreatheOn, 1.0f); }

    ParameterHost host;
    OrrelinAudioProcessor& processor = host.processor;
};

TEST_F (EditorValueBoxes, UseThePaletteAndTheKnobsTooltipWhenOpened)
{
    OrrelinAudioProcessorEditor editor (processor);
    expectEveryBoxInPalette (editor);
}

TEST_F (EditorValueBoxes, KeepThePaletteAfterALookAndFeelChangeAndAResize)
{
    OrrelinAudioProcessorEditor editor (processor);

    editor.sendLookAndFeelChange();
    expectEveryBoxInPalette (editor);

    editor.setSize (1600, 700);
    expectEveryBoxInPalette (editor);
    editor.setSize (1920, 960);
    expectEveryBoxInPalette (editor);
}

TEST_F (EditorValueBoxes, FollowAColourChangeOfTheLookAndFeel)
{
    OrrelinAudioProcessorEditor editor (processor);
    EditorProbe probe (editor);

    probe.lookAndFeel().setColour (juce::Slider::textBoxOutlineColourId, juce::Colour (0xffff8800));
    editor.sendLookAndFeelChange();

    const auto picture = paintComponent (editor);
    for (auto* knob : probe.knobs())
    {
        const auto box = boxInEditor (editor, *knob->slider.valueBox());
        EXPECT_TRUE (pixelNear (picture, box.getX(), box.getCentreY(), 0xffff8800)) << knob->nameLabel.getText();
    }
}
} // namespace
