#pragma once

#include "editor/Fonts.h"
#include "editor/FrontPanel.h"
#include "editor/KeptOutlines.h"
#include "editor/PresetMenu.h"
#include "editor/ScreenFit.h"
#include "processor/OrrelinAudioProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <optional>

namespace orrelin
{
// Keys in a slider's component properties through which the composite controls
// tell the look-and-feel how to draw that slider. The flags count by presence alone.
namespace sliderKeys
{
inline constexpr const char* hasHalo = "hasHalo";
inline constexpr const char* haloParamId = "haloParamId";
inline constexpr const char* haloVal = "haloVal";
inline constexpr const char* isHaloRing = "isHaloRing";
inline constexpr const char* isConcentricMiddle = "isConcentricMiddle";
inline constexpr const char* isConcentricInner = "isConcentricInner";
} // namespace sliderKeys

// An animation phase reduced to one turn in double precision. Clock-driven phases
// grow without bound; reducing them before single-precision trigonometry keeps the
// motion smooth however long the machine has been up.
float wrappedPhase (double radians) noexcept;

// Lays out a control's text bands: the caption across the top and the readouts across
// the bottom, the first given lowest, each as tall as asked or as what is left. Returns
// the area left between them.
juce::Rectangle<int> layOutTextBands (juce::Rectangle<int> area, juce::Label& caption, int captionHeight,
                                      std::initializer_list<std::pair<juce::Label*, int>> readoutsFromTheBottom);

class OrrelinAudioProcessorEditor : public juce::AudioProcessorEditor, public juce::Timer
{
public:
    //==============================================================================
    // The dark violet-and-cyan style of the whole editor: palette, fonts, toggle
    // buttons, tooltips, and the four rotary styles chosen by slider property keys.
    class TalvenorLookAndFeel : public juce::LookAndFeel_V4
    {
    public:
        TalvenorLookAndFeel();

        // Speed factor of the halo wander animation (0.2 slow, 1 medium, 3.5 fast).
        void setHaloSpeed (float newSpeed) noexcept { haloSpeed = newSpeed; }
        float getHaloSpeed() const noexcept { return haloSpeed; }

        // The reading of the millisecond clock the wander is drawn at. The editor sets it
        // once a frame, so that every part of a frame shows the same instant.
        void setFrameClock (double milliseconds) noexcept { frameClockMs = milliseconds; }

        // Where the wandering dot of the slider's halo band can be, in the slider's own
        // coordinates; empty when the slider draws no band.
        juce::Rectangle<int> wanderArea (juce::Slider&);

        // Angular rates (radians per animation millisecond) and phases of one id's wander.
        struct WanderCoefficients
        {
            float rate1, rate2, rate3, phase1, phase2, phase3;
        };

        static WanderCoefficients wanderCoefficients (const juce::String& haloParamId);

        // The wander offset in -1..+1 at animation time t = halo speed x clock milliseconds.
        static float wanderAt (const WanderCoefficients& coefficients, double animationMs) noexcept;

        // The font, made smaller if need be, in which the text fits the width without an ellipsis.
        static juce::Font fontFittingWidth (juce::Font font, const juce::String& text, int width,
                                            float minimumHorizontalScale);

        void drawToggleButton (juce::Graphics&, juce::ToggleButton&,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
        juce::Font getPopupMenuFont() override;
        juce::Font getComboBoxFont (juce::ComboBox&) override;
        juce::Font getLabelFont (juce::Label&) override;
        void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height,
                               float sliderPosProportional, float rotaryStartAngle,
                               float rotaryEndAngle, juce::Slider&) override;
        juce::Rectangle<int> getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                               juce::Rectangle<int> parentArea) override;
        void drawTooltip (juce::Graphics&, const juce::String& text, int width, int height) override;

    protected:
        // Whether a slider draws in its hover colours: the mouse is over it or dragging it.
        virtual bool isHovered (const juce::Slider& slider) const;

    private:
        float haloSpeed = 1.0f;
        double frameClockMs = 0.0;
        KeptOutlines outlines;
    };

    //==============================================================================
    // A slider that takes the mouse only where its hit-test function says so, so that
    // sliders stacked on one square each answer to their own ring or disc.
    class HitTestSlider : public juce::Slider
    {
    public:
        using HitTestFunction = std::function<bool (int x, int y)>;

        using juce::Slider::Slider;

        // Points at a distance d <= radius from centre.
        static HitTestFunction discArea (juce::Point<float> centre, float radius);
        // Points at a distance innerRadius < d <= outerRadius from centre.
        static HitTestFunction ringArea (juce::Point<float> centre, float innerRadius, float outerRadius);

        void mouseEnter (const juce::MouseEvent&) override;
        void mouseExit (const juce::MouseEvent&) override;
        bool hitTest (int x, int y) override;
        void parentHierarchyChanged() override;
        void lookAndFeelChanged() override;
        void setTooltip (const juce::String& newTooltip) override;

        // The editable box that shows the value; null without a text box.
        juce::Label* valueBox() const;

        // While the text is not empty, the value box shows it, read-only, in place of the
        // value: for a knob that something else overrules.
        void showInPlaceOfValue (const juce::String& text);
        juce::String getTextFromValue (double value) override;

        // Reads the value box's text as readTypedValue does, in the parameter's unit; text
        // that reads as no number keeps the current value. Call after the attachment exists.
        void readTypedValuesIn (const juce::String& unit);

        // Fine and keyboard control: a drag with shift held moves ten times finer; when
        // focused, the arrow keys step by one step of a stepped parameter or a hundredth
        // of the range, Page Up and Page Down ten times that, Home and End to the ends.
        void mouseDown (const juce::MouseEvent&) override;
        void mouseDrag (const juce::MouseEvent&) override;
        bool keyPressed (const juce::KeyPress&) override;
        void focusGained (FocusChangeType) override;
        void focusLost (FocusChangeType) override;

        static constexpr float fineDragFactor = 0.1f;
        // The value a key moves to from `value`, or nothing for a key that is not ours.
        std::optional<double> valueAfterKey (const juce::KeyPress&, double value);

        HitTestFunction hitTestFunction;

    private:
        void repaintWithParent();

        // Where the drag would be without shift's slowing: what JUCE's drag is fed.
        juce::Point<float> dragPosition, lastMousePosition;
        // The look-and-feel the value box was last built with. JUCE builds the box when
        // the text-box style is set, usually before the slider has a parent whose
        // look-and-feel it would inherit, and builds it again only on a look-and-feel change.
        const juce::LookAndFeel* valueBoxLookAndFeel = nullptr;
        juce::String textInPlaceOfValue;
    };

    //==============================================================================
    // A captioned rotary knob with a value box and, for a parameter with an
    // attenurandomizer, an independent halo ring slider around it plus a readout.
    class KnobWithHalo : public juce::Component, public BackdropPart
    {
    public:
        KnobWithHalo (juce::AudioProcessorValueTreeState& state, const juce::String& paramId,
                      const juce::String& caption, const juce::String& haloParamId,
                      juce::Colour accentColour, const juce::String& tooltip,
                      const juce::String& haloTooltip);

        // "HALO: +35%": the amount rounded to whole percent, halves away from zero.
        static juce::String haloReadoutText (float haloValue);

        void resized() override;
        void paintBackdropPart (juce::Graphics&) override; // the caption
        void alphaChanged() override;

        // Back to front: caption, ring and readout (with a halo only), knob. A press is
        // offered to the knob first and falls through to the ring outside the knob's disc.
        HitTestSlider haloSlider;
        HitTestSlider slider;
        CaptionLabel nameLabel;
        juce::Label haloLabel;

    private:
        using SliderAttachment = juce::AudioProcessorValueTreeState::SliderAttachment;

        void attachHalo (juce::AudioProcessorValueTreeState& state, const juce::String& haloParamId,
                         const juce::String& haloTooltip);
        void updateHaloReadout();

        bool hasHalo = false;
        std::unique_ptr<SliderAttachment> attachment;
        std::unique_ptr<SliderAttachment> haloAttachment;
    };

    //==============================================================================
    // Three nested pitch rings on one square: fine detune in the middle, the coarse
    // ratio around it and the pitch attenurandomizer outside, with two readout lines.
    class ConcentricPitchComponent : public juce::Component, public BackdropPart
    {
    public:
        explicit ConcentricPitchComponent (juce::AudioProcessorValueTreeState& state);

        // The ratio that sounds and its interval: whole semitones when snapped.
        static juce::String ratioReadoutText (float ratio, bool snap);
        static juce::String detuneReadoutText (float detuneCents, float haloPercent);

        void resized() override;
        void paintBackdropPart (juce::Graphics&) override; // the title

        // The three rings share one square; a press goes to the ring whose band it lands in.
        HitTestSlider haloRing;
        HitTestSlider ratioRing;
        HitTestSlider detuneKnob;
        CaptionLabel titleLabel;
        juce::Label ratioLabel;
        juce::Label detuneLabel;

    private:
        using SliderAttachment = juce::AudioProcessorValueTreeState::SliderAttachment;

        std::unique_ptr<SliderAttachment> addRing (juce::AudioProcessorValueTreeState& state,
                                                   const juce::String& paramId, HitTestSlider& ring,
                                                   const juce::NamedValueSet& properties,
                                                   const juce::String& tooltip);
        void showHaloOnDetuneKnob();
        void updateReadouts();

        std::unique_ptr<SliderAttachment> haloAttachment;
        std::unique_ptr<SliderAttachment> ratioAttachment;
        std::unique_ptr<SliderAttachment> detuneAttachment;
        bool snapOn = false;
        std::unique_ptr<juce::ParameterAttachment> snapAttachment;
    };

    //==============================================================================
    // Two square buttons choosing parallel or crossed feedback; the chosen one
    // glows orange and breathes with the editor's repaints.
    class CrossFeedbackWidget : public juce::Component, public juce::SettableTooltipClient, public BackdropPart
    {
    public:
        CrossFeedbackWidget (juce::AudioProcessorValueTreeState& state, const juce::String& paramId);

        // The breathing of the active box, 0..1, at a reading of the millisecond clock.
        static float pulseAt (double milliseconds) noexcept;

        // The clock reading the breathing is drawn at; the editor sets it once a frame.
        void setFrameClock (double milliseconds);

        void mouseMove (const juce::MouseEvent&) override;
        void mouseExit (const juce::MouseEvent&) override;
        void mouseDown (const juce::MouseEvent&) override;
        void paint (juce::Graphics&) override;
        void paintBackdropPart (juce::Graphics&) override; // the caption and the panel
        void resized() override;

    private:
        enum class Glyph
        {
            equals,
            cross
        };

        void drawRoutingBox (juce::Graphics&, juce::Rectangle<float> box, bool active, bool hover,
                             Glyph glyph, float pulse) const;

        juce::ToggleButton routingToggle;
        std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> attachment;
        bool hoverParallel = false;
        bool hoverCross = false;
        juce::Rectangle<float> parallelBox;
        juce::Rectangle<float> crossBox;
        double frameClockMs = 0.0;
    };

    //==============================================================================
    // The dual-head splice display: both heads' crossfade curves over one splice
    // cycle and a marker per head at its live phase and gain.
    class SpliceScopeComponent : public juce::Component, public juce::SettableTooltipClient, public BackdropPart
    {
    public:
        SpliceScopeComponent();

        void setHeadState (float newPhaseA, float newPhaseB, float newGainA, float newGainB,
                           float newSpanMs, float newWindowMs);

        struct HeadState
        {
            float phaseA, phaseB, gainA, gainB, spanMs, windowMs;
        };

        HeadState getHeadState() const noexcept { return { phaseA, phaseB, gainA, gainB, spanMs, windowMs }; }

        // Head A's raised-cosine weight at cycle position u (0..1); head B has the rest.
        static float headAWeight (float u, float crossfadeWindowMs) noexcept;
        static juce::String headerText (float span, float window);
        static juce::String legendText (char head, float gain);

        void paint (juce::Graphics&) override;
        void paintBackdropPart (juce::Graphics&) override; // the frame, the caption and the plot's grid

    private:
        struct HeadColours
        {
            juce::uint32 bar, glow, core;
        };

        void repaintChangesSince (const HeadState& before);
        void paintBackground (juce::Graphics&, float width, float height) const;
        static bool isTooSmall (float width, float height);
        static bool isTooSmall (juce::Rectangle<float> plot);
        void paintCaption (juce::Graphics&) const;
        void paintHeaderValues (juce::Graphics&, float width) const;
        void paintPlotFrame (juce::Graphics&, juce::Rectangle<float> plot) const;
        void paintCrossfadeCurves (juce::Graphics&, juce::Rectangle<float> plot) const;
        void paintHead (juce::Graphics&, juce::Rectangle<float> plot, float phase, float gain,
                        HeadColours colours) const;
        void paintLegend (juce::Graphics&, float width, float height) const;

        float phaseA = 0.25f;
        float phaseB = 0.75f;
        float gainA = 0.5f;
        float gainB = 0.5f;
        float spanMs = 75.0f;
        float windowMs = 10.0f;
    };

    //==============================================================================
    explicit OrrelinAudioProcessorEditor (OrrelinAudioProcessor& processor);
    ~OrrelinAudioProcessorEditor() override;

    void resized() override;
    void timerCallback() override;
    bool keyPressed (const juce::KeyPress& key) override; // undo and redo
    void parentHierarchyChanged() override;

private:
    using ButtonAttachment = juce::AudioProcessorValueTreeState::ButtonAttachment;
    using ComboBoxAttachment = juce::AudioProcessorValueTreeState::ComboBoxAttachment;
    using KnobPointer = std::unique_ptr<KnobWithHalo>;

    struct KnobRow;
    static const KnobRow knobRows[];

    void buildPresetBar();
    void stepProgram (int direction);
    void selectProgramFromBox();
    void showPresetMenu();
    void syncPresetBox();
    void rememberSize();
    void setUpKeyboardFocus();
    juce::Point<int> openingSize() const;
    void addKnob (KnobPointer OrrelinAudioProcessorEditor::*member);
    void addToggle (juce::ToggleButton& button, const juce::String& tooltip, const char* paramId,
                    std::unique_ptr<ButtonAttachment>& attachment);
    void addChoiceBox (juce::ComboBox& box, const juce::StringArray& items, const juce::String& tooltip,
                       const char* paramId, std::unique_ptr<ComboBoxAttachment>& attachment);
    void updateBreathingKnob();
    void syncBreathingKnob();
    void showSyncedDelays();
    void advanceAnimations (double clockMs);

    OrrelinAudioProcessor& audioProcessor;
    TalvenorLookAndFeel editorLookAndFeel;
    juce::TooltipWindow tooltipWindow { this, 400 };
    // Everything below is drawn on the panel; the tooltip and the resize corner stay above it.
    FrontPanel panel;

    juce::TextButton prevPresetButton { "<" };
    PresetBox presetBox;
    juce::TextButton nextPresetButton { ">" };
    juce::ToggleButton hostSyncButton { "HOST SYNC" };
    juce::ComboBox subdivisionBox;
    std::unique_ptr<ButtonAttachment> hostSyncAttachment;
    std::unique_ptr<ComboBoxAttachment> subdivisionAttachment;

    KnobPointer inputTrimKnob, driveKnob;
    juce::ComboBox saturationBox;
    juce::ToggleButton autoGainButton { "AUTO-GAIN (+1.2dB)" };
    std::unique_ptr<ComboBoxAttachment> saturationAttachment;
    std::unique_ptr<ButtonAttachment> autoGainAttachment;

    std::unique_ptr<ConcentricPitchComponent> pitchComponent;
    KnobPointer spliceSpanKnob, spliceWindowKnob;
    std::unique_ptr<SpliceScopeComponent> spliceScope;
    juce::ToggleButton semitoneSnapButton { "SEMITONE SNAP" };
    juce::ToggleButton stereoSpreadButton { "STEREO SPREAD" };
    juce::ToggleButton cubicDacButton { "CUBIC DAC" };
    std::unique_ptr<ButtonAttachment> semitoneSnapAttachment, stereoSpreadAttachment, cubicDacAttachment;

    KnobPointer lcDriftKnob, envSensKnob, fmRateKnob, fmDepthKnob, envToPitchKnob, envToModKnob;
    CaptionLabel modLabel;
    juce::ComboBox modDestinationBox, envSpeedBox, haloSpeedBox;
    std::unique_ptr<ComboBoxAttachment> modDestinationAttachment, envSpeedAttachment, haloSpeedAttachment;

    KnobPointer delay1Knob, delay2Knob, dryWetKnob, feedbackKnob, fbDampKnob, outputLevelKnob;
    std::unique_ptr<CrossFeedbackWidget> crossFeedbackWidget;
    KnobPointer breatheDepthKnob;
    juce::ToggleButton envVcaButton { "ENV- VCA" };
    std::unique_ptr<ButtonAttachment> breatheOnAttachment;

    std::int32_t displayDriftSpeedIndex = 1;
    ScreenFit screenFit { *this };

    AlertWindowDialogs presetDialogs { *this };
    PresetMenu presetMenu;

    // What the preset box last showed: the box is set again only when this moves,
    // so a pending choice is never undone.
    struct ShownEntry
    {
        int program = 0;
        juce::String name;
        bool modified = false;
        bool operator== (const ShownEntry& other) const
        {
            return program == other.program && name == other.name && modified == other.modified;
        }
    } lastShown;

    ParameterChangeWatcher parameterWatcher { audioProcessor, [this] { syncPresetBox(); } };

    // The size the editor opened at; a size the musician gives it differs from it
    // and is kept with the processor's state.
    juce::Point<int> sizeAtOpening;
    bool isOpen = false;

    friend struct EditorProbe;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrrelinAudioProcessorEditor)
};
} // namespace orrelin
