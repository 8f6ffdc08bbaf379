#pragma once

// Keeps the working state of one running editor (document/KeptState.h): restores it into
// the editing session at start, writes it a short time after each change (and at quit),
// and says when that fails.

#include "EditingSession.h"

#include <functional>

class StateKeeper : private juce::Timer
{
public:
    explicit StateKeeper (EditingSession& session);
    ~StateKeeper() override;

    // Reads the kept state into the session. A file that cannot be read or fails a check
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

private:
    EditingSession& session;

    juce::uint64 writtenStamp = 0, seenStamp = 0;
    juce::uint32 firstPending = 0, lastChange = 0;
    bool failing = false;
    juce::String pendingNote;

    void note (const juce::String& text);

    // The file handling: the folder made the user's alone (what was put right is added to
    // said), whatever is at the file's name that is no file of the user's own moved aside
    // by a rename, and the new state put in place of the name.
    juce::Result prepareFolder (juce::StringArray& said);
    KeptState::Read readKeptFile (const juce::File& file);
    juce::Result moveAside (const juce::File& file, juce::File& aside);
    juce::Result writeKeptFile (const juce::File& file, const juce::String& text, juce::StringArray& said);
    void timerCallback() override;

    JUCE_DECLARE_NON_COPYABLE (StateKeeper)
};
