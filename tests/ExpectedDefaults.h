/*
 * Supplies expected values as plain numbers, computed from a control id, a slot or a message row.
 * mcpDefault and usrdefHuiDefault give what a control's record holds, and mcpSlot gives what a
 * slot holds. For Pro Tools the path has two steps: proToolsRow gives a control's row, and
 * huiRowSwitch turns a row from 18 up into zone and port byte, so control 9 gives row 27 and then
 * zone 0, port byte 67. The control functions expect ids 1..89 and don't check them.
 */
#pragma once

// The product's default tables, written out as data for the tests: what the default
// maps hold control by control and what the unit's slot table holds slot by slot.
// Nothing here calls the program's code.

#include <juce_core/juce_core.h>

#include <array>
#include <vector>

namespace Expected
{
    // The MCP defaults name only the first four members, so their value1 and value2 stay at -1.
    struct Control
    {
        juce::String type;
        int chan, value, velo;
        int value1 = -1, value2 = -1; // -1: not checked
    };

    // MCP-based modes: mackie, logic and usrdef-mcp are equal.
    inline Control mcpDefault (int id)
    {
        auto note = [] (int n) { return Control { "note", 1, n, 127 }; };

        // The tests run in rising order and each relies on the ones before having returned, so a
        // new range has to go in at its place.
        if (id <= 32)  return note (id - 1);
        if (id <= 40)  return note (id - 33 + 32);
        if (id <= 48)  return note (id - 41 + 104);

        // Controls 49..64 follow no formula. The index is id - 49: control 54 reads entry 5, note
        // 48.
        const int keys[] = { 0, 75, 74, 84, 112, 48, 49, 46, 47, 91, 92, 94, 93, 95, 86, 101 };
        if (id <= 64)  return note (keys[id - 49]);
        // Knobs 65..72 take CC 16..23, so control 68 gets CC 19. Their velo of 64 is the rotation
        // mode that MessageWords calls incremental.
        if (id <= 72)  return { "cc", 1, id - 65 + 16, 64 };
        if (id <= 74)  return { "cc", 1, 60, 64 };
        if (id == 75)  return note (110);
        if (id == 76)  return note (111);
        // Here the channel, not the value, tells the faders apart: 77 is on channel 1, 84 on
        // channel 8, and 85 follows on channel 9.
        if (id <= 84)  return { "pitch", id - 76, 0, 0 };
        if (id == 85)  return { "pitch", 9, 0, 0 };

        // The notes fall as the ids rise: 86 holds 21, 89 holds 18. They are what files hold, and
        // differ from the notes 96..99 that mcpSlot gives slots 67..70.
        const int jogKeys[] = { 21, 20, 19, 18 };
        return note (jogKeys[id - 86]);
    }

    // Rows are not unique to a control: 49 and 53 both give row 18, and the page keys 75 and 76
    // give rows 65 and 66, as 47 and 48 do.
    inline int proToolsRow (int id)
    {
        if (id <= 8)   return id - 1 + 19;
        if (id <= 16)  return id - 9 + 27;
        if (id <= 24)  return id - 17 + 35;
        if (id <= 32)  return id - 25 + 43;
        if (id <= 40)  return id - 33 + 51;
        if (id <= 48)  return id - 41 + 59;

        const int keys[] = { 18, 111, 109, 74, 18, 102, 104, 103, 105, 92, 93, 95, 94, 96, 97, 91 };
        if (id <= 64)  return keys[id - 49];
        if (id <= 72)  return id - 65 + 9;
        // Both directions of the wheel share one row, so the row alone doesn't tell left from
        // right.
        if (id <= 74)  return 17;
        if (id == 75)  return 65;
        if (id == 76)  return 66;
        if (id <= 84)  return id - 77;
        if (id == 85)  return 8;

        // The paged jog directions take the rows of the jog wheel's directions on
        // pages 1 and 2 (Left?, Right?, Up?, Down?).
        const int jogRows[] = { 87, 89, 90, 86 };
        return jogRows[id - 86];
    }

    // value (pair index) / value1 (zone) / value2 (port byte)
    inline std::array<int, 3> usrdefHuiDefault (int id)
    {
        // The zone is the strip counted from 0, and the port byte is the port plus 64: control 11
        // gives index 43, zone 2, port byte 67, which is port 3.
        if (id <= 8)   return { 88 + id - 1, id - 1, 71 };
        if (id <= 16)  return { 41 + id - 9, id - 9, 67 };
        if (id <= 24)  return { 24 + id - 17, id - 17, 66 };
        if (id <= 32)  return { 78 + id - 25, id - 25, 65 };
        if (id <= 40)  return { 65 + id - 33, id - 33, 68 };

        // The index counts within the table of the control's own kind: 0 stands for (29, 71) at
        // control 44 but for (13, 0) at control 73. Compare it only together with the kind.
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

        // Reached by 57..64 only, as the switch has returned for 41..56. All eight hold the same
        // pair, which control 44 holds too.
        if (id <= 64)  return { 0, 29, 71 };
        // For knobs the third number is the knob counted from 0, so control 68 gives { 3, 64, 3 }.
        // huiRecord adds its low four bits to 0x40 to get the controller.
        if (id <= 72)  return { id - 65, 64, id - 65 };
        return { id - 77, 32, id - 77 }; // faders 77..84
    }


    // The default MCP slot table, slot by slot: status nibble, status byte, data 1, data 2.
    inline std::array<juce::uint8, 4> mcpSlot (int s)
    {
        auto note = [] (int n) { return std::array<juce::uint8, 4> { 9, 0x90, (juce::uint8) n, 127 }; };

        // Slot 0 has an entry in the table although the transfer starts at slot 1.
        if (s == 0)              return note (0);
        if (s >= 1 && s <= 8)    return note (24 + s - 1);
        if (s >= 9 && s <= 16)   return note (16 + s - 9);
        if (s >= 17 && s <= 24)  return note (8 + s - 17);
        if (s >= 25 && s <= 32)  return note (s - 25);

        // Pairs of slot and note for the slots outside the regular runs. The page keys' slots 47
        // and 48 hold note 100 here while mcpDefault gives controls 75 and 76 notes 110 and 111;
        // the slot table and the file defaults differ on purpose, so don't align them.
        const int fixed[][2] = { { 33, 84 }, { 34, 74 }, { 35, 75 }, { 36, 0 }, { 37, 47 }, { 38, 46 },
                                 { 39, 49 }, { 40, 48 }, { 41, 91 }, { 42, 92 }, { 43, 93 }, { 44, 94 },
                                 { 45, 86 }, { 46, 95 }, { 47, 100 }, { 48, 100 }, { 66, 101 },
                                 { 67, 96 }, { 68, 97 }, { 69, 98 }, { 70, 99 } };
        for (auto& f : fixed)
            if (f[0] == s)
                return note (f[1]);

        if (s >= 49 && s <= 57)  return note (0);
        if (s >= 58 && s <= 65)  return note (32 + s - 58);
        if (s >= 71 && s <= 78)  return { 11, 0xB0, (juce::uint8) (16 + s - 71), 64 };
        if (s == 79 || s == 80)  return { 11, 0xB0, 60, 64 };
        // The run takes in slot 89, note 112, which belongs to control 53 and agrees with the 112
        // in mcpDefault.
        if (s >= 81 && s <= 89)  return note (104 + s - 81);
        // Slot 90 gives status 0xE0, channel 1, and slot 98 gives 0xE8, channel 9. A number above
        // 98 would end here too, so callers must stay within 0..98.
        return { 14, (juce::uint8) (0xE0 + s - 90), 0, 0 }; // 90..98
    }

    // The zone and port byte of a HUI message row's switch (rows 18..118).
    inline std::array<int, 2> huiRowSwitch (int row)
    {
        // Row 18 stands apart from the list, which starts at row 19.
        if (row == 18) return { 31, 64 };

        std::vector<std::array<int, 2>> rows;
        // The first 48 rows go port by port with zones 0..7 inside, and the ports are not in
        // number order. Row 19 is zone 0, port 7; row 27 is index 8, zone 0, port 3. Changing the
        // order of either loop would shift these rows.
        for (int port : { 7, 3, 2, 6, 5, 0 })
            for (int zone = 0; zone <= 7; ++zone)
                rows.push_back ({ zone, port });

        const int rest[][2] = { { 8, 0 }, { 8, 1 }, { 8, 2 }, { 8, 3 }, { 8, 4 }, { 8, 5 }, { 8, 7 },
                                { 9, 0 }, { 9, 1 }, { 9, 2 }, { 9, 3 },
                                { 11, 7 }, { 11, 6 }, { 11, 5 }, { 11, 4 }, { 11, 3 }, { 11, 2 }, { 11, 1 }, { 11, 0 },
                                { 13, 0 }, { 13, 1 }, { 13, 2 }, { 13, 3 }, { 13, 4 }, { 13, 5 },
                                { 14, 1 }, { 14, 2 }, { 14, 3 }, { 14, 4 }, { 14, 5 },
                                { 15, 3 }, { 15, 4 }, { 16, 2 }, { 16, 3 }, { 12, 3 },
                                { 10, 0 }, { 10, 1 }, { 10, 2 }, { 10, 3 }, { 20, 0 }, { 12, 2 },
                                { 24, 1 }, { 24, 2 }, { 24, 3 }, { 24, 4 }, { 24, 5 }, { 24, 7 },
                                { 12, 0 }, { 27, 7 }, { 28, 1 }, { 28, 7 }, { 28, 6 } };
        for (auto& r : rest)
            rows.push_back ({ r[0], r[1] });

        // 48 rows and the 52 of the second list make 100, for rows 19..118. Another row makes at
        // throw: one below 18 turns negative and becomes a huge index once cast to size_t.
        const auto& zp = rows.at ((size_t) (row - 19));
        // Adding 64 sets the press bit that ofHuiSwitch tests, so the result is the port byte of a
        // pressed switch.
        return { zp[0], 64 + zp[1] };
    }
}
