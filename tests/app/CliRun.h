#pragma once

#include "app/LayraCli.h"

#include <juce_core/juce_core.h>

// The command-line tool's commands, run in this process.
struct CliRun
{
    int status = -1;
    juce::String out, err;
};

inline CliRun runHere (const juce::StringArray& args)
{
    juce::MemoryOutputStream out, err;
    CliRun r;
    r.status = runLayraCli (args, out, err);
    r.out = out.toString();
    r.err = err.toString();
    return r;
}
