/*
 * Drives the editor panel as a user would, with clicks, field choices and keys, then compares the
 * session's state with what the panel shows. A click selects a control and fills the fields from
 * its record; a choice in a field then writes to the current mode's map and refreshes the
 * captions. The click therefore has to come before the choice, as a choice with nothing selected
 * changes nothing. Tests start in the fixed Mackie mode, which shows messages but does not edit
 * them, so those that edit enter User Define first.
 */
#include "EditorTestFixture.h"

class Editing : public EditorTest {};

TEST_F (Editing, ClickingSelectsAndFillsWithoutWriting)
{
    // Both are copies taken before the click, so the later comparisons are against the old state
    // and not against the live session.
    const auto before = session().getMaps();
    const auto stamp = session().getKeptStamp();
    click (9);

    ASSERT_NE (selected(), nullptr);
    EXPECT_EQ (selected()->getId(), 9);
    EXPECT_EQ (session().getSelectedId(), 9);
    EXPECT_EQ (panel->messageField.getText(), "8 ) G#(-1)  SOLO.1");
    EXPECT_TRUE (session().getMaps() == before);
    EXPECT_EQ (session().getKeptStamp(), stamp);

    // A plain click replaces the selection, so the first button must no longer be drawn as
    // selected.
    click (77);
    EXPECT_EQ (selected()->getId(), 77);
    EXPECT_FALSE (button (9)->getToggleState());
}

TEST_F (Editing, PageKeysAndJogDirections)
{
    enterMode (modeUsrdefMcp);
    auto& cs = panel->controlSection;

    // A page key selects the jog button of the current direction, not itself. The page decides
    // which ids the two buttons stand for: 73 and 74 on page 0, 86 and 87 on page 1, 88 and 89 on
    // page 2.
    click (75);
    EXPECT_EQ (session().getJogPage(), 1);
    EXPECT_TRUE (cs.layerKey1->getToggleState());
    EXPECT_EQ (selected(), cs.jogLeft);
    EXPECT_EQ (cs.jogLeft->getId(), 86);
    EXPECT_EQ (cs.jogRight->getId(), 87);

    // Clicking the key of the page already shown goes back to page 0.
    click (75);
    EXPECT_EQ (session().getJogPage(), 0);
    EXPECT_FALSE (cs.layerKey1->getToggleState());
    EXPECT_EQ (cs.jogLeft->getId(), 73);

    // From page 1 the other key goes straight to page 2, and only that key stays lit.
    click (75);
    click (76);
    EXPECT_EQ (session().getJogPage(), 2);
    EXPECT_FALSE (cs.layerKey1->getToggleState());
    EXPECT_TRUE (cs.layerKey2->getToggleState());
    EXPECT_EQ (cs.jogLeft->getId(), 88);
    EXPECT_EQ (cs.jogRight->getId(), 89);

    // A click on the right jog button selects direction 1 on the same page.
    click (*cs.jogRight);
    EXPECT_EQ (session().getJogDirection(), 1);
    EXPECT_EQ (selected(), cs.jogRight);
    EXPECT_TRUE (cs.layerKey2->getToggleState());

    // Page keys select the jog button of the current direction.
    click (76);
    // Page 2 was showing, so its key returns to page 0. Direction 1 outlives the page change,
    // which is why the right button, now id 74, is selected.
    EXPECT_EQ (session().getJogPage(), 0);
    EXPECT_EQ (selected(), cs.jogRight);
    EXPECT_EQ (cs.jogRight->getId(), 74);
}

TEST_F (Editing, FixedModesKeepTheJogButtonsAndShowThePagesNotes)
{
    auto& cs = panel->controlSection;
    const auto before = session().getMaps();
    // The page is part of the view, not of the maps, so it can change in a fixed mode while the
    // maps stay equal.
    click (75);
    EXPECT_EQ (session().getJogPage(), 1);
    EXPECT_EQ (cs.jogLeft->getId(), 73);                // mackie: the buttons keep 73/74
    EXPECT_EQ (cs.jogLeft->getCaptionText(), " D(7)");  // and show the note of slot 69 (98)
    EXPECT_EQ (cs.jogRight->getCaptionText(), "D#(7)"); // and of slot 70 (99)
    EXPECT_EQ (cs.jogLeft->getCaptionText(), session().jogCaption (0));
    EXPECT_EQ (record (73).value, 60);                  // which the record does not take
    EXPECT_TRUE (session().getMaps() == before);
    EXPECT_FALSE (panel->messageField.isEnabled());
}

TEST_F (Editing, FieldChoicesRefillTheFieldsAndCaptionsTheSessionNames)
{
    enterMode (modeUsrdefMcp);
    click (65);
    EXPECT_TRUE (panel->rotationField.isVisible());
    EXPECT_TRUE (panel->rotationLabel.isVisible());
    EXPECT_TRUE (panel->rotationField.isEnabled());

    choose (panel->typeField, 0); // note: the rotation field and its caption go
    EXPECT_FALSE (panel->rotationField.isVisible());
    EXPECT_FALSE (panel->rotationLabel.isVisible());
    EXPECT_EQ (panel->messageField.getItemText (16), "16)  E(0)  MUTE.1");

    choose (panel->typeField, 1);
    // The list is in value order, so index 30 writes value 30 and the caption reads CC30.
    choose (panel->messageField, 30);
    EXPECT_EQ (record (65).value, 30);
    EXPECT_EQ (panel->rotationField.getSelectedItemIndex(), 1);
    EXPECT_EQ (button (65)->getCaptionLabel()->getText(), "CC30");

    // The jog wheel's two buttons on page 0 show the edit of either.
    click (73);
    choose (panel->messageField, 30);
    EXPECT_EQ (panel->controlSection.jogLeft->getButtonText(), "CC30");
    EXPECT_EQ (panel->controlSection.jogRight->getButtonText(), "CC30");

    // The channel tip follows a key set to note 0.
    click (2);
    // Note 0 locks the channel field, and its tip then names channel 1. Moving on to note 5 must
    // both unlock the field and bring back the usual tip.
    choose (panel->messageField, 0);
    EXPECT_FALSE (panel->channelField.isEnabled());
    EXPECT_TRUE (panel->channelField.getTooltip().contains ("channel 1"));
    choose (panel->messageField, 5);
    EXPECT_TRUE (panel->channelField.isEnabled());
    EXPECT_EQ (panel->channelField.getTooltip(), channelFieldTip);
}

TEST_F (Editing, FixedModesShowButDoNotEdit)
{
    for (auto mode : { modeMackie, modeLogic, modeProTools })
    {
        enterMode (mode);
        click (25);
        // Names the mode in a failure message, since the same checks run for all three.
        SCOPED_TRACE (modeKey (mode).toStdString());

        EXPECT_FALSE (panel->protocolSelector.isEnabled());
        for (auto* f : { &panel->typeField, &panel->channelField, &panel->messageField })
            EXPECT_FALSE (f->isEnabled());

        if (mode == modeProTools)
        {
            // Index -1 means no entry is chosen: in this mode the two fields have nothing to show
            // for the key, and their captions change as well.
            EXPECT_EQ (panel->typeField.getSelectedItemIndex(), -1);
            EXPECT_EQ (panel->channelField.getSelectedItemIndex(), -1);
            EXPECT_EQ (panel->typeLabel.getText(), "Value1");
            EXPECT_EQ (panel->channelLabel.getText(), "Value2");
            EXPECT_EQ (panel->messageLabel.getText(), "Function");
        }
        else
        {
            EXPECT_EQ (panel->typeField.getText(), "1) Note");
            EXPECT_EQ (panel->channelField.getText(), "1");
            EXPECT_EQ (panel->messageLabel.getText(), mode == modeLogic ? "Function" : "Message");
        }
    }
}

TEST_F (Editing, ProtocolAndModeSelectors)
{
    enterMode (modeUsrdefMcp);
    EXPECT_TRUE (panel->protocolSelector.isEnabled());

    // Within User Define the protocol picks the mode itself, so this one choice moves the session
    // from the MCP map to the HUI map.
    choose (panel->protocolSelector, 1);
    EXPECT_EQ (session().getMode(), modeUsrdefHui);
    EXPECT_EQ (session().getProtocol(), 1);
    EXPECT_EQ (panel->typeLabel.getText(), "Value1");

    choose (panel->modeSelector, 0);
    EXPECT_EQ (session().getMode(), modeMackie);
    EXPECT_FALSE (panel->protocolSelector.isEnabled());
    EXPECT_EQ (panel->protocolSelector.getText(), "1) MCP");

    // The Mackie mode showed MCP in between, yet User Define comes back as HUI: the protocol last
    // chosen there is remembered.
    choose (panel->modeSelector, 3);
    EXPECT_EQ (session().getMode(), modeUsrdefHui);
    EXPECT_EQ (panel->protocolSelector.getText(), "2) HUI");
}

TEST_F (Editing, ModeChangeRefillsTheSelectedControl)
{
    click (65);
    EXPECT_EQ (panel->messageField.getText(), "16) Pan.1");

    enterMode (modeProTools);
    // The selection is kept by id across the mode change, while the message list is rebuilt for
    // the new mode, here with eight entries.
    EXPECT_EQ (selected()->getId(), 65);
    EXPECT_EQ (panel->messageField.getText(), "Pan.1");
    EXPECT_EQ (panel->messageField.getNumItems(), 8);
}

TEST_F (Editing, ChangesWithoutASelectionDoNothing)
{
    enterMode (modeUsrdefMcp);
    const auto before = session().getMaps();
    const auto wire = session().transfer().toBytes();

    // Entries are added by hand so that index 1 exists to be chosen even though no control has
    // filled the field.
    panel->channelField.addItemWithValue ("x", 1, 1);
    panel->channelField.addItemWithValue ("y", 2, 2);
    choose (panel->channelField, 1);

    EXPECT_TRUE (session().getMaps() == before);
    EXPECT_TRUE (session().transfer().toBytes() == wire);
    EXPECT_EQ (panel->getEditHistory().getNumSteps (modeUsrdefMcp), 0);
}

TEST_F (Editing, ResetKeyRestoresTheModesDefaults)
{
    enterMode (modeUsrdefMcp);
    click (65);
    choose (panel->messageField, 40);
    click (3);
    choose (panel->typeField, 2);

    // The reset covers the whole mode, not only the selected control 3: encoder 65 returns from
    // CC40 to CC16 too, and the selection stays.
    press ('R');

    EXPECT_EQ (record (3).type, typeNote);
    EXPECT_EQ (selected()->getId(), 3);
    EXPECT_EQ (panel->typeField.getText(), "1) Note");
    EXPECT_EQ (button (65)->getCaptionLabel()->getText(), "CC16");
    // The reset is a single step, so one undo returns to the state just before it, with encoder 65
    // at CC40 again.
    EXPECT_TRUE (panel->undo_edit());
    EXPECT_EQ (button (65)->getCaptionLabel()->getText(), "CC40");
}

