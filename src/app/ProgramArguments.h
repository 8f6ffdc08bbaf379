#pragma once

#include <juce_core/juce_core.h>

// The command-line tool's arguments as the system gives them, and its console set up for
// the text it prints.
//
// On Linux an argument is bytes: UTF-8 when it is valid UTF-8; otherwise every byte
// outside ASCII becomes U+FFFD (such a name cannot be a file of ours, and an unchecked
// conversion would read past the end of the argument). On Windows the arguments are read
// from the wide-character command line, so names outside the ANSI code page arrive whole,
// and the console is told that the tool prints UTF-8.
namespace ProgramArguments
{
    juce::StringArray get (int argc, char** argv);
    juce::String fromBytes (const char* argument);
    void prepareConsole();

    // Whether the bytes are UTF-8 as RFC 3629 has it: no overlong forms (C0 80), no
    // surrogates, nothing past U+10FFFF.
    bool isWellFormedUtf8 (const char* bytes, int length);

    // The argument as readable text with every byte that is not part of valid UTF-8
    // written as \xNN ("caf\xE9.layra"); empty when the argument is valid UTF-8.
    juce::String describeInvalidUtf8 (const char* argument);

    // What the tool says about the first argument that is not valid UTF-8 (no file of
    // that name can be opened), or empty when all are:
    // "caf\xE9.layra: the name is not valid UTF-8; rename the file to open it".
    juce::String checkNames (int argc, char** argv);
}
