#pragma once

// The four message fields of the editor (type, channel, message, rotation): what each
// offers, shows and enables for a control, their captions, and what a choice in one of
// them writes into the map and which fields must be filled again after it.
//
// What a field shows is read from the record the unit receives for the control (so a key
// set to "nothing" shows what the unit gets); a choice is written into the control's
// record in the map.

#include "wire/MappingTransfer.h"

#include <vector>

enum class Field { type, channel, message, rotation };
constexpr int numFields = 4;
constexpr Field allFields[numFields] = { Field::type, Field::channel, Field::message, Field::rotation };

// A set of fields, one bit each.
using FieldSet = unsigned;
constexpr FieldSet fieldBit (Field f) noexcept { return 1u << (unsigned) f; }
constexpr bool refills (FieldSet set, Field f) noexcept { return (set & fieldBit (f)) != 0; }

struct FieldItem
{
    juce::String text;
    int value = 0;
    // False for the "(several)" a field of several controls shows where they differ: it
    // names no value and cannot be chosen.
    bool choice = true;
};

struct FieldContent
{
    std::vector<FieldItem> items;
    int selected = -1;     // the index of the item shown; -1: none
    bool enabled = false;
    bool shown = true;     // only the rotation field is ever hidden
    juce::String tooltip;  // the channel field's tip; empty for the others
};

// The control the fields are filled for: the control a choice writes (a jog button stands
// for the page's direction: 86..89 in the user modes, the wheel 73/74 in the fixed ones),
// the page shown, and the record the unit receives for it there.
struct FieldSubject
{
    ControlMode mode = modeMackie;
    int id = 0;
    int jogPage = 0;
    TransferRecord unit {};

    static FieldSubject of (const Map& map, const MappingTransfer& transfer, int id, int jogPage);
};

FieldContent fieldContent (Field field, const FieldSubject& subject);

// The value of item `index` of a field as fieldContent gives it, without its text.
int fieldItemValue (Field field, const FieldSubject& subject, int index);

// The caption above a field in a mode ("Msg Type" / "Value1", "Channel" / "Value2",
// "Message" / "Function", "Rotation Pattern").
juce::String fieldCaption (Field field, ControlMode mode);

// The channel field's tip when it is not saying something else.
extern const char* const channelFieldTip;

// Controls that rotate in usrdef-mcp: the knobs, and the jog wheel on page 0.
bool isEncoderOnPage (int id, int jogPage);

// Applies the choice of item `index` (whose value is `itemValue`) in a field to the
// subject's control in the map, and to `partnerId` (0: none), the direction the jog wheel
// mirrors it to on page 0. Returns the fields to fill again; nothing when the choice is
// none.
FieldSet applyFieldChoice (Field field, int index, int itemValue, Map& map, const FieldSubject& subject, int partnerId);

// The writes of a control's number: the note of a User Define (MCP) control, the pair of a
// User Define (HUI) one. The page keys and paged jog directions keep their file's default
// number where the user chose exactly that (see ControlRecord::sentValue).
void writeNote (Map& map, int id, int note);
void writeHuiPair (Map& map, int id, int value1, int value2);
