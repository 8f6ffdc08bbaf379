/*
 * Turns a control's id into its kind, its position within that kind and its slot on the unit, and
 * converts kinds, message types and data values to and from text or nibbles. The id lookups are
 * plain range tests without state, and they must agree on which ids are buttons, knobs, jog wheel
 * or faders. Names are found by using the enum value as an array index, so array order and enum
 * order have to change together. Value labels come from one shared set of tables, built on the
 * first request and only read afterwards.
 */
#include "Controls.h"

#include <cstring>
#include <iterator>

//==============================================================================
ControlKind controlKind (int id)
{
    // Has to come before the 73..76 test, which would otherwise claim these two buttons for the
    // jog wheel.
    if (id == 75 || id == 76) return kindButton;
    if (id > 85)              return kindButton;
    if (id >= 1 && id <= 64)  return kindButton;
    if (id >= 65 && id <= 72) return kindKnob;
    if (id >= 73 && id <= 76) return kindJogWheel;
    if (id >= 77 && id <= 84) return kindFader;
    if (id == 85)             return kindMasterFader;
    // Ids of 0 and below end up here and count as buttons, although isButtonControl rejects them.
    return kindButton;
}

// The index is only meaningful together with the kind, and even among buttons it is not unique:
// ids 75 and 76 give 46 and 47, the same as ids 47 and 48. An id of 0 or below gives -1.
int kindIndex (int id, int jogPage, int jogDirection)
{
    if (id == 75 || id == 76) return id - 29;
    // Runs backwards: id 86 gives 69 and id 89 gives 66. From id 156 on the result is negative.
    if (id > 85)              return 155 - id;
    if (id >= 1 && id <= 64)  return id - 1;
    if (id >= 65 && id <= 72) return id - 65;

    // Only 73 and 74 get this far. Which of the two was passed makes no difference; on pages 1 and
    // 2 the direction picks the entry, so directions 0 and 1 give 2 and 3 on page 1, 4 and 5 on
    // page 2.
    if (id >= 73 && id <= 76)
    {
        if (jogPage == 1) return jogDirection + 2;
        if (jogPage == 2) return jogDirection + 4;
        return 0;
    }

    if (id >= 77 && id <= 84) return id - 77;
    if (id == 85)             return 0;
    return -1;
}

// With jogPage 0, ids 1..89 map to 89 different slots within 1..98, leaving 49..57 unused. Keep it
// one-to-one when changing an entry, or two controls will share a slot.
int hardwareSlot (int id, int jogPage)
{
    // The first four groups of eight lie in reverse order on the unit: ids 1..8 take slots 25..32,
    // while ids 25..32 take slots 1..8.
    if (id >= 1 && id <= 8)   return id + 24;
    if (id >= 9 && id <= 16)  return id + 8;
    if (id >= 17 && id <= 24) return id - 8;
    if (id >= 25 && id <= 32) return id - 24;
    if (id >= 33 && id <= 40) return id + 25;
    if (id >= 41 && id <= 48) return id + 40;

    switch (id)
    {
        case 0:  return 1;
        case 49: return 36;
        case 50: return 35;
        case 51: return 34;
        case 52: return 33;
        case 53: return 89;
        case 54: return 40;
        case 55: return 39;
        case 56: return 38;
        case 57: return 37;
        case 58: return 41;
        case 59: return 42;
        case 60: return 44;
        case 61: return 43;
        case 62: return 46;
        case 63: return 45;
        case 64: return 66;
        case 75: return 47;
        case 76: return 48;
        case 86: return 69;
        case 87: return 70;
        case 88: return 67;
        case 89: return 68;
        default: break;
    }

    if (id >= 65 && id <= 72) return id + 6;

    // On pages 1 and 2 the wheel directions borrow the slots of buttons 86..89: id 73 on page 1
    // gives 69, the slot of button 86. On any other page they have their own slots, with the
    // higher number for 73.
    if (id == 73 || id == 74)
    {
        if (jogPage == 1) return id == 73 ? 69 : 70;
        if (jogPage == 2) return id == 73 ? 67 : 68;
        return id == 73 ? 80 : 79;
    }

    if (id >= 77 && id <= 85) return id + 13;

    // Ids without a rule come back unchanged, so a caller must check the range before indexing a
    // slot table, whose last slot is 98.
    return id;
}

// Pins the two jog wheel ids to their page 0 slots, so the result never depends on a page. For
// other ids hardwareSlot ignores the page anyway.
int recordSlot (int id)
{
    if (id == 73) return 80;
    if (id == 74) return 79;
    return hardwareSlot (id);
}

// These five tests are mutually exclusive and cover each id from 1 up, while 0 and negative ids
// fail them all.
bool isButtonControl (int id)      { return (id >= 1 && id <= 64) || id == 75 || id == 76 || id > 85; }
bool isKnobControl (int id)        { return id >= 65 && id <= 72; }
bool isJogWheelControl (int id)    { return id == 73 || id == 74; }
bool isFaderControl (int id)       { return id >= 77 && id <= 84; }
bool isMasterFaderControl (int id) { return id == 85; }

//==============================================================================
static const char* const kindNames[numControlKinds] = { "button", "knob", "jog-wheel", "fader", "master-fader" };
static const char* const typeNames[4] = { "note", "cc", "pitch", "null" };
// One entry shorter than typeNames, because the null type has no nibble.
static const int typeNibbles[3] = { nibbleNote, nibbleCC, nibblePitch };

juce::String kindName (ControlKind kind)
{
    return juce::isPositiveAndBelow (kind, numControlKinds) ? juce::String (kindNames[kind]) : juce::String();
}

// The match is exact and case-sensitive. Unknown text gives the same result as "button", so a
// caller cannot detect a bad name from the return value.
ControlKind kindFromName (const juce::String& name)
{
    for (int i = 0; i < numControlKinds; ++i)
        if (name == kindNames[i])
            return i;

    return kindButton;
}

juce::String typeName (MessageType type)
{
    return juce::isPositiveAndBelow (type, 4) ? juce::String (typeNames[type]) : juce::String();
}

MessageType typeFromName (const juce::String& name)
{
    for (int i = 0; i < 4; ++i)
        if (name == typeNames[i])
            return i;

    return typeNote;
}

int typeNibble (MessageType type)
{
    return juce::isPositiveAndBelow (type, 3) ? typeNibbles[type] : 0;
}

// Can never return the null type: typeNibble turns null into 0, and the way back does not restore
// it.
MessageType typeFromNibble (int nibble)
{
    if (nibble == nibbleCC)    return typeCC;
    if (nibble == nibblePitch) return typePitch;
    return typeNote;
}

int defaultData2 (ControlKind kind, int jogPage)
{
    switch (kind)
    {
        case kindButton:      return 127;
        case kindKnob:        return 64;
        // On a page other than 0 the wheel stands for keys, so it takes the button value.
        case kindJogWheel:    return jogPage != 0 ? 127 : 64;
        case kindFader:
        case kindMasterFader: return 0;
        default:              return 127;
    }
}

//==============================================================================
namespace
{
    using LabelTable = char[numLabelRows][labelWidth];

    // The position in the list is the controller number, so the "--" entries must stay to keep
    // later names in place.
    const char* const controllerNames[] =
    {
        "Bank MSB*(GS)", "Modulation(GM)", "Breath", "--", "Foot Pedal", "Portamento Time(GM)",
        "Data Entry MSB(GM)", "Volume*(GM)", "Balance(GM)", "--", "Pan(GM)", "Expression*(GM)",
        "--", "--", "--", "--",
        "Pan.1", "Pan.2", "Pan.3", "Pan.4", "Pan.5", "Pan.6", "Pan.7", "Pan.8",
        "--", "--", "--", "--", "--", "--", "--", "--", "--", "--", "--", "--", "--", "--", // 24..37
        "Data Entry LSB",                                                                     // 38
        "--", "--", "--", "--", "--", "--", "--", "--", "--", "--", "--", "--", "--",         // 39..51
        "--", "--", "--", "--", "--", "--", "--", "--", "--", "--", "--", "--",               // 52..63
        "Hold Pedal #1*(GM)", "Portamento(Gs)", "Sostenuto(Gs)", "Soft Pedal(Gs)", "Legato Pedal",
        "Hold Pedal #2", "Sound Variation", "Sound Timbre", "Sound Release Time", "Sound Attack Time",
        "Sound Brightness", "Sound Control #6", "Sound Control #7", "Sound Control #8",
        "Sound Control #9", "Sound Control #10", "GP Control #5", "GP Control #6", "GP Control #7",
        "GP Control #8", "Portamento Control(GS)",                                            // 64..84
        "--", "--", "--", "--", "--", "--",                                                   // 85..90
        "Reverb Level(GS)", "Tremolo Depth", "Chorus Level(GS)", "Celeste Depth", "Phaser Depth",
        "Data Increment", "Data Decrement", "Non-RPN*Param LSB(GS)", "Non-RPN*Param MSB(GS)",
        "RPN*Parameter LSB(GM)", "RPN*Parameter MSB(GM)",                                     // 91..101
        "--", "--", "--", "--", "--", "--", "--", "--", "--",                                 // 102..110
        "--", "--", "--", "--", "--", "--", "--", "--", "--",                                 // 111..119
        "All Sound Off*(GS)", "Reset All Contorllers(GM)", "Local On/Off", "All Notes Off*(GM)",
        "Omni Mode Off", "Omni Mode On", "Mono Mode On", "Poly Mode On"                       // 120..127
    };

    // Catches a dropped or extra entry, but not two that are swapped.
    static_assert (std::size (controllerNames) == numLabelRows, "one controller name per data byte");

    struct LabelTables
    {
        // Zeroed at the start because the "---" below is copied without a terminator; the rest of
        // a wider row then ends the text.
        LabelTable tables[3] {};

        LabelTables()
        {
            static const char* const names[12] = { " C", "C#", " D", "D#", " E", " F",
                                                    "F#", " G", "G#", " A", "A#", " B" };

            for (int n = 0; n < numLabelRows; ++n)
            {
                // Twelve notes to an octave, counted from -1: note 60 gives 60 % 12 = 0 and 60 /
                // 12 - 1 = 4, hence " C(4)", and note 127 gives " G(9)". The leading space of
                // natural notes is part of the label.
                auto note = juce::String (names[n % 12]) + "(" + juce::String (n / 12 - 1) + ")";
                // Text longer than the row is cut to fit, terminator included.
                note.copyToUTF8 (tables[0][n], labelWidth);
                juce::String (controllerNames[n]).copyToUTF8 (tables[1][n], labelWidth);
                std::memcpy (tables[2][n], "---", 3);
            }
        }
    };

    LabelTables& labelTables()
    {
        // A function-local static is constructed once, even when several threads make the first
        // call together.
        static LabelTables t;
        return t;
    }
}

// The type index selects the table: 0 notes, 1 controllers, 2 pitch. The null type, a negative
// value or one past the last row gives an empty string.
juce::String valueLabelOf (int typeIndex, int value)
{
    if (! juce::isPositiveAndBelow (typeIndex, 3) || ! juce::isPositiveAndBelow (value, numLabelRows))
        return {};

    const auto& row = labelTables().tables[typeIndex][value];
    // The length is capped at the row width, so a row filled to its end without a zero is not read
    // past.
    return juce::String::fromUTF8 (row, (int) strnlen (row, labelWidth));
}

juce::String noteName (int note)         { return valueLabelOf (typeNote, note); }
juce::String controllerName (int cc)     { return valueLabelOf (typeCC, cc); }
juce::String pitchBendLabel (int value)  { return valueLabelOf (typePitch, value); }
