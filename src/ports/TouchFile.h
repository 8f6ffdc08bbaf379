#pragma once

// The virtual unit's "touch" file: a person (or a test) touches the unit's controls by
// writing messages into it, one per line as hex bytes ("90 10 7F").

#include <juce_audio_basics/juce_audio_basics.h>

namespace TouchFile
{
    // A touch file holds a few lines; anything larger is not one.
    constexpr juce::int64 maxBytes = 64 * 1024;

    // Takes the file: reads it when it is a regular file of at most maxBytes (never
    // waiting on a FIFO or reading a device), removes whatever is at the path, and
    // returns the messages of its lines (1 to 3 bytes, starting with a status byte).
    juce::Array<juce::MidiMessage> take (const juce::File& file);
}
