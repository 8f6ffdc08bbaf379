/*
 * Ties each control id to what it stands for in each mode: MCP messages by hardware slot, HUI
 * messages by table row or by (zone, port byte) pair. Positions in a selection list go through
 * functionValue to a stored value and back through functionIndex, while functionName labels the
 * same positions, so count, value and name of a kind have to change together. defaultRecord draws
 * on these tables to build a control's starting values.
 */
#include "ControlModes.h"

#include <iterator>

//==============================================================================
namespace
{
    // Both arrays are indexed by the mode number. The last two modes share a display name, so only
    // the key tells them apart.
    const char* const modeKeys[numControlModes]  = { "mackie", "logic", "pro-tools", "usrdef-mcp", "usrdef-hui" };
    const char* const modeNames[numControlModes] = { "Mackie", "Logic Pro", "Pro Tools", "User Define", "User Define" };
}

juce::String modeKey (ControlMode mode)
{
    return juce::isPositiveAndBelow (mode, numControlModes) ? juce::String (modeKeys[mode]) : juce::String();
}

// mode is written only on a match, so the caller's value survives a failed lookup.
bool isModeKey (const juce::String& key, ControlMode& mode)
{
    for (int m = 0; m < numControlModes; ++m)
        if (key == modeKeys[m])
        {
            mode = m;
            return true;
        }

    return false;
}

// An unknown or empty key gives modeMackie; use isModeKey where that has to be told apart from a
// real "mackie".
ControlMode modeFromKey (const juce::String& key)
{
    ControlMode mode = modeMackie;
    return isModeKey (key, mode) ? mode : modeMackie;
}

juce::String modeDisplayName (ControlMode mode)
{
    return juce::isPositiveAndBelow (mode, numControlModes) ? juce::String (modeNames[mode]) : juce::String();
}

juce::String protocolName (ControlProtocol protocol)
{
    if (protocol == protocolMcp) return "MCP";
    if (protocol == protocolHui) return "HUI";
    return {};
}

bool isHuiMode (ControlMode mode)  { return mode == modeProTools || mode == modeUsrdefHui; }
// Whatever is not HUI counts as MCP, numbers outside the mode range included, so protocolOfMode
// gives one of the two protocols for any input.
bool isMcpMode (ControlMode mode)  { return ! isHuiMode (mode); }
bool isUserMode (ControlMode mode) { return mode == modeUsrdefMcp || mode == modeUsrdefHui; }
// Modes 3 and 4, the two user-defined ones, share the last selector position: both give 3.
int modeSelectorIndex (ControlMode mode) { return juce::jlimit (0, 3, mode); }
ControlProtocol protocolOfMode (ControlMode mode) { return isHuiMode (mode) ? protocolHui : protocolMcp; }

//==============================================================================
namespace
{
    // A note-on for channel 1 at velocity 127. The first field repeats the high nibble of the
    // status byte, as it does in the controller and pitch bend records below.
    SlotRecord note (int n) { return { 9, 0x90, (juce::uint8) n, 127 }; }

    // Indexed by hardware slot. The steps together fill slots 0 to 98 without a gap.
    SlotTable makeStoredMcpTable()
    {
        SlotTable t {};
        // Both slot ends are inclusive: noteRun (1, 8, 24) puts note 24 in slot 1 and note 31 in
        // slot 8.
        auto noteRun = [&t] (int firstSlot, int lastSlot, int firstNote)
        {
            for (int s = firstSlot; s <= lastSlot; ++s)
                t[(size_t) s] = note (firstNote + s - firstSlot);
        };

        t[0] = note (0);
        // The four button rows run opposite to the note numbers: slots 1 to 8 hold notes 24 to 31
        // (SEL. in the Mackie names), slots 25 to 32 hold notes 0 to 7 (REC.).
        noteRun (1, 8, 24);
        noteRun (9, 16, 16);
        noteRun (17, 24, 8);
        noteRun (25, 32, 0);

        // Pairs of slot and note. Notes are not unique, as slots 47 and 48 both hold 100, so a
        // note cannot be traced back to one slot.
        const int fixed[][2] = { { 33, 78 }, { 34, 74 }, { 35, 75 }, { 36, 0 },
                                 { 37, 47 }, { 38, 46 }, { 39, 49 }, { 40, 48 },
                                 { 41, 91 }, { 42, 92 }, { 43, 93 }, { 44, 94 }, { 45, 86 }, { 46, 95 },
                                 { 47, 100 }, { 48, 100 }, { 66, 101 },
                                 { 67, 96 }, { 68, 97 }, { 69, 98 }, { 70, 99 } };
        for (auto& f : fixed)
            t[(size_t) f[0]] = note (f[1]);

        for (int s = 49; s <= 57; ++s)
            t[(size_t) s] = note (0);

        noteRun (58, 65, 32);

        // Slots 71 to 78 get controllers 16 to 23, and slots 79 and 80 share controller 60. These
        // are the numbers isRelativeEncoderController accepts, so the two have to stay in step.
        for (int s = 71; s <= 78; ++s)
            t[(size_t) s] = { 11, 0xB0, (juce::uint8) (16 + s - 71), 64 };

        t[79] = t[80] = { 11, 0xB0, 60, 64 };
        noteRun (81, 89, 104);

        // Here the channel, not the data, tells the slots apart: the status runs from E0 in slot
        // 90 to E8 in slot 98, with both data bytes 0.
        for (int s = 90; s <= 98; ++s)
            t[(size_t) s] = { 14, (juce::uint8) (0xE0 + s - 90), 0, 0 };

        return t;
    }
}

const SlotTable& storedMcpSlotTable()
{
    static const SlotTable stored = makeStoredMcpTable();
    return stored;
}

// Works on a copy, so the stored table stays as it is. The one difference is slot 33, which holds
// note 84 here instead of 78.
const SlotTable& defaultMcpSlotTable()
{
    static const SlotTable table = []
    {
        auto t = storedMcpSlotTable();
        t[33].data1 = 84;
        return t;
    }();

    return table;
}

//==============================================================================
bool isRelativeEncoderController (int cc) { return (cc >= 16 && cc <= 23) || cc == 60; }
// Knob ids count from 65, so id 67 gives 2; everything that is not a knob shares index 8.
int rotationPairIndex (int id)            { return isKnobControl (id) ? id - 65 : 8; }
int rotationByteIndex (int cc)            { return isRelativeEncoderController (cc) ? 0 : 1; }

//==============================================================================
namespace
{
    // The row number is the value pro-tools controls keep. makeProToolsNames, functionValue and
    // proToolsButtonRows all refer to rows by number, so moving a row means changing those as
    // well.
    std::array<HuiRow, numHuiRows> makeHuiMessageTable()
    {
        std::array<HuiRow, numHuiRows> t {};

        for (int n = 0; n <= 8; ++n)
            t[(size_t) n] = { (juce::uint8) n, 0, (juce::uint8) (32 + n), 0 };

        for (int n = 0; n <= 7; ++n)
            t[(size_t) (9 + n)] = { (juce::uint8) (64 + n), 64, 0, 0 };

        t[17] = { 13, 64, 0, 0 };
        t[18] = { 15, 31, 64, 0 };

        int row = 19;
        // The row advances with each call, so the order of the calls below is the numbering. The
        // first call, zone 0 and port 7, fills row 19 with 15, 0, 71, 7; proToolsPairOfRow later
        // reads the middle two.
        auto sw = [&] (int zone, int port) { t[(size_t) row++] = { 15, (juce::uint8) zone, (juce::uint8) (64 + port), (juce::uint8) port }; };

        // Fills rows 19 to 66, eight zones for one port at a time. By the names of those rows,
        // port 7 is REC., 3 SOLO., 2 MUTE., 6 SEL., 5 Mon and 0 Touch.
        for (int port : { 7, 3, 2, 6, 5, 0 })
            for (int zone = 0; zone <= 7; ++zone)
                sw (zone, port);

        for (int port : { 0, 1, 2, 3, 4, 5, 7 }) sw (8, port);
        for (int port = 0; port <= 3; ++port)   sw (9, port);
        // Counted down to suit the names: port 7 of zone 11 lands in row 78, Send A, and port 0 in
        // row 85, Output.
        for (int port = 7; port >= 0; --port)   sw (11, port);
        for (int port = 0; port <= 5; ++port)   sw (13, port);
        for (int port = 1; port <= 5; ++port)   sw (14, port);
        sw (15, 3); sw (15, 4);
        sw (16, 2); sw (16, 3);
        sw (12, 3);
        for (int port = 0; port <= 3; ++port)   sw (10, port);
        sw (20, 0);
        sw (12, 2);
        for (int port = 1; port <= 5; ++port)   sw (24, port);
        sw (24, 7);
        sw (12, 0);
        sw (27, 7);
        sw (28, 1);
        sw (28, 7);
        sw (28, 6);

        // Catches a call added or dropped above, but only in debug builds.
        jassert (row == numHuiRows);
        return t;
    }

    // A pair's place in this list is the index that huiPairIndex returns, makeUsrdefHuiButtonNames
    // labels and buttonPositionPairs stores. Inserting a pair in the middle would shift all three.
    // Index 0 is zone 29, port 7; the loop after it gives zones 0 to 13 of port 0 the indices 1 to
    // 14.
    std::array<HuiPair, numHuiButtonPairs> makeButtonPairs()
    {
        std::array<HuiPair, numHuiButtonPairs> t {};
        int i = 0;
        auto p = [&] (int zone, int port) { t[(size_t) i++] = { (juce::uint8) zone, (juce::uint8) (64 + port) }; };

        p (29, 7);
        for (int z = 0; z <= 13; ++z) p (z, 0);
        p (20, 0);
        for (int z = 8; z <= 11; ++z) p (z, 1);
        p (13, 1); p (14, 1); p (24, 1); p (28, 1);
        for (int z = 0; z <= 14; ++z) p (z, 2);
        p (16, 2); p (24, 2);
        for (int z = 0; z <= 15; ++z) p (z, 3);
        p (16, 3); p (24, 3);
        p (8, 4); p (11, 4); p (13, 4); p (14, 4); p (15, 4); p (24, 4);
        for (int z = 0; z <= 7; ++z) p (z, 4);
        p (8, 5); p (11, 5); p (13, 5); p (14, 5); p (24, 5);
        // These stand apart from the other port 1 pairs further up and take indices 78 to 85,
        // named SEL1 to SEL8.
        for (int z = 0; z <= 7; ++z) p (z, 1);
        p (11, 6); p (28, 6);
        for (int z = 0; z <= 8; ++z) p (z, 7);
        p (11, 7); p (24, 7); p (27, 7); p (28, 7);

        jassert (i == numHuiButtonPairs);
        return t;
    }

    std::array<HuiPair, numHuiKnobPairs> makeKnobPairs()
    {
        std::array<HuiPair, numHuiKnobPairs> t {};
        for (int n = 0; n < numHuiKnobPairs; ++n)
            t[(size_t) n] = { 64, (juce::uint8) n };
        return t;
    }

    // Index 0 is labelled Tape Back and index 1 Tape Fwd. Only the second byte differs, so the
    // zone alone does not give the direction.
    const std::array<HuiPair, numHuiJogPairs> jogPairs { { { 13, 0 }, { 13, 64 } } };

    // Each n from 0 to 8 has two pairs, (32, n) at index n and (64, n) at index 9 + n: index 2 is
    // (32, 2), labelled VOL.3, and index 11 is (64, 2), labelled PAN.3.
    std::array<HuiPair, numHuiFaderPairs> makeFaderPairs()
    {
        std::array<HuiPair, numHuiFaderPairs> t {};
        for (int n = 0; n <= 8; ++n)
        {
            t[(size_t) n] = { 32, (juce::uint8) n };
            t[(size_t) (9 + n)] = { 64, (juce::uint8) n };
        }
        return t;
    }

    const std::array<HuiPair, numHuiButtonPairs>& buttonPairs() { static const auto t = makeButtonPairs(); return t; }
    const std::array<HuiPair, numHuiKnobPairs>& knobPairs()     { static const auto t = makeKnobPairs(); return t; }
    const std::array<HuiPair, numHuiFaderPairs>& faderPairs()   { static const auto t = makeFaderPairs(); return t; }

    // For each position from huiButtonPosition, the index of its default pair in buttonPairs.
    // Position 0 holds 78, which is the pair (0, 65), SEL1. An entry of 0 refers to the unnamed
    // pair (29, 71).
    const std::array<int, numHuiButtonPositions> buttonPositionPairs {
        78, 79, 80, 81, 82, 83, 84, 85,
        24, 25, 26, 27, 28, 29, 30, 31,
        41, 42, 43, 44, 45, 46, 47, 48,
        88, 89, 90, 91, 92, 93, 94, 95,
        10, 40, 64, 0, 51, 18, 34, 11,
        21, 38, 55, 62, 56, 76, 37, 37,
        0, 0, 0, 0, 0, 0, 0, 0, 0,
        65, 66, 67, 68, 69, 70, 71, 72,
        75, 61, 14, 20, 54
    };
}

const std::array<HuiRow, numHuiRows>& storedHuiMessageTable()
{
    static const auto t = makeHuiMessageTable();
    return t;
}

// size is set for every kind and is 0 when the result is null, so a loop up to size needs no null
// check. The arrays are static, so the pointer stays valid and the caller must not free it.
const HuiPair* huiPairTable (ControlKind kind, int& size)
{
    switch (kind)
    {
        case kindButton:      size = numHuiButtonPairs; return buttonPairs().data();
        case kindKnob:        size = numHuiKnobPairs;   return knobPairs().data();
        case kindJogWheel:    size = numHuiJogPairs;    return jogPairs.data();
        case kindFader:
        case kindMasterFader: size = numHuiFaderPairs;  return faderPairs().data();
        default:              size = 0;                 return nullptr;
    }
}

// Returns the first matching index or -1. For buttons value2 is the port byte, 64 added: (8, 65)
// finds index 16, while (8, 1) finds nothing.
int huiPairIndex (ControlKind kind, int value1, int value2)
{
    int size = 0;
    auto* pairs = huiPairTable (kind, size);

    for (int i = 0; i < size; ++i)
    {
        const bool secondMatches = pairs[i][1] == value2;
        // All knob pairs start with 64, so the second byte alone identifies a knob and value1 is
        // ignored.
        const bool firstMatches = kind == kindKnob || pairs[i][0] == value1;

        if (firstMatches && secondMatches)
            return i;
    }

    return -1;
}

// For callers that need a usable position: a pair that is not in the table becomes the second jog
// pair, the last fader pair or, for the other kinds, 0. A kind without a table also gets 0,
// although it has no entry there.
int huiPairIndexOrDefault (ControlKind kind, int value1, int value2)
{
    auto i = huiPairIndex (kind, value1, value2);

    if (i >= 0)
        return i;

    switch (kind)
    {
        case kindJogWheel:    return 1;
        case kindFader:
        case kindMasterFader: return numHuiFaderPairs - 1;
        default:              return 0;
    }
}

const std::array<int, numHuiButtonPositions>& huiButtonPositionPairs() { return buttonPositionPairs; }

// Places a button id in buttonPositionPairs. The first four rows of eight are in reverse order:
// ids 1 to 8 take positions 24 to 31, ids 25 to 32 positions 0 to 7. Id 1 thus reaches entry 88,
// the pair (0, 71), REC1. The -1 for other ids must be checked before indexing, as
// usrdefHuiDefaultPair does.
int huiButtonPosition (int id)
{
    if (id >= 1 && id <= 8)   return id + 23;
    if (id >= 9 && id <= 16)  return id + 7;
    if (id >= 17 && id <= 24) return id - 9;
    if (id >= 25 && id <= 32) return id - 25;
    if (id >= 33 && id <= 40) return id + 24;
    if (id >= 41 && id <= 48) return id - 9;
    if (id >= 49 && id <= 64) return id - 9;

    switch (id)
    {
        // 75 shares position 68 with 87, and 76 shares 69 with 86, so each of these couples gets
        // the same default pair.
        case 75: return 68;
        case 76: return 69;
        case 86: return 69;
        case 87: return 68;
        case 88: return 67;
        case 89: return 66;
        default: return -1;
    }
}

//==============================================================================
namespace
{
    // Indexed by note number; a note that is not set here, such as 73, keeps an empty name.
    std::array<juce::String, 128> makeMackieNames()
    {
        std::array<juce::String, 128> n;
        const char* const groups[] = { "REC.", "SOLO.", "MUTE.", "SEL." };

        // Eight notes to a group, numbered from 1 in the text: g = 1 and i = 2 name note 10
        // "SOLO.3".
        for (int g = 0; g < 4; ++g)
            for (int i = 0; i < 8; ++i)
                n[(size_t) (g * 8 + i)] = juce::String (groups[g]) + juce::String (i + 1);

        for (int i = 0; i < 8; ++i)
        {
            n[(size_t) (32 + i)] = "Mon" + juce::String (i + 1);
            n[(size_t) (54 + i)] = "F" + juce::String (i + 1);
            n[(size_t) (104 + i)] = "Touch." + juce::String (i + 1);
        }

        const std::pair<int, const char*> named[] = {
            { 40, "Page<<" }, { 41, "Page>>" }, { 42, "Pan" }, { 43, "Ins" }, { 44, "EQ" }, { 45, "FX-Send" },
            { 46, "<<8" }, { 47, "8>>" }, { 48, "1<" }, { 49, ">1" }, { 50, "Flip" }, { 51, "Edit" },
            { 52, "Name/Value" }, { 53, "SMPTE/Beats" }, { 70, "Undo" }, { 71, "Redo" }, { 72, "Save" },
            { 74, "Read" }, { 75, "Write" }, { 78, "Mixer" }, { 79, "Motor" }, { 80, "VSTi" }, { 81, "Master" },
            { 83, "Shift" }, { 84, "Trnspt<" }, { 85, "Trnspt>" }, { 86, "Loop" }, { 87, "Punch" }, { 88, "Prev" },
            { 89, "Add" }, { 90, "Next" }, { 91, "Rewind" }, { 92, "FastFwd" }, { 93, "Stop" }, { 94, "Play" },
            { 95, "Record" }, { 96, "Up" }, { 97, "Down" }, { 98, "Left" }, { 99, "Right" }, { 100, "Zoom" },
            { 101, "Scrub" }, { 102, "Usr B" }, { 103, "Usr A" }, { 112, "Touch.M" }, { 113, "SMPTE LED" },
            { 114, "Beats LED" }
        };

        for (auto& [i, text] : named)
            n[(size_t) i] = text;

        return n;
    }

    // Starts from the Mackie names, so a change there shows up here too unless the note is listed
    // below. An empty text removes a name: 71 is Redo for Mackie and blank for Logic.
    std::array<juce::String, 128> makeLogicNames()
    {
        auto n = makeMackieNames();
        const std::pair<int, const char*> changed[] = {
            { 40, "Track" }, { 41, "Send" }, { 42, " Pan/Surrnd" }, { 43, "Plug-in" }, { 45, "Instrmt" }, { 51, "" },
            { 70, "Shift" }, { 71, "" }, { 72, "" }, { 74, "Read/Off" }, { 76, "Trim" }, { 77, "Touch" },
            { 78, "Latch" }, { 79, "Group" }, { 80, "Save" }, { 81, "Undo" }, { 82, "Cancel" }, { 83, "Enter" },
            { 84, "Marker" }, { 85, "Nudge" }, { 87, "Drop" }, { 88, "Replace" }, { 89, "Click" }, { 90, "Solos" },
            { 102, "User B" }, { 103, "User A" }, { 113, "" }, { 114, "" }
        };

        for (auto& [i, text] : changed)
            n[(size_t) i] = text;

        return n;
    }

    // Indexed by the rows of makeHuiMessageTable and has to follow their order.
    std::array<juce::String, numHuiRows> makeProToolsNames()
    {
        std::array<juce::String, numHuiRows> n;
        auto run = [&n] (int first, const char* prefix)
        {
            for (int i = 0; i < 8; ++i)
                n[(size_t) (first + i)] = juce::String (prefix) + juce::String (i + 1);
        };

        run (0, "Vol.");
        n[8] = "Vol.M?";
        run (9, "Pan.");
        // Row 18 is left out and keeps an empty name; proToolsValue gives that row to buttons
        // without one of their own.
        n[17] = "Tape Tspt?";
        run (19, "REC.");
        run (27, "SOLO.");
        run (35, "MUTE.");
        run (43, "SEL.");
        run (51, "Mon");
        run (59, "Touch.");

        const char* const rest[] = {
            "Ctrl", "Shift", "Alt", "Undo", "Cmd", "Option", "Save", "Mix?", "Edit", "Transpt", "MemLock",
            "Send A", "Send B", "Send C", "Send D", "Send E", "Pan", "Input", "Output",
            "Down?", "Left?", "Zoom?", "Right?", "Up?", "Scrub?",
            "Rewind", "FastFwd", "Stop", "Play", "Record", "Loop", "Punch", "IN", "OUT", "Flip",
            "1<", "<<8", ">1", "8>>", "Enter", "Suspend",
            "?Latch", "?Read", "?Off", "?Write", "?Touch", "?Trim",
            "Assign", "Cancel", "Plugin Assign", "Compare", "Bypass"
        };
        // A name added or dropped would shift the label of every later row; a wrong count stops
        // the build.
        static_assert (std::size (rest) == numHuiRows - 67, "names of rows 67..118");

        for (size_t i = 0; i < std::size (rest); ++i)
            n[67 + i] = rest[i];

        return n;
    }

    // Indexed like makeButtonPairs. The runs and the list cover indices 1 to 100, leaving only
    // index 0, the pair (29, 71), without a name.
    std::array<juce::String, numHuiButtonPairs> makeUsrdefHuiButtonNames()
    {
        std::array<juce::String, numHuiButtonPairs> n;
        auto run = [&n] (int first, const char* prefix)
        {
            for (int i = 0; i < 8; ++i)
                n[(size_t) (first + i)] = juce::String (prefix) + juce::String (i + 1);
        };

        run (1, "TOU.");
        run (24, "MUTE");
        run (41, "SOLO");
        run (65, "MON.");
        run (78, "SEL");
        run (88, "REC");

        const std::pair<int, const char*> named[] = {
            { 9, "Ctrl" }, { 10, "Mixer" }, { 11, "1<" }, { 12, "Output" }, { 13, "Assign" }, { 14, "Up" },
            { 15, "Enter" }, { 16, "Shift" }, { 17, "Edit" }, { 18, "<<8" }, { 19, "Input" }, { 20, "Right" },
            { 21, "Rewind" }, { 22, "?Latch" }, { 23, "PlugAsgn" }, { 32, "Alt" }, { 33, "Transpt" }, { 34, ">1" },
            { 35, "Pan" }, { 36, "Suspend" }, { 37, "Zoom" }, { 38, "FastFwd" }, { 39, "IN" }, { 40, "?Read" },
            { 49, "Undo" }, { 50, "MemLock" }, { 51, "8>>" }, { 52, "SendE" }, { 53, "Flip" }, { 54, "Left" },
            { 55, "Stop" }, { 56, "Loop" }, { 57, "OUT" }, { 58, "?Off" }, { 59, "Cmd" }, { 60, "SendD" },
            { 61, "Down" }, { 62, "Play" }, { 63, "Punch" }, { 64, "?Write" }, { 73, "Option" }, { 74, "SendC" },
            { 75, "Scrub" }, { 76, "Rec" }, { 77, "?Touch" }, { 86, "SendB" }, { 87, "Bypass" }, { 96, "Save" },
            { 97, "SendA" }, { 98, "?Trim" }, { 99, "Cancel" }, { 100, "Compare" }
        };

        for (auto& [i, text] : named)
            n[(size_t) i] = text;

        return n;
    }

    // Built on the first call, so no juce::String is made during static initialisation, and shared
    // by later calls.
    const std::array<juce::String, 128>& mackieNames()        { static const auto t = makeMackieNames(); return t; }
    const std::array<juce::String, 128>& logicNames()         { static const auto t = makeLogicNames(); return t; }
    const std::array<juce::String, numHuiRows>& proToolsNames() { static const auto t = makeProToolsNames(); return t; }
    const std::array<juce::String, numHuiButtonPairs>& usrdefHuiButtonNames() { static const auto t = makeUsrdefHuiButtonNames(); return t; }

    template <typename Array>
    juce::String nameAt (const Array& names, int i)
    {
        return juce::isPositiveAndBelow (i, (int) names.size()) ? names[(size_t) i] : juce::String();
    }

    juce::String numbered (const char* prefix, int i, int count)
    {
        return juce::isPositiveAndBelow (i, count) ? juce::String (prefix) + juce::String (i + 1) : juce::String();
    }

    juce::String mcpFaderName (int i)
    {
        if (i >= 0 && i < 8)   return "Vol." + juce::String (i + 1);
        if (i >= 8 && i < 16)  return "Pan." + juce::String (i - 7);
        if (i == 16)           return "Vol.M";
        if (i == 17)           return "Tape Tspt";
        return {};
    }

    juce::String usrdefHuiFaderName (int i)
    {
        if (i >= 0 && i < 8)   return "VOL." + juce::String (i + 1);
        if (i == 8)            return "VOL.M";
        if (i >= 9 && i < 17)  return "PAN." + juce::String (i - 8);
        return {};
    }

    // The rows for the jog wheel on pages other than 0, in list order: Left?, Right?, Up? and
    // Down? in the Pro Tools names.
    const int proToolsJogValues[4] = { 87, 89, 90, 86 };
}

// Only modeLogic has names of its own; any other mode passed in reads the Mackie ones. A note
// outside 0 to 127 gives an empty string.
juce::String mcpButtonName (ControlMode mode, int note)
{
    return nameAt (mode == modeLogic ? logicNames() : mackieNames(), note);
}

juce::String proToolsRowName (int row)
{
    return nameAt (proToolsNames(), row);
}

// The number of entries in a kind's selection list, which is also the bound functionValue and
// functionName check against. jogPage matters for the jog wheel only, and not in modeUsrdefHui.
int functionCount (ControlMode mode, ControlKind kind, int jogPage)
{
    if (mode == modeProTools)
    {
        switch (kind)
        {
            // Rows 18 to 118 of the HUI table, since functionValue adds 18 to the position.
            case kindButton:      return 101;
            case kindKnob:        return 8;
            case kindJogWheel:    return jogPage == 0 ? 1 : 4;
            case kindFader:       return 16;
            case kindMasterFader: return 2;
            default:              return 0;
        }
    }

    if (mode == modeUsrdefHui)
    {
        switch (kind)
        {
            case kindButton:      return numHuiButtonPairs;
            case kindKnob:        return numHuiKnobPairs;
            case kindJogWheel:    return numHuiJogPairs;
            case kindFader:
            case kindMasterFader: return numHuiFaderPairs;
            default:              return 0;
        }
    }

    switch (kind)
    {
        case kindButton:      return 128;
        case kindKnob:        return 8;
        case kindJogWheel:    return jogPage == 0 ? 1 : 128;
        case kindFader:       return 16;
        case kindMasterFader: return 2;
        default:              return 0;
    }
}

// Turns a list position into the value a record stores: a HUI row for pro-tools, a pair index for
// usrdef-hui, a note or controller number otherwise. A position outside the list gives 0, which is
// also a valid value.
int functionValue (ControlMode mode, ControlKind kind, int i, int jogPage)
{
    if (! juce::isPositiveAndBelow (i, functionCount (mode, kind, jogPage)))
        return 0;

    if (mode == modeProTools)
    {
        switch (kind)
        {
            case kindButton:      return 18 + i;
            case kindKnob:        return 9 + i;
            case kindJogWheel:    return jogPage == 0 ? 17 : proToolsJogValues[i];
            // Steps over row 8, the master volume: positions 0 to 7 are the Vol. rows 0 to 7, and
            // positions 8 to 15 the Pan. rows 9 to 16.
            case kindFader:       return i < 8 ? i : i + 1;
            case kindMasterFader: return i == 0 ? 8 : 17;
            default:              return 0;
        }
    }

    if (mode == modeUsrdefHui)
        return i;

    switch (kind)
    {
        case kindButton:      return i;
        case kindKnob:        return 16 + i;
        case kindJogWheel:    return jogPage == 0 ? 60 : i;
        // The eight volume entries all give 0, so functionIndex maps that value back to position 0
        // whichever was chosen. Positions 8 to 15 give controllers 16 to 23.
        case kindFader:       return i < 8 ? 0 : 16 + (i - 8);
        case kindMasterFader: return i == 0 ? 0 : 60;
        default:              return 0;
    }
}

// Finds the first position with this value. A value that is not in the list also gives 0, so the
// result does not prove a match; rawValueIndex tells the two apart.
int functionIndex (ControlMode mode, ControlKind kind, int value, int jogPage)
{
    const auto count = functionCount (mode, kind, jogPage);

    for (int i = 0; i < count; ++i)
        if (functionValue (mode, kind, i, jogPage) == value)
            return i;

    return 0;
}

juce::String functionName (ControlMode mode, ControlKind kind, int i, int jogPage)
{
    if (! juce::isPositiveAndBelow (i, functionCount (mode, kind, jogPage)))
        return {};

    // The label belongs to the row, not to the list position: button position 1 is row 19, REC.1.
    if (mode == modeProTools)
        return proToolsRowName (functionValue (mode, kind, i, jogPage));

    if (mode == modeUsrdefHui)
    {
        switch (kind)
        {
            case kindButton:      return nameAt (usrdefHuiButtonNames(), i);
            case kindKnob:        return numbered ("PAN.", i, numHuiKnobPairs);
            case kindJogWheel:    return i == 0 ? "Tape Back" : "Tape Fwd";
            case kindFader:
            case kindMasterFader: return usrdefHuiFaderName (i);
            default:              return {};
        }
    }

    switch (kind)
    {
        case kindButton:      return mcpButtonName (mode, i);
        case kindKnob:        return mode == modeUsrdefMcp ? juce::String() : numbered ("Pan.", i, 8);
        case kindJogWheel:    return jogPage == 0 ? juce::String ("Tape Tspt") : mcpButtonName (mode, i);
        case kindFader:       return mcpFaderName (i);
        case kindMasterFader: return i == 0 ? "Vol.M" : "Tape Tspt";
        default:              return {};
    }
}

// The HUI modes offer just their table entries, while the MCP modes offer all 128 data values for
// any known kind.
int rawValueCount (ControlMode mode, ControlKind kind, int jogPage)
{
    if (mode == modeProTools || mode == modeUsrdefHui)
        return functionCount (mode, kind, jogPage);

    return juce::isPositiveAndBelow (kind, numControlKinds) ? 128 : 0;
}

int rawValue (ControlMode mode, ControlKind kind, int i, int jogPage)
{
    if (! juce::isPositiveAndBelow (i, rawValueCount (mode, kind, jogPage)))
        return 0;

    // Position and value differ only in pro-tools, where knob position 2 is row 11. In the other
    // modes the position is the value itself.
    return mode == modeProTools ? functionValue (mode, kind, i, jogPage) : i;
}

int rawValueIndex (ControlMode mode, ControlKind kind, int value, int jogPage)
{
    const auto count = rawValueCount (mode, kind, jogPage);

    for (int i = 0; i < count; ++i)
        if (rawValue (mode, kind, i, jogPage) == value)
            return i;

    return -1;
}

// nibble, the message type, only matters in the MCP modes; the two HUI modes return before it is
// looked at, with the name of the list entry.
juce::String valueLabel (ControlMode mode, ControlKind kind, int i, int nibble, int jogPage)
{
    if (mode == modeUsrdefHui)
        return functionName (mode, kind, i, jogPage);

    if (mode == modeProTools)
        return juce::isPositiveAndBelow (i, functionCount (mode, kind, jogPage)) ? proToolsRowName (functionValue (mode, kind, i, jogPage))
                                                                                 : juce::String();

    if (! juce::isPositiveAndBelow (kind, numControlKinds))
        return "(err)";

    if (nibble == nibbleCC)    return controllerName (i);
    if (nibble == nibblePitch) return pitchBendLabel (i);

    // This bound applies to notes alone, as controllers and pitch bend have already returned.
    if (! juce::isPositiveAndBelow (i, numLabelRows))
        return {};

    return noteName (i) + "  " + mcpButtonName (mode, i);
}

//==============================================================================
namespace
{
    // "value" of an MCP-mode control at list position `position` of its kind.
    int mcpValueAt (ControlMode mode, ControlKind kind, int position)
    {
        // Positions below 40 are their own note number. From 40 on, position + 1 is taken as a
        // control id and the note is read from that control's slot in the default table, with the
        // slot clamped so the lookup stays inside it.
        if (kind == kindButton)
        {
            if (position < 40)
                return position;

            return defaultMcpSlotTable()[(size_t) juce::jlimit (0, numSlots - 1, hardwareSlot (position + 1))].data1;
        }

        return functionValue (mode, kind, position);
    }

    // Rows for button indices 40 to 63: index 40 gives row 59, Touch.1, and index 53 row 102,
    // "1<". The two entries of 18 point at the row without a name.
    const int proToolsButtonRows[24] = { 59, 60, 61, 62, 63, 64, 65, 66, 18, 111, 109, 74,
                                         18, 102, 104, 103, 105, 92, 93, 95, 94, 96, 97, 91 };

    // "value" of a pro-tools control: a HUI message row.
    int proToolsValue (int id, ControlKind kind, int index)
    {
        if (kind != kindButton)
            return functionValue (modeProTools, kind, index);

        // The first forty buttons follow the table from REC.1 in row 19 to Mon8 in row 58.
        if (index < 40)
            return index + 19;

        if (juce::isPositiveAndBelow (index - 40, 24))
            return proToolsButtonRows[index - 40];

        // The jog directions of pages 1 and 2 have no row in the list above; they take
        // the rows their jog-wheel direction stands for on those pages.
        switch (id)
        {
            // Same rows in the same order as proToolsJogValues, so keep the two together.
            case 86: return 87;
            case 87: return 89;
            case 88: return 90;
            case 89: return 86;
            default: return 18;
        }
    }

    // The HUI pair (zone, port byte) a pro-tools control sends for its row: the zone and
    // port of a switch row, the V-pot or fader number of the controller rows.
    HuiPair proToolsPairOfRow (int id, int row)
    {
        if (row >= 0 && row <= 8)  return { 32, (juce::uint8) row };
        if (row >= 9 && row <= 16) return { 64, (juce::uint8) (row - 9) };
        // Both jog directions share row 17, so the row alone is not enough; the id picks the pair,
        // with 74 taking the second one.
        if (row == 17)             return id == 74 ? jogPairs[1] : jogPairs[0];

        const auto& t = storedHuiMessageTable();
        if (juce::isPositiveAndBelow (row, numHuiRows))
            return { t[(size_t) row][1], t[(size_t) row][2] };

        return { 0, 0 };
    }

    // The default usrdef-hui pair of a control.
    HuiPair usrdefHuiDefaultPair (int id, ControlKind kind)
    {
        switch (kind)
        {
            case kindButton:
            {
                auto p = huiButtonPosition (id);
                // A button without a position falls back to pair 0 instead of indexing with -1.
                return p >= 0 ? buttonPairs()[(size_t) buttonPositionPairs[(size_t) p]] : buttonPairs()[0];
            }
            case kindKnob:     return knobPairs()[(size_t) juce::jlimit (0, 7, id - 65)];
            case kindJogWheel: return id == 74 ? jogPairs[1] : jogPairs[0];
            // Takes both fader kinds and any kind not named above. Ids 77 to 85 give the (32, n)
            // pairs 0 to 8, and the clamp keeps other ids within those.
            default:           return faderPairs()[(size_t) juce::jlimit (0, 8, id - 77)];
        }
    }

}

// Builds the starting values of a control. What value means depends on the mode: an index into the
// pair table for usrdef-hui, a message row for pro-tools, a note or controller number otherwise.
// In the HUI modes value1 and value2 are the zone and port byte that belong to it.
DefaultRecord defaultRecord (ControlMode mode, int id)
{
    const auto kind = controlKind (id);
    const auto index = kindIndex (id);
    const auto& slot = defaultMcpSlotTable()[(size_t) juce::jlimit (0, numSlots - 1, hardwareSlot (id))];

    DefaultRecord r;

    if (mode == modeUsrdefHui)
    {
        auto pair = usrdefHuiDefaultPair (id, kind);
        r.value1 = pair[0];
        r.value2 = pair[1];
        r.value = huiPairIndex (kind, r.value1, r.value2);
    }
    else if (mode == modeProTools)
    {
        r.value = proToolsValue (id, kind, index);
        // Needs value to be set already, because the pair is derived from that row.
        auto pair = proToolsPairOfRow (id, r.value);
        r.value1 = pair[0];
        r.value2 = pair[1];
    }
    else
    {
        r.value = mcpValueAt (mode, kind, index);
        // value is looked up by position within the kind, value1 and value2 by hardware slot
        // counted from 0. The two orders are separate, so do not merge the lookups.
        r.value1 = r.value2 = mcpValueAt (mode, kind, hardwareSlot (id) - 1);
    }

    // HUI records are typed as controllers whatever the slot says, yet channel and velocity below
    // come from the MCP slot in every mode.
    r.type = isHuiMode (mode) ? typeCC : typeFromNibble (slot.type);
    // The low four bits count channels from 0 and the record counts from 1: status 0x90 gives 1,
    // 0xE8 gives 9.
    r.chan = (slot.status & 15) + 1;
    r.velo = slot.data2;
    return r;
}
