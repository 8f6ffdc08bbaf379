#include <gtest/gtest.h>

#include "TestSupport.h"
#include "app/CommandLineFiles.h"
#include "app/InstanceChannel.h"
#include "document/KeptState.h"

#if JUCE_LINUX || JUCE_BSD

#include <atomic>
#include <map>
#include <chrono>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
    class InstanceChannelTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // The folders the tests point the channel at are the test's own: the other
            // tests of the run find the environment as it was.
            for (auto* name : environment)
                if (auto* v = ::getenv (name))
                    savedEnvironment[name] = v;

            root = juce::File::createTempFile ("instance");
            ASSERT_TRUE (root.createDirectory());
            folder = root.getChildFile ("runtime");
        }

        void TearDown() override
        {
            for (auto* name : environment)
            {
                if (const auto it = savedEnvironment.find (name); it != savedEnvironment.end())
                    ::setenv (name, it->second.c_str(), 1);
                else
                    ::unsetenv (name);
            }

            root.deleteRecursively();
        }

        static constexpr const char* environment[] = { "TMPDIR", "XDG_RUNTIME_DIR", "LAYRA_RUNTIME_DIR" };
        std::map<std::string, std::string> savedEnvironment;

        // Runs the message loop until the handler has been called or the time is up.
        static bool waitFor (const std::function<bool()>& condition, int ms = 3000)
        {
            const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) ms;

            while (! condition() && juce::Time::getMillisecondCounter() < end)
                juce::MessageManager::getInstance()->runDispatchLoopUntil (10);

            return condition();
        }

        static mode_t modeOf (const juce::File& f)
        {
            struct stat st {};
            ::lstat (f.getFullPathName().toRawUTF8(), &st);
            return st.st_mode & 07777;
        }

        // A raw client of the hand-over socket.
        static int connectRaw (const juce::File& socketFile)
        {
            sockaddr_un address {};
            address.sun_family = AF_UNIX;
            std::strcpy (address.sun_path, socketFile.getFullPathName().toRawUTF8());
            const int fd = ::socket (AF_UNIX, SOCK_STREAM, 0);

            if (::connect (fd, reinterpret_cast<sockaddr*> (&address), sizeof (address)) != 0)
            {
                ::close (fd);
                return -1;
            }

            return fd;
        }

        // Whether the server has closed the connection within the time (read gives 0 or an error).
        static bool closedByServer (int fd, int ms)
        {
            pollfd p { fd, POLLIN, 0 };

            if (::poll (&p, 1, ms) != 1)
                return false;

            char c;
            return ::recv (fd, &c, 1, MSG_DONTWAIT) <= 0;
        }

        juce::File root, folder;
    };
}

TEST_F (InstanceChannelTest, ASecondStartHandsItsCommandLineToTheFirst)
{
    InstanceChannel first (folder);
    ASSERT_TRUE (first.isFirstInstance());

    juce::StringArray received;
    ASSERT_TRUE (first.startListening ([&] (const juce::String& line) { received.add (line); }));

    // Everything lives in a folder only its user can enter; the socket is the user's alone.
    EXPECT_EQ (modeOf (folder), (mode_t) 0700);
    EXPECT_EQ (modeOf (first.getSocketFile()) & 0777, (mode_t) 0600);

    InstanceChannel second (folder);
    EXPECT_FALSE (second.isFirstInstance());
    EXPECT_FALSE (second.startListening ([] (const juce::String&) {}));

    const juce::String line = juce::String::fromUTF8 ("\"/home/ana/Mes mappings/été.layra\" --x");
    EXPECT_TRUE (second.sendToRunningInstance (line));
    ASSERT_TRUE (waitFor ([&] { return received.size() == 1; }));
    EXPECT_EQ (received[0], line);
}

TEST_F (InstanceChannelTest, TheLockEndsWithTheEditorAndAStaleSocketIsReplaced)
{
    {
        InstanceChannel first (folder);
        ASSERT_TRUE (first.startListening ([] (const juce::String&) {}));
    }

    // A socket file left behind (an editor that was killed) does not stop the next one.
    ASSERT_TRUE (folder.getChildFile ("instance.sock").create());

    InstanceChannel next (folder);
    ASSERT_TRUE (next.isFirstInstance());
    int calls = 0;
    ASSERT_TRUE (next.startListening ([&] (const juce::String&) { ++calls; }));

    InstanceChannel second (folder);
    EXPECT_TRUE (second.sendToRunningInstance ("again"));
    EXPECT_TRUE (waitFor ([&] { return calls == 1; }));
}

TEST_F (InstanceChannelTest, AnOversizedMessageIsDroppedUnreadAndTheChannelGoesOn)
{
    InstanceChannel first (folder);
    juce::StringArray received;
    ASSERT_TRUE (first.startListening ([&] (const juce::String& line) { received.add (line); }));

    const int fd = connectRaw (first.getSocketFile());
    ASSERT_GE (fd, 0);

    // A header that claims a huge length, then far more than a command line can be.
    std::string flood = "zantor-layra 1\n";
    flood.append (8 * 1024 * 1024, 'A');
    size_t sent = 0;

    // Were the server to wait for the whole message, this sender would block: give up then.
    timeval limit { 3, 0 };
    ::setsockopt (fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof (limit));

    while (sent < flood.size())
    {
        const auto n = ::send (fd, flood.data() + sent, flood.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) break;
        sent += (size_t) n;
    }

    EXPECT_LT (sent, flood.size()) << "the server went on reading past its limit";
    EXPECT_TRUE (closedByServer (fd, 2000));
    ::close (fd);

    InstanceChannel second (folder);
    EXPECT_TRUE (second.sendToRunningInstance ("after the flood"));
    ASSERT_TRUE (waitFor ([&] { return received.contains ("after the flood"); }));
    EXPECT_EQ (received.size(), 1);
}

// A second start that gave up waiting (the editor was stopped) has closed its end and told
// its user so; the editor, running again, finds the message but no one to answer.
TEST_F (InstanceChannelTest, AHandOverItsSenderGaveUpOnIsNotCarriedOutLate)
{
    InstanceChannel first (folder);
    juce::StringArray received;
    ASSERT_TRUE (first.startListening ([&] (const juce::String& line) { received.add (line); }));

    const std::string message = "zantor-layra 1\ngave up";
    const int gaveUp = connectRaw (first.getSocketFile());
    ASSERT_GE (gaveUp, 0);
    ASSERT_EQ (::send (gaveUp, message.data(), message.size(), MSG_NOSIGNAL), (ssize_t) message.size());
    ::close (gaveUp);

    InstanceChannel second (folder);
    EXPECT_TRUE (second.sendToRunningInstance ("still waiting"));
    ASSERT_TRUE (waitFor ([&] { return received.contains ("still waiting"); }));
    juce::MessageManager::getInstance()->runDispatchLoopUntil (200);
    EXPECT_EQ (received, juce::StringArray ("still waiting"));
}

TEST_F (InstanceChannelTest, SilentClientsAreDroppedAndTheirNumberIsBounded)
{
    InstanceChannel first (folder);
    juce::StringArray received;
    ASSERT_TRUE (first.startListening ([&] (const juce::String& line) { received.add (line); }));

    std::vector<int> silent;

    for (int i = 0; i < 3 * InstanceChannel::maxConnections; ++i)
        silent.push_back (connectRaw (first.getSocketFile()));

    std::this_thread::sleep_for (std::chrono::milliseconds (200));
    EXPECT_LE (first.getNumOpenConnections(), InstanceChannel::maxConnections);

    // Every one of them is closed within the idle time (those over the bound wait in the
    // socket's queue and are taken in turn).
    for (int fd : silent)
    {
        EXPECT_TRUE (closedByServer (fd, InstanceChannel::idleTimeoutMs + 1500));
        ::close (fd);
    }

    EXPECT_TRUE (waitFor ([&] { return first.getNumOpenConnections() == 0; }, 1000));

    InstanceChannel second (folder);
    EXPECT_TRUE (second.sendToRunningInstance ("still here"));
    EXPECT_TRUE (waitFor ([&] { return received.contains ("still here"); }));
}

// Clients that trickle a byte now and then (never idle long enough to be dropped) are
// dropped when their whole message takes too long, and a real hand-over waits its turn
// behind them instead of being turned away.
TEST_F (InstanceChannelTest, SlowClientsNeverKeepAHandOverOut)
{
    InstanceChannel first (folder);
    juce::StringArray received;
    ASSERT_TRUE (first.startListening ([&] (const juce::String& line) { received.add (line); }));

    std::atomic<bool> stop { false };
    std::atomic<int> dropped { 0 };
    std::vector<std::thread> tricklers;

    for (int i = 0; i < InstanceChannel::maxConnections; ++i)
        tricklers.emplace_back ([&]
        {
            while (! stop)
            {
                const int fd = connectRaw (first.getSocketFile());
                if (fd < 0)
                    return;

                // One byte every 0.9 s until the editor closes the connection; then again.
                while (! stop && ::send (fd, "z", 1, MSG_NOSIGNAL) == 1)
                    for (int t = 0; t < 90 && ! stop; ++t)
                        std::this_thread::sleep_for (std::chrono::milliseconds (10));

                if (! stop)
                    ++dropped;

                ::close (fd);
            }
        });

    std::this_thread::sleep_for (std::chrono::milliseconds (300));
    EXPECT_EQ (first.getNumOpenConnections(), InstanceChannel::maxConnections);

    InstanceChannel second (folder);
    const auto start = juce::Time::getMillisecondCounterHiRes();
    const auto handedOver = second.handOver ("mine.layra");
    const auto took = juce::Time::getMillisecondCounterHiRes() - start;
    EXPECT_TRUE (handedOver.wasOk()) << handedOver.getErrorMessage();
    EXPECT_LT (took, (double) InstanceChannel::maxMessageTimeMs + 1500);
    EXPECT_TRUE (waitFor ([&] { return received.contains ("mine.layra"); }));

    // The tricklers were dropped (each finds out at its next byte).
    EXPECT_TRUE (waitFor ([&] { return dropped.load() >= 1; }, 2000));

    stop = true;
    for (auto& t : tricklers)
        t.join();
}

// A runtime folder deeper than a socket address can name (108 bytes) still carries the
// hand-over; the socket stays in that folder.
TEST_F (InstanceChannelTest, ALongRuntimeFolderStillHandsOver)
{
    auto deep = root.getChildFile (juce::String::repeatedString ("d", 100)).getChildFile (juce::String::repeatedString ("e", 100));
    ASSERT_TRUE (deep.createDirectory());
    auto runtime = deep.getChildFile ("runtime");
    ASSERT_GT (runtime.getChildFile ("instance.sock").getFullPathName().getNumBytesAsUTF8(), sizeof (sockaddr_un::sun_path));

    InstanceChannel first (runtime);
    ASSERT_TRUE (first.isFirstInstance());
    juce::StringArray received;
    const auto listening = first.listen ([&] (const juce::String& line) { received.add (line); });
    ASSERT_TRUE (listening.wasOk()) << listening.getErrorMessage();

    struct stat st {};
    ASSERT_EQ (::lstat (first.getSocketFile().getFullPathName().toRawUTF8(), &st), 0);
    EXPECT_TRUE (S_ISSOCK (st.st_mode));
    EXPECT_EQ (st.st_mode & 0777, (mode_t) 0600);

    InstanceChannel second (runtime);
    EXPECT_FALSE (second.isFirstInstance());
    const auto handedOver = second.handOver ("deep.layra");
    EXPECT_TRUE (handedOver.wasOk()) << handedOver.getErrorMessage();
    EXPECT_TRUE (waitFor ([&] { return received.contains ("deep.layra"); }));
}

// A hand-over that cannot be made says why (the second start prints it and fails).
TEST_F (InstanceChannelTest, AFailedHandOverSaysWhy)
{
    InstanceChannel first (folder);
    ASSERT_TRUE (first.isFirstInstance());

    // The running editor holds the lock but does not listen (yet, or at all).
    InstanceChannel second (folder);
    const auto start = juce::Time::getMillisecondCounterHiRes();
    const auto notListening = second.handOver ("mine.layra", 300);
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - start, 2000.0);
    EXPECT_TRUE (notListening.failed());
    EXPECT_TRUE (notListening.getErrorMessage().startsWith ("no editor answered at " + first.getSocketFile().getFullPathName()))
        << notListening.getErrorMessage();

    ASSERT_TRUE (first.startListening ([] (const juce::String&) {}));
    const auto tooLong = second.handOver (juce::String::repeatedString ("x", InstanceChannel::maxMessageBytes));
    EXPECT_TRUE (tooLong.getErrorMessage().startsWith ("the command line is too long")) << tooLong.getErrorMessage();
    EXPECT_TRUE (second.handOver ("fine").wasOk());
}

TEST_F (InstanceChannelTest, AFolderThatIsNotSafelyOursIsNeverUsed)
{
    // Our own folder with loose rights is tightened.
    ASSERT_TRUE (folder.createDirectory());
    ::chmod (folder.getFullPathName().toRawUTF8(), 0777);
    {
        InstanceChannel channel (folder);
        EXPECT_TRUE (channel.startListening ([] (const juce::String&) {}));
        EXPECT_EQ (modeOf (folder), (mode_t) 0700);
    }

    // A symbolic link in its place: the editor runs on its own and shares nothing.
    auto elsewhere = root.getChildFile ("elsewhere");
    ASSERT_TRUE (elsewhere.createDirectory());
    auto link = root.getChildFile ("link");
    ASSERT_EQ (::symlink (elsewhere.getFullPathName().toRawUTF8(), link.getFullPathName().toRawUTF8()), 0);
    {
        InstanceChannel channel (link);
        EXPECT_TRUE (channel.isFirstInstance());
        EXPECT_FALSE (channel.startListening ([] (const juce::String&) {}));
        EXPECT_FALSE (channel.sendToRunningInstance ("x"));
    }
    EXPECT_FALSE (elsewhere.getChildFile ("instance.lock").exists());

    // A folder that belongs to another user (only root can make one here).
    if (::geteuid() == 0)
    {
        auto foreign = root.getChildFile ("foreign");
        ASSERT_TRUE (foreign.createDirectory());
        ASSERT_EQ (::chown (foreign.getFullPathName().toRawUTF8(), 65534, 65534), 0);
        InstanceChannel channel (foreign);
        EXPECT_TRUE (channel.isFirstInstance());
        EXPECT_FALSE (channel.startListening ([] (const juce::String&) {}));
        EXPECT_FALSE (foreign.getChildFile ("instance.lock").exists());
    }
}

TEST_F (InstanceChannelTest, TheDefaultFolderIsPerUser)
{
    const auto saved = [] (const char* n) { auto* v = ::getenv (n); return v != nullptr ? std::string (v) : std::string ("\x01"); };
    const auto runtimeDir = saved ("XDG_RUNTIME_DIR"), tmpDir = saved ("TMPDIR"), own = saved ("LAYRA_RUNTIME_DIR");
    const auto restore = [] (const char* n, const std::string& v) { if (v == "\x01") ::unsetenv (n); else ::setenv (n, v.c_str(), 1); };

    ::unsetenv ("LAYRA_RUNTIME_DIR");
    ::setenv ("XDG_RUNTIME_DIR", root.getFullPathName().toRawUTF8(), 1);
    EXPECT_EQ (InstanceChannel::defaultFolder(), root.getChildFile ("zantor-layra"));

    ::unsetenv ("XDG_RUNTIME_DIR");
    ::setenv ("TMPDIR", root.getFullPathName().toRawUTF8(), 1);
    EXPECT_EQ (InstanceChannel::defaultFolder(), root.getChildFile ("zantor-layra-" + juce::String ((int) ::geteuid())));

    ::setenv ("LAYRA_RUNTIME_DIR", folder.getFullPathName().toRawUTF8(), 1);
    EXPECT_EQ (InstanceChannel::defaultFolder(), folder);

    restore ("XDG_RUNTIME_DIR", runtimeDir);
    restore ("TMPDIR", tmpDir);
    restore ("LAYRA_RUNTIME_DIR", own);
}

TEST_F (InstanceChannelTest, AnotherUserStartsAnEditorOfItsOwn)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to act as a second user";

    // Both users' temporary folder is the same shared, sticky folder.
    ASSERT_EQ (::chmod (root.getFullPathName().toRawUTF8(), 01777), 0);
    ::unsetenv ("LAYRA_RUNTIME_DIR");
    ::unsetenv ("XDG_RUNTIME_DIR");
    ::setenv ("TMPDIR", root.getFullPathName().toRawUTF8(), 1);

    InstanceChannel mine;
    ASSERT_TRUE (mine.isFirstInstance());
    ASSERT_TRUE (mine.startListening ([] (const juce::String&) {}));

    const pid_t child = ::fork();
    ASSERT_GE (child, 0);

    if (child == 0)
    {
        // The other user: gets its own folder and lock, so it is a first start too.
        if (::setgid (65534) != 0 || ::setuid (65534) != 0)
            ::_exit (10);

        InstanceChannel theirs;
        const bool ownFolder = theirs.getFolder() != mine.getFolder();
        const bool first = theirs.isFirstInstance();
        const bool listening = theirs.startListening ([] (const juce::String&) {});
        ::_exit (ownFolder && first && listening ? 0 : 11);
    }

    int status = 0;
    ASSERT_EQ (::waitpid (child, &status, 0), child);
    ASSERT_TRUE (WIFEXITED (status));
    EXPECT_EQ (WEXITSTATUS (status), 0);

    // And the lock of ours was never touched: a second start of ours still finds us.
    InstanceChannel second;
    EXPECT_FALSE (second.isFirstInstance());
}

// In a shared temporary folder another user can make the editor's folder first (or a link
// there): it is passed over, the lock and the hand-over go to the folder of the kept state,
// which is the user's own, and a second start still finds the first editor (which says in
// its window where it keeps them).
TEST_F (InstanceChannelTest, AFolderSquattedByAnotherUserIsPassedOverAndOneEditorStillHolds)
{
    const auto saved = [] (const char* n) { auto* v = ::getenv (n); return v != nullptr ? std::string (v) : std::string ("\x01"); };
    const auto runtimeDir = saved ("XDG_RUNTIME_DIR"), tmpDir = saved ("TMPDIR"), own = saved ("LAYRA_RUNTIME_DIR");
    const auto restore = [] (const char* n, const std::string& v) { if (v == "\x01") ::unsetenv (n); else ::setenv (n, v.c_str(), 1); };
    const auto keptFolder = KeptState::getFolder();
    KeptState::setFolder (root.getChildFile ("state").getChildFile ("zantor-layra"));

    ASSERT_EQ (::chmod (root.getFullPathName().toRawUTF8(), 01777), 0);
    ::unsetenv ("LAYRA_RUNTIME_DIR");
    ::unsetenv ("XDG_RUNTIME_DIR");
    ::setenv ("TMPDIR", root.getFullPathName().toRawUTF8(), 1);
    const auto squatted = InstanceChannel::defaultFolder();
    ASSERT_TRUE (squatted.isAChildOf (root));

    struct Squat { const char* name; std::function<bool()> make; const char* why; };
    const Squat squats[] = {
        { "a link to a folder of another's", [&]
          {
              auto elsewhere = root.getChildFile ("theirs");
              return elsewhere.createDirectory().wasOk()
                     && ::symlink (elsewhere.getFullPathName().toRawUTF8(), squatted.getFullPathName().toRawUTF8()) == 0;
          }, "symbolic link" },
        { "a folder another user made first", [&]
          {
              // Made by that user, as it would be: only root can act as another user here.
              return ::geteuid() == 0 && squatted.createDirectory().wasOk()
                     && ::chown (squatted.getFullPathName().toRawUTF8(), 65534, 65534) == 0;
          }, "belongs to another user" },
    };

    int tried = 0;

    for (auto& squat : squats)
    {
        SCOPED_TRACE (squat.name);
        ::unlink (squatted.getFullPathName().toRawUTF8());
        ::rmdir (squatted.getFullPathName().toRawUTF8());

        if (! squat.make())
            continue;

        ++tried;
        juce::StringArray received;
        InstanceChannel first;
        ASSERT_TRUE (first.isFirstInstance());
        ASSERT_TRUE (first.startListening ([&] (const juce::String& line) { received.add (line); }));
        EXPECT_EQ (first.getFolder(), KeptState::getFolder());
        EXPECT_EQ (modeOf (first.getFolder()), (mode_t) 0700);
        ASSERT_EQ (first.getPassedOver().size(), 1);
        EXPECT_TRUE (first.getPassedOver()[0].contains (squat.why)) << first.getPassedOver()[0];
        EXPECT_FALSE (squatted.getChildFile ("instance.lock").exists());

        InstanceChannel second;
        EXPECT_FALSE (second.isFirstInstance());
        EXPECT_TRUE (second.sendToRunningInstance ("/maps/mine.layra"));
        ASSERT_TRUE (waitFor ([&] { return received.size() == 1; }));
        EXPECT_EQ (received[0], "/maps/mine.layra");
    }

    EXPECT_GE (tried, 1);
    ::unlink (squatted.getFullPathName().toRawUTF8());
    restore ("XDG_RUNTIME_DIR", runtimeDir);
    restore ("TMPDIR", tmpDir);
    restore ("LAYRA_RUNTIME_DIR", own);
    KeptState::setFolder (keptFolder);
}

#elif JUCE_WINDOWS

namespace
{
    // Runs the message loop until the condition holds or the time is up.
    bool waitFor (const std::function<bool()>& condition, int ms = 3000)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) ms;

        while (! condition() && juce::Time::getMillisecondCounter() < end)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (10);

        return condition();
    }
}

// The lock is named after the folder: one editor per folder, released with the channel.
// What the session's programs broadcast reaches the editor only when it is a hand-over
// for its own lock and within the size limit. (The broadcast itself goes to the other
// processes of the session; the end-to-end run under Wine covers it.)
TEST (InstanceChannelWindows, OneEditorPerLockAndOnlyItsOwnHandOversReachIt)
{
    const auto root = juce::File::createTempFile ("instance");
    ASSERT_TRUE (root.createDirectory());
    const auto folder = root.getChildFile ("runtime"), otherFolder = root.getChildFile ("other");

    juce::StringArray received;
    {
        InstanceChannel first (folder);
        ASSERT_TRUE (first.isFirstInstance());
        ASSERT_TRUE (first.startListening ([&] (const juce::String& line) { received.add (line); }));

        InstanceChannel second (folder);
        EXPECT_FALSE (second.isFirstInstance());
        EXPECT_FALSE (second.startListening ([] (const juce::String&) {}));

        InstanceChannel other (otherFolder);
        EXPECT_TRUE (other.isFirstInstance());

        auto* mm = juce::MessageManager::getInstance();
        const auto line = CommandLineFiles::encodeForHandOver ({ juce::String::fromUTF8 ("été.layra") },
                                                               juce::File ("C:\\Users\\ana\\Mes mappings"));
        mm->deliverBroadcastMessage ("another program/" + line);
        mm->deliverBroadcastMessage (InstanceChannel::makeHandOverBroadcast (otherFolder, "for the other lock"));
        mm->deliverBroadcastMessage (InstanceChannel::makeHandOverBroadcast (folder, juce::String::repeatedString ("x", InstanceChannel::maxMessageBytes)));
        mm->deliverBroadcastMessage (InstanceChannel::makeHandOverBroadcast (folder, line));

        ASSERT_TRUE (waitFor ([&] { return received.size() == 1; }));
        waitFor ([] { return false; }, 200);
        ASSERT_EQ (received.size(), 1);
        EXPECT_EQ (received[0], line);
        EXPECT_TRUE (second.sendToRunningInstance ("C:\\a.layra"));
    }

    InstanceChannel next (folder);
    EXPECT_TRUE (next.isFirstInstance());
    root.deleteRecursively();
}

#endif
