/*
 * Pixel tests for the editor's look-and-feel: rotary sliders in their property-keyed styles, the
 * halo band and its wander dot, the wander curve over long uptimes, toggle buttons, tooltips and
 * fonts. Most tests build a small stage that owns a look-and-feel and a control, set slider
 * properties, paint the control to an image and probe pixels at points worked out from the shared
 * rotary geometry: start angle, sweep and a radius passed to pixelOnDial. Halo tests first call
 * setHaloSpeed (0) so the wander dot rests at its starting phases, which wanderAtRest recomputes
 * independently. Case tables with SCOPED_TRACE name each variant that fails.
 */
#include "EditorTestSupport.h"

#include "editor/Fonts.h"

#include <cmath>
#include <vector>

namespace
{
using namespace orrelin;
using namespace orrelin::test;
using juce::MathConstants;

// The framework's default rotary sweep, which every slider here keeps.
constexpr float startAngle = MathConstants<float>::pi * 1.2f;
// The sweep from 1.2 pi to 2.8 pi is 1.6 pi radians, 288 degrees, centred on 2 pi.
constexpr float endAngle = MathConstants<float>::pi * 2.8f;
constexpr float sweep = endAngle - startAngle;

// Maps a proportion of the slider's range to a dial angle. For example 0.5 gives 1.2 pi + 0.8 pi =
// 2 pi, the top of the dial, and 0.25 gives 1.6 pi.
float angleAt (float proportion)
{
    return startAngle + sweep * proportion;
}

// The accent that most tests set as the slider's fill colour, so it is what a filled arc should
// show; trackColour is expected on the unfilled part of the arc.
constexpr juce::uint32 cyanAccent = 0xff0891b2;
constexpr juce::uint32 trackColour = 0xff211833;

// A bare rotary slider on a 100 x 100 square: centre (50, 50), half-side 50. A standard
// knob's arc lies at radius 45 (47.5 - 2.5 less with a halo: 39.5), the halo ring at 47.
struct RotaryStage
{
    // Tests replace the hovered predicate to force the hover state without any mouse events.
    HoverLookAndFeel lookAndFeel;
    // No text box, so the dial fills the whole 100 x 100 bounds and the centre stays at (50, 50).
    juce::Slider slider { juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox };
    const juce::Point<float> centre { 50.0f, 50.0f };

    RotaryStage (double minimum, double maximum, double value)
    {
        // The look-and-feel is attached before any paint; the value is set without a notification,
        // since nothing listens.
        slider.setLookAndFeel (&lookAndFeel);
        slider.setRange (minimum, maximum);
        slider.setValue (value, juce::dontSendNotification);
        slider.setBounds (0, 0, 100, 100);
    }

    // Sets one slider property and returns the stage, so keys can be chained as in with (a,
    // x).with (b, y).
    RotaryStage& with (const char* key, const juce::var& value)
    {
        slider.getProperties().set (key, value);
        return *this;
    }

    juce::Image paint() { return paintComponent (slider); }

    // Reads the pixel at the given radius and at the angle for a proportion of the range, in the
    // 100 x 100 image.
    juce::Colour colourAt (const juce::Image& image, float radius, float proportion) const
    {
        const auto p = pixelOnDial (centre, radius, angleAt (proportion));
        return image.getPixelAt (p.x, p.y);
    }
};

// Unipolar arcs grow from the start angle; bipolar ranges grow from the middle. For -12..12 at 6
// the value sits at 0.75, so 0.625 is filled and 0.25 is not. A range of -1..0 at -0.5 is filled
// at 0.25, so an upper limit of 0 alone does not make it bipolar.
TEST (TalvenorRotary, StandardKnobArcFollowsValueAndPolarity)
{
    struct Case
    {
        const char* name;
        double minimum, maximum, value;
        bool accentSet, hovered;
        float probe;
        juce::uint32 expected;
    };

    const Case cases[] {
        { "unipolar, on the arc", 0, 100, 50, true, false, 0.25f, cyanAccent },
        { "unipolar, past the value", 0, 100, 50, true, false, 0.75f, trackColour },
        { "bipolar positive, between middle and value", -12, 12, 6, true, false, 0.625f, cyanAccent },
        { "bipolar positive, below the middle", -12, 12, 6, true, false, 0.25f, trackColour },
        { "bipolar negative, between value and middle", -12, 12, -6, true, false, 0.375f, cyanAccent },
        { "bipolar negative, above the middle", -12, 12, -6, true, false, 0.75f, trackColour },
        { "negative-only range grows from the start", -1, 0, -0.5, true, false, 0.25f, cyanAccent },
        { "hovered arc is brightened by 0.25", 0, 100, 50, true, true, 0.25f, 0xff39a7c1 },
        { "hovered track is unchanged", 0, 100, 50, true, true, 0.75f, trackColour },
        { "palette violet when the slider sets no accent", 0, 100, 50, false, false, 0.25f, 0xff9333ea },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        RotaryStage stage (c.minimum, c.maximum, c.value);
        if (c.accentSet)
            stage.slider.setColour (juce::Slider::rotarySliderFillColourId, juce::Colour (cyanAccent));
        // Capturing c by reference is fine, because the predicate is used only by the paint inside
        // this iteration.
        stage.lookAndFeel.hovered = [&c] (const juce::Slider&) { return c.hovered; };

        const auto image = stage.paint();
        // Radius 45 is the standard knob's arc from the stage's geometry note.
        EXPECT_TRUE (colourNear (stage.colourAt (image, 45.0f, c.probe), c.expected));
    }
}

// Each case sets property keys and then expects a colour at the radius where that style draws its
// arc, or full transparency where it draws nothing.
TEST (TalvenorRotary, PropertyKeysChooseTheStyleAndItsRadius)
{
    struct Case
    {
        const char* name;
        std::vector<std::pair<const char*, juce::var>> properties;
        double minimum, maximum, value;
        float radius, probe;
        juce::uint32 expected;
    };

    // The ring-key case expects its arc at the ring radius 47 even though isHaloRing is false, so
    // the key's presence selects the style. The concentric middle ring shows the palette violet
    // although the stage sets the cyan accent.
    const Case cases[] {
        { "a knob with a halo draws its arc inside the ring", { { sliderKeys::hasHalo, true } }, 0, 100, 50, 39.5f, 0.25f, cyanAccent },
        { "a knob with a halo leaves the ring's radius free", { { sliderKeys::hasHalo, true } }, 0, 100, 50, 45.0f, 0.25f, 0x00000000 },
        { "the ring key wins over hasHalo, even when false",
          { { sliderKeys::isHaloRing, false }, { sliderKeys::hasHalo, true } }, -100, 100, 50, 47.0f, 0.625f, cyanAccent },
        { "a halo ring grows its arc from the middle", { { sliderKeys::isHaloRing, true } }, -100, 100, -50, 47.0f, 0.375f, cyanAccent },
        { "no knob is drawn under a halo ring", { { sliderKeys::isHaloRing, true } }, -100, 100, 50, 39.5f, 0.625f, 0x00000000 },
        { "concentric middle ring arc", { { sliderKeys::isConcentricMiddle, true } }, 0, 1, 0.5, 34.56f, 0.25f, 0xff9333ea },
        { "concentric middle ring track", { { sliderKeys::isConcentricMiddle, true } }, 0, 1, 0.5, 34.56f, 0.75f, trackColour },
        { "the middle key wins over the inner key",
          { { sliderKeys::isConcentricInner, true }, { sliderKeys::isConcentricMiddle, true } }, 0, 1, 0.5, 34.56f, 0.25f, 0xff9333ea },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        RotaryStage stage (c.minimum, c.maximum, c.value);
        // Every case gets the cyan accent, so any other colour in the results comes from the style
        // itself.
        stage.slider.setColour (juce::Slider::rotarySliderFillColourId, juce::Colour (cyanAccent));
        // Keys are set in the listed order. The two "wins" cases list their keys in different
        // orders, so the result does not depend on which key is set first.
        for (const auto& [key, value] : c.properties)
            stage.with (key, value);

        const auto image = stage.paint();
        EXPECT_TRUE (colourNear (stage.colourAt (image, c.radius, c.probe), c.expected));
    }
}

// Counts the gaps met walking along an arc of the halo ring's track, painted at 4x so that
// the gaps between the round-capped dashes are whole pixels wide.
int gapsAlongTrack (const juce::Image& image, float radius, float fromProportion, float toProportion)
{
    // The centre is (200, 200) because the 100 x 100 slider is painted at 4x.
    const juce::Point<float> centre (200.0f, 200.0f);
    int gaps = 0;
    bool inGap = false;

    // Steps of 0.25 / radius radians move about a quarter pixel along the arc, so no gap a pixel
    // wide is skipped.
    for (auto angle = angleAt (fromProportion); angle < angleAt (toProportion); angle += 0.25f / radius)
    {
        const auto p = pixelOnDial (centre, radius, angle);
        const auto alpha = image.getPixelAt (p.x, p.y).getAlpha();

        // Hysteresis: a gap is counted on first dropping below alpha 30 and ends only once alpha
        // rises above 200. Antialiased edge pixels in between therefore neither end a gap nor
        // start a new one.
        if (alpha < 30 && ! inGap)
            ++gaps;
        if (alpha < 30)
            inGap = true;
        else if (alpha > 200)
            inGap = false;
    }

    return gaps;
}

// Expected gaps: the arc from 0.05 to 0.4 is 0.35 x 1.6 pi x 47.9, about 84.3 unscaled pixels,
// which at one dash per 7 pixels is about 12 gaps, allowed to differ by 2.
TEST (TalvenorRotary, HaloRingTrackIsDashedEverySevenPixels)
{
    RotaryStage stage (-100, 100, 0);
    stage.with (sliderKeys::isHaloRing, true);
    const auto image = paintComponent (stage.slider, 4.0f);

    // Just inside the stroke's outer edge (track radius 47, half-thickness 1.4).
    const auto scaledRadius = 4.0f * 47.9f;
    const auto arcLength = (0.4f - 0.05f) * sweep * 47.9f;
    const auto gaps = gapsAlongTrack (image, scaledRadius, 0.05f, 0.4f);

    EXPECT_NEAR (gaps, arcLength / 7.0f, 2.0f);

    // At 4x, radius 47 is the middle of the track stroke, and proportion 0.2 lies within the range
    // counted above. The colour tolerance of 40 absorbs antialiasing.
    const auto onDash = pixelOnDial ({ 200.0f, 200.0f }, 4.0f * 47.0f, angleAt (0.2f));
    EXPECT_TRUE (colourNear (image.getPixelAt (onDash.x, onDash.y), 0xff13232b, 40)) << "track colour on a dash";
}

// A knob with a halo at 12 o'clock: its band runs at radius 28.52 (just inside the body's rim).
struct HaloKnobStage : RotaryStage
{
    // 39.5 x 0.76 - 1.5 = 30.02 - 1.5 = 28.52.
    static constexpr float bandRadius = (39.5f * 0.76f) - 1.5f;

    explicit HaloKnobStage (juce::var haloValue, const juce::String& haloParamId = "drive_rand")
        : RotaryStage (0, 100, 50)
    {
        lookAndFeel.setHaloSpeed (0.0f); // freezes the wander at its phases
        with (sliderKeys::hasHalo, true);
        with (sliderKeys::haloParamId, haloParamId);
        // A void value leaves haloVal unset, which is a separate case from haloVal = 0.
        if (! haloValue.isVoid())
            with (sliderKeys::haloVal, haloValue);
    }
};

// Both the cyan band and the white core of the wander dot pass this test; the dark knob body does
// not.
bool looksCyanOrWhite (juce::Colour c)
{
    return c.getGreen() > 180 && c.getBlue() > 180;
}

// Only magnitudes above 0.5 draw a band, with either sign. 0.5 itself and an unset value draw
// none.
TEST (TalvenorRotary, HaloBandShowsOnlyAboveHalfAPercent)
{
    struct Case
    {
        juce::var haloValue;
        bool band;
    };

    // A default var is void, so the first case leaves haloVal unset.
    const Case cases[] { { {}, false },     { 0.0, false },  { 0.5, false }, { -0.5, false }, { 0.6, true },
                         { -0.6, true },    { 60.0, true },  { -60.0, true } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("haloVal " + c.haloValue.toString());
        HaloKnobStage stage (c.haloValue);
        const auto image = stage.paint();

        // At the value angle on the band's radius, clear of the pointer below it.
        EXPECT_EQ (looksCyanOrWhite (image.getPixelAt (50, 21)), c.band);
    }

    // A slider that carries haloVal and haloParamId but lacks hasHalo must not draw the band.
    SCOPED_TRACE ("a value without hasHalo draws no band");
    RotaryStage plain (0, 100, 50);
    plain.with (sliderKeys::haloVal, 60.0).with (sliderKeys::haloParamId, "drive_rand");
    plain.lookAndFeel.setHaloSpeed (0.0f);

    // Beside the pointer, where a 60 % band would lie (the drive dot wanders the other way).
    const auto besidePointer = pixelOnDial (plain.centre, HaloKnobStage::bandRadius, angleAt (0.5f) + sweep * 0.25f * 0.6f * 0.25f);
    // The same point on a real 60 % halo knob is banded, which shows the probe lands on a band and
    // that the empty result for plain comes from the missing key. The offset is a quarter of the
    // 60 % spread, sweep x 0.15, about 0.19 rad.
    EXPECT_TRUE (looksCyanOrWhite (HaloKnobStage (60.0).paint().getPixelAt (besidePointer.x, besidePointer.y)));
    EXPECT_FALSE (looksCyanOrWhite (plain.paint().getPixelAt (besidePointer.x, besidePointer.y)));
}

// The band depends on the magnitude capped at 100: -60 paints the same as 60 and 150 the same as
// 100, while 60 and 100 differ, so the cap does not apply below 100.
TEST (TalvenorRotary, HaloBandUsesTheMagnitudeLimitedToAFullBand)
{
    EXPECT_TRUE (imagesEqual (HaloKnobStage (60.0).paint(), HaloKnobStage (-60.0).paint()));
    EXPECT_TRUE (imagesEqual (HaloKnobStage (150.0).paint(), HaloKnobStage (100.0).paint()));
    EXPECT_FALSE (imagesEqual (HaloKnobStage (60.0).paint(), HaloKnobStage (100.0).paint()));
}

// The wander at animation time 0: (cos phase2 x sin phase1 + 0.2 sin phase3) / 1.2.
double wanderAtRest (double phase1, double phase2, double phase3)
{
    // At speed 0 the animation time stays 0, so only the phases enter. The division by 1.2 keeps
    // the value within -1..1, since the two terms reach at most 1 and 0.2.
    return (std::cos (phase2) * std::sin (phase1) + 0.2 * std::sin (phase3)) / 1.2;
}

// Each halo parameter id selects its own phase set; the empty id and any unknown id share one set.
TEST (TalvenorRotary, WanderDotFollowsTheHaloParameterId)
{
    struct Case
    {
        const char* id;
        double wander;
    };

    const auto otherIds = wanderAtRest (2.11, 3.77, 1.05);
    const Case cases[] {
        { "drive_rand", wanderAtRest (1.24, 4.15, 0.72) },
        { "delay2_rand", wanderAtRest (0.88, 5.27, 1.56) },
        { "", otherIds },
        { "not_an_attenurandomizer", otherIds },
    };

    // At haloVal 100 the band's full reach is a quarter of the sweep, so the dot sits at wander x
    // spread from the value angle.
    const auto spread = sweep * 0.25f; // a full band at |haloVal| = 100

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        HaloKnobStage stage (100.0, c.id);
        const auto image = stage.paint();

        const auto dot = pixelOnDial (stage.centre, HaloKnobStage::bandRadius, angleAt (0.5f) + (float) c.wander * spread);
        // The point mirrored across the value angle shows the dot is on the side its wander's sign
        // gives, not placed symmetrically.
        const auto mirrored = pixelOnDial (stage.centre, HaloKnobStage::bandRadius, angleAt (0.5f) - (float) c.wander * spread);

        EXPECT_GT (image.getPixelAt (dot.x, dot.y).getRed(), 180) << "white core of the wander dot";
        EXPECT_LT (image.getPixelAt (mirrored.x, mirrored.y).getRed(), 150) << "plain band opposite the dot";
    }
}

TEST (TalvenorRotary, ConcentricInnerKnobShowsThePitchHalo)
{
    // Inner knob radius (48 x 0.38), band 2 pixels inside; the probe sits half a band away
    // from the value, on the side away from the dot.
    const auto bandRadius = 48.0f * 0.38f - 2.0f;
    const auto pitchWander = (float) wanderAtRest (2.81, 0.95, 5.12);
    const auto halfSpread = sweep * 0.25f * 0.6f * 0.5f;
    // The probe goes to the side opposite the dot, so the dot's white core cannot make the band
    // look present.
    const auto side = pitchWander >= 0.0f ? -1.0f : 1.0f;

    // 0.5 is at the threshold and draws nothing; 60 and -60 draw.
    for (const auto& [haloValue, band] : { std::pair { 0.5, false }, std::pair { 60.0, true }, std::pair { -60.0, true } })
    {
        SCOPED_TRACE (haloValue);
        RotaryStage stage (0, 1, 0.5);
        stage.lookAndFeel.setHaloSpeed (0.0f);
        // The id is drive_rand, yet the dot check uses the phases 2.81, 0.95 and 5.12, not
        // drive_rand's.
        stage.with (sliderKeys::isConcentricInner, true).with (sliderKeys::haloParamId, "drive_rand");
        stage.with (sliderKeys::haloVal, haloValue);

        const auto image = stage.paint();
        const auto probe = pixelOnDial (stage.centre, bandRadius, angleAt (0.5f) + side * halfSpread);
        EXPECT_EQ (looksCyanOrWhite (image.getPixelAt (probe.x, probe.y)), band);

        // The dot wanders as the pitch halo whatever id the slider carries.
        const auto dot = pixelOnDial (stage.centre, bandRadius, angleAt (0.5f) + pitchWander * 2.0f * halfSpread);
        EXPECT_EQ (image.getPixelAt (dot.x, dot.y).getRed() > 180, band) << "white core of the wander dot";
    }
}

// The look-and-feel keeps the outlines of what it strokes from one paint to the next.
// One look-and-feel paints every style through a run of values, hover states and device
// scales, reusing what it kept; a fresh one paints each case alone. They must agree to
// the pixel: an outline kept for another arc, stroke width or scale would show.
TEST (TalvenorRotary, KeptOutlinesDrawWhatStrokingAfreshDraws)
{
    // This one look-and-feel paints all 90 cases: 3 scales x 2 hover states x 5 styles x 3 values.
    HoverLookAndFeel used;
    used.setHaloSpeed (0.0f);
    const char* const styles[] { nullptr, sliderKeys::hasHalo, sliderKeys::isHaloRing,
                                 sliderKeys::isConcentricMiddle, sliderKeys::isConcentricInner };

    for (const float scale : { 1.0f, 2.0f, 1.25f })
        for (const bool hover : { false, true })
            for (const auto* style : styles)
                for (const double value : { 0.0, 37.0, 100.0 })
                {
                    SCOPED_TRACE (juce::String (style == nullptr ? "plain" : style) + " value " + juce::String (value)
                                  + (hover ? " hovered" : "") + " at scale " + juce::String (scale));
                    RotaryStage stage (0, 100, value);
                    stage.lookAndFeel.setHaloSpeed (0.0f);
                    // The halo id and value are set on every case, including the plain style, so
                    // stray halo keys must not change it.
                    stage.with (sliderKeys::haloParamId, "drive_rand").with (sliderKeys::haloVal, 40.0);
                    if (style != nullptr)
                        stage.with (style, true);
                    stage.lookAndFeel.hovered = [hover] (const juce::Slider&) { return hover; };
                    // Both look-and-feels share the hover predicate, so each paint sees the same
                    // hover state.
                    used.hovered = stage.lookAndFeel.hovered;

                    // The fresh look-and-feel paints first, then the same slider is repainted
                    // through the reused one at the same scale.
                    const auto fresh = paintComponent (stage.slider, scale);
                    stage.slider.setLookAndFeel (&used);
                    EXPECT_TRUE (samePixels (paintComponent (stage.slider, scale), fresh));
                    stage.slider.setLookAndFeel (nullptr);
                }
}

// What the animation should show, computed the long way in double precision from the
// single-precision coefficients of `drive_rand`.
double referenceWander (double t)
{
    // The f suffixes round each coefficient to float before it widens to double, so the reference
    // uses exactly the stored values.
    const double rate1 = 0.00192f, rate2 = 0.00073f, rate3 = 0.00031f;
    const double phase1 = 1.24f, phase2 = 4.15f, phase3 = 0.72f;
    return (std::cos (rate2 * t + phase2) * std::sin (rate1 * t + phase1) + 0.2 * std::sin (rate3 * t + phase3)) / 1.2;
}

// At 49 days and speed 3.5, t is about 1.48e10 ms; a float of that size can only hold multiples of
// 1024 ms. The check compares each frame with the double-precision reference to within 2e-5.
TEST (HaloWander, StaysSmoothAfterDaysOfUptime)
{
    using LookAndFeel = Editor::TalvenorLookAndFeel;
    const auto drive = LookAndFeel::wanderCoefficients ("drive_rand");
    // One day in milliseconds, the unit of t in the reference rates.
    constexpr double day = 24.0 * 3600.0 * 1000.0;

    for (const auto uptime : { 0.0, 3.0 * day, 10.0 * day, 49.0 * day })
    {
        for (const auto speed : { 0.2, 1.0, 3.5 })
        {
            SCOPED_TRACE ("uptime " + juce::String (uptime / day) + " days, speed " + juce::String (speed));

            // Two seconds of 33 ms frames: every frame lands where the exact curve is.
            for (int frame = 0; frame < 60; ++frame)
            {
                // Time advances by speed x 33 ms per frame from the scaled uptime.
                const auto t = speed * (uptime + 33.0 * frame);
                // ASSERT ends the whole test at the first frame that strays, not just this loop.
                ASSERT_NEAR (LookAndFeel::wanderAt (drive, t), referenceWander (t), 2.0e-5) << "frame " << frame;
            }
        }
    }
}

struct ToggleStage
{
    Editor::TalvenorLookAndFeel lookAndFeel;
    juce::ToggleButton button { "HOST SYNC" };

    // Calls drawToggleButton straight into a 28-high image, bypassing the component's own paint.
    // The image is at least one pixel wide.
    juce::Image draw (int width, bool on, bool highlighted = false, bool down = false)
    {
        button.setBounds (0, 0, width, 28);
        button.setToggleState (on, juce::dontSendNotification);
        juce::Image image (juce::Image::ARGB, std::max (width, 1), 28, true);
        juce::Graphics g (image);
        lookAndFeel.drawToggleButton (g, button, highlighted, down);
        return image;
    }
};

// Sum of the three channels, 0 to 765, used to compare how bright the border is.
int brightness (juce::Colour c)
{
    return c.getRed() + c.getGreen() + c.getBlue();
}

TEST (TalvenorToggle, IndicatorAndBorderShowTheState)
{
    ToggleStage stage;

    // 28 high: the 11-pixel indicator box starts at y 8.5; its white core from x 11.5.
    const auto on = stage.draw (105, true);
    // x 10 lies inside the indicator box but left of the white core at 11.5, so it shows the cyan
    // fill; x 15 is within the core.
    EXPECT_TRUE (pixelNear (on, 10, 13, 0xff22d3ee));
    EXPECT_TRUE (pixelNear (on, 15, 13, 0xffffffff));

    const auto off = stage.draw (105, false);
    EXPECT_TRUE (pixelNear (off, 15, 13, 0xff140d20));
    EXPECT_TRUE (pixelNear (off, 60, 4, 0xff0a0712)) << "background inside the frame";

    const auto onBorder = on.getPixelAt (52, 2);
    EXPECT_GT (onBorder.getGreen(), onBorder.getRed() + 80) << "cyan border when on";
    const auto offBorder = off.getPixelAt (52, 2);
    EXPECT_GT (offBorder.getBlue(), offBorder.getGreen()) << "violet border when off";
    EXPECT_GT (brightness (stage.draw (105, false, true).getPixelAt (52, 2)), brightness (offBorder) + 60)
        << "a highlighted border is brightened";

    // Pressing the button changes nothing: an on button drawn down matches it drawn up, pixel for
    // pixel.
    EXPECT_TRUE (imagesEqual (stage.draw (105, true, false, true), on)) << "pressing changes nothing";
}

TEST (TalvenorToggle, NarrowButtonsStillShowTheIndicator)
{
    ToggleStage stage;

    // Even at width 12 the indicator is still drawn at x 10.
    for (const auto width : { 28, 20, 12 })
    {
        SCOPED_TRACE (width);
        EXPECT_TRUE (pixelNear (stage.draw (width, true), 10, 13, 0xff22d3ee));
    }
}

TEST (TalvenorTooltip, BoundsFollowTheQuadrantAndStayInside)
{
    Editor::TalvenorLookAndFeel lookAndFeel;
    const juce::Rectangle<int> parent (0, 0, 1000, 800);
    const auto tip = [&] (juce::Point<int> at, juce::Rectangle<int> area = { 0, 0, 1000, 800 })
    { return lookAndFeel.getTooltipBounds ("Hi", at, area); };

    // At (100, 100) the tip sits 12 to the right of and 16 below the pointer. The height h is read
    // here and used in the cases that follow.
    const auto topLeft = tip ({ 100, 100 });
    const auto h = topLeft.getHeight();
    EXPECT_EQ (topLeft, juce::Rectangle<int> (112, 116, 150, h)) << "one short word is 150 wide";

    struct Case
    {
        const char* name;
        juce::Point<int> at;
        juce::Rectangle<int> area, expected;
    };

    // Past the parent's centre on an axis the tip flips to the other side. For example at x 900:
    // 900 - 12 - 150 = 738, and at y 700: 700 - h - 6. From (-50, 100) the left edge -38 is pushed
    // to the 6-pixel margin. In a 100 x 60 parent the width shrinks to 100 - 12 = 88 and the
    // height to at most 60 - 12 = 48.
    const Case cases[] {
        { "right of centre", { 900, 100 }, parent, { 738, 116, 150, h } },
        { "below centre", { 100, 700 }, parent, { 112, 700 - h - 6, 150, h } },
        { "right of and below centre", { 900, 700 }, parent, { 738, 700 - h - 6, 150, h } },
        { "exactly at the centre counts as left and above", { 500, 400 }, parent, { 512, 416, 150, h } },
        { "one past the centre", { 501, 401 }, parent, { 339, 401 - h - 6, 150, h } },
        { "pushed inside the 6-pixel margin", { -50, 100 }, parent, { 6, 116, 150, h } },
        { "pushed up from the bottom margin", { 100, 50 }, { 0, 0, 1000, 100 }, { 112, 100 - 6 - h, 150, h } },
        { "shrunk to a small parent", { 10, 10 }, { 0, 0, 100, 60 }, { 6, std::min (26, 6 + std::max (48 - h, 0)), 88, std::min (h, 48) } },
    };

    for (const auto& c : cases)
        EXPECT_EQ (tip (c.at, c.area), c.expected) << c.name;

    const juce::String longTip = "Splice Phasor Scope: Real-time dual-head tape crossfading. Head A (Cyan) and Head B "
                                 "(Violet) alternate in anti-phase to eliminate splice clicks.";
    const auto wrapped = lookAndFeel.getTooltipBounds (longTip, { 100, 100 }, parent);
    // A long text wraps, giving a width between 356 and 380.
    EXPECT_GE (wrapped.getWidth(), 356) << "wraps near 356 plus padding";
    EXPECT_LE (wrapped.getWidth(), 380);
    // Taking h - 18 as one line's height, two lines plus the same padding would be 2 (h - 18) +
    // 18; the test allows 2 pixels less.
    EXPECT_GT (wrapped.getHeight(), 2 * (h - 18) + 18 - 2) << "at least two lines";
}

TEST (TalvenorTooltip, DrawsARoundedVioletFrame)
{
    Editor::TalvenorLookAndFeel lookAndFeel;
    juce::Image image (juce::Image::ARGB, 200, 40, true);
    {
        juce::Graphics g (image);
        lookAndFeel.drawTooltip (g, "Hi", 200, 40);
    }

    // Fill just inside the corner, outline on the top edge at mid-width, and a corner pixel left
    // mostly transparent.
    EXPECT_TRUE (pixelNear (image, 5, 3, 0xff0e0918)) << "fill";
    EXPECT_TRUE (pixelNear (image, 100, 0, 0xff7c3aed)) << "outline";
    EXPECT_LT (image.getPixelAt (0, 0).getAlpha(), 128) << "rounded corner";
}

TEST (TalvenorLookAndFeel, FontsIgnoreWhatTheControlHolds)
{
    Editor::TalvenorLookAndFeel lookAndFeel;
    juce::Label label;
    // The label holds a 20-point mono font and the box is 60 high, yet both fonts come back as
    // 12.5-high bold default sans.
    label.setFont (monoFont (20.0f));
    juce::ComboBox box;
    box.setSize (100, 60);

    for (const auto& font : { lookAndFeel.getLabelFont (label), lookAndFeel.getComboBoxFont (box) })
    {
        EXPECT_EQ (font.getTypefaceName(), juce::Font::getDefaultSansSerifFontName());
        EXPECT_FLOAT_EQ (font.getHeight(), 12.5f);
        EXPECT_TRUE (font.isBold());
    }

    const auto menuFont = lookAndFeel.getPopupMenuFont();
    EXPECT_FLOAT_EQ (menuFont.getHeight(), 13.0f);
    EXPECT_FALSE (menuFont.isBold());
}

TEST (TalvenorRotary, TinyAreasDrawNothingOutsideThemselves)
{
    HoverLookAndFeel lookAndFeel;
    juce::Slider slider (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
    // A -1..1 range makes the arcs bipolar, with the value 0.7 passed to drawRotarySlider below.
    slider.setRange (-1.0, 1.0);

    const std::vector<std::vector<const char*>> styles { {},
                                                         { sliderKeys::hasHalo },
                                                         { sliderKeys::isHaloRing },
                                                         { sliderKeys::isConcentricMiddle },
                                                         { sliderKeys::isConcentricInner } };

    for (const auto hovered : { false, true })
    {
        lookAndFeel.hovered = [hovered] (const juce::Slider&) { return hovered; };

        for (const auto& keys : styles)
        {
            slider.getProperties().clear();
            // Every style is drawn with a full band at haloVal 100, where the halo reaches widest.
            slider.getProperties().set (sliderKeys::haloVal, 100.0);
            for (const auto* key : keys)
                slider.getProperties().set (key, true);

            // Sides run from 0 up to 22, each as a square and as a thin strip 30 long in either
            // direction.
            for (const auto side : { 0, 1, 3, 6, 10, 21, 22 })
            {
                for (const auto& [w, h] : { std::pair { side, side }, std::pair { side, 30 }, std::pair { 30, side } })
                {
                    SCOPED_TRACE (juce::String (keys.empty() ? "standard" : keys.front()) + " " + juce::String (w)
                                  + " x " + juce::String (h) + (hovered ? " hovered" : ""));

                    juce::Image image (juce::Image::ARGB, 60, 60, true);
                    {
                        juce::Graphics g (image);
                        // The area starts at (12, 12) in a 60 x 60 image, so spill on any side
                        // lands on pixels that can be checked.
                        lookAndFeel.drawRotarySlider (g, 12, 12, w, h, 0.7f, startAngle, endAngle, slider);
                    }

                    // The halo ring's hovered thumb may reach 1.5 pixels past the area.
                    const auto allowed = juce::Rectangle<int> (12, 12, w, h).expanded (3);
                    for (int y = 0; y < 60; ++y)
                        for (int x = 0; x < 60; ++x)
                        {
                            if (! allowed.contains (x, y))
                            {
                                // ASSERT ends the whole test at the first stray pixel, so one
                                // failure is not repeated across every pixel.
                                ASSERT_EQ (image.getPixelAt (x, y).getAlpha(), 0) << "at (" << x << ", " << y << ")";
                            }
                        }
                }
            }
        }
    }
}
} // namespace
