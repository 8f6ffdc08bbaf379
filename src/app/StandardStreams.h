#pragma once

// Writing the command-line tool's output to standard output and error: every write and
// the final flush checked, so that output lost to a full disk, /dev/full or a closed pipe
// is reported instead of silently dropped; and binary output kept byte for byte on
// Windows, whose standard streams start in text mode (every LF would become CR LF).

#include <juce_core/juce_core.h>

#include <cstdio>

namespace StandardStreams
{
    // Standard input, output and error that the caller closed are held open on the null
    // device, so that no file or socket the program opens takes their numbers (output meant
    // for standard output would go into it). Call first thing. Writing to a standard output
    // that was closed still fails ("Bad file descriptor").
    void holdClosedStreams();

    // Writes all bytes and flushes the stream; the failure names the system's reason
    // ("No space left on device", "Broken pipe").
    juce::Result writeAll (std::FILE* stream, const void* data, size_t size);

    // The reason writeAll gives when the reader of a pipe has closed it.
    juce::String brokenPipeText();

    // Switches the stream to binary mode on Windows (a no-op elsewhere).
    void useBinaryMode (std::FILE* stream);
}
