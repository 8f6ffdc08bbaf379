#pragma once

// The order in which a user reads the unit, control by control, and the small language
// that names groups of controls ("faders", "strip 1-8 mute", "77-84").
//
// Reading order: strip 1 to strip 8, each from top to bottom as the unit shows it (knob,
// knob push, select, mute, solo, record, fader, fader touch); then the master section
// (select, mute, solo, lock key, fader, fader touch); the bank keys, the transport keys
// and the wide key; the jog page keys; the jog wheel (left, right) and its directions on
// pages 1 and 2. A range picked on the picture, a series filled in, a paste and a value
// with a step from the terminal all go in this order.

#include "document/Controls.h"

#include <vector>

namespace ControlOrder
{
    // Every control id, in reading order.
    const std::array<int, numControls>& all();

    // Where a control stands in reading order (0..88); -1 for an id that is no control's.
    int position (int id);

    // Ids into reading order, each once; ids that are no control's are dropped.
    std::vector<int> sorted (std::vector<int> ids);

    // The channel strip of a control (1..8), 0 for the controls outside the strips.
    int stripOf (int id);

    // The part of its strip a strip control is, as its place names it ("knob", "knob push",
    // "select", "mute", "solo", "record", "fader", "fader touch"); empty outside the strips.
    juce::String roleOf (int id);

    // The control of a role on a strip (1..8); 0 when there is none.
    int controlAt (int strip, const juce::String& role);

    constexpr int numStrips = 8;
    // The roles of a strip, from top to bottom.
    const juce::StringArray& roles();
}

namespace ControlNames
{
    // Reads a selection of controls: items separated by commas, each
    //   an id (17) or a range of ids (77-84);
    //   a row of the strips: knobs, pushes, selects, mutes, solos, records, faders, touches;
    //   strips: "strip 3", "strip 1-8", with a role: "strip 1-8 mute", "strip 2 knob push";
    //   a group: master, bank, transport, jog (the wheel on every page), "page keys", all;
    //   a control's place as the editor names it ("play key", "jog page 1 left").
    // Names are read without regard to case and blanks around them. Returns the ids in
    // reading order, each once; on a word it does not know, none, and `error` says which.
    std::vector<int> parse (const juce::String& text, juce::String& error);

    // What parse understands, in a line (for messages and help).
    extern const char* const summary;
}
