// The jog wheel's pages are only looked at: a click on a page key changes no stored value,
// no saved byte and no transfer byte, and leaves nothing to undo. A saved map loaded back
// sends what it sent before (the defaults included). The fields say what the unit gets.

#include "EditorTestFixture.h"
#include "link/ExpectedTransfer.h"
#include "link/VirtualUnitPorts.h"

namespace
{
    using Records = std::vector<Expected::Record>;

    void put (Records& records, int slot, Expected::Record r) { records[(size_t) (slot - 1)] = r; }
}

class JogPages : public EditorTest
{
protected:
    std::unique_ptr<ScopedVirtualUnit> virtualUnit;
    VirtualZantorUnit* unit = nullptr;

    void SetUp() override
    {
        EditorTest::SetUp();
        virtualUnit = std::make_unique<ScopedVirtualUnit>();
        unit = virtualUnit->unit.get();
        store().setOutputDeviceName (unit->getPortName());
    }

    void TearDown() override
    {
        virtualUnit.reset();
        jogPage = 0;
        EditorTest::TearDown();
    }

    // What the unit receives for the current mode.
    std::vector<juce::uint8> sent()
    {
        EXPECT_TRUE (store().sendMapping().wasOk());
        return bytesOf (unit->getTransfer (unit->getNumTransfers() - 1).bytes);
    }

    juce::String saved (const juce::String& name)
    {
        auto file = tempFile (name);
        dialogs->fileToSave = file;
        click (panel->saveButton);
        return file.loadFileAsString();
    }

    juce::String load (const juce::File& file)
    {
        dialogs->fileToOpen = file;
        click (panel->loadButton);
        return {};
    }

    static std::vector<juce::uint8> golden (int mode, const Records& records)
    {
        return Expected::wire (Expected::header (mode, 156), records);
    }
};

TEST_F (JogPages, VisitingEachPageChangesNoSavedOrSentByte)
{
    for (int mode = modeMackie; mode <= modeUsrdefHui; ++mode)
    {
        SCOPED_TRACE (modeKey (mode).toStdString());
        enterMode (mode);

        const auto file = saved ("before.layra");
        const auto bytes = sent();
        EXPECT_TRUE (bytes == golden (mode, Expected::defaultRecords (mode))) << firstDifference (bytes, golden (mode, Expected::defaultRecords (mode)));

        for (const int key : { 75, 76 })
        {
            // While the page is shown, and after going back to page 0.
            for (const int visit : { 1, 2 })
            {
                click (key);
                EXPECT_EQ (jogPage, visit == 1 ? key - 74 : 0);
                EXPECT_EQ (saved ("visit.layra"), file) << "page key " << key << ", click " << visit;
                const auto now = sent();
                EXPECT_TRUE (now == bytes) << "page key " << key << ", click " << visit << ": " << firstDifference (now, bytes);
            }
        }

        // Nothing to take back.
        EXPECT_FALSE (panel->undo_edit());
    }
}

TEST_F (JogPages, PageButtonsShowThePageWithoutWritingIt)
{
    auto& cs = panel->controlSection;

    // Mackie: the buttons keep 73/74 and stand for the page's notes.
    click (75);
    ASSERT_EQ (jogPage, 1);
    EXPECT_EQ (cs.jogLeft->getValue(), 98);
    EXPECT_EQ (cs.jogRight->getValue(), 99);
    EXPECT_EQ ((int) record (73)["value"], 60);
    EXPECT_EQ ((int) record (74)["value"], 60);
    EXPECT_EQ (panel->messageField.getSelectedItemIndex(), 98);

    // User Define (MCP): the buttons edit 86/87, whose records keep their values; an edit
    // then writes the record and the slot together.
    enterMode (modeUsrdefMcp);
    ASSERT_EQ (jogPage, 1);
    click (*cs.jogLeft);
    ASSERT_EQ (selected()->getId(), 86);
    EXPECT_EQ (selected()->getValue(), 98);
    EXPECT_EQ ((int) record (86)["value"], Expected::mcpDefault (86).value);
    EXPECT_EQ ((int) record (87)["value"], Expected::mcpDefault (87).value);

    choose (panel->messageField, 50);
    EXPECT_EQ ((int) record (86)["value"], 50);
    EXPECT_EQ (slotTable (modeUsrdefMcp)[69].data1, 50);
    EXPECT_TRUE (panel->undo_edit());
    EXPECT_EQ ((int) record (86)["value"], Expected::mcpDefault (86).value);
    EXPECT_EQ (slotTable (modeUsrdefMcp)[69].data1, 98);
}

TEST_F (JogPages, SaveThenLoadSendsWhatTheMapSentBefore)
{
    // Default User Define (MCP): the file holds the page keys' and page directions'
    // records, not the notes their slots carry; loaded back they get the default slots.
    enterMode (modeUsrdefMcp);
    const auto defaults = golden (modeUsrdefMcp, Expected::defaultRecords (modeUsrdefMcp));
    ASSERT_TRUE (sent() == defaults);

    auto file = tempFile ("defaults.layra");
    dialogs->fileToSave = file;
    click (panel->saveButton);
    press ('R');
    load (file);
    ASSERT_EQ (store().getMode(), modeUsrdefMcp);
    auto now = sent();
    EXPECT_TRUE (now == defaults) << firstDifference (now, defaults);

    // Loaded on another page, the same.
    click (76);
    ASSERT_EQ (jogPage, 2);
    load (file);
    now = sent();
    EXPECT_TRUE (now == defaults) << firstDifference (now, defaults);
    click (76);

    // An edited map: the page directions and the jog wheel edited in the fields, a page
    // key edited in a file; saved, reset, loaded: the unit gets the edits again.
    click (75);
    click (*panel->controlSection.jogLeft);
    choose (panel->messageField, 50);                       // control 86: note 50
    click (*panel->controlSection.jogRight);
    choose (panel->messageField, Expected::mcpDefault (87).value); // control 87: the note its record
                                                            // holds by default, now really sent
    click (75);
    click (73);
    choose (panel->messageField, 30);                       // jog wheel: CC 30, both directions

    auto edited = tempFile ("edited.layra");
    dialogs->fileToSave = edited;
    click (panel->saveButton);
    // The file says which note control 87 sends; unedited maps never carry the attribute.
    EXPECT_TRUE (edited.loadFileAsString().contains ("sent-value=\"20\""));
    EXPECT_FALSE (file.loadFileAsString().contains ("sent-value"));
    {
        auto xml = juce::parseXML (edited);
        ASSERT_NE (xml, nullptr);
        auto* key = xml->getChildByName ("controls")->getChildByAttribute ("id", "75");
        ASSERT_NE (key, nullptr);
        key->setAttribute ("value", 7);
        ASSERT_TRUE (xml->writeTo (edited));
    }

    auto records = Expected::defaultRecords (modeUsrdefMcp);
    put (records, 47, { 0x09, 0x90, 7, 0x7F, 0, 0 });
    put (records, 69, { 0x09, 0x90, 50, 0x7F, 0, 0 });
    put (records, 70, { 0x09, 0x90, (juce::uint8) Expected::mcpDefault (87).value, 0x7F, 0, 0 });
    put (records, 79, { 0x0B, 0xB0, 30, 0x7F, 0, 0 });
    put (records, 80, { 0x0B, 0xB0, 30, 0x7F, 0, 0 });

    press ('R');
    click (75);                                              // loaded while page 1 is shown
    load (edited);
    now = sent();
    EXPECT_TRUE (now == golden (modeUsrdefMcp, records)) << firstDifference (now, golden (modeUsrdefMcp, records));
}

TEST_F (JogPages, ANoteZeroKeyShowsTheChannelItIsSentOn)
{
    enterMode (modeUsrdefMcp);
    click (2);
    choose (panel->channelField, 2);                          // channel 3
    ASSERT_TRUE (panel->channelField.isEnabled());
    EXPECT_EQ (panel->channelField.getText(), "3");

    choose (panel->messageField, 0);                          // note 0: "nothing"
    EXPECT_EQ (panel->channelField.getText(), "1");
    EXPECT_FALSE (panel->channelField.isEnabled());
    EXPECT_TRUE (panel->channelField.getTooltip().contains ("channel 1"));
    EXPECT_EQ ((int) record (2)["chan"], 3);                  // the map keeps what the user chose

    auto records = Expected::defaultRecords (modeUsrdefMcp);
    put (records, 26, { 0x09, 0x90, 0, 0x7F, 0, 0 });
    const auto now = sent();
    EXPECT_TRUE (now == golden (modeUsrdefMcp, records)) << firstDifference (now, golden (modeUsrdefMcp, records));

    choose (panel->messageField, 5);
    EXPECT_EQ (panel->channelField.getText(), "3");
    EXPECT_TRUE (panel->channelField.isEnabled());
}

TEST_F (JogPages, TheHuiJogShowsTheFixedRecordTheUnitGets)
{
    // A file may hold any jog values; the unit always gets the fixed jog record.
    auto file = tempFile ("hui-jog.layra");
    std::vector<FileControl> controls;
    for (int id = 1; id <= 89; ++id)
    {
        const auto d = Expected::usrdefHuiDefault (id);
        controls.push_back ({ id, "cc", 1, d[0], 127, d[1], d[2] });
    }
    controls[72].value2 = 64;                                 // the left direction says "right"
    controls[73].value1 = 20;
    writeMapFile (file, "usrdef-hui", controls);
    load (file);
    ASSERT_EQ (store().getMode(), modeUsrdefHui);

    for (const int id : { 73, 74 })
    {
        SCOPED_TRACE (id);
        click (id);
        EXPECT_FALSE (panel->typeField.isEnabled());
        EXPECT_FALSE (panel->channelField.isEnabled());
        EXPECT_FALSE (panel->messageField.isEnabled());
        EXPECT_EQ (panel->channelField.getText(), id == 73 ? " 0) 0x00" : " 1) 0x40");
        EXPECT_EQ (panel->messageField.getText(), id == 73 ? "0) Tape Back" : "1) Tape Fwd");
        EXPECT_EQ (button (id)->getButtonText(), id == 73 ? "Tape Back" : "Tape Fwd");
    }

    // The attributes stay as the file has them.
    EXPECT_EQ ((int) record (73)["value2"], 64);
    EXPECT_EQ ((int) record (74)["value1"], 20);

    const auto now = sent();
    const auto expected = golden (modeUsrdefHui, Expected::defaultRecords (modeUsrdefHui));
    EXPECT_TRUE (now == expected) << firstDifference (now, expected);
}

TEST_F (JogPages, DefaultHuiTransportKeysAreCaptionedWithTheirFunctions)
{
    enterMode (modeUsrdefHui);
    const std::pair<int, const char*> keys[] = { { 57, "8>>" }, { 58, "Rewind" }, { 59, "FastFwd" }, { 60, "Play" },
                                                 { 61, "Stop" }, { 62, "Record" }, { 63, "Loop" }, { 64, "Scrub" } };

    for (auto& [id, caption] : keys)
        EXPECT_EQ (button (id)->getCaptionText(), caption) << id;

    // A key given a function of its own shows that function.
    click (60);
    choose (panel->messageField, 55);
    EXPECT_EQ (button (60)->getCaptionText(), "Stop");
}
