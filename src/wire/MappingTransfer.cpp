/*
 * Works out the bytes that load a map into the unit. build writes the header and then fills slots
 * 1 to 98 through huiRecord or mcpRecord, as the map's protocol asks. These find the slot's
 * control with transferSourceControl or controlOfSlot and read it from the map, or from the
 * default map in the fixed modes. The result goes out in pieces (headerMessage, blockOf slot by
 * slot, closingMessage) or whole through toBytes, and both ways must give the same bytes.
 */
#include "MappingTransfer.h"

#include <vector>

// Slots and controls are numbered in different orders: slots 1..8 carry controls 25..32, while
// slots 25..32 carry controls 1..8.
int transferSourceControl (int slot)
{
    // Indexed by slot - 33, so slot 37 reads entry 4, control 57.
    static const int controls33to46[] = { 52, 51, 50, 49, 57, 56, 55, 54, 58, 59, 61, 60, 63, 62 };

    if (slot >= 1 && slot <= 8)   return slot + 24;
    if (slot >= 9 && slot <= 16)  return slot + 8;
    if (slot >= 17 && slot <= 24) return slot - 8;
    if (slot >= 25 && slot <= 32) return slot - 24;
    if (slot >= 33 && slot <= 46) return controls33to46[slot - 33];
    // Nine slots repeat control 49, which slot 36 carries as well. The mapping therefore can't be
    // turned round to find one slot for a control.
    if (slot >= 49 && slot <= 57) return 49;
    if (slot >= 58 && slot <= 65) return slot - 25;
    if (slot == 66)               return 64;
    if (slot >= 71 && slot <= 78) return slot - 6;
    // The wheel's directions are crossed: the lower slot carries control 74, the higher one 73.
    if (slot == 79)               return 74;
    if (slot == 80)               return 73;
    if (slot >= 81 && slot <= 88) return slot - 40;
    if (slot == 89)               return 53;
    if (slot >= 90 && slot <= 98) return slot - 13;
    return 0;
}

int controlOfSlot (int slot)
{
    if (const int id = transferSourceControl (slot); id != 0)
        return id;

    // Left over are the slots without a source control. The paged directions are not in id order:
    // page 2 (88, 89) comes before page 1 (86, 87).
    switch (slot)
    {
        case 47: return 75;
        case 48: return 76;
        case 67: return 88;
        case 68: return 89;
        case 69: return 86;
        case 70: return 87;
        default: return 0;
    }
}

namespace
{
    using u8 = juce::uint8;

    // A slot outside the table reads its nearest end instead of memory beyond it.
    const SlotRecord& defaultSlot (int slot)
    {
        return defaultMcpSlotTable()[(size_t) juce::jlimit (0, numSlots - 1, slot)];
    }

    // The note a User Define (MCP) control's record sends. The page keys and the paged jog
    // directions keep a default "value" in files that is not their slot's note: that value
    // sends the default slot's note, and a note the user chose that equals it is held as
    // the record's sent value.
    int mcpSentNote (const ControlRecord& r)
    {
        if (keepsFileDefault (r.id))
        {
            // Must be tested before the default value: a user's choice of that same number also
            // sits in value and would otherwise be replaced by the slot's note.
            if (r.sentValue >= 0)
                return r.sentValue;

            // With the tables in tests/ExpectedDefaults.h, control 86 holds 21 in a file while its
            // slot 69 holds note 98, so an untouched 21 is sent as 98.
            if (r.value == defaultMap (modeUsrdefMcp)[r.id].value)
                return defaultSlot (recordSlot (r.id)).data1;
        }

        return r.value;
    }
}

SlotRecord mcpSlotOf (const Map& map, int id)
{
    const int slot = recordSlot (id);

    // The fixed modes send their default table whatever a map holds.
    if (map.mode != modeUsrdefMcp)
        return defaultSlot (slot);

    const auto& r = map[id];
    const auto nibble = typeNibble (r.type);
    // Channels are 1..16 in a map and 0..15 on the wire: type nibble 14 on channel 9 gives status
    // 0xE8. The masks keep both data bytes within MIDI's seven bits.
    return { (u8) nibble, (u8) ((nibble << 4) | ((r.chan - 1) & 15)), (u8) (mcpSentNote (r) & 0x7F), (u8) (r.velo & 0x7F) };
}

HuiPair huiPagedPairOf (const Map& map, int id)
{
    const int slot = hardwareSlot (id);
    const auto& positions = huiButtonPositionPairs();
    int size = 0;
    const auto* pairs = huiPairTable (kindButton, size);
    // Two lookups: the slot gives a position, and the position gives an index into the button
    // pairs. The clamp keeps a slot outside the positions from reading past them.
    const auto slotDefault = pairs[positions[(size_t) juce::jlimit (0, numHuiButtonPositions - 1, slot - 1)]];

    // Pro Tools sends its default pairs, which are the slots' own.
    if (map.mode != modeUsrdefHui)
        return slotDefault;

    // As in User Define (MCP): a direction's default record in a file is not its slot's
    // default pair; that record sends the slot's default, and the user's choice of exactly
    // that record is held as the record's sent value (a button pair).
    const auto& r = map[id];

    // Here sentValue is an index into the pair table, not a port byte. One outside the table is
    // passed over and the record's own values decide.
    if (r.sentValue >= 0 && r.sentValue < size)
        return pairs[r.sentValue];

    const auto& standard = defaultMap (modeUsrdefHui)[id];

    if (r.value1 == standard.value1 && r.value2 == standard.value2)
        return slotDefault;

    return { (u8) r.value1, (u8) r.value2 };
}

namespace
{
    TransferRecord mcpRecord (int slot, const Map& map)
    {
        // Only the note of a page key comes from the map or the default table; type, channel 1 and
        // velocity 127 are fixed.
        if (slot == 47 || slot == 48)
            return { 0x09, 0x90, mcpSlotOf (map, controlOfSlot (slot)).data1, 0x7F, 0, 0 };

        if (slot >= 67 && slot <= 70)
        {
            const auto r = mcpSlotOf (map, controlOfSlot (slot));
            return { r.type, r.status, r.data1, 0x7F, 0, 0 };
        }

        const int id = transferSourceControl (slot);
        const auto kind = controlKind (id);
        const auto r = mcpSlotOf (map, id);
        const auto& source = map.mode == modeUsrdefMcp ? map : defaultMap (map.mode);

        switch (kind)
        {
            case kindButton:
                // The test reads the map's value, not the masked note. A button with value 0 sends
                // note 0 on channel 1, whatever type and channel its record holds.
                if (source[id].value == 0)
                    return { 0x09, 0x90, 0x00, 0x7F, 0, 0 };
                return { r.type, r.status, r.data1, (u8) defaultData2 (kind), 0, 0 };

            case kindKnob:
            case kindJogWheel:
                // Knobs and the wheel keep the record's fourth byte, since it says how rotation is
                // sent: mcpWords reads 64 as incremental and 127 as numerical. Buttons and the
                // remaining kinds get their kind's default byte instead.
                return { r.type, r.status, r.data1, r.data2, 0, 0 };

            default:
                return { r.type, r.status, r.data1, (u8) defaultData2 (kind), 0, 0 };
        }
    }

    TransferRecord huiRecord (int slot, const Map& map)
    {
        // Both page keys send zone 13 with port byte 0x42, whatever the map holds for controls 75
        // and 76.
        if (slot == 47 || slot == 48)
            return { 0x0B, 0xB0, 0x0F, 13, 0x2F, 0x42 };

        if (slot >= 67 && slot <= 70)
        {
            const auto pair = huiPagedPairOf (map, controlOfSlot (slot));
            return { 0x0B, 0xB0, 0x0F, pair[0], 0x2F, pair[1] };
        }

        const int id = transferSourceControl (slot);
        const auto& source = map.mode == modeUsrdefHui ? map : defaultMap (map.mode);
        const auto& control = source[id];
        const int v = control.value;
        const auto v1 = (u8) (control.value1 & 0x7F);
        const auto v2 = (u8) (control.value2 & 0x7F);
        // The low four bits of value2 number the knob or fader from 0. A knob with value2 3 gets
        // CC 0x43, worded as "HUI V-pot 4, CC 67".
        const auto n = (u8) (v2 & 15);

        switch (controlKind (id))
        {
            case kindButton:
                return { 0x0B, 0xB0, 0x0F, v1, 0x2F, v2 };

            case kindKnob:
                return { 0x0B, 0xB0, (u8) (0x40 + n), 0x40, 0, 0 };

            case kindJogWheel:
            {
                int size = 0;
                const auto* jogs = huiPairTable (kindJogWheel, size);
                // The map isn't read for the wheel: the direction alone picks the entry, 0 for
                // control 73 and 1 for 74, and its port byte tells the two apart.
                return { 0x0B, 0xB0, 0x0F, 0x0D, 0x2F, jogs[id == 74 ? 1 : 0][1] };
            }

            default:
                // A fader whose function index is 9 or more is sent in the knob's form. Below that
                // it gets a pair of controllers 0x20 apart, such as CC 0 and 32 for n = 0.
                if (functionIndex (map.mode, kindFader, v) >= 9)
                    return { 0x0B, 0xB0, (u8) (0x40 + n), 0x40, 0, 0 };

                return { 0x0B, 0xB0, n, 0x00, (u8) (0x20 + n), 0x00 };
        }
    }
}

MappingTransfer MappingTransfer::build (const Map& map, int deviceModel)
{
    const auto mode = map.mode;
    MappingTransfer t;
    // System Exclusive data bytes must stay below 0x80, so the model is split into two seven-bit
    // parts: 156 becomes 1 and 28, 161 becomes 1 and 33. The model changes the header only, not
    // the records.
    t.header = { 0xF0, 0x1D, 0x03, (u8) ((deviceModel >> 7) & 0x7F), (u8) (deviceModel & 0x7F),
                 (u8) (isHuiMode (mode) ? 1 : 0), (u8) (modeSelectorIndex (mode) + 1), 0x7F, 0xF7 };

    for (int slot = 1; slot <= numTransferSlots; ++slot)
        t.records[(size_t) (slot - 1)] = isHuiMode (mode) ? huiRecord (slot, map) : mcpRecord (slot, map);

    return t;
}

const TransferRecord& MappingTransfer::record (int slot) const noexcept
{
    static const TransferRecord none {};
    // isPositiveAndNotGreaterThan accepts 0, which would index entry -1, hence the second test.
    // The zeros are static so that the reference stays valid; a reference to a real record lasts
    // only as long as its transfer.
    return juce::isPositiveAndNotGreaterThan (slot, numTransferSlots) && slot > 0 ? records[(size_t) (slot - 1)] : none;
}

juce::MidiMessage MappingTransfer::headerMessage() const
{
    return juce::MidiMessage (header.data(), (int) header.size());
}

juce::MidiBuffer MappingTransfer::blockOf (int slot) const
{
    juce::MidiBuffer buffer;

    // The slot is not checked here and must be 1..98. A record byte can exceed the seven bits of a
    // MIDI data byte, so it travels as two nibbles: 0xB0 goes out as 9F 0B 00. All six events
    // share time 0, and MidiBuffer keeps them in the order added.
    for (auto b : records[(size_t) (slot - 1)])
    {
        const juce::uint8 bytes[] = { 0x9F, (u8) highNibble (b), (u8) lowNibble (b) };
        buffer.addEvent (bytes, 3, 0);
    }

    return buffer;
}

juce::MidiMessage MappingTransfer::closingMessage()
{
    // Channel 15, where the record blocks use channel 16, so the end can't be taken for another
    // pair of nibbles.
    return juce::MidiMessage (0x9E, 0x7F, 0x7F);
}

juce::MemoryBlock MappingTransfer::toBytes() const
{
    // The same bytes as the blocks the unit is sent, made in one piece.
    const auto closing = closingMessage();
    std::vector<juce::uint8> bytes (header.begin(), header.end());
    // 9 header bytes, 98 records of 6 x 3 bytes and 3 closing bytes: 1776 in all. A change to the
    // framing in blockOf has to be made in the loop below too.
    bytes.reserve (header.size() + records.size() * 6 * 3 + (size_t) closing.getRawDataSize());

    for (const auto& record : records)
    {
        for (auto b : record)
        {
            bytes.push_back (0x9F);
            bytes.push_back ((u8) highNibble (b));
            bytes.push_back ((u8) lowNibble (b));
        }
    }

    bytes.insert (bytes.end(), closing.getRawData(), closing.getRawData() + closing.getRawDataSize());
    return juce::MemoryBlock (bytes.data(), bytes.size());
}
