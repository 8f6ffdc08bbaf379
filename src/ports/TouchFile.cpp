#include "TouchFile.h"

#include "document/SafeFiles.h"

juce::Array<juce::MidiMessage> TouchFile::take (const juce::File& file)
{
    juce::MemoryBlock data;
    const auto read = SafeFiles::readRegularFile (file, maxBytes, data);
    file.deleteFile();

    juce::Array<juce::MidiMessage> messages;

    if (read.failed())
        return messages;

    juce::StringArray lines;
    lines.addLines (data.toString());

    for (auto& line : lines)
    {
        juce::MemoryBlock bytes;
        bytes.loadFromHexString (line);

        if (bytes.getSize() >= 1 && bytes.getSize() <= 3 && (static_cast<const juce::uint8*> (bytes.getData())[0] & 0x80) != 0)
            messages.add (juce::MidiMessage (bytes.getData(), (int) bytes.getSize()));
    }

    return messages;
}
