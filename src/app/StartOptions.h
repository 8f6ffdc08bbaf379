#pragma once

// The editor's own command-line options; every other argument names a file to load.

#include <juce_core/juce_core.h>

namespace StartOptions
{
    // --help or -h: the text below is printed and the editor does not start.
    bool wantsHelp (const juce::StringArray& arguments);

    // --defaults: the five default maps, without reading the kept working state (which
    // stays as it is until the next edit).
    bool wantsDefaults (const juce::StringArray& arguments);

    juce::String helpText();
}
