#pragma once

#include "processor/ParameterListening.h"
#include "processor/PresetHost.h"
#include "processor/UndoHistory.h"
#include "processor/UserPresetStore.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <functional>
#include <optional>
#include <set>
#include <vector>

namespace orrelin
{
// Where a step button goes from `current` among `count` entries; -1 when there
// is nowhere to go. An index outside the list steps in from its ends.
int steppedEntry (int current, int count, int direction) noexcept;

// A parameter counts as changed when its normalised value moved by more than this.
inline constexpr float modifiedTolerance = 1.0e-6f;

// What the preset box shows and what the musician does with it: the factory
// program or user preset on show, whether the sound still matches it, the user
// presets on disk, and the undo history of every change made in the editor.
// Lives with the processor so that a closed and reopened editor finds it all
// again. Message thread only; changes made on other threads (host automation,
// a state loaded by a host on its own thread) are never recorded.
class PresetSession : private juce::AudioProcessorParameter::Listener
{
public:
    PresetSession (PresetHost& processor, UserPresetStore store);
    ~PresetSession() override;

    // The shown entry's name, without any mark: a program's or a preset's, or
    // "Default settings" for a fresh instance, whose values are the parameters'
    // defaults rather than any program's.
    juce::String shownName() const;
    bool isUserPresetShown() const { return shown.kind == ShownSound::Kind::userPreset; }
    bool isFactoryProgramShown() const { return shown.kind == ShownSound::Kind::factoryProgram; }

    // True when some parameter that the shown entry sets differs from its value
    // there. A factory program sets what Init lists and its own values over them.
    // A preset deleted while on show counts as modified: no file holds its sound.
    bool isModified() const;

    // Whether revert() has somewhere to go back to: a modified entry that still
    // exists. A deleted preset has none, and reverting must not jump elsewhere.
    bool canRevert() const;

    // The user presets that load, sorted by name; the factory programs come before
    // them in the preset box.
    std::vector<UserPresetStore::Entry> userPresets() const;

    // Choosing the shown entry again does nothing unless the sound was modified,
    // when it restores the entry's values. Every load is one undo step.
    void chooseProgram (int index);
    juce::Result loadUserPreset (const juce::String& name);
    void revert();
    void step (int direction);

    // The answer to a name typed for "Save preset as": why it cannot be used, or
    // the existing preset it would replace (which asks for a confirmation first).
    struct NameCheck
    {
        juce::Result validity = juce::Result::ok();
        juce::String replaces; // empty: a new preset
    };
    NameCheck checkNewName (const juce::String& typed) const;
    juce::Result saveUserPreset (const juce::String& typed);
    juce::Result renameShownPreset (const juce::String& typed);
    juce::Result deleteShownPreset();

    bool canUndo() const noexcept { return history().canUndo(); }
    bool canRedo() const noexcept { return history().canRedo(); }
    void undo();
    void redo();

    // Records what changes while it lives as one undo step; off the message thread
    // it records nothing. A host's state load also shows the factory program the
    // state names again, and starts the history rather than being a step while
    // nothing has been recorded, as when a host restores its session.
    class RecordedLoad
    {
    public:
        enum class Kind
        {
            editorLoad,
            hostStateLoad
        };

        RecordedLoad (PresetSession& session, Kind kind);
        ~RecordedLoad();

    private:
        PresetSession& session;
        Kind kind;
        bool wasReplaying;
        std::optional<SoundSnapshot> before; // nothing: not on the message thread

        JUCE_DECLARE_NON_COPYABLE (RecordedLoad)
    };

    // A factory program chosen by the host or the editor: the box shows it again.
    void factoryProgramChosen();

    const UserPresetStore& store() const noexcept { return presetStore; }
    const UndoHistory& undoHistory() const noexcept { return history(); }

    // A/B compare: two sound slots. The slot on show holds the live sound; the other
    // keeps its sound aside, a copy of the first until it is first switched to.
    // Each slot has an undo history of its own, and a switch is one undo step in the
    // slot switched to, whose undoing shows the other slot again.
    int shownSlot() const noexcept { return activeSlot; } // 0: A, 1: B
    void switchSlot();
    // The sound on show becomes the other slot's too.
    void copyToOtherSlot();

    // The slots as a state block keeps them: which is on show, and the other's sound
    // as text (empty while the other slot has never been used).
    struct SavedSlots
    {
        bool secondSlotShown = false;
        juce::String otherSlot;
    };
    SavedSlots slotsToSave() const;
    // The slots of a loaded state block; a block without them means slot A on show
    // and nothing kept aside, as a fresh instance has.
    void restoreSlots (bool secondSlotShown, const juce::String& otherSlot);

private:
    void parameterValueChanged (int, float) override {}
    void parameterGestureChanged (int parameterIndex, bool gestureIsStarting) override;

    SoundSnapshot snapshot() const;
    UndoHistory& history() noexcept { return histories[(size_t) activeSlot]; }
    const UndoHistory& history() const noexcept { return histories[(size_t) activeSlot]; }
    void exchangeSlots();
    void showSound (const SoundSnapshot& target);
    juce::String slotText (const SoundSnapshot& sound) const;
    SoundSnapshot soundFromSlotText (const juce::String& text) const;
    void recordLoad (const std::function<void()>& load);
    void showFactoryProgram (int index);
    std::vector<float> currentValues() const;
    void record (const SoundSnapshot& before, const SoundSnapshot& after, const std::set<int>& touched);
    void restore (const SoundSnapshot& target, const std::vector<int>& changedParameters);
    bool differsFrom (const std::vector<float>& reference) const;
    std::vector<float> defaultValues() const;
    void showUserPreset (const juce::String& name);

    PresetHost& host;
    UserPresetStore presetStore;
    std::array<UndoHistory, 2> histories;
    int activeSlot = 0;
    std::optional<SoundSnapshot> otherSlot; // nothing: the other slot was never used

    ShownSound shown { ShownSound::Kind::defaults, {}, {} };

    SoundSnapshot gestureStart;
    std::set<int> gestureParameters;
    int openGestures = 0;
    bool replaying = false;
    bool anythingRecorded = false;
    ParameterListening listening;
};
} // namespace orrelin
