#pragma once

// What differs between two maps, control by control, as the unit receives them: the
// control's place, its message in words and its caption before and after (or the record's
// bytes when the words and the caption are the same), then the mode, the protocol and the
// name. Two maps whose transfers and names are the same have no differences.

#include "document/Map.h"

namespace MapDiff
{
    // The lines that describe the differences; none when the maps are the same. Brief: one
    // line per control.
    juce::StringArray compare (const Map& before, const Map& after, bool brief);
}
