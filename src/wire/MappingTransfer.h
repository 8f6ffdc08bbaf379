#pragma once

// What "Send Data" puts on the wire: a System Exclusive header announcing device model,
// protocol and mode, 98 blocks of six note-on messages on channel 16 carrying the nibbles
// of each slot's six-byte record, and a closing note-on.
//
// The records are worked out from the map alone: this is the one place that says what the
// unit receives, and every view of a map (captions, fields, learn, sheets, diffs) reads
// it from here.

#include <juce_audio_basics/juce_audio_basics.h>

#include "document/Map.h"

#include <vector>

constexpr int numTransferSlots = 98;
using TransferRecord = std::array<juce::uint8, 6>;

// The device models of the header: the main unit and the extender.
constexpr int deviceModelMain = 156;
constexpr int deviceModelExtender = 161;

struct MappingTransfer
{
    std::array<juce::uint8, 9> header {};
    std::array<TransferRecord, numTransferSlots> records {}; // slots 1..98 at 0..97

    // The transfer of a map for a device model (156 M+, 161 X+).
    static MappingTransfer build (const Map& map, int deviceModel = deviceModelMain);

    // The record of a slot 1..98 (zeros outside).
    const TransferRecord& record (int slot) const noexcept;

    juce::MidiMessage headerMessage() const;
    juce::MidiBuffer blockOf (int slot) const; // slot 1..98
    static juce::MidiMessage closingMessage();

    // Every byte of the transfer in wire order.
    juce::MemoryBlock toBytes() const;
};

// The control whose record a slot carries, or 0 for the slots that carry themselves
// (47, 48, 67..70).
int transferSourceControl (int slot);

// The control a slot's record belongs to: the transfer's source, the page keys for 47 and
// 48 and the paged jog directions for 67..70 (0 for none).
int controlOfSlot (int slot);

// The unit-side table entry (type, status, data 1, data 2) a User Define (MCP) control's
// record gives its slot; in the fixed MCP modes the default table's.
SlotRecord mcpSlotOf (const Map& map, int id);

// The (zone, port byte) a User Define (HUI) or Pro Tools paged jog direction (86..89)
// sends.
HuiPair huiPagedPairOf (const Map& map, int id);

// The pause after each block, in milliseconds.
constexpr double transferBlockPauseMs = 3.0;
