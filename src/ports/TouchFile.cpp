/*
 * Reads a touch file line by line into MIDI messages and at most one flood setting, deleting the
 * file before its text is parsed.
 */
#include "TouchFile.h"

#include "document/SafeFiles.h"

TouchFile::Contents TouchFile::parse (const juce::String& text)
{
    Contents contents;
    juce::StringArray lines;
    lines.addLines (text);

    for (auto& line : lines)
    {
        const auto words = juce::StringArray::fromTokens (line.trim(), " \t", {});

        if (words.size() == 3 && words[0] == "flood" && words[1].containsOnly ("0123456789") && words[2].containsOnly ("0123456789"))
        {
            // Read as at most ten digits: a longer number stands at the end of its range.
            const auto number = [] (const juce::String& digits, int most)
            {
                return digits.length() > 10 ? most : (int) juce::jlimit<juce::int64> (1, most, digits.getLargeIntValue());
            };

            // Limits each number to 1 up to its maximum: "flood 0 5" gives a count of 1, and a
            // rate of 200000 becomes 100000.
            contents.floodCount = number (words[1], maxFloodMessages);
            contents.floodRate = number (words[2], maxFloodRate);
            continue;
        }

        // A malformed flood line ends here; its letters would otherwise go to the hex parser and
        // could come out as a message.
        if (line.trim().startsWith ("flood"))
            continue;

        juce::MemoryBlock bytes;
        bytes.loadFromHexString (line);

        if (bytes.getSize() >= 1 && bytes.getSize() <= 3 && (static_cast<const juce::uint8*> (bytes.getData())[0] & 0x80) != 0)
            contents.messages.add (juce::MidiMessage (bytes.getData(), (int) bytes.getSize()));
    }

    if (contents.messages.isEmpty())
        contents.floodCount = contents.floodRate = 0;

    return contents;
}

TouchFile::Contents TouchFile::takeAll (const juce::File& file)
{
    juce::MemoryBlock data;
    const auto read = SafeFiles::readRegularFile (file, maxBytes, data);
    // Deleted even when the read failed, so that a caller polling the path does not meet the same
    // unreadable file again.
    file.deleteFile();

    if (read.failed())
        return {};

    return parse (data.toString());
}

juce::Array<juce::MidiMessage> TouchFile::take (const juce::File& file)
{
    return takeAll (file).messages;
}
