#pragma once

// The files named on the editor's command line: "zantor-layra FILE.layra" opens the file;
// a second start hands the files over to the running editor with their paths made
// absolute against the second start's own folder. Anything that is not an existing file
// is ignored, except a name that is not valid UTF-8 (no file of that name can be opened):
// the editor says what is wrong with it.

#include <juce_core/juce_core.h>

namespace CommandLineFiles
{
    // The arguments of a command line: the hand-over form below, or the toolkit's quoted
    // form (the command line the toolkit passes on Windows and macOS).
    juce::StringArray split (const juce::String& commandLine);

    // The hand-over form: every argument on its own line after a marker line, each that
    // names an existing file as an absolute path against baseFolder.
    juce::String encodeForHandOver (const juce::StringArray& arguments, const juce::File& baseFolder);

    // The arguments of this process as the system gave them. On Linux they are bytes: one
    // that is not valid UTF-8 is carried as an unreadable name, the name with each such
    // byte written \xNN behind a mark no argument starts with, through the hand-over too.
    juce::StringArray ofThisProcess();
    juce::StringArray fromSystem (int argc, const char* const* argv);

    struct Opening
    {
        juce::File file;        // the file to open, or
        juce::String problem;   // what is wrong with the name given for it
    };

    // The first argument that names an existing file, or a name that cannot be opened
    // ("caf\xE9.layra: the name is not valid UTF-8; rename the file to open it").
    Opening firstToOpen (const juce::StringArray& arguments, const juce::File& baseFolder);

    // The first argument that names an existing file (a symlink to one counts), resolved
    // against baseFolder when relative; File() when there is none.
    juce::File firstExistingFile (const juce::StringArray& arguments, const juce::File& baseFolder);
}
