/*
 * Builds, byte by byte, the transfer for a default map. slotSource says which control's record
 * goes into a slot, mcpRecord and huiRecord turn that into six bytes, and defaultRecords runs one
 * of the two over slots 1 to 98 in order. wire then joins a header and the records, sending each
 * record byte as two nibbles. Nothing is kept between calls except constant tables.
 */
#pragma once

// A plain encoding of what the unit must receive for a default map, written from the
// unit's slot order and the default tables; it calls none of the program's code.

#include "ExpectedDefaults.h"

#include <vector>

namespace Expected
{
    // The control whose record each slot 1..98 carries; 0 for the slots that carry themselves.
    inline int slotSource (int slot)
    {
        // Read by slot number: the first row fills slots 1 to 16, so slot 1 carries control 25.
        // Control 49 stands at slot 36 and again at 49 to 57.
        static const int sources[98] = {
            25, 26, 27, 28, 29, 30, 31, 32,  17, 18, 19, 20, 21, 22, 23, 24,
             9, 10, 11, 12, 13, 14, 15, 16,   1,  2,  3,  4,  5,  6,  7,  8,
            52, 51, 50, 49,  57, 56, 55, 54,  58, 59, 61, 60, 63, 62,   0, 0,
            49, 49, 49, 49, 49, 49, 49, 49, 49,
            33, 34, 35, 36, 37, 38, 39, 40,  64,  0, 0, 0, 0,
            65, 66, 67, 68, 69, 70, 71, 72,  74, 73,
            41, 42, 43, 44, 45, 46, 47, 48,  53,
            77, 78, 79, 80, 81, 82, 83, 84,  85
        };
        return sources[slot - 1];
    }

    // Where a control sits in the unit's default slot table (page 0).
    inline int defaultSlotOf (int id)
    {
        // The lowest matching slot wins: control 49 gives 36, so mcpRecord fills slots 49 to 57
        // with slot 36's bytes. A control that no slot carries, such as 75, gives 0.
        for (int s = 1; s <= 98; ++s)
            if (slotSource (s) == id && ! (s >= 50 && s <= 57))
                return s;
        return 0;
    }

    using Record = std::array<juce::uint8, 6>;

    inline Record mcpRecord (int slot)
    {
        const int id = slotSource (slot);

        // Slots 47, 48 and 67 to 70 have source 0, so they must return before the lookup by
        // control further down.
        if (slot == 47 || slot == 48)
            return { 0x09, 0x90, mcpSlot (slot)[2], 0x7F, 0, 0 };

        if (slot >= 67 && slot <= 70)
        {
            auto t = mcpSlot (slot);
            return { t[0], t[1], t[2], 0x7F, 0, 0 };
        }

        auto t = mcpSlot (defaultSlotOf (id));
        const bool knobOrJog = (id >= 65 && id <= 74);
        const bool fader = (id >= 77 && id <= 85);

        if (knobOrJog)
            return { t[0], t[1], t[2], t[3], 0, 0 };

        if (fader)
            return { t[0], t[1], t[2], 0, 0, 0 };

        // A default value of 0 gives these fixed bytes, whatever the slot table holds for the
        // control.
        if (mcpDefault (id).value == 0)
            return { 0x09, 0x90, 0x00, 0x7F, 0, 0 };

        return { t[0], t[1], t[2], 0x7F, 0, 0 };
    }

    // value, value1, value2 of a control in a HUI mode's default map.
    inline std::array<int, 3> huiValues (bool proTools, int id)
    {
        if (! proTools)
            return usrdefHuiDefault (id);

        const int row = proToolsRow (id);
        // Rows 9 to 16 count from 0 again: row 12 gives 3, which huiRecord turns into 0x43 for a
        // knob.
        if (row <= 8)   return { row, 32, row };
        if (row <= 16)  return { row, 64, row - 9 };
        if (row == 17)  return { row, 13, id == 74 ? 64 : 0 };

        auto zp = huiRowSwitch (row);
        return { row, zp[0], zp[1] };
    }

    inline Record huiRecord (bool proTools, int slot)
    {
        if (slot == 47 || slot == 48)
            return { 0x0B, 0xB0, 0x0F, 13, 0x2F, 0x42 };

        if (slot >= 67 && slot <= 70)
        {
            const juce::uint8 ports[] = { 0x44, 0x40, 0x41, 0x43 }; // pairs 61, 14, 20, 54 of zone 13
            return { 0x0B, 0xB0, 0x0F, 13, 0x2F, ports[slot - 67] };
        }

        const int id = slotSource (slot);
        auto v = huiValues (proTools, id);
        const auto n = (juce::uint8) (v[2] & 15);

        if (id >= 65 && id <= 72)
            return { 0x0B, 0xB0, (juce::uint8) (0x40 + n), 0x40, 0, 0 };

        if (id == 73 || id == 74)
            return { 0x0B, 0xB0, 0x0F, 0x0D, 0x2F, (juce::uint8) (id == 74 ? 0x40 : 0x00) };

        // n goes into both controller numbers: 3 gives 0x03 and 0x23.
        if (id >= 77 && id <= 85)
            return { 0x0B, 0xB0, n, 0x00, (juce::uint8) (0x20 + n), 0x00 };

        return { 0x0B, 0xB0, 0x0F, (juce::uint8) v[1], 0x2F, (juce::uint8) v[2] };
    }

    // mode: 0 mackie .. 4 usrdef-hui; model 156 or 161.
    inline std::vector<Record> defaultRecords (int mode)
    {
        std::vector<Record> records;
        for (int slot = 1; slot <= 98; ++slot)
            records.push_back (mode == 2 || mode == 4 ? huiRecord (mode == 2, slot) : mcpRecord (slot));
        return records;
    }

    inline std::vector<juce::uint8> header (int mode, int model)
    {
        // Modes 3 and 4 share selector 4; the byte before it tells them apart, 0 for mode 3 and 1
        // for mode 4.
        const juce::uint8 selector = (juce::uint8) (mode == 4 ? 4 : mode + 1);
        // MIDI data bytes must stay below 0x80, so the model is split into seven-bit parts: 156
        // goes out as 1 and 28.
        return { 0xF0, 0x1D, 0x03, (juce::uint8) (model >> 7), (juce::uint8) (model & 0x7F),
                 (juce::uint8) (mode == 2 || mode == 4 ? 1 : 0), selector, 0x7F, 0xF7 };
    }

    // The whole transfer as it appears on the wire.
    inline std::vector<juce::uint8> wire (const std::vector<juce::uint8>& head, const std::vector<Record>& records)
    {
        std::vector<juce::uint8> bytes (head);

        for (auto& r : records)
            for (auto b : r)
            {
                // 0x7F goes out as 9F 07 0F. A record therefore takes 18 bytes, and a transfer
                // with the nine-byte header 9 + 98 * 18 + 3 = 1776.
                bytes.push_back (0x9F);
                bytes.push_back ((juce::uint8) (b >> 4));
                bytes.push_back ((juce::uint8) (b & 15));
            }

        bytes.insert (bytes.end(), { 0x9E, 0x7F, 0x7F });
        return bytes;
    }
}
