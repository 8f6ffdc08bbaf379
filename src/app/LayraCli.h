#pragma once

// layra-cli: the mapping tools from a terminal (show, check, defaults, export, send,
// ports), built on the same store and transfer as the editor.

#include <juce_core/juce_core.h>

#include <functional>

// What a command that goes on until it is stopped (monitor) asks of its caller: whether to
// stop now (layra-cli: after SIGINT or SIGTERM). Without one it stops after one look.
struct LayraCliHooks
{
    std::function<bool()> shouldStop;
};

// Runs one command line (without the program name). Normal output goes to out, errors
// to err; returns the exit status. monitor writes its lines to out as they come.
int runLayraCli (const juce::StringArray& args, juce::OutputStream& out, juce::OutputStream& err,
                 const LayraCliHooks& hooks = {});

// Whether the command line runs a command that writes as it goes (monitor): its output
// must reach standard output line by line.
bool layraCliWritesAsItGoes (const juce::StringArray& args);

// Whether the command line writes a file's bytes (a map, a transfer) to standard output
// ("-o -"), which must then reach it unchanged.
bool layraCliWritesFileToStandardOutput (const juce::StringArray& args);

#include "wire/Captions.h" // controlPlaceName
