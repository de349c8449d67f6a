// The preset dialogs as windows on a real screen: they take the keyboard in their
// name field, come back with a refused name to mend, are drawn in the editor's
// colours with their icon whole, and give the keyboard back to the editor when they
// close. Needs a display (ctest runs it under xvfb-run).

#include "WindowTestSupport.h"

#include "editor/Palette.h"

namespace
{
using namespace orrelin;
using namespace orrelin::test;

juce::AlertWindow* openDialog()
{
    return dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent());
}

struct Dialogs : EditorInWindow, ::testing::Test
{
    // The dialog that the menu item opens, once it is up.
    juce::AlertWindow* choose (PresetMenu::ItemId item)
    {
        probe.presetMenu().choose (item);
        return waitForDialog();
    }

    juce::AlertWindow* waitForDialog()
    {
        runUntil ([] { return openDialog() != nullptr && openDialog()->isShowing(); });
        return openDialog();
    }

    // Presses Return in the dialog and waits until it is gone.
    void accept (juce::AlertWindow& dialog)
    {
        juce::Component::SafePointer<juce::AlertWindow> closing (&dialog);
        press (dialog, juce::KeyPress (juce::KeyPress::returnKey));
        runUntil ([&] { return closing == nullptr || ! closing->isCurrentlyModal(); });
        runFor (50);
    }

    bool presetExists (const juce::String& name)
    {
        for (const auto& entry : processor.presetSession.userPresets())
            if (entry.name == name)
                return true;
        return false;
    }
};

TEST_F (Dialogs, SaveTakesTheTypedNameAtOnceAndGivesTheKeyboardBack)
{
    ORRELIN_NEEDS_DISPLAY();
    auto* dialog = choose (PresetMenu::saveAsItem);
    ASSERT_NE (dialog, nullptr);
    auto* field = dialog->getTextEditor ("name");
    ASSERT_NE (field, nullptr);
    EXPECT_TRUE (field->hasKeyboardFocus (false)) << "the field has the keys as the dialog opens";

    type (*dialog, "Abc");
    EXPECT_EQ (field->getText(), "Abc");
    accept (*dialog);
    EXPECT_TRUE (presetExists ("Abc"));
    EXPECT_TRUE (runUntil ([this] { return editor.hasKeyboardFocus (true); })) << "the editor has the keys again";
}

TEST_F (Dialogs, ARefusedNameComesBackToBeMended)
{
    ORRELIN_NEEDS_DISPLAY();
    auto* dialog = choose (PresetMenu::saveAsItem);
    ASSERT_NE (dialog, nullptr);
    type (*dialog, "A/b");
    accept (*dialog);

    auto* refusal = waitForDialog();
    ASSERT_NE (refusal, nullptr);
    EXPECT_EQ (refusal->getAlertType(), juce::MessageBoxIconType::WarningIcon);
    accept (*refusal);

    auto* again = waitForDialog();
    ASSERT_NE (again, nullptr);
    auto* field = again->getTextEditor ("name");
    ASSERT_NE (field, nullptr);
    EXPECT_EQ (field->getText(), "A/b") << "the name as typed";
    EXPECT_TRUE (field->hasKeyboardFocus (false));

    // Mended at the end: the name is selected, so End first.
    press (*again, juce::KeyPress (juce::KeyPress::endKey));
    press (*again, juce::KeyPress (juce::KeyPress::backspaceKey));
    press (*again, juce::KeyPress (juce::KeyPress::backspaceKey));
    type (*again, "-b");
    accept (*again);
    EXPECT_TRUE (presetExists ("A-b"));
    EXPECT_TRUE (runUntil ([this] { return editor.hasKeyboardFocus (true); }));
}

TEST_F (Dialogs, RenameOffersTheCurrentNameAndTakesTheOneTypedOverIt)
{
    ORRELIN_NEEDS_DISPLAY();
    ASSERT_TRUE (processor.presetSession.saveUserPreset ("Draft").wasOk());
    auto* dialog = choose (PresetMenu::renameItem);
    ASSERT_NE (dialog, nullptr);
    auto* field = dialog->getTextEditor ("name");
    ASSERT_NE (field, nullptr);
    EXPECT_TRUE (field->hasKeyboardFocus (false));
    EXPECT_EQ (field->getHighlightedText(), "Draft");

    // At once, before the loop has delivered what filling the field queued.
    type (*dialog, "Final");
    EXPECT_EQ (field->getText(), "Final") << "typing replaces the offered name";
    accept (*dialog);
    EXPECT_TRUE (presetExists ("Final")) << "the name typed over the offered one";
    EXPECT_FALSE (presetExists ("Draft"));
}

TEST_F (Dialogs, TheUndoKeysWorkAsSoonAsADialogCloses)
{
    ORRELIN_NEEDS_DISPLAY();
    auto& slider = probe.knobs()[0]->slider;
    const auto before = slider.getValue();
    {
        const juce::Slider::ScopedDragNotification dragging (slider);
        slider.setValue (before + 3.0, juce::sendNotificationSync);
    }

    auto* dialog = choose (PresetMenu::saveAsItem);
    ASSERT_NE (dialog, nullptr);
    press (*dialog, juce::KeyPress (juce::KeyPress::escapeKey));
    runUntil ([] { return openDialog() == nullptr; });

    EXPECT_TRUE (press (editor, juce::KeyPress ('z', juce::ModifierKeys::commandModifier, 0)));
    EXPECT_TRUE (runUntil ([&] { return slider.getValue() == before; }));
}

// Where the picture has pixels of the colour; empty where it has none.
juce::Rectangle<int> areaInColour (const juce::Image& picture, juce::uint32 colour)
{
    juce::Rectangle<int> area;
    for (int y = 0; y < picture.getHeight(); ++y)
        for (int x = 0; x < picture.getWidth(); ++x)
            if (closeTo (picture.getPixelAt (x, y), colour, 8))
                area = area.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : area.getUnion ({ x, y, 1, 1 });
    return area;
}

// Each kind of dialog in the editor's colours, its icon drawn whole inside it.
TEST_F (Dialogs, AreDrawnInTheEditorsColoursWithTheIconWhole)
{
    ORRELIN_NEEDS_DISPLAY();
    const auto refusal = [this]
    {
        auto* naming = choose (PresetMenu::saveAsItem);
        if (naming == nullptr)
            return naming;
        accept (*naming); // an empty name is refused
        return waitForDialog();
    };
    const auto deletion = [this]
    {
        EXPECT_TRUE (processor.presetSession.saveUserPreset ("Draft").wasOk());
        return choose (PresetMenu::deleteItem);
    };
    const struct
    {
        const char* kind;
        std::function<juce::AlertWindow*()> open;
        juce::uint32 iconColour; // 0: none
    } cases[] {
        { "warning", refusal, palette::orange },
        { "name", [this] { return choose (PresetMenu::saveAsItem); }, 0 },
        { "question", deletion, palette::cyanDeep },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.kind);
        auto* dialog = c.open();
        ASSERT_NE (dialog, nullptr);
        EXPECT_EQ (&dialog->getLookAndFeel(), &editor.getLookAndFeel());

        const auto picture = dialog->createComponentSnapshot (dialog->getLocalBounds());
        EXPECT_TRUE (pixelNear (picture, dialog->getWidth() / 2, 12, palette::panelFill));
        if (c.iconColour != 0)
        {
            const auto icon = areaInColour (picture, c.iconColour);
            EXPECT_TRUE (dialog->getLocalBounds().reduced (4).contains (icon)) << icon.toString();
            EXPECT_GE (icon.getHeight(), 40) << "drawn at full size: " << icon.toString();
        }

        while (auto* open = openDialog())
        {
            press (*open, juce::KeyPress (juce::KeyPress::escapeKey));
            runUntil ([open] { return openDialog() != open; });
        }
    }
}
} // namespace
