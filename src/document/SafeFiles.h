#pragma once

// File operations whose outcome matters: creating a file that must not exist yet.
// (The platform calls live in SafeFiles.cpp; the rest of the program stays portable.)

#include <juce_core/juce_core.h>

namespace SafeFiles
{
    // Whether a file can be read as a document of at most maxBytes: it must exist, be a
    // regular file (a symbolic link to one is fine), be readable and not too large.
    // The failure names the reason in a few words: "no such file", "is a directory",
    // "is not a regular file", "permission denied", "is too large (N bytes, at most M)".
    juce::Result checkReadable (const juce::File& file, juce::int64 maxBytes);

    // Reads a file that checkReadable accepts into data; the checks are made on the opened
    // file itself, and a file that grew past maxBytes meanwhile is refused too.
    juce::Result readRegularFile (const juce::File& file, juce::int64 maxBytes, juce::MemoryBlock& data);

    // Writes data to a path as command-line tools do: a regular file (or a symbolic link
    // to one: its target) is replaced atomically through a temporary file in the same
    // folder, every write checked, flushed to the disk and renamed over the old file, so
    // that any failure leaves the old file byte for byte; a character device or a FIFO is
    // written directly; a folder or an empty name is an error. The failure says why in a
    // few words ("is a directory", "No space left on device", ...). A replaced file keeps
    // its owner and group (one that cannot be given back to its owner is not replaced);
    // a symbolic link that leads nowhere is refused, as cp does.
    // A FIFO no program reads yet is waited for (as a shell's redirection waits), unless
    // waitForReader is false (a window's thread must not hang): then it is an error.
    juce::Result writeFile (const juce::File& file, const void* data, size_t size, bool waitForReader = true);

    // As writeFile, for files the program keeps for itself: only ever a regular file is
    // replaced; whatever else is at the path (a FIFO, a device) is refused, never opened;
    // another user's file that cannot be given back to them becomes ours.
    juce::Result replaceFile (const juce::File& file, const void* data, size_t size);

    // Creates the file only if nothing exists at that path (atomically, so that two
    // processes can never both create it). False when it exists or cannot be made.
    bool createNew (const juce::File& file);

    // Claims the next free number for "<prefix>N<suffix>" in the folder: one past the
    // highest number already there, created with createNew so that two processes never
    // get the same one. Returns the file created (empty), or {} when none could be made.
    juce::File claimNextNumbered (const juce::File& folder, const juce::String& prefix, const juce::String& suffix);

   #if ! JUCE_WINDOWS
    // The descriptor-level steps the checked readers and writers share (PrivateFolder too):
    // reads an opened file whose size was sizeHint when checked, refusing more than
    // maxBytes ("is too large (more than M bytes)"); writes everything, retrying an
    // interrupted write (false with errno set, ENOSPC for a write that wrote nothing).
    juce::Result readAllFrom (int fd, juce::int64 sizeHint, juce::int64 maxBytes, juce::MemoryBlock& data);
    bool writeAllTo (int fd, const void* data, size_t size);
   #endif
}
