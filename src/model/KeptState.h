#pragma once

// The user's working state, kept across quits and crashes: the five maps, the current
// mode, the view, the jog page and, for each mode, the file its map was last loaded from
// or saved to. It lives in a per-user file (never in a folder shared by all users),
// written through the checked atomic writer shortly after each change and at quit, and
// read back at start through the strict XML reader. The shared settings file is not
// affected: it is still only written.
//
// Nothing here needs a window: the editor shows what the keeper knows (the file names,
// the unsaved and unsent marks, its messages).

#include "ControlModes.h"
#include "SafeXml.h"

#include <array>
#include <functional>
#include <map>
#include <optional>

class ZantorPlus;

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
        juce::ValueTree modes;                    // the five maps, in mode order
        ControlMode mode = modeMackie;
        bool extender = false;
        int jogPage = 0;
        std::array<juce::String, numControlModes> files;      // full paths; empty: none
        std::array<juce::uint64, numControlModes> saved {};   // the hash of each map when last saved or loaded
        std::array<bool, numControlModes> hasSaved {};
        juce::StringArray recentFiles;                        // full paths, the newest first
    };

    // The files last loaded or saved that the kept state lists for the editor's Recent list.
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
    juce::uint64 hashOf (const juce::ValueTree& map);

    // Makes the store, the tables outside the maps and the program-wide view and jog
    // page what the contents say.
    void apply (const Contents& contents, ZantorPlus& store);

    // The usrdef-hui working copies made again from a usrdef-hui map's zone and port bytes.
    void rebuildHuiWorkingCopies (const juce::ValueTree& map);
}

//==============================================================================
// Keeps the working state of one running editor: restores it at start, writes it a
// short time after each change (and at quit), and knows what is unsaved and unsent.
class StateKeeper : private juce::Timer,
                    private juce::ValueTree::Listener
{
public:
    // The maps the store holds now count as the defaults (for the unsaved mark of a mode
    // without a file): made before restore, at start.
    explicit StateKeeper (ZantorPlus& store);
    ~StateKeeper() override;

    // The keeper of the running editor, if there is one.
    static StateKeeper* getActive();

    // Reads the kept state into the store. A file that cannot be read or fails a check
    // is moved aside (".bad-" and the time added to its name) and a message says so; so
    // is anything at its name that is not a regular file of the user's own (a link, a
    // FIFO), which is never opened. A folder that is not the user's alone is not read
    // from. Returns whether a kept state was restored.
    bool restore();

    // A write is made this long after the last change, and at most this long after the
    // first change not yet written, however busy the user is.
    static constexpr int quietMs = 500;
    static constexpr int latestMs = 1500;
    static constexpr int tickMs = 250;

    // Writes the state now if it changed since it was last written or restored.
    void writeIfChanged();
    bool writeNow();

    // Messages for the editor's message area (an empty text takes the last one back). A
    // message from before the editor was there waits in pendingNote.
    std::function<void (const juce::String&)> onNote;
    juce::String takePendingNote();

    // Files and the unsaved mark. A file saved or loaded also goes to the front of the
    // recent files (kept with the state).
    juce::File getFile (ControlMode mode) const;
    void noteSavedOrLoaded (ControlMode mode, const juce::File& file);

    // The files last loaded or saved, the newest first (at most KeptState::maxRecentFiles).
    const juce::Array<juce::File>& getRecentFiles() const noexcept { return recentFiles; }
    void forgetRecentFile (const juce::File& file);
    void clearRecentFiles();

    // A mode's file and the map as last saved to it or loaded from it, as one value (an
    // undo of a load gives the map back its earlier file).
    struct FileState
    {
        juce::File file;
        juce::uint64 saved = 0;
        bool hasSaved = false;

        bool operator== (const FileState& o) const { return file == o.file && saved == o.saved && hasSaved == o.hasSaved; }
    };

    FileState getFileState (ControlMode mode) const;
    void setFileState (ControlMode mode, const FileState& state);
    bool isUnsaved (ControlMode mode) const;

    // The window title for the current mode: its file's name and " *" when the map
    // differs from that file (or, without a file, from the defaults), then " - " and the
    // application's own title; the plain title when there is no file and no change.
    juce::String titleFor (const juce::String& applicationTitle) const;

    // What the unit on a port last received in this run.
    void noteSent (const juce::String& port, const juce::MemoryBlock& bytes);
    bool needsSend (const juce::String& port, const juce::MemoryBlock& bytes) const;

    // Changes whenever something the marks or the kept state depend on may have changed.
    juce::uint64 getChangeStamp() const;

    // An edit that may have changed only what a map's slots send (a jog page direction
    // given the note its number already names changes no attribute of the map).
    void noteMapsEdited() { ++treeChanges; }

private:
    ZantorPlus& store;
    juce::ValueTree modes;
    std::array<juce::uint64, numControlModes> defaults {};
    std::array<juce::File, numControlModes> files;
    std::array<juce::uint64, numControlModes> saved {};
    std::array<bool, numControlModes> hasSaved {};
    juce::Array<juce::File> recentFiles;
    std::map<juce::String, juce::MemoryBlock> sent;

    juce::uint64 treeChanges = 0, fileChanges = 0, sendChanges = 0;
    juce::uint64 writtenStamp = 0, seenStamp = 0;
    juce::uint32 firstPending = 0, lastChange = 0;
    bool failing = false;
    juce::String pendingNote;

    juce::uint64 stateStamp() const;
    KeptState::Contents collect() const;
    void note (const juce::String& text);

    // The file handling: the folder made the user's alone (what was put right is added to
    // said), whatever is at the file's name that is no file of the user's own moved aside
    // by a rename, and the new state put in place of the name.
    juce::Result prepareFolder (juce::StringArray& said);
    KeptState::Read readKeptFile (const juce::File& file);
    juce::Result moveAside (const juce::File& file, juce::File& aside);
    juce::Result writeKeptFile (const juce::File& file, const juce::String& text, juce::StringArray& said);
    void timerCallback() override;

    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override { ++treeChanges; }
    void valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&) override             { ++treeChanges; }
    void valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int) override      { ++treeChanges; }
    void valueTreeChildOrderChanged (juce::ValueTree&, int, int) override              { ++treeChanges; }

    JUCE_DECLARE_NON_COPYABLE (StateKeeper)
};
