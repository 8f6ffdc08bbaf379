#pragma once

// layra-cli: the mapping tools from a terminal (show, check, defaults, export, send,
// ports), built on the same store and transfer as the editor.

#include <juce_core/juce_core.h>

// Runs one command line (without the program name). Normal output goes to out, errors
// to err; returns the exit status.
int runLayraCli (const juce::StringArray& args, juce::OutputStream& out, juce::OutputStream& err);

// Whether the command line writes a file's bytes (a map, a transfer) to standard output
// ("-o -"), which must then reach it unchanged.
bool layraCliWritesFileToStandardOutput (const juce::StringArray& args);

#include "wire/Captions.h" // controlPlaceName
