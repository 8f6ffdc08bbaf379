/*
 * Turns a map into the message sequence that loads it into the unit, and sends it. build fills a
 * nine-byte header and one six-byte record per slot, choosing the HUI or the other record form by
 * mode. blockOf encodes a record as note-ons, and a closing message ends the sequence. sendMapping
 * sends these parts in order with a pause between blocks, while toBytes joins the same parts into
 * one run of bytes.
 */
#include "MappingTransfer.h"
#include "MidiPorts.h"
#include "Pacing.h"

#include "model/ZantorPlus.h"

// Maps a one-based slot to the control id that fills it. The first 32 slots take four banks of
// eight in reverse order: slot 1 gives 25, slot 9 gives 17, slot 25 gives 1. Slots 49 to 57 all
// share control 49. The result is 0 for slots without a source control, among them 47, 48 and 67
// to 70, which both record builders handle before calling this.
int transferSourceControl (int slot)
{
    static const int controls33to46[] = { 52, 51, 50, 49, 57, 56, 55, 54, 58, 59, 61, 60, 63, 62 };

    if (slot >= 1 && slot <= 8)   return slot + 24;
    if (slot >= 9 && slot <= 16)  return slot + 8;
    if (slot >= 17 && slot <= 24) return slot - 8;
    if (slot >= 25 && slot <= 32) return slot - 24;
    if (slot >= 33 && slot <= 46) return controls33to46[slot - 33];
    if (slot >= 49 && slot <= 57) return 49;
    if (slot >= 58 && slot <= 65) return slot - 25;
    if (slot == 66)               return 64;
    if (slot >= 71 && slot <= 78) return slot - 6;
    if (slot == 79)               return 74;
    if (slot == 80)               return 73;
    if (slot >= 81 && slot <= 88) return slot - 40;
    if (slot == 89)               return 53;
    if (slot >= 90 && slot <= 98) return slot - 13;
    return 0;
}

namespace
{
    using u8 = juce::uint8;

    // The map is read only to see whether a button's value is 0; the other bytes come from the
    // mode's tables or are fixed.
    TransferRecord mcpRecord (int slot, const juce::ValueTree& map, ControlMode mode)
    {
        const auto& table = slotTable (mode);

        if (slot == 47 || slot == 48)
            return { 0x09, 0x90, table[(size_t) slot].data1, 0x7F, 0, 0 };

        if (slot >= 67 && slot <= 70)
        {
            const auto& r = table[(size_t) slot];
            return { r.type, r.status, r.data1, 0x7F, 0, 0 };
        }

        const int id = transferSourceControl (slot);
        const auto kind = controlKind (id);
        const auto& r = slotRecord (mode, recordSlot (id));

        switch (kind)
        {
            case kindButton:
                // A missing value property converts to 0, so such a button gets the same note 0
                // record as one set to 0.
                if ((int) findControl (map, id)[MapIds::value] == 0)
                    return { 0x09, 0x90, 0x00, 0x7F, 0, 0 };
                return { r.type, r.status, r.data1, (u8) defaultData2 (kind), 0, 0 };

            case kindKnob:
            case kindJogWheel:
                return { r.type, r.status, r.data1, r.data2, 0, 0 };

            default:
                return { r.type, r.status, r.data1, (u8) defaultData2 (kind), 0, 0 };
        }
    }

    TransferRecord huiRecord (int slot, const juce::ValueTree& map, ControlMode mode)
    {
        if (slot == 47 || slot == 48)
            return { 0x0B, 0xB0, 0x0F, 13, 0x2F, 0x42 };

        if (slot >= 67 && slot <= 70)
        {
            const auto& pair = huiWorkingCopies.buttons[(size_t) (slot - 1)];
            return { 0x0B, 0xB0, 0x0F, pair[0], 0x2F, pair[1] };
        }

        const int id = transferSourceControl (slot);
        const auto control = findControl (map, id);
        const int v = control[MapIds::value];
        const int v1 = control[MapIds::value1];
        const int v2 = control[MapIds::value2];
        // Masking keeps n within 0 to 15, so the sums below stay inside their own group of
        // sixteen: a value2 of 18 gives n = 2 and a knob byte of 0x42.
        const auto n = (u8) (v2 & 15);

        switch (controlKind (id))
        {
            case kindButton:
                return { 0x0B, 0xB0, 0x0F, (u8) v1, 0x2F, (u8) v2 };

            case kindKnob:
                return { 0x0B, 0xB0, (u8) (0x40 + n), 0x40, 0, 0 };

            case kindJogWheel:
            {
                int size = 0;
                const auto* jogs = huiPairTable (kindJogWheel, size);
                return { 0x0B, 0xB0, 0x0F, 0x0D, 0x2F, jogs[id == 74 ? 1 : 0][1] };
            }

            default:
                // From function index 9 on, a fader gets the same record form as a knob. Below
                // that it uses a pair of numbers 0x20 apart, such as 0x03 and 0x23 for n = 3.
                if (functionIndex (mode, kindFader, v) >= 9)
                    return { 0x0B, 0xB0, (u8) (0x40 + n), 0x40, 0, 0 };

                return { 0x0B, 0xB0, n, 0x00, (u8) (0x20 + n), 0x00 };
        }
    }
}

MappingTransfer MappingTransfer::build (const juce::ValueTree& map, ControlMode mode, int deviceModel)
{
    // SysEx data bytes must stay below 0x80, so the model number is split into two 7-bit parts:
    // 161 becomes 1 and 33.
    MappingTransfer t;
    t.header = { 0xF0, 0x1D, 0x03, (u8) ((deviceModel >> 7) & 0x7F), (u8) (deviceModel & 0x7F),
                 (u8) (isHuiMode (mode) ? 1 : 0), (u8) (modeSelectorIndex (mode) + 1), 0x7F, 0xF7 };

    for (int slot = 1; slot <= numTransferSlots; ++slot)
        t.records[(size_t) (slot - 1)] = isHuiMode (mode) ? huiRecord (slot, map, mode)
                                                          : mcpRecord (slot, map, mode);

    return t;
}

juce::MidiMessage MappingTransfer::headerMessage() const
{
    return juce::MidiMessage (header.data(), (int) header.size());
}

juce::MidiBuffer MappingTransfer::blockOf (int slot) const
{
    juce::MidiBuffer buffer;

    // Record bytes such as 0xB0 are too large for MIDI data, so each travels as two nibbles, 0x0B
    // and 0x00, in one note-on on channel 16. All events share position 0 and keep the order they
    // were added in, which is the record's byte order.
    for (auto b : records[(size_t) (slot - 1)])
    {
        const juce::uint8 bytes[] = { 0x9F, (u8) highNibble (b), (u8) lowNibble (b) };
        buffer.addEvent (bytes, 3, 0);
    }

    return buffer;
}

juce::MidiMessage MappingTransfer::closingMessage()
{
    return juce::MidiMessage (0x9E, 0x7F, 0x7F);
}

juce::MemoryBlock MappingTransfer::toBytes() const
{
    juce::MemoryBlock bytes;
    bytes.append (header.data(), header.size());

    for (int slot = 1; slot <= numTransferSlots; ++slot)
        for (const auto metadata : blockOf (slot))
            bytes.append (metadata.data, (size_t) metadata.numBytes);

    const auto closing = closingMessage();
    bytes.append (closing.getRawData(), (size_t) closing.getRawDataSize());
    return bytes;
}

//==============================================================================
juce::Result ZantorPlus::sendMapping()
{
    // The copy fixes what is sent, so the transfer does not follow later edits to the map.
    const auto map = getCurrentMap().createCopy();
    const auto mode = getMode();
    const auto portName = getOutputDeviceName();

    if (portName.isEmpty())
        return juce::Result::fail ("No device selected");

    auto& ports = MidiPorts::get();

    if (! ports.getOutputNames().contains (portName))
        return juce::Result::fail (portName + ": device does not exist");

    auto port = ports.openOutput (portName);

    if (port == nullptr)
        return juce::Result::fail (portName + ": could not open device");

    // Set only once the port is open, so a failure above leaves the model unchanged, and before
    // build, which puts it in the header.
    setDeviceModel (extenderView ? 161 : 156);

    const auto transfer = MappingTransfer::build (map, mode, getDeviceModel());
    const Pacing::ScopedRaisedPriority priority;
    Pacing::Pacer pacer;

    port->sendMessageNow (transfer.headerMessage());

    // Every block, and the closing message, comes at least the pause after the block
    // before it was sent.
    for (int slot = 1; slot <= numTransferSlots; ++slot)
    {
        if (slot > 1)
            pacer.waitGap (transferBlockPauseMs);

        port->sendBlockOfMessagesNow (transfer.blockOf (slot));
        // Marked after the send, so that the next waitGap counts from the end of this block.
        pacer.sent();
    }

    pacer.waitGap (transferBlockPauseMs);
    port->sendMessageNow (MappingTransfer::closingMessage());
    port.reset();
    // Success means that everything was handed to the port; no reply from the unit is awaited
    // here.
    return juce::Result::ok();
}
