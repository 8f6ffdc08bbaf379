#pragma once

// What differs between two maps, control by control: the control's place, its message in
// words and its caption before and after (or the numbers that changed when neither
// does), then the mode, the protocol and the name.

#include "model/ControlModes.h"

namespace MapDiff
{
    struct Side
    {
        juce::ValueTree map;
        ControlMode mode = 0;
    };

    // The lines that describe the differences; none when the maps are the same. Brief: one
    // line per control.
    juce::StringArray compare (const Side& before, const Side& after, bool brief);
}
