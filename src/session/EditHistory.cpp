/*
 * Keeps each mode's edits in a vector with a count of those in effect: undo and redo move the
 * count, and commit drops what lies beyond it before adding.
 */
#include "EditHistory.h"

bool EditHistory::commit (ControlMode mode, Step step)
{
    if (step.before == step.after && step.fileBefore == step.fileAfter)
        return false;

    auto& h = of (mode);
    h.steps.erase (h.steps.begin() + (std::ptrdiff_t) h.done, h.steps.end());
    h.steps.push_back (std::move (step));

    if ((int) h.steps.size() > maxStepsPerMode)
        h.steps.erase (h.steps.begin(), h.steps.begin() + (std::ptrdiff_t) (h.steps.size() - (size_t) maxStepsPerMode));

    // Taken after the trim, since dropping the oldest step shifts the others down.
    h.done = h.steps.size();
    return true;
}

bool EditHistory::canUndo (ControlMode mode) const { return of (mode).done > 0; }
bool EditHistory::canRedo (ControlMode mode) const { return of (mode).done < of (mode).steps.size(); }
int EditHistory::getNumSteps (ControlMode mode) const { return (int) of (mode).steps.size(); }

const EditHistory::Step* EditHistory::undo (ControlMode mode)
{
    auto& h = of (mode);

    if (h.done == 0)
        return nullptr;

    // The pointer leads into the vector, so use it before the next commit or clear.
    return &h.steps[--h.done];
}

const EditHistory::Step* EditHistory::redo (ControlMode mode)
{
    auto& h = of (mode);

    if (h.done >= h.steps.size())
        return nullptr;

    return &h.steps[h.done++];
}

void EditHistory::clear()
{
    for (auto& h : modes)
        h = {};
}
