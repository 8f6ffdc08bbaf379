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
    EXPECT_EQ (record (66).value, 17);
    EXPECT_EQ (record (66).chan, 3);
    undo();
    EXPECT_EQ (record (66).chan, 1);
    EXPECT_EQ (panel->channelField.getText(), "1");

    redo();
    EXPECT_EQ (record (66).chan, 3);
    redoY();
    EXPECT_EQ (record (66).value, 20);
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

// A step is the whole map before and after (the rotation remembered per encoder with it):
// a mode keeps its last steps only, and undo gives back each map as it was.
TEST (EditHistory, BoundedAndTakesBackTheWholeMap)
{
    EditHistory history;
    auto map = Map::defaults (modeUsrdefMcp);

    for (int i = 0; i < EditHistory::maxStepsPerMode + 50; ++i)
    {
        EditHistory::Step step;
        step.before = map;
        map[66].value = i & 0x7F;
        map.rotation[2][0] = (juce::uint8) (i & 0x7F);
        step.after = map;
        ASSERT_TRUE (history.commit (modeUsrdefMcp, step));
    }

    EXPECT_EQ (history.getNumSteps (modeUsrdefMcp), EditHistory::maxStepsPerMode);
    EXPECT_FALSE (history.canUndo (modeMackie));
    EXPECT_FALSE (history.canRedo (modeUsrdefMcp));

    int undone = 0;
    while (const auto* step = history.undo (modeUsrdefMcp))
    {
        map = step->before;
        ++undone;
    }

    EXPECT_EQ (undone, EditHistory::maxStepsPerMode);
    EXPECT_EQ (map[66].value, 49);                   // the oldest steps were let go
    EXPECT_EQ (map.rotation[2][0], 49);
    EXPECT_TRUE (history.canRedo (modeUsrdefMcp));

    // Nothing changed, no step (and the steps undone stay for a redo).
    EditHistory::Step same;
    same.before = same.after = map;
    EXPECT_FALSE (history.commit (modeUsrdefMcp, same));
    EXPECT_TRUE (history.canRedo (modeUsrdefMcp));

    // A step that only names another file is one.
    EditHistory::Step file = same;
    file.fileAfter = { juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("x.layra"), 1, true };
    EXPECT_TRUE (history.commit (modeMackie, file));
    EXPECT_TRUE (history.canUndo (modeMackie));
}
