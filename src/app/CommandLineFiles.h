#pragma once

// The files named on the editor's command line: "zantor-layra FILE.layra" opens the file;
// a second start hands the files over to the running editor with their paths made
// absolute against the second start's own folder. Anything that is not an existing file
// is ignored.

#include <juce_core/juce_core.h>

namespace CommandLineFiles
{
    // The arguments of a command line: the hand-over form below, or the toolkit's quoted
    // form (the command line the toolkit passes on Windows and macOS).
    juce::StringArray split (const juce::String& commandLine);

    // The hand-over form: every argument on its own line after a marker line, each that
    // names an existing file as an absolute path against baseFolder.
    juce::String encodeForHandOver (const juce::StringArray& arguments, const juce::File& baseFolder);

    // The first argument that names an existing file (a symlink to one counts), resolved
    // against baseFolder when relative; File() when there is none.
    juce::File firstExistingFile (const juce::StringArray& arguments, const juce::File& baseFolder);
}
