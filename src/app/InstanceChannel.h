#pragma once

// One editor per user, and the hand-over of a second start's command line to it.
//
// On macOS the toolkit detects a second instance and forwards its command line. On Linux
// and the BSDs it does neither safely, and on Windows it forwards the command line as it
// was typed (a relative path then means a file in the running editor's folder) and locks
// the whole machine, so this channel does both there.
//
// Windows (InstanceChannel_windows.cpp): the lock is a named mutex in the session's own
// namespace, named after the folder below (so per user, and per test run); the hand-over
// is the toolkit's broadcast to the session's programs, marked with that name, of at most
// maxMessageBytes.
//
// Linux and the BSDs: everything lives in one folder private to the user:
// $XDG_RUNTIME_DIR/zantor-layra,
// else zantor-layra-<uid> in the temporary folder, created 0700 and used only when it
// belongs to the user and nobody else can enter it. When that folder cannot be used (in a
// shared temporary folder another user can make it first), the folder of the kept state,
// which is the user's own, takes its place, so one editor per user still holds. The lock is an advisory lock on a
// file in that folder (released by the system when the editor ends, however it ends);
// the hand-over is a Unix-domain socket beside it that accepts only its own user, reads
// at most maxMessageBytes, drops a client that is idle for idleTimeoutMs or has not sent
// its whole message within maxMessageTimeMs, and serves at most maxConnections clients
// at once (the others wait their turn in the socket's queue). A folder whose socket path
// is too long for a socket address is reached through /proc/self/fd.

#include <juce_events/juce_events.h>

#include <functional>
#include <memory>

class InstanceChannel
{
public:
    using Handler = std::function<void (const juce::String& commandLine)>;

    static constexpr int maxMessageBytes = 64 * 1024;
    static constexpr int idleTimeoutMs = 1000;
    static constexpr int maxMessageTimeMs = 2000;
    static constexpr int maxConnections = 8;

    // Whether the program must do this itself on this system (the toolkit does elsewhere).
    static bool isNeeded();

    // The user's private folder: LAYRA_RUNTIME_DIR when set (tests, several desktops),
    // else as described above (on Windows: zantor-layra in the user's local application
    // data, which names the lock and is not created).
    static juce::File defaultFolder();

    // The folders to try in turn: defaultFolder(), then the folder of the kept state (the
    // user's own, mode 700). On Windows only the first.
    static juce::Array<juce::File> defaultFolders();

    // Takes the lock in the first of the folders that can be used safely (creating it when
    // needed). When none can, the editor runs on its own (isFirstInstance() is true and
    // nothing is shared).
    explicit InstanceChannel (juce::Array<juce::File> folders = defaultFolders());
    explicit InstanceChannel (juce::File folder);
    ~InstanceChannel();

    // The folders passed over, each with why ("the folder ... belongs to another user").
    const juce::StringArray& getPassedOver() const noexcept { return passedOver; }

    // True when this process holds the lock (or runs on its own).
    bool isFirstInstance() const;

    // The first instance starts listening; the handler runs on the message thread.
    // listen() says why it cannot.
    bool startListening (Handler handler);
    juce::Result listen (Handler handler);
    bool isListening() const;

    // A second start hands its command line over; true once the running instance has
    // taken it. handOver() says why it could not.
    bool sendToRunningInstance (const juce::String& commandLine, int timeoutMs = defaultHandOverMs) const;
    juce::Result handOver (const juce::String& commandLine, int timeoutMs = defaultHandOverMs) const;

    // Long enough to wait for a place behind maxConnections slow clients.
    static constexpr int defaultHandOverMs = 5000;

    // What the channel uses, for tests.
    juce::File getFolder() const { return folder; }
   #if ! JUCE_WINDOWS
    juce::File getSocketFile() const;
    int getNumOpenConnections() const;
   #endif

    // Windows: the broadcast text that hands a command line to the editor holding the lock
    // named by this folder.
    static juce::String makeHandOverBroadcast (const juce::File& folder, const juce::String& commandLine);

private:
    // Each system's lock and listener, defined in its own file. No lock: the folder could
    // not be used and the editor runs on its own.
    struct Lock;
    struct Server;
    juce::File folder;
    juce::StringArray passedOver;
    std::unique_ptr<Lock> lock;
    std::unique_ptr<Server> server;

    bool isUsable() const;

    JUCE_DECLARE_NON_COPYABLE (InstanceChannel)
};
