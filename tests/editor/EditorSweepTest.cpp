// The editor laid out at every size a user can drag it to: every edge of the allowed range
// and a few hundred sizes in between. At each size nothing may collide, leave its section,
// hide a value box, cut a caption or a drop-down's item short or shrink out of sight.

#include "EditorProbe.h"
#include "EditorTestSupport.h"

#include "editor/EditorBackground.h"
#include "editor/EditorLayout.h"
#include "editor/Fonts.h"
#include "engine/ParameterIds.h"

#include <map>
#include <random>

namespace
{
using namespace orrelin;
using namespace orrelin::test;

using Size = juce::Point<int>;

std::vector<Size> sweptSizes()
{
    std::vector<Size> sizes;
    for (int h = 500; h <= 960; ++h)
        sizes.insert (sizes.end(), { { 1020, h }, { 1920, h } });
    for (int w = 1021; w < 1920; ++w)
        sizes.insert (sizes.end(), { { w, 500 }, { w, 960 } });

    std::mt19937 random (14);
    std::uniform_int_distribution<int> width (1021, 1919), height (501, 959);
    for (int i = 0; i < 300; ++i)
        sizes.push_back ({ width (random), height (random) });
    return sizes;
}

// Where each section's controls may go: inside its frame and below its heading bar.
// Section 0 is the title plate.
juce::Rectangle<float> roomOf (int section, int W, int H)
{
    const float w1 = (float) W * 0.17f, w2 = (float) W * 0.31f, w3 = (float) W * 0.22f;
    const float x2 = w1 + 20.0f, x3 = x2 + w2 + 8.0f, x4 = x3 + w3 + 8.0f;
    const float lefts[] { 12.0f, 12.0f, x2, x3, x4 };
    const float widths[] { (float) W - 24.0f, w1, w2, w3, (float) W - x4 - 12.0f };
    if (section == 0)
        return { 12.0f, 10.0f, (float) W - 24.0f, 48.0f };
    return { lefts[section], 97.0f, widths[section], (float) H - 12.0f - 97.0f };
}

// Whether JUCE, fitting the text into the area, had to cut it and add an ellipsis.
bool cutShort (juce::GlyphArrangement& glyphs, const juce::String& text)
{
    int dotsInText = 0, dotsDrawn = 0;
    for (auto c : text)
        dotsInText += c == '.';
    for (int i = 0; i < glyphs.getNumGlyphs(); ++i)
        dotsDrawn += glyphs.getGlyph (i).getCharacter() == '.';
    return dotsDrawn != dotsInText;
}

// Whether the label, showing this text, would have to cut it.
bool textCutShort (juce::Label& label, const juce::String& text)
{
    const auto font = label.getLookAndFeel().getLabelFont (label);
    const auto area = label.getBorderSize().subtractedFrom (label.getLocalBounds()).toFloat();
    juce::GlyphArrangement glyphs;
    glyphs.addFittedText (font, text, area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                          label.getJustificationType(),
                          std::max (1, (int) (area.getHeight() / font.getHeight())), label.getMinimumHorizontalScale());
    return cutShort (glyphs, text);
}

bool labelCutShort (juce::Label& label) { return textCutShort (label, label.getText()); }

// The first item a drop-down would show cut short in its label, or nothing.
juce::String itemCutShort (juce::ComboBox& box)
{
    for (auto* child : box.getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
            for (int index = 0; index < box.getNumItems(); ++index)
                if (textCutShort (*label, box.getItemText (index)))
                    return box.getItemText (index);
    return {};
}

// The toggle buttons fit their text into the room right of their indicator, on one line.
bool toggleTextCutShort (juce::ToggleButton& button)
{
    const auto bw = (float) std::max (button.getWidth() - 4, 0), bh = (float) std::max (button.getHeight() - 4, 0);
    juce::GlyphArrangement glyphs;
    glyphs.addFittedText (sansFont (12.0f, juce::Font::bold), button.getButtonText(), 25.0f,
                          2.0f, (float) (int) (bw - 25.0f), (float) (int) bh, juce::Justification::centredLeft, 1);
    return cutShort (glyphs, button.getButtonText());
}

// The dial a knob's slider draws: half the smaller side of its rotary area, and how far the
// area leaves the dial from the caption above it and from the value box below it.
struct Dial
{
    int half, gap;
};

Dial dialOf (juce::Slider& slider)
{
    const auto area = slider.getLookAndFeel().getSliderLayout (slider).sliderBounds;
    const int half = std::min (area.getWidth() / 2, area.getHeight() / 2);
    return { half, (area.getHeight() - 2 * half) / 2 };
}

float knobBodyRadius (Editor::KnobWithHalo& knob)
{
    const bool withHalo = knob.slider.getProperties().contains (sliderKeys::hasHalo);
    return ((float) dialOf (knob.slider).half - 2.0f - (withHalo ? 8.5f : 3.0f)) * 0.76f;
}

class Faults
{
public:
    void note (const juce::String& fault, Size size)
    {
        auto& sizes = bySize[fault];
        if (sizes.isEmpty() || sizes.getLast() != size)
            sizes.add (size);
    }

    void expectNone() const
    {
        for (const auto& [fault, sizes] : bySize)
        {
            juce::String where;
            for (int i = 0; i < std::min (sizes.size(), 4); ++i)
                where << " " << sizes[i].x << "x" << sizes[i].y;
            ADD_FAILURE() << fault << ": at " << sizes.size() << " sizes, such as" << where;
        }
    }

private:
    std::map<juce::String, juce::Array<Size>> bySize;
};

constexpr int farthestFromCaption = 16; // pixels between a caption or value box and its dial
constexpr float smallestKnobBody = 9.0f;

struct SweptEditor
{
    SweptEditor()
    {
        // The longest readouts the knobs and the pitch control can show.
        for (const auto* id : { ids::driveRand, ids::spliceSpanRand, ids::delay1Rand, ids::delay2Rand, ids::feedbackRand,
                                ids::fbDampRand, ids::pitchRand })
            host.setFromHost (id, -100.0f);
        host.setFromHost (ids::fineDetune, -50.0f);
        host.setFromHost (ids::pitchRatio, 0.5f);
        host.setFromHost (ids::harmonyGlideMs, 250.0f);
    }

    ParameterHost host;
    OrrelinAudioProcessorEditor editor { host.processor };
    EditorProbe probe { editor };
};

void checkPlacement (EditorProbe& probe, Size size, Faults& faults)
{
    const auto placed = probe.placedControls();
    const auto areas = statusAreas (size.x, size.y);
    const std::pair<const char*, juce::Rectangle<int>> painted[] {
        { "SIGNAL lamp", areas.signalLamp.reduced (2) }, { "LIMIT lamp", areas.limitLamp.reduced (2) },
        // The readouts' text boxes run past the window on narrow editors; their short texts never do.
        { "readout window", areas.readouts.reduced (2).getIntersection (roomOf (2, size.x, size.y).toNearestInt()) },
        { "ENVF TRACK", areas.envelopeTracker.reduced (2) },
    };

    for (size_t i = 0; i < placed.size(); ++i)
    {
        const auto bounds = placed[i].control->getBounds();
        if (! placed[i].control->isVisible() || bounds.isEmpty())
            faults.note (juce::String (placed[i].name) + " is not shown", size);
        if (! roomOf (placed[i].section, size.x, size.y).contains (bounds.toFloat()))
            faults.note (juce::String (placed[i].name) + " leaves its section", size);
        for (size_t j = i + 1; j < placed.size(); ++j)
            if (bounds.intersects (placed[j].control->getBounds()))
                faults.note (juce::String (placed[i].name) + " overlaps " + placed[j].name, size);
        for (const auto& [name, area] : painted)
            if (bounds.intersects (area))
                faults.note (juce::String (placed[i].name) + " covers the " + name, size);
    }

    const auto tracker = painted[3].second;
    if (! roomOf (3, size.x, size.y).contains (tracker.toFloat()))
        faults.note ("ENVF TRACK leaves section 3", size);
}

void checkKnob (Editor::KnobWithHalo& knob, const juce::Component& editor, const std::vector<EditorProbe::Placed>& placed,
                Size size, Faults& faults)
{
    const auto name = knob.nameLabel.getText();
    auto* box = knob.slider.valueBox();
    const auto boxArea = editor.getLocalArea (box, box->getLocalBounds());
    if (! knob.getBounds().contains (boxArea) || ! box->isVisible())
        faults.note (name + "'s value box is cut", size);
    for (const auto& other : placed)
        if (other.control != &knob && other.control->getBounds().intersects (boxArea))
            faults.note (name + "'s value box lies under " + other.name, size);

    if (labelCutShort (knob.nameLabel))
        faults.note (name + " caption cut short", size);
    if (knob.haloLabel.isVisible() && labelCutShort (knob.haloLabel))
        faults.note (name + " halo readout cut short", size);

    const auto dial = dialOf (knob.slider);
    if (dial.gap > farthestFromCaption)
        faults.note (name + " caption or value box far from its dial", size);
    if (knobBodyRadius (knob) < smallestKnobBody)
        faults.note (name + " shrinks to a dot", size);
}

void checkPitchAndMonitor (EditorProbe& probe, Size size, Faults& faults)
{
    auto& pitch = probe.pitch();
    for (auto* label : std::initializer_list<juce::Label*> { &pitch.titleLabel, &pitch.ratioLabel, &pitch.detuneLabel })
        if (labelCutShort (*label))
            faults.note ("pitch label \"" + label->getText() + "\" cut short", size);
    if (pitch.ratioRing.getY() - pitch.titleLabel.getBottom() > farthestFromCaption
        || pitch.ratioLabel.getY() - pitch.ratioRing.getBottom() > farthestFromCaption)
        faults.note ("pitch caption or readout far from the rings", size);
    if (pitch.ratioRing.getWidth() < 100)
        faults.note ("pitch rings under 100 px", size);

    // Below 47 pixels the monitor draws no plot at all.
    if (probe.scope().getHeight() < 47)
        faults.note ("splice monitor too low to draw its plot", size);
}

TEST (EditorSweep, EveryAllowedSizeHoldsTogether)
{
    SweptEditor swept;
    auto& editor = swept.editor;
    auto& probe = swept.probe;
    Faults faults;

    for (const auto size : sweptSizes())
    {
        editor.setSize (size.x, size.y);
        ASSERT_EQ (editor.getBounds().getBottomRight(), size);

        const auto placed = probe.placedControls();
        checkPlacement (probe, size, faults);
        for (auto* knob : probe.knobs())
            checkKnob (*knob, editor, placed, size, faults);
        checkPitchAndMonitor (probe, size, faults);

        if (labelCutShort (probe.modLabel()))
            faults.note ("MOD caption cut short", size);
        for (const auto& item : placed)
            if (auto* box = dynamic_cast<juce::ComboBox*> (item.control))
                if (const auto cut = itemCutShort (*box); cut.isNotEmpty())
                    faults.note (juce::String (item.name) + " item \"" + cut + "\" cut short", size);
        if (labelCutShort (*probe.harmonyGlide().valueBox()))
            faults.note ("harmony glide \"" + probe.harmonyGlide().valueBox()->getText() + "\" cut short", size);
        for (auto* toggle : probe.toggles())
            if (toggleTextCutShort (*toggle))
                faults.note (toggle->getButtonText() + " cut short", size);
    }
    faults.expectNone();
}

TEST (EditorSweep, SectionHeadingsFitTheirBars)
{
    const char* headings[] { "1. INPUT & SATURATION", "2. TIME-PITCH & SPLICE", "3. DRIFT, FM & ENVELOPE",
                             "4. ECHO TAPS & FEEDBACK" };
    const auto font = sansFont (13.5f, juce::Font::bold);
    for (int section = 1; section <= 4; ++section)
    {
        // The narrowest editor gives every section its narrowest bar.
        const auto bar = roomOf (section, 1020, 500).getWidth() - 10.0f;
        juce::GlyphArrangement glyphs;
        glyphs.addCurtailedLineOfText (font, headings[section - 1], 0.0f, 0.0f, bar, true);
        EXPECT_FALSE (cutShort (glyphs, headings[section - 1])) << headings[section - 1];
    }
}

// The legend is painted on the title plate; HOST SYNC stands on it. Where the button and
// a few pixels left of it are, the plate must show nothing but its own fill.
TEST (EditorSweep, TheLegendNeverReachesHostSync)
{
    int widthsWithLegend = 0;
    for (int width = 1020; width <= 1920; ++width)
    {
        juce::Image plate (juce::Image::ARGB, width, 60, true);
        {
            juce::Graphics g (plate);
            paintEditorBackdrop (g, width, 500);
        }
        const auto hostSync = EditorLayout::forSize (width, 500).hostSync;
        const auto guarded = juce::Rectangle<int> (hostSync.getX() - 4, 14, hostSync.getWidth() + 4, 34);
        const auto clear = ! anyPixel (plate.getClippedImage (guarded), [] (juce::Colour c)
                                       { return ! closeTo (c, 0xff130e1c, 0); });
        EXPECT_TRUE (clear) << "legend drawn under HOST SYNC at width " << width;
        if (! clear)
            break;
        widthsWithLegend += containsColour (plate.getClippedImage ({ EditorLayout::slotGroupRight + 36, 14, 40, 17 }),
                                            0xff22d3ee, 40);
    }
    EXPECT_GT (widthsWithLegend, 450) << "the legend still shows on the wider half";
}
} // namespace
