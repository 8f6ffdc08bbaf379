#pragma once

// Undo and redo of edits to the maps, one history per mode. A step is the mode's map (and
// the file it came from) before and after the edit: undo puts back the map as it was,
// redo as it was made. Steps of one mode never touch another mode's map.

#include "document/KeptState.h"

#include <vector>

class EditHistory
{
public:
    static constexpr int maxStepsPerMode = 200;

    struct Step
    {
        Map before, after;
        FileState fileBefore, fileAfter;
        int selectedId = -1;   // the control selected when the step was made
        std::vector<int> selectedIds;   // the controls, when several were
    };

    // Records a step of the mode's history (nothing when it changed nothing). Returns
    // whether a step was recorded; the steps undone before it are gone.
    bool commit (ControlMode mode, Step step);

    bool canUndo (ControlMode mode) const;
    bool canRedo (ControlMode mode) const;

    // The step to take back or to make again, its place in the history moved past it;
    // null when there is none.
    const Step* undo (ControlMode mode);
    const Step* redo (ControlMode mode);

    int getNumSteps (ControlMode mode) const;
    void clear();

private:
    struct ModeHistory
    {
        std::vector<Step> steps;
        size_t done = 0;   // the steps in effect
    };

    std::array<ModeHistory, numControlModes> modes;

    ModeHistory& of (ControlMode mode) { return modes[(size_t) juce::jlimit (0, numControlModes - 1, mode)]; }
    const ModeHistory& of (ControlMode mode) const { return modes[(size_t) juce::jlimit (0, numControlModes - 1, mode)]; }
};
