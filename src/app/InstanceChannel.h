#pragma once

// One editor per user, and the hand-over of a second start's command line to it.
//
// The toolkit detects a second instance and forwards its command line on Windows and
// macOS; on Linux and the BSDs it does neither safely, so this channel does both there.
// Everything lives in one folder private to the user: $XDG_RUNTIME_DIR/zantor-layra,
// else zantor-layra-<uid> in the temporary folder, created 0700 and used only when it
// belongs to the user and nobody else can enter it. The lock is an advisory lock on a
// file in that folder (released by the system when the editor ends, however it ends);
// the hand-over is a Unix-domain socket beside it that accepts only its own user, reads
// at most maxMessageBytes, drops a client that is idle for idleTimeoutMs and keeps at
// most maxConnections clients at once.

#include <juce_events/juce_events.h>

#include <functional>
#include <memory>

class InstanceChannel
{
public:
    using Handler = std::function<void (const juce::String& commandLine)>;

    static constexpr int maxMessageBytes = 64 * 1024;
    static constexpr int idleTimeoutMs = 1000;
    static constexpr int maxConnections = 8;

    // Whether the program must do this itself on this system (the toolkit does elsewhere).
    static bool isNeeded();

    // The user's private folder: LAYRA_RUNTIME_DIR when set (tests, several desktops),
    // else as described above.
    static juce::File defaultFolder();

    // Takes the lock in the folder (creating the folder when needed). When the folder
    // cannot be used safely the editor runs on its own (isFirstInstance() is true and
    // nothing is shared).
    explicit InstanceChannel (juce::File folder = defaultFolder());
    ~InstanceChannel();

    // True when this process holds the lock (or runs on its own).
    bool isFirstInstance() const;

    // The first instance starts listening; the handler runs on the message thread.
    bool startListening (Handler handler);
    bool isListening() const;

    // A second start hands its command line over; true once the running instance has
    // taken it.
    bool sendToRunningInstance (const juce::String& commandLine, int timeoutMs = 3000) const;

    // What the channel uses, for tests.
    juce::File getFolder() const { return folder; }
    juce::File getSocketFile() const;
    int getNumOpenConnections() const;

private:
    struct Server;
    juce::File folder;
    int lockFd = -1;
    bool usable = false, first = true;
    std::unique_ptr<Server> server;

    JUCE_DECLARE_NON_COPYABLE (InstanceChannel)
};
