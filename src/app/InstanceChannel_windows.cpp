// Windows: one editor per user and session, and the hand-over of a second start's command
// line to it (see InstanceChannel.h).

#include "InstanceChannel.h"

#if JUCE_WINDOWS

#include <windows.h>

namespace
{
    // Marks a hand-over among everything the toolkit's programs broadcast in the session;
    // the lock's name follows it, then a line break and the command line.
    const char* const broadcastTag = "zantor-layra 1 ";

    // Names the lock after the folder: per user (the default folder is the user's own) and
    // per test run (LAYRA_RUNTIME_DIR), in the session's own namespace.
    juce::String lockNameFor (const juce::File& folder)
    {
        const auto path = folder.getFullPathName().toLowerCase();
        return "zantor-layra-" + juce::String::toHexString ((juce::int64) path.hashCode64())
             + "-" + juce::String::toHexString (path.length());
    }
}

// The named mutex; held is false when another editor created it first.
struct InstanceChannel::Lock
{
    HANDLE handle = nullptr;
    bool held = false;

    ~Lock()
    {
        if (handle != nullptr)
            ::CloseHandle (handle);
    }
};

struct InstanceChannel::Server : public juce::ActionListener
{
    Server (const juce::File& lockFolder, Handler h)
        : prefix (makeHandOverBroadcast (lockFolder, {})), handler (std::move (h))
    {
        juce::MessageManager::getInstance()->registerBroadcastListener (this);
    }

    ~Server() override
    {
        if (auto* mm = juce::MessageManager::getInstanceWithoutCreating())
            mm->deregisterBroadcastListener (this);
    }

    // Runs on the message thread. Everything else the session's programs broadcast, and a
    // hand-over past the size limit, is ignored.
    void actionListenerCallback (const juce::String& message) override
    {
        if (! message.startsWith (prefix) || message.getNumBytesAsUTF8() > (size_t) maxMessageBytes)
            return;

        if (handler)
            handler (message.substring (prefix.length()));
    }

    const juce::String prefix;
    Handler handler;
};

bool InstanceChannel::isNeeded() { return true; }

juce::File InstanceChannel::defaultFolder()
{
    const auto own = juce::SystemStats::getEnvironmentVariable ("LAYRA_RUNTIME_DIR", {});

    if (own.isNotEmpty())
        return juce::File (own);

    return juce::File::getSpecialLocation (juce::File::windowsLocalAppData).getChildFile ("zantor-layra");
}

juce::String InstanceChannel::makeHandOverBroadcast (const juce::File& lockFolder, const juce::String& commandLine)
{
    return broadcastTag + lockNameFor (lockFolder) + "\n" + commandLine;
}

juce::Array<juce::File> InstanceChannel::defaultFolders()
{
    // The mutex lives in the session's own namespace: no other user can take its name.
    return { defaultFolder() };
}

InstanceChannel::InstanceChannel (juce::Array<juce::File> folders)
    : InstanceChannel (folders.isEmpty() ? juce::File() : folders.getFirst())
{
}

InstanceChannel::InstanceChannel (juce::File f) : folder (std::move (f))
{
    if (folder.getFullPathName().isEmpty())
        return;

    // "Local\" is the session's namespace. The system releases the mutex with the process,
    // however it ends.
    const auto name = "Local\\" + lockNameFor (folder);
    auto handle = ::CreateMutexW (nullptr, FALSE, name.toWideCharPointer());

    if (handle == nullptr)
        return;

    lock = std::make_unique<Lock>();

    if (::GetLastError() == ERROR_ALREADY_EXISTS)
        ::CloseHandle (handle);
    else
        lock->handle = handle, lock->held = true;
}

InstanceChannel::~InstanceChannel()
{
    server = nullptr;
    lock = nullptr;
}

bool InstanceChannel::isUsable() const { return lock != nullptr; }
bool InstanceChannel::isFirstInstance() const { return lock == nullptr || lock->held; }

bool InstanceChannel::startListening (Handler handler)
{
    return listen (std::move (handler)).wasOk();
}

juce::Result InstanceChannel::listen (Handler handler)
{
    if (! isUsable() || ! isFirstInstance() || server != nullptr)
        return juce::Result::fail ("another editor listens");

    server = std::make_unique<Server> (folder, std::move (handler));
    return juce::Result::ok();
}

bool InstanceChannel::isListening() const { return server != nullptr; }

// The toolkit's broadcast waits until each program of the session has taken the message
// (up to its own limit); whether one of them was the running editor is not reported.
bool InstanceChannel::sendToRunningInstance (const juce::String& commandLine, int timeoutMs) const
{
    return handOver (commandLine, timeoutMs).wasOk();
}

juce::Result InstanceChannel::handOver (const juce::String& commandLine, int) const
{
    if (! isUsable() || isFirstInstance())
        return juce::Result::fail ("no editor runs");

    const auto message = makeHandOverBroadcast (folder, commandLine);

    if (message.getNumBytesAsUTF8() > (size_t) maxMessageBytes)
        return juce::Result::fail ("the command line is too long (" + juce::String ((int) message.getNumBytesAsUTF8())
                                   + " bytes, at most " + juce::String (maxMessageBytes) + ")");

    juce::MessageManager::broadcastMessage (message);
    return juce::Result::ok();
}

#endif
