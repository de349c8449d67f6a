#include "editor/controls/SpliceScopeComponent.h"

#include "editor/Fonts.h"
#include "editor/FrontPanel.h"
#include "editor/Palette.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace orrelin
{
using SpliceScopeComponent = OrrelinAudioProcessorEditor::SpliceScopeComponent;

namespace
{
using juce::Colour;

constexpr int curvePoints = 65;

// Telemetry values are drawn clamped; anything that is not a number sits at zero.
float clamp01 (float value) noexcept
{
    return value > 0.0f ? std::min (value, 1.0f) : 0.0f;
}

// Truncation toward zero that stays defined for any float the telemetry may carry.
int truncated (float value) noexcept
{
    return std::isfinite (value) ? (int) juce::jlimit (-1.0e9f, 1.0e9f, value) : 0;
}

// Where the parts of the monitor go in a component of the given size.
juce::Rectangle<float> plotArea (float width, float height) { return { 8.0f, 18.0f, width - 16.0f, height - 36.0f }; }
juce::Rectangle<float> headerValueBox (float width) { return { (float) (int) (width - 170.0f), 2.0f, 162.0f, 16.0f }; }

float legendTop (float height) { return height - 16.0f; }
juce::Rectangle<float> legendDot (float x, float height) { return { x, legendTop (height) + 4.0f, 7.0f, 7.0f }; }
// Head B's legend stands 175 pixels from the right edge, or in the middle where the
// monitor is too narrow for that; head A's text ends before head B's dot.
float legendDotX (char head, float width) { return head == 'A' ? 8.0f : std::max (width - 175.0f, width / 2.0f); }
juce::Rectangle<float> legendBox (char head, float width, float height)
{
    const auto x = head == 'A' ? 20.0f : (float) (int) (legendDotX ('B', width) + 12.0f);
    const auto room = head == 'A' ? std::min (160.0f, legendDotX ('B', width) - 4.0f - x) : 160.0f;
    return { x, (float) (int) legendTop (height), std::max (room, 0.0f), 16.0f };
}

juce::Point<float> headCentre (juce::Rectangle<float> plot, float phase, float gain)
{
    return { plot.getX() + plot.getWidth() * clamp01 (phase), plot.getBottom() - clamp01 (gain) * plot.getHeight() };
}

float headRadius (float gain) { return 3.0f * clamp01 (gain) + 3.0f; }

// The head's bar across the whole plot at its phase, and its glow, the widest of its discs.
juce::Rectangle<float> headBar (juce::Rectangle<float> plot, juce::Point<float> centre)
{
    return { (float) (int) centre.x, plot.getY(), 1.0f, plot.getHeight() };
}

juce::Rectangle<float> headGlow (juce::Point<float> centre, float radius)
{
    return juce::Rectangle<float> (3.6f * radius, 3.6f * radius).withCentre (centre);
}

// The pixels a drawing inside these shapes can touch, antialiased edges included.
juce::Rectangle<int> unionAround (juce::Rectangle<float> a, juce::Rectangle<float> b)
{
    return a.getUnion (b).getSmallestIntegerContainer().expanded (2);
}

// Half the width of each crossfade as a fraction of the cycle; the crossfades are centred
// at u = 0.25 and 0.75, with head A alone over the middle half.
float crossfadeHalfWidth (float windowMs) noexcept
{
    return juce::jlimit (0.0f, 1.0f, windowMs / 25.0f) * 0.25f;
}

// Away from the crossfades the curves lie flat, whatever the window: a new window changes
// them only within a band around each crossfade, one curve point wider on either side
// for the lines that join the flat part. Empty when a window is not a number.
std::array<juce::Rectangle<float>, 2> crossfadeBands (juce::Rectangle<float> plot, float windowMsA, float windowMsB)
{
    if (! std::isfinite (windowMsA) || ! std::isfinite (windowMsB))
        return { plot, plot };

    const auto reach = std::max (crossfadeHalfWidth (windowMsA), crossfadeHalfWidth (windowMsB)) + 1.0f / (float) (curvePoints - 1);
    const auto band = [&] (float centre)
    {
        const auto from = std::max (centre - reach, 0.0f), to = std::min (centre + reach, 1.0f);
        return plot.withX (plot.getX() + from * plot.getWidth()).withWidth ((to - from) * plot.getWidth());
    };
    return { band (0.25f), band (0.75f) };
}

// A curve's path closed along the plot's bottom edge: the area under it.
juce::Path areaUnder (const juce::Path& curve, juce::Rectangle<float> plot)
{
    auto area = curve;
    area.lineTo (plot.getRight(), plot.getBottom());
    area.lineTo (plot.getX(), plot.getBottom());
    area.closeSubPath();
    return area;
}
} // namespace

SpliceScopeComponent::SpliceScopeComponent()
{
    setTooltip ("Splice Phasor Scope: Real-time dual-head tape crossfading. Head A (Cyan) and Head B (Violet) "
                "alternate in anti-phase to eliminate splice clicks.");
}

void SpliceScopeComponent::setHeadState (float newPhaseA, float newPhaseB, float newGainA, float newGainB,
                                         float newSpanMs, float newWindowMs)
{
    const auto before = getHeadState();
    phaseA = newPhaseA;
    phaseB = newPhaseB;
    gainA = newGainA;
    gainB = newGainB;
    spanMs = newSpanMs;
    windowMs = newWindowMs;
    repaintChangesSince (before);
}

// Only what a change draws differently is repainted: a head where it was and where it
// is now, its legend line, the header's figures and, for a new window, the curves.
void SpliceScopeComponent::repaintChangesSince (const HeadState& before)
{
    const auto width = (float) getWidth();
    const auto height = (float) getHeight();
    const auto plot = plotArea (width, height);
    const auto changed = [] (float a, float b) { return ! (a == b); };

    if (changed (before.spanMs, spanMs) || changed (before.windowMs, windowMs))
        repaint (unionAround (headerValueBox (width), headerValueBox (width)));
    if (changed (before.windowMs, windowMs))
        for (const auto& band : crossfadeBands (plot, before.windowMs, windowMs))
            repaint (unionAround (band, band));

    const struct
    {
        char name;
        float phaseBefore, gainBefore, phase, gain;
    } heads[] { { 'A', before.phaseA, before.gainA, phaseA, gainA }, { 'B', before.phaseB, before.gainB, phaseB, gainB } };

    for (const auto& head : heads)
    {
        if (changed (head.phaseBefore, head.phase) || changed (head.gainBefore, head.gain))
        {
            for (const auto& [phase, gain] : { std::pair { head.phaseBefore, head.gainBefore }, std::pair { head.phase, head.gain } })
            {
                const auto centre = headCentre (plot, phase, gain);
                repaint (unionAround (headBar (plot, centre), headGlow (centre, headRadius (gain))));
            }
        }
        if (changed (head.gainBefore, head.gain))
            repaint (unionAround (legendDot (legendDotX (head.name, width), height), legendBox (head.name, width, height)));
    }
}

float SpliceScopeComponent::headAWeight (float u, float crossfadeWindowMs) noexcept
{
    const auto halfWidth = crossfadeHalfWidth (crossfadeWindowMs);
    const auto distanceToWrap = std::min (u, 1.0f - u);

    const auto mix = halfWidth <= 0.0005f
                         ? (distanceToWrap >= 0.25f ? 1.0f : 0.0f)
                         : juce::jlimit (0.0f, 1.0f, (distanceToWrap - (0.25f - halfWidth)) / (2.0f * halfWidth));

    return (1.0f - std::cos (juce::MathConstants<float>::pi * mix)) / 2.0f;
}

juce::String SpliceScopeComponent::headerText (float span, float window)
{
    return "SPAN " + juce::String (truncated (span)) + "ms | WIN " + juce::String (window, 1) + "ms";
}

juce::String SpliceScopeComponent::legendText (char head, float gain)
{
    return "HEAD " + juce::String::charToString (head) + ": " + juce::String (truncated (gain * 100.0f)) + "%"
           + (gain > 0.5f ? " [ACTIVE]" : " [FADE]");
}

// Too small a monitor draws nothing; too small a plot draws no plot.
bool SpliceScopeComponent::isTooSmall (float width, float height) { return width < 20.0f || height < 20.0f; }
bool SpliceScopeComponent::isTooSmall (juce::Rectangle<float> plot) { return plot.getWidth() <= 10.0f || plot.getHeight() <= 10.0f; }

// The grid comes before the header's figures, where the monitor reads top to bottom:
// they never meet, so the order changes no pixel.
void SpliceScopeComponent::paintBackdropPart (juce::Graphics& g)
{
    const auto width = (float) getWidth();
    const auto height = (float) getHeight();
    if (isTooSmall (width, height))
        return;

    paintBackground (g, width, height);
    paintCaption (g);

    const auto plot = plotArea (width, height);
    if (! isTooSmall (plot))
        paintPlotFrame (g, plot);
}

void SpliceScopeComponent::paint (juce::Graphics& g)
{
    if (! FrontPanel::backdropHolds (*this))
        paintBackdropPart (g);

    const auto width = (float) getWidth();
    const auto height = (float) getHeight();
    if (isTooSmall (width, height))
        return;

    paintHeaderValues (g, width);

    const auto plot = plotArea (width, height);
    if (isTooSmall (plot))
        return;

    paintCrossfadeCurves (g, plot);
    paintHead (g, plot, phaseB, gainB, { palette::violetLight, palette::violet, 0xfffdf4ff });
    paintHead (g, plot, phaseA, gainA, { palette::cyan, palette::cyanDeep, 0xffecfeff });
    paintLegend (g, width, height);
}

void SpliceScopeComponent::paintBackground (juce::Graphics& g, float width, float height) const
{
    g.setColour (Colour (0xff07050e));
    g.fillRoundedRectangle (0.0f, 0.0f, width, height, 6.0f);

    g.setGradientFill (juce::ColourGradient (Colour (0xff110a1c), 0.0f, 0.0f, Colour (0xff050309), 0.0f, height, false));
    g.fillRoundedRectangle (1.0f, 1.0f, std::max (width - 2.0f, 0.0f), std::max (height - 2.0f, 0.0f), 5.5f);

    g.setColour (Colour (0xff381f52));
    g.drawRoundedRectangle (0.0f, 0.0f, width, height, 6.0f, 1.2f);
}

void SpliceScopeComponent::paintCaption (juce::Graphics& g) const
{
    g.setColour (Colour (palette::violetSoft));
    g.setFont (monoFont (10.0f, juce::Font::bold));
    g.drawText ("DUAL-HEAD SPLICE MONITOR", juce::Rectangle<float> (8.0f, 2.0f, 180.0f, 16.0f),
                juce::Justification::centredLeft, true);
}

void SpliceScopeComponent::paintHeaderValues (juce::Graphics& g, float width) const
{
    g.setColour (Colour (palette::cyanLight));
    g.setFont (monoFont (9.5f));
    g.drawText (headerText (spanMs, windowMs), headerValueBox (width), juce::Justification::centredRight, true);
}

void SpliceScopeComponent::paintPlotFrame (juce::Graphics& g, juce::Rectangle<float> plot) const
{
    g.setColour (Colour (0xff090612));
    g.fillRect (plot);
    g.setColour (Colour (0xff1e1330));
    g.drawRect (plot, 1.0f);

    const float dashes[] { 2.0f, 4.0f };
    const auto middle = plot.getCentreY();
    g.drawDashedLine ({ plot.getX(), middle, plot.getRight(), middle }, dashes, 2, 1.0f);

    for (int quarter = 1; quarter <= 3; ++quarter)
    {
        const auto x = plot.getX() + plot.getWidth() * (float) quarter / 4.0f;
        g.drawDashedLine ({ x, plot.getY(), x, plot.getBottom() }, dashes, 2, 1.0f);
    }
}

void SpliceScopeComponent::paintCrossfadeCurves (juce::Graphics& g, juce::Rectangle<float> plot) const
{
    juce::Path curveA, curveB;

    for (int i = 0; i < curvePoints; ++i)
    {
        const auto u = (float) i / (float) (curvePoints - 1);
        const auto a = headAWeight (u, windowMs);
        const auto x = plot.getX() + u * plot.getWidth();
        const juce::Point<float> pointA (x, plot.getBottom() - a * plot.getHeight());
        const juce::Point<float> pointB (x, plot.getBottom() - (1.0f - a) * plot.getHeight());

        if (i == 0)
        {
            curveA.startNewSubPath (pointA);
            curveB.startNewSubPath (pointB);
        }
        else
        {
            curveA.lineTo (pointA);
            curveB.lineTo (pointB);
        }
    }

    g.setColour (Colour (palette::translucent (palette::cyan, 0x12)));
    g.fillPath (areaUnder (curveA, plot));
    g.setColour (Colour (palette::translucent (palette::violetLight, 0x12)));
    g.fillPath (areaUnder (curveB, plot));

    const juce::PathStrokeType line (1.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt);
    g.setColour (Colour (palette::translucent (palette::cyan, 0x38)));
    curveOutlines.stroke (g, curveA, line);
    g.setColour (Colour (palette::translucent (palette::violetLight, 0x38)));
    curveOutlines.stroke (g, curveB, line);
}

void SpliceScopeComponent::paintHead (juce::Graphics& g, juce::Rectangle<float> plot, float phase, float gain,
                                      HeadColours colours) const
{
    const auto v = clamp01 (gain);
    const auto centre = headCentre (plot, phase, gain);

    g.setColour (Colour (colours.bar).withAlpha (0.45f * v + 0.12f));
    g.fillRect (headBar (plot, centre));

    const auto radius = headRadius (gain);
    g.setColour (Colour (colours.glow).withAlpha (0.25f * v));
    g.fillEllipse (headGlow (centre, radius));

    g.setColour (Colour (colours.bar).withAlpha (0.6f * v + 0.4f));
    g.fillEllipse (juce::Rectangle<float> (2.0f * radius, 2.0f * radius).withCentre (centre));

    g.setColour (Colour (colours.core));
    g.fillEllipse (juce::Rectangle<float> (4.0f, 4.0f).withCentre (centre));
}

void SpliceScopeComponent::paintLegend (juce::Graphics& g, float width, float height) const
{
    g.setFont (monoFont (10.0f, juce::Font::bold));

    g.setColour (Colour (palette::cyanDeep).interpolatedWith (Colour (palette::cyan), clamp01 (gainA)));
    g.fillEllipse (legendDot (legendDotX ('A', width), height));
    g.drawText (legendText ('A', gainA), legendBox ('A', width, height), juce::Justification::centredLeft, true);

    g.setColour (Colour (0xff7e22ce).interpolatedWith (Colour (palette::violetLight), clamp01 (gainB)));
    g.fillEllipse (legendDot (legendDotX ('B', width), height));
    g.drawText (legendText ('B', gainB), legendBox ('B', width, height), juce::Justification::centredLeft, true);
}
} // namespace orrelin
