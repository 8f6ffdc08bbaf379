/*
 * Compares two maps and returns their differences as lines of text. For each control id it builds
 * the words and caption of both sides, each under its own side's mode, collects the raw numbers
 * that differ, and writes lines only if something changed. Mode, protocol and name come after the
 * controls, in brief and full form alike. Nothing is kept between calls.
 */
#include "MapDiff.h"

#include "MapSheet.h"
#include "model/Captions.h"

namespace
{
    const juce::Identifier* const numbers[] = { &MapIds::type, &MapIds::chan, &MapIds::value,
                                                &MapIds::value1, &MapIds::value2, &MapIds::velo };

    juce::String quoted (const juce::String& text)
    {
        return "\"" + text + "\"";
    }

    // A void value reads "(none)", which keeps a missing property, or one of a missing control,
    // apart from a stored empty string.
    juce::String shown (const juce::var& v)
    {
        return v.isVoid() ? juce::String ("(none)") : v.toString();
    }
}

namespace MapDiff
{
    juce::StringArray compare (const Side& before, const Side& after, bool brief)
    {
        juce::StringArray lines;

        for (int id = firstControlId; id <= lastControlId; ++id)
        {
            const auto a = findControl (before.map, id);
            const auto b = findControl (after.map, id);

            const auto wordsA = MapSheet::wordsOfControl (before.mode, id, a);
            const auto wordsB = MapSheet::wordsOfControl (after.mode, id, b);
            const auto captionA = MapSheet::captionOfRecord (before.mode, id, a);
            const auto captionB = MapSheet::captionOfRecord (after.mode, id, b);

            juce::StringArray changedNumbers;

            // When a control exists on one side only, the isValid test adds all six properties,
            // even those void on both sides, so the list is not empty and the control is not
            // skipped below.
            for (auto* property : numbers)
                if (a.getProperty (*property) != b.getProperty (*property) || a.isValid() != b.isValid())
                    changedNumbers.add (property->toString() + " " + shown (a.getProperty (*property)) + " -> "
                                        + shown (b.getProperty (*property)));

            if (wordsA == wordsB && captionA == captionB && changedNumbers.isEmpty())
                continue;

            const auto place = "id " + juce::String (id) + " " + controlPlaceName (id);

            if (brief)
            {
                // One line per control, by precedence: words, caption, numbers. The last branch
                // always has numbers to show, as a control without changes was skipped above.
                if (wordsA != wordsB)
                    lines.add (place + ": " + wordsA + " -> " + wordsB);
                else if (captionA != captionB)
                    lines.add (place + ": caption " + quoted (captionA) + " -> " + quoted (captionB));
                else
                    lines.add (place + ": " + changedNumbers.joinIntoString (", "));
                continue;
            }

            lines.add (place);

            if (wordsA != wordsB)
                lines.add ("  message: " + wordsA + " -> " + wordsB);
            if (captionA != captionB)
                lines.add ("  caption: " + quoted (captionA) + " -> " + quoted (captionB));
            // Numbers are listed only if words and caption agree; a changed message or caption
            // stands in for them.
            if (wordsA == wordsB && captionA == captionB)
                lines.add ("  " + changedNumbers.joinIntoString (", "));
        }

        if (before.mode != after.mode)
            lines.add ("mode: " + modeKey (before.mode) + " -> " + modeKey (after.mode));

        const auto protocolA = before.map.getProperty (MapIds::protocol);
        const auto protocolB = after.map.getProperty (MapIds::protocol);
        if (protocolA != protocolB)
            lines.add ("protocol: " + shown (protocolA) + " -> " + shown (protocolB));

        const auto nameA = before.map.getProperty (MapIds::name);
        const auto nameB = after.map.getProperty (MapIds::name);
        if (nameA != nameB)
            lines.add ("name: " + quoted (nameA.toString()) + " -> " + quoted (nameB.toString()));

        return lines;
    }
}
