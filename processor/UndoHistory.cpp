/*
 * Keeps the undo steps and a cursor into them. add() drops the steps past the cursor before it
 * appends, undo() and redo() move the cursor and return the step it passes, and renameUserPreset()
 * edits every stored snapshot in place.
 */
#include "processor/UndoHistory.h"

namespace orrelin
{
void UndoHistory::add (UndoStep step)
{
    steps.erase (steps.begin() + (std::ptrdiff_t) position, steps.end());
    steps.push_back (std::move (step));
    // The cursor is set from the size after the oldest step is dropped, so it always ends up just
    // past the new step.
    if (steps.size() > maxSteps)
        steps.pop_front();
    position = steps.size();
}

const UndoStep* UndoHistory::undo()
{
    if (! canUndo())
        return nullptr;
    return &steps[--position];
}

const UndoStep* UndoHistory::redo()
{
    if (! canRedo())
        return nullptr;
    return &steps[position++];
}

void UndoHistory::renameUserPreset (const juce::String& from, const juce::String& to)
{
    for (auto& step : steps)
        for (auto* snapshot : { &step.before, &step.after })
            if (snapshot->shown.userPreset == from)
                snapshot->shown.userPreset = to;
}
} // namespace orrelin
