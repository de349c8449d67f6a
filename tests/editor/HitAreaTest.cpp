// Sliders stacked on one square each take the presses that land on what they draw: a
// press on the middle or either edge of a ring's stroke reaches that ring, at any size
// and at any display scale.

#include "EditorTestSupport.h"

#include "editor/DialGeometry.h"
#include "engine/ParameterIds.h"

#include <memory>

namespace
{
using namespace orrelin;
using namespace orrelin::test;

// A stroke the look-and-feel draws: its radius, its widest thickness (when hovered) and
// the slider that must take the presses on it.
struct Stroke
{
    const char* name;
    float radius, thickness;
    juce::Component* owner;
};

// Holds a control under a scale transform, as a display scale puts it under the mouse.
struct Stage : juce::Component
{
    Stage (juce::Component& control, float scale)
    {
        addAndMakeVisible (control);
        control.setTransform (juce::AffineTransform::scale (scale));
        setSize (2000, 2000);
        setVisible (true);
    }
};

// Presses on the inner edge, the middle and the outer edge of each stroke, at angles
// spread over the slider's sweep, given in the control's own coordinates.
void expectPressesReachTheirStrokes (juce::Component& control, juce::Point<float> centre, const juce::Slider& swept,
                                     std::initializer_list<Stroke> strokes)
{
    const auto sweep = swept.getRotaryParameters();
    for (const float scale : { 1.0f, 2.0f })
    {
        Stage stage (control, scale);
        for (const auto& stroke : strokes)
            for (const float across : { -0.5f, 0.0f, 0.5f })
                for (int step = 0; step <= 8; ++step)
                {
                    const auto angle = juce::jmap ((float) step / 8.0f, sweep.startAngleRadians, sweep.endAngleRadians);
                    const auto radius = stroke.radius + across * stroke.thickness;
                    const auto local = centre.getPointOnCircumference (radius, angle);
                    auto* hit = stage.getComponentAt (local.transformedBy (control.getTransform()));
                    const bool reached = hit == stroke.owner || (hit != nullptr && stroke.owner->isParentOf (hit));
                    EXPECT_TRUE (reached) << stroke.name << " at radius " << radius << ", angle " << angle << ", scale "
                                          << scale << ", size " << control.getWidth() << " x " << control.getHeight();
                }
        stage.removeChildComponent (&control);
    }
    control.setTransform ({});
}

TEST (HitAreas, AKnobsValueArcAndItsHaloRingTakeThePressesOnTheirStrokes)
{
    ParameterHost host;
    Editor::TalvenorLookAndFeel lookAndFeel;

    // Sizes the editor gives its knobs with a halo, from the smallest to the largest.
    for (const auto size : { juce::Point<int> (78, 130), juce::Point<int> (80, 105), juce::Point<int> (104, 138),
                             juce::Point<int> (124, 103), juce::Point<int> (141, 145), juce::Point<int> (168, 138) })
    {
        Editor::KnobWithHalo knob (host.state(), ids::delay1Ms, "DELAY 1 + HALO", ids::delay1Rand,
                                   juce::Colour (0xff9333ea), "", "");
        knob.setLookAndFeel (&lookAndFeel);
        knob.setSize (size.x, size.y);

        const int knobHeight = size.y - 20 - 17 - 18;
        const auto half = dialGeometry::halfOf (size.x, knobHeight);
        const juce::Point<float> centre ((float) size.x / 2.0f, 20.0f + (float) knobHeight / 2.0f);

        expectPressesReachTheirStrokes (
            knob, centre, knob.slider,
            { { "value arc", dialGeometry::knobArcRadius (half, true), 4.2f, &knob.slider },
              { "halo ring", dialGeometry::haloRingRadius (half), 3.8f, &knob.haloSlider } });
        knob.setLookAndFeel (nullptr);
    }
}

TEST (HitAreas, ThePitchRingsTakeThePressesOnTheirStrokes)
{
    ParameterHost host;
    Editor::TalvenorLookAndFeel lookAndFeel;

    // The pitch control's sizes from the smallest editor to the largest.
    for (const auto size : { juce::Point<int> (170, 212), juce::Point<int> (170, 250), juce::Point<int> (213, 250),
                             juce::Point<int> (321, 250) })
    {
        Editor::ConcentricPitchComponent pitch (host.state());
        pitch.setLookAndFeel (&lookAndFeel);
        pitch.setSize (size.x, size.y);

        const auto square = pitch.ratioRing.getBounds();
        const auto half = dialGeometry::halfOf (square.getWidth(), square.getHeight());
        const auto centre = square.toFloat().getCentre();
        const auto detune = dialGeometry::detuneKnobRadius (half);

        expectPressesReachTheirStrokes (
            pitch, centre, pitch.ratioRing,
            { { "detune knob's rim", detune, 2.0f, &pitch.detuneKnob },
              { "ratio ring's body", detune + 6.0f, 2.0f, &pitch.ratioRing },
              { "ratio arc", dialGeometry::ratioRingRadius (half), 4.8f, &pitch.ratioRing },
              { "halo ring", dialGeometry::haloRingRadius (half), 3.8f, &pitch.haloRing } });
        pitch.setLookAndFeel (nullptr);
    }
}
} // namespace
