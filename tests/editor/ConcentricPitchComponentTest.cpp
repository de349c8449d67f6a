/*
 * Tests the pitch control of three stacked rings sharing one square. They check which ring a press
 * at a given point lands on, that sizes too small for rings take no press and still paint, how the
 * readouts are formatted, and that host parameter changes reach the labels and the inner knob.
 * PitchStage builds each control on its ParameterHost base's parameter state.
 */
#include "EditorTestSupport.h"

#include "engine/ParameterIds.h"

namespace
{
using namespace orrelin;
using namespace orrelin::test;

struct PitchStage : ParameterHost
{
    Editor::TalvenorLookAndFeel lookAndFeel;
    Editor::ConcentricPitchComponent pitch { state() };

    PitchStage (int width, int height)
    {
        pitch.setLookAndFeel (&lookAndFeel);
        pitch.setSize (width, height);
        pitch.setVisible (true); // as a child of the editor it would be
    }

    // Any hit other than a ring, such as the control itself, a label or nothing at all, becomes
    // nullptr, so every press outside the rings compares equal to nullptr.
    const juce::Component* targetAt (int x, int y)
    {
        auto* hit = pitch.getComponentAt (x, y);
        for (const juce::Component* ring : { &pitch.haloRing, &pitch.ratioRing, &pitch.detuneKnob })
            if (hit == ring)
                return ring;
        return nullptr;
    }
};

// 108 x 168: title 22, readouts 20 and 18 at the bottom, leaving a 100-pixel square S at
// (4, 26). Its centre is (54, 76); 0.20 S = 20 and 0.52 S = 52 are reached exactly by the
// right triangles (12, 16, 20) and (48, 20, 52).
TEST (ConcentricPitch, EachPressLandsOnOneRingAtMost)
{
    // The square sits 4 pixels inside each side: 108 - 8 = 100 wide, 168 - 22 - 38 - 8 = 100 high,
    // starting at y = 22 + 4 = 26.
    PitchStage stage (108, 168);
    const auto* detune = &stage.pitch.detuneKnob;
    const auto* ratio = &stage.pitch.ratioRing;
    const auto* halo = &stage.pitch.haloRing;

    struct Case
    {
        int dx, dy;
        const juce::Component* expected;
        const char* why;
    };

    // Offsets are from the centre: (24, 33) is sqrt(576 + 1089) ≈ 40.80 away, just past 40.78;
    // (49, 0) is within 52 though on the square's edge; (-50, -50) is about 70.7, outside every
    // ring.
    const Case cases[] {
        { 0, 0, detune, "centre" },
        { 12, 16, detune, "exactly 0.20 S belongs to the detune knob" },
        { 12, 17, ratio, "just past 0.20 S" },
        // The ratio ring reaches halfway between its arc (34.56) and the halo ring (47): 40.78.
        { 24, 32, ratio, "40 from the centre belongs to the ratio ring" },
        { 0, -40, ratio, "40 straight up" },
        { 24, 33, halo, "just past the halfway radius" },
        { 0, -41, halo, "just past the halfway radius straight up" },
        { 48, 20, halo, "exactly 0.52 S belongs to the halo ring" },
        { 48, 21, nullptr, "just past 0.52 S" },
        { 49, 0, halo, "middle of the square's right edge" },
        { -50, -50, nullptr, "corner of the square" },
        { 0, -60, nullptr, "title" },
        { 0, 75, nullptr, "readouts" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (stage.targetAt (54 + c.dx, 76 + c.dy), c.expected) << c.why;
}

TEST (ConcentricPitch, TooSmallForRingsTakesNoPress)
{
    // 68 high leaves nothing after title, readouts and margins; 8 wide nothing after the margins.
    for (const auto& [width, height] : { std::pair { 108, 68 }, std::pair { 8, 300 }, std::pair { 0, 0 }, std::pair { 30, 20 } })
    {
        SCOPED_TRACE (juce::String (width) + " x " + juce::String (height));
        PitchStage stage (width, height);

        // The scan runs two pixels past every edge, so a ring laid out outside the bounds would be
        // caught as well.
        for (int y = -2; y < height + 2; ++y)
            for (int x = -2; x < width + 2; ++x)
                ASSERT_EQ (stage.targetAt (x, y), nullptr) << "at (" << x << ", " << y << ")";

        // The image is larger than every size tried, so painting each size with no room for rings
        // is exercised in full.
        juce::Image image (juce::Image::ARGB, 110, 310, true);
        juce::Graphics g (image);
        stage.pitch.paintEntireComponent (g, true);
    }
}

TEST (ConcentricPitch, ReadoutsShowRatioSemitonesDetuneAndHaloCents)
{
    using Pitch = Editor::ConcentricPitchComponent;

    // Unsnapped, the semitones are 12 log2(ratio) to two places: 1.5 gives 7.0196, shown as +7.02.
    const std::pair<float, const char*> ratios[] {
        { 1.0f, "RATIO: 1.000 (+0.00 st)" },
        { 2.0f, "RATIO: 2.000 (+12.00 st)" },
        { 0.5f, "RATIO: 0.500 (-12.00 st)" },
        { 1.5f, "RATIO: 1.500 (+7.02 st)" },
        { 0.2f, "RATIO: 0.200 (-24.00 st)" },
    };
    for (const auto& [ratio, text] : ratios)
        EXPECT_EQ (Pitch::ratioReadoutText (ratio, false), text);

    // Snapped, the readout shows the ratio and the whole semitones the shifter plays.
    const std::pair<float, const char*> snapped[] {
        { 1.152f, "RATIO: 1.122 (+2 st)" },
        { 1.0f, "RATIO: 1.000 (+0 st)" },
        { 0.99f, "RATIO: 1.000 (+0 st)" },
        { 0.7f, "RATIO: 0.707 (-6 st)" },
        { 2.0f, "RATIO: 2.000 (+12 st)" },
        { 0.5f, "RATIO: 0.500 (-12 st)" },
    };
    // Snapping rounds the semitones and shows the ratio they play: 1.152 is 2.45 st, rounded to 2,
    // and 2^(2/12) ≈ 1.1225 shows as 1.122; 0.7 is about -6.17 st, giving 0.707.
    for (const auto& [ratio, text] : snapped)
        EXPECT_EQ (Pitch::ratioReadoutText (ratio, true), text);

    struct DetuneCase
    {
        float cents, haloPercent;
        const char* text;
    };
    // In these cases the halo readout is a quarter cent per percent: 100 gives 25.0 ct and 42
    // gives 10.5 ct.
    const DetuneCase detunes[] {
        { 0.0f, 0.0f, "DETUNE: +0.0 ct | HALO: +0.0 ct" },
        { 9.0f, 100.0f, "DETUNE: +9.0 ct | HALO: +25.0 ct" },
        { -12.3f, -100.0f, "DETUNE: -12.3 ct | HALO: -25.0 ct" },
        { 50.0f, 42.0f, "DETUNE: +50.0 ct | HALO: +10.5 ct" },
    };
    for (const auto& c : detunes)
        EXPECT_EQ (Pitch::detuneReadoutText (c.cents, c.haloPercent), c.text);
}

TEST (ConcentricPitch, HostChangesReachReadoutsAndTheInnerHalo)
{
    PitchStage stage (213, 250);
    auto& pitch = stage.pitch;

    EXPECT_EQ (pitch.ratioLabel.getText(), "RATIO: 1.000 (+0.00 st)");
    EXPECT_EQ (pitch.detuneLabel.getText(), "DETUNE: +9.0 ct | HALO: +0.0 ct");
    EXPECT_EQ (pitch.detuneKnob.getProperties()[sliderKeys::haloParamId].toString(), "pitch_rand");
    EXPECT_DOUBLE_EQ ((double) pitch.detuneKnob.getProperties()[sliderKeys::haloVal], 0.0);

    stage.setFromHost (ids::pitchRatio, 2.0f);
    EXPECT_EQ (pitch.ratioLabel.getText(), "RATIO: 2.000 (+12.00 st)");

    // Switching snap on by itself rewrites the label, so the label follows the snap parameter as
    // well as the ratio.
    stage.setFromHost (ids::pitchRatio, 1.152f);
    EXPECT_EQ (pitch.ratioLabel.getText(), "RATIO: 1.152 (+2.45 st)");
    stage.setFromHost (ids::semitoneSnap, 1.0f);
    EXPECT_EQ (pitch.ratioLabel.getText(), "RATIO: 1.122 (+2 st)") << "snap switched on by the host";
    stage.setFromHost (ids::semitoneSnap, 0.0f);
    stage.setFromHost (ids::pitchRatio, 2.0f);

    stage.setFromHost (ids::fineDetune, -12.3f);
    EXPECT_EQ (pitch.detuneLabel.getText(), "DETUNE: -12.3 ct | HALO: +0.0 ct");

    // This picture is taken before the halo changes, so the comparison below shows that the halo
    // alone alters the knob's drawing.
    const auto before = paintComponent (pitch.detuneKnob);
    stage.setFromHost (ids::pitchRand, 100.0f);
    EXPECT_EQ (pitch.detuneLabel.getText(), "DETUNE: -12.3 ct | HALO: +25.0 ct");
    EXPECT_DOUBLE_EQ ((double) pitch.detuneKnob.getProperties()[sliderKeys::haloVal], 100.0);
    EXPECT_FLOAT_EQ ((float) pitch.detuneKnob.getValue(), -12.3f) << "the detune itself is unchanged";
    EXPECT_FALSE (imagesEqual (paintComponent (pitch.detuneKnob), before)) << "the inner knob shows the band";
}

TEST (ConcentricPitch, RingsCarryTheirStyleKeysAndShareOneSquare)
{
    PitchStage stage (213, 250);
    auto& pitch = stage.pitch;

    EXPECT_TRUE (pitch.haloRing.getProperties().contains (sliderKeys::isHaloRing));
    EXPECT_TRUE (pitch.ratioRing.getProperties().contains (sliderKeys::isConcentricMiddle));
    EXPECT_TRUE (pitch.detuneKnob.getProperties().contains (sliderKeys::isConcentricInner));
    EXPECT_TRUE (pitch.haloRing.getTooltip().contains (juce::CharPointer_UTF8 ("(up to \xc2\xb1" "5 cents)")));

    // 213 x 250: 22 title, 38 of readouts; the square is min(205, 182) = 182, centred.
    const juce::Rectangle<int> square (15, 26, 182, 182);
    // 205 is 213 less both margins, and 182 is 250 less title, readouts and margins; centred
    // across, (213 - 182) / 2 = 15.5 becomes x = 15.
    for (const auto* ring : { &pitch.haloRing, &pitch.ratioRing, &pitch.detuneKnob })
        EXPECT_EQ (ring->getBounds(), square);

    // All three rings share one set of bounds, so only the z-order decides which one
    // getComponentAt tries first.
    EXPECT_EQ (pitch.getIndexOfChildComponent (&pitch.detuneKnob), pitch.getNumChildComponents() - 1)
        << "the inner knob is asked first";
}
} // namespace
