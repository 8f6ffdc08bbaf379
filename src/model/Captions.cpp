/*
 * Turns a control's stored message into the text shown for it, and its id into a place on the
 * unit. The mode decides the source: usrdef-hui looks up the pair value1/value2, pro-tools looks
 * up value in its function list, and the remaining modes let the slot table choose between note,
 * controller and pitch bend. In those modes the caption therefore depends on the shared tables as
 * well as on the control's record.
 */
#include "Captions.h"

#include <map>

juce::String captionText (ControlMode mode, ControlKind kind, int id, int value, int value1, int value2)
{
    if (mode == modeUsrdefHui)
    {
        // The unit always gets the fixed jog record there: the caption names it.
        if (kind == kindJogWheel && (id == 73 || id == 74))
            return valueLabel (mode, kind, id - 73, nibbleCC);

        // A pair missing from the kind's table still yields an index, 0 for buttons and knobs, so
        // the transport test below also catches unknown pairs.
        const auto i = huiPairIndexOrDefault (kind, value1, value2);

        // A transport key left on the unnamed pair 0 is captioned with the function printed
        // on it, as the strip-9 keys that send these functions are.
        if (kind == kindButton && i == 0 && id >= 57 && id <= 64)
            return mcpButtonName (modeMackie, storedMcpSlotTable()[(size_t) hardwareSlot (id)].data1);

        return valueLabel (mode, kind, functionIndex (mode, kind, i), nibbleCC);
    }

    if (mode == modeProTools)
        return functionName (mode, kind, functionIndex (mode, kind, value));

    // The type comes from the slot table, not from the record's type property, so both must be
    // written together for the caption to follow an edit.
    switch (slotType (mode, id))
    {
        case 0:
            return {};
        case nibbleNote:
            if (mode == modeLogic)
                return functionName (mode, kind, functionIndex (mode, kind, value));
            return noteName (value);
        case nibbleCC:
            return juce::String::formatted ("CC%d", value);
        // Pitch bend has no number of its own to show; the slot's channel tells the faders apart,
        // and value is ignored.
        case nibblePitch:
            return juce::String::formatted ("PB.%d", slotChannel (mode, id));
        default:
            return "ErrMidiMsgType";
    }
}

juce::String captionOfControl (ControlMode mode, int id, const juce::ValueTree& control)
{
    // A property the record lacks reads as 0.
    return captionText (mode, controlKind (id), id, control.getProperty (MapIds::value),
                        control.getProperty (MapIds::value1), control.getProperty (MapIds::value2));
}

juce::String controlPlaceName (int id)
{
    const auto strip = [] (int s, const char* what) { return "strip " + juce::String (s) + " " + what; };

    // Each range holds eight ids, one per strip, and the subtraction brings the id to 1..8: id 19
    // is 19 - 16, "strip 3 mute".
    if (id >= 1 && id <= 8)   return strip (id, "record");
    if (id >= 9 && id <= 16)  return strip (id - 8, "solo");
    if (id >= 17 && id <= 24) return strip (id - 16, "mute");
    if (id >= 25 && id <= 32) return strip (id - 24, "select");
    if (id >= 33 && id <= 40) return strip (id - 32, "knob push");
    if (id >= 41 && id <= 48) return strip (id - 40, "fader touch");
    if (id >= 65 && id <= 72) return strip (id - 64, "knob");
    if (id >= 77 && id <= 84) return strip (id - 76, "fader");

    static const std::map<int, const char*> named = {
        { 49, "lock key" }, { 50, "master solo" }, { 51, "master mute" }, { 52, "master select" },
        { 53, "master fader touch" }, { 54, "key 1<" }, { 55, "key >1" }, { 56, "key <<8" }, { 57, "key 8>>" },
        { 58, "rewind key" }, { 59, "fast forward key" }, { 60, "play key" }, { 61, "stop key" },
        { 62, "record key" }, { 63, "loop key" }, { 64, "wide key (scrub)" },
        { 73, "jog wheel left" }, { 74, "jog wheel right" }, { 75, "jog page 1 key" }, { 76, "jog page 2 key" },
        { 85, "master fader" }, { 86, "jog page 1 left" }, { 87, "jog page 1 right" },
        { 88, "jog page 2 left" }, { 89, "jog page 2 right" },
    };

    // Ids in neither the ranges nor the map, such as 0 or 90, give "(none)".
    auto it = named.find (id);
    return it != named.end() ? juce::String (it->second) : juce::String ("(none)");
}
