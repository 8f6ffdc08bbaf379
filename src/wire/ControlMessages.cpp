#include "ControlMessages.h"
#include "MessageWords.h"

#include <algorithm>

namespace
{
    bool isControlSectionId (int id)
    {
        return (id >= 49 && id <= 64) || (id >= 73 && id <= 76) || id >= 85;
    }
}

void ControlMessages::build (const Map& map, bool forExtender, int jogPage, bool every)
{
    entries.clear();
    everyControl = every;
    pendingZone = -1;
    hui = isHuiMode (map.mode);
    page = jogPage;

    const auto transfer = MappingTransfer::build (map);

    for (int slot = 1; slot <= numTransferSlots; ++slot)
    {
        const int id = controlOfSlot (slot);

        if (id == 0 || (forExtender && isControlSectionId (id)))
            continue;

        const auto& r = transfer.records[(size_t) (slot - 1)];

        const bool weak = ! hui && r[2] == 0 && r[1] == 0x90 && r[0] == nibbleNote && controlKind (id) == kindButton;
        entries.push_back ({ id, r, weak, everyControl || (id != 75 && id != 76) });
    }
}

int ControlMessages::match (const juce::MidiMessage& message)
{
    const auto* data = message.getRawData();

    if (message.getRawDataSize() < 2)
        return 0;

    return match (data[0], data[1], message.getRawDataSize() > 2 ? data[2] : 0);
}

namespace
{
    // A jog direction of a page the editor does not show comes after the controls it shows
    // (in HUI the page-2 left direction and the jog wheel can send the same).
    std::vector<int> shownPageFirst (std::vector<int> ids, int jogPage)
    {
        const auto shown = [jogPage] (int id)
        {
            if (id == 73 || id == 74) return jogPage == 0;
            if (id == 86 || id == 87) return jogPage == 1;
            if (id == 88 || id == 89) return jogPage == 2;
            return true;
        };

        std::stable_partition (ids.begin(), ids.end(), shown);
        return ids;
    }
}

int ControlMessages::match (juce::uint8 status, juce::uint8 data1, juce::uint8 data2)
{
    const auto ids = matchAll (status, data1, data2);
    return ids.empty() ? 0 : ids.front();
}

std::vector<int> ControlMessages::matchAll (juce::uint8 status, juce::uint8 data1, juce::uint8 data2)
{
    const int kind = status & 0xF0;
    const int channel = status & 0x0F;
    std::vector<int> found;

    const auto add = [&found] (int id)
    {
        if (std::find (found.begin(), found.end(), id) == found.end())
            found.push_back (id);
    };

    // Said in words only when asked (describeLast): a flood of messages costs no text.
    last = { status, data1, data2 };
    lastZone = -1;
    hasLast = true;

    if (hui)
    {
        if (kind != 0xB0)
            return found;

        if (data1 == 0x0F)
        {
            pendingZone = data2;
            return found;
        }

        if (data1 == 0x2F)
        {
            const int zone = pendingZone;

            lastZone = zone;

            // The whole port byte first: the jog wheel's two directions differ only in its
            // 0x40 bit. A button is found by its port on press and on release.
            for (const bool whole : { true, false })
            {
                for (auto& e : entries)
                    if (e.learnable && e.record[2] == 0x0F && zone >= 0 && e.record[3] == zone
                        && (whole ? e.record[5] == data2 : (e.record[5] & 0x0F) == (data2 & 0x0F)))
                        add (e.id);

                if (! found.empty())
                    break;
            }

            return shownPageFirst (found, page);
        }

        // Faders (high and low byte) and knobs send controllers of their own.
        for (auto& e : entries)
            if (e.learnable && e.record[2] != 0x0F && (e.record[2] == data1 || (e.record[4] != 0 && e.record[4] == data1)))
                add (e.id);

        return found;
    }

    for (const bool weakPass : { false, true })
    {
        for (auto& e : entries)
        {
            const auto& r = e.record;
            const int type = r[1] & 0xF0;

            if (! e.learnable || e.weak != weakPass || (r[1] & 0x0F) != channel)
                continue;

            if (type == 0x90 && (kind == 0x90 || kind == 0x80) && r[2] == data1)
                add (e.id);

            if (type == 0xB0 && kind == 0xB0 && r[2] == data1)
            {
                // The jog wheel's two directions share one controller: the value tells
                // them apart (1..63 clockwise, 65..127 the other way).
                if (e.id == 73 || e.id == 74)
                    add (data2 >= 64 ? 73 : 74);
                else
                    add (e.id);
            }

            if (type == 0xE0 && kind == 0xE0)
                add (e.id);
        }

        if (! found.empty())
            break;
    }

    return shownPageFirst (found, page);
}

juce::String ControlMessages::describeLast() const
{
    if (! hasLast)
        return {};

    if (lastZone >= 0)
        return MessageWords::ofHuiSwitch (lastZone, last[2]);

    return MessageWords::ofMessage (last.data(), 3);
}

juce::String ControlMessages::describeControl (int id) const
{
    for (auto& e : entries)
        if (e.id == id)
            return MessageWords::ofRecord (hui ? modeUsrdefHui : modeUsrdefMcp, id, e.record, isKnobControl (id) || ((id == 73 || id == 74) && page == 0));

    return {};
}

juce::String ControlMessages::describe (const juce::MidiMessage& message)
{
    return MessageWords::ofMessage (message.getRawData(), message.getRawDataSize());
}

juce::String describeControlMessage (const Map& map, int id)
{
    ControlMessages messages;
    messages.build (map, false);
    return messages.describeControl (id);
}
