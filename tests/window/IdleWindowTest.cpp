// Windows left idle on a real (virtual) screen, which rest and must wake in time. A
// window stops running its frames at the display's rate while it has nothing to draw:
// a repaint asked for after an idle spell must still reach it within a few frames,
// not at the resting timer's next call a quarter of a second later, and a
// VBlankAttachment added to a resting window must be called at the display's rate.
// The editor's own timer idles too: its animations still reach the screen while
// audio runs and hold still after, and the mouse over it wakes it. Its tooltips,
// whose JUCE window looks for the mouse several times a second while it exists, are
// kept only while the mouse is over it.
// Needs a display (ctest runs it under xvfb-run).

#include "WindowTestSupport.h"

#include "engine/ParameterIds.h"
#include "support/XScreen.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace
{
using namespace orrelin::test;

// Long enough for a window with nothing to draw to have gone to rest.
constexpr int idleSpellMs = 500;
// A few frames at 100 Hz, the rate JUCE runs at when the display names none; a
// window still resting would take up to 250 ms.
constexpr double fewFramesMs = 100.0;

double nowMs()
{
    return juce::Time::getMillisecondCounterHiRes();
}

// Leaves the window idle long enough to rest, and a little longer each attempt, so
// that the attempts end at different points of a resting timer's period.
void idleSpell (int attempt)
{
    runFor (idleSpellMs + 31 * attempt);
}

// A component alone in a window of its own, which notes when it was last painted.
class PaintedWindow : public juce::Component
{
public:
    PaintedWindow()
    {
        setBounds (100, 100, 200, 120);
        setOpaque (true);
        addToDesktop (0);
        setVisible (true);
        runUntil ([this] { return paints > 0; });
    }

    ~PaintedWindow() override { removeFromDesktop(); }

    // How long a repaint asked for now takes to be painted, or nothing within a second.
    std::optional<double> msToPaintARepaint()
    {
        const auto paintsBefore = paints;
        const auto askedMs = nowMs();
        repaint();
        if (! runUntil ([&] { return paints > paintsBefore; }, 1000))
            return std::nullopt;
        return lastPaintMs - askedMs;
    }

    void paint (juce::Graphics& g) override
    {
        g.fillAll (juce::Colour::fromRGB ((juce::uint8) paints, 40, 80));
        ++paints;
        lastPaintMs = nowMs();
    }

private:
    int paints = 0;
    double lastPaintMs = 0.0;
};

class IdleWindow : public ::testing::Test
{
protected:
    void SetUp() override { ORRELIN_NEEDS_DISPLAY(); }
};

// A window that waited for its resting timer's next call would miss the bound on most
// of these attempts.
TEST_F (IdleWindow, RepaintAfterAnIdleSpellIsPaintedWithinAFewFrames)
{
    PaintedWindow window;
    std::vector<double> delaysMs;
    for (int attempt = 0; attempt < 8; ++attempt)
    {
        idleSpell (attempt);
        const auto delayMs = window.msToPaintARepaint();
        ASSERT_TRUE (delayMs.has_value()) << "attempt " << attempt << ": never painted";
        delaysMs.push_back (*delayMs);
    }
    EXPECT_LT (*std::max_element (delaysMs.begin(), delaysMs.end()), fewFramesMs)
        << "delays: " << ::testing::PrintToString (delaysMs);
}

// JUCE's own way of drawing in step with the display: its callbacks start with the
// next frame, as often as it is attached to a resting window, and keep coming at the
// display's rate while it stays; the window paints as before once it is gone.
TEST_F (IdleWindow, VBlankAttachmentOnAnIdleWindowIsCalledEveryFrame)
{
    PaintedWindow window;
    for (int attempt = 0; attempt < 4; ++attempt)
    {
        idleSpell (attempt);
        int calls = 0;
        double firstCallMs = 0.0;
        const auto attachedMs = nowMs();
        juce::VBlankAttachment attachment (&window, [&]
        {
            if (calls++ == 0)
                firstCallMs = nowMs();
        });
        ASSERT_TRUE (runUntil ([&] { return calls > 0; }, 1000)) << "attempt " << attempt;
        EXPECT_LT (firstCallMs - attachedMs, fewFramesMs) << "attempt " << attempt;

        // Well past the moment a window with nothing to draw would rest, a third of a
        // second holds 20 frames or more at 100 Hz, or at the 60 Hz of a real screen;
        // a resting window would call it once or twice.
        runFor (200);
        const auto callsBefore = calls;
        runFor (333);
        EXPECT_GE (calls - callsBefore, 10) << "attempt " << attempt;
    }

    idleSpell (0);
    const auto delayMs = window.msToPaintARepaint();
    ASSERT_TRUE (delayMs.has_value());
    EXPECT_LT (*delayMs, fewFramesMs);
}

// What the editor draws goes through a window whose frames rest whenever nothing
// is asked to be drawn, between the editor's frames as well.
TEST_F (IdleWindow, EditorAnimatesOnScreenWhileAudioRunsAndHoldsStillAfter)
{
    EditorInWindow shown;
    auto& processor = shown.processor;
    processor.prepareToPlay (48000.0, 512);
    auto& haloAmount = *processor.apvts.getParameter (orrelin::ids::driveRand);
    haloAmount.setValueNotifyingHost (haloAmount.convertTo0to1 (60.0f)); // the drive's halo dots wander
    const auto window = (unsigned long) (juce::pointer_sized_uint) shown.window.getPeer()->getNativeHandle();

    const auto playFor = [&processor] (int milliseconds)
    {
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        for (const auto end = nowMs() + milliseconds; nowMs() < end;)
        {
            buffer.clear();
            processor.processBlock (buffer, midi);
            runFor (10);
        }
    };

    playFor (300);
    const auto playing = windowPixels (window);
    ASSERT_FALSE (playing.empty());
    playFor (300);
    EXPECT_GT (pixelsThatDiffer (playing, windowPixels (window)), 0) << "the animations move on the screen";

    runFor (1500); // no audio since: the editor's last frame is drawn and its timer idles
    const auto resting = windowPixels (window);
    runFor (500);
    EXPECT_EQ (pixelsThatDiffer (resting, windowPixels (window)), 0) << "everything holds still";

    playFor (300);
    EXPECT_GT (pixelsThatDiffer (resting, windowPixels (window)), 0) << "the animations move again";
}

TEST_F (IdleWindow, EditorTicksAtTheFrameRateOnceTheMouseMovesOverIt)
{
    EditorInWindow shown;
    auto& editor = shown.editor;
    shown.probe.passQuietSpell();
    ASSERT_TRUE (runUntil ([&] { return editor.getTimerInterval() == orrelin::TimerPace::idleIntervalMs; }));

    auto* peer = shown.window.getPeer();
    ASSERT_NE (peer, nullptr);
    const auto overTheEditor = peer->getComponent().getLocalPoint (&editor, editor.getLocalBounds().getCentre().toFloat());
    peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, overTheEditor, {},
                            juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                            juce::Time::currentTimeMillis());
    EXPECT_EQ (editor.getTimerInterval(), orrelin::TimerPace::frameIntervalMs);
}

// A point of the screen outside the window, where the pointer leaves it alone.
juce::Point<int> awayFrom (const juce::Component& window)
{
    const auto screen = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->totalArea.reduced (2);
    for (const auto corner : { screen.getTopLeft(), screen.getBottomRight(), screen.getTopRight(), screen.getBottomLeft() })
        if (! window.getScreenBounds().contains (corner))
            return corner;
    return screen.getBottomRight();
}

TEST_F (IdleWindow, EditorShowsTipsWhileTheMouseIsOverItAndDropsItsTooltipWindowAfter)
{
    EditorInWindow shown;
    auto& editor = shown.editor;
    const auto tooltipWindow = [&editor]() -> juce::TooltipWindow*
    {
        for (auto* child : editor.getChildren())
            if (auto* tips = dynamic_cast<juce::TooltipWindow*> (child))
                return tips;
        return nullptr;
    };
    const auto overDrive = shown.probe.knobs()[1]->slider.getScreenBounds().getCentre();
    const auto away = awayFrom (shown.window);

    for (int visit = 0; visit < 2; ++visit)
    {
        ASSERT_TRUE (movePointerTo (overDrive.x, overDrive.y));
        EXPECT_TRUE (runUntil ([&] { return tooltipWindow() != nullptr && tooltipWindow()->isVisible(); }))
            << "visit " << visit << ": the drive knob's tip shows";
        ASSERT_TRUE (movePointerTo (away.x, away.y));
        EXPECT_TRUE (runUntil ([&] { return tooltipWindow() == nullptr; })) << "visit " << visit << ": the tooltip window goes";
    }
}
} // namespace
