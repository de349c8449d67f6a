#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <deque>
#include <vector>

namespace orrelin
{
// Everything an undo step puts back: the parameters' normalised values in the
// processor's parameter order, the factory program index and the user preset the
// preset box showed, with the values that preset set.
struct SoundSnapshot
{
    std::vector<float> values;
    int program = 0;
    juce::String userPreset; // empty: the box showed the factory program
    std::vector<float> userPresetValues;
};

// One change made in the editor: the sound before and after it, and the
// parameters it touched (a knob drag touches one; a load, every one it moved).
struct UndoStep
{
    SoundSnapshot before, after;
    std::vector<int> changedParameters;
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
