#pragma once

// What the unit sends, in words: one wording for the records "Send Data" gives the unit
// (what a control will send) and for the messages that come from the unit (what a control
// sent). The sheet, layra-cli show and diff, the tips over the controls, learn and the
// MIDI monitor all say it in these words.

#include "MappingTransfer.h"

namespace MessageWords
{
    // A control's record: "Note 24 (C(1)), channel 1, velocity 127",
    // "CC 16, channel 1, Incremental rotation", "CC 7, channel 1, value 64",
    // "Pitch bend, channel 9", "No message", "HUI zone 2, port 3", "HUI V-pot 4, CC 67",
    // "HUI fader 1, CC 0 and 32", "HUI jog wheel, zone 13, back". Encoder: a knob, or the
    // jog wheel on page 0 (in the HUI modes its two directions).
    juce::String ofRecord (ControlMode mode, int id, const TransferRecord& record, bool encoder);

    // A message from the unit: "Note 24 (C(1)), channel 1, velocity 100",
    // "Note off 24 (C(1)), channel 1", "CC 7, channel 1, value 64",
    // "Pitch bend, channel 9, value 8192", "Program change 5, channel 1",
    // "Aftertouch, note 24 (C(1)), channel 1, value 3", "Channel pressure 5, channel 1",
    // "System message F8".
    juce::String ofMessage (const juce::uint8* data, int size);

    // A HUI switch from the unit: its zone (sent before it) and its port byte:
    // "HUI zone 4, port 3, press" / "..., release".
    juce::String ofHuiSwitch (int zone, int portByte);
}
