#pragma once

// Mapping files (.layra): a map as XML, read through the strict reader and the one
// reading of a map (MappingCheck.h), written as "Save File" writes it; and the XML of all
// five maps that the shared settings file holds.

#include "MappingCheck.h"

namespace MapFile
{
    // A full map is about 10 KB; anything larger than this is not a mapping file.
    constexpr juce::int64 maxBytes = 1024 * 1024;
    SafeXml::Limits limits();

    // The map as its file holds it: <map mode name protocol><controls><control .../>...
    std::unique_ptr<juce::XmlElement> toXml (const Map& map);
    // The text "Save File" writes.
    juce::String toText (const Map& map);

    // The five maps under <modes current="...">, as the shared settings file keeps them
    // (without what only a file needs to give the unit the same bytes again).
    std::unique_ptr<juce::XmlElement> modesXml (const MapSet& maps, ControlMode current);

    // What a read found: the map, or why there is none (the result's text is "Could not
    // load mapping data"), and what was wrong in a file that was read (out-of-range numbers
    // are brought into range, see MappingCheck.h).
    using Reading = MappingCheck::Reading;

    Reading read (const juce::File& file);
    Reading parse (const void* data, size_t size);

    // What a load tells the user: why a file could not be read, or what was wrong in one
    // that was.
    struct LoadReport
    {
        juce::String reason;
        juce::StringArray findings;
    };

    // Writes a map to a file; on failure the reason in a few words ("No space left on device").
    juce::Result write (const Map& map, const juce::File& file, juce::String* reason = nullptr);
}
