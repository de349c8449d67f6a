/*
 * Builds the three concentric pitch rings and their two readout lines. addRing styles each slider,
 * copies drawing flags into its properties and attaches it to its parameter. The halo ring's value
 * is copied onto the detune knob, which draws the halo. Listeners on the semitone-snap and
 * harmony-mode parameters set flags that choose what the ratio readout shows, and
 * showHarmonyReading supplies the engine's notes while a harmony is on. resized stacks the rings
 * on one square and splits its area into a disc and two annuli, so that a press reaches one ring
 * at most.
 */
#include "editor/controls/ConcentricPitchComponent.h"

#include "editor/DialGeometry.h"
#include "editor/FollowParameter.h"
#include "editor/Fonts.h"
#include "editor/InPlay.h"
#include "editor/Palette.h"
#include "editor/SliderKeys.h"
#include "editor/controls/TextBands.h"
#include "engine/HarmonizerEngine.h"
#include "engine/ParameterIds.h"
#include "engine/ScaleHarmony.h"

#include <algorithm>
#include <cmath>

namespace orrelin
{
using ConcentricPitchComponent = OrrelinAudioProcessorEditor::ConcentricPitchComponent;

namespace
{
juce::String signedFixed (float value, int decimals)
{
    // Zero counts as positive. Example: 3.456 with 2 decimals gives "+3.46", and 0 gives "+0.00".
    return juce::String (value >= 0.0f ? "+" : "") + juce::String (value, decimals);
}

juce::String signedWhole (int value)
{
    return juce::String (value >= 0 ? "+" : "") + juce::String (value);
}

void styleLabel (juce::Label& label, const juce::Font& font, juce::uint32 colour)
{
    label.setFont (font);
    label.setColour (juce::Label::textColourId, juce::Colour (colour));
    label.setJustificationType (juce::Justification::centred);
}

// Each key is set to true, so each one acts as an on flag in the slider's properties.
juce::NamedValueSet flagSet (std::initializer_list<const char*> keys)
{
    juce::NamedValueSet set;
    for (const auto* key : keys)
        set.set (key, true);
    return set;
}
} // namespace

ConcentricPitchComponent::ConcentricPitchComponent (juce::AudioProcessorValueTreeState& state)
{
    titleLabel.setText ("PITCH RATIO & DETUNE", juce::dontSendNotification);
    styleLabel (titleLabel, sansFont (13.5f, juce::Font::bold), palette::snow);
    addAndMakeVisible (titleLabel);

    styleLabel (ratioLabel, monoFont (13.5f, juce::Font::bold), palette::white);
    addAndMakeVisible (ratioLabel);

    styleLabel (detuneLabel, monoFont (12.5f, juce::Font::bold), palette::cyanLight);
    addAndMakeVisible (detuneLabel);

    auto innerKnobProperties = flagSet ({ sliderKeys::isConcentricInner });
    // The inner knob, which draws the halo, also carries the halo parameter's id.
    innerKnobProperties.set (sliderKeys::haloParamId, juce::String (ids::pitchRand));

    haloAttachment = addRing (state, ids::pitchRand, haloRing, flagSet ({ sliderKeys::isHaloRing }),
                              juce::CharPointer_UTF8 ("Fine Detune Attenurandomizer: Adds slow, washy analog pitch "
                                                      "drift (up to \xc2\xb1" "5 cents) for a gentle, hypnotic "
                                                      "chorusing pulse."));
    ratioAttachment = addRing (state, ids::pitchRatio, ratioRing, flagSet ({ sliderKeys::isConcentricMiddle }),
                               "Pitch Ratio Coarse: Master pitch transposition (-1 octave at 0.500 to +1 octave "
                               "at 2.000). Center 1.000 is unison.");
    detuneAttachment = addRing (state, ids::fineDetune, detuneKnob, innerKnobProperties,
                                juce::CharPointer_UTF8 ("Fine Detune: High-resolution pitch detuning (\xc2\xb1" "50 "
                                                        "cents) for vocal doubling, chorusing, and stereo widening."));

    // The halo ring changes what the detune knob draws, so its value is copied onto the knob and
    // the knob is repainted, as well as the readouts.
    haloRing.onValueChange = [this]
    {
        showHaloOnDetuneKnob();
        detuneKnob.repaint();
        updateReadouts();
        repaint();
    };
    // The chained assignment gives both sliders the same handler.
    ratioRing.onValueChange = detuneKnob.onValueChange = [this]
    {
        updateReadouts();
        repaint();
    };

    // Any snap value above 0.5 counts as on, and the ratio readout is redone at once.
    snapAttachment = followParameter (state, ids::semitoneSnap, [this] (float value)
    {
        snapOn = value > 0.5f;
        updateRatioReadout();
    });
    // Mode 0 is Off.
    harmonyModeAttachment = followParameter (state, ids::harmonyMode, [this] (float mode) { followHarmonyMode (mode > 0.5f); });

    showHaloOnDetuneKnob();
    updateReadouts();
}

std::unique_ptr<ConcentricPitchComponent::SliderAttachment>
    ConcentricPitchComponent::addRing (juce::AudioProcessorValueTreeState& state, const juce::String& paramId,
                                       HitTestSlider& ring, const juce::NamedValueSet& properties,
                                       const juce::String& tooltip)
{
    ring.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    ring.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    for (const auto& property : properties)
        ring.getProperties().set (property.name, property.value);
    ring.setTooltip (tooltip);
    addAndMakeVisible (ring);
    // The attachment is returned for the caller to keep. The rings are declared before the
    // attachment members, so each attachment is destroyed before its ring.
    auto attachment = std::make_unique<SliderAttachment> (state, paramId, ring);
    ring.offerValueMenu (state, paramId);
    return attachment;
}

// The pitch halo is drawn around the detune knob, from the outer ring's amount.
void ConcentricPitchComponent::showHaloOnDetuneKnob()
{
    detuneKnob.getProperties().set (sliderKeys::haloVal, (double) (float) haloRing.getValue());
}

// Snapped, the shifter plays a whole number of semitones: the readout shows that ratio
// and that interval, not the ring's setting.
juce::String ConcentricPitchComponent::ratioReadoutText (float ratio, bool snap)
{
    const auto heard = HarmonizerEngine::snappedRatio (ratio, snap);
    // The clamp keeps log2 away from zero and negative ratios. Example: a heard ratio of 2.0 gives
    // 12 semitones, shown as "+12" when snapped and "+12.00" when not.
    const auto semitones = 12.0f * std::log2 (std::max (heard, 0.25f));
    const auto interval = snap ? signedWhole ((int) std::round (semitones)) : signedFixed (semitones, 2);
    return "RATIO: " + juce::String (heard, 3) + " (" + interval + " st)";
}

juce::String ConcentricPitchComponent::harmonyReadoutText (int heardNote, float shiftSemitones)
{
    if (heardNote < 0)
        return juce::String::fromUTF8 ("\xe2\x80\x94");
    // The shift is rounded to the nearest whole semitone; for example, -3.6 becomes -4.
    const auto shift = (int) std::lround (shiftSemitones);
    return juce::String (harmony::noteName (heardNote)) + juce::String::fromUTF8 (" \xe2\x86\x92 ")
           + juce::String (harmony::noteName (heardNote + shift)) + " (" + signedWhole (shift) + " st)";
}

juce::String ConcentricPitchComponent::detuneReadoutText (float detuneCents, float haloPercent)
{
    // A 100 percent halo is read as 25 cents. Example: 40 percent gives 10 cents, shown as "+10.0
    // ct".
    const auto haloCents = haloPercent / 100.0f * 25.0f;
    return "DETUNE: " + signedFixed (detuneCents, 1) + " ct | HALO: " + signedFixed (haloCents, 1) + " ct";
}

void ConcentricPitchComponent::updateReadouts()
{
    updateRatioReadout();
    detuneLabel.setText (detuneReadoutText ((float) detuneKnob.getValue(), (float) haloRing.getValue()),
                         juce::dontSendNotification);
}

// The label repaints only when its text changes: a new reading each frame that rounds to
// the same notes draws nothing.
void ConcentricPitchComponent::updateRatioReadout()
{
    ratioLabel.setText (harmonyOn ? harmonyReadoutText (heardNote, harmonyShiftSemitones)
                                  : ratioReadoutText ((float) ratioRing.getValue(), snapOn),
                        juce::dontSendNotification);
}

void ConcentricPitchComponent::showHarmonyReading (int note, float shiftSemitones)
{
    heardNote = note;
    harmonyShiftSemitones = shiftSemitones;
    // The reading is stored even while no harmony is on, so followHarmonyMode can show the latest
    // notes as soon as a harmony mode is turned on.
    if (harmonyOn)
        updateRatioReadout();
}

// A harmony takes the place of the ring's ratio alone: the detune knob and its halo stay in play.
void ConcentricPitchComponent::followHarmonyMode (bool on)
{
    harmonyOn = on;
    // The ratio ring is marked out of play while a harmony is on, and back in play when the mode
    // is Off.
    showInPlay (ratioRing, ! on);
    updateRatioReadout();
}

void ConcentricPitchComponent::resized()
{
    const auto width = getWidth();
    // The ring area is whatever the text bands leave. Its top is taken as the height of the title
    // band.
    const auto ringArea = layOutTextBands (getLocalBounds(), titleLabel, 22, { { &detuneLabel, 18 }, { &ratioLabel, 20 } });
    const auto titleHeight = ringArea.getY();
    const auto rest = ringArea.getHeight();

    const auto areaWidth = std::max (width - 8, 0);
    const auto areaHeight = std::max (rest - 8, 0);
    const auto side = std::min (areaWidth, areaHeight);
    // The square is centred in the ring area, with a 4-pixel margin all round. Example: width 208
    // and ring height 188 give a 200 x 180 area, a side of 180, x = 10 + 4 = 14, and y = title
    // height + 4.
    const juce::Rectangle<int> square ((areaWidth - side) / 2 + 4, titleHeight + 4 + (areaHeight - side) / 2,
                                       side, side);

    // All three rings get the same bounds, so their local coordinates coincide and only the hit
    // tests tell them apart.
    for (auto* ring : { &haloRing, &ratioRing, &detuneKnob })
        ring->setBounds (square);

    // One disc and two annuli around the square's centre: every press lands on one ring at
    // most. The ratio ring reaches halfway to the halo ring, so both take their whole stroke.
    const auto s = (float) side;
    // The centre is given in the square's local coordinates, which every ring shares.
    const juce::Point<float> centre (s / 2.0f, s / 2.0f);
    const auto half = dialGeometry::halfOf (side, side);
    const auto inner = 0.20f * s;
    const auto outer = 0.52f * s;
    // Clamping the boundary between inner and outer keeps either annulus from turning inside out.
    const auto middle = juce::jlimit (inner, outer, dialGeometry::boundaryBetween (dialGeometry::ratioRingRadius (half),
                                                                                   dialGeometry::haloRingRadius (half)));
    detuneKnob.hitTestFunction = HitTestSlider::discArea (centre, inner);
    ratioRing.hitTestFunction = HitTestSlider::ringArea (centre, inner, middle);
    haloRing.hitTestFunction = HitTestSlider::ringArea (centre, middle, outer);
}
void ConcentricPitchComponent::paintBackdropPart (juce::Graphics& g)
{
    // The backdrop part draws only the leading captions, the title among them.
    CaptionLabel::paintLeadingCaptions (g, *this);
}
} // namespace orrelin
