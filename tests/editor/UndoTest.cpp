// Undo and redo in the editor: every field family in every mode that can be edited, the R
// reset and "Load File" as single steps, one history per mode. What the unit receives and
// what a save writes after "edit, edit, undo, undo" is byte for byte what it was before.

#include "EditorTestFixture.h"
#include "link/VirtualUnitPorts.h"

#include "model/EditHistory.h"

class Undo : public EditorTest
{
protected:
    std::unique_ptr<ScopedVirtualUnit> virtualUnit;

    void SetUp() override
    {
        EditorTest::SetUp();
        virtualUnit = std::make_unique<ScopedVirtualUnit>();
        store().setOutputDeviceName (virtualUnit->unit->getPortName());
    }

    void TearDown() override
    {
        virtualUnit.reset();
        jogPage = 0;
        EditorTest::TearDown();
    }

    std::vector<juce::uint8> transfer()
    {
        EXPECT_TRUE (store().sendMapping().wasOk());
        auto& unit = *virtualUnit->unit;
        return bytesOf (unit.getTransfer (unit.getNumTransfers() - 1).bytes);
    }

    juce::MemoryBlock saved (const juce::String& name)
    {
        auto file = tempFile (name);
        dialogs->fileToSave = file;
        click (panel->saveButton);
        juce::MemoryBlock data;
        file.loadFileAsData (data);
        return data;
    }

    void keys (int key, juce::ModifierKeys mods) { panel->keyPressed (juce::KeyPress (key, mods, 0)); }
    void undo() { keys ('z', juce::ModifierKeys::commandModifier); }
    void redo() { keys ('z', juce::ModifierKeys (juce::ModifierKeys::commandModifier | juce::ModifierKeys::shiftModifier)); }
    void redoY() { keys ('y', juce::ModifierKeys::commandModifier); }
};

namespace
{
    struct Edit { int id; int field; int index; }; // field: 0 type, 1 channel, 2 message, 3 rotation

    struct FamilyCase
    {
        const char* name;
        ControlMode mode;
        std::vector<Edit> edits;
    };

    std::vector<FamilyCase> families()
    {
        return {
            { "usrdef-mcp: type, channel, number, rotation of a knob", modeUsrdefMcp, { { 66, 0, 1 }, { 66, 1, 2 }, { 66, 2, 20 }, { 66, 3, 1 }, { 3, 0, 0 }, { 3, 2, 60 } } },
            { "usrdef-hui: zone/port pairs of a key, a knob, a fader, the jog wheel", modeUsrdefHui, { { 3, 2, 45 }, { 66, 2, 6 }, { 78, 2, 12 }, { 79, 2, 5 }, { 3, 2, 44 } } },
        };
    }
}

TEST_F (Undo, EveryFieldFamilyComesBackByteForByte)
{
    for (auto& c : families())
    {
        SCOPED_TRACE (c.name);
        enterMode (c.mode);
        const auto wireBefore = transfer();
        const auto fileBefore = saved ("before.layra");

        MapComboBox* fields[] = { &panel->typeField, &panel->channelField, &panel->messageField, &panel->rotationField };
        int steps = 0;

        for (auto& e : c.edits)
        {
            click (e.id);
            auto& field = *fields[e.field];

            if (! field.isEnabled() || ! field.isVisible() || e.index >= field.getNumItems() || field.getSelectedItemIndex() == e.index)
                continue;

            choose (field, e.index);
            ++steps;
        }

        ASSERT_GT (steps, 0);
        const auto wireEdited = transfer();
        ASSERT_FALSE (wireEdited == wireBefore);
        EXPECT_EQ (panel->getEditHistory().getNumSteps (c.mode), steps);

        for (int i = 0; i < steps; ++i)
            undo();

        EXPECT_TRUE (transfer() == wireBefore) << firstDifference (transfer(), wireBefore);
        EXPECT_TRUE (saved ("undone.layra") == fileBefore);
        EXPECT_FALSE (panel->getEditHistory().canUndo (c.mode));

        // Redo brings the edits back, the same bytes again.
        for (int i = 0; i < steps; ++i)
            (i % 2 == 0 ? redo() : redoY());

        EXPECT_TRUE (transfer() == wireEdited) << firstDifference (transfer(), wireEdited);

        for (int i = 0; i < steps; ++i)
            undo();
    }
}

TEST_F (Undo, TheFieldsAndCaptionsShowWhatWasRestored)
{
    enterMode (modeUsrdefMcp);
    click (66);
    const auto caption = button (66)->getCaptionText();
    const auto number = panel->messageField.getSelectedItemIndex();

    choose (panel->messageField, number == 20 ? 21 : 20);
    ASSERT_NE (button (66)->getCaptionText(), caption);

    click (67); // another control is selected when the user takes the edit back
    undo();
    EXPECT_EQ (button (66)->getCaptionText(), caption);
    EXPECT_TRUE (button (66)->getToggleState());             // the edited control is selected again
    EXPECT_FALSE (button (67)->getToggleState());
    EXPECT_EQ (panel->messageField.getSelectedItemIndex(), number);
}

TEST_F (Undo, ResetAndLoadAreOneStepEach)
{
    enterMode (modeUsrdefMcp);
    const auto wireDefault = transfer();

    click (66); choose (panel->messageField, 20);
    click (67); choose (panel->messageField, 21);
    const auto wireEdited = transfer();
    const auto file = tempFile ("edited.layra");
    dialogs->fileToSave = file;
    click (panel->saveButton);

    press ('R');                       // one step, however many controls it changes
    EXPECT_TRUE (transfer() == wireDefault);
    undo();
    EXPECT_TRUE (transfer() == wireEdited) << firstDifference (transfer(), wireEdited);

    press ('R');
    const auto wireBeforeLoad = transfer();
    dialogs->fileToOpen = file;        // a load is one step too
    click (panel->loadButton);
    const auto wireLoaded = transfer();
    ASSERT_FALSE (wireLoaded == wireBeforeLoad);
    undo();
    EXPECT_TRUE (transfer() == wireBeforeLoad) << firstDifference (transfer(), wireBeforeLoad);
    redo();
    EXPECT_TRUE (transfer() == wireLoaded) << firstDifference (transfer(), wireLoaded);
    undo();
    undo();                            // the R before it
    EXPECT_TRUE (transfer() == wireEdited) << firstDifference (transfer(), wireEdited);

    // In a mode whose fields cannot be edited, R and a load are steps all the same.
    enterMode (modeProTools);
    const auto proTools = transfer();
    const auto other = tempFile ("pt.layra");
    dialogs->fileToSave = other;
    click (panel->saveButton);
    other.replaceWithText (other.loadFileAsString().replace ("value1=\"", "value1=\"1"));
    dialogs->fileToOpen = other;
    click (panel->loadButton);
    ASSERT_FALSE (transfer() == proTools);
    undo();
    EXPECT_TRUE (transfer() == proTools) << firstDifference (transfer(), proTools);
}

TEST_F (Undo, EachModeKeepsItsOwnHistory)
{
    enterMode (modeUsrdefMcp);
    const auto mcpBefore = transfer();
    click (66); choose (panel->messageField, 20);
    const auto mcpEdited = transfer();

    enterMode (modeMackie);
    const auto mackieBefore = transfer();
    click (3); choose (panel->channelField, 6);
    const auto mackieEdited = transfer();

    enterMode (modeUsrdefMcp);          // switching is no step; the edit is still there
    EXPECT_TRUE (transfer() == mcpEdited);
    undo();
    EXPECT_TRUE (transfer() == mcpBefore);
    undo();                             // nothing more in this mode's history
    EXPECT_TRUE (transfer() == mcpBefore);

    enterMode (modeMackie);
    EXPECT_TRUE (transfer() == mackieEdited);
    undo();
    EXPECT_TRUE (transfer() == mackieBefore);
}

TEST (EditHistory, BoundedAndTakesBackTablesOutsideTheTree)
{
    juce::ValueTree root ("modes");
    juce::ValueTree map ("map");
    root.addChild (map, -1, nullptr);
    EditHistory history;
    const auto tablesBefore = EditHistory::saveTables();

    for (int i = 0; i < EditHistory::maxStepsPerMode + 50; ++i)
    {
        const auto before = EditHistory::capture (root);
        map.setProperty ("n", i, nullptr);
        rotationPairs[2][0] = (juce::uint8) (i & 0x7F);
        ASSERT_TRUE (history.commit (modeUsrdefMcp, before));
    }

    EXPECT_EQ (history.getNumSteps (modeUsrdefMcp), EditHistory::maxStepsPerMode);
    EXPECT_FALSE (history.canUndo (modeMackie));

    int undone = 0;
    while (history.undo (modeUsrdefMcp))
        ++undone;

    EXPECT_EQ (undone, EditHistory::maxStepsPerMode);
    EXPECT_EQ ((int) map["n"], 49);                  // the oldest steps were let go
    EXPECT_EQ (rotationPairs[2][0], 49);

    // Nothing changed, no step.
    const auto same = EditHistory::capture (root);
    EXPECT_FALSE (history.commit (modeMackie, same));

    rotationPairs[2][0] = tablesBefore[(size_t) (3 * 99 * 4 + 2 * 2)];
}
