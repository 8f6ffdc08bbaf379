#pragma once

// The hardware controls of the surface, their kinds and hardware slots, the MIDI
// message types and the value label tables. Plain integers, fixed tables and pure
// functions. The jog wheel's page (0, 1 or 2) and direction (0 or 1) are arguments where
// they matter: they belong to the view of whoever asks.

#include <juce_core/juce_core.h>

#include <array>

//==============================================================================
// Control kinds (stored as "button", "knob", "jog-wheel", "fader", "master-fader").
using ControlKind = int;

constexpr ControlKind kindButton = 0;
constexpr ControlKind kindKnob = 1;
constexpr ControlKind kindJogWheel = 2;
constexpr ControlKind kindFader = 3;
constexpr ControlKind kindMasterFader = 4;
constexpr int numControlKinds = 5;

// Message types (stored as "note", "cc", "pitch", "null").
using MessageType = int;

constexpr MessageType typeNote = 0;
constexpr MessageType typeCC = 1;
constexpr MessageType typePitch = 2;
constexpr MessageType typeNull = 3;

// Status nibbles of the message types that have one.
constexpr int nibbleNote = 9;
constexpr int nibbleCC = 11;
constexpr int nibblePitch = 14;

constexpr int firstControlId = 1;
constexpr int lastControlId = 89;
constexpr int numControls = 89;
constexpr int numSlots = 99; // slot 0 carries no control; 1..98 are the unit's slots

//==============================================================================
ControlKind controlKind (int id);
// The jog wheel's index depends on the page shown and the direction selected.
int kindIndex (int id, int jogPage = 0, int jogDirection = 0);
// The slot of a control; the jog wheel (73, 74) stands for the page's directions.
int hardwareSlot (int id, int jogPage = 0);

// The slot that holds a control's own record, whatever page the jog wheel shows: the jog
// wheel's record (controls 73 and 74) always lives in slots 80 and 79; the page only picks
// which controls the jog buttons stand for.
int recordSlot (int id);

bool isButtonControl (int id);
bool isKnobControl (int id);
bool isJogWheelControl (int id);
bool isFaderControl (int id);
bool isMasterFaderControl (int id);

juce::String kindName (ControlKind kind);          // "" for a kind outside 0..4
ControlKind kindFromName (const juce::String& name); // unknown text reads as button

juce::String typeName (MessageType type);           // "" for a type outside 0..3
MessageType typeFromName (const juce::String& name); // unknown text reads as note (case-sensitive)
int typeNibble (MessageType type);                   // 9, 11, 14; 0 for "null" and anything else
MessageType typeFromNibble (int nibble);             // 11 -> cc, 14 -> pitch, anything else -> note

int defaultData2 (ControlKind kind, int jogPage = 0);

//==============================================================================
// The unit-side record of one hardware slot.
struct SlotRecord
{
    juce::uint8 type = 0;   // status nibble of the message type (9, 11 or 14)
    juce::uint8 status = 0; // nibble in the high four bits, channel - 1 in the low four
    juce::uint8 data1 = 0;  // note or controller number
    juce::uint8 data2 = 0;  // velocity or controller value

    bool operator== (const SlotRecord& o) const noexcept
    {
        return type == o.type && status == o.status && data1 == o.data1 && data2 == o.data2;
    }
    bool operator!= (const SlotRecord& o) const noexcept { return ! operator== (o); }
};

//==============================================================================
// Value label tables: one row of 40 bytes per data byte 0..127, selected by the type
// index (0 note names, 1 controller names, 2 pitch-bend labels).
constexpr int labelWidth = 40;
constexpr int numLabelRows = 128;

// The label of data byte `value` in the table of `typeIndex`; empty outside the tables.
juce::String valueLabelOf (int typeIndex, int value);

juce::String noteName (int note);       // " C(-1)" .. " G(9)"; empty outside 0..127
juce::String controllerName (int cc);   // empty outside 0..127
juce::String pitchBendLabel (int value); // empty outside 0..127

//==============================================================================
// Splitting a byte into the two nibbles the unit receives.
inline int highNibble (int b) noexcept { return (b >> 4) & 15; }
inline int lowNibble (int b) noexcept { return b & 15; }
