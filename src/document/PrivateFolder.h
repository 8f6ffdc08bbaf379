#pragma once

// The files the program keeps for one user (the kept work, the lock of the running editor)
// live in a folder that is the user's own and that nobody else can enter. Nothing here
// follows a symbolic link at a kept file's name or opens a special file (a FIFO, a
// device): whatever lies at such a name that is not a regular file of the user's own is
// moved aside by a rename (never by a copy), and a write puts a new file in place of the
// name. Every operation checks the folder again as it opens it, so a folder swapped for
// something else meanwhile is refused, not written into.
//
// The platform calls live in their own files: PrivateFolder.cpp (POSIX: the folder opened
// without following a link, its owner and mode 700, the names reached from it with
// O_NOFOLLOW and checked as opened) and PrivateFolder_windows.cpp (no reparse point
// followed, only files on the disk opened, renames that never copy).

#include <juce_core/juce_core.h>

namespace PrivateFolder
{
    struct Preparation
    {
        juce::Result result = juce::Result::ok();   // failed: the folder cannot be used, and why
        juce::String fixed;                         // what was put right, said once ("had mode 755 ... and is now ...")
    };

    // Makes the folder ready for the user's own files: created when missing (and the
    // folders above it, mode 700); a folder of the user's that others could enter is given
    // mode 700 (fixed says so); a symbolic link, something that is not a folder, or a
    // folder of another user is refused.
    Preparation prepare (const juce::File& folder);

    // What lies at a name in such a folder, the name itself not followed.
    struct Entry
    {
        bool exists = false;
        bool ownFile = false;    // a regular file of the user's own
        juce::String what;       // otherwise, in a few words: "a symbolic link", "a FIFO", ...
    };

    Entry inspect (const juce::File& file);

    // Renames what lies at the name (whatever it is) to a free name beside it: the name,
    // then suffix, then "-2", "-3", ... when that is taken. Never copies, never opens it.
    juce::Result moveAside (const juce::File& file, const juce::String& suffix, juce::File& movedTo);

    // Reads a regular file of the user's own of at most maxBytes; a link, a special file,
    // another user's file is refused, the checks made on the opened file itself.
    juce::Result read (const juce::File& file, juce::int64 maxBytes, juce::MemoryBlock& data);

    // Puts a new file with the data in place of the name: written beside it (readable by the
    // user alone), every write checked, synced to the disk, renamed over the name. Whatever
    // was at the name (a link, a FIFO) is replaced, never written through; any failure
    // leaves it as it was.
    juce::Result replace (const juce::File& file, const void* data, size_t size);
}
