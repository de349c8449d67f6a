/*
 * Paints the editor's face in two layers and says where the upper one can change.
 * paintEditorBackdrop draws what depends only on the size. paintStatusStrip then draws the
 * engine's values over it without clearing anything, so it must follow a backdrop paint.
 * statusAreas builds its rectangles from the same placement helpers the strip draws with, so
 * repainting one area covers whatever a new value alters. legendArea decides both whether the
 * legend is drawn and what it covers.
 */
#include "editor/EditorBackground.h"

#include "editor/EditorLayout.h"
#include "editor/Fonts.h"
#include "editor/Palette.h"

#include <algorithm>
#include <cmath>

namespace orrelin
{
namespace
{
using juce::Colour;
using juce::Justification;

juce::Font sansBold (float height) { return sansFont (height, juce::Font::bold); }
juce::Font monoBold (float height) { return monoFont (height, juce::Font::bold); }

// Text is left-aligned and vertically centred in its box; drawText shortens it with an ellipsis
// where it would overflow.
void text (juce::Graphics& g, Colour colour, const juce::Font& font, const juce::String& s, juce::Rectangle<int> area)
{
    g.setColour (colour);
    g.setFont (font);
    g.drawText (s, area, Justification::centredLeft, true);
}

// Section geometry: fractional widths, 8-pixel gaps, 12-pixel margins.
struct Sections
{
    // Sections sit side by side with 8-pixel gaps after the 12-pixel left margin, and the fourth
    // takes what remains less a 12-pixel right margin. At W = 1000: w1 170, w2 310, w3 220, x2
    // 190, x3 508, x4 736, w4 252.
    explicit Sections (int W)
        : w1 ((float) W * sectionFractions[0]), w2 ((float) W * sectionFractions[1]), w3 ((float) W * sectionFractions[2]),
          x2 (w1 + 12.0f + 8.0f), x3 (x2 + w2 + 8.0f), x4 (x3 + w3 + 8.0f), w4 ((float) W - x4 - 12.0f)
    {
    }

    float w1, w2, w3, x2, x3, x4, w4;
    static constexpr float x1 = 12.0f;
};

void drawSection (juce::Graphics& g, int H, float x, float w, const juce::String& heading, Colour accent)
{
    // The frame runs from below the title plate to 12 pixels above the bottom edge; it is filled
    // before its accent outline is stroked over it.
    const juce::Rectangle<float> frame (x, 66.0f, w, (float) H - 78.0f);
    g.setColour (Colour (0xff130f1c));
    g.fillRoundedRectangle (frame, 9.0f);
    g.setColour (accent);
    g.drawRoundedRectangle (frame, 9.0f, 1.2f);

    const juce::Rectangle<float> bar (x + 5.0f, 71.0f, w - 10.0f, 26.0f);
    g.setColour (Colour (0xff1c1428));
    g.fillRoundedRectangle (bar, 6.0f);
    g.setColour (Colour (palette::captionText));
    g.setFont (sansBold (13.5f));
    g.drawText (heading, bar, Justification::centred, true);
}

void drawTitle (juce::Graphics& g, int W)
{
    const juce::Rectangle<float> plate (12.0f, 10.0f, (float) W - 24.0f, 48.0f);
    g.setColour (Colour (0xff130e1c));
    g.fillRoundedRectangle (plate, 8.0f);
    g.setColour (Colour (palette::outline));
    g.drawRoundedRectangle (plate, 8.0f, 1.2f);

    text (g, Colour (palette::white), sansBold (22.0f), "TALVENOR QX-7", { 28, 12, 240, 24 });
    text (g, Colour (palette::violetSoft), sansBold (11.5f), "STOCHASTIC HARMONIZER", { 28, 33, 240, 18 });
}

const juce::String legendTitle = "CYAN ROTARY HALO = ATTENURANDOMIZER (-100% .. +100%)";
const juce::String legendHint = "Center (0%) = Static | Grab Outer Ring = Smooth Stochastic Drift";
constexpr int legendLeft = EditorLayout::slotGroupRight + 10;
const juce::Rectangle<int> legendTitleBox { legendLeft + 26, 14, 400, 17 }, legendHintBox { legendLeft + 26, 31, 400, 15 };
const juce::Rectangle<float> legendIcon { (float) legendLeft, 24.0f, 18.0f, 18.0f };

// The halo legend needs the room right of the preset bar; editors too narrow to hold it
// clear of the controls right of it skip it.
void drawLegend (juce::Graphics& g, int W, bool tempoFieldShown)
{
    // Asking legendArea here keeps the drawing in step with the area reported to the editor: where
    // that area is empty, no part of the legend is painted.
    if (legendArea (W, tempoFieldShown).isEmpty())
        return;
    g.setColour (Colour (palette::cyanDeep));
    g.drawEllipse (legendIcon, 2.0f);
    g.fillEllipse (601.0f, 30.0f, 6.0f, 6.0f);
    text (g, Colour (palette::cyan), sansBold (11.5f), legendTitle, legendTitleBox);
    text (g, Colour (0xffa89bb9), sansFont (10.5f), legendHint, legendHintBox);
}

// Where the status strip draws. Its areas reach two pixels past each shape and text
// box, so that a repaint of an area takes in every pixel a new value can change.
constexpr float signalLampX = 38.0f;
// The LIMIT lamp sits a little past the middle of section 1: at W = 1000 that is 170 × 0.55 + 12 =
// 105.5.
float limitLampX (const Sections& s) { return s.w1 * 0.55f + 12.0f; }

juce::Rectangle<float> lampDisc (float x) { return { x, 108.0f, 12.0f, 12.0f }; }
juce::Rectangle<int> lampLabel (float x) { return { (int) (x + 16.0f), 107, 60, 14 }; }

juce::Rectangle<float> readoutPanel (const Sections& s) { return { s.x2 + 14.0f, 102.0f, s.w2 - 28.0f, 58.0f }; }
juce::Rectangle<int> ratioText (const Sections& s) { return { (int) (s.x2 + 28.0f), 108, 150, 44 }; }
juce::Rectangle<int> shiftText (const Sections& s) { return { (int) (s.x2 + 174.0f), 112, 180, 20 }; }
juce::Rectangle<int> envelopeText (const Sections& s) { return { (int) (s.x2 + 174.0f), 132, 180, 20 }; }

juce::Point<float> trackerLamp (const Sections& s, int H) { return { s.x3 + s.w3 - 110.0f, (float) H - 103.0f }; }
juce::Rectangle<float> trackerGlow (juce::Point<float> lamp) { return { lamp.x - 3.0f, lamp.y - 3.0f, 17.0f, 17.0f }; }
juce::Rectangle<int> trackerLabel (juce::Point<float> lamp) { return { (int) (lamp.x + 17.0f), (int) (lamp.y - 2.0f), 80, 15 }; }

juce::Rectangle<int> around (juce::Rectangle<float> shape, juce::Rectangle<int> box)
{
    // The shape is rounded out to whole pixels so its antialiased edge stays inside, then joined
    // with its text box before the two-pixel margin.
    return shape.getSmallestIntegerContainer().getUnion (box).expanded (2);
}

void drawLamp (juce::Graphics& g, float x, Colour dark, Colour lit, float level, Colour labelColour,
               const juce::String& label)
{
    // A level of 0 gives the dark colour and 1 the lit one, with a mix between them; the label is
    // redrawn every time.
    g.setColour (dark.interpolatedWith (lit, level));
    g.fillEllipse (lampDisc (x));
    text (g, labelColour, sansBold (11.5f), label, lampLabel (x));
}

void drawReadoutWindow (juce::Graphics& g, const Sections& s)
{
    const auto panel = readoutPanel (s);
    g.setColour (Colour (0xff050308));
    g.fillRoundedRectangle (panel, 6.0f);
    g.setColour (Colour (0xff321f4a));
    g.drawRoundedRectangle (panel, 6.0f, 1.3f);
}

void drawReadouts (juce::Graphics& g, const Sections& s, const StatusDisplay& status)
{
    text (g, Colour (0xffff2a55), monoBold (36.0f), ratioReadout (status.ratio), ratioText (s));
    text (g, Colour (palette::cyanLight), monoBold (13.5f), shiftReadout (status.ratio), shiftText (s));
    text (g, Colour (palette::violetLight), monoBold (13.5f), envelopeReadout (status.envelope), envelopeText (s));
}

void drawEnvelopeTracker (juce::Graphics& g, const Sections& s, int H, float envelope)
{
    const auto lamp = trackerLamp (s, H);
    const float ex = lamp.x;
    const float ey = lamp.y;
    // The envelope is limited to 0..1 only for the colours and alphas here; the readout text shows
    // the raw value.
    const float v = juce::jlimit (0.0f, 1.0f, envelope);

    // The glow appears only above 4 % and the white highlight only above 12 %, each fading in with
    // the level: at v = 0.5 the glow's alpha is 0.225 and the highlight's 0.325.
    if (v > 0.04f)
    {
        g.setColour (Colour (palette::violetLight).withAlpha (v * 0.45f));
        g.fillEllipse (trackerGlow (lamp));
    }
    g.setColour (Colour (palette::duskViolet));
    g.fillEllipse (ex - 1.0f, ey - 1.0f, 13.0f, 13.0f);
    g.setColour (Colour (0xff583182));
    g.drawEllipse (ex - 1.0f, ey - 1.0f, 13.0f, 13.0f, 1.0f);
    g.setColour (Colour (0xff241038).interpolatedWith (Colour (0xfff472b6), v));
    g.fillEllipse (ex, ey, 11.0f, 11.0f);
    if (v > 0.12f)
    {
        g.setColour (juce::Colours::white.withAlpha (v * 0.65f));
        g.fillEllipse (ex + 2.5f, ey + 2.5f, 6.0f, 6.0f);
    }
    text (g, Colour (0xffcbd5e1), monoBold (10.5f), "ENVF TRACK", trackerLabel (lamp));
}
} // namespace

juce::Rectangle<int> legendArea (int W, bool tempoFieldShown)
{
    // The text ends where its wider line ends, or at its boxes' edge where it is cut.
    const auto textWidth = std::max (sansBold (11.5f).getStringWidthFloat (legendTitle),
                                     sansFont (10.5f).getStringWidthFloat (legendHint));
    const auto right = std::min ((float) legendTitleBox.getX() + textWidth, (float) legendTitleBox.getRight());
    // The icon is joined with a band from y 14 to 46 that holds both text lines, then grown a
    // pixel for antialiased edges.
    const auto area = legendIcon.getUnion ({ legendIcon.getX(), 14.0f, right - legendIcon.getX(), 32.0f })
                          .getSmallestIntegerContainer()
                          .expanded (1);
    constexpr int clearance = 8;
    // The tempo field, where shown, starts 142 pixels left of HOST SYNC (its 132-pixel width plus
    // a 10-pixel gap), so the legend must end sooner.
    const int controlsLeft = tempoFieldShown ? EditorLayout::tempoLeft (W) : EditorLayout::hostSyncLeft (W);
    // Short of 8 pixels of clearance the whole legend is dropped, never trimmed.
    return area.getRight() + clearance <= controlsLeft ? area : juce::Rectangle<int>();
}

// Three decimals, so a ratio of 1.5 reads 1.500.
juce::String ratioReadout (float ratio) { return juce::String (ratio, 3); }

juce::String shiftReadout (float ratio)
{
    // Ratios below 0.25 read as 0.25, so the shift never goes past -24 st and a zero or negative
    // ratio never reaches log2. A ratio of 2 reads "SHIFT: +12.00 st"; negative shifts carry their
    // own minus sign.
    const float semitones = 12.0f * std::log2 (std::max (ratio, 0.25f));
    return juce::String ("SHIFT: ") + (semitones >= 0.0f ? "+" : "") + juce::String (semitones, 2) + " st";
}

juce::String envelopeReadout (float envelope)
{
    // Truncated, not rounded: 0.999 reads 99 %. Limited so that absurd values cannot overflow.
    const float percent = juce::jlimit (-1.0e6f, 1.0e6f, envelope * 100.0f);
    return "ENV CV: " + juce::String ((int) percent) + "%";
}

void paintEditorBackdrop (juce::Graphics& g, int W, int H, bool tempoFieldShown)
{
    // The fill covers the whole editor, so nothing from an earlier paint shows between the
    // sections.
    g.fillAll (Colour (palette::background));
    drawTitle (g, W);
    drawLegend (g, W, tempoFieldShown);

    const Sections s (W);
    drawSection (g, H, Sections::x1, s.w1, "1. INPUT & SATURATION", Colour (0xff452b69));
    drawSection (g, H, s.x2, s.w2, "2. TIME-PITCH & SPLICE", Colour (0xff582c85));
    drawSection (g, H, s.x3, s.w3, "3. DRIFT, FM & ENVELOPE", Colour (0xff164e63));
    drawSection (g, H, s.x4, s.w4, "4. ECHO TAPS & FEEDBACK", Colour (palette::rust));
    // Drawn here, before the lamps rather than after them as the strip reads: no lamp
    // reaches into section 2, so the order changes no pixel.
    drawReadoutWindow (g, s);
}

void paintStatusStrip (juce::Graphics& g, int W, int H, const StatusDisplay& status)
{
    const Sections s (W);
    drawLamp (g, signalLampX, Colour (0xff064e3b), Colour (0xff10b981), status.signal, Colour (0xffa7f3d0), "SIGNAL");
    drawLamp (g, limitLampX (s), Colour (palette::ember), Colour (0xfff59e0b), status.limit, Colour (0xfffef08a), "LIMIT");
    drawReadouts (g, s, status);
    drawEnvelopeTracker (g, s, H, status.envelope);
}

StatusAreas statusAreas (int W, int H)
{
    const Sections s (W);
    const auto lamp = trackerLamp (s, H);
    // The readouts' area joins the panel with all three text boxes, because the shift and envelope
    // boxes reach past the panel's right edge: they end at x2 + 354, the panel at x2 + w2 - 14 (x2
    // + 296 at W = 1000).
    return { around (lampDisc (signalLampX), lampLabel (signalLampX)),
             around (lampDisc (limitLampX (s)), lampLabel (limitLampX (s))),
             around (readoutPanel (s), ratioText (s).getUnion (shiftText (s)).getUnion (envelopeText (s))),
             around (trackerGlow (lamp), trackerLabel (lamp)) };
}
} // namespace orrelin
