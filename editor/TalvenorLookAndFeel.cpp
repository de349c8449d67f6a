/*
 * Draws the plugin's controls: rotary knobs of four kinds chosen by flags in each slider's
 * properties, bar sliders, toggle buttons, tooltips and caption fonts, after the constructor sets
 * the default colours. Every knob is built from small helpers working on a Dial taken from the
 * slider's rotary area, and its arcs, ticks and rims are stroked through the outlines member. The
 * attenurandomizer band's wandering dot is placed by wanderAt from the members haloSpeed and
 * frameClockMs. wanderArea finds the rectangle that dot can reach with the same radius helpers the
 * drawing uses, so the two must change together. Keyboard focus on a slider is drawn as hover.
 */
#include "editor/TalvenorLookAndFeel.h"

#include "editor/BackdropPart.h"
#include "editor/DialGeometry.h"
#include "editor/FocusMark.h"
#include "editor/Fonts.h"
#include "editor/Palette.h"
#include "editor/SliderKeys.h"
#include "editor/WrappedPhase.h"
#include "engine/ParameterIds.h"

#include <algorithm>
#include <cmath>

namespace orrelin
{
using TalvenorLookAndFeel = OrrelinAudioProcessorEditor::TalvenorLookAndFeel;

namespace
{
using juce::Colour;

// The rotary area of one slider: its centre, the half of its smaller side, and
// the start, end and value angles (radians, clockwise from twelve o'clock).
struct Dial
{
    // aV lies between a0 and a1 in proportion to the slider's position; half is the radius every
    // ring and body below is scaled from.
    float cx, cy, half, a0, a1, aV;

    float span() const noexcept { return a1 - a0; }
    juce::Point<float> pointAt (float radius, float angle) const noexcept
    {
        // JUCE measures this angle clockwise from twelve o'clock, matching the slider's rotary
        // angles.
        return juce::Point<float> (cx, cy).getPointOnCircumference (radius, angle);
    }
};

// What a knob needs to draw its attenurandomizer band.
struct HaloBand
{
    // value is in percent and only its size matters; speed times clockMs gives the animation time
    // passed to wanderAt.
    float value;
    juce::String paramId;
    float speed;
    double clockMs;
};

Colour pick (bool hover, juce::uint32 whenHovered, juce::uint32 otherwise)
{
    return Colour (hover ? whenHovered : otherwise);
}

juce::PathStrokeType roundStroke (float thickness)
{
    // Round caps make arcs of zero or tiny length still show as dots.
    return { thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded };
}

juce::Path arc (const Dial& dial, float radius, float fromAngle, float toAngle)
{
    juce::Path path;
    // Each arc starts a new sub-path, so the path holds just this one arc.
    path.addCentredArc (dial.cx, dial.cy, radius, radius, 0.0f, fromAngle, toAngle, true);
    return path;
}

void strokeArc (juce::Graphics& g, KeptOutlines& outlines, const Dial& dial, float radius, float fromAngle, float toAngle,
                Colour colour, float thickness)
{
    g.setColour (colour);
    outlines.stroke (g, arc (dial, radius, fromAngle, toAngle), roundStroke (thickness));
}

void radialTick (juce::Graphics& g, KeptOutlines& outlines, const Dial& dial, float angle, float radius, float halfLength,
                 Colour colour, float thickness)
{
    juce::Path tick;
    tick.startNewSubPath (dial.pointAt (radius - halfLength, angle));
    tick.lineTo (dial.pointAt (radius + halfLength, angle));
    g.setColour (colour);
    outlines.stroke (g, tick, roundStroke (thickness));
}

juce::Rectangle<float> circle (juce::Point<float> centre, float radius)
{
    return { centre.x - radius, centre.y - radius, 2.0f * radius, 2.0f * radius };
}

void disc (juce::Graphics& g, juce::Point<float> centre, float radius, Colour colour)
{
    g.setColour (colour);
    // Used stacked, largest first, to give the dots and thumbs a halo, a body and a bright core.
    g.fillEllipse (circle (centre, radius));
}

// A knob body: a disc lit from the upper left, with its rim stroked.
void body (juce::Graphics& g, KeptOutlines& outlines, const Dial& dial, float radius, Colour litColour, Colour shadeColour,
           Colour rimColour, float rimThickness)
{
    // Radial gradient centred 0.3 of the radius up and left of centre, reaching the shade colour
    // at the lower right of the body's box.
    g.setGradientFill (juce::ColourGradient (litColour, dial.cx - 0.3f * radius, dial.cy - 0.3f * radius,
                                             shadeColour, dial.cx + radius, dial.cy + radius, true));
    g.fillEllipse (circle ({ dial.cx, dial.cy }, radius));

    juce::Path rim;
    rim.addEllipse (circle ({ dial.cx, dial.cy }, radius));
    g.setColour (rimColour);
    outlines.stroke (g, rim, roundStroke (rimThickness));
}

// A pointer given as it stands at twelve o'clock around the origin, turned to the value.
void pointer (juce::Graphics& g, const Dial& dial, juce::Rectangle<float> atTwelve, float cornerSize,
              Colour colour)
{
    juce::Path shape;
    shape.addRoundedRectangle (atTwelve, cornerSize);
    // Rotating first turns the shape about its own twelve o'clock origin; translating afterwards
    // moves it onto the dial centre. In the other order it would swing round the component's
    // corner.
    shape.applyTransform (juce::AffineTransform::rotation (dial.aV).translated (dial.cx, dial.cy));
    g.setColour (colour);
    g.fillPath (shape);
}

// Whether a band of this amount (in percent) is drawn at this radius at all.
bool showsBand (float haloValue, float radius)
{
    // Values of half a percent or less draw nothing, and a radius of zero or less means the knob
    // has no room for a band.
    return std::abs (haloValue) > 0.5f && radius > 0.0f;
}

constexpr float wanderDotRadius = 4.5f;

// The attenurandomizer band around the value, its end ticks and the wandering dot.
void drawHaloBand (juce::Graphics& g, KeptOutlines& outlines, const Dial& dial, float radius, float tickHalfLength,
                   float tickThickness, const HaloBand& halo)
{
    if (! showsBand (halo.value, radius))
        return;

    // The percent is clamped to 0..1. With a span of 4.0 rad and a value of -50: amount 0.5,
    // spread 0.5 rad, so the band runs from aV-0.5 to aV+0.5. At 100% the whole band covers half
    // the span.
    const auto amount = juce::jlimit (0.0f, 1.0f, std::abs (halo.value) / 100.0f);
    const auto spread = dial.span() * 0.25f * amount;
    const auto from = dial.aV - spread;
    const auto to = dial.aV + spread;

    // A wide faint stroke under a narrow bright one on the same arc gives the band its glow.
    strokeArc (g, outlines, dial, radius, from, to, Colour (palette::translucent (palette::cyan, 0x38)), 6.5f);
    strokeArc (g, outlines, dial, radius, from, to, Colour (palette::translucent (palette::cyanLight, 0xee)), 2.8f);
    radialTick (g, outlines, dial, from, radius, tickHalfLength, Colour (palette::cyanLight), tickThickness);
    radialTick (g, outlines, dial, to, radius, tickHalfLength, Colour (palette::cyanLight), tickThickness);

    // wanderAt stays within -1..1, so the dot never leaves the band between its two ticks.
    const auto wander = TalvenorLookAndFeel::wanderAt (TalvenorLookAndFeel::wanderCoefficients (halo.paramId),
                                                       (double) halo.speed * halo.clockMs);
    const auto dot = dial.pointAt (radius, dial.aV + wander * spread);
    // The outer disc's radius is wanderDotRadius, which wanderArea also adds when it bounds the
    // dot.
    disc (g, dot, wanderDotRadius, Colour (palette::translucent (palette::cyan, 0x66)));
    disc (g, dot, 2.8f, Colour (palette::cyan));
    disc (g, dot, 1.2f, juce::Colours::white);
}

void drawHaloRing (juce::Graphics& g, KeptOutlines& outlines, const Dial& dial, bool hover)
{
    const auto r = dialGeometry::haloRingRadius (dial.half);
    if (r <= 0.0f)
        return;

    // The value arc and the centre tick start from the middle of the span, so this ring reads
    // outward from its centre in both directions.
    const auto aMid = (dial.a0 + dial.a1) * 0.5f;

    if (hover)
        strokeArc (g, outlines, dial, r, dial.a0, dial.a1, Colour (palette::translucent (palette::cyan, 0x28)), 7.0f);

    const float dashes[] { 4.0f, 3.0f };
    juce::Path track;
    // Dashes of 4 on and 3 off; the dashed stroke is made into an outline and filled, so this
    // track does not go through outlines.
    roundStroke (hover ? 3.5f : 2.8f).createDashedStroke (track, arc (dial, r, dial.a0, dial.a1), dashes, 2);
    g.setColour (pick (hover, 0xff1e3a47, 0xff13232b));
    g.fillPath (track);

    // From the middle to the value; when the value is left of the middle the arc simply runs
    // backward.
    strokeArc (g, outlines, dial, r, aMid, dial.aV, pick (hover, palette::cyanLight, palette::cyanDeep), hover ? 3.8f : 3.0f);
    radialTick (g, outlines, dial, aMid, r, 4.5f, pick (hover, palette::cyan, 0xff0e7490), hover ? 2.0f : 1.4f);

    const auto thumb = dial.pointAt (r, dial.aV);
    disc (g, thumb, hover ? 4.5f : 3.5f, pick (hover, palette::cyanPale, palette::cyan));
    disc (g, thumb, 1.5f, juce::Colours::white);
}

void drawConcentricMiddle (juce::Graphics& g, KeptOutlines& outlines, const Dial& dial, bool hover)
{
    const auto r = dialGeometry::ratioRingRadius (dial.half);
    if (r <= 0.0f)
        return;

    strokeArc (g, outlines, dial, r, dial.a0, dial.a1, Colour (palette::knobTrack), 4.5f);
    strokeArc (g, outlines, dial, r, dial.a0, dial.aV, pick (hover, palette::violetLight, palette::violet), hover ? 4.8f : 4.2f);

    // The body takes 88% of the ring radius, so the value arc stays visible outside it.
    const auto k = r * 0.88f;
    body (g, outlines, dial, k, pick (hover, 0xff362550, 0xff291d3d), Colour (0xff100b1a),
          pick (hover, palette::violetLight, 0xff6b21a8), hover ? 2.0f : 1.4f);
    // The pointer starts 2 px inside the rim and is 0.4 of the body radius long.
    pointer (g, dial, { -2.0f, 2.0f - k, 4.0f, 0.4f * k }, 1.5f, pick (hover, palette::white, palette::lilacWhite));
}

float innerKnobRadius (const Dial& dial) { return dialGeometry::detuneKnobRadius (dial.half); }
// The band lies 2 px inside the inner knob's rim.
float innerBandRadius (float knobRadius) { return knobRadius - 2.0f; }

void drawConcentricInner (juce::Graphics& g, KeptOutlines& outlines, const Dial& dial, bool hover, const HaloBand& halo)
{
    const auto r = innerKnobRadius (dial);
    if (r <= 0.0f)
        return;

    body (g, outlines, dial, r, pick (hover, palette::violetDeep, 0xff3b1675), Colour (0xff120921),
          pick (hover, palette::cyanLight, palette::cyanDeep), hover ? 2.0f : 1.3f);
    // Order matters: band over the body, pointer over the band.
    drawHaloBand (g, outlines, dial, innerBandRadius (r), 3.2f, 1.6f, halo);
    pointer (g, dial, { -1.5f, 2.0f - r, 3.0f, 0.76f * r }, 1.0f, pick (hover, palette::cyanPale, palette::cyan));
}

bool isBipolar (const juce::Slider& slider)
{
    // Only a range that strictly straddles zero counts; such a knob's value arc starts from the
    // middle of the span.
    return slider.getMinimum() < 0.0 && slider.getMaximum() > 0.0;
}

// A standard knob's arc radius, which leaves room outside for a halo ring when it has one.
float standardArcRadius (const Dial& dial, bool withHalo) { return dialGeometry::knobArcRadius (dial.half, withHalo); }
// Worked case: an arc radius of 40 gives a body of 30.4 and a band at 28.9.
float standardBodyRadius (float arcRadius) { return arcRadius * 0.76f; }
float standardBandRadius (float bodyRadius) { return bodyRadius - 1.5f; }

void drawStandardKnob (juce::Graphics& g, KeptOutlines& outlines, const Dial& dial, bool hover, const juce::Slider& slider,
                       const HaloBand& halo)
{
    // The flag counts by presence alone; its value is never read.
    const auto withHalo = slider.getProperties().contains (sliderKeys::hasHalo);
    const auto r = standardArcRadius (dial, withHalo);
    if (r <= 0.0f)
        return;

    // The full track is drawn first, then the value arc over it.
    strokeArc (g, outlines, dial, r, dial.a0, dial.a1, Colour (palette::knobTrack), 3.8f);

    const auto fill = slider.findColour (juce::Slider::rotarySliderFillColourId);
    const auto arcStart = isBipolar (slider) ? dial.a0 + dial.span() * 0.5f : dial.a0;
    strokeArc (g, outlines, dial, r, arcStart, dial.aV, hover ? fill.brighter (0.25f) : fill, hover ? 4.2f : 3.8f);

    const auto k = standardBodyRadius (r);
    body (g, outlines, dial, k, pick (hover, 0xff32244a, 0xff281c3b), Colour (palette::knobShade),
          hover ? fill.brighter (0.4f) : fill.withAlpha (0.5f), hover ? 1.8f : 1.2f);

    if (withHalo)
        drawHaloBand (g, outlines, dial, standardBandRadius (k), 3.5f, 1.8f, halo);

    // The pointer starts 3 px inside the rim and is 0.82 × 0.65, about 0.53, of the body radius
    // long.
    pointer (g, dial, { -1.5f, 3.0f - k, 3.0f, k * 0.82f * 0.65f }, 1.0f, pick (hover, palette::white, palette::lilacWhite));
}

// The dial of a slider whose rotary part fills the given area.
Dial dialIn (juce::Rectangle<int> area, float startAngle, float endAngle, float proportion)
{
    // aV = a0 + proportion × (a1 − a0): with a0 −2.4, a1 2.4 and proportion 0.25, aV is −1.2.
    return { (float) area.getX() + (float) area.getWidth() * 0.5f,
             (float) area.getY() + (float) area.getHeight() * 0.5f,
             dialGeometry::halfOf (area.getWidth(), area.getHeight()),
             startAngle,
             endAngle,
             (endAngle - startAngle) * proportion + startAngle };
}

// The radius at which a slider draws its attenurandomizer band; 0 when it draws none.
float bandRadiusOf (const Dial& dial, const juce::NamedValueSet& properties)
{
    // The checks come in the same order as drawRotarySlider's choice of knob kind, so the radius
    // given here is the one that kind draws its band at.
    if (properties.contains (sliderKeys::isHaloRing) || properties.contains (sliderKeys::isConcentricMiddle))
        return 0.0f;

    if (properties.contains (sliderKeys::isConcentricInner))
    {
        const auto knob = innerKnobRadius (dial);
        return knob > 0.0f ? innerBandRadius (knob) : 0.0f;
    }

    if (! properties.contains (sliderKeys::hasHalo))
        return 0.0f;

    // A standard knob draws a band only when it has a halo, so the arc radius is always taken with
    // room for the halo ring.
    const auto arc = standardArcRadius (dial, true);
    return arc > 0.0f ? standardBandRadius (standardBodyRadius (arc)) : 0.0f;
}

float haloValueOf (const juce::Slider& slider)
{
    // A slider without the property gets 0, which draws no band.
    return (float) (double) slider.getProperties().getWithDefault (sliderKeys::haloVal, 0.0);
}

void drawToggleIndicator (juce::Graphics& g, bool on, float top)
{
    // On: an outlined cyan box with a white centre; off: a dark box with a violet edge. top is the
    // y of the 11 px tall box.
    if (on)
    {
        g.setColour (Colour (palette::cyanDeep));
        g.drawRoundedRectangle (8.0f, top - 1.0f, 15.0f, 13.0f, 3.0f, 1.0f);
        g.setColour (Colour (palette::cyan));
        g.fillRoundedRectangle (9.0f, top, 13.0f, 11.0f, 3.0f);
        g.setColour (juce::Colours::white);
        g.fillRoundedRectangle (11.5f, top + 2.5f, 8.0f, 6.0f, 1.5f);
        return;
    }

    g.setColour (Colour (0xff140d20));
    g.fillRoundedRectangle (9.0f, top, 13.0f, 11.0f, 3.0f);
    g.setColour (Colour (0xff482e66));
    g.drawRoundedRectangle (9.0f, top, 13.0f, 11.0f, 3.0f, 1.2f);
}

juce::TextLayout layoutTooltip (const juce::String& text)
{
    juce::AttributedString attributed;
    attributed.setJustification (juce::Justification::left);
    attributed.setWordWrap (juce::AttributedString::byWord);
    attributed.append (text, sansFont (13.0f), Colour (palette::snow));

    juce::TextLayout layout;
    // Wrapped at 356 px; getTooltipBounds adds 26 px of padding to the laid-out width.
    layout.createLayout (attributed, 356.0f);
    return layout;
}
} // namespace

TalvenorLookAndFeel::TalvenorLookAndFeel()
{
    // Pairs of JUCE colour IDs and ARGB values, set on this look-and-feel by the loop below.
    const std::pair<int, juce::uint32> colourOfId[] {
        { juce::ResizableWindow::backgroundColourId, palette::background },
        { juce::Slider::rotarySliderFillColourId, palette::violet },
        { juce::Slider::thumbColourId, 0xffe9d5ff },
        { juce::Slider::textBoxTextColourId, palette::controlText },
        { juce::Slider::textBoxBackgroundColourId, palette::fieldFill },
        { juce::Slider::textBoxOutlineColourId, palette::duskViolet },
        { juce::ComboBox::backgroundColourId, palette::fieldFill },
        { juce::ComboBox::textColourId, 0xffd8b4fe },
        { juce::ComboBox::outlineColourId, palette::outline },
        { juce::PopupMenu::backgroundColourId, palette::panelFill },
        { juce::PopupMenu::textColourId, palette::lilacWhite },
        { juce::PopupMenu::highlightedBackgroundColourId, palette::violetDeep },
        { juce::ToggleButton::textColourId, palette::controlText },
        { juce::ToggleButton::tickColourId, palette::cyan },
        { juce::TooltipWindow::backgroundColourId, 0xff110b1c },
        { juce::TooltipWindow::textColourId, palette::lilacWhite },
        { juce::TooltipWindow::outlineColourId, 0xff4c2d73 },
        { juce::TextButton::buttonColourId, 0xff130e1e },
        { juce::TextButton::buttonOnColourId, 0xff2d1f45 },
        { juce::TextButton::textColourOffId, palette::controlText },
        { juce::TextButton::textColourOnId, palette::white },
        { juce::AlertWindow::backgroundColourId, palette::panelFill },
        { juce::AlertWindow::textColourId, palette::lilacWhite },
        { juce::AlertWindow::outlineColourId, palette::violetDeep },
        { juce::TextEditor::backgroundColourId, palette::fieldFill },
        { juce::TextEditor::textColourId, palette::snow },
        { juce::TextEditor::highlightColourId, palette::violetDeep },
        { juce::TextEditor::highlightedTextColourId, palette::white },
        { juce::TextEditor::outlineColourId, palette::outline },
        { juce::TextEditor::focusedOutlineColourId, palette::cyanLight },
        { juce::CaretComponent::caretColourId, palette::cyanLight },
    };

    for (const auto& [colourId, argb] : colourOfId)
        setColour (colourId, Colour (argb));
}

TalvenorLookAndFeel::WanderCoefficients TalvenorLookAndFeel::wanderCoefficients (const juce::String& haloParamId)
{
    struct Row
    {
        const char* id;
        WanderCoefficients coefficients;
    };

    // Each listed parameter gets its own rates and phases, so the dots on different knobs do not
    // move in step.
    static constexpr Row rows[] {
        { ids::driveRand, { 0.00192f, 0.00073f, 0.00031f, 1.24f, 4.15f, 0.72f } },
        { ids::pitchRand, { 0.00085f, 0.00039f, 0.00017f, 2.81f, 0.95f, 5.12f } },
        { ids::spliceSpanRand, { 0.00261f, 0.00113f, 0.00049f, 0.43f, 3.62f, 2.19f } },
        { ids::delay1Rand, { 0.00147f, 0.00067f, 0.00029f, 4.95f, 1.83f, 3.44f } },
        { ids::delay2Rand, { 0.00119f, 0.00051f, 0.00023f, 0.88f, 5.27f, 1.56f } },
        { ids::feedbackRand, { 0.00103f, 0.00043f, 0.00019f, 3.14f, 2.45f, 4.81f } },
        { ids::fbDampRand, { 0.00167f, 0.00083f, 0.00037f, 5.72f, 0.38f, 2.91f } },
    };

    for (const auto& row : rows)
        if (haloParamId == row.id)
            return row.coefficients;

    // Any id not in the table gets these.
    return { 0.00155f, 0.00071f, 0.00033f, 2.11f, 3.77f, 1.05f };
}

float TalvenorLookAndFeel::wanderAt (const WanderCoefficients& c, double animationMs) noexcept
{
    const auto phaseAt = [animationMs] (float rate, float phase)
    { return wrappedPhase ((double) rate * animationMs + (double) phase); };

    // |cos·sin| ≤ 1 and |0.2·sin| ≤ 0.2, so the sum is within ±1.2 and dividing by 1.2 keeps the
    // result within −1..1.
    return (std::cos (phaseAt (c.rate2, c.phase2)) * std::sin (phaseAt (c.rate1, c.phase1))
            + 0.2f * std::sin (phaseAt (c.rate3, c.phase3)))
           / 1.2f;
}

void TalvenorLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button,
                                    bool shouldDrawButtonAsHighlighted, bool /*shouldDrawButtonAsDown*/)
{
    // The frame is inset 2 px on each side; a button smaller than 4 px gets a frame of zero size,
    // not a negative one.
    const auto bw = (float) std::max (button.getWidth() - 4, 0);
    const auto bh = (float) std::max (button.getHeight() - 4, 0);
    const auto on = button.getToggleState();
    const juce::Rectangle<float> frame (2.0f, 2.0f, bw, bh);

    g.setColour (Colour (0xff0a0712));
    g.fillRoundedRectangle (frame, 5.0f);

    auto border = Colour (on ? palette::cyan : 0xff543478);
    if (shouldDrawButtonAsHighlighted)
        border = border.brighter (0.35f);
    g.setColour (border);
    g.drawRoundedRectangle (frame, 5.0f, on ? 1.6f : 1.4f);
    if (button.hasKeyboardFocus (false))
        drawFocusMark (g, button.getLocalBounds().toFloat(), 6.0f);

    // Centres the 11 px indicator on the frame: with bh 24, top is 8.5, so the box spans 8.5 to
    // 19.5 around the centre at 14.
    drawToggleIndicator (g, on, bh * 0.5f + 2.0f - 5.5f);

    // A button narrower than the indicator's column gets no text at all.
    const juce::Rectangle<int> textArea (25, 2, (int) (bw - 25.0f), (int) bh);
    if (textArea.isEmpty())
        return;

    g.setColour (on ? juce::Colours::white : Colour (palette::lilacWhite));
    g.setFont (sansFont (12.0f, juce::Font::bold));
    // Text starts at x 25, just right of the indicator, which ends at x 23.
    g.drawFittedText (button.getButtonText(), textArea, juce::Justification::centredLeft, 1);
}

juce::Font TalvenorLookAndFeel::getPopupMenuFont()
{
    return sansFont (13.0f);
}

juce::Font TalvenorLookAndFeel::getComboBoxFont (juce::ComboBox&)
{
    return sansFont (12.5f, juce::Font::bold);
}

juce::Font TalvenorLookAndFeel::getLabelFont (juce::Label& label)
{
    const auto font = sansFont (12.5f, juce::Font::bold);
    // Only captions shrink to fit; other labels keep the fixed font.
    if (dynamic_cast<CaptionLabel*> (&label) == nullptr)
        return font;
    // The width checked is the label's width inside its border.
    return fontFittingWidth (font, label.getText(), label.getBorderSize().subtractedFrom (label.getLocalBounds()).getWidth(),
                             label.getMinimumHorizontalScale());
}

// JUCE squeezes a line that is too wide down to the smallest horizontal scale, then cuts
// it with an ellipsis. A caption must never lose its end, so below that it gets smaller.
juce::Font TalvenorLookAndFeel::fontFittingWidth (juce::Font font, const juce::String& text, int width,
                                                  float minimumHorizontalScale)
{
    // A scale of zero or less falls back to JUCE's default squeeze.
    const auto squeeze = minimumHorizontalScale > 0.0f ? minimumHorizontalScale
                                                        : juce::Font::getDefaultMinimumHorizontalScaleFactor();
    constexpr float smallestHeight = 8.0f, step = 0.5f;
    // The height drops 0.5 at a time until the squeezed text fits or 8 px is reached. Example: at
    // 12.5 px the text is 120 wide, the scale 0.7 and the width 80, so 84 ≥ 80 and it shrinks. At
    // 12.0 px (about 80.6) it still shrinks, and at 11.5 px (about 77.3) it stops.
    while (font.getHeight() > smallestHeight && font.getStringWidthFloat (text) * squeeze >= (float) width)
        font.setHeight (font.getHeight() - step);
    return font;
}

void TalvenorLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height,
                                    float sliderPosProportional, float rotaryStartAngle,
                                    float rotaryEndAngle, juce::Slider& slider)
{
    const auto dial = dialIn ({ x, y, width, height }, rotaryStartAngle, rotaryEndAngle, sliderPosProportional);
    const auto hover = isHovered (slider);
    const auto& properties = slider.getProperties();
    const HaloBand halo { haloValueOf (slider), properties.getWithDefault (sliderKeys::haloParamId, {}).toString(),
                          haloSpeed, frameClockMs };

    if (properties.contains (sliderKeys::isHaloRing))
        drawHaloRing (g, outlines, dial, hover);
    else if (properties.contains (sliderKeys::isConcentricMiddle))
        drawConcentricMiddle (g, outlines, dial, hover);
    else if (properties.contains (sliderKeys::isConcentricInner))
        drawConcentricInner (g, outlines, dial, hover, { halo.value, ids::pitchRand, haloSpeed, frameClockMs });
    else
        drawStandardKnob (g, outlines, dial, hover, slider, halo);
}

void TalvenorLookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                            float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle style,
                                            juce::Slider& slider)
{
    // Only bar styles are drawn here; every other linear style keeps JUCE's drawing.
    if (! slider.isBar())
    {
        juce::LookAndFeel_V4::drawLinearSlider (g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style, slider);
        return;
    }

    // Drawn over the whole slider, as a drop-down is, with the value box's text above it.
    constexpr float cornerSize = 3.0f;
    const auto hover = isHovered (slider);
    const auto field = slider.getLocalBounds().toFloat();
    g.setColour (Colour (palette::fieldFill));
    g.fillRoundedRectangle (field, cornerSize);

    juce::Path filled;
    // sliderPos is clamped into the field, so the fill never starts before its left edge or runs
    // past its right edge.
    filled.addRoundedRectangle (field.withRight (juce::jlimit (field.getX(), field.getRight(), sliderPos)), cornerSize);
    g.setColour (Colour (palette::translucent (palette::violet, hover ? 0x70 : 0x48)));
    g.fillPath (filled);

    g.setColour (hover ? Colour (palette::violetLight) : Colour (palette::outline));
    g.drawRoundedRectangle (field.reduced (0.5f), cornerSize, 1.0f);
    if (slider.hasKeyboardFocus (false))
        drawFocusMark (g, field, cornerSize);
}

juce::Rectangle<int> TalvenorLookAndFeel::wanderArea (juce::Slider& slider)
{
    // Only the centre and half are used here, so the angles are left at 0.
    const auto dial = dialIn (getSliderLayout (slider).sliderBounds, 0.0f, 0.0f, 0.0f);
    const auto radius = bandRadiusOf (dial, slider.getProperties());
    if (! showsBand (haloValueOf (slider), radius))
        return {};

    // The dot stays on the band's circle; one pixel more for its antialiased edge.
    return circle ({ dial.cx, dial.cy }, radius + wanderDotRadius + 1.0f).getSmallestIntegerContainer();
}

juce::Rectangle<int> TalvenorLookAndFeel::getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                                    juce::Rectangle<int> parentArea)
{
    const auto layout = layoutTooltip (tipText);
    // The width is clamped to 150..380 and includes 13 px of padding on each side; the height has
    // 9 px above and below.
    const auto w = juce::jlimit (150, 380, (int) std::ceil (layout.getWidth()) + 26);
    const auto h = (int) std::ceil (layout.getHeight()) + 18;
    // The tip opens away from the cursor's side of the screen: left of it in the right half, above
    // it in the lower half. It is then kept 6 px inside the area.
    const auto x = screenPos.x > parentArea.getCentreX() ? screenPos.x - w - 12 : screenPos.x + 12;
    const auto y = screenPos.y > parentArea.getCentreY() ? screenPos.y - h - 6 : screenPos.y + 16;

    return juce::Rectangle<int> (x, y, w, h).constrainedWithin (parentArea.reduced (6));
}

void TalvenorLookAndFeel::drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height)
{
    // Inset half a pixel so the outline stroke lands on whole pixels inside the window.
    const juce::Rectangle<float> frame (0.5f, 0.5f, (float) std::max (width - 1, 0), (float) std::max (height - 1, 0));

    g.setColour (Colour (0xff0e0918));
    g.fillRoundedRectangle (frame, 6.0f);
    g.setColour (Colour (0xff7c3aed));
    g.drawRoundedRectangle (frame, 6.0f, 1.4f);

    g.setColour (Colour (palette::snow));
    g.setFont (sansFont (13.0f));
    // At most four lines; text that still does not fit is squeezed or cut by drawFittedText.
    g.drawFittedText (text, frame.toNearestInt().reduced (10, 6), juce::Justification::centredLeft, 4);
}

// A slider with the keyboard focus is drawn as a hovered one: that is how the focus shows.
bool TalvenorLookAndFeel::isHovered (const juce::Slider& slider) const
{
    return slider.isMouseOverOrDragging() || slider.hasKeyboardFocus (false);
}
} // namespace orrelin
