/*
 * Tests the control that stacks a knob's slider in front of a halo ring's slider. It checks which
 * of the two a press reaches at each point, how a knob made without a halo id hides its ring and
 * takes its whole rectangle, and that very small sizes take no press on the ring and still paint.
 * It also checks how the halo readout rounds, and how host changes to the halo parameter rewrite
 * the ring, the readout, the slider's properties and the knob's picture. KnobStage builds each
 * control on the host's state with one look-and-feel and answers which slider lies under a point.
 */
#include "EditorTestSupport.h"

#include "engine/ParameterIds.h"

#include <memory>

namespace
{
using namespace orrelin;
using namespace orrelin::test;

// What a press reaches; none covers the caption, the readout and the empty corners.
enum class Target
{
    knob,
    ring,
    none
};

const char* targetName (Target target)
{
    // Used only in failure messages.
    return target == Target::knob ? "knob" : target == Target::ring ? "ring" : "none";
}

// As a ParameterHost, the stage provides the state the knob binds to and setFromHost for host
// changes.
struct KnobStage : ParameterHost
{
    // Declared before knob, so the knob is destroyed first, while the look-and-feel it was given
    // still exists.
    Editor::TalvenorLookAndFeel lookAndFeel;
    std::unique_ptr<Editor::KnobWithHalo> knob;

    // Each call replaces any earlier knob; an empty halo id gives a plain knob, as the second test
    // shows.
    void make (const char* paramId, const char* haloParamId, int width, int height)
    {
        knob = std::make_unique<Editor::KnobWithHalo> (state(), paramId, "DRIVE + HALO", haloParamId,
                                                       juce::Colour (0xff9333ea), "", "");
        knob->setLookAndFeel (&lookAndFeel);
        knob->setSize (width, height);
        knob->setVisible (true); // as a child of the editor it would be
    }

    // Which slider a press at this point of the control reaches.
    Target targetAt (int x, int y) const
    {
        // The knob asks its children front to back; the last test checks that the slider sits in
        // front of the ring.
        auto* hit = knob->getComponentAt (x, y);
        // A child of the slider, such as its value box, counts as the knob.
        if (hit == &knob->slider || knob->slider.isParentOf (hit))
            return Target::knob;
        if (hit == &knob->haloSlider)
            return Target::ring;
        return Target::none;
    }
};

// An 80 x 105 knob with a halo: caption 20, slider (0, 20, 80, 68) with its 18-pixel value
// box, halo readout 17 at the bottom. The knob area is 80 x 50 at y = 20, so in the control's
// coordinates the centre is (40, 45) and R = 25: the disc reaches 18.25, the ring 31.
TEST (KnobWithHalo, PressesReachTheDiscTheRingOrTheValueRow)
{
    KnobStage stage;
    stage.make (ids::drive, ids::driveRand, 80, 105);

    struct Case
    {
        int x, y;
        Target expected;
        const char* why;
    };

    // Offsets are from the centre (40, 45): (48, 61) is (8, 16), about 17.9, inside 18.25; (52,
    // 60) is (12, 15), about 19.2, past it. The knob area covers rows 20 to 69 and the value box
    // rows 70 to 87; the corner (0, 20) is about 47 from the centre, past the ring's 31.
    const Case cases[] {
        { 40, 45, Target::knob, "centre" },
        // The knob reaches halfway between its value arc (14.5) and the halo ring (22): 18.25.
        { 58, 45, Target::knob, "18 from the centre belongs to the knob" },
        { 48, 61, Target::knob, "17.9 on a diagonal (8, 16)" },
        { 59, 45, Target::ring, "just past the halfway radius" },
        { 52, 60, Target::ring, "just past it on a diagonal (12, 15)" },
        { 71, 45, Target::ring, "exactly R + 6 belongs to the ring" },
        { 72, 45, Target::none, "just past R + 6" },
        { 40, 21, Target::ring, "top of the ring, inside the knob area" },
        { 40, 69, Target::ring, "last knob-area row" },
        { 40, 70, Target::knob, "first value-box row" },
        { 0, 75, Target::knob, "value-box row at the left edge, far outside the disc" },
        { 79, 87, Target::knob, "last pixel of the slider" },
        { 0, 20, Target::none, "corner of the knob area" },
        { 40, 95, Target::none, "halo readout" },
        { 40, 5, Target::none, "caption" },
    };

    // The target is worked out again only for the failure message.
    for (const auto& c : cases)
        EXPECT_EQ (stage.targetAt (c.x, c.y), c.expected)
            << c.why << " at (" << c.x << ", " << c.y << "): got " << targetName (stage.targetAt (c.x, c.y));
}

TEST (KnobWithHalo, PlainKnobHasNoHaloAndTakesItsWholeRectangle)
{
    KnobStage stage;
    // An empty halo id makes a plain knob.
    stage.make (ids::inputTrimDb, "", 80, 105);
    auto& knob = *stage.knob;

    for (const auto* key : { sliderKeys::hasHalo, sliderKeys::haloParamId, sliderKeys::haloVal })
        EXPECT_FALSE (knob.slider.getProperties().contains (key)) << key;

    EXPECT_FALSE (knob.haloSlider.isVisible());
    EXPECT_FALSE (knob.haloLabel.isVisible());
    // Without a readout the slider runs from under the 20-pixel caption to the bottom: 105 - 20 =
    // 85.
    EXPECT_EQ (knob.slider.getBounds(), juce::Rectangle<int> (0, 20, 80, 85));

    stage.setFromHost (ids::driveRand, 40.0f);
    // A host change to drive randomness leaves the hidden ring at 0.
    EXPECT_EQ (knob.haloSlider.getValue(), 0.0) << "the idle ring is bound to nothing";

    // All four corners reach the knob, whereas on the halo knob a corner of the knob area reaches
    // nothing.
    for (const auto& [x, y] : { std::pair { 0, 20 }, std::pair { 79, 20 }, std::pair { 0, 104 }, std::pair { 79, 104 } })
        EXPECT_EQ (stage.targetAt (x, y), Target::knob) << "corner (" << x << ", " << y << ")";
}

TEST (KnobWithHalo, TooSmallToHoldAKnobTakesNoPressOnTheRing)
{
    struct Case
    {
        int width, height;
        bool knobTakesSome;
    };

    // Under 20 high the caption takes it all; up to 55 high the ring's area k is 0.
    const Case cases[] { { 80, 15, false }, { 80, 20, false }, { 80, 37, false }, { 80, 55, true }, { 0, 0, false }, { 3, 200, true } };

    // The caption, readout and value box take 20 + 17 + 18 = 55 pixels; a 0 x 0 control takes
    // nothing, while 3 x 200 still gives the knob some pixels.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.width) + " x " + juce::String (c.height));
        KnobStage stage;
        stage.make (ids::drive, ids::driveRand, c.width, c.height);

        bool knobTookSome = false;
        // Also scans a two-pixel margin outside the control.
        for (int y = -2; y < c.height + 2; ++y)
        {
            for (int x = -2; x < c.width + 2; ++x)
            {
                const auto target = stage.targetAt (x, y);
                knobTookSome = knobTookSome || target == Target::knob;
                if (c.height <= 55)
                {
                    ASSERT_NE (target, Target::ring) << "at (" << x << ", " << y << ")";
                }
            }
        }
        EXPECT_EQ (knobTookSome, c.knobTakesSome);

        // Painting such a control is harmless too.
        juce::Image image (juce::Image::ARGB, 100, 210, true);
        juce::Graphics g (image);
        stage.knob->paintEntireComponent (g, true);
    }
}

TEST (KnobWithHalo, ReadoutRoundsHalvesAwayFromZero)
{
    struct Case
    {
        float value;
        const char* text;
    };

    // Halves round away from zero: 0.5 gives +1, -0.5 gives -1, -1.5 gives -2, 2.5 gives +3 and
    // 99.5 gives +100; anything that rounds to zero shows +0.
    const Case cases[] {
        { 0.0f, "HALO: +0%" },     { 0.49f, "HALO: +0%" },    { -0.49f, "HALO: +0%" },    { 0.5f, "HALO: +1%" },
        { -0.5f, "HALO: -1%" },    { -1.5f, "HALO: -2%" },    { 2.5f, "HALO: +3%" },      { 35.0f, "HALO: +35%" },
        { 99.5f, "HALO: +100%" },  { -100.0f, "HALO: -100%" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (Editor::KnobWithHalo::haloReadoutText (c.value), c.text) << c.value;
}

TEST (KnobWithHalo, HostChangesToTheHaloRewriteValueReadoutAndPicture)
{
    KnobStage stage;
    // Set before the knob exists, so the first readout comes from the stored value rather than
    // from a change.
    stage.setFromHost (ids::driveRand, 20.0f);
    stage.make (ids::drive, ids::driveRand, 120, 150);
    auto& knob = *stage.knob;

    EXPECT_EQ (knob.haloLabel.getText(), "HALO: +20%") << "the stored amount shows from the start";
    EXPECT_DOUBLE_EQ ((double) knob.slider.getProperties()[sliderKeys::haloVal], 20.0);
    EXPECT_EQ (knob.slider.getProperties()[sliderKeys::haloParamId].toString(), "drive_rand");
    EXPECT_TRUE (knob.slider.getProperties().contains (sliderKeys::hasHalo));
    EXPECT_TRUE (knob.haloSlider.getProperties().contains (sliderKeys::isHaloRing));

    stage.setFromHost (ids::driveRand, -0.5f);
    EXPECT_DOUBLE_EQ (knob.haloSlider.getValue(), -0.5);
    EXPECT_DOUBLE_EQ ((double) knob.slider.getProperties()[sliderKeys::haloVal], -0.5) << "the exact value is kept";
    EXPECT_EQ (knob.haloLabel.getText(), "HALO: -1%");
    // The knob's picture at -0.5 is kept to compare with the picture after the change to 35.
    const auto knobWithoutBand = paintComponent (knob.slider);

    stage.setFromHost (ids::driveRand, 35.0f);
    EXPECT_EQ (knob.haloLabel.getText(), "HALO: +35%");
    EXPECT_DOUBLE_EQ ((double) knob.slider.getProperties()[sliderKeys::haloVal], 35.0);
    EXPECT_FALSE (imagesEqual (paintComponent (knob.slider), knobWithoutBand)) << "the band appears on the knob";
}

TEST (KnobWithHalo, RingCoversTheKnobAreaBehindTheKnob)
{
    KnobStage stage;
    stage.make (ids::drive, ids::driveRand, 120, 145);
    auto& knob = *stage.knob;

    // 145 high: caption 20 and readout 17 leave the slider 108, of which 18 is the value box.
    EXPECT_EQ (knob.slider.getBounds(), juce::Rectangle<int> (0, 20, 120, 108));
    // The ring covers the knob area only, 108 less the 18-pixel value box, so a press on the value
    // box can never fall through to the ring.
    EXPECT_EQ (knob.haloSlider.getBounds(), juce::Rectangle<int> (0, 20, 120, 90));
    EXPECT_TRUE (knob.slider.isTextBoxEditable());

    // Front to back: the knob is asked first, then the ring.
    EXPECT_EQ (knob.getIndexOfChildComponent (&knob.slider), knob.getNumChildComponents() - 1);
    EXPECT_LT (knob.getIndexOfChildComponent (&knob.haloSlider), knob.getIndexOfChildComponent (&knob.slider));
}
} // namespace
