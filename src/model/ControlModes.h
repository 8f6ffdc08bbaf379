#pragma once

// The five control modes, their function lists and labels, the unit-side slot tables,
// the HUI tables and the building of a mode's default map.

#include "Controls.h"

#include <juce_data_structures/juce_data_structures.h>

//==============================================================================
using ControlMode = int;
using ControlProtocol = int;

constexpr ControlMode modeMackie = 0;
constexpr ControlMode modeLogic = 1;
constexpr ControlMode modeProTools = 2;
constexpr ControlMode modeUsrdefMcp = 3;
constexpr ControlMode modeUsrdefHui = 4;
constexpr int numControlModes = 5;

constexpr ControlProtocol protocolMcp = 0;
constexpr ControlProtocol protocolHui = 1;

juce::String modeKey (ControlMode mode);              // "mackie" .. "usrdef-hui"; "" outside 0..4
ControlMode modeFromKey (const juce::String& key);    // unknown text reads as mackie
bool isModeKey (const juce::String& key, ControlMode& mode); // false for unknown text
juce::String modeDisplayName (ControlMode mode);      // "Mackie" .. "User Define"; "" outside 0..4
juce::String protocolName (ControlProtocol protocol); // "MCP", "HUI"; "" otherwise

bool isHuiMode (ControlMode mode);
bool isMcpMode (ControlMode mode);
bool isUserMode (ControlMode mode);
int modeSelectorIndex (ControlMode mode); // the mode clamped to 0..3
ControlProtocol protocolOfMode (ControlMode mode);

//==============================================================================
// Slot tables. mackie, logic and usrdef-mcp own one table of 99 records each; the
// HUI modes read the mackie table (channel and velocity defaults only).
using SlotTable = std::array<SlotRecord, numSlots>;

SlotTable& slotTable (ControlMode mode);

// The record of a slot in a mode's table. A slot outside 0..98 yields a scratch record
// of zeros, so a lookup fed by a stored value never reaches past the table.
SlotRecord& slotRecord (ControlMode mode, int slot);

// The stored default table shared by the three MCP modes (slot 33 still holds 78).
const SlotTable& storedMcpSlotTable();

int slotType (ControlMode mode, int id);
int slotChannel (ControlMode mode, int id);
int slotVelocity (ControlMode mode, int id);

//==============================================================================
// Rotation pairs: one per encoder (knobs 1..8 at 0..7, the jog wheel at 8). The first
// byte is the velocity used with a relative-encoder controller (16..23, 60), the second
// the velocity used with any other controller.
constexpr int numRotationPairs = 9;
using RotationPair = std::array<juce::uint8, 2>;
extern std::array<RotationPair, numRotationPairs> rotationPairs;

bool isRelativeEncoderController (int cc); // 16..23 or 60

// The byte of an encoder's rotation pair used with controller cc: knobs 65..72 own pairs
// 0..7, anything else the jog wheel's pair 8.
juce::uint8& rotationByte (int id, int cc);

//==============================================================================
// HUI tables.
using HuiRow = std::array<juce::uint8, 4>;
constexpr int numHuiRows = 119;
const std::array<HuiRow, numHuiRows>& storedHuiMessageTable();
extern std::array<HuiRow, numHuiRows> huiMessageTable; // loaded when pro-tools defaults apply

using HuiPair = std::array<juce::uint8, 2>; // zone, port byte

constexpr int numHuiButtonPairs = 101;
constexpr int numHuiKnobPairs = 8;
constexpr int numHuiJogPairs = 2;
constexpr int numHuiFaderPairs = 18;
constexpr int numHuiButtonPositions = 70;
constexpr int numHuiFaderWorkingPairs = 9;

// The fixed pair table of a kind and its size (faders and the master fader share one).
const HuiPair* huiPairTable (ControlKind kind, int& size);

// The pair index of (value1, value2) in a kind's table: buttons, jog wheel and faders
// compare both bytes, knobs only the second. -1 when absent.
int huiPairIndex (ControlKind kind, int value1, int value2);

// The pair index as the editor and the captions use it: absent pairs fall back to 0 for
// buttons and knobs, 1 for the jog wheel and 17 for faders and the master fader.
int huiPairIndexOrDefault (ControlKind kind, int value1, int value2);

// The pair number at each HUI position of the usrdef-hui button order.
const std::array<int, numHuiButtonPositions>& huiButtonPositionPairs();

// The working copies of the usrdef-hui mode.
struct HuiWorkingCopies
{
    std::array<HuiPair, numHuiButtonPositions> buttons {};
    std::array<HuiPair, numHuiFaderWorkingPairs> faders {};
    std::array<HuiPair, numHuiKnobPairs> knobs {};
    std::array<HuiPair, numHuiJogPairs> jogs {};
};
extern HuiWorkingCopies huiWorkingCopies;

// The HUI position of a button id in the usrdef-hui button order; -1 for ids without one.
int huiButtonPosition (int id);

// The working-copy pair that setValue1/setValue2 of a control of the given kind write;
// null when the id has no place in that working copy.
HuiPair* huiWorkingPair (ControlKind kind, int id);

//==============================================================================
// Function lists and labels.
int functionCount (ControlMode mode, ControlKind kind);
int functionValue (ControlMode mode, ControlKind kind, int i);      // 0 outside the list
int functionIndex (ControlMode mode, ControlKind kind, int value);  // 0 when none matches
juce::String functionName (ControlMode mode, ControlKind kind, int i); // "" outside the list
int rawValueCount (ControlMode mode, ControlKind kind);
int rawValue (ControlMode mode, ControlKind kind, int i);
int rawValueIndex (ControlMode mode, ControlKind kind, int value); // -1 when none matches
juce::String valueLabel (ControlMode mode, ControlKind kind, int i, int nibble);

juce::String mcpButtonName (ControlMode mode, int note); // the Mackie or Logic name of a note
juce::String proToolsRowName (int row);                  // name of a HUI message row

//==============================================================================
// Identifiers of the map trees and their properties.
namespace MapIds
{
    extern const juce::Identifier modes, current, map, mode, name, protocol, controls, control,
                                  id, kind, type, chan, value, value1, value2, velo;
}

// The "control" child of a map whose "id" equals the given id; invalid when absent.
juce::ValueTree findControl (const juce::ValueTree& map, int id);

// The default record of a control in an MCP-based mode and the slot record the defaults
// give the unit for it. They differ for the page keys (75, 76) and the paged jog
// directions (86..89), whose default "value" is not the note their slot holds.
juce::ValueTree mcpDefaultControl (ControlMode mode, int id, SlotRecord& defaultSlot);

//==============================================================================
// Builds the map of one mode with its default assignments.
class ControlMap
{
public:
    ControlMap();                       // a mackie map
    explicit ControlMap (ControlMode mode);

    const juce::ValueTree& getTree() const noexcept { return tree; }
    operator juce::ValueTree() const { return tree; }

    // Resets the mode family's shared tables and overwrites every control's message
    // properties with the defaults of the mode stored in the tree.
    void applyDefaults();
    static void applyDefaults (juce::ValueTree map);

private:
    juce::ValueTree tree;

    JUCE_LEAK_DETECTOR (ControlMap)
};
