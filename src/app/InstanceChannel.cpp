/*
 * Lets the first editor on a private folder hold a lock and listen on a Unix socket there, while
 * later starts pass it their command line. Construction picks the folder and tries the lock; the
 * holder then listens, and the others hand over. A server thread polls, reads and answers clients,
 * then queues each finished message for the toolkit's message thread, where the handler runs. One
 * mutex guards the client list and that queue. A message is a greeting followed by the command
 * line, and it ends when the sender shuts down its write side.
 */
#include "InstanceChannel.h"

#if JUCE_LINUX || JUCE_BSD || JUCE_MAC

#include "document/KeptState.h"
#include "document/PrivateFolder.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <chrono>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/un.h>
#include <unistd.h>

namespace
{
    // Both ends rely on this prefix: handOver puts it before the command line, and readFrom does
    // not answer a message without it.
    const char* const greeting = "zantor-layra 1\n";
    const char* const lockName = "instance.lock";
    const char* const socketName = "instance.sock";

    using Clock = std::chrono::steady_clock;

    // The socket's address. A path longer than an address can hold (108 bytes on Linux)
    // is reached through the folder opened by this process: /proc/self/fd/N/instance.sock
    // names the same socket in the same private folder and always fits.
    struct SocketAddress
    {
        sockaddr_un address {};
        // Has to stay open while the address is in use, because the /proc path names this very
        // descriptor.
        int folderFd = -1;
        juce::String problem;

        explicit SocketAddress (const juce::File& socketFile)
        {
            address.sun_family = AF_UNIX;
            auto path = socketFile.getFullPathName();

            // The terminating zero needs a byte as well, hence >=: of 108 bytes a path may fill
            // 107.
            if (path.getNumBytesAsUTF8() >= sizeof (address.sun_path))
            {
               #if JUCE_LINUX
                folderFd = ::open (socketFile.getParentDirectory().getFullPathName().toRawUTF8(), O_PATH | O_DIRECTORY | O_CLOEXEC);

                if (folderFd >= 0)
                    path = "/proc/self/fd/" + juce::String (folderFd) + "/" + socketFile.getFileName();
               #endif
            }

            const auto length = (size_t) path.getNumBytesAsUTF8();

            // A path that is still too long here had no detour, or its folder could not be opened.
            if (length == 0 || length >= sizeof (address.sun_path))
            {
                problem = "the path of its socket is too long (" + juce::String ((int) socketFile.getFullPathName().getNumBytesAsUTF8())
                          + " bytes, at most " + juce::String ((int) sizeof (address.sun_path) - 1) + "): " + socketFile.getFullPathName();
                return;
            }

            // The address was zeroed at its declaration, so the bytes after the copied path
            // already terminate it.
            std::memcpy (address.sun_path, path.toRawUTF8(), length);
        }

        ~SocketAddress()
        {
            if (folderFd >= 0)
                ::close (folderFd);
        }

        bool isValid() const { return problem.isEmpty(); }
        sockaddr* get() { return reinterpret_cast<sockaddr*> (&address); }

        JUCE_DECLARE_NON_COPYABLE (SocketAddress)
    };

    // Asks the system, not the message, who is at the other end; a failed query counts as a
    // different user.
    bool peerIsOurUser (int fd)
    {
       #if JUCE_LINUX
        ucred credentials {};
        socklen_t size = sizeof (credentials);

        if (::getsockopt (fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0)
            return false;

        return credentials.uid == ::geteuid();
       #else
        uid_t uid = 0;
        gid_t gid = 0;
        return ::getpeereid (fd, &uid, &gid) == 0 && uid == ::geteuid();
       #endif
    }

    void setNonBlocking (int fd)
    {
        ::fcntl (fd, F_SETFL, ::fcntl (fd, F_GETFL) | O_NONBLOCK);
    }

    // Clamped at 0 because poll takes a negative timeout as no limit: a deadline that passed 5 ms
    // ago gives 0, and poll returns at once.
    int remainingMs (Clock::time_point deadline)
    {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds> (deadline - Clock::now()).count();
        return (int) juce::jlimit<long long> (0, 60000, left);
    }
}

//==============================================================================
// The advisory lock on the lock file (the system releases it with the process); held is
// false when another editor holds it.
struct InstanceChannel::Lock
{
    // Stays open even when held is false, since a channel counts as usable once the lock file
    // could be opened.
    int fd = -1;
    bool held = false;

    ~Lock()
    {
        if (fd >= 0)
            ::close (fd);
    }
};

// Owns the listening descriptor from construction on, and the descriptor of each client it
// accepts.
struct InstanceChannel::Server final : private juce::AsyncUpdater
{
    Server (Handler h, int listening) : handler (std::move (h)), listenFd (listening)
    {
        if (::pipe (wakePipe) == 0)
        {
            ::fcntl (wakePipe[0], F_SETFD, FD_CLOEXEC);
            ::fcntl (wakePipe[1], F_SETFD, FD_CLOEXEC);
            setNonBlocking (wakePipe[0]);
            thread = std::thread ([this] { run(); });
        }
    }

    ~Server() override
    {
        if (thread.joinable())
        {
            // One byte makes the pipe readable and wakes poll even when it waits without a limit,
            // so run returns. The descriptors are closed only after the join, because the thread
            // uses them until then.
            const char stop = 'q';
            [[maybe_unused]] auto written = ::write (wakePipe[1], &stop, 1);
            thread.join();
        }

        for (auto& c : clients)
            ::close (c.fd);

        for (int fd : { wakePipe[0], wakePipe[1], listenFd })
            if (fd >= 0)
                ::close (fd);

        // With the thread gone nothing can trigger a new update; this drops one still under way,
        // which would otherwise reach a destroyed object.
        cancelPendingUpdate();
    }

    int getNumClients() const
    {
        std::lock_guard<std::mutex> lock (mutex);
        return (int) clients.size();
    }

private:
    struct Client
    {
        // Set to -1 once readFrom has closed it; run erases the entry in the same pass.
        int fd;
        std::string received;
        Clock::time_point deadline;   // the next byte must come before this
        Clock::time_point end;        // and the whole message before this
    };

    // Each pass builds the poll list afresh, waits, accepts, reads and drops clients. A byte in
    // the wake pipe or a poll error other than an interruption ends the thread.
    void run()
    {
        for (;;)
        {
            // While all places are taken, new clients wait in the socket's queue and are
            // taken in turn as places become free.
            std::vector<pollfd> fds { { wakePipe[0], POLLIN, 0 }, { listenFd, 0, 0 } };
            // Without clients poll waits until something happens. Otherwise the nearest limit of
            // any client ends the wait: with 700 ms and 250 ms left it is 250.
            int timeout = -1;

            {
                // Held only while the list is built, not during poll, so the message thread never
                // has to wait for a client to speak.
                std::lock_guard<std::mutex> lock (mutex);

                if ((int) clients.size() < maxConnections)
                    fds[1].events = POLLIN;

                for (auto& c : clients)
                {
                    fds.push_back ({ c.fd, POLLIN, 0 });
                    const auto left = remainingMs (std::min (c.deadline, c.end));
                    timeout = timeout < 0 ? left : juce::jmin (timeout, left);
                }
            }

            // After an interruption the entries report no events, so the pass merely drops expired
            // clients and polls again.
            if (::poll (fds.data(), (nfds_t) fds.size(), timeout) < 0 && errno != EINTR)
                return;

            if (fds[0].revents != 0)
                return;

            // acceptClient locks the mutex itself, so it must run before the lock below; a
            // std::mutex cannot be locked twice by one thread.
            if ((fds[1].revents & POLLIN) != 0)
                acceptClient();

            std::lock_guard<std::mutex> lock (mutex);

            // Clients start at index 2, after the pipe and the listening socket. One accepted in
            // this pass has no entry yet and is read in the next. Any event counts, so a hang-up
            // or an error also reaches recv.
            for (size_t i = 2; i < fds.size(); ++i)
                if (fds[i].revents != 0)
                    readFrom (fds[i].fd);

            // Idle clients, and those done or refused, are dropped.
            const auto now = Clock::now();

            for (auto it = clients.begin(); it != clients.end();)
            {
                // Checked after reading, so bytes that have just arrived renew the deadline first.
                // The end is never moved, which cuts off a sender that keeps the connection alive
                // with single bytes.
                if (it->fd < 0 || now >= it->deadline || now >= it->end)
                {
                    if (it->fd >= 0)
                        ::close (it->fd);

                    it = clients.erase (it);
                }
                else
                {
                    ++it;
                }
            }
        }
    }

    void acceptClient()
    {
       #if JUCE_LINUX
        const int fd = ::accept4 (listenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
       #else
        const int fd = ::accept (listenFd, nullptr, nullptr);
        if (fd >= 0) { ::fcntl (fd, F_SETFD, FD_CLOEXEC); setNonBlocking (fd); }
       #endif

        // The client may have gone since poll reported it. As the listening socket does not block,
        // accept then fails instead of holding up the thread.
        if (fd < 0)
            return;

        std::lock_guard<std::mutex> lock (mutex);

        // run asks for new clients only while a place is free and takes one per pass, so the count
        // is a second guard here.
        if (! peerIsOurUser (fd) || (int) clients.size() >= maxConnections)
        {
            ::close (fd);
            return;
        }

        const auto now = Clock::now();
        clients.push_back ({ fd, {}, now + std::chrono::milliseconds (idleTimeoutMs), now + std::chrono::milliseconds (maxMessageTimeMs) });
    }

    // Called with the mutex held.
    void readFrom (int fd)
    {
        auto it = std::find_if (clients.begin(), clients.end(), [fd] (const Client& c) { return c.fd == fd; });

        if (it == clients.end())
            return;

        char buffer[4096];
        const auto n = ::recv (fd, buffer, sizeof (buffer), 0);

        if (n > 0)
        {
            // Checked before appending, so the stored text never exceeds the limit; exactly
            // maxMessageBytes still passes. handOver applies the same limit before it connects.
            if (it->received.size() + (size_t) n > (size_t) maxMessageBytes)
            {
                ::close (it->fd);   // too long for a command line: dropped unread
                it->fd = -1;
                return;
            }

            it->received.append (buffer, (size_t) n);
            it->deadline = Clock::now() + std::chrono::milliseconds (idleTimeoutMs);
            return;
        }

        // These errors only mean that nothing can be read now, so the client stays. A result of 0
        // means the sender has shut down its write side, which completes the message.
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
            return;

        // The sender has finished.
        const std::string header (greeting);

        // The answer goes first: a sender that has given up has closed its end and told its
        // user the hand-over failed (an editor stopped for a while reads the message only
        // once it runs again), so its command line is not carried out late.
        if (n == 0 && it->received.compare (0, header.size(), header) == 0
             && ::send (fd, "ok\n", 3, MSG_NOSIGNAL) == 3)
        {
            pending.push_back (juce::String::fromUTF8 (it->received.data() + header.size(),
                                                       (int) (it->received.size() - header.size())));
            // Several triggers may be merged into one call of handleAsyncUpdate, which is why
            // messages go into a queue and that call takes all of them.
            triggerAsyncUpdate();
        }

        ::close (it->fd);
        it->fd = -1;
    }

    void handleAsyncUpdate() override
    {
        std::deque<juce::String> messages;

        {
            // Swapped out under the lock and handled without it: a slow handler does not hold up
            // the server thread, and one that asks for the number of connections does not lock
            // itself out.
            std::lock_guard<std::mutex> lock (mutex);
            messages.swap (pending);
        }

        for (auto& m : messages)
            if (handler != nullptr)
                handler (m);
    }

    Handler handler;
    int listenFd = -1;
    int wakePipe[2] { -1, -1 };
    mutable std::mutex mutex;
    std::vector<Client> clients;
    std::deque<juce::String> pending;
    std::thread thread;
};

//==============================================================================
bool InstanceChannel::isNeeded()
{
   #if JUCE_LINUX || JUCE_BSD
    return true;
   #else
    return false;
   #endif
}

// An explicit folder wins, then an existing absolute runtime directory. The last resort may be
// shared by several users, so the user id goes into the name: user 1000 without TMPDIR gets
// /tmp/zantor-layra-1000.
juce::File InstanceChannel::defaultFolder()
{
    const auto own = juce::SystemStats::getEnvironmentVariable ("LAYRA_RUNTIME_DIR", {});

    if (own.isNotEmpty())
        return juce::File (own);

    const auto runtime = juce::SystemStats::getEnvironmentVariable ("XDG_RUNTIME_DIR", {});

    if (runtime.startsWithChar ('/') && juce::File (runtime).isDirectory())
        return juce::File (runtime).getChildFile ("zantor-layra");

    auto temp = juce::SystemStats::getEnvironmentVariable ("TMPDIR", {});

    if (! temp.startsWithChar ('/'))
        temp = "/tmp";

    return juce::File (temp).getChildFile ("zantor-layra-" + juce::String ((int) ::geteuid()));
}

// Two starts meet only when they settle on the same folder, so the order matters; the second is
// tried only if the first cannot be prepared or its lock file cannot be opened.
juce::Array<juce::File> InstanceChannel::defaultFolders()
{
    return { defaultFolder(), KeptState::getFolder() };
}

InstanceChannel::InstanceChannel (juce::File f) : InstanceChannel (juce::Array<juce::File> { f }) {}

InstanceChannel::InstanceChannel (juce::Array<juce::File> folders)
{
    for (const auto& candidate : folders)
    {
        // A folder only this user can enter: created 0700 when missing, passed over when it
        // is not a real folder or belongs to somebody else; a folder of ours with looser
        // rights is tightened.
        if (auto prepared = PrivateFolder::prepare (candidate); prepared.result.failed())
        {
            passedOver.add (prepared.result.getErrorMessage());
            continue;
        }

        const auto lockPath = candidate.getChildFile (lockName).getFullPathName();
        // O_NOFOLLOW makes the open fail if the lock's name is a symlink, and the folder is then
        // passed over.
        const int fd = ::open (lockPath.toRawUTF8(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY, S_IRUSR | S_IWUSR);

        if (fd < 0)
        {
            passedOver.add (lockPath + ": " + juce::String (std::strerror (errno)));
            continue;
        }

        folder = candidate;
        lock = std::make_unique<Lock>();
        lock->fd = fd;
        // LOCK_NB returns at once when another editor holds the lock. The search ends here even
        // then: moving on to the next folder would make this start a first instance there and miss
        // the running editor.
        lock->held = ::flock (fd, LOCK_EX | LOCK_NB) == 0;
        return;
    }

    // No folder worked and lock stays null; the first one is kept so that the error from listen
    // can name it.
    if (! folders.isEmpty())
        folder = folders.getFirst();
}

InstanceChannel::~InstanceChannel()
{
    if (server != nullptr)
    {
        // The socket file goes while the lock is still held. In the reverse order a new editor
        // could take the lock and bind its own socket, which this deletion would then remove.
        server.reset();
        getSocketFile().deleteFile();
    }

    lock = nullptr;
}

bool InstanceChannel::isUsable() const          { return lock != nullptr; }
// Without a lock no other editor can be found, so this start counts as the first; listen and
// handOver therefore ask isUsable as well.
bool InstanceChannel::isFirstInstance() const   { return lock == nullptr || lock->held; }
bool InstanceChannel::isListening() const       { return server != nullptr; }
juce::File InstanceChannel::getSocketFile() const { return folder.getChildFile (socketName); }
int InstanceChannel::getNumOpenConnections() const { return server != nullptr ? server->getNumClients() : 0; }

bool InstanceChannel::startListening (Handler handler)
{
    return listen (std::move (handler)).wasOk();
}

juce::Result InstanceChannel::listen (Handler handler)
{
    if (! isUsable())
        return juce::Result::fail ("the folder " + folder.getFullPathName() + " cannot be used safely");
    if (! isFirstInstance() || server != nullptr)
        return juce::Result::fail ("another editor listens");

    SocketAddress address (getSocketFile());

    if (! address.isValid())
        return juce::Result::fail (address.problem);

    const int fd = ::socket (AF_UNIX, SOCK_STREAM, 0);

    if (fd < 0)
        return juce::Result::fail (std::strerror (errno));

    ::fcntl (fd, F_SETFD, FD_CLOEXEC);
    setNonBlocking (fd);

    // We hold the lock, so a socket file left there belongs to an editor that has ended.
    ::unlink (address.address.sun_path);

    // The rights are narrowed between bind and listen, because nobody can connect before listen.
    if (::bind (fd, address.get(), sizeof (address.address)) != 0
        || ::chmod (address.address.sun_path, S_IRUSR | S_IWUSR) != 0
        || ::listen (fd, 16) != 0)
    {
        // Saved first, since close may change errno.
        const auto error = errno;
        ::close (fd);
        return juce::Result::fail (getSocketFile().getFullPathName() + ": " + juce::String (std::strerror (error)));
    }

    // From here the Server owns the descriptor. A bound socket no longer needs the address, so its
    // folder descriptor may close on return.
    server = std::make_unique<Server> (std::move (handler), fd);
    return juce::Result::ok();
}

bool InstanceChannel::sendToRunningInstance (const juce::String& commandLine, int timeoutMs) const
{
    return handOver (commandLine, timeoutMs).wasOk();
}

// Connecting is retried until the deadline, but the message is sent over one connection only. A
// failure after that is returned, since the editor may already have queued the command line and a
// second try could carry it out twice.
juce::Result InstanceChannel::handOver (const juce::String& commandLine, int timeoutMs) const
{
    if (! isUsable() || isFirstInstance())
        return juce::Result::fail ("no editor runs");

    SocketAddress address (getSocketFile());

    if (! address.isValid())
        return juce::Result::fail ("the running editor cannot be reached: " + address.problem);

    const std::string message = std::string (greeting) + commandLine.toStdString();

    // The greeting's 15 bytes count towards the limit, as they do on the receiving side.
    if ((int) message.size() > maxMessageBytes)
        return juce::Result::fail ("the command line is too long (" + juce::String ((int) message.size())
                                   + " bytes, at most " + juce::String (maxMessageBytes) + ")");

    const auto deadline = Clock::now() + std::chrono::milliseconds (timeoutMs);
    juce::String lastProblem = "it does not listen";

    // The running editor may still be starting: its socket appears a moment after its lock.
    for (;;)
    {
        // The state of a socket after a failed connect is unspecified in POSIX, so each try makes
        // a new one.
        const int fd = ::socket (AF_UNIX, SOCK_STREAM, 0);

        if (fd < 0)
            return juce::Result::fail (std::strerror (errno));

        ::fcntl (fd, F_SETFD, FD_CLOEXEC);

        // A connection waits in the editor's queue while other clients are served; it
        // never waits longer than the time we have.
        const auto waitMs = juce::jmax (100, remainingMs (deadline));
        // 1250 ms becomes 1 s and 250000 us. The floor of 100 ms matters, because a zero here
        // would mean no limit; the call may therefore last slightly longer than timeoutMs.
        timeval limit { waitMs / 1000, (waitMs % 1000) * 1000 };
        ::setsockopt (fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof (limit));

        if (::connect (fd, address.get(), sizeof (address.address)) == 0)
        {
            size_t sent = 0;

            // send may take only part of the message. After an error or a timeout sent stays
            // short, which selects the message about a closed connection below.
            while (sent < message.size())
            {
                const auto n = ::send (fd, message.data() + sent, message.size() - sent, MSG_NOSIGNAL);

                if (n <= 0)
                    break;

                sent += (size_t) n;
            }

            ::shutdown (fd, SHUT_WR);

            char reply[4] = {};
            pollfd p { fd, POLLIN, 0 };
            // poll also reports a connection closed without a reply. recv then returns 0, and the
            // result reads as refused, not as unanswered.
            const bool answered = sent == message.size() && ::poll (&p, 1, juce::jmax (100, remainingMs (deadline))) == 1;
            const bool ok = answered && ::recv (fd, reply, 3, 0) == 3 && std::string (reply, 3) == "ok\n";
            ::close (fd);

            if (ok)
                return juce::Result::ok();

            return juce::Result::fail (sent != message.size() ? juce::String ("the running editor closed the connection")
                                       : answered ? juce::String ("the running editor refused the command line")
                                                  : "the running editor did not answer within " + juce::String (timeoutMs) + " ms");
        }

        // Read before close, which may change errno.
        lastProblem = std::strerror (errno);
        ::close (fd);

        // Tested after the attempt, so even a timeout of 0 tries to connect once.
        if (Clock::now() >= deadline)
            return juce::Result::fail ("no editor answered at " + getSocketFile().getFullPathName() + " (" + lastProblem + ")");

        std::this_thread::sleep_for (std::chrono::milliseconds (20));
    }
}

#endif
