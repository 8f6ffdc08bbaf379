#pragma once

// What every fuzz target needs once: the toolkit, a private settings folder and a
// scratch folder of its own. The targets work on values (maps, sessions, transfers) they
// make for each input; nothing of one input is left for the next.

#include <juce_gui_basics/juce_gui_basics.h>

#include "document/Controls.h"
#include "document/SettingsLocation.h"

#include <unistd.h>

namespace fuzz
{
    // A folder that lives as long as the process; every file a target writes goes here.
    inline const juce::File& scratch()
    {
        static const juce::File folder = []
        {
            auto f = juce::File::getSpecialLocation (juce::File::tempDirectory)
                         .getChildFile ("layra-fuzz-" + juce::String ((int) ::getpid()));
            f.createDirectory();
            return f;
        }();
        return folder;
    }

    inline void setUp()
    {
        // Never destroyed: at exit the toolkit's own shutdown list may already be gone.
        static auto* toolkit = new juce::ScopedJuceInitialiser_GUI();
        juce::ignoreUnused (toolkit);
        static bool done = false;

        if (done)
            return;

        done = true;
        SettingsLocation::set (std::make_unique<FolderSettingsLocation> (scratch().getChildFile ("settings")));
        std::atexit ([] { scratch().deleteRecursively(); });
    }
}
