#include "TestSupport.h"
#include "ExpectedDefaults.h"
#include "VirtualUnitPorts.h"

#include "wire/MappingTransfer.h"

// The default maps of the five modes, control by control, written from the product's
// default tables.

namespace
{
    using Expected::mcpDefault;
    using Expected::proToolsRow;
    using Expected::usrdefHuiDefault;
    using ExpectedControl = Expected::Control;

    void expectControl (const Map& map, int id, const ExpectedControl& e)
    {
        const auto& c = map[id];
        EXPECT_EQ (c.id, id);
        EXPECT_EQ (typeName (c.type), e.type) << "id " << id;
        EXPECT_EQ (c.chan, e.chan) << "id " << id;
        EXPECT_EQ (c.value, e.value) << "id " << id;
        EXPECT_EQ (c.velo, e.velo) << "id " << id;
        EXPECT_EQ (c.sentValue, -1) << "id " << id;

        if (e.value1 >= 0) EXPECT_EQ (c.value1, e.value1) << "id " << id;
        if (e.value2 >= 0) EXPECT_EQ (c.value2, e.value2) << "id " << id;
    }

    // The control elements of a map as a file holds it.
    std::vector<juce::XmlElement*> controlsOf (juce::XmlElement& map)
    {
        std::vector<juce::XmlElement*> controls;

        if (auto* list = map.getChildByName ("controls"))
            for (auto* c : list->getChildIterator())
                controls.push_back (c);

        return controls;
    }
}

class DefaultMaps : public MapTest {};

TEST_F (DefaultMaps, McpModesMatchTheDefaultTable)
{
    for (auto mode : { modeMackie, modeLogic, modeUsrdefMcp })
    {
        SCOPED_TRACE (modeKey (mode).toStdString());
        const auto& map = session().getMaps()[mode];
        EXPECT_EQ (map, defaultMap (mode));

        for (int id = 1; id <= 89; ++id)
            expectControl (map, id, mcpDefault (id));

        // As a file holds it: 89 controls, each with the kind of its id.
        auto xml = MapFile::toXml (map);
        const auto controls = controlsOf (*xml);
        ASSERT_EQ (controls.size(), 89u);

        for (int id = 1; id <= 89; ++id)
            EXPECT_EQ (controls[(size_t) (id - 1)]->getStringAttribute ("kind"), kindName (controlKind (id))) << id;
    }
}

TEST_F (DefaultMaps, ProToolsUsesHuiRowsWithMcpChannelsAndVelocities)
{
    const auto& map = session().getMaps()[modeProTools];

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
    const auto& map = session().getMaps()[modeProTools];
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
        EXPECT_EQ (map[c.id].value1, c.value1) << c.id;
        EXPECT_EQ (map[c.id].value2, c.value2) << c.id;
    }
}

TEST_F (DefaultMaps, UsrdefHuiMatchesThePairTable)
{
    const auto& map = session().getMaps()[modeUsrdefHui];

    for (int id = 1; id <= 89; ++id)
    {
        auto mcp = mcpDefault (id);
        auto hui = usrdefHuiDefault (id);
        expectControl (map, id, { "cc", mcp.chan, hui[0], mcp.velo, hui[1], hui[2] });
    }
}

TEST_F (DefaultMaps, MapHeadersAndSessionStartState)
{
    const char* keys[] = { "mackie", "logic", "pro-tools", "usrdef-mcp", "usrdef-hui" };
    const char* names[] = { "Mackie", "Logic Pro", "Pro Tools", "User Define", "User Define" };
    const auto& maps = session().getMaps();

    for (int m = 0; m < 5; ++m)
    {
        SCOPED_TRACE (keys[m]);
        EXPECT_EQ (maps[m].mode, m);
        EXPECT_EQ (maps[m].name, names[m]);
        EXPECT_EQ (maps[m].protocol(), (m == 2 || m == 4) ? 1 : 0);
        EXPECT_EQ (Map::defaults (m), maps[m]);

        for (auto& pair : maps[m].rotation)
            EXPECT_EQ (pair, (RotationPair { 64, 127 }));

        // The header of the map as a file holds it, in its order.
        auto xml = MapFile::toXml (maps[m]);
        EXPECT_TRUE (xml->hasTagName ("map"));
        ASSERT_EQ (xml->getNumAttributes(), 3);
        EXPECT_EQ (xml->getAttributeName (0), "mode");
        EXPECT_EQ (xml->getAttributeValue (0), keys[m]);
        EXPECT_EQ (xml->getAttributeName (1), "name");
        EXPECT_EQ (xml->getAttributeValue (1), names[m]);
        EXPECT_EQ (xml->getAttributeName (2), "protocol");
        EXPECT_EQ (xml->getAttributeValue (2), (m == 2 || m == 4) ? "1" : "0");
    }

    // The five maps of the settings file, in mode order, the current one named.
    auto modes = MapFile::modesXml (maps, session().getMode());
    EXPECT_EQ (modes->getStringAttribute ("current"), "mackie");
    ASSERT_EQ (modes->getNumChildElements(), 5);
    for (int m = 0; m < 5; ++m)
        EXPECT_EQ (modes->getChildElement (m)->getStringAttribute ("mode"), keys[m]);

    EXPECT_EQ (session().getMode(), modeMackie);
    EXPECT_EQ (session().getProtocol(), 0);
    EXPECT_EQ (&session().currentMap(), &maps[modeMackie]);
    EXPECT_FALSE (session().isExtenderView());
    EXPECT_EQ (session().getJogPage(), 0);
    EXPECT_EQ (session().getSelectedId(), -1);
}

TEST_F (DefaultMaps, ControlAttributesAreInStoredOrder)
{
    auto xml = MapFile::toXml (map());
    const auto controls = controlsOf (*xml);
    ASSERT_EQ (controls.size(), 89u);
    auto* c = controls[64];
    EXPECT_EQ (c->getIntAttribute ("id"), 65);
    const char* order[] = { "id", "kind", "type", "chan", "value", "value1", "value2", "velo" };
    ASSERT_EQ (c->getNumAttributes(), 8);

    for (int i = 0; i < 8; ++i)
        EXPECT_EQ (c->getAttributeName (i), order[i]);
}

//==============================================================================
// The unit's slot tables: the stored default table of the MCP modes, and what each map's
// records give the unit (worked out from that map alone).
class SlotTables : public MapTest {};

TEST_F (SlotTables, DefaultMcpTable)
{
    auto expectNote = [] (const SlotRecord& r, int n) { return r == SlotRecord { 9, 0x90, (juce::uint8) n, 127 }; };
    const auto& t = defaultMcpSlotTable();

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

    // Every slot as the plain encoding of the tests has it.
    for (int s = 0; s < numSlots; ++s)
    {
        const auto e = Expected::mcpSlot (s);
        EXPECT_EQ (t[(size_t) s], (SlotRecord { e[0], e[1], e[2], e[3] })) << s;
    }

    // The stored form still carries the old note at slot 33.
    EXPECT_EQ (storedMcpSlotTable()[33].data1, 78);
    for (int s = 0; s < numSlots; ++s)
        if (s != 33)
            EXPECT_EQ (storedMcpSlotTable()[(size_t) s], t[(size_t) s]) << s;

    // The default map of every MCP mode gives every control its slot of the default table.
    for (auto mode : { modeMackie, modeLogic, modeUsrdefMcp })
        for (int id = firstControlId; id <= lastControlId; ++id)
            EXPECT_EQ (mcpSlotOf (session().getMaps()[mode], id), t[(size_t) recordSlot (id)]) << modeKey (mode) << " id " << id;
}

TEST_F (SlotTables, EachMapsTableIsWorkedOutFromThatMapAlone)
{
    // What once were tables shared by the three MCP modes (and one rotation table for all)
    // are values of each map: editing one map changes no other map's bytes, and a new map
    // of a mode always starts from the defaults.
    auto maps = session().getMaps();
    std::array<std::vector<juce::uint8>, numControlModes> before;
    for (int m = 0; m < numControlModes; ++m)
        before[(size_t) m] = bytesOf (MappingTransfer::build (maps[m]).toBytes());

    auto& usrdef = maps[modeUsrdefMcp];
    usrdef[5].value = 77;
    usrdef[6].chan = 9;
    usrdef.rotation[3] = { 1, 2 };
    EXPECT_EQ (mcpSlotOf (usrdef, 5).data1, 77);
    EXPECT_EQ (mcpSlotOf (usrdef, 6).status, 0x98);

    for (int m = 0; m < numControlModes; ++m)
    {
        const auto now = bytesOf (MappingTransfer::build (maps[m]).toBytes());
        if (m == modeUsrdefMcp)
            EXPECT_FALSE (now == before[(size_t) m]);
        else
            EXPECT_TRUE (now == before[(size_t) m]) << modeKey (m) << ": " << firstDifference (now, before[(size_t) m]);
    }

    // The session's own maps and the defaults are untouched by an edited copy.
    EXPECT_EQ (session().getMaps()[modeUsrdefMcp], defaultMap (modeUsrdefMcp));
    const auto fresh = Map::defaults (modeUsrdefMcp);
    EXPECT_EQ (fresh[5].value, 4);
    EXPECT_EQ (fresh.rotation[3], (RotationPair { 64, 127 }));
    EXPECT_EQ (mcpSlotOf (fresh, 5).data1, 4);
    EXPECT_EQ (mcpSlotOf (defaultMap (modeMackie), 5).data1, 4);
    EXPECT_EQ (mcpSlotOf (defaultMap (modeLogic), 6).data1, 5);

    // The fixed modes send their default table whatever numbers their map holds.
    auto mackie = defaultMap (modeMackie);
    mackie[5].value = 77;
    EXPECT_EQ (mcpSlotOf (mackie, 5).data1, 4);
}

TEST_F (SlotTables, OutOfRangeSlotsAndIdsNeverReachPastATable)
{
    const auto transfer = MappingTransfer::build (map());
    const TransferRecord none {};

    for (int slot : { 0, -1, 99, 1000, std::numeric_limits<int>::min(), std::numeric_limits<int>::max() })
    {
        EXPECT_EQ (transfer.record (slot), none) << slot;
        EXPECT_EQ (controlOfSlot (slot), 0) << slot;
        EXPECT_EQ (transferSourceControl (slot), 0) << slot;
    }

    // An id outside 1..89 reads the nearest record and the nearest slot.
    for (int mode = 0; mode < numControlModes; ++mode)
    {
        const auto& m = session().getMaps()[mode];

        for (int id : { 0, -1, 90, 1000, -100000 })
        {
            const auto r = mcpSlotOf (m, id);
            EXPECT_LE (r.data1, 127) << id;
            EXPECT_LE (r.data2, 127) << id;
            const auto pair = huiPagedPairOf (m, id);
            EXPECT_LE (pair[0], 127) << id;
            EXPECT_LE (pair[1], 127) << id;
            EXPECT_EQ (&m[id], &m[id < 1 ? 1 : 89]) << id;
        }
    }
}

TEST_F (SlotTables, WhatTheUnitGetsOfSomeSlots)
{
    const auto record = [this] (ControlMode mode, int slot) { return MappingTransfer::build (session().getMaps()[mode]).record (slot); };

    EXPECT_EQ (record (modeMackie, 71)[0], 11);                // knob 1: a controller
    EXPECT_EQ (record (modeUsrdefHui, 1)[0], 11);              // every HUI record: controllers
    EXPECT_EQ (record (modeLogic, 1)[0], 9);                   // strip 1 select: a note
    EXPECT_EQ (record (modeMackie, 97)[1] & 15, 7);            // fader 8: pitch bend on channel 8
    EXPECT_EQ (record (modeMackie, 72)[3], 64);                // knob 2: incremental rotation
    EXPECT_EQ (mcpSlotOf (defaultMap (modeMackie), 65).data1, 16);
    EXPECT_EQ (mcpSlotOf (defaultMap (modeMackie), 52).data1, 84); // slot 33 as the unit gets it
    EXPECT_EQ (record (modeMackie, 33)[2], 84);
}

TEST_F (SlotTables, HuiTablesOfTheDefaults)
{
    // What the unit gets of the default User Define (HUI) map, key by key: the (zone, port
    // byte) of the key's slot.
    const auto& map = session().getMaps()[modeUsrdefHui];
    const auto transfer = MappingTransfer::build (map);
    const auto sentPair = [&transfer] (int id) { const auto& r = transfer.record (hardwareSlot (id)); return HuiPair { r[3], r[5] }; };

    EXPECT_EQ (sentPair (25), (HuiPair { 0, 65 }));   // HUI position 0, pair 78: zone 0 port 1
    EXPECT_EQ (sentPair (1), (HuiPair { 0, 71 }));    // position 24, pair 88: zone 0 port 7
    EXPECT_EQ (sentPair (44), (HuiPair { 29, 71 }));  // position 35, pair 0
    // The paged jog directions send their slots' own default pairs (89, 88, 87, 86: slots
    // 68, 67, 70, 69; pairs 14, 61, 54, 20).
    EXPECT_EQ (sentPair (89), (HuiPair { 13, 64 }));
    EXPECT_EQ (sentPair (88), (HuiPair { 13, 68 }));
    EXPECT_EQ (sentPair (87), (HuiPair { 13, 67 }));
    EXPECT_EQ (sentPair (86), (HuiPair { 13, 65 }));
    EXPECT_EQ (transfer.record (98), (TransferRecord { 0x0B, 0xB0, 8, 0, 0x28, 0 }));      // master fader: (32, 8)
    EXPECT_EQ (transfer.record (76), (TransferRecord { 0x0B, 0xB0, 0x45, 0x40, 0, 0 }));   // knob 6: (64, 5)
    EXPECT_EQ (transfer.record (79), (TransferRecord { 0x0B, 0xB0, 0x0F, 13, 0x2F, 64 })); // jog right: (13, 64)

    // Every key's default record holds the pair of its HUI position; the unit gets it,
    // except the paged directions, which keep a file default of their own and send their
    // slot's (the pair at the position of the slot).
    int size = 0;
    const auto* pairs = huiPairTable (kindButton, size);
    ASSERT_EQ (size, numHuiButtonPairs);
    const auto& positions = huiButtonPositionPairs();

    for (int id = firstControlId; id <= lastControlId; ++id)
    {
        const int position = huiButtonPosition (id);
        if (position < 0)
            continue;

        const auto own = pairs[positions[(size_t) position]];
        EXPECT_EQ ((HuiPair { (juce::uint8) map[id].value1, (juce::uint8) map[id].value2 }), own) << "id " << id;

        if (id == 75 || id == 76)
            EXPECT_EQ (sentPair (id), (HuiPair { 13, 0x42 })) << "id " << id;  // the page keys' fixed record
        else if (id >= 86)
            EXPECT_EQ (sentPair (id), pairs[positions[(size_t) (hardwareSlot (id) - 1)]]) << "id " << id;
        else
            EXPECT_EQ (sentPair (id), own) << "id " << id;
    }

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

    // Every switch row as the plain encoding of the tests has it.
    for (int row = 19; row < numHuiRows; ++row)
    {
        const auto zp = Expected::huiRowSwitch (row);
        EXPECT_EQ (rows[(size_t) row][1], zp[0]) << row;
        EXPECT_EQ (rows[(size_t) row][2], zp[1]) << row;
    }
}
