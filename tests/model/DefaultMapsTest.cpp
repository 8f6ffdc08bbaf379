/*
 * Works out the expected record of each control id from 1 to 89 in small helpers and compares it
 * with the maps the store starts with, then checks the tables behind those maps. mcpDefault is the
 * base: the two HUI tests keep its channel and velocity and replace the value with a table row or
 * a pair index. The slot tests read and write tables shared with the program. Building a
 * ControlMap refills some of these, so the order of edits and map building matters there.
 */
#include "TestSupport.h"

// The default maps of the five modes, control by control, written from the product's
// default tables.

namespace
{
    // The initialisers below rely on the field order and may stop after velo, which leaves value1
    // and value2 unchecked.
    struct Expected
    {
        juce::String type;
        int chan, value, velo;
        int value1 = -1, value2 = -1; // -1: not checked
    };

    // MCP-based modes: mackie, logic and usrdef-mcp are equal.
    Expected mcpDefault (int id)
    {
        auto note = [] (int n) { return Expected { "note", 1, n, 127 }; };

        // The ranges ascend, so a line needs only its upper end. The id must be 1 to 89, as the
        // last line indexes jogKeys with id - 86 unchecked. Example: id 35 gives note 35 - 33 + 32
        // = 34.
        if (id <= 32)  return note (id - 1);
        if (id <= 40)  return note (id - 33 + 32);
        if (id <= 48)  return note (id - 41 + 104);

        const int keys[] = { 0, 75, 74, 84, 112, 48, 49, 46, 47, 91, 92, 94, 93, 95, 86, 101 };
        if (id <= 64)  return note (keys[id - 49]);
        if (id <= 72)  return { "cc", 1, id - 65 + 16, 64 };
        if (id <= 74)  return { "cc", 1, 60, 64 };
        // Notes 110 and 111 are also the values of controls 47 and 48 (47 - 41 + 104 = 110). The
        // slots of 75 and 76 carry note 100 instead, so a map value can't stand in for the slot's
        // note here.
        if (id == 75)  return note (110);
        if (id == 76)  return note (111);
        if (id <= 84)  return { "pitch", id - 76, 0, 0 };
        if (id == 85)  return { "pitch", 9, 0, 0 };

        const int jogKeys[] = { 21, 20, 19, 18 };
        return note (jogKeys[id - 86]);
    }

    // The result is a row of the HUI message table. For buttons 1 to 48 the six ranges all come to
    // id + 18, so id 1 gives row 19 and id 48 gives row 66.
    int proToolsRow (int id)
    {
        if (id <= 8)   return id - 1 + 19;
        if (id <= 16)  return id - 9 + 27;
        if (id <= 24)  return id - 17 + 35;
        if (id <= 32)  return id - 25 + 43;
        if (id <= 40)  return id - 33 + 51;
        if (id <= 48)  return id - 41 + 59;

        // Row 18 appears twice, so controls 49 and 53 share it. Control 58 reads keys[9], row 92.
        const int keys[] = { 18, 111, 109, 74, 18, 102, 104, 103, 105, 92, 93, 95, 94, 96, 97, 91 };
        if (id <= 64)  return keys[id - 49];
        if (id <= 72)  return id - 65 + 9;
        // Both jog wheel directions share row 17; what tells them apart is value2, 0 for control
        // 73 and 64 for control 74.
        if (id <= 74)  return 17;
        if (id == 75)  return 65;
        if (id == 76)  return 66;
        // Faders have the high ids but the first rows: 77 gives row 0, 85 gives row 8, and the
        // knobs follow from row 9.
        if (id <= 84)  return id - 77;
        if (id == 85)  return 8;

        // The paged jog directions take the rows of the jog wheel's directions on
        // pages 1 and 2 (Left?, Right?, Up?, Down?).
        const int jogRows[] = { 87, 89, 90, 86 };
        return jogRows[id - 86];
    }

    // value (pair index) / value1 (zone) / value2 (port byte)
    std::array<int, 3> usrdefHuiDefault (int id)
    {
        // The port byte is 64 plus the port number, so 71 is port 7. Pair index and zone rise
        // together within a bank: id 3 gives pair 90, zone 2, port 7.
        if (id <= 8)   return { 88 + id - 1, id - 1, 71 };
        if (id <= 16)  return { 41 + id - 9, id - 9, 67 };
        if (id <= 24)  return { 24 + id - 17, id - 17, 66 };
        if (id <= 32)  return { 78 + id - 25, id - 25, 65 };
        if (id <= 40)  return { 65 + id - 33, id - 33, 68 };

        // This has to come before the range tests below. Controls 41 to 56 would otherwise be
        // caught by id <= 64, and control 75 would reach the fader formula and give pair -2.
        switch (id)
        {
            case 41: return { 10, 9, 64 };
            case 42: return { 40, 24, 66 };
            case 43: return { 64, 24, 68 };
            case 44: return { 0, 29, 71 };
            case 45: return { 51, 10, 67 };
            case 46: return { 18, 10, 65 };
            case 47: return { 34, 10, 66 };
            case 48: return { 11, 10, 64 };
            case 49: return { 21, 14, 65 };
            case 50: return { 38, 14, 66 };
            case 51: return { 55, 14, 67 };
            case 52: return { 62, 14, 68 };
            case 53: return { 56, 15, 67 };
            case 54: return { 76, 14, 69 };
            case 55:
            case 56: return { 37, 13, 66 };
            case 73: return { 0, 13, 0 };
            case 74: return { 1, 13, 64 };
            case 75: return { 20, 13, 65 };
            case 76: return { 54, 13, 67 };
            case 85: return { 8, 32, 8 };
            case 86: return { 54, 13, 67 };
            case 87: return { 20, 13, 65 };
            case 88: return { 14, 13, 64 };
            case 89: return { 61, 13, 68 };
            default: break;
        }

        // Only 57 to 64 get this far, and they all share pair 0.
        if (id <= 64)  return { 0, 29, 71 };
        if (id <= 72)  return { id - 65, 64, id - 65 };
        return { id - 77, 32, id - 77 }; // faders 77..84
    }

    void expectControl (const juce::ValueTree& map, int id, const Expected& e)
    {
        auto c = findControl (map, id);
        // A failed ASSERT leaves only this helper, so the caller's loop still goes on to the next
        // control.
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
        // The lookup uses the mode key because two maps have the same name, "User Define". If no
        // map matches, the tree is invalid and the first check in expectControl reports it.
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
        // Example: control 80 is pitch on channel 4 with velocity 0 in MCP, so cc on channel 4,
        // row 3, velocity 0 is expected here.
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
        // Property order counts as well as content: the saved file is expected to have its
        // attributes in this same order.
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
        // The button banks lie in reverse in the slots: control 25's note 24 is in slot 1, while
        // control 1's note 0 is in slot 25.
        for (int s = 1; s <= 8; ++s)   EXPECT_TRUE (expectNote (t[(size_t) s], 24 + s - 1)) << s;
        for (int s = 9; s <= 16; ++s)  EXPECT_TRUE (expectNote (t[(size_t) s], 16 + s - 9)) << s;
        for (int s = 17; s <= 24; ++s) EXPECT_TRUE (expectNote (t[(size_t) s], 8 + s - 17)) << s;
        for (int s = 25; s <= 32; ++s) EXPECT_TRUE (expectNote (t[(size_t) s], s - 25)) << s;

        // Together with the ranges around it, this list covers every slot from 0 to 98.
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
        // The low nibble of the status is the channel less one: slot 97 has 0xE7, channel 8.
        for (int s = 90; s <= 98; ++s) EXPECT_EQ (t[(size_t) s], (SlotRecord { 14, (juce::uint8) (0xE0 + s - 90), 0, 0 })) << s;
    }

    // The stored form still carries the old note at slot 33.
    EXPECT_EQ (storedMcpSlotTable()[33].data1, 78);
    // The HUI modes read the mackie table.
    EXPECT_EQ (&slotTable (modeProTools), &slotTable (modeMackie));
    EXPECT_EQ (&slotTable (modeUsrdefHui), &slotTable (modeMackie));
    // This compares addresses, not contents: logic starts out equal to mackie but must have a
    // table of its own, or an edit to one would show in the other.
    EXPECT_NE (&slotTable (modeLogic), &slotTable (modeMackie));
}

TEST_F (SlotTables, BuildingAnyMcpMapResetsAllThreeMcpTables)
{
    slotTable (modeMackie)[5].data1 = 77;
    slotTable (modeLogic)[6].data1 = 77;
    rotationPairs[3] = { 1, 2 };

    // The object itself is not read; its constructor does the reset. The edits must come first, or
    // there would be nothing to restore.
    ControlMap usrdefMcp (modeUsrdefMcp);

    EXPECT_EQ (slotTable (modeMackie)[5].data1, 28);
    EXPECT_EQ (slotTable (modeLogic)[6].data1, 29);
    EXPECT_EQ (rotationPairs[3], (RotationPair { 64, 127 }));
}

TEST_F (SlotTables, OutOfRangeSlotsNeverReachPastTheTable)
{
    // Writing to an out-of-range record must not last: the next such read has to give zeros again,
    // not 55.
    auto& outside = slotRecord (modeMackie, 99);
    outside.data1 = 55;
    EXPECT_EQ (slotRecord (modeMackie, 1000).data1, 0);
    EXPECT_EQ (slotRecord (modeLogic, -1).type, 0);
    EXPECT_EQ (slotType (modeMackie, 4000), 0);
    // A zeroed record has channel nibble 0, which reads as channel 1.
    EXPECT_EQ (slotChannel (modeMackie, -7), 1);
    EXPECT_EQ (slotVelocity (modeUsrdefMcp, 200), 0);
    EXPECT_EQ (slotType (modeProTools, 4000), 11);
}

TEST_F (SlotTables, ReadersOfTheModesTable)
{
    // These readers take a control id, not a slot: control 65 is a knob in slot 71, type 11,
    // whereas slot 65 itself holds a note.
    EXPECT_EQ (slotType (modeMackie, 65), 11);
    EXPECT_EQ (slotType (modeUsrdefHui, 1), 11);
    EXPECT_EQ (slotType (modeLogic, 1), 9);
    EXPECT_EQ (slotChannel (modeMackie, 84), 8);
    EXPECT_EQ (slotVelocity (modeMackie, 66), 64);
    EXPECT_EQ (slotValue (65), 16);
    // Control 52 reads slot 33, so this gives the live note 84 and not the stored 78.
    EXPECT_EQ (slotValue (52), 84);
}

TEST_F (SlotTables, HuiTablesAfterDefaults)
{
    // Working copies of usrdef-hui in HUI position order.
    auto& w = huiWorkingCopies;
    // Positions follow the reversed banks, one below the slot number: position 0 is control 25 and
    // position 24 is control 1.
    EXPECT_EQ (w.buttons[0], (HuiPair { 0, 65 }));   // pair 78: zone 0 port 1
    EXPECT_EQ (w.buttons[24], (HuiPair { 0, 71 }));  // pair 88: zone 0 port 7
    EXPECT_EQ (w.buttons[35], (HuiPair { 29, 71 })); // pair 0
    // Positions 66 to 69 hold controls 89 down to 86. The MCP slots 67 to 70 have another order:
    // 88, 89, 86, 87.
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
    // In the switch rows sampled here, the second number is the zone, the third the port byte and
    // the last the port number, so 64 goes with 0 and 71 with 7.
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

    // The samples above read the stored table. Comparing the whole live table after the map is
    // built extends them to what the program uses.
    ControlMap proTools (modeProTools);
    EXPECT_EQ (huiMessageTable, rows);
}
