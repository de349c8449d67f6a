/*
 * Builds one sheet of the editor's custom controls in several states and checks that chosen pairs
 * of states paint differently. PictureHost supplies the parameter state and three look-and-feels
 * that differ only in what they report as hovered. Each control is given one of them and a size
 * with place, then painted into a tile by Sheet::add, which lays tiles out in rows under section
 * titles. Pairs of tiles that must differ are gathered while drawing and compared at the end. If
 * the environment variable names a path, the finished sheet is also written there as a PNG.
 */
#include "EditorTestSupport.h"

#include "editor/Fonts.h"
#include "engine/ParameterIds.h"

#include <memory>
#include <vector>

// Renders every control in its states onto one sheet. Set ORRELIN_CONTROLS_PNG to a file
// path to have the sheet written there as a PNG (docs/controls.png is made this way).

namespace
{
using namespace orrelin;
using namespace orrelin::test;

// Fixed 1180 x 1090 canvas. add never wraps to a new row; only section starts one, so each
// section's tiles must fit the sheet's width.
class Sheet
{
public:
    // g is built on image, which works because members are initialised in declaration order and
    // image is declared first.
    Sheet() : image (juce::Image::ARGB, 1180, 1090, true), g (image)
    {
        g.fillAll (juce::Colour (0xff0c0914));
    }

    void section (const juce::String& title)
    {
        // Drops below the previous row by its tallest tile plus 24 pixels. The first section has
        // rowHeight 0, so it starts at y = 8. After a row of 145-high knobs, rowHeight is 175 and
        // y moves down 199.
        y += rowHeight + (rowHeight > 0 ? 24 : 8);
        x = 12;
        rowHeight = 0;
        g.setColour (juce::Colour (0xffa78bfa));
        g.setFont (sansFont (15.0f, juce::Font::bold));
        g.drawText (title, 12, y, 800, 20, juce::Justification::centredLeft);
        y += 24;
    }

    // Paints the component as a tile with a caption under it and returns the tile.
    juce::Image add (juce::Component& component, const juce::String& caption)
    {
        // The tile is painted once, drawn and returned, so later comparisons use exactly the
        // pixels on the sheet.
        auto tile = paintComponent (component);
        g.drawImageAt (tile, x, y);

        g.setColour (juce::Colour (0xff9ca3af));
        g.setFont (sansFont (11.0f));
        g.drawFittedText (caption, x, y + component.getHeight() + 2, std::max (component.getWidth(), 120), 28,
                          juce::Justification::centredTop, 2);

        // Narrow controls still take at least 120 pixels plus a 16-pixel gap: the 24-pixel button
        // advances x by 136, so captions don't collide.
        x += std::max (component.getWidth(), 120) + 16;
        // 30 covers the 2-pixel gap and the 28-pixel caption box.
        rowHeight = std::max (rowHeight, component.getHeight() + 30);
        return tile;
    }

    const juce::Image& getImage() const { return image; }

private:
    juce::Image image;
    juce::Graphics g;
    int x = 12, y = 0, rowHeight = 0;
};

// idle leaves the hover test as it is, hoverAll reports every slider hovered, and hoverRingOnly
// reports only sliders whose properties carry sliderKeys::isHaloRing.
struct PictureHost : ParameterHost
{
    HoverLookAndFeel idle, hoverAll, hoverRingOnly;

    PictureHost()
    {
        for (auto* lookAndFeel : { &idle, &hoverAll, &hoverRingOnly })
            lookAndFeel->setHaloSpeed (0.0f); // the wander dot at rest, so the sheet is reproducible

        hoverAll.hovered = [] (const juce::Slider&) { return true; };
        hoverRingOnly.hovered = [] (const juce::Slider& s) { return s.getProperties().contains (sliderKeys::isHaloRing); };
    }

    // Re-assigning the look-and-feel and size lets one component instance be shown in several
    // states; holder must be non-null.
    template <typename ComponentType>
    ComponentType& place (std::unique_ptr<ComponentType>& holder, HoverLookAndFeel& lookAndFeel, int width, int height)
    {
        holder->setLookAndFeel (&lookAndFeel);
        holder->setSize (width, height);
        return *holder;
    }
};

std::unique_ptr<Editor::KnobWithHalo> makeKnob (PictureHost& host, const char* id, const char* caption,
                                                const char* haloId, juce::uint32 accent)
{
    return std::make_unique<Editor::KnobWithHalo> (host.state(), id, caption, haloId, juce::Colour (accent), "", "");
}

// Values are set through the host before each knob is made or repainted, so every tile shows the
// state set just before it.
TEST (ControlsPicture, EveryStateLooksDifferent)
{
    PictureHost host;
    Sheet sheet;
    std::vector<std::pair<juce::Image, juce::Image>> mustDiffer;

    sheet.section ("KnobWithHalo");
    host.setFromHost (ids::inputTrimDb, 6.0f);
    host.setFromHost (ids::drive, 40.0f);
    {
        auto plain = makeKnob (host, ids::inputTrimDb, "INPUT TRIM", "", 0xff9333ea);
        // The same knob is painted with idle and then hoverAll, so the pair differs only in hover.
        const auto idle = sheet.add (host.place (plain, host.idle, 130, 130), "plain, bipolar +6 dB");
        const auto hovered = sheet.add (host.place (plain, host.hoverAll, 130, 130), "plain, hovered");
        mustDiffer.emplace_back (idle, hovered);

        auto knob = makeKnob (host, ids::drive, "DRIVE + HALO", ids::driveRand, 0xff9333ea);
        // The halo parameter changes between two paints of one knob, with the same look-and-feel.
        host.setFromHost (ids::driveRand, 0.0f);
        const auto noHalo = sheet.add (host.place (knob, host.idle, 130, 145), "halo 0 %");
        host.setFromHost (ids::driveRand, 60.0f);
        const auto withHalo = sheet.add (host.place (knob, host.idle, 130, 145), "halo +60 %");
        mustDiffer.emplace_back (noHalo, withHalo);
        mustDiffer.emplace_back (withHalo, sheet.add (host.place (knob, host.hoverAll, 130, 145), "halo +60 %, hovered"));
        mustDiffer.emplace_back (withHalo, sheet.add (host.place (knob, host.hoverRingOnly, 130, 145), "halo +60 %, ring hovered"));

        // Both values are set before this knob is constructed.
        host.setFromHost (ids::feedback, 110.0f);
        host.setFromHost (ids::feedbackRand, -100.0f);
        auto feedback = makeKnob (host, ids::feedback, "FEEDBACK (120%)", ids::feedbackRand, 0xffc2410c);
        sheet.add (host.place (feedback, host.idle, 130, 134), "orange, halo -100 %");

        host.setFromHost (ids::lcDrift, 70.0f);
        auto cyan = makeKnob (host, ids::lcDrift, "LC DRIFT", "", 0xff0891b2);
        sheet.add (host.place (cyan, host.idle, 130, 118), "cyan accent");
    }

    sheet.section ("ConcentricPitchComponent");
    {
        auto pitch = std::make_unique<Editor::ConcentricPitchComponent> (host.state());
        const auto rest = sheet.add (host.place (pitch, host.idle, 213, 250), "defaults");
        host.setFromHost (ids::pitchRatio, 1.5f);
        host.setFromHost (ids::fineDetune, -20.0f);
        host.setFromHost (ids::pitchRand, 70.0f);
        const auto moved = sheet.add (host.place (pitch, host.idle, 213, 250), "ratio 1.5, detune -20, halo +70 %");
        mustDiffer.emplace_back (rest, moved);
        mustDiffer.emplace_back (moved, sheet.add (host.place (pitch, host.hoverAll, 213, 250), "all rings hovered"));
        // Compared with the idle tile moved, not with the hovered tile painted in between, so only
        // harmony mode and the reading differ.
        host.setFromHost (ids::harmonyMode, 1.0f);
        pitch->showHarmonyReading (57, 4.0f);
        mustDiffer.emplace_back (moved, sheet.add (host.place (pitch, host.idle, 213, 250), "harmony on: ratio ring out of play"));
    }

    sheet.section ("CrossFeedbackWidget");
    {
        auto routing = std::make_unique<Editor::CrossFeedbackWidget> (host.state(), ids::fbCrossX);
        host.setFromHost (ids::fbCrossX, 1.0f);
        const auto cross = sheet.add (host.place (routing, host.idle, 212, 160), "cross active");
        host.setFromHost (ids::fbCrossX, 0.0f);
        const auto parallel = sheet.add (host.place (routing, host.idle, 212, 160), "parallel active");
        mustDiffer.emplace_back (cross, parallel);
        // The widget keeps its idle look-and-feel and size from the place call above; only the
        // pointer position changes.
        routing->mouseMove (mouseEventAt (*routing, { 150.0f, 90.0f }));
        mustDiffer.emplace_back (parallel, sheet.add (*routing, "parallel active, cross hovered"));
    }

    sheet.section ("SpliceScopeComponent");
    {
        // The scope reads no parameter; its picture comes only from setHeadState.
        auto scope = std::make_unique<Editor::SpliceScopeComponent>();
        const auto initial = sheet.add (host.place (scope, host.idle, 376, 98), "initial values (W 376, H 98)");
        scope->setHeadState (0.62f, 0.12f, 0.93f, 0.07f, 120.0f, 25.0f);
        const auto wide = sheet.add (*scope, "window 25 ms, head A active");
        scope->setHeadState (0.24f, 0.74f, 0.999f, 0.001f, 33.0f, 0.0f);
        // This tile is shown but not part of any comparison.
        sheet.add (*scope, "window 0 ms: hard steps");
        mustDiffer.emplace_back (initial, wide);
    }

    sheet.section ("Toggle buttons and tooltip");
    {
        juce::ToggleButton on ("SEMITONE SNAP"), off ("CUBIC DAC"), narrow ("HOST SYNC");
        for (auto* button : { &on, &off, &narrow })
            button->setLookAndFeel (&host.idle);
        on.setToggleState (true, juce::dontSendNotification);
        narrow.setToggleState (true, juce::dontSendNotification);

        on.setSize (124, 28);
        off.setSize (124, 28);
        narrow.setSize (24, 28);
        const auto onTile = sheet.add (on, "on");
        const auto offTile = sheet.add (off, "off");
        mustDiffer.emplace_back (onTile, offTile);
        // Sets the highlighted state directly, without a mouse event.
        off.setState (juce::Button::buttonOver);
        mustDiffer.emplace_back (offTile, sheet.add (off, "off, highlighted"));
        sheet.add (narrow, "24 px wide: no text");

        // style must be set before the tile is painted, since paint calls through it.
        struct Tip : juce::Component
        {
            juce::LookAndFeel* style = nullptr;
            void paint (juce::Graphics& g) override
            {
                style->drawTooltip (g, "Feedback: Echo regeneration. Past 100%, the loop enters singing, "
                                             "musical analog self-oscillation.", getWidth(), getHeight());
            }
        } tip;
        tip.style = &host.idle;
        // Bounds are taken from the same text within a 2000 x 2000 area, so the tile is the size
        // the look-and-feel gives this tooltip.
        tip.setBounds (host.idle.getTooltipBounds ("Feedback: Echo regeneration. Past 100%, the loop enters singing, "
                                                   "musical analog self-oscillation.",
                                                   {}, { 0, 0, 2000, 2000 }));
        sheet.add (tip, "tooltip");

        for (auto* button : { &on, &off, &narrow })
            button->setLookAndFeel (nullptr);
    }

    // All comparisons run after painting, so every tile is still on the sheet even if a check
    // fails.
    for (const auto& [a, b] : mustDiffer)
        EXPECT_FALSE (imagesEqual (a, b));

    // An unset or empty variable writes nothing.
    const auto target = juce::SystemStats::getEnvironmentVariable ("ORRELIN_CONTROLS_PNG", {});
    if (target.isNotEmpty())
    {
        juce::File file (target);
        // Deleting the file first matters because juce::FileOutputStream writes at the end of an
        // existing file rather than replacing it.
        file.deleteFile();
        juce::FileOutputStream stream (file);
        ASSERT_TRUE (stream.openedOk()) << target;
        ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (sheet.getImage(), stream));
    }
}
} // namespace
