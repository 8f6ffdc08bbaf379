// Undo and redo in the editor's panel: the keys, and the fields, captions and selection
// showing what a step put back. (What the steps write: SessionTransfersTest.)

#include "EditorTestFixture.h"

#include "session/EditHistory.h"

class Undo : public EditorTest
{
protected:
    void keys (int key, juce::ModifierKeys mods) { panel->keyPressed (juce::KeyPress (key, mods, 0)); }
    void undo() { keys ('z', juce::ModifierKeys::commandModifier); }
    void redo() { keys ('z', juce::ModifierKeys (juce::ModifierKeys::commandModifier | juce::ModifierKeys::shiftModifier)); }
    void redoY() { keys ('y', juce::ModifierKeys::commandModifier); }
};

TEST_F (Undo, CtrlZTakesBackCtrlShiftZAndCtrlYRedo)
{
    enterMode (modeUsrdefMcp);
    click (66);
    choose (panel->channelField, 2);
    choose (panel->messageField, 20);
    ASSERT_EQ (panel->getEditHistory().getNumSteps (modeUsrdefMcp), 2);

    undo();
    EXPECT_EQ ((int) record (66)["value"], 17);
    EXPECT_EQ ((int) record (66)["chan"], 3);
    undo();
    EXPECT_EQ ((int) record (66)["chan"], 1);
    EXPECT_EQ (panel->channelField.getText(), "1");

    redo();
    EXPECT_EQ ((int) record (66)["chan"], 3);
    redoY();
    EXPECT_EQ ((int) record (66)["value"], 20);
    EXPECT_EQ (panel->messageField.getSelectedItemIndex(), 20);
    EXPECT_FALSE (panel->redo_edit());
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
