// The editor from the keyboard in a real window: the order Tab visits the controls
// in, the mark each control draws while it has the focus, the keys that work a
// focused switch, drop-down or routing box, and the focus coming back to the editor
// when its window is active again. Needs a display (ctest runs it under xvfb-run).

#include "WindowTestSupport.h"

#include "editor/Palette.h"

#include <map>

namespace
{
using namespace orrelin;
using namespace orrelin::test;

// The editor with its clock stopped, so that a control looks the same in two
// pictures unless its focus changed.
struct StillEditor : EditorInWindow
{
    StillEditor()
    {
        editor.stopTimer();
        probe.advanceAnimations (0.0);
        for (const auto& placed : probe.placedControls())
            byName[placed.name] = placed.control;
        // Shown here because no host gives a tempo.
        byName["tempo"] = &probe.tempoField();
    }

    juce::Component& control (const std::string& name) { return *byName.at (name); }

    // The name of the control on the panel that holds the component.
    std::string controlHolding (const juce::Component* component)
    {
        for (; component != nullptr; component = component->getParentComponent())
            for (const auto& [name, control] : byName)
                if (control == component)
                    return name;
        return "outside the panel";
    }

    std::map<std::string, juce::Component*> byName;
};

juce::Image pictureOf (juce::Component& control)
{
    return control.createComponentSnapshot (control.getLocalBounds());
}

int pixelsInFocusColour (const juce::Image& image)
{
    int count = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            count += closeTo (image.getPixelAt (x, y), palette::cyanLight, 12) ? 1 : 0;
    return count;
}

//==============================================================================
TEST (KeyboardFocus, TabVisitsTheControlsSectionBySectionAndEveryStopShowsIt)
{
    ORRELIN_NEEDS_DISPLAY();
    StillEditor e;
    auto& start = dynamic_cast<Editor::KnobWithHalo&> (e.control ("OUTPUT LEVEL")).slider;
    start.grabKeyboardFocus();
    ASSERT_TRUE (start.hasKeyboardFocus (false));

    // Each stop as the control on the panel that holds it, and how that control looked
    // with the focus. A value box's editor lives only while it has the focus.
    std::vector<const juce::Component*> stops;
    std::vector<std::pair<std::string, juce::Image>> focusedPictures;
    juce::StringArray visited;
    for (int i = 0; i < 200; ++i)
    {
        press (e.editor, juce::KeyPress (juce::KeyPress::tabKey));
        auto* stop = e.focused();
        if (stop == &start)
            break;
        ASSERT_NE (stop, nullptr) << "after " << visited.joinIntoString (", ");
        const auto holder = e.controlHolding (stop);
        stops.push_back (stop);
        if (e.byName.count (holder) != 0)
            focusedPictures.emplace_back (holder, pictureOf (e.control (holder)));
        if (visited.isEmpty() || visited[visited.size() - 1] != juce::String (holder))
            visited.add (holder);
    }

    // Round from OUTPUT LEVEL (its value box first) and back, within the editor; the
    // disabled FB BREATHE, the caption and the splice monitor take no focus.
    const juce::StringArray expected { "OUTPUT LEVEL", "routing", "ENV- VCA", "<", "preset box", ">", "A", "B",
                                       "copy slot", "tempo", "HOST SYNC", "subdivision", "INPUT TRIM", "DRIVE",
                                       "harmony mode", "harmony key", "harmony scale", "harmony interval",
                                       "harmony glide", "saturation", "AUTO-GAIN", "pitch", "SPLICE SPAN", "SPLICE WINDOW",
                                       "SEMITONE SNAP", "STEREO SPREAD", "CUBIC DAC", "LC DRIFT", "ENVF SENS",
                                       "FM RATE", "FM DEPTH", "ENVF -> PITCH", "ENVF -> MOD", "mod destination",
                                       "envelope speed", "halo speed", "DELAY 1", "DELAY 2", "DRY / WET", "FEEDBACK",
                                       "FB DAMP" };
    EXPECT_EQ (visited.joinIntoString (", "), expected.joinIntoString (", "));

    // Within a knob with a halo, the knob comes before its ring.
    auto& drive = dynamic_cast<Editor::KnobWithHalo&> (e.control ("DRIVE"));
    const auto at = [&stops] (const juce::Component& c) { return std::find (stops.begin(), stops.end(), &c) - stops.begin(); };
    EXPECT_LT (at (drive.slider), at (drive.haloSlider));

    // Every stop looks different while it has the focus.
    e.editor.grabKeyboardFocus();
    for (const auto& [holder, picture] : focusedPictures)
        EXPECT_FALSE (imagesEqual (picture, pictureOf (e.control (holder)))) << "no focus mark in " << holder;
}

// The controls that draw a mark of their own, one of each kind: a ring in the focus colour.
TEST (KeyboardFocus, EachKindOfControlDrawsItsMarkInTheFocusColour)
{
    ORRELIN_NEEDS_DISPLAY();
    StillEditor e;
    e.probe.toggles()[1]->setToggleState (true, juce::sendNotificationSync); // a switch that is on, too

    for (const auto* name : { "HOST SYNC", "AUTO-GAIN", "subdivision", "preset box", "<", "routing", "harmony glide" })
    {
        SCOPED_TRACE (name);
        auto& control = e.control (name);
        const auto unfocused = pictureOf (control);

        control.grabKeyboardFocus();
        ASSERT_TRUE (control.hasKeyboardFocus (true));
        const auto focused = pictureOf (control);
        EXPECT_GE (pixelsInFocusColour (focused) - pixelsInFocusColour (unfocused),
                   std::min (control.getWidth(), control.getHeight()));

        e.editor.grabKeyboardFocus();
        EXPECT_TRUE (samePixels (pictureOf (control), unfocused)) << "the mark goes with the focus";
    }
}

//==============================================================================
struct KeyCase
{
    const char* control;
    juce::KeyPress key;
    const char* effect;
};

bool menuIsOpen()
{
    return juce::ModalComponentManager::getInstance()->getNumModalComponents() > 0;
}

TEST (KeyboardFocus, SpaceWorksAFocusedSwitchAndSpaceOrReturnOpensADropDown)
{
    ORRELIN_NEEDS_DISPLAY();
    const juce::KeyPress space (juce::KeyPress::spaceKey), enter (juce::KeyPress::returnKey);
    const KeyCase cases[] {
        { "HOST SYNC", space, "toggles" }, { "ENV- VCA", space, "toggles" },
        { "subdivision", space, "opens" }, { "subdivision", enter, "opens" },
        { "saturation", space, "opens" }, { "preset box", space, "opens" }, { "preset box", enter, "opens" },
    };

    StillEditor e;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.control) + " with " + c.key.getTextDescription());
        auto& control = e.control (c.control);
        control.grabKeyboardFocus();

        if (juce::String (c.effect) == "toggles")
        {
            auto& button = dynamic_cast<juce::Button&> (control);
            const auto before = button.getToggleState();
            EXPECT_TRUE (press (control, c.key));
            EXPECT_TRUE (runUntil ([&] { return button.getToggleState() != before; }));
            continue;
        }

        auto& box = dynamic_cast<juce::ComboBox&> (control);
        EXPECT_TRUE (press (control, c.key));
        EXPECT_TRUE (runUntil (menuIsOpen));
        juce::PopupMenu::dismissAllActiveMenus();
        runUntil ([&box] { return ! menuIsOpen() && ! box.isPopupActive(); });
    }
}

TEST (KeyboardFocus, TheRoutingBoxesAnswerTheArrowsAndSpace)
{
    ORRELIN_NEEDS_DISPLAY();
    StillEditor e;
    auto& routing = e.control ("routing");
    auto* cross = e.processor.apvts.getRawParameterValue (ids::fbCrossX);
    routing.grabKeyboardFocus();
    ASSERT_TRUE (routing.hasKeyboardFocus (false));

    const std::pair<int, float> steps[] { { juce::KeyPress::rightKey, 1.0f }, { juce::KeyPress::rightKey, 1.0f },
                                          { juce::KeyPress::leftKey, 0.0f }, { juce::KeyPress::spaceKey, 1.0f },
                                          { juce::KeyPress::returnKey, 0.0f } };
    for (const auto& [key, expected] : steps)
    {
        EXPECT_TRUE (press (routing, juce::KeyPress (key)));
        EXPECT_EQ (cross->load(), expected) << juce::KeyPress (key).getTextDescription();
    }
}

//==============================================================================
// A stand-in for the standalone wrapper: its own button in the window above the editor.
struct WrapperContent : juce::Component
{
    explicit WrapperContent (juce::Component& editor)
    {
        addAndMakeVisible (options);
        addAndMakeVisible (editor);
        setSize (editor.getWidth(), editor.getHeight() + 30);
    }

    void resized() override
    {
        options.setBounds (0, 0, 100, 30);
        if (auto* editor = getChildComponent (1))
            editor->setTopLeftPosition (0, 30);
    }

    juce::TextButton options { "Options" };
};

TEST (KeyboardFocus, ComesBackToTheEditorWhenItsWindowIsActiveAgain)
{
    ORRELIN_NEEDS_DISPLAY();
    EditorInWindow e;
    WrapperContent wrapper (e.editor);
    e.window.setContentNonOwned (&wrapper, true);
    e.editor.grabKeyboardFocus();
    runFor (100);

    // The wrapper's button has the focus when a file chooser takes the keyboard.
    wrapper.options.grabKeyboardFocus();
    {
        juce::DocumentWindow chooser ("Load a saved state", juce::Colours::black, juce::DocumentWindow::allButtons);
        juce::TextEditor fileName;
        fileName.setSize (300, 30);
        chooser.setContentNonOwned (&fileName, true);
        chooser.setVisible (true);
        chooser.toFront (true);
        fileName.grabKeyboardFocus();
        ASSERT_TRUE (runUntil ([&] { return fileName.hasKeyboardFocus (false); }));
        runFor (100);
        chooser.clearContentComponent();
    }
    runFor (100);

    // The chooser closes: the window is active again and gives the focus back to the
    // button that had it, as JUCE does; the editor takes it from there.
    e.window.toFront (true);
    wrapper.options.grabKeyboardFocus();
    EXPECT_TRUE (runUntil ([&] { return e.editor.hasKeyboardFocus (true); }))
        << "focus is on " << (e.focused() != nullptr ? e.focused()->getName() : juce::String ("nothing"));

    // The undo keys reach the editor at once.
    auto& slider = e.probe.knobs()[0]->slider;
    const auto before = slider.getValue();
    {
        const juce::Slider::ScopedDragNotification dragging (slider);
        slider.setValue (before + 3.0, juce::sendNotificationSync);
    }
    EXPECT_TRUE (press (e.editor, juce::KeyPress ('z', juce::ModifierKeys::commandModifier, 0)));
    EXPECT_TRUE (runUntil ([&] { return slider.getValue() == before; }));

    e.window.setContentNonOwned (&e.editor, true);
}
} // namespace
