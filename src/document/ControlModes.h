#pragma once

// The five control modes, their function lists and labels, the unit-side slot tables,
// the HUI tables and the building of a mode's default map.

#include "Controls.h"

#include <array>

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
// Slot tables: the unit-side record of every hardware slot (0..98). The three MCP modes
// start from the same default table; the unit's table for a map is worked out from the
// map (wire/MappingTransfer.h).
using SlotTable = std::array<SlotRecord, numSlots>;

// The stored default table shared by the three MCP modes (slot 33 still holds 78), and the
// table the defaults give the unit (slot 33 holds 84).
const SlotTable& storedMcpSlotTable();
const SlotTable& defaultMcpSlotTable();

//==============================================================================
// Rotation pairs: one per encoder (knobs 1..8 at 0..7, the jog wheel at 8). The first
// byte is the velocity used with a relative-encoder controller (16..23, 60), the second
// the velocity used with any other controller.
constexpr int numRotationPairs = 9;
using RotationPair = std::array<juce::uint8, 2>;

bool isRelativeEncoderController (int cc); // 16..23 or 60

// The pair of an encoder: knobs 65..72 own pairs 0..7, anything else the jog wheel's pair 8;
// and which byte of it goes with controller cc.
int rotationPairIndex (int id);
int rotationByteIndex (int cc);

//==============================================================================
// HUI tables.
using HuiRow = std::array<juce::uint8, 4>;
constexpr int numHuiRows = 119;
const std::array<HuiRow, numHuiRows>& storedHuiMessageTable();

using HuiPair = std::array<juce::uint8, 2>; // zone, port byte

constexpr int numHuiButtonPairs = 101;
constexpr int numHuiKnobPairs = 8;
constexpr int numHuiJogPairs = 2;
constexpr int numHuiFaderPairs = 18;
constexpr int numHuiButtonPositions = 70;

// The fixed pair table of a kind and its size (faders and the master fader share one).
const HuiPair* huiPairTable (ControlKind kind, int& size);

// The pair index of (value1, value2) in a kind's table: buttons, jog wheel and faders
// compare both bytes, knobs only the second. -1 when absent.
int huiPairIndex (ControlKind kind, int value1, int value2);

// The pair index as the editor and the captions use it: absent pairs fall back to 0 for
// buttons and knobs, 1 for the jog wheel and 17 for faders and the master fader.
int huiPairIndexOrDefault (ControlKind kind, int value1, int value2);

// The pair number at each HUI position of the usrdef-hui button order (the default pairs
// of the unit's User Define (HUI) button slots, position = slot - 1 for slots 1..70).
const std::array<int, numHuiButtonPositions>& huiButtonPositionPairs();

// The HUI position of a button id in the usrdef-hui button order; -1 for ids without one.
int huiButtonPosition (int id);

//==============================================================================
// Function lists and labels.
// The jog wheel's lists depend on the page shown (0: the wheel turning, 1 and 2: the
// keys its directions stand for); every other kind's do not.
int functionCount (ControlMode mode, ControlKind kind, int jogPage = 0);
int functionValue (ControlMode mode, ControlKind kind, int i, int jogPage = 0);      // 0 outside the list
int functionIndex (ControlMode mode, ControlKind kind, int value, int jogPage = 0);  // 0 when none matches
juce::String functionName (ControlMode mode, ControlKind kind, int i, int jogPage = 0); // "" outside the list
int rawValueCount (ControlMode mode, ControlKind kind, int jogPage = 0);
int rawValue (ControlMode mode, ControlKind kind, int i, int jogPage = 0);
int rawValueIndex (ControlMode mode, ControlKind kind, int value, int jogPage = 0); // -1 when none matches
juce::String valueLabel (ControlMode mode, ControlKind kind, int i, int nibble, int jogPage = 0);

juce::String mcpButtonName (ControlMode mode, int note); // the Mackie or Logic name of a note
juce::String proToolsRowName (int row);                  // name of a HUI message row

//==============================================================================
// The default record of a control in a mode: message type, channel, the numbers and the
// velocity a new map of the mode gives it. (A map holds 89 of them: document/Map.h.)
struct DefaultRecord
{
    MessageType type = typeNote;
    int chan = 1, value = 0, value1 = 0, value2 = 0, velo = 127;
};

DefaultRecord defaultRecord (ControlMode mode, int id);
