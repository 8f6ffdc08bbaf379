#pragma once

// The four message fields of the editor (type, channel, message, rotation): what each
// offers, shows and enables for a control in a mode, their captions, and what a choice in
// one of them writes and which fields must be filled again after it.

#include "ControlModes.h"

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
};

struct FieldContent
{
    std::vector<FieldItem> items;
    int selected = -1;     // the index of the item shown; -1: none
    bool enabled = false;
    bool shown = true;     // only the rotation field is ever hidden
    juce::String tooltip;  // the channel field's tip; empty for the others
};

// The control the fields are filled for, with the values it stands for.
struct FieldSubject
{
    ControlMode mode = modeMackie;
    int id = 0;
    int value = 0, value1 = 0, value2 = 0;
    int jogPage = 0;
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

// A control a choice writes: its id, record and the value it stands for (a jog button may
// stand for its page's value rather than its record's).
struct FieldTarget
{
    int id = 0;
    juce::ValueTree record;
    int standsFor = 0;
    bool valueWritten = false; // set when the choice wrote its value
};

// Applies the choice of item `index` (whose value is `itemValue`) in a field to the
// target, and to the partner the jog wheel mirrors it to (null when none). Returns the
// fields to fill again; nothing when the choice is none.
FieldSet applyFieldChoice (Field field, int index, int itemValue, ControlMode mode, int jogPage,
                           FieldTarget& target, FieldTarget* partner);
