/*
 * Turns the transfer record built for a control into its caption, and a control id into words for
 * its place. Captions start in captionOf, which finds the control's hardware slot, takes that
 * slot's record and hands it to huiCaption or mcpCaption by the map's mode. In Pro Tools mode the
 * HUI path goes on through proToolsRowOf to a row name. controlPlaceName stands apart: it needs
 * the id alone and no map.
 */
#include "Captions.h"

#include <map>

namespace
{
    // The HUI message row (Pro Tools' names) a record sends: a zone and port, a V-pot or a
    // fader; -1 when none.
    int proToolsRowOf (const TransferRecord& r)
    {
        const auto& rows = storedHuiMessageTable();

        if (r[2] == 0x0F)
        {
            // A switch record is matched on both its zone, r[3], and its port, r[5]. The first row
            // that fits wins, and the search starts at 18 because the lower rows are faders,
            // V-pots and the wheel.
            for (int row = 18; row < numHuiRows; ++row)
                if (rows[(size_t) row][1] == r[3] && rows[(size_t) row][2] == r[5])
                    return row;

            return -1;
        }

        // V-pots take rows 9 to 16, so 0x42 gives row 11.
        if (r[2] >= 0x40 && r[2] <= 0x47)
            return 9 + (r[2] - 0x40);

        // Faders are their own row numbers, 0 to 8. A larger number gives -1, which huiCaption
        // turns into an empty caption.
        return r[2] <= 8 ? r[2] : -1;
    }

    juce::String huiCaption (ControlMode mode, int id, ControlKind kind, const TransferRecord& r, bool wheel)
    {
        if (mode == modeProTools)
        {
            // The wheel has a fixed row, so its record is not looked up.
            if (wheel)
                return proToolsRowName (17);

            const int row = proToolsRowOf (r);
            return row >= 0 ? proToolsRowName (row) : juce::String();
        }

        // The jog wheel turning always sends its fixed record there.
        if (wheel)
            return valueLabel (mode, kindJogWheel, id - 73, nibbleCC);

        if (r[2] == 0x0F)
        {
            const auto i = huiPairIndexOrDefault (kindButton, r[3], r[5]);

            // A transport key left on the unnamed pair 0 is captioned with the function
            // printed on it, as the strip-9 keys that send these functions are.
            if (kind == kindButton && i == 0 && id >= 57 && id <= 64)
                return mcpButtonName (modeMackie, storedMcpSlotTable()[(size_t) hardwareSlot (id)].data1);

            return functionName (mode, kindButton, i);
        }

        const bool vpot = r[3] == 0x40;
        const int n = vpot ? r[2] - 0x40 : r[2];

        if (kind == kindKnob)
            return functionName (mode, kindKnob, n);

        // In the fader list the V-pots follow nine faders: V-pot 0x42 gives n = 2 and index 11,
        // while fader 2 stays at index 2.
        return functionName (mode, kindFader, vpot ? 9 + n : n);
    }

    juce::String mcpCaption (ControlMode mode, const TransferRecord& r)
    {
        switch (r[0])
        {
            case 0:
                return {};
            case nibbleNote:
                return mode == modeLogic ? mcpButtonName (modeLogic, r[2]) : noteName (r[2]);
            case nibbleCC:
                return juce::String::formatted ("CC%d", (int) r[2]);
            case nibblePitch:
                // The low four bits of the status byte count channels from 0, so 0xE2 reads
                // "PB.3".
                return juce::String::formatted ("PB.%d", (r[1] & 15) + 1);
            default:
                return "ErrMidiMsgType";
        }
    }
}

juce::String captionOf (const Map& map, int id, int jogPage)
{
    // This builds the whole transfer for one caption; a loop over controls should build it once
    // and use the overload below.
    return captionOf (map, MappingTransfer::build (map), id, jogPage);
}

juce::String captionOf (const Map& map, const MappingTransfer& transfer, int id, int jogPage)
{
    if (id < firstControlId || id > lastControlId)
        return {};

    // The jog page matters for 73 and 74 alone; for other ids it is ignored.
    const bool jog = id == 73 || id == 74;
    const int slot = hardwareSlot (id, jog ? jogPage : 0);
    const auto& r = transfer.record (slot);

    // On page 0 these two ids are the wheel itself. On another page the kind comes from the
    // control that owns the slot, and the wheel branches of huiCaption are not taken.
    if (isHuiMode (map.mode))
        return huiCaption (map.mode, id, jog && jogPage == 0 ? kindJogWheel : controlKind (controlOfSlot (slot)), r, jog && jogPage == 0);

    return mcpCaption (map.mode, r);
}

juce::String controlPlaceName (int id)
{
    // Strips count from 1, so each range subtracts the id just before its start: id 19 is 19 - 16,
    // "strip 3 mute".
    const auto strip = [] (int s, const char* what) { return "strip " + juce::String (s) + " " + what; };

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

    // Ids in neither the ranges nor the table, such as 0 or 90, end here as "(none)".
    auto it = named.find (id);
    return it != named.end() ? juce::String (it->second) : juce::String ("(none)");
}
