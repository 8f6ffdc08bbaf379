#include "EditorTestFixture.h"
#include "ModelSnapshot.h"

class Editing : public EditorTest {};

TEST_F (Editing, ClickingSelectsAndFillsWithoutWriting)
{
    const auto before = store().getModes().createXml()->toString();
    click (9);

    ASSERT_NE (selected(), nullptr);
    EXPECT_EQ (selected()->getId(), 9);
    EXPECT_EQ (panel->messageField.getText(), "8 ) G#(-1)  SOLO.1");
    EXPECT_EQ (store().getModes().createXml()->toString(), before);

    click (77);
    EXPECT_EQ (selected()->getId(), 77);
    EXPECT_FALSE (button (9)->getToggleState());
}

TEST_F (Editing, PageKeysAndJogDirections)
{
    enterMode (modeUsrdefMcp);
    auto& cs = panel->controlSection;

    click (75);
    EXPECT_EQ (jogPage, 1);
    EXPECT_TRUE (cs.layerKey1->getToggleState());
    EXPECT_EQ (selected(), cs.jogLeft);
    EXPECT_EQ (cs.jogLeft->getId(), 86);
    EXPECT_EQ (cs.jogRight->getId(), 87);

    click (75);
    EXPECT_EQ (jogPage, 0);
    EXPECT_FALSE (cs.layerKey1->getToggleState());
    EXPECT_EQ (cs.jogLeft->getId(), 73);

    click (75);
    click (76);
    EXPECT_EQ (jogPage, 2);
    EXPECT_FALSE (cs.layerKey1->getToggleState());
    EXPECT_TRUE (cs.layerKey2->getToggleState());
    EXPECT_EQ (cs.jogLeft->getId(), 88);
    EXPECT_EQ (cs.jogRight->getId(), 89);

    // A click on the right jog button selects direction 1 on the same page.
    click (*cs.jogRight);
    EXPECT_EQ (jogDirection, 1);
    EXPECT_EQ (selected(), cs.jogRight);
    EXPECT_TRUE (cs.layerKey2->getToggleState());

    // Page keys select the jog button of the current direction.
    click (76);
    EXPECT_EQ (jogPage, 0);
    EXPECT_EQ (selected(), cs.jogRight);
    EXPECT_EQ (cs.jogRight->getId(), 74);
}

TEST_F (Editing, FixedModesRebindNothingButTheJogValues)
{
    auto& cs = panel->controlSection;
    click (75);
    EXPECT_EQ (jogPage, 1);
    EXPECT_EQ (cs.jogLeft->getId(), 73);              // mackie: the buttons keep 73/74
    EXPECT_EQ (cs.jogLeft->getValue(), 98);             // and show data 1 of slot 69
    EXPECT_EQ ((int) record (73)["value"], 60);         // which the record does not take
    EXPECT_FALSE (panel->messageField.isEnabled());
}

TEST_F (Editing, JogEditsAreMirroredOnPageZeroOnly)
{
    enterMode (modeUsrdefMcp);
    click (73);

    choose (panel->channelField, 4);
    EXPECT_EQ ((int) record (73)["chan"], 5);
    EXPECT_EQ ((int) record (74)["chan"], 5);
    EXPECT_EQ (slotTable (modeUsrdefMcp)[80].status, 0xB4);
    EXPECT_EQ (slotTable (modeUsrdefMcp)[79].status, 0xB4);

    choose (panel->messageField, 30);
    EXPECT_EQ ((int) record (73)["value"], 30);
    EXPECT_EQ ((int) record (74)["value"], 30);
    EXPECT_EQ ((int) record (74)["velo"], 127); // second byte of the jog's rotation pair

    choose (panel->rotationField, 0);
    EXPECT_EQ ((int) record (73)["velo"], 64);
    EXPECT_EQ ((int) record (74)["velo"], 64);

    choose (panel->typeField, 0);
    EXPECT_EQ (record (73)["type"].toString(), "note");
    EXPECT_EQ (record (74)["type"].toString(), "note");

    // Page 1: the jog buttons edit 86/87 and nothing is mirrored.
    click (75);
    ASSERT_EQ (selected()->getId(), 86);
    choose (panel->channelField, 2);
    EXPECT_EQ ((int) record (86)["chan"], 3);
    EXPECT_EQ ((int) record (87)["chan"], 1);
    EXPECT_EQ (slotTable (modeUsrdefMcp)[69].status & 15, 2);
    EXPECT_EQ (slotTable (modeUsrdefMcp)[70].status & 15, 0);
    EXPECT_EQ ((int) record (73)["chan"], 5);
}

TEST_F (Editing, RotationFieldFollowsTypeAndController)
{
    enterMode (modeUsrdefMcp);
    click (65);
    EXPECT_TRUE (panel->rotationField.isVisible());
    EXPECT_TRUE (panel->rotationLabel.isVisible());
    EXPECT_TRUE (panel->rotationField.isEnabled());
    EXPECT_EQ (panel->rotationField.getSelectedItemIndex(), 0);
    EXPECT_EQ (panel->rotationField.getItemText (0), "1) Incremental");
    EXPECT_EQ (panel->rotationField.getItemText (1), "2) Numerical");

    choose (panel->typeField, 0); // note
    EXPECT_FALSE (panel->rotationField.isVisible());
    EXPECT_EQ (panel->messageField.getItemText (16), "16)  E(0)  MUTE.1");

    choose (panel->typeField, 1); // back to a controller
    EXPECT_TRUE (panel->rotationField.isVisible());

    choose (panel->messageField, 30);
    EXPECT_EQ ((int) record (65)["value"], 30);
    EXPECT_EQ ((int) record (65)["velo"], 127);
    EXPECT_EQ (slotTable (modeUsrdefMcp)[71], (SlotRecord { 11, 0xB0, 30, 127 }));
    EXPECT_EQ (panel->rotationField.getSelectedItemIndex(), 1);
    EXPECT_EQ (button (65)->getCaptionLabel()->getText(), "CC30");

    // Choosing "Incremental" for controller 30 writes the pair's second byte.
    choose (panel->rotationField, 0);
    EXPECT_EQ (rotationPairs[0], (RotationPair { 64, 64 }));
    choose (panel->messageField, 16);
    EXPECT_EQ ((int) record (65)["velo"], 64);
}

TEST_F (Editing, FaderTouchOffersNull)
{
    enterMode (modeUsrdefMcp);
    click (45);
    ASSERT_EQ (panel->typeField.getNumItems(), 4);
    EXPECT_EQ (panel->typeField.getItemText (3), "4) null");

    choose (panel->typeField, 3);
    EXPECT_EQ (slotTable (modeUsrdefMcp)[85].type, 0);
    EXPECT_EQ (record (45)["type"].toString(), "null");
    EXPECT_EQ (button (45)->getCaptionLabel()->getText(), "");

    click (1);
    click (45);
    EXPECT_EQ (panel->typeField.getSelectedItemIndex(), 0);
    EXPECT_EQ (panel->typeField.getText(), "1) Note");

    click (40);
    EXPECT_EQ (panel->typeField.getNumItems(), 3);
}

TEST_F (Editing, FixedModesShowButDoNotEdit)
{
    for (auto mode : { modeMackie, modeLogic, modeProTools })
    {
        enterMode (mode);
        click (25);
        SCOPED_TRACE (modeKey (mode).toStdString());

        EXPECT_FALSE (panel->protocolSelector.isEnabled());
        for (auto* f : { &panel->typeField, &panel->channelField, &panel->messageField })
            EXPECT_FALSE (f->isEnabled());

        if (mode == modeProTools)
        {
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

TEST_F (Editing, ProToolsFieldsNameTheCaptionsFunction)
{
    enterMode (modeProTools);
    click (1);
    EXPECT_EQ (panel->messageField.getText(), "REC.1");
    EXPECT_EQ (button (1)->getCaptionLabel()->getText(), "REC.1");

    click (65);
    EXPECT_EQ (panel->messageField.getText(), "Pan.1");

    // The nameless row 18 keeps its place in the list.
    click (49);
    EXPECT_EQ (panel->messageField.getNumItems(), 101);
    EXPECT_EQ (panel->messageField.getSelectedItemIndex(), 0);
    EXPECT_EQ (panel->messageField.getItemText (1), "REC.1");
}

TEST_F (Editing, ProtocolAndModeSelectors)
{
    enterMode (modeUsrdefMcp);
    EXPECT_TRUE (panel->protocolSelector.isEnabled());

    choose (panel->protocolSelector, 1);
    EXPECT_EQ (store().getMode(), modeUsrdefHui);
    EXPECT_EQ (store().getProtocol(), 1);
    EXPECT_EQ (panel->typeLabel.getText(), "Value1");

    choose (panel->modeSelector, 0);
    EXPECT_EQ (store().getMode(), modeMackie);
    EXPECT_FALSE (panel->protocolSelector.isEnabled());
    EXPECT_EQ (panel->protocolSelector.getText(), "1) MCP");

    choose (panel->modeSelector, 3);
    EXPECT_EQ (store().getMode(), modeUsrdefHui);
    EXPECT_EQ (panel->protocolSelector.getText(), "2) HUI");
}

TEST_F (Editing, ModeChangeRefillsTheSelectedControl)
{
    click (65);
    EXPECT_EQ (panel->messageField.getText(), "16) Pan.1");

    enterMode (modeProTools);
    EXPECT_EQ (selected()->getId(), 65);
    EXPECT_EQ (panel->messageField.getText(), "Pan.1");
    EXPECT_EQ (panel->messageField.getNumItems(), 8);
}

TEST_F (Editing, UsrdefHuiPairsFollowTheFields)
{
    enterMode (modeUsrdefHui);
    click (1);
    EXPECT_EQ (panel->messageField.getText(), "88) REC1");
    EXPECT_EQ (panel->typeField.getSelectedItemIndex(), 0);
    EXPECT_EQ (panel->channelField.getText(), "7) 0x47");

    // Picking a function sets zone and port and refills the two byte fields.
    choose (panel->messageField, 21); // Rewind: zone 14, port 1
    EXPECT_EQ ((int) record (1)["value1"], 14);
    EXPECT_EQ ((int) record (1)["value2"], 65);
    EXPECT_EQ ((int) record (1)["value"], 21);
    EXPECT_EQ (huiWorkingCopies.buttons[24], (HuiPair { 14, 65 }));
    EXPECT_EQ (panel->typeField.getSelectedItemIndex(), 14);
    EXPECT_EQ (panel->channelField.getSelectedItemIndex(), 1);
    EXPECT_EQ (button (1)->getCaptionLabel()->getText(), "Rewind");

    // Changing the zone looks the pair up again.
    choose (panel->typeField, 13); // zone 13 with port 1: pair 20, "Right"
    EXPECT_EQ ((int) record (1)["value1"], 13);
    EXPECT_EQ ((int) record (1)["value"], 20);
    EXPECT_EQ (panel->messageField.getText(), "20) Right");

    choose (panel->channelField, 6); // zone 13 has no port 6
    EXPECT_EQ ((int) record (1)["value2"], 0x46);
    EXPECT_EQ ((int) record (1)["value"], -1);
    EXPECT_EQ (panel->messageField.getSelectedItemIndex(), 0);
}

TEST_F (Editing, UsrdefHuiPortOutsideTheListShowsNothing)
{
    enterMode (modeUsrdefHui);
    record (2).setProperty ("value2", 0x30, nullptr);
    click (2);
    EXPECT_EQ (panel->channelField.getSelectedItemIndex(), -1);
    EXPECT_EQ (panel->channelField.getText(), "");
}

TEST_F (Editing, UsrdefHuiFaderAndKnobChoices)
{
    enterMode (modeUsrdefHui);
    click (85);
    choose (panel->typeField, 1);
    EXPECT_EQ ((int) record (85)["value1"], 64);
    EXPECT_EQ (huiWorkingCopies.faders[8], (HuiPair { 64, 8 }));
    EXPECT_EQ ((int) record (85)["value"], 17);
    EXPECT_EQ (panel->messageField.getSelectedItemIndex(), 17);

    click (66);
    choose (panel->channelField, 5);
    EXPECT_EQ ((int) record (66)["value2"], 5);
    EXPECT_EQ ((int) record (66)["value"], 5);
    EXPECT_EQ (button (66)->getCaptionLabel()->getText(), "PAN.6");
}

TEST_F (Editing, ChangesWithoutASelectionDoNothing)
{
    enterMode (modeUsrdefMcp);
    const auto before = store().getModes().createXml()->toString();
    ModelSnapshot tables;

    panel->channelField.addItemWithValue ("x", 1, 1);
    panel->channelField.addItemWithValue ("y", 2, 2);
    choose (panel->channelField, 1);

    EXPECT_EQ (store().getModes().createXml()->toString(), before);
    EXPECT_TRUE (ModelSnapshot() == tables);
}

TEST_F (Editing, ResetKeyRestoresTheModesDefaults)
{
    enterMode (modeUsrdefMcp);
    click (65);
    choose (panel->messageField, 40);
    choose (panel->channelField, 9);
    click (3);
    choose (panel->typeField, 2);
    ASSERT_EQ (slotTable (modeUsrdefMcp)[27].type, 14);

    press ('R');

    EXPECT_EQ (record (3)["type"].toString(), "note");
    EXPECT_EQ ((int) record (65)["value"], 16);
    EXPECT_EQ ((int) record (65)["chan"], 1);
    EXPECT_EQ (slotTable (modeUsrdefMcp)[27], (SlotRecord { 9, 0x90, 2, 127 }));
    EXPECT_EQ (slotTable (modeUsrdefMcp)[71], (SlotRecord { 11, 0xB0, 16, 64 }));
    EXPECT_EQ (selected()->getId(), 3);
    EXPECT_EQ (panel->typeField.getText(), "1) Note");
    EXPECT_EQ (button (65)->getCaptionLabel()->getText(), "CC16");
    EXPECT_EQ (store().getCurrentMap().getChildWithName ("controls").getNumChildren(), 89);
}

//==============================================================================
namespace
{
    struct FieldRow
    {
        ControlMode mode;
        int id;
        int typeItems, typeSelected;
        int channelItems, channelSelected;
        int messageItems, messageSelected;
        const char* messageText;
        bool rotationShown;
    };

    // What the four fields hold for representative controls of every kind in every mode.
    const FieldRow fieldRows[] = {
        { modeMackie, 1, 3, 0, 16, 0, 128, 0, "0 )  C(-1)  REC.1", false },
        { modeMackie, 41, 4, 0, 16, 0, 128, 104, "104) G#(7)  Touch.1", false },
        { modeMackie, 65, 3, 1, 16, 0, 128, 16, "16) Pan.1", false },
        { modeMackie, 73, 3, 1, 16, 0, 128, 60, "60) --", false },
        { modeMackie, 77, 3, 2, 16, 0, 128, 0, "0 ) ---", false },
        { modeMackie, 85, 3, 2, 16, 8, 128, 0, "0 ) ---", false },
        { modeLogic, 52, 3, 0, 16, 0, 128, 84, "84)  C(6)  Marker", false },
        { modeLogic, 66, 3, 1, 16, 0, 128, 17, "17) Pan.2", false },
        { modeProTools, 1, 30, -1, 8, -1, 101, 1, "REC.1", false },
        { modeProTools, 65, 1, -1, 8, -1, 8, 0, "Pan.1", false },
        { modeProTools, 73, 1, -1, 2, -1, 1, 0, "Tape Tspt?", false },
        { modeProTools, 77, 2, -1, 9, -1, 16, 0, "Vol.1", false },
        { modeProTools, 85, 2, -1, 9, -1, 2, 0, "Vol.M?", false },
        { modeUsrdefMcp, 9, 3, 0, 16, 0, 128, 8, "8 ) G#(-1)  SOLO.1", false },
        { modeUsrdefMcp, 65, 3, 1, 16, 0, 128, 16, "16) Pan.1", true },
        { modeUsrdefMcp, 74, 3, 1, 16, 0, 128, 60, "60) --", true },
        { modeUsrdefMcp, 84, 3, 2, 16, 7, 128, 0, "0 ) ---", false },
        { modeUsrdefHui, 1, 30, 0, 8, 7, 101, 88, "88) REC1", false },
        { modeUsrdefHui, 49, 30, 14, 8, 1, 101, 21, "21) Rewind", false },
        { modeUsrdefHui, 65, 1, 0, 8, 0, 8, 0, "0) PAN.1", false },
        { modeUsrdefHui, 74, 1, 0, 2, 1, 2, 1, "1) Tape Fwd", false },
        { modeUsrdefHui, 77, 2, 0, 9, 0, 18, 0, "0) VOL.1", false },
        { modeUsrdefHui, 85, 2, 0, 9, 8, 18, 8, "8) VOL.M", false },
    };
}

TEST_F (Editing, FieldContentsForEveryKindInEveryMode)
{
    for (auto& row : fieldRows)
    {
        resetStoreForTest();
        panel = std::make_unique<ContentComponent>();
        panel->setVisible (true);
        enterMode (row.mode);
        click (row.id);

        SCOPED_TRACE (modeKey (row.mode).toStdString() + " control " + std::to_string (row.id));
        const bool user = isUserMode (row.mode);

        EXPECT_EQ (panel->typeField.getNumItems(), row.typeItems);
        EXPECT_EQ (panel->typeField.getSelectedItemIndex(), row.typeSelected);
        EXPECT_EQ (panel->channelField.getNumItems(), row.channelItems);
        EXPECT_EQ (panel->channelField.getSelectedItemIndex(), row.channelSelected);
        EXPECT_EQ (panel->messageField.getNumItems(), row.messageItems);
        EXPECT_EQ (panel->messageField.getSelectedItemIndex(), row.messageSelected);
        EXPECT_EQ (panel->messageField.getText(), row.messageText);
        EXPECT_EQ (panel->rotationField.isVisible(), row.rotationShown);

        // Shown fixed: the HUI jog wheel (its record is fixed), and the channel of a key
        // set to note 0 ("nothing", always sent on channel 1).
        const bool fixedHuiJog = row.mode == modeUsrdefHui && (row.id == 73 || row.id == 74);
        const bool noteZeroKey = isMcpMode (row.mode) && row.id >= 1 && row.id <= 64 && (int) record (row.id)["value"] == 0;

        for (auto* f : { &panel->typeField, &panel->channelField, &panel->messageField })
        {
            EXPECT_EQ (f->isEnabled(), user && ! fixedHuiJog && ! (noteZeroKey && f == &panel->channelField));
            EXPECT_EQ (f->getValues().size(), f->getNumItems());
        }

        // Each item carries the value its text names.
        if (row.mode == modeProTools)
            EXPECT_EQ (panel->messageField.getValues()[row.messageSelected], (int) record (row.id)["value"]);
    }
}

TEST_F (Editing, ByteFieldTexts)
{
    enterMode (modeUsrdefHui);
    click (1);
    EXPECT_EQ (panel->typeField.getItemText (0), " 0) 0x00");
    EXPECT_EQ (panel->typeField.getItemText (29), "29) 0x1D");
    EXPECT_EQ (panel->channelField.getItemText (0), "0) 0x40");
    click (65);
    EXPECT_EQ (panel->typeField.getItemText (0), " 0) 0x40");
    EXPECT_EQ (panel->channelField.getItemText (7), " 7) 0x07");
    click (73);
    EXPECT_EQ (panel->typeField.getItemText (0), " 0) 0x0D");
    EXPECT_EQ (panel->channelField.getItemText (1), " 1) 0x40");
    click (78);
    EXPECT_EQ (panel->typeField.getItemText (1), " 1) 0x40");
    EXPECT_EQ (panel->channelField.getItemText (8), " 8) 0x08");
}
