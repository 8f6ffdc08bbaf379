#pragma once

// "Send Data" on the wire: a map's transfer sent to a MIDI output port, paced as the unit
// needs it.

#include "MidiPorts.h"
#include "wire/MappingTransfer.h"

namespace MappingSender
{
    // Opens the output port of that name, sends the header, the 98 blocks (each followed by
    // its pause) and the closing message, and closes the port. Fails, sending nothing, with
    // "No device selected", "<port>: device does not exist" or "<port>: could not open device".
    juce::Result send (const MappingTransfer& transfer, const juce::String& portName);
}
