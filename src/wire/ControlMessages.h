#pragma once

// What the unit sends when a control is touched, read from the records "Send Data" gives
// it for the current map: a note, controller or pitch bend with its channel in the MCP
// modes; a zone then a port controller, or a fader or knob controller, in the HUI modes.
// The editor's learn finds the control an incoming message belongs to here, and the
// tooltips name each control's message from the same records.

#include "MappingTransfer.h"

#include <vector>

class ControlMessages
{
public:
    ControlMessages() = default;

    // The messages of every control of the map the view shows (the extender view has no
    // control section); the jog directions of the page shown come first where two
    // controls send the same. everyControl: the jog page keys too (learn leaves them out:
    // they only turn the editor's page; a monitor names them).
    void build (const Map& map, bool forExtender, int jogPage = 0, bool everyControl = false);

    // The control that sends this message, or 0 when none of the view does. A HUI zone
    // message is remembered until its port message comes (0 until then).
    int match (const juce::MidiMessage& message);
    int match (juce::uint8 status, juce::uint8 data1, juce::uint8 data2);

    // Every control that sends this message, the one learn selects first; empty when none
    // does (or a HUI zone is waiting for its port).
    std::vector<int> matchAll (juce::uint8 status, juce::uint8 data1, juce::uint8 data2);

    // What a control sends, in the words of the sheet (MessageWords.h); empty for a
    // control without a message of its own.
    juce::String describeControl (int id) const;

    // An incoming message in the same words ("CC 7, channel 1, value 64", "Program change
    // 5, channel 1").
    static juce::String describe (const juce::MidiMessage& message);

    // The last message given to match, as describe says it; a HUI port message names the
    // zone that came before it ("HUI zone 4, port 3, press").
    juce::String describeLast() const;

    bool isHui() const noexcept { return hui; }

private:
    struct Entry
    {
        int id;
        TransferRecord record;
        bool weak; // a button set to "nothing" (note 0): found only when no other control matches
        bool learnable = true; // false: named in tooltips only (the page keys)
    };

    std::vector<Entry> entries;
    bool hui = false, everyControl = false;
    int page = 0;
    int pendingZone = -1;
    std::array<juce::uint8, 3> last {};
    int lastZone = -1; // a HUI port message: the zone before it
    bool hasLast = false;
};

// The message a control of the map sends, as describeControl says it (tooltips).
juce::String describeControlMessage (const Map& map, int id);
