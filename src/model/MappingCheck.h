#pragma once

// What is wrong with a mapping document: values outside their ranges, missing and
// repeated controls, unknown kinds, types and modes, a protocol that disagrees with the
// mode. layra-cli check prints these findings; the editor shows them after a load.
//
// Loading keeps hand-written files usable: a number outside its field's range is
// brought to the nearest end of the range (chan 1..16, value, value1, value2 and velo
// 0..127), so that the map, its captions, a saved file and what the unit receives agree,
// and the unit never gets a byte its MIDI cannot carry.

#include <juce_data_structures/juce_data_structures.h>

namespace MappingCheck
{
    juce::StringArray findProblems (const juce::XmlElement& document);

    // Brings the numbers of every control of a loaded map into their ranges.
    void clampToRanges (juce::ValueTree& map);
}
