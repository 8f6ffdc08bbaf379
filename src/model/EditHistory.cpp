/*
 * Undo and redo for edits that touch both a map and the global tables, with a separate history for
 * each mode. The caller takes a capture() before an edit, makes the edit, then calls commit(),
 * which compares the capture with the live state and stores just the differences as one Step. Undo
 * and redo write the old or new values back into the same tree and tables, then call the step's
 * callback. Tables are handled as one run of bytes, in the order tableRegions() gives.
 */
#include "EditHistory.h"

#include <cstring>
#include <type_traits>

namespace
{
    // The tables are compared and restored byte by byte, which is valid only for trivially
    // copyable types. The size of 4 also rules out padding in a slot record.
    static_assert (std::is_trivially_copyable_v<SlotRecord> && sizeof (SlotRecord) == 4);
    static_assert (std::is_trivially_copyable_v<HuiWorkingCopies>);

    struct Region
    {
        juce::uint8* data;
        size_t size;
    };

    // Every table outside the trees that an edit can change.
    std::vector<Region> tableRegions()
    {
        // The order fixes the meaning of each stored byte index, so saveTables() and tableByte()
        // must both go through this list.
        return {
            { reinterpret_cast<juce::uint8*> (slotTable (modeMackie).data()), sizeof (SlotTable) },
            { reinterpret_cast<juce::uint8*> (slotTable (modeLogic).data()), sizeof (SlotTable) },
            { reinterpret_cast<juce::uint8*> (slotTable (modeUsrdefMcp).data()), sizeof (SlotTable) },
            { reinterpret_cast<juce::uint8*> (rotationPairs.data()), sizeof (rotationPairs) },
            { reinterpret_cast<juce::uint8*> (huiMessageTable.data()), sizeof (huiMessageTable) },
            { reinterpret_cast<juce::uint8*> (&huiWorkingCopies), sizeof (HuiWorkingCopies) },
        };
    }

    juce::uint8* tableByte (size_t index)
    {
        // Steps through the regions, subtracting each size: with 396 bytes per slot table, index
        // 1190 passes three of them and lands on byte 2 of rotationPairs, the first byte of pair
        // 1.
        for (auto& r : tableRegions())
        {
            if (index < r.size)
                return r.data + index;

            index -= r.size;
        }

        return nullptr;
    }
}

std::vector<juce::uint8> EditHistory::saveTables()
{
    std::vector<juce::uint8> bytes;

    for (auto& r : tableRegions())
        bytes.insert (bytes.end(), r.data, r.data + r.size);

    return bytes;
}

//==============================================================================
struct EditHistory::Step final : public juce::UndoableAction
{
    // A node is named by its path of child indices from the root, so a step still finds
    // it after the tree there has been replaced (a map loaded over another).
    struct PropertyChange
    {
        std::vector<int> path;
        juce::Identifier name;
        juce::var before, after;
        // These tell an absent property from one holding a void value, so that undo can remove
        // what the edit added.
        bool hadBefore, hasAfter;
    };

    struct ByteChange
    {
        size_t index;
        juce::uint8 before, after;
    };

    // Shares its node with the live map, so writing here changes the map the editor holds.
    juce::ValueTree map;
    std::vector<PropertyChange> properties;
    std::vector<ByteChange> bytes;
    juce::ValueTree wholeBefore, wholeAfter; // when the tree's shape changed
    std::function<void (bool)> alongside;
    bool performed = false;

    bool isEmpty() const { return properties.empty() && bytes.empty() && ! wholeBefore.isValid(); }

    // Walks the tree before and the live tree side by side; false when their shapes differ.
    bool collect (const juce::ValueTree& before, juce::ValueTree live, std::vector<int>& path)
    {
        // Paths of child indices make sense only while both trees have the same shape, so a
        // different type or child count ends the comparison.
        if (before.getType() != live.getType() || before.getNumChildren() != live.getNumChildren())
            return false;

        for (int i = 0; i < before.getNumProperties(); ++i)
        {
            const auto name = before.getPropertyName (i);
            const auto* after = live.getPropertyPointer (name);

            if (after == nullptr || *after != before[name])
                properties.push_back ({ path, name, before[name], after != nullptr ? *after : juce::var(), true, after != nullptr });
        }

        // The loop above has covered every property that existed before; this one adds those the
        // edit created.
        for (int i = 0; i < live.getNumProperties(); ++i)
        {
            const auto name = live.getPropertyName (i);

            if (! before.hasProperty (name))
                properties.push_back ({ path, name, {}, live[name], false, true });
        }

        for (int i = 0; i < live.getNumChildren(); ++i)
        {
            path.push_back (i);
            const bool same = collect (before.getChild (i), live.getChild (i), path);
            path.pop_back();

            if (! same)
                return false;
        }

        return true;
    }

    juce::ValueTree resolve (const std::vector<int>& path) const
    {
        auto node = map;

        for (auto i : path)
            node = node.getChild (i);

        // getChild() gives an invalid tree for an index out of range, and so does every further
        // step down from there; apply() skips such a node.
        return node;
    }

    void apply (bool after)
    {
        // Copies into the existing root rather than replacing it, so other references to the map
        // stay good. The properties list is empty in this case.
        if (wholeBefore.isValid())
            map.copyPropertiesAndChildrenFrom (after ? wholeAfter : wholeBefore, nullptr);

        for (auto& p : properties)
        {
            auto node = resolve (p.path);

            if (! node.isValid())
                continue;

            if (after ? p.hasAfter : p.hadBefore)
                node.setProperty (p.name, after ? p.after : p.before, nullptr);
            else
                node.removeProperty (p.name, nullptr);
        }

        for (auto& b : bytes)
            if (auto* byte = tableByte (b.index))
                *byte = after ? b.after : b.before;

        // Called last, when the map and tables already hold the restored state.
        if (alongside != nullptr)
            alongside (after);
    }

    bool perform() override
    {
        // The first time the edit has already been made by the editor.
        if (performed)
            apply (true);

        // UndoManager calls perform() once when the step is added and again on each redo, so only
        // later calls apply anything.
        performed = true;
        return true;
    }

    bool undo() override
    {
        apply (false);
        return true;
    }

    // With every step counting as one unit, the manager's size limit is a number of steps, and
    // getNumSteps() can return its unit total.
    int getSizeInUnits() override { return 1; }
};

//==============================================================================
EditHistory::EditHistory()
{
    for (int i = 0; i < numControlModes; ++i)
        managers.push_back (std::make_unique<juce::UndoManager> (maxStepsPerMode, 1));
}

EditHistory::~EditHistory() = default;

juce::UndoManager* EditHistory::manager (ControlMode mode) const
{
    return mode >= 0 && mode < (int) managers.size() ? managers[(size_t) mode].get() : nullptr;
}

EditHistory::Before EditHistory::capture (const juce::ValueTree& map, int selectedId)
{
    Before b;
    b.map = map;
    // A deep copy, whereas b.map above still refers to the live tree; commit() needs both to see
    // what changed.
    b.copy = map.createCopy();
    b.tables = saveTables();
    b.selectedId = selectedId;
    b.valid = map.isValid();
    return b;
}

bool EditHistory::commit (ControlMode mode, const Before& before, std::function<void (bool redone)> alongside)
{
    auto* m = manager (mode);

    if (m == nullptr || ! before.valid)
        return false;

    auto step = std::make_unique<Step>();
    step->map = before.map;

    std::vector<int> path;

    if (! step->collect (before.copy, before.map, path))
    {
        // collect() may have gathered changes before it met the difference in shape; the whole
        // trees stored next take their place.
        step->properties.clear();
        step->wholeBefore = before.copy;
        step->wholeAfter = before.map.createCopy();
    }

    const auto now = saveTables();

    for (size_t i = 0; i < now.size() && i < before.tables.size(); ++i)
        if (now[i] != before.tables[i])
            step->bytes.push_back ({ i, before.tables[i], now[i] });

    // An edit that left the map and tables as they were adds no step, and its callback is dropped.
    if (step->isEmpty())
        return false;

    step->alongside = std::move (alongside);

    // The transaction's name carries the control selected when the step was made.
    m->beginNewTransaction (juce::String (before.selectedId));
    // The manager takes ownership of the step and calls its perform(), which leaves the state
    // alone this first time.
    m->perform (step.release());
    // Closes the transaction, so that a later action can't join this step and be undone with it.
    m->beginNewTransaction();
    return true;
}

bool EditHistory::canUndo (ControlMode mode) const { auto* m = manager (mode); return m != nullptr && m->canUndo(); }
bool EditHistory::canRedo (ControlMode mode) const { auto* m = manager (mode); return m != nullptr && m->canRedo(); }

bool EditHistory::undo (ControlMode mode, int* selectedId) { return step (mode, false, selectedId); }
bool EditHistory::redo (ControlMode mode, int* selectedId) { return step (mode, true, selectedId); }

bool EditHistory::step (ControlMode mode, bool forward, int* selectedId)
{
    auto* m = manager (mode);

    if (m == nullptr || ! (forward ? m->canRedo() : m->canUndo()))
        return false;

    // The transaction's name is the control selected when the step was made.
    if (selectedId != nullptr)
    {
        // Read before the undo or redo, which moves on to another transaction with another name.
        // On failure above, selectedId is left untouched.
        const auto name = forward ? m->getRedoDescription() : m->getUndoDescription();
        *selectedId = name.isNotEmpty() ? name.getIntValue() : -1;
    }

    return forward ? m->redo() : m->undo();
}

int EditHistory::getNumSteps (ControlMode mode) const
{
    auto* m = manager (mode);
    return m != nullptr ? m->getNumberOfUnitsTakenUpByStoredCommands() : 0;
}

void EditHistory::clear()
{
    // Forgets the steps of every mode; the maps and tables keep their present values.
    for (auto& m : managers)
        m->clearUndoHistory();
}
