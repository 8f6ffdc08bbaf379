/*
 * Lists in text what differs between two maps, judged by what each control sends and shows.
 * compare builds one transfer per map, then walks the control ids and sets words, caption and raw
 * record side by side, before it turns to the maps' mode and name. An empty list means that none
 * of these differ.
 */
#include "MapDiff.h"

#include "Captions.h"
#include "MapSheet.h"

namespace
{
    juce::String quoted (const juce::String& text)
    {
        return "\"" + text + "\"";
    }

    // Gives the record's bytes as upper-case hex pairs with spaces between them.
    juce::String hex (const TransferRecord& r)
    {
        return juce::String::toHexString (r.data(), (int) r.size()).toUpperCase();
    }
}

namespace MapDiff
{
    juce::StringArray compare (const Map& before, const Map& after, bool brief)
    {
        juce::StringArray lines;
        const auto transferA = MappingTransfer::build (before);
        const auto transferB = MappingTransfer::build (after);

        for (int id = firstControlId; id <= lastControlId; ++id)
        {
            const int slot = hardwareSlot (id);
            const auto& recordA = transferA.record (slot);
            const auto& recordB = transferB.record (slot);

            const auto wordsA = MapSheet::wordsOf (before, transferA, id);
            const auto wordsB = MapSheet::wordsOf (after, transferB, id);
            // No jog page is passed, so ids 73 and 74 are captioned as on page 0.
            const auto captionA = captionOf (before, transferA, id);
            const auto captionB = captionOf (after, transferB, id);

            // Equal words do not settle it: the caption also depends on the mode, and two records
            // can differ in bytes that neither text shows.
            if (wordsA == wordsB && captionA == captionB && recordA == recordB)
                continue;

            const auto place = "id " + juce::String (id) + " " + controlPlaceName (id);
            const auto bytes = "record " + hex (recordA) + " -> " + hex (recordB);

            // Brief form gives one line per changed control, with the most readable difference:
            // words first, then caption, and bytes when both texts agree.
            if (brief)
            {
                if (wordsA != wordsB)
                    lines.add (place + ": " + wordsA + " -> " + wordsB);
                else if (captionA != captionB)
                    lines.add (place + ": caption " + quoted (captionA) + " -> " + quoted (captionB));
                else
                    lines.add (place + ": " + bytes);
                continue;
            }

            lines.add (place);

            if (wordsA != wordsB)
                lines.add ("  message: " + wordsA + " -> " + wordsB);
            if (captionA != captionB)
                lines.add ("  caption: " + quoted (captionA) + " -> " + quoted (captionB));
            // With both texts equal, only the record can have differed to get this far, so the
            // place line above is always followed by a detail.
            if (wordsA == wordsB && captionA == captionB)
                lines.add ("  " + bytes);
        }

        if (before.mode != after.mode)
        {
            lines.add ("mode: " + modeKey (before.mode) + " -> " + modeKey (after.mode));

            // The protocol is compared only once the modes differ, and gets a line only if it
            // changed too.
            if (before.protocol() != after.protocol())
                lines.add ("protocol: " + protocolName (before.protocol()) + " -> " + protocolName (after.protocol()));
        }

        if (before.name != after.name)
            lines.add ("name: " + quoted (before.name) + " -> " + quoted (after.name));

        return lines;
    }
}
