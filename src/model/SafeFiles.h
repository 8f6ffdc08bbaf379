#pragma once

// File operations whose outcome matters: creating a file that must not exist yet.
// (The platform calls live in SafeFiles.cpp; the rest of the program stays portable.)

#include <juce_core/juce_core.h>

namespace SafeFiles
{
    // Creates the file only if nothing exists at that path (atomically, so that two
    // processes can never both create it). False when it exists or cannot be made.
    bool createNew (const juce::File& file);

    // Claims the next free number for "<prefix>N<suffix>" in the folder: one past the
    // highest number already there, created with createNew so that two processes never
    // get the same one. Returns the file created (empty), or {} when none could be made.
    juce::File claimNextNumbered (const juce::File& folder, const juce::String& prefix, const juce::String& suffix);
}
