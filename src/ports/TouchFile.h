#pragma once

// The virtual unit's "touch" file: a person (or a test) touches the unit's controls by
// writing messages into it, one per line as hex bytes ("90 10 7F"). A line
// "flood N RATE" makes the unit send N messages instead, going round the messages the
// file lists, RATE of them a second (for tests and benchmarks of a unit that floods).

#include <juce_audio_basics/juce_audio_basics.h>

namespace TouchFile
{
    // A touch file holds a few lines; anything larger is not one.
    constexpr juce::int64 maxBytes = 64 * 1024;

    // The bounds of a flood: a number outside stands at the nearest end.
    constexpr int maxFloodMessages = 10000000;
    constexpr int maxFloodRate = 100000;

    struct Contents
    {
        juce::Array<juce::MidiMessage> messages;
        int floodCount = 0;   // 0: no flood, the messages go once
        int floodRate = 0;    // messages a second
    };

    // Takes the file: reads it when it is a regular file of at most maxBytes (never
    // waiting on a FIFO or reading a device), removes whatever is at the path, and
    // returns the messages of its lines (1 to 3 bytes, starting with a status byte) and
    // its flood line (the last one counts; a flood without messages is none).
    Contents takeAll (const juce::File& file);

    // The messages alone.
    juce::Array<juce::MidiMessage> take (const juce::File& file);

    // The text of a touch file, as takeAll reads it.
    Contents parse (const juce::String& text);
}
