#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <deque>
#include <vector>

namespace orrelin
{
// What the preset box names: a factory program, a fresh instance's defaults, a
// user preset, or a user preset deleted while it was on show (its sound is still
// there, but no file holds it any more).
struct ShownSound
{
    enum class Kind
    {
        factoryProgram,
        defaults,
        userPreset,
        deletedPreset
    };

    Kind kind = Kind::factoryProgram;
    juce::String userPreset;             // the preset's name, for the two preset kinds
    std::vector<float> userPresetValues; // the values that preset set
};

// Everything an undo step puts back: the parameters' normalised values in the
// processor's parameter order, the factory program index and what the preset
// box showed.
struct SoundSnapshot
{
    std::vector<float> values;
    int program = 0;
    ShownSound shown;
};

// One change made in the editor: the sound before and after it, and the
// parameters it touched (a knob drag touches one; a load, every one it moved).
struct UndoStep
{
    SoundSnapshot before, after;
    std::vector<int> changedParameters;
    bool switchesSlot = false; // an A/B switch: undoing it shows the other slot again
};

// A bounded list of steps with a cursor: undoing moves back, redoing forward, and
// a new step drops whatever could have been redone. Past the bound the oldest
// step is forgotten.
class UndoHistory
{
public:
    static constexpr std::size_t maxSteps = 100;

    void add (UndoStep step);
    bool canUndo() const noexcept { return position > 0; }
    bool canRedo() const noexcept { return position < steps.size(); }

    // The step to undo or redo, moving the cursor; nullptr when there is none.
    const UndoStep* undo();
    const UndoStep* redo();

    std::size_t size() const noexcept { return steps.size(); }

    // Every remembered user preset name `from` becomes `to`.
    void renameUserPreset (const juce::String& from, const juce::String& to);

private:
    std::deque<UndoStep> steps;
    std::size_t position = 0; // steps before it are done, from it on undone
};
} // namespace orrelin
