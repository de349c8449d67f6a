/*
 * Builds a captioned rotary knob with a value box and, when a halo parameter id is given, a second
 * ring slider with its own readout around the knob. The constructor sets up the knob and caption,
 * then the halo, and only then adds and attaches the knob, so the knob sits in front. Every halo
 * change copies the ring's value into the knob's properties and repaints both. resized() lays out
 * the text bands and splits the knob's square between the two sliders by giving each a hit-test
 * function.
 */
#include "editor/controls/KnobWithHalo.h"

#include "editor/DialGeometry.h"
#include "editor/Fonts.h"
#include "editor/FrontPanel.h"
#include "editor/Palette.h"
#include "editor/SliderKeys.h"
#include "editor/controls/TextBands.h"

#include <algorithm>
#include <cmath>

namespace orrelin
{
using KnobWithHalo = OrrelinAudioProcessorEditor::KnobWithHalo;

KnobWithHalo::KnobWithHalo (juce::AudioProcessorValueTreeState& state, const juce::String& paramId,
                            const juce::String& caption, const juce::String& haloParamId,
                            juce::Colour accentColour, const juce::String& tooltip,
                            const juce::String& haloTooltip)
{
    slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    slider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 78, 18);
    slider.setColour (juce::Slider::rotarySliderFillColourId, accentColour);
    if (tooltip.isNotEmpty())
        slider.setTooltip (tooltip);

    nameLabel.setText (caption, juce::dontSendNotification);
    nameLabel.setJustificationType (juce::Justification::centred);
    nameLabel.setFont (sansFont (13.0f, juce::Font::bold));
    nameLabel.setColour (juce::Label::textColourId, juce::Colour (palette::captionText));
    addAndMakeVisible (nameLabel);

    if (haloParamId.isNotEmpty())
        attachHalo (state, haloParamId, haloTooltip);

    // Added after the halo ring, so the knob is in front and is offered each press first.
    addAndMakeVisible (slider);
    attachment = std::make_unique<SliderAttachment> (state, paramId, slider);
    // The value menu has to come after the attachment exists.
    slider.offerValueMenu (state, paramId);
}

void KnobWithHalo::attachHalo (juce::AudioProcessorValueTreeState& state, const juce::String& haloParamId,
                               const juce::String& haloTooltip)
{
    hasHalo = true;
    slider.getProperties().set (sliderKeys::hasHalo, true);
    slider.getProperties().set (sliderKeys::haloParamId, haloParamId);

    haloSlider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    haloSlider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    haloSlider.getProperties().set (sliderKeys::isHaloRing, true);
    haloSlider.setTooltip (haloTooltip.isNotEmpty()
                               ? haloTooltip
                               : "Attenurandomizer Halo: Drag outer ring to set stochastic drift (-100% to +100%)");
    addAndMakeVisible (haloSlider);
    haloAttachment = std::make_unique<SliderAttachment> (state, haloParamId, haloSlider);
    haloSlider.offerValueMenu (state, haloParamId);

    haloLabel.setFont (sansFont (11.5f, juce::Font::bold));
    haloLabel.setColour (juce::Label::textColourId, juce::Colour (palette::cyanLight));
    haloLabel.setJustificationType (juce::Justification::centred);
    addAndMakeVisible (haloLabel);

    // The knob keeps a copy of the halo value in its properties, so the knob repaints along with
    // the readout.
    haloSlider.onValueChange = [this]
    {
        updateHaloReadout();
        slider.repaint();
        repaint();
    };
    // The attachment set the ring's value before this callback existed, so the readout is filled
    // in once here.
    updateHaloReadout();
}

juce::String KnobWithHalo::haloReadoutText (float haloValue)
{
    // std::round sends halves away from zero, so -34.5 becomes -35. A value such as -0.4 rounds to
    // zero and reads "HALO: +0%".
    const auto percent = (int) std::round (haloValue);
    return "HALO: " + juce::String (percent >= 0 ? "+" : "") + juce::String (percent) + "%";
}

void KnobWithHalo::updateHaloReadout()
{
    if (! hasHalo)
        return;

    const auto value = (float) haloSlider.getValue();
    slider.getProperties().set (sliderKeys::haloVal, (double) value);
    haloLabel.setText (haloReadoutText (value), juce::dontSendNotification);
}

void KnobWithHalo::resized()
{
    const auto width = getWidth();
    const auto knobArea = hasHalo ? layOutTextBands (getLocalBounds(), nameLabel, 20, { { &haloLabel, 17 } })
                                  : layOutTextBands (getLocalBounds(), nameLabel, 20, {});
    slider.setBounds (knobArea);
    const auto captionHeight = knobArea.getY();
    const auto rest = knobArea.getHeight();

    if (! hasHalo)
        return;

    // The ring slider covers exactly the knob area above the value box; the knob keeps
    // the disc out to its value arc and the whole value-box row, the ring takes the
    // annulus around them, out a little past its drawn ring.
    const auto knobHeight = std::max (rest - 18, 0);
    haloSlider.setBounds (0, captionHeight, width, knobHeight);

    const juce::Point<float> centre ((float) width / 2.0f, (float) knobHeight / 2.0f);
    const auto radius = (float) std::min (knobHeight, width) / 2.0f;
    const auto half = dialGeometry::halfOf (width, knobHeight);
    // The split between knob and ring lies between the knob's arc and the halo ring. It is kept at
    // zero or above, so the disc never has a negative radius.
    const auto edge = std::max (dialGeometry::boundaryBetween (dialGeometry::knobArcRadius (half, true),
                                                               dialGeometry::haloRingRadius (half)),
                                0.0f);
    const auto knobDisc = HitTestSlider::discArea (centre, edge);

    // The knob takes its disc and every row from knobHeight down, which is the value box.
    slider.hitTestFunction = [knobDisc, knobHeight] (int x, int y) { return y >= knobHeight || knobDisc (x, y); };
    // The ring's outer edge reaches 6 pixels past the inscribed radius.
    haloSlider.hitTestFunction = HitTestSlider::ringArea (centre, edge, radius + 6.0f);
}
void KnobWithHalo::paintBackdropPart (juce::Graphics& g)
{
    CaptionLabel::paintLeadingCaptions (g, *this);
}

// A dimmed knob is drawn through a layer of its own, caption included, so the backdrop
// keeps its caption only at full opacity.
void KnobWithHalo::alphaChanged()
{
    // The backdrop is told, so that it can stop or resume drawing this knob's caption as the
    // opacity changes.
    FrontPanel::backdropPartChanged (*this);
}
} // namespace orrelin
