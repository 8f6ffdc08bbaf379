/*
 * Recognises the editor's options by exact, case-sensitive match anywhere in the argument list,
 * and holds the usage text. The arguments are only looked at, so a caller still finds the options
 * among them afterwards.
 */
#include "StartOptions.h"

bool StartOptions::wantsHelp (const juce::StringArray& arguments)
{
    return arguments.contains ("--help") || arguments.contains ("-h");
}

bool StartOptions::wantsDefaults (const juce::StringArray& arguments)
{
    return arguments.contains ("--defaults");
}

juce::String StartOptions::helpText()
{
    // This is not a printf format: the percent signs around LOCALAPPDATA are literal text.
    return "Usage: zantor-layra [--defaults] [FILE.layra]\n"
           "\n"
           "The editor for the Zantor M+ and Zantor X+ control surfaces.\n"
           "\n"
           "  FILE.layra   loaded as \"Load File\" loads it, on top of the kept work\n"
           "  --defaults   start from the five default maps instead of the work kept\n"
           "               from the last run (kept as it is until the next edit)\n"
           "  --help, -h   this text\n"
           "\n"
           "Your work (the five maps, the mode, the view and the files) is kept in\n"
           "$XDG_STATE_HOME/zantor-layra (by default ~/.local/state/zantor-layra) on\n"
           "Linux and in %LOCALAPPDATA%\\zantor-layra on Windows.\n";
}
