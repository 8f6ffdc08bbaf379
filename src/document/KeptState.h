#pragma once

// The user's working state, kept across quits and crashes: the five maps, the current
// mode, the view, the jog page and, for each mode, the file its map was last loaded from
// or saved to. It lives in a per-user file (never in a folder shared by all users), written
// through the checked atomic writer shortly after each change and at quit, and read back
// at start through the strict XML reader. The shared settings file is not affected: it is
// still only written. This is the file's format and place; session/StateKeeper.h keeps it.

#include "Map.h"
#include "SafeXml.h"

#include <array>
#include <optional>

// The file a mode's map was last loaded from or saved to, and the map as it was then (the
// hash of the text "Save File" writes for it): what the unsaved mark compares with.
struct FileState
{
    juce::File file;
    juce::uint64 saved = 0;
    bool hasSaved = false;

    bool operator== (const FileState& o) const { return file == o.file && saved == o.saved && hasSaved == o.hasSaved; }
    bool operator!= (const FileState& o) const { return ! operator== (o); }
};

using FileStates = std::array<FileState, numControlModes>;

namespace KeptState
{
    // The folder of the kept state: $XDG_STATE_HOME/zantor-layra (by default
    // ~/.local/state/zantor-layra) on Linux, %LOCALAPPDATA%\zantor-layra on Windows.
    juce::File getDefaultFolder();

    // The folder in use: the default one unless replaced (tests, tools).
    juce::File getFolder();
    void setFolder (const juce::File& folder);   // an empty file restores the default

    juce::File getFile();                         // "state.xml" in the folder

    // Five maps of about 10 KB each, their file names and a few attributes.
    SafeXml::Limits limits();

    struct Contents
    {
        MapSet maps;
        ControlMode mode = modeMackie;
        bool extender = false;
        int jogPage = 0;
        FileStates files;
        juce::StringArray recentFiles;            // full paths, the newest first
    };

    // The files last loaded or saved that the kept state lists for the editor's recent files.
    constexpr int maxRecentFiles = 8;

    juce::String toText (const Contents& contents);

    struct Read
    {
        std::optional<Contents> contents;
        juce::String error;                       // why there are none
        juce::StringArray findings;               // what was put right in the maps, as a load says it
    };

    // Parses and checks a kept state: the document's shape, every attribute, the five
    // maps (one per mode, each read as "Load File" reads a map: a number out of its range
    // settled, a missing control given its default record, each such finding reported).
    Read parse (const void* data, size_t size);
    Read readFile (const juce::File& file);

    // The hash the unsaved mark compares: of the text "Save File" writes for the map.
    juce::uint64 hashOf (const Map& map);
}

