/*
 * Tracks which entry the preset box shows, whether the live parameters still match it, and the
 * undo history of editor changes, one history for each A/B slot. Editor loads go through
 * recordLoad, whose RecordedLoad snapshots the sound, sets `replaying` so the load's own gestures
 * are ignored, and records one step when it is destroyed. Gestures from the parameter listener are
 * grouped: the first begin takes a snapshot and the last end records the step. Undo, redo and slot
 * switches replay sounds with `replaying` set, so nothing they do is recorded again. `shown` is
 * the shared record of the entry on show, and isModified, canRevert and step all read it.
 */
#include "processor/PresetSession.h"

#include "processor/FactoryPresets.h"
#include "processor/StatePersistence.h"

#include <charconv>
#include <cmath>
#include <optional>

namespace orrelin
{
namespace
{
bool onMessageThread() { return juce::MessageManager::existsAndIsCurrentThread(); }

// Strictly greater than the tolerance: 0.5 against 0.5000005 differs by 5e-7 and counts as
// unchanged.
bool isAwayFrom (float value, float reference) { return std::abs (value - reference) > modifiedTolerance; }
} // namespace

// Adding `count` keeps the dividend non-negative, so the result wraps at both ends. With 5
// entries, current 2 and direction +1 give (2+5+1)%5 = 3; current 0 and direction -1 give 4;
// current -1 and direction -1 give 4, the last entry.
int steppedEntry (int current, int count, int direction) noexcept
{
    if (count < 1)
        return -1;
    if (! juce::isPositiveAndBelow (current, count))
        return direction > 0 ? 0 : count - 1;
    return (current + count + (direction > 0 ? 1 : -1)) % count;
}

// `listening` is the last member, so it is built after the histories and the other state that
// gesture callbacks use. Being last, it is also destroyed first.
PresetSession::PresetSession (PresetHost& processor, UserPresetStore store)
    : host (processor), presetStore (std::move (store)), listening (host.parameters(), *this)
{
}

PresetSession::~PresetSession() = default;

//==============================================================================
std::vector<float> PresetSession::currentValues() const
{
    // Normalised values in parameter order, so each value's position is its parameter index.
    std::vector<float> values;
    for (const auto* parameter : host.parameters())
        values.push_back (parameter->getValue());
    return values;
}

SoundSnapshot PresetSession::snapshot() const
{
    return { currentValues(), host.programIndex(), shown };
}

// Only the overlap of the two lists is compared, so an empty reference never counts as modified.
bool PresetSession::differsFrom (const std::vector<float>& reference) const
{
    const auto& parameters = host.parameters();
    for (size_t i = 0; i < reference.size() && i < (size_t) parameters.size(); ++i)
        if (isAwayFrom (parameters[(int) i]->getValue(), reference[i]))
            return true;
    return false;
}

std::vector<float> PresetSession::defaultValues() const
{
    std::vector<float> values;
    for (const auto* parameter : host.parameters())
        values.push_back (parameter->getDefaultValue());
    return values;
}

juce::String PresetSession::shownName() const
{
    switch (shown.kind)
    {
        case ShownSound::Kind::defaults: return "Default settings";
        case ShownSound::Kind::userPreset:
        case ShownSound::Kind::deletedPreset: return shown.userPreset;
        case ShownSound::Kind::factoryProgram:
        default: return host.programName (host.programIndex());
    }
}

bool PresetSession::canRevert() const
{
    return shown.kind != ShownSound::Kind::deletedPreset && isModified();
}

bool PresetSession::isModified() const
{
    if (shown.kind == ShownSound::Kind::deletedPreset)
        return true;
    if (isUserPresetShown())
        return differsFrom (shown.userPresetValues);
    if (shown.kind == ShownSound::Kind::defaults)
        return differsFrom (defaultValues());

    // A program index outside the factory list has nothing to compare against, so the sound counts
    // as unmodified.
    const auto& presets = factoryPresets();
    const int program = host.programIndex();
    if (! juce::isPositiveAndBelow (program, (int) presets.size()))
        return false;

    // What selecting the program sets: Init's values, then the program's over them.
    std::vector<std::optional<float>> expected ((size_t) host.parameters().size());
    const auto note = [&] (const FactoryPreset& preset)
    {
        for (const auto& [id, value] : preset.values)
            if (auto* parameter = host.parameterTree().getParameter (id))
                expected[(size_t) parameter->getParameterIndex()] = parameter->convertTo0to1 (value);
    };
    if (program > 0)
        note (presets.front());
    note (presets[(size_t) program]);

    const auto& parameters = host.parameters();
    for (size_t i = 0; i < expected.size(); ++i)
        if (expected[i].has_value() && isAwayFrom (parameters[(int) i]->getValue(), *expected[i]))
            return true;
    return false;
}

//==============================================================================
std::vector<UserPresetStore::Entry> PresetSession::userPresets() const
{
    // Presets whose state would not load are left out of the list.
    return presetStore.list ([this] (const juce::MemoryBlock& state)
                             { return isLoadableState (state, host.parameterTree()); });
}

void PresetSession::showFactoryProgram (int index)
{
    host.applyProgram (index);
    // The reset comes after applyProgram, so it replaces whatever user preset or defaults was
    // shown.
    shown = {};
}

void PresetSession::chooseProgram (int index)
{
    if (! juce::isPositiveAndBelow (index, host.programCount()))
        return;
    // The entry on show, unchanged: reloading it would only send the same values again.
    if (index == host.programIndex() && isFactoryProgramShown() && ! isModified())
        return;
    recordLoad ([&] { showFactoryProgram (index); });
}

juce::Result PresetSession::loadUserPreset (const juce::String& name)
{
    const auto entry = presetStore.find (name);
    if (! entry.has_value())
        return UserPresetStore::noPresetNamed (name);

    juce::MemoryBlock state;
    if (const auto read = UserPresetStore::readFile (entry->file, state); read.failed())
        return read;

    // The state is decoded before recordLoad, so an unreadable preset changes nothing and records
    // no step.
    const auto restored = loadableState (state, host.parameterTree());
    if (! restored.has_value())
        return juce::Result::fail ("The preset " + entry->name.quoted() + " holds no settings Orrelin can load.");

    recordLoad ([&]
    {
        host.applyState (*restored, StateScope::sound);
        // The reference values are taken after applyState has settled stepped parameters, so a
        // fresh load compares as unmodified.
        showUserPreset (entry->name);
    });
    return juce::Result::ok();
}

void PresetSession::revert()
{
    if (! canRevert())
        return;

    if (isFactoryProgramShown())
    {
        recordLoad ([this] { showFactoryProgram (host.programIndex()); });
        return;
    }

    recordLoad ([this]
    {
        // A user preset goes back to the values taken when it was shown; the defaults entry goes
        // back to every parameter's default. Unlike restore, these values are sent without
        // gestures.
        const auto target = isUserPresetShown() ? shown.userPresetValues : defaultValues();
        const auto& parameters = host.parameters();
        for (size_t i = 0; i < target.size() && i < (size_t) parameters.size(); ++i)
            parameters[(int) i]->setValueNotifyingHost (target[i]);
    });
}

void PresetSession::showUserPreset (const juce::String& name)
{
    // This is the reference that isModified and revert use for the preset.
    shown = { ShownSound::Kind::userPreset, name, currentValues() };
}

void PresetSession::step (int direction)
{
    // Entries are numbered with the programs first and the presets after them. With 4 programs and
    // 3 presets, preset 1 is entry 5; a step of +1 from entry 6 wraps to (6+7+1)%7 = 0, which is
    // program 0.
    const auto presets = userPresets();
    const int numPrograms = host.programCount();

    // Defaults and a deleted preset are in no list: a step enters it at its ends.
    int current = isFactoryProgramShown() ? host.programIndex() : -1;
    // A shown preset missing from the list, for example because it no longer loads, leaves current
    // at -1.
    if (isUserPresetShown())
        for (size_t i = 0; i < presets.size(); ++i)
            if (presets[i].name == shown.userPreset)
                current = numPrograms + (int) i;

    const int target = steppedEntry (current, numPrograms + (int) presets.size(), direction);
    if (target < 0)
        return;
    if (target < numPrograms)
        recordLoad ([&] { showFactoryProgram (target); });
    else
        loadUserPreset (presets[(size_t) (target - numPrograms)].name);
}

//==============================================================================
PresetSession::NameCheck PresetSession::checkNewName (const juce::String& typed) const
{
    // The name is tidied first, so the check sees the same name that saveUserPreset would write.
    const auto name = UserPresetStore::tidyName (typed);
    NameCheck check { UserPresetStore::checkName (name), {} };
    if (check.validity.wasOk())
        if (const auto existing = presetStore.find (name))
            check.replaces = existing->name;
    return check;
}

juce::Result PresetSession::saveUserPreset (const juce::String& typed)
{
    const auto name = UserPresetStore::tidyName (typed);
    juce::MemoryBlock state;
    host.writeState (state);

    const auto written = presetStore.write (name, state);
    // The sound becomes the shown preset only when the file was written.
    if (written.wasOk())
        showUserPreset (name);
    return written;
}

juce::Result PresetSession::renameShownPreset (const juce::String& typed)
{
    if (! isUserPresetShown())
        return juce::Result::fail ("Only a user preset can be renamed.");

    const auto name = UserPresetStore::tidyName (typed);
    const auto renamed = presetStore.rename (shown.userPreset, name);
    if (renamed.wasOk())
    {
        // Both slots' histories learn the new name, so an undo shows the preset under it.
        for (auto& slotHistory : histories)
            slotHistory.renameUserPreset (shown.userPreset, name);
        shown.userPreset = name;
    }
    return renamed;
}

juce::Result PresetSession::deleteShownPreset()
{
    if (! isUserPresetShown())
        return juce::Result::fail ("Only a user preset can be deleted.");

    // The sound stays, under its old name and marked unsaved, until something else is shown.
    const auto removed = presetStore.remove (shown.userPreset);
    // The name and reference values stay in `shown`, so shownName still gives the old name.
    if (removed.wasOk())
        shown.kind = ShownSound::Kind::deletedPreset;
    return removed;
}

//==============================================================================
void PresetSession::undo()
{
    if (const auto* step = history().undo())
    {
        // A switch is undone by exchanging the slots again. exchangeSlots toggles activeSlot, so
        // from then on history() is the other slot's.
        if (step->switchesSlot)
            exchangeSlots();
        else
            restore (step->before, step->changedParameters);
    }
}

void PresetSession::redo()
{
    if (const auto* step = history().redo())
    {
        if (step->switchesSlot)
            exchangeSlots();
        else
            restore (step->after, step->changedParameters);
    }
}

// Each value goes to the host as a gesture of its own, as if the musician had
// moved the control back.
void PresetSession::restore (const SoundSnapshot& target, const std::vector<int>& changedParameters)
{
    // Set for this scope only, so gestures begun below are not recorded as new steps.
    const juce::ScopedValueSetter<bool> notRecorded (replaying, true);
    const auto& parameters = host.parameters();
    for (const int index : changedParameters)
    {
        // Indices that fit neither the parameters nor the snapshot are skipped.
        if (! juce::isPositiveAndBelow (index, parameters.size()) || (size_t) index >= target.values.size())
            continue;
        auto* parameter = parameters[index];
        parameter->beginChangeGesture();
        parameter->setValueNotifyingHost (target.values[(size_t) index]);
        parameter->endChangeGesture();
    }
    // Values come first, then the program and the shown entry they belonged to.
    host.showProgram (target.program);
    shown = target.shown;
}

// `touched` empty: a load, which counts every parameter it moved.
void PresetSession::record (const SoundSnapshot& before, const SoundSnapshot& after, const std::set<int>& touched)
{
    UndoStep step { before, after, {} };
    // An exact comparison, unlike isModified's tolerance: any change in value counts.
    for (size_t i = 0; i < before.values.size() && i < after.values.size(); ++i)
        if (before.values[i] != after.values[i] && (touched.empty() || touched.count ((int) i) > 0))
            step.changedParameters.push_back ((int) i);

    // Showing a different entry is a step even when no value moved.
    const bool entryChanged = before.program != after.program || before.shown.kind != after.shown.kind
                              || before.shown.userPreset != after.shown.userPreset;
    if (step.changedParameters.empty() && ! entryChanged)
        return;

    history().add (std::move (step));
    // RecordedLoad reads this to decide whether a host's state load becomes a step.
    anythingRecorded = true;
}

void PresetSession::recordLoad (const std::function<void()>& load)
{
    const RecordedLoad recorded (*this, RecordedLoad::Kind::editorLoad);
    load();
}

PresetSession::RecordedLoad::RecordedLoad (PresetSession& sessionToRecord, Kind loadKind)
    : session (sessionToRecord), kind (loadKind), wasReplaying (sessionToRecord.replaying)
{
    // Off the message thread `before` stays empty, and the destructor then does nothing.
    if (! onMessageThread())
        return;
    before = session.snapshot();
    // The earlier `replaying` value is kept so that the destructor restores it rather than
    // clearing a flag set by an enclosing replay.
    session.replaying = true;
}

PresetSession::RecordedLoad::~RecordedLoad()
{
    if (! before.has_value())
        return;

    if (kind == Kind::hostStateLoad)
        session.shown = {};
    session.replaying = wasReplaying;
    // A host load before anything was recorded leaves the history empty, as when a session is
    // restored.
    if (kind == Kind::editorLoad || session.anythingRecorded)
        session.record (*before, session.snapshot(), {});
}

void PresetSession::factoryProgramChosen()
{
    if (onMessageThread())
        shown = {};
}

void PresetSession::parameterGestureChanged (int parameterIndex, bool gestureIsStarting)
{
    // The thread first: `replaying` belongs to the message thread, and gestures may
    // come from any thread (host automation).
    if (! onMessageThread() || replaying)
        return;

    if (gestureIsStarting)
    {
        // Overlapping gestures make one step. For example, begin A (count 1, snapshot taken),
        // begin B (2), end A (1), end B (0) records A and B together.
        if (openGestures++ == 0)
        {
            gestureStart = snapshot();
            gestureParameters.clear();
        }
        gestureParameters.insert (parameterIndex);
        return;
    }

    // An end without a matching begin leaves the count at zero and records nothing.
    if (openGestures > 0 && --openGestures == 0)
        record (gestureStart, snapshot(), gestureParameters);
}
//==============================================================================
// The slot on show and the one aside trade places: the live sound goes aside and
// the other slot's sound, a copy of the live one the first time, is shown.
void PresetSession::exchangeSlots()
{
    const auto leaving = snapshot();
    {
        const juce::ScopedValueSetter<bool> notRecorded (replaying, true);
        // The first time, otherSlot is empty and `leaving` is shown, which moves no values: the
        // other slot starts as a copy.
        showSound (otherSlot.value_or (leaving));
    }
    otherSlot = leaving;
    activeSlot = 1 - activeSlot;
}

void PresetSession::switchSlot()
{
    const auto before = snapshot();
    exchangeSlots();
    // exchangeSlots has already toggled activeSlot, so this step goes into the history of the slot
    // switched to.
    UndoStep step { before, snapshot(), {}, true };
    for (size_t i = 0; i < step.before.values.size() && i < step.after.values.size(); ++i)
        if (step.before.values[i] != step.after.values[i])
            step.changedParameters.push_back ((int) i);
    history().add (std::move (step));
    anythingRecorded = true;
}

void PresetSession::copyToOtherSlot()
{
    // Records no undo step.
    otherSlot = snapshot();
}

// As a preset load tells the host: each value that moves, then the program.
void PresetSession::showSound (const SoundSnapshot& target)
{
    const auto& parameters = host.parameters();
    for (size_t i = 0; i < target.values.size() && i < (size_t) parameters.size(); ++i)
        if (parameters[(int) i]->getValue() != target.values[i])
            parameters[(int) i]->setValueNotifyingHost (target.values[i]);
    host.showProgram (target.program);
    shown = target.shown;
}

PresetSession::SavedSlots PresetSession::slotsToSave() const
{
    // An empty text means the other slot was never used, and restoreSlots reads it back as such.
    return { activeSlot == 1, otherSlot.has_value() ? slotText (*otherSlot) : juce::String() };
}

void PresetSession::restoreSlots (bool secondSlotShown, const juce::String& otherSlotText)
{
    activeSlot = secondSlotShown ? 1 : 0;
    otherSlot.reset();
    // Empty text leaves the other slot unused, as in a fresh instance.
    if (otherSlotText.isNotEmpty())
        otherSlot = soundFromSlotText (otherSlotText);
}

// "program=3;drive=0.25;…": the program index, then each parameter's normalised
// value by id, written so that it reads back to the same float.
juce::String PresetSession::slotText (const SoundSnapshot& sound) const
{
    juce::StringArray fields { "program=" + juce::String (sound.program) };
    const auto& parameters = host.parameters();
    for (size_t i = 0; i < sound.values.size() && i < (size_t) parameters.size(); ++i)
    {
        const auto* withId = dynamic_cast<const juce::AudioProcessorParameterWithID*> (parameters[(int) i]);
        if (withId == nullptr)
            continue;
        char digits[32] {};
        // With no format given, to_chars writes the shortest text that reads back to the same
        // float, which fits well within 32 bytes.
        const auto written = std::to_chars (std::begin (digits), std::end (digits), sound.values[i]);
        fields.add (withId->paramID + "=" + juce::String (digits, (size_t) (written.ptr - digits)));
    }
    return fields.joinIntoString (";");
}

// What the text does not say, or says badly, stays as the sound is now.
SoundSnapshot PresetSession::soundFromSlotText (const juce::String& text) const
{
    // Starting from the live sound means fields the text lacks keep their current values. The
    // shown entry is cleared.
    auto sound = snapshot();
    sound.shown = {};
    for (const auto& field : juce::StringArray::fromTokens (text, ";", {}))
    {
        const auto key = field.upToFirstOccurrenceOf ("=", false, false);
        const auto value = field.fromFirstOccurrenceOf ("=", false, false).toStdString();
        if (key == "program")
        {
            // The index is held to the program list: "program=99" with 8 programs gives 7, and
            // with no programs it gives 0.
            sound.program = juce::jlimit (0, juce::jmax (0, host.programCount() - 1), parseProgramIndex (juce::String (value)));
            continue;
        }
        float number = 0.0f;
        // A field is skipped when its number fails to parse or is not finite, or when its id names
        // no parameter. Other values are held to 0..1, so 1.5 becomes 1.
        const auto parsed = std::from_chars (value.data(), value.data() + value.size(), number);
        auto* parameter = host.parameterTree().getParameter (key);
        if (parameter != nullptr && parsed.ec == std::errc() && std::isfinite (number))
            sound.values[(size_t) parameter->getParameterIndex()] = juce::jlimit (0.0f, 1.0f, number);
    }
    return sound;
}
} // namespace orrelin
