/*
 * Turns the record the unit receives for one control into the items, selection and enabled state
 * of four editor fields, and turns a choice in a field back into values in the map. Reading starts
 * with FieldSubject::of, and fieldContent hands that subject to one fill function per field.
 * Writing goes through applyFieldChoice, whose helpers change the map and return the fields to
 * fill again. The subject is a copy, so after a write it keeps the old values until it is built
 * again.
 */
#include "FieldTables.h"

#include <cstdio>

const char* const channelFieldTip = "The MIDI channel, or the HUI port byte, of the selected control";

namespace
{
    // Indexed by the position of an item in the type field, so the order must match the items
    // fillType adds outside the HUI modes, with "null" as the fourth.
    const int typeNibbles[] = { nibbleNote, nibbleCC, nibblePitch, 0 };

    // "%2d) 0x%02X" and the like, from this file's own formats only.
    juce::String numberedItem (const char* format, int a, int b)
    {
        // The formats used here give at most a few characters, such as "29) 0x1D"; snprintf would
        // cut a longer text rather than write past the end.
        char text[32];
        std::snprintf (text, sizeof (text), format, a, b);
        return juce::String (text);
    }

    juce::String numbered (int position, const juce::String& name)
    {
        return juce::String (position) + ") " + name;
    }

    // Collects one field's content. The items made by add keep choice at true, so they can all be
    // picked.
    struct Filler
    {
        Filler() { content.items.reserve (130); } // the longest list: 128 numbers and a name or two
        FieldContent content;
        void add (const juce::String& text, int value) { content.items.push_back ({ text, value }); }
    };

    // The kind whose lists the fields offer: the jog buttons of a fixed mode stand for the
    // wheel on every page; the page's directions are keys.
    ControlKind kindOf (const FieldSubject& c)
    {
        return controlKind (c.id);
    }

    // In usrdef-hui the unit always gets the fixed jog record: its fields are shown fixed.
    bool isFixedHuiJog (const FieldSubject& c)
    {
        return c.mode == modeUsrdefHui && (c.id == 73 || c.id == 74);
    }

    // A key set to note 0 ("nothing") reaches the unit as note 0 on channel 1 whatever its
    // type and channel; the page keys always send a note on channel 1.
    bool isSentAsNothing (const FieldSubject& c)
    {
        // The test reads the record as sent: type note, status byte 0x90 (a note on channel 1),
        // number 0. The same key with note 1, or with status 0x91, is not caught and keeps its
        // type and channel fields open.
        return isMcpMode (c.mode) && c.id >= 1 && c.id <= 64 && c.unit[0] == nibbleNote && c.unit[1] == 0x90 && c.unit[2] == 0;
    }

    bool isPageKey (int id) { return id == 75 || id == 76; }

    // The pair (zone, port byte) of a HUI record, and the index of the function it sends
    // in its kind's list.
    bool isVpot (const TransferRecord& r) { return r[2] != 0x0F && r[3] == 0x40; }
    // An isVpot record carries its number in byte 2 with 0x40 added, so 0x43 gives 3; in other
    // records byte 2 is taken as it stands.
    int huiNumber (const TransferRecord& r) { return isVpot (r) ? r[2] - 0x40 : r[2]; }

    int huiFunctionIndex (const FieldSubject& c)
    {
        const auto& r = c.unit;

        switch (kindOf (c))
        {
            case kindButton:   return huiPairIndexOrDefault (kindButton, r[3], r[5]);
            case kindKnob:     return huiNumber (r);
            case kindJogWheel: return c.id - 73;
            // The list has nine plain numbers first, at 0 to 8, and the isVpot ones after them:
            // byte 2 of 0x42 with byte 3 of 0x40 gives 9 + 2 = 11.
            default:           return isVpot (r) ? 9 + huiNumber (r) : huiNumber (r);
        }
    }

    // The row of the HUI message table a Pro Tools record sends.
    int proToolsRow (const FieldSubject& c)
    {
        const auto& r = c.unit;

        // On page 0 both directions of the wheel share row 17, whatever the record holds.
        if (kindOf (c) == kindJogWheel && c.jogPage == 0)
            return 17;

        if (r[2] == 0x0F)
        {
            const auto& rows = storedHuiMessageTable();

            // Rows 0 to 16 are computed from the record's number below and row 17 is the wheel's,
            // so the search for a zone and port pair starts at 18. A pair found in no row gives
            // -1.
            for (int row = 18; row < numHuiRows; ++row)
                if (rows[(size_t) row][1] == r[3] && rows[(size_t) row][2] == r[5])
                    return row;

            return -1;
        }

        return isVpot (r) ? 9 + huiNumber (r) : huiNumber (r);
    }

    // Outside the HUI modes the list holds message types and the selection follows byte 0 of the
    // record. In the HUI modes it holds the first value of the pair, and the selection depends on
    // the control's kind. The order of the items matters, because applyType works from the
    // position chosen and not from the item's value.
    void fillType (Filler& f, const FieldSubject& c)
    {
        const auto m = c.mode;
        const int n = c.id;
        const auto k = kindOf (c);
        int selected = -1;

        if (! isHuiMode (m))
        {
            f.add (numbered (1, "Note"), nibbleNote);
            f.add (numbered (2, "CC"), nibbleCC);
            f.add (numbered (3, "Pitch Bend"), nibblePitch);

            // Only these eight controls are offered "null". applyType takes position 3 for any id,
            // so this list is what keeps the null type away from the others.
            if (n >= 41 && n <= 48)
                f.add (numbered (4, "null"), 0);

            const int t = c.unit[0];
            // A type byte that is not known shows as "Note". A zero byte selects item 3 only where
            // that item was added, so the index cannot run past the list.
            selected = t == nibbleCC ? 1 : t == nibblePitch ? 2 : (t == 0 && n >= 41 && n <= 48) ? 3 : 0;
        }
        else
        {
            switch (k)
            {
                case kindButton:
                    for (int i = 0; i < 30; ++i)
                        f.add (numberedItem ("%2d) 0x%02X", i, i), i);
                    // A byte outside 0 to 29 shows the last item, "29) 0x1D".
                    selected = juce::isPositiveAndBelow ((int) c.unit[3], 30) ? c.unit[3] : 29;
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
                    // applyType relies on this order: position 0 is written as 32 (0x20) and
                    // position 1 as 64 (0x40).
                    f.add (numberedItem ("%2d) 0x%02X", 0, 0x20), 0x20);
                    f.add (numberedItem ("%2d) 0x%02X", 1, 0x40), 0x40);
                    selected = isVpot (c.unit) ? 1 : 0;
                    break;
            }

            // In this mode the function field says what is sent, so the raw values are listed
            // without one being picked.
            if (m == modeProTools)
                selected = -1;
        }

        f.content.selected = selected;
        f.content.enabled = isUserMode (m) && ! isFixedHuiJog (c) && ! isSentAsNothing (c) && ! isPageKey (n);

        if (isSentAsNothing (c))
            f.content.tooltip = "Note 0 means \"nothing\": the unit always gets it as a note on channel 1";
    }

    void fillChannel (Filler& f, const FieldSubject& c)
    {
        const auto m = c.mode;
        const int n = c.id;
        const auto k = kindOf (c);
        int selected = -1;
        f.content.tooltip = channelFieldTip;

        if (! isHuiMode (m))
        {
            for (int ch = 1; ch <= 16; ++ch)
                f.add (juce::String (ch), ch);

            // The low four bits of the status byte count channels from 0, which is also the index
            // of the item: 0x92 gives 2, the item "3".
            selected = c.unit[1] & 15;

            if (isSentAsNothing (c))
                f.content.tooltip = "Note 0 means \"nothing\": the unit always gets it on channel 1";
        }
        else
        {
            const int port = c.unit[5];

            switch (k)
            {
                case kindButton:
                    for (int i = 0; i < 8; ++i)
                        f.add (numberedItem ("%d) 0x%02X", i, 0x40 + i), 0x40 + i);
                    // Port 0x42 gives index 2. A port outside the eight offered leaves the field
                    // with no selection, unlike the knobs and faders below, which fall back to
                    // item 0.
                    selected = (port >= 0x40 && port <= 0x47) ? port - 0x40 : -1;
                    break;
                case kindKnob:
                    for (int i = 0; i < 8; ++i)
                        f.add (numberedItem ("%2d) 0x%02X", i, i), i);
                    selected = juce::isPositiveAndBelow (huiNumber (c.unit), 8) ? huiNumber (c.unit) : 0;
                    break;
                case kindJogWheel:
                    f.add (numberedItem ("%2d) 0x%02X", 0, 0x00), 0x00);
                    f.add (numberedItem ("%2d) 0x%02X", 1, 0x40), 0x40);
                    // The selection follows the id and not the record: 73 shows 0x00 and 74 shows
                    // 0x40.
                    selected = n - 73;
                    break;
                default:
                    // The same nine items serve plain and isVpot records, because huiNumber has
                    // already taken off the 0x40: byte 2 of 0x45 in an isVpot record selects item
                    // 5.
                    for (int i = 0; i < 9; ++i)
                        f.add (numberedItem ("%2d) 0x%02X", i, i), i);
                    selected = juce::isPositiveAndBelow (huiNumber (c.unit), 9) ? huiNumber (c.unit) : 0;
                    break;
            }

            if (m == modeProTools)
                selected = -1;
        }

        f.content.selected = selected;
        f.content.enabled = isUserMode (m) && ! isFixedHuiJog (c) && ! isSentAsNothing (c) && ! isPageKey (n);
    }

    // Each item's value is what applyMessage later gets as the choice, so fieldItemValue has to
    // pick between functionValue and rawValue just as this loop does.
    void fillMessage (Filler& f, const FieldSubject& c)
    {
        const auto m = c.mode;
        const auto k = kindOf (c);
        const int t = c.unit[0];
        const int count = rawValueCount (m, k, c.jogPage);
        // A negative count would turn into a huge size in the cast, hence the lower bound of 0.
        f.content.items.reserve ((size_t) juce::jmax (0, count));

        for (int i = 0; i < count; ++i)
        {
            // The label depends on the message type, which is why applyType asks for this field to
            // be filled again.
            const auto label = valueLabel (m, k, i, t, c.jogPage);

            if (m == modeUsrdefHui)
                f.add (juce::String (i) + ") " + label, rawValue (m, k, i, c.jogPage));
            else if (m == modeProTools)
                f.add (label, functionValue (m, k, i, c.jogPage));
            else
                f.add (juce::String::formatted ("%-2d", i) + ") " + label, rawValue (m, k, i, c.jogPage));
        }

        int selected = -1;

        if (m == modeUsrdefHui)
        {
            selected = huiFunctionIndex (c);
        }
        else if (m == modeProTools)
        {
            const int row = proToolsRow (c);

            // The value of a Pro Tools item is a row of the HUI table, so the row is looked up
            // among the values; the first match wins, and without one nothing is selected.
            for (int i = 0; i < count; ++i)
            {
                if (functionValue (m, k, i, c.jogPage) == row)
                {
                    selected = i;
                    break;
                }
            }
        }
        else
        {
            // The number sent serves directly as the index, which needs a list that starts at 0
            // and has no gaps: note 60 selects item 60.
            selected = c.unit[2];
        }

        f.content.selected = selected;
        // A key at note 0 stays enabled here, unlike in the type and channel fields: picking
        // another number is how the user gets out of "nothing".
        f.content.enabled = isUserMode (m) && ! isFixedHuiJog (c) && ! isPageKey (c.id);
    }

    void fillRotation (Filler& f, const FieldSubject& c)
    {
        f.add (numbered (1, "Incremental"), 64);
        f.add (numbered (2, "Numerical"), 127);

        // Rotation has a meaning only for a controller message of an encoder. In other cases the
        // list is still filled, but the field is hidden and disabled.
        const bool shown = c.mode == modeUsrdefMcp && c.unit[0] == nibbleCC && isEncoderOnPage (c.id, c.jogPage);
        f.content.shown = shown;
        f.content.enabled = shown;
        // Only 64 reads as "Incremental"; any other byte, 0 included, shows "Numerical".
        f.content.selected = c.unit[3] == 64 ? 0 : 1;
    }
}

FieldSubject FieldSubject::of (const Map& map, const MappingTransfer& transfer, int id, int jogPage)
{
    FieldSubject s;
    s.mode = map.mode;
    s.id = id;
    s.jogPage = jogPage;
    // Only the wheel's own ids pass the page on, since on pages 1 and 2 they stand for that page's
    // direction. Other ids are looked up with page 0, whatever page is shown.
    s.unit = transfer.record (hardwareSlot (id, (id == 73 || id == 74) ? jogPage : 0));
    return s;
}

// Both fillRotation and applyMessage use this test, so a rotation is offered and restored for the
// same controls.
bool isEncoderOnPage (int id, int jogPage)
{
    return isKnobControl (id) || ((id == 73 || id == 74) && jogPage == 0);
}

FieldContent fieldContent (Field field, const FieldSubject& subject)
{
    Filler f;

    switch (field)
    {
        case Field::type:     fillType (f, subject); break;
        case Field::channel:  fillChannel (f, subject); break;
        case Field::message:  fillMessage (f, subject); break;
        case Field::rotation: fillRotation (f, subject); break;
    }

    // A plain return would copy the list, because a member of a local object is not moved by
    // itself.
    return std::move (f.content);
}

// The message field is worked out without building its labels, as it has the longest list; the
// others are simply filled and read. An index out of range gives 0, which can also be the value of
// a real item, so the result alone does not tell whether the index was good.
int fieldItemValue (Field field, const FieldSubject& subject, int index)
{
    if (field == Field::message)
    {
        const auto m = subject.mode;
        const auto k = kindOf (subject);

        if (! juce::isPositiveAndBelow (index, rawValueCount (m, k, subject.jogPage)))
            return 0;

        return m == modeProTools ? functionValue (m, k, index, subject.jogPage) : rawValue (m, k, index, subject.jogPage);
    }

    const auto content = fieldContent (field, subject);
    return juce::isPositiveAndBelow (index, (int) content.items.size()) ? content.items[(size_t) index].value : 0;
}

juce::String fieldCaption (Field field, ControlMode mode)
{
    switch (field)
    {
        case Field::type:     return isMcpMode (mode) ? "Msg Type" : "Value1";
        case Field::channel:  return isMcpMode (mode) ? "Channel" : "Value2";
        case Field::message:  return (mode == modeLogic || mode == modeProTools || mode == modeUsrdefHui) ? "Function" : "Message";
        case Field::rotation: return "Rotation Pattern";
    }

    return {};
}

//==============================================================================
void writeNote (Map& map, int id, int note)
{
    auto& r = map[id];
    r.value = note;
    // Cleared first, so that a default number chosen earlier does not go on being sent after
    // another one is picked.
    r.sentValue = -1;

    // The file's default number of a page key or paged jog direction sends the default
    // slot's note: chosen by the user, it is held as the note sent too.
    if (map.mode == modeUsrdefMcp && keepsFileDefault (id) && note == defaultMap (modeUsrdefMcp)[id].value)
        r.sentValue = note;
}

void writeHuiPair (Map& map, int id, int value1, int value2)
{
    auto& r = map[id];
    const auto kind = controlKind (id);
    r.value1 = value1;
    r.value2 = value2;
    // A pair the kind's list does not have must not leave a negative index in value; it becomes 0,
    // while value1 and value2 keep the pair itself.
    r.value = juce::jmax (0, huiPairIndex (kind, value1, value2));
    r.sentValue = -1;

    if (map.mode == modeUsrdefHui && id >= 86 && id <= 89)
    {
        const auto& standard = defaultMap (modeUsrdefHui)[id];

        // Both bytes must equal the default pair. sentValue then takes the index the default map
        // holds, not the one just looked up.
        if (value1 == standard.value1 && value2 == standard.value2)
            r.sentValue = standard.value;
    }
}

namespace
{
    void writeType (Map& map, int id, int nibble)
    {
        map[id].type = nibble == 0 ? typeNull : typeFromNibble (nibble);
    }

    // Sets the value in use and, for encoders and the wheel, the remembered one as well.
    // applyMessage reads the remembered one back when a controller of the same class is chosen
    // again.
    void writeVelocity (Map& map, int id, int velocity, int controller)
    {
        map[id].velo = velocity;

        // Only an encoder remembers a rotation for each class of controller.
        if (isKnobControl (id) || isJogWheelControl (id))
            map.rotation[(size_t) rotationPairIndex (id)][(size_t) rotationByteIndex (controller)] = (juce::uint8) velocity;
    }

    FieldSet applyType (int i, Map& map, const FieldSubject& c, int partner)
    {
        const auto k = controlKind (c.id);

        if (map.mode == modeUsrdefHui)
        {
            // For a button the position is the byte itself, as the list runs from 0 to 29. The
            // other kinds turn the position into the byte their item showed: 0x40, 0x0D, or 0x20
            // and 0x40. The second value of the pair is kept.
            int v1 = i;
            if (k == kindKnob)          v1 = 64;
            else if (k == kindJogWheel) v1 = 13;
            else if (k == kindFader || k == kindMasterFader) v1 = i == 0 ? 32 : 64;

            writeHuiPair (map, c.id, v1, map[c.id].value2);
        }
        else
        {
            const int nibble = juce::isPositiveAndBelow (i, 4) ? typeNibbles[i] : 0;
            writeType (map, c.id, nibble);

            if (partner != 0)
                writeType (map, partner, nibble);
        }

        // The type decides the labels of the message field and whether the rotation field is
        // shown.
        return fieldBit (Field::message) | fieldBit (Field::rotation);
    }

    FieldSet applyChannel (int i, Map& map, const FieldSubject& c, int partner)
    {
        const auto k = controlKind (c.id);

        if (map.mode == modeUsrdefHui)
        {
            // A button's position 2 gives port 0x42. Knobs and faders store the position itself,
            // and the wheel turns its two positions into 0 and 64, the bytes fillChannel lists.
            int v2 = 0x40 + i;
            if (k == kindKnob)          v2 = i;
            else if (k == kindJogWheel) v2 = i == 0 ? 0 : 64;
            else if (k == kindFader || k == kindMasterFader) v2 = i % 9;

            writeHuiPair (map, c.id, map[c.id].value1, v2);
        }
        else
        {
            // The map counts channels from 1 and the list position from 0: position 2 is stored as
            // channel 3.
            map[c.id].chan = i + 1;

            if (partner != 0)
                map[partner].chan = i + 1;
        }

        return fieldBit (Field::message);
    }

    FieldSet applyMessage (int v, Map& map, const FieldSubject& c, int partner)
    {
        const int n = c.id;
        const auto k = controlKind (n);

        if (map.mode == modeUsrdefHui)
        {
            int size = 0;
            auto* pairs = huiPairTable (k, size);

            // Without a table, or with an index outside it, the map stays as it was. Otherwise the
            // one choice sets both values of the pair, so the type and channel fields are filled
            // again.
            if (pairs != nullptr && juce::isPositiveAndBelow (v, size))
                writeHuiPair (map, n, pairs[v][0], pairs[v][1]);

            return fieldBit (Field::type) | fieldBit (Field::channel);
        }

        writeNote (map, n, v);

        // An encoder gets back the rotation it had with this class of controller; anything
        // else the full velocity.
        int r = 127;

        // The lookup uses the new number v, so the rotation belongs to the class of the controller
        // just chosen and not to that of the old one.
        if (map.mode == modeUsrdefMcp && typeNibble (map[n].type) == nibbleCC && isEncoderOnPage (n, c.jogPage))
            r = map.rotation[(size_t) rotationPairIndex (n)][(size_t) rotationByteIndex (v)];

        writeVelocity (map, n, r, v);

        // The partner takes the rotation found for the control itself, not one looked up under its
        // own id, so the two end up the same.
        if (partner != 0)
        {
            writeNote (map, partner, v);
            writeVelocity (map, partner, r, v);
        }

        // A key set to or from note 0 changes what its type and channel say.
        return fieldBit (Field::rotation) | fieldBit (Field::channel) | fieldBit (Field::type);
    }

    FieldSet applyRotation (int index, Map& map, const FieldSubject& c, int partner)
    {
        const int r = index == 0 ? 64 : 127;

        if (map.mode == modeUsrdefMcp)
        {
            // Byte 2 of the record is the controller number the unit gets; it picks the class
            // under which the rotation is remembered.
            writeVelocity (map, c.id, r, c.unit[2]);

            if (partner != 0)
                writeVelocity (map, partner, r, c.unit[2]);
        }

        // No other field reads the rotation, so none has to be filled again.
        return 0;
    }
}

FieldSet applyFieldChoice (Field field, int index, int itemValue, Map& map, const FieldSubject& subject, int partnerId)
{
    // Nothing is written for an empty selection or in a fixed mode. Past this point type, channel
    // and rotation work from the item's position, while the message field works from its value.
    if (index < 0 || ! isUserMode (map.mode))
        return 0;

    switch (field)
    {
        case Field::type:     return applyType (index, map, subject, partnerId);
        case Field::channel:  return applyChannel (index, map, subject, partnerId);
        case Field::message:  return applyMessage (itemValue, map, subject, partnerId);
        case Field::rotation: return applyRotation (index, map, subject, partnerId);
    }

    return 0;
}
