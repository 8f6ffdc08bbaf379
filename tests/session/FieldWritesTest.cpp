// Each choice in a field writes exactly the chosen control's record (and the rotation its
// encoder remembers) and changes exactly the unit's bytes of that control's slot(s):
// nothing of another control, another map or another mode. The same choice made through
// an editing session leaves the same maps.

#include "TestSupport.h"
#include "VirtualUnitPorts.h"

#include "session/FieldTables.h"
#include "session/JogWheel.h"

namespace
{
    struct WriteCase
    {
        const char* name;
        ControlMode mode;
        int id;
        int page;               // the jog page shown
        Field field;
        int index;              // the item chosen
        std::function<void (ControlRecord&)> record;              // the record's change; null: none
        std::vector<std::pair<int, TransferRecord>> slots;        // every slot that changes, as it is then
        std::function<void (Map&)> rotation = {};                 // the remembered rotation's change
        int partner = 0;        // the direction the jog wheel mirrors a choice to on page 0
    };

    TransferRecord rec (int a, int b, int c, int d, int e = 0, int f = 0)
    {
        return { (juce::uint8) a, (juce::uint8) b, (juce::uint8) c, (juce::uint8) d, (juce::uint8) e, (juce::uint8) f };
    }

    std::vector<WriteCase> writeCases()
    {
        const auto t = Field::type, c = Field::channel, m = Field::message, r = Field::rotation;
        const auto huiKey = [] (int zone, int port) { return rec (0x0B, 0xB0, 0x0F, zone, 0x2F, port); };
        std::vector<WriteCase> cases;

        // User Define (MCP): type, channel, number and rotation of keys, knobs, the jog
        // wheel and its pages.
        cases.push_back ({ "channel of a key", modeUsrdefMcp, 2, 0, c, 4, [] (ControlRecord& x) { x.chan = 5; },
                           { { 26, rec (0x09, 0x94, 1, 0x7F) } } });
        cases.push_back ({ "channel of a key set to nothing: the unit still gets note 0 on channel 1", modeUsrdefMcp, 1, 0, c, 4,
                           [] (ControlRecord& x) { x.chan = 5; }, {} });
        cases.push_back ({ "type cc of a key", modeUsrdefMcp, 2, 0, t, 1, [] (ControlRecord& x) { x.type = typeCC; },
                           { { 26, rec (0x0B, 0xB0, 1, 0x7F) } } });
        cases.push_back ({ "type null of a fader touch", modeUsrdefMcp, 45, 0, t, 3, [] (ControlRecord& x) { x.type = typeNull; },
                           { { 85, rec (0x00, 0x00, 108, 0x7F) } } });
        cases.push_back ({ "relative controller of a knob", modeUsrdefMcp, 65, 0, m, 20, [] (ControlRecord& x) { x.value = 20; },
                           { { 71, rec (0x0B, 0xB0, 20, 64) } } });
        cases.push_back ({ "other controller of a knob: the rotation it has with that class", modeUsrdefMcp, 67, 0, m, 30,
                           [] (ControlRecord& x) { x.value = 30; x.velo = 127; }, { { 73, rec (0x0B, 0xB0, 30, 127) } } });
        cases.push_back ({ "rotation of a knob", modeUsrdefMcp, 67, 0, r, 1, [] (ControlRecord& x) { x.velo = 127; },
                           { { 73, rec (0x0B, 0xB0, 18, 127) } }, [] (Map& map) { map.rotation[2][0] = 127; } });
        // A key's choice leaves the rotations the encoders remember alone.
        cases.push_back ({ "note of a key", modeUsrdefMcp, 3, 0, m, 60, [] (ControlRecord& x) { x.value = 60; },
                           { { 27, rec (0x09, 0x90, 60, 0x7F) } } });
        cases.push_back ({ "note of page 1 left", modeUsrdefMcp, 86, 1, m, 50, [] (ControlRecord& x) { x.value = 50; },
                           { { 69, rec (0x09, 0x90, 50, 0x7F) } } });
        cases.push_back ({ "note of page 1 right: its file default, held as the note sent", modeUsrdefMcp, 87, 1, m, 20,
                           [] (ControlRecord& x) { x.value = 20; x.sentValue = 20; }, { { 70, rec (0x09, 0x90, 20, 0x7F) } } });
        cases.push_back ({ "channel of page 2 right", modeUsrdefMcp, 89, 2, c, 2, [] (ControlRecord& x) { x.chan = 3; },
                           { { 68, rec (0x09, 0x92, 97, 0x7F) } } });
        cases.push_back ({ "channel of the jog wheel, both directions", modeUsrdefMcp, 73, 0, c, 4,
                           [] (ControlRecord& x) { x.chan = 5; }, { { 79, rec (0x0B, 0xB4, 60, 64) }, { 80, rec (0x0B, 0xB4, 60, 64) } },
                           {}, 74 });

        // User Define (HUI): zone and port pairs of keys (one of them carried by ten
        // slots), faders, knobs, the paged jog directions.
        cases.push_back ({ "function of a key", modeUsrdefHui, 3, 0, m, 45,
                           [] (ControlRecord& x) { x.value = 45; x.value1 = 4; x.value2 = 0x43; }, { { 27, huiKey (4, 0x43) } } });
        {
            WriteCase lock { "zone of the lock key, which ten slots carry", modeUsrdefHui, 49, 0, t, 20,
                             [] (ControlRecord& x) { x.value1 = 20; x.value = 0; }, { { 36, huiKey (20, 0x41) } } };
            for (int slot = 49; slot <= 57; ++slot)
                lock.slots.push_back ({ slot, huiKey (20, 0x41) });
            cases.push_back (lock);
        }
        cases.push_back ({ "port of a fader", modeUsrdefHui, 78, 0, c, 6, [] (ControlRecord& x) { x.value2 = 6; x.value = 6; },
                           { { 91, rec (0x0B, 0xB0, 0x06, 0x00, 0x26, 0x00) } } });
        cases.push_back ({ "port of a knob", modeUsrdefHui, 70, 0, c, 2, [] (ControlRecord& x) { x.value2 = 2; x.value = 2; },
                           { { 76, rec (0x0B, 0xB0, 0x42, 0x40) } } });
        cases.push_back ({ "V-pot zone of the master fader", modeUsrdefHui, 85, 0, t, 1, [] (ControlRecord& x) { x.value1 = 64; x.value = 17; },
                           { { 98, rec (0x0B, 0xB0, 0x48, 0x40) } } });
        // The paged jog directions drive their own hardware slots (89: slot 68).
        cases.push_back ({ "port of page 2 right", modeUsrdefHui, 89, 2, c, 6, [] (ControlRecord& x) { x.value2 = 0x46; x.value = 0; },
                           { { 68, huiKey (13, 0x46) } } });
        cases.push_back ({ "function of page 1 left", modeUsrdefHui, 86, 1, m, 45,
                           [] (ControlRecord& x) { x.value = 45; x.value1 = 4; x.value2 = 0x43; }, { { 69, huiKey (4, 0x43) } } });
        cases.push_back ({ "the jog wheel's fixed zone", modeUsrdefHui, 74, 0, t, 0, {}, {}, {}, 73 });

        // The fixed modes are not edited: a choice changes nothing.
        cases.push_back ({ "channel of a key", modeMackie, 2, 0, c, 4, {}, {} });
        cases.push_back ({ "controller of a knob", modeLogic, 67, 0, m, 30, {}, {} });
        cases.push_back ({ "type of a key", modeLogic, 45, 0, t, 3, {}, {} });
        cases.push_back ({ "function of a key", modeProTools, 1, 0, m, 40, {}, {} });
        cases.push_back ({ "port of a fader", modeProTools, 78, 0, c, 6, {}, {} });

        // No item: nothing.
        cases.push_back ({ "no item", modeUsrdefMcp, 2, 0, m, -1, {}, {} });
        return cases;
    }
}

TEST (FieldWrites, EachChoiceChangesExactlyItsRecordAndItsSlots)
{
    for (auto& c : writeCases())
    {
        SCOPED_TRACE (modeKey (c.mode).toStdString() + ": " + c.name);

        const MapSet before;
        MapSet maps = before;
        auto& map = maps[c.mode];
        const auto transferBefore = MappingTransfer::build (map);

        const auto subject = FieldSubject::of (map, transferBefore, c.id, c.page);
        const int itemValue = c.field == Field::message ? fieldItemValue (c.field, subject, c.index) : 0;
        applyFieldChoice (c.field, c.index, itemValue, map, subject, c.partner);

        // The map: exactly the record (and the partner's) and the rotation as expected.
        auto expected = before[c.mode];
        if (c.record)
        {
            c.record (expected[c.id]);
            if (c.partner != 0)
                c.record (expected[c.partner]);
        }
        if (c.rotation)
            c.rotation (expected);

        for (int id = firstControlId; id <= lastControlId; ++id)
            EXPECT_EQ (map[id], expected[id]) << "control " << id;
        EXPECT_EQ (map.rotation, expected.rotation);
        EXPECT_EQ (map, expected);

        // No other mode's map.
        for (int mode = 0; mode < numControlModes; ++mode)
            if (mode != c.mode)
                EXPECT_EQ (maps[mode], before[mode]) << modeKey (mode);

        // The unit's bytes: exactly the slots listed.
        const auto after = MappingTransfer::build (map);
        EXPECT_EQ (after.header, transferBefore.header);

        for (int slot = 1; slot <= numTransferSlots; ++slot)
        {
            const auto listed = std::find_if (c.slots.begin(), c.slots.end(), [slot] (auto& s) { return s.first == slot; });
            const auto& want = listed != c.slots.end() ? listed->second : transferBefore.record (slot);
            EXPECT_EQ (after.record (slot), want) << "slot " << slot;
        }

        for (auto& [slot, record] : c.slots)
            EXPECT_NE (record, transferBefore.record (slot)) << "slot " << slot << " was listed but does not change";

        // The same choice through a session, as the editor makes it.
        EditingSession session;
        session.setMode (c.mode);

        if (isJogDirection (c.id))
            session.showJogPage (c.page, directionOfJogDirection (c.id));
        else
            session.select (c.id);

        ASSERT_EQ (session.getSelectedId(), c.id);
        ASSERT_EQ (session.getJogPage(), c.page);
        session.choose (c.field, c.index);
        EXPECT_EQ (session.getMaps(), maps);
        EXPECT_TRUE (bytesOf (session.transfer().toBytes()) == bytesOf (after.toBytes()));
        EXPECT_EQ (session.getHistory().getNumSteps (c.mode), maps == before ? 0 : 1);
    }
}
