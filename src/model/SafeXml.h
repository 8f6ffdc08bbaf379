#pragma once

// The one way XML from outside (mapping files, the firmware catalogue) is read.
//
// Documents are parsed by expat, not by the toolkit's own parser, with everything a
// mapping file or a catalogue never needs refused: document type declarations (and with
// them every entity but the five predefined ones and character references), duplicate
// attributes, and documents past a size, a nesting depth or a number of elements. The
// result is the toolkit's XmlElement that the rest of the program works with.

#include <juce_core/juce_core.h>

namespace SafeXml
{
    struct Limits
    {
        juce::int64 maxBytes = 1024 * 1024;
        int maxDepth = 64;
        int maxElements = 20000;
    };

    struct Parsed
    {
        std::unique_ptr<juce::XmlElement> document;
        juce::String error;   // why there is no document: "not XML at line 3: ...", ...
    };

    Parsed parse (const void* data, size_t size, const Limits& limits);
    Parsed parse (const juce::String& text, const Limits& limits);

    // Reads a regular file of at most limits.maxBytes (checked before reading) and parses it.
    Parsed parseFile (const juce::File& file, const Limits& limits);
}
