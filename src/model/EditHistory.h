#pragma once

// Undo and redo of edits to the maps, one history per mode.
//
// An edit changes a map's tree and, for some controls, tables outside it that the
// transfer reads (the MCP slot tables, the rotation pairs, the HUI message table and the
// usrdef-hui working copies). A step is taken as the difference between the state before
// and after the edit: undo writes back exactly what the step changed, in the tree and in
// those tables, and redo writes it again. Anything the step did not change stays as it is,
// so undoing in one mode never takes back what was done since in another.
//
// Built on the toolkit's UndoManager (one per mode, bounded); nothing here needs a window.

#include "ControlModes.h"

#include <juce_data_structures/juce_data_structures.h>

#include <functional>
#include <memory>
#include <vector>

class EditHistory
{
public:
    static constexpr int maxStepsPerMode = 200;

    // The state of a map and of the tables outside it, taken before an edit.
    class Before
    {
    public:
        Before() = default;

    private:
        friend class EditHistory;
        juce::ValueTree map;   // the live tree the edit goes to
        juce::ValueTree copy;  // its state before the edit
        std::vector<juce::uint8> tables;
        int selectedId = -1;
        bool valid = false;
    };

    EditHistory();
    ~EditHistory();

    // Takes the state before an edit: the tree that holds the maps (the store's "modes",
    // or a single map) and the tables outside it.
    static Before capture (const juce::ValueTree& root, int selectedId = -1);

    // Records the edit made since `before` as one step of the mode's history (nothing when
    // nothing changed). Returns whether a step was recorded. `alongside`, when given, is
    // called with false when the step is undone and with true when it is redone, for what
    // belongs to the step outside the maps and tables (the file a load came from).
    bool commit (ControlMode mode, const Before& before, std::function<void (bool redone)> alongside = {});

    bool canUndo (ControlMode mode) const;
    bool canRedo (ControlMode mode) const;

    // Take back or redo the mode's last step; false when there is none. selectedId is set
    // to the control that was selected when the step was made (-1 when none).
    bool undo (ControlMode mode, int* selectedId = nullptr);
    bool redo (ControlMode mode, int* selectedId = nullptr);

    int getNumSteps (ControlMode mode) const;
    void clear();

    // The tables outside the trees as one block of bytes (for tests and the step's diff).
    static std::vector<juce::uint8> saveTables();

private:
    struct Step;
    std::vector<std::unique_ptr<juce::UndoManager>> managers;

    juce::UndoManager* manager (ControlMode mode) const;
    bool step (ControlMode mode, bool forward, int* selectedId);
};
