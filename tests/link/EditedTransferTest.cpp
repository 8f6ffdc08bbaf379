// Golden transfers of maps that were edited: in the editor's fields (usrdef-hui), in a
// file (pro-tools), and a usrdef-mcp file loaded while the jog wheel is on page 2. The
// expected records are written from the unit's record rules, not by the program's encoder.

#include "editor/EditorTestFixture.h"
#include "MappingFileFixtures.h"
#include "link/ExpectedTransfer.h"

#include "link/VirtualUnitPorts.h"

namespace
{
    using Records = std::vector<Expected::Record>;

    void put (Records& records, int slot, Expected::Record r) { records[(size_t) (slot - 1)] = r; }
}

class EditedTransfer : public EditorTest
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

    void expectSent (int mode, const Records& records)
    {
        ASSERT_TRUE (store().sendMapping().wasOk());
        const auto sent = bytesOf (unit->getTransfer (unit->getNumTransfers() - 1).bytes);
        const auto expected = Expected::wire (Expected::header (mode, 156), records);
        EXPECT_TRUE (sent == expected) << firstDifference (sent, expected);
    }
};

TEST_F (EditedTransfer, UsrdefHuiEditedInTheFields)
{
    enterMode (modeUsrdefHui);

    click (3);   choose (panel->messageField, 45);  // button: pair 45, zone 4 port 3
    click (66);  choose (panel->messageField, 6);   // knob 2: pair (64, 6)
    click (78);  choose (panel->messageField, 12);  // fader 2: pair 12 = (64, 3), a V-pot
    click (79);  choose (panel->messageField, 5);   // fader 3: pair 5 = (32, 5)

    // The jog page keys bring the page directions onto the jog wheel; their pairs are
    // the working copies the unit takes slots 67..70 from.
    click (75);
    ASSERT_EQ (jogPage, 1);
    click (86);  choose (panel->messageField, 45);
    click (87);  choose (panel->messageField, 20);  // pair 20: zone 13 port 1

    auto records = Expected::defaultRecords (4);
    put (records, 27, { 0x0B, 0xB0, 0x0F, 4, 0x2F, 0x43 });
    put (records, 72, { 0x0B, 0xB0, 0x46, 0x40, 0, 0 });
    put (records, 91, { 0x0B, 0xB0, 0x43, 0x40, 0, 0 });
    put (records, 92, { 0x0B, 0xB0, 0x05, 0x00, 0x25, 0x00 });
    put (records, 70, { 0x0B, 0xB0, 0x0F, 4, 0x2F, 0x43 });   // control 86 sits at HUI position 69
    put (records, 69, { 0x0B, 0xB0, 0x0F, 13, 0x2F, 0x41 });  // control 87 at position 68
    expectSent (modeUsrdefHui, records);
}

TEST_F (EditedTransfer, ProToolsMapEditedInAFile)
{
    // Pro Tools cannot be edited in the editor, but a file can carry any values.
    auto file = tempFile ("pt.layra");
    dialogs->fileToSave = file;
    enterMode (modeProTools);
    click (panel->saveButton);
    ASSERT_TRUE (file.existsAsFile());

    auto xml = juce::XmlDocument::parse (file);
    ASSERT_NE (xml, nullptr);
    auto set = [&] (int id, std::initializer_list<std::pair<const char*, int>> values)
    {
        for (auto* c : xml->getChildByName ("controls")->getChildIterator())
            if (c->getIntAttribute ("id") == id)
                for (auto& v : values)
                    c->setAttribute (v.first, v.second);
    };

    set (3,  { { "value1", 20 }, { "value2", 0x45 } });    // a button: zone and port as they stand
    set (66, { { "value2", 0x13 } });                      // a knob: only the low nibble counts
    set (78, { { "value", 10 }, { "value2", 0x1D } });     // fader row 10 is entry 9 of the list: a V-pot
    set (79, { { "value", 9 }, { "value2", 0x1A } });      // row 9 is entry 8: fader controllers
    set (85, { { "value", 17 }, { "value2", 0x12 } });     // master fader, row 17 is not a fader entry
    ASSERT_TRUE (xml->writeTo (file));

    dialogs->fileToOpen = file;
    click (panel->loadButton);
    ASSERT_EQ (store().getMode(), modeProTools);

    auto records = Expected::defaultRecords (2);
    put (records, 27, { 0x0B, 0xB0, 0x0F, 20, 0x2F, 0x45 });
    put (records, 72, { 0x0B, 0xB0, 0x43, 0x40, 0, 0 });
    put (records, 91, { 0x0B, 0xB0, 0x4D, 0x40, 0, 0 });
    put (records, 92, { 0x0B, 0xB0, 0x0A, 0x00, 0x2A, 0x00 });
    put (records, 98, { 0x0B, 0xB0, 0x02, 0x00, 0x22, 0x00 });
    expectSent (modeProTools, records);
}

TEST_F (EditedTransfer, UsrdefMcpFileLoadedOnJogPageTwo)
{
    click (76);
    ASSERT_EQ (jogPage, 2);

    auto file = tempFile ("page2.layra");
    auto controls = defaultMcpFileControls();
    controls[72] = { 73, "cc", 1, 60, 33 };
    controls[73] = { 74, "note", 1, 50, 100 };
    controls[87] = { 88, "note", 2, 77, 127 };
    controls[88] = { 89, "note", 3, 78, 127 };
    writeMapFile (file, "usrdef-mcp", controls);

    dialogs->fileToOpen = file;
    click (panel->loadButton);
    ASSERT_EQ (store().getMode(), modeUsrdefMcp);
    ASSERT_EQ (jogPage, 2);

    // The page shown changes nothing: the jog wheel's records go to its own slots (80,
    // 79), controls 88 and 89 to theirs, and the unedited page keys and page-1 directions
    // keep their default slots.
    auto records = Expected::defaultRecords (3);
    put (records, 67, { 0x09, 0x91, 77, 0x7F, 0, 0 });
    put (records, 68, { 0x09, 0x92, 78, 0x7F, 0, 0 });
    put (records, 79, { 0x09, 0x90, 50, 100, 0, 0 });
    put (records, 80, { 0x0B, 0xB0, 60, 33, 0, 0 });
    expectSent (modeUsrdefMcp, records);
}
