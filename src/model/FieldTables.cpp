/*
 * Works out what the four fields of a selected control show, and writes the choices made in them
 * to its record. fieldContent() fills a list of items with a selected index and an enabled flag
 * from a FieldSubject, without writing. applyFieldChoice() goes the other way: it turns an item's
 * index or value into writes through ControlEdits and returns the fields that must be filled
 * again. The two halves are tied by item order, so an item moved in a fill function needs the same
 * move in the matching apply function. The HUI modes use value pairs where the MCP modes use a
 * message type and channel.
 */
#include "FieldTables.h"
#include "ControlEdits.h"
#include "ZantorPlus.h"

const char* const channelFieldTip = "The MIDI channel, or the HUI port byte, of the selected control";

namespace
{
    // Indexed by the item chosen in the type field, so the order must match the items fillType()
    // adds: Note, CC, Pitch Bend, null.
    const int typeNibbles[] = { nibbleNote, nibbleCC, nibblePitch, 0 };

    juce::String numberedItem (const char* format, int a, int b)
    {
        return juce::String::formatted (format, a, b);
    }

    juce::String numbered (int position, const juce::String& name)
    {
        return juce::String (position) + ") " + name;
    }

    struct Filler
    {
        FieldContent content;
        // `value` is what the item stands for, and its position in the list is the index that
        // comes back when the user picks it.
        void add (const juce::String& text, int value) { content.items.push_back ({ text, value }); }
    };

    // In the MCP modes the items are message types and the selection comes from the slot's type.
    // In the HUI modes they are the values value1 can take for the kind of control.
    void fillType (Filler& f, const FieldSubject& c, bool fixedHuiJog)
    {
        const auto m = c.mode;
        const int n = c.id;
        const auto k = controlKind (n);
        const int t = slotType (m, n);
        int selected = -1;

        if (! isHuiMode (m))
        {
            f.add (numbered (1, "Note"), nibbleNote);
            f.add (numbered (2, "CC"), nibbleCC);
            f.add (numbered (3, "Pitch Bend"), nibblePitch);

            // Only ids 41 to 48 offer the fourth item, which stands for type 0.
            if (n >= 41 && n <= 48)
                f.add (numbered (4, "null"), 0);

            selected = t == nibbleCC ? 1 : t == nibblePitch ? 2 : 0;
        }
        else
        {
            switch (k)
            {
                case kindButton:
                    for (int i = 0; i < 30; ++i)
                        f.add (numberedItem ("%2d) 0x%02X", i, i), i);
                    // A value1 outside 0 to 29 shows as the last item, 29.
                    selected = juce::isPositiveAndBelow (c.value1, 30) ? c.value1 : 29;
                    break;
                case kindKnob:
                    f.add (numberedItem ("%2d) 0x%02X", 0, 0x40), 0x40);
                    selected = 0;
                    break;
                case kindJogWheel:
                    f.add (numberedItem ("%2d) 0x%02X", 0, 0x0D), 0x0D);
                    selected = 0;
                    break;
                default:
                    f.add (numberedItem ("%2d) 0x%02X", 0, 0x20), 0x20);
                    f.add (numberedItem ("%2d) 0x%02X", 1, 0x40), 0x40);
                    // Maps the two values to their items by division: 0x20 is 32 and gives 0, 0x40
                    // is 64 and gives 1.
                    selected = c.value1 / 64;
                    break;
            }

            // Pro Tools lists the items but marks none as chosen.
            if (m == modeProTools)
                selected = -1;
        }

        f.content.selected = selected;
        f.content.enabled = isUserMode (m) && ! fixedHuiJog;
    }

    void fillChannel (Filler& f, const FieldSubject& c, bool fixedHuiJog)
    {
        const auto m = c.mode;
        const int n = c.id;
        const auto k = controlKind (n);
        int selected = -1;
        bool sentAsNothing = false;
        f.content.tooltip = channelFieldTip;

        if (! isHuiMode (m))
        {
            for (int ch = 1; ch <= 16; ++ch)
                f.add (juce::String (ch), ch);

            // Channels count from 1 and items from 0, so channel 10 selects item 9.
            selected = slotChannel (m, n) - 1;

            // A key set to note 0 ("nothing") reaches the unit as note 0 on channel 1,
            // whatever channel the map holds: the field shows that and is not edited.
            if (n >= 1 && n <= 64 && c.value == 0)
            {
                sentAsNothing = true;
                selected = 0;
                f.content.tooltip = "Note 0 means \"nothing\": the unit always gets it on channel 1";
            }
        }
        else
        {
            const int value2 = c.value2;

            switch (k)
            {
                case kindButton:
                    for (int i = 0; i < 8; ++i)
                        f.add (numberedItem ("%d) 0x%02X", i, 0x40 + i), 0x40 + i);
                    // The items start at 0x40, so 0x43 selects item 3. A value outside 0x40 to
                    // 0x47 selects nothing, while the other kinds fall back to item 0.
                    selected = (value2 >= 0x40 && value2 <= 0x47) ? value2 - 0x40 : -1;
                    break;
                case kindKnob:
                    for (int i = 0; i < 8; ++i)
                        f.add (numberedItem ("%2d) 0x%02X", i, i), i);
                    selected = juce::isPositiveAndBelow (value2, 8) ? value2 : 0;
                    break;
                case kindJogWheel:
                    f.add (numberedItem ("%2d) 0x%02X", 0, 0x00), 0x00);
                    f.add (numberedItem ("%2d) 0x%02X", 1, 0x40), 0x40);
                    // The fixed jog record goes by the id: 73 selects item 0 and 74 item 1.
                    // Otherwise value2 decides, with 64 as item 1 and the rest as item 0.
                    selected = fixedHuiJog ? n - 73 : (value2 == 64 ? 1 : 0);
                    break;
                default:
                    // Nine items, 0 to 8, which is the range applyChannel() keeps with its
                    // remainder by 9.
                    for (int i = 0; i < 9; ++i)
                        f.add (numberedItem ("%2d) 0x%02X", i, i), i);
                    selected = juce::isPositiveAndBelow (value2, 9) ? value2 : 0;
                    break;
            }

            if (m == modeProTools)
                selected = -1;
        }

        f.content.selected = selected;
        f.content.enabled = isUserMode (m) && ! fixedHuiJog && ! sentAsNothing;
    }

    void fillMessage (Filler& f, const FieldSubject& c, bool fixedHuiJog)
    {
        const auto m = c.mode;
        const int n = c.id;
        const auto k = controlKind (n);
        const int t = slotType (m, n);
        const int count = rawValueCount (m, k);
        // A negative count must not reach the cast, where it would turn into a huge unsigned size.
        f.content.items.reserve ((size_t) juce::jmax (0, count));

        for (int i = 0; i < count; ++i)
        {
            const auto label = valueLabel (m, k, i, t);

            if (m == modeUsrdefHui)
                f.add (juce::String (i) + ") " + label, rawValue (m, k, i));
            else if (m == modeProTools)
                f.add (label, functionValue (m, k, i));
            else
                f.add (juce::String::formatted ("%-2d", i) + ") " + label, rawValue (m, k, i));
        }

        int selected = -1;

        if (fixedHuiJog)
        {
            // The fixed jog record selects by id, 73 giving item 0 and 74 item 1, whatever value
            // the subject holds.
            selected = n - 73;
        }
        else if (m == modeUsrdefHui)
        {
            // The selection comes from the pair value1 and value2, not from the value in the
            // subject.
            selected = huiPairIndexOrDefault (k, c.value1, c.value2);
        }
        else if (m == modeProTools)
        {
            // The first item with the same function value wins; without a match the selection
            // stays -1.
            for (int i = 0; i < count; ++i)
            {
                if (functionValue (m, k, i) == c.value)
                {
                    selected = i;
                    break;
                }
            }
        }
        else
        {
            // Covers 73 to 89 except the page keys 75 and 76. For these the slot gives the index,
            // and the subject's value is not looked at.
            const bool slotDriven = (n >= 73 && n <= 74) || (n >= 77 && n <= 85) || (n >= 86 && n <= 89);
            selected = slotDriven ? slotValue (n) : rawValueIndex (m, k, c.value);
        }

        f.content.selected = selected;
        f.content.enabled = isUserMode (m) && ! fixedHuiJog;
    }

    void fillRotation (Filler& f, const FieldSubject& c)
    {
        f.add (numbered (1, "Incremental"), 64);
        f.add (numbered (2, "Numerical"), 127);

        // The rotation pattern applies only to an encoder that sends CC in usrdef-mcp. Elsewhere
        // the items are still filled, but the field is hidden and disabled.
        const bool shown = c.mode == modeUsrdefMcp && slotType (c.mode, c.id) == nibbleCC && isEncoderOnPage (c.id, c.jogPage);
        f.content.shown = shown;
        f.content.enabled = shown;
        // A velocity of 64 is Incremental; every other value shows as Numerical.
        f.content.selected = slotVelocity (c.mode, c.id) == 64 ? 0 : 1;
    }
}

bool isEncoderOnPage (int id, int jogPage)
{
    // The jog wheel counts as an encoder on page 0 only, so turning the page hides its rotation
    // field.
    return isKnobControl (id) || ((id == 73 || id == 74) && jogPage == 0);
}

FieldContent fieldContent (Field field, const FieldSubject& subject)
{
    // In usrdef-hui the unit always gets the fixed jog record: its fields are shown fixed.
    const bool fixedHuiJog = subject.mode == modeUsrdefHui && (subject.id == 73 || subject.id == 74);
    Filler f;

    switch (field)
    {
        case Field::type:     fillType (f, subject, fixedHuiJog); break;
        case Field::channel:  fillChannel (f, subject, fixedHuiJog); break;
        case Field::message:  fillMessage (f, subject, fixedHuiJog); break;
        case Field::rotation: fillRotation (f, subject); break;
    }

    // The move is needed to avoid a copy, because a member of a local object is not moved out on
    // return by itself.
    return std::move (f.content);
}

// Gives the value behind an item, or 0 when the index is out of range, as it is for -1.
int fieldItemValue (Field field, const FieldSubject& subject, int index)
{
    if (field == Field::message)
    {
        const auto m = subject.mode;
        const auto k = controlKind (subject.id);

        if (! juce::isPositiveAndBelow (index, rawValueCount (m, k)))
            return 0;

        // Must choose between function and raw value as fillMessage() does, since the result is
        // what gets written. Asking for it directly saves building every label.
        return m == modeProTools ? functionValue (m, k, index) : rawValue (m, k, index);
    }

    const auto content = fieldContent (field, subject);
    return juce::isPositiveAndBelow (index, (int) content.items.size()) ? content.items[(size_t) index].value : 0;
}

juce::String fieldCaption (Field field, ControlMode mode)
{
    switch (field)
    {
        case Field::type:     return isMcpMode (mode) ? "Msg Type" : "Value1";
        // Outside the MCP modes the type and channel fields edit value1 and value2, and are named
        // after them.
        case Field::channel:  return isMcpMode (mode) ? "Channel" : "Value2";
        case Field::message:  return (mode == modeLogic || mode == modeProTools || mode == modeUsrdefHui) ? "Function" : "Message";
        case Field::rotation: return "Rotation Pattern";
    }

    return {};
}

//==============================================================================
namespace
{
    FieldSet applyType (int i, ControlMode m, FieldTarget& c, FieldTarget* partner)
    {
        const auto k = controlKind (c.id);

        if (m == modeUsrdefHui)
        {
            // For a button the index is value1 itself. The other kinds translate it to the value
            // listed in fillType(), so fader item 0 becomes 32 and item 1 becomes 64.
            int v1 = i;
            if (k == kindKnob)          v1 = 64;
            else if (k == kindJogWheel) v1 = 13;
            else if (k == kindFader || k == kindMasterFader) v1 = i == 0 ? 32 : 64;

            ControlEdits::writeValue1 (m, k, c.id, c.record, v1);
            // The value is the index of the pair, so it is worked out again from the new value1
            // and the value2 already in the record.
            ControlEdits::writeValue (m, c.id, c.record, huiPairIndex (k, v1, (int) c.record[MapIds::value2]));
            // Tells choose() to drop the jog value shown in place of the record's.
            c.valueWritten = true;
        }
        else
        {
            // An index past the table falls back to type 0.
            const int nibble = juce::isPositiveAndBelow (i, 4) ? typeNibbles[i] : 0;
            ControlEdits::writeType (m, c.id, c.record, nibble);

            if (partner != nullptr)
                ControlEdits::writeType (m, partner->id, partner->record, nibble);
        }

        return fieldBit (Field::message) | fieldBit (Field::rotation);
    }

    FieldSet applyChannel (int i, ControlMode m, FieldTarget& c, FieldTarget* partner)
    {
        const auto k = controlKind (c.id);

        if (m == modeUsrdefHui)
        {
            // Turns the item back into value2: button item 3 gives 0x43, jog item 1 gives 64, and
            // a fader item stays within 0 to 8.
            int v2 = 0x40 + i;
            if (k == kindKnob)          v2 = i;
            else if (k == kindJogWheel) v2 = i == 0 ? 0 : 64;
            else if (k == kindFader || k == kindMasterFader) v2 = i % 9;

            ControlEdits::writeValue2 (m, k, c.id, c.record, v2);
            ControlEdits::writeValue (m, c.id, c.record, huiPairIndex (k, (int) c.record[MapIds::value1], v2));
            c.valueWritten = true;
        }
        else
        {
            // Item 0 is channel 1. When a partner is given, both jog directions get the same
            // channel.
            ControlEdits::writeChannel (m, c.id, c.record, i + 1);

            if (partner != nullptr)
                ControlEdits::writeChannel (m, partner->id, partner->record, i + 1);
        }

        return fieldBit (Field::message);
    }

    // Here `v` is the value behind the item, not its index. In usrdef-hui it picks a zone and port
    // pair, and in the other modes it is written with a velocity to match.
    FieldSet applyMessage (int v, ControlMode m, int jogPage, FieldTarget& c, FieldTarget* partner)
    {
        const int n = c.id;
        const auto k = controlKind (n);
        const int t = slotType (m, n);

        ControlEdits::writeValue (m, n, c.record, v);
        c.valueWritten = true;
        c.standsFor = v;

        if (m == modeUsrdefHui)
        {
            int size = 0;
            auto* pairs = huiPairTable (k, size);

            // A value outside the pair table leaves value1 and value2 as they were; only the value
            // written above has changed.
            if (pairs != nullptr && juce::isPositiveAndBelow (v, size))
            {
                const int zone = pairs[v][0];
                const int port = pairs[v][1];
                ControlEdits::writeValue1 (m, k, n, c.record, zone);
                ControlEdits::writeValue2 (m, k, n, c.record, port);
                ControlEdits::writeValue (m, n, c.record, huiPairIndex (k, zone, port));
            }

            // Both bytes of the pair may be different now, so the two fields that show them are
            // filled again.
            return fieldBit (Field::type) | fieldBit (Field::channel);
        }

        // 127 is the velocity of everything but an encoder sending CC in usrdef-mcp, which takes
        // its byte from rotationByte().
        int r = 127;

        if (m == modeUsrdefMcp && t == nibbleCC && isEncoderOnPage (n, jogPage))
            r = rotationByte (n, v);

        ControlEdits::writeVelocity (m, n, c.record, r, v);

        // The other jog direction gets the same value and velocity, and its flag makes choose()
        // drop its shown value as well.
        if (partner != nullptr)
        {
            ControlEdits::writeValue (m, partner->id, partner->record, v);
            partner->valueWritten = true;
            partner->standsFor = v;
            ControlEdits::writeVelocity (m, partner->id, partner->record, r, v);
        }

        // A key set to or from note 0 changes what its channel says.
        return fieldBit (Field::rotation) | fieldBit (Field::channel);
    }

    FieldSet applyRotation (int index, ControlMode m, FieldTarget& c, FieldTarget* partner)
    {
        // Item 0 gives 64 and any other index gives 127, the same two values fillRotation() lists.
        const int r = index == 0 ? 64 : 127;

        if (m == modeUsrdefMcp)
        {
            // Passes the value the control stands for, which for a jog direction may be its page's
            // function and not the record's value. That value is not written here, so valueWritten
            // stays as it was.
            ControlEdits::writeVelocity (m, c.id, c.record, r, c.standsFor);

            if (partner != nullptr)
                ControlEdits::writeVelocity (m, partner->id, partner->record, r, partner->standsFor);
        }

        return 0;
    }
}

FieldSet applyFieldChoice (Field field, int index, int itemValue, ControlMode mode, int jogPage,
                           FieldTarget& target, FieldTarget* partner)
{
    // For type, channel and message, an index of -1 writes nothing and asks for no field to be
    // filled again.
    switch (field)
    {
        case Field::type:     return index < 0 ? 0 : applyType (index, mode, target, partner);
        case Field::channel:  return index < 0 ? 0 : applyChannel (index, mode, target, partner);
        case Field::message:  return index < 0 ? 0 : applyMessage (itemValue, mode, jogPage, target, partner);
        case Field::rotation: return applyRotation (index, mode, target, partner);
    }

    return 0;
}
