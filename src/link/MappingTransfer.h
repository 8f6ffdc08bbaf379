#pragma once

// What "Send Data" puts on the wire: a System Exclusive header announcing device model,
// protocol and mode, 98 blocks of six note-on messages on channel 16 carrying the nibbles
// of each slot's six-byte record, and a closing note-on.

#include <juce_audio_basics/juce_audio_basics.h>

#include "model/ControlModes.h"

#include <vector>

constexpr int numTransferSlots = 98;
using TransferRecord = std::array<juce::uint8, 6>;

struct MappingTransfer
{
    std::array<juce::uint8, 9> header {};
    std::array<TransferRecord, numTransferSlots> records {}; // slots 1..98 at 0..97

    // Builds the transfer of a map in a mode, for a device model (156 M+, 161 X+). Reads
    // the mode's slot table, the HUI working copies and the current jog page.
    static MappingTransfer build (const juce::ValueTree& map, ControlMode mode, int deviceModel);

    juce::MidiMessage headerMessage() const;
    juce::MidiBuffer blockOf (int slot) const; // slot 1..98
    static juce::MidiMessage closingMessage();

    // Every byte of the transfer in wire order.
    juce::MemoryBlock toBytes() const;
};

// The control whose record a slot carries, or 0 for the slots that carry themselves
// (47, 48, 67..70).
int transferSourceControl (int slot);

// The pause after each block, in milliseconds.
constexpr double transferBlockPauseMs = 3.0;
