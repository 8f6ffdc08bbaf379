#include "TestSupport.h"
#include "ExpectedDefaults.h"

// The default maps of the five modes, control by control, written from the product's
// default tables.

namespace
{
    using Expected::mcpDefault;
    using Expected::proToolsRow;
    using Expected::usrdefHuiDefault;
    using ExpectedControl = Expected::Control;

    void expectControl (const juce::ValueTree& map, int id, const ExpectedControl& e)
    {
        auto c = findControl (map, id);
        ASSERT_TRUE (c.isValid()) << "id " << id;
        EXPECT_EQ (c["kind"].toString(), kindName (controlKind (id))) << "id " << id;
        EXPECT_EQ (c["type"].toString(), e.type) << "id " << id;
        EXPECT_EQ ((int) c["chan"], e.chan) << "id " << id;
        EXPECT_EQ ((int) c["value"], e.value) << "id " << id;
        EXPECT_EQ ((int) c["velo"], e.velo) << "id " << id;

        if (e.value1 >= 0) EXPECT_EQ ((int) c["value1"], e.value1) << "id " << id;
        if (e.value2 >= 0) EXPECT_EQ ((int) c["value2"], e.value2) << "id " << id;
    }

    juce::ValueTree mapOf (ControlMode mode)
    {
        return ZantorPlus::getInstance()->getModes().getChildWithProperty ("mode", modeKey (mode));
    }
}

class DefaultMaps : public StoreTest {};

TEST_F (DefaultMaps, McpModesMatchTheDefaultTable)
{
    for (auto mode : { modeMackie, modeLogic, modeUsrdefMcp })
    {
        SCOPED_TRACE (modeKey (mode).toStdString());
        auto map = mapOf (mode);
        ASSERT_EQ (map.getChildWithName ("controls").getNumChildren(), 89);

        for (int id = 1; id <= 89; ++id)
            expectControl (map, id, mcpDefault (id));
    }
}

TEST_F (DefaultMaps, ProToolsUsesHuiRowsWithMcpChannelsAndVelocities)
{
    auto map = mapOf (modeProTools);

    for (int id = 1; id <= 89; ++id)
    {
        auto mcp = mcpDefault (id);
        expectControl (map, id, { "cc", mcp.chan, proToolsRow (id), mcp.velo });
    }
}

TEST_F (DefaultMaps, ProToolsStoresTheZoneAndPortOfTheDefaultRow)
{
    // What the unit receives for a pro-tools control: the zone and port byte of its
    // switch row, the V-pot number of a knob, the fader number of a fader.
    auto map = mapOf (modeProTools);
    struct Case { int id, value1, value2; };
    const Case cases[] = {
        { 1, 0, 71 },   // REC.1: zone 0, port 7
        { 25, 0, 70 },  // SEL.1: zone 0, port 6
        { 49, 31, 64 }, // the lock key's row 18
        { 58, 14, 65 }, // Rewind: zone 14, port 1
        { 65, 64, 0 }, { 72, 64, 7 },
        { 73, 13, 0 }, { 74, 13, 64 },
        { 77, 32, 0 }, { 84, 32, 7 }, { 85, 32, 8 },
    };

    for (auto& c : cases)
    {
        auto ctl = findControl (map, c.id);
        EXPECT_EQ ((int) ctl["value1"], c.value1) << c.id;
        EXPECT_EQ ((int) ctl["value2"], c.value2) << c.id;
    }
}

TEST_F (DefaultMaps, UsrdefHuiMatchesThePairTable)
{
    auto map = mapOf (modeUsrdefHui);

    for (int id = 1; id <= 89; ++id)
    {
        auto mcp = mcpDefault (id);
        auto hui = usrdefHuiDefault (id);
        expectControl (map, id, { "cc", mcp.chan, hui[0], mcp.velo, hui[1], hui[2] });
    }
}

TEST_F (DefaultMaps, MapHeadersAndStoreStartState)
{
    auto& s = store();
    auto modes = s.getModes();

    ASSERT_EQ (modes.getNumChildren(), 5);
    const char* keys[] = { "mackie", "logic", "pro-tools", "usrdef-mcp", "usrdef-hui" };
    const char* names[] = { "Mackie", "Logic Pro", "Pro Tools", "User Define", "User Define" };

    for (int m = 0; m < 5; ++m)
    {
        auto map = modes.getChild (m);
        EXPECT_TRUE (map.hasType ("map"));
        EXPECT_EQ (map["mode"].toString(), keys[m]);
        EXPECT_EQ (map["name"].toString(), names[m]);
        EXPECT_EQ ((int) map["protocol"], (m == 2 || m == 4) ? 1 : 0);
        EXPECT_EQ (map.getPropertyName (0).toString(), "mode");
        EXPECT_EQ (map.getPropertyName (1).toString(), "name");
        EXPECT_EQ (map.getPropertyName (2).toString(), "protocol");
    }

    EXPECT_EQ (modes["current"].toString(), "mackie");
    EXPECT_EQ (s.getMode(), modeMackie);
    EXPECT_EQ (s.getProtocol(), 0);
    EXPECT_EQ (s.getCurrentMap(), modes.getChild (0));
}

TEST_F (DefaultMaps, ControlPropertiesAreInStoredOrder)
{
    auto c = control (65);
    const char* order[] = { "id", "kind", "type", "chan", "value", "value1", "value2", "velo" };
    ASSERT_EQ (c.getNumProperties(), 8);

    for (int i = 0; i < 8; ++i)
        EXPECT_EQ (c.getPropertyName (i).toString(), order[i]);
}

//==============================================================================
class SlotTables : public StoreTest {};

TEST_F (SlotTables, DefaultMcpTable)
{
    auto expectNote = [] (const SlotRecord& r, int n) { return r == SlotRecord { 9, 0x90, (juce::uint8) n, 127 }; };

    for (auto mode : { modeMackie, modeLogic, modeUsrdefMcp })
    {
        auto& t = slotTable (mode);
        EXPECT_TRUE (expectNote (t[0], 0));
        for (int s = 1; s <= 8; ++s)   EXPECT_TRUE (expectNote (t[(size_t) s], 24 + s - 1)) << s;
        for (int s = 9; s <= 16; ++s)  EXPECT_TRUE (expectNote (t[(size_t) s], 16 + s - 9)) << s;
        for (int s = 17; s <= 24; ++s) EXPECT_TRUE (expectNote (t[(size_t) s], 8 + s - 17)) << s;
        for (int s = 25; s <= 32; ++s) EXPECT_TRUE (expectNote (t[(size_t) s], s - 25)) << s;

        const int fixed[][2] = { { 33, 84 }, { 34, 74 }, { 35, 75 }, { 36, 0 }, { 37, 47 }, { 38, 46 },
                                 { 39, 49 }, { 40, 48 }, { 41, 91 }, { 42, 92 }, { 43, 93 }, { 44, 94 },
                                 { 45, 86 }, { 46, 95 }, { 47, 100 }, { 48, 100 }, { 66, 101 },
                                 { 67, 96 }, { 68, 97 }, { 69, 98 }, { 70, 99 } };
        for (auto& f : fixed)
            EXPECT_TRUE (expectNote (t[(size_t) f[0]], f[1])) << f[0];

        for (int s = 49; s <= 57; ++s) EXPECT_TRUE (expectNote (t[(size_t) s], 0)) << s;
        for (int s = 58; s <= 65; ++s) EXPECT_TRUE (expectNote (t[(size_t) s], 32 + s - 58)) << s;
        for (int s = 71; s <= 78; ++s) EXPECT_EQ (t[(size_t) s], (SlotRecord { 11, 0xB0, (juce::uint8) (16 + s - 71), 64 })) << s;
        EXPECT_EQ (t[79], (SlotRecord { 11, 0xB0, 60, 64 }));
        EXPECT_EQ (t[80], (SlotRecord { 11, 0xB0, 60, 64 }));
        for (int s = 81; s <= 89; ++s) EXPECT_TRUE (expectNote (t[(size_t) s], 104 + s - 81)) << s;
        for (int s = 90; s <= 98; ++s) EXPECT_EQ (t[(size_t) s], (SlotRecord { 14, (juce::uint8) (0xE0 + s - 90), 0, 0 })) << s;
    }

    // The stored form still carries the old note at slot 33.
    EXPECT_EQ (storedMcpSlotTable()[33].data1, 78);
    // The HUI modes read the mackie table.
    EXPECT_EQ (&slotTable (modeProTools), &slotTable (modeMackie));
    EXPECT_EQ (&slotTable (modeUsrdefHui), &slotTable (modeMackie));
    EXPECT_NE (&slotTable (modeLogic), &slotTable (modeMackie));
}

TEST_F (SlotTables, BuildingAnyMcpMapResetsAllThreeMcpTables)
{
    slotTable (modeMackie)[5].data1 = 77;
    slotTable (modeLogic)[6].data1 = 77;
    rotationPairs[3] = { 1, 2 };

    ControlMap usrdefMcp (modeUsrdefMcp);

    EXPECT_EQ (slotTable (modeMackie)[5].data1, 28);
    EXPECT_EQ (slotTable (modeLogic)[6].data1, 29);
    EXPECT_EQ (rotationPairs[3], (RotationPair { 64, 127 }));
}

TEST_F (SlotTables, OutOfRangeSlotsNeverReachPastTheTable)
{
    auto& outside = slotRecord (modeMackie, 99);
    outside.data1 = 55;
    EXPECT_EQ (slotRecord (modeMackie, 1000).data1, 0);
    EXPECT_EQ (slotRecord (modeLogic, -1).type, 0);
    EXPECT_EQ (slotType (modeMackie, 4000), 0);
    EXPECT_EQ (slotChannel (modeMackie, -7), 1);
    EXPECT_EQ (slotVelocity (modeUsrdefMcp, 200), 0);
    EXPECT_EQ (slotType (modeProTools, 4000), 11);
}

TEST_F (SlotTables, ReadersOfTheModesTable)
{
    EXPECT_EQ (slotType (modeMackie, 65), 11);
    EXPECT_EQ (slotType (modeUsrdefHui, 1), 11);
    EXPECT_EQ (slotType (modeLogic, 1), 9);
    EXPECT_EQ (slotChannel (modeMackie, 84), 8);
    EXPECT_EQ (slotVelocity (modeMackie, 66), 64);
    EXPECT_EQ (slotValue (65), 16);
    EXPECT_EQ (slotValue (52), 84);
}

TEST_F (SlotTables, HuiTablesAfterDefaults)
{
    // Working copies of usrdef-hui in HUI position order.
    auto& w = huiWorkingCopies;
    EXPECT_EQ (w.buttons[0], (HuiPair { 0, 65 }));   // pair 78: zone 0 port 1
    EXPECT_EQ (w.buttons[24], (HuiPair { 0, 71 }));  // pair 88: zone 0 port 7
    EXPECT_EQ (w.buttons[35], (HuiPair { 29, 71 })); // pair 0
    EXPECT_EQ (w.buttons[66], (HuiPair { 13, 68 })); // pair 61
    EXPECT_EQ (w.buttons[67], (HuiPair { 13, 64 })); // pair 14
    EXPECT_EQ (w.buttons[68], (HuiPair { 13, 65 })); // pair 20
    EXPECT_EQ (w.buttons[69], (HuiPair { 13, 67 })); // pair 54
    EXPECT_EQ (w.faders[8], (HuiPair { 32, 8 }));
    EXPECT_EQ (w.knobs[5], (HuiPair { 64, 5 }));
    EXPECT_EQ (w.jogs[1], (HuiPair { 13, 64 }));

    const auto& rows = storedHuiMessageTable();
    EXPECT_EQ (rows[0], (HuiRow { 0, 0, 32, 0 }));
    EXPECT_EQ (rows[8], (HuiRow { 8, 0, 40, 0 }));
    EXPECT_EQ (rows[16], (HuiRow { 71, 64, 0, 0 }));
    EXPECT_EQ (rows[17], (HuiRow { 13, 64, 0, 0 }));
    EXPECT_EQ (rows[18], (HuiRow { 15, 31, 64, 0 }));
    EXPECT_EQ (rows[19], (HuiRow { 15, 0, 71, 7 }));
    EXPECT_EQ (rows[73], (HuiRow { 15, 8, 71, 7 }));
    EXPECT_EQ (rows[78], (HuiRow { 15, 11, 71, 7 }));
    EXPECT_EQ (rows[85], (HuiRow { 15, 11, 64, 0 }));
    EXPECT_EQ (rows[88], (HuiRow { 15, 13, 66, 2 }));
    EXPECT_EQ (rows[101], (HuiRow { 15, 12, 67, 3 }));
    EXPECT_EQ (rows[106], (HuiRow { 15, 20, 64, 0 }));
    EXPECT_EQ (rows[113], (HuiRow { 15, 24, 71, 7 }));
    EXPECT_EQ (rows[118], (HuiRow { 15, 28, 70, 6 }));

    ControlMap proTools (modeProTools);
    EXPECT_EQ (huiMessageTable, rows);
}
