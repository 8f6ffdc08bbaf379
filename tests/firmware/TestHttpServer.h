#pragma once

// A small HTTP server on 127.0.0.1 for the firmware tests: answers each request with
// what the test's route function returns.

#include <juce_core/juce_core.h>

#include "TestEnv.h"

#if JUCE_WINDOWS
 #include <winsock2.h>
#else
 #include <sys/socket.h>
 #include <unistd.h>
#endif

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

struct HttpResponse
{
    int status = 200;
    juce::MemoryBlock body;
    juce::String location;       // for redirects
    bool neverAnswer = false;    // accept the connection, then say nothing
    int chunkDelayMs = 0;        // send the body slowly, in 1 KiB chunks
    bool announceLength = true;  // a Content-Length header
    bool chunked = false;        // the body in chunked transfer encoding
    juce::int64 announcedLength = -1; // a Content-Length other than the body's
    int sendOnly = -1;           // body bytes sent before the connection ends
    bool resetAtEnd = false;     // end the connection with a reset instead of a close
    bool stallAtEnd = false;     // after sendOnly bytes, say nothing more (keep the connection)
    juce::String contentType;
    juce::StringArray firstHeaders; // header lines sent right after the status line
    int slowBytes = 0;           // with chunkDelayMs: this many bytes per pause instead of 1 KiB
    juce::String transferEncoding = "chunked"; // with chunked: the header's value ("gzip, chunked")
    int answerDelayMs = 0;       // silence before anything is sent
    int trickleHeadersMs = 0;    // after the first headers, one more header line every this many ms, without end
    juce::MemoryBlock raw;       // sent as it stands instead of an HTTP response, then the connection closes

    static HttpResponse text (const juce::String& s, int status = 200)
    {
        HttpResponse r;
        r.status = status;
        r.body.append (s.toRawUTF8(), s.getNumBytesAsUTF8());
        return r;
    }
};

class TestHttpServer
{
public:
    using Route = std::function<HttpResponse (const juce::String& path)>;

    explicit TestHttpServer (Route r) : route (std::move (r))
    {
        listener.createListener (0, "127.0.0.1");
        acceptor = std::thread ([this] { acceptLoop(); });
    }

    ~TestHttpServer()
    {
        stopping = true;
        listener.close();
        acceptor.join();

        for (auto& t : handlers)
            t.join();
    }

    int getPort() const { return listener.getBoundPort(); }
    juce::String getBaseAddress() const { return "http://127.0.0.1:" + juce::String (getPort()) + "/"; }

    juce::StringArray getRequests() const
    {
        std::lock_guard<std::mutex> l (requestsLock);
        return requests;
    }

private:
    void acceptLoop()
    {
        while (! stopping)
        {
            std::unique_ptr<juce::StreamingSocket> client (listener.waitForNextConnection());

            if (client == nullptr || stopping)
                break;

            handlers.emplace_back ([this, c = std::shared_ptr<juce::StreamingSocket> (client.release())] { handle (*c); });
        }
    }

    void handle (juce::StreamingSocket& socket)
    {
        juce::String header;
        char buffer[1024];

        while (! header.contains ("\r\n\r\n") && ! stopping)
        {
            if (socket.waitUntilReady (true, 100) <= 0)
                continue;

            const int n = socket.read (buffer, (int) sizeof (buffer), false);

            if (n <= 0)
                return;

            header += juce::String::fromUTF8 (buffer, n);
        }

        const auto path = header.upToFirstOccurrenceOf ("\r\n", false, false).fromFirstOccurrenceOf (" ", false, false)
                              .upToFirstOccurrenceOf (" ", false, false);

        {
            std::lock_guard<std::mutex> l (requestsLock);
            requests.add (path);
        }

        const auto response = route (path);

        if (response.neverAnswer)
        {
            while (! stopping)
                juce::Thread::sleep (20);
            return;
        }

        for (int waited = 0; waited < response.answerDelayMs && ! stopping; waited += 20)
            juce::Thread::sleep (20);

        if (! response.raw.isEmpty())
        {
            socket.write (response.raw.getData(), (int) response.raw.getSize());
            juce::Thread::sleep (20);
            return;
        }

        juce::String head;
        head << "HTTP/1.1 " << response.status << " " << (response.status < 300 ? "OK" : response.status < 400 ? "Found" : "Error") << "\r\n"
             ;

        for (auto& line : response.firstHeaders)
            head << line << "\r\n";

        head << "Server: test\r\n";

        if (response.trickleHeadersMs > 0)
        {
            socket.write (head.toRawUTF8(), (int) head.getNumBytesAsUTF8());

            for (int i = 0; ! stopping; ++i)
            {
                juce::Thread::sleep (response.trickleHeadersMs);
                const auto line = "X-Wait-" + juce::String (i) + ": a moment\r\n";

                if (socket.write (line.toRawUTF8(), (int) line.getNumBytesAsUTF8()) <= 0)
                    return;
            }

            return;
        }

        if (response.chunked)
            head << "Transfer-Encoding: " << response.transferEncoding << "\r\n";
        else if (response.announceLength)
            head << "Content-Length: " << (response.announcedLength >= 0 ? response.announcedLength : (juce::int64) response.body.getSize()) << "\r\n";

        head << "Connection: close\r\n";

        if (response.location.isNotEmpty())
            head << "Location: " << response.location << "\r\n";

        if (response.contentType.isNotEmpty())
            head << "Content-Type: " << response.contentType << "\r\n";

        head << "\r\n";
        socket.write (head.toRawUTF8(), (int) head.getNumBytesAsUTF8());

        auto* data = static_cast<const char*> (response.body.getData());
        const auto total = response.sendOnly >= 0 ? std::min<size_t> ((size_t) response.sendOnly, response.body.getSize())
                                                  : response.body.getSize();
        size_t sent = 0;

        while (sent < total && ! stopping)
        {
            const size_t slowChunk = response.slowBytes > 0 ? (size_t) response.slowBytes : 1024;
            const auto chunk = std::min<size_t> (response.chunkDelayMs > 0 ? slowChunk : total - sent, total - sent);

            if (response.chunked)
            {
                const auto size = juce::String::toHexString ((int) chunk) + "\r\n";
                socket.write (size.toRawUTF8(), size.length());
            }

            // The socket may take a large piece in parts.
            int refusals = 0;

            for (size_t done = 0; done < chunk && ! stopping;)
            {
                const auto n = socket.write (data + sent + done, (int) (chunk - done));

                // A full send buffer waits for the client to read (up to ten seconds, as a
                // client slowed down by a busy machine may take); a client that hung up
                // ends the reply.
                if (n < 0 && ++refusals <= 100 && socket.waitUntilReady (false, 100) >= 0)
                    continue;

                if (n <= 0)
                    return;

                done += (size_t) n;
            }

            if (response.chunked)
                socket.write ("\r\n", 2);

            sent += chunk;

            if (response.chunkDelayMs > 0)
                juce::Thread::sleep (response.chunkDelayMs);
        }

        if (response.stallAtEnd)
        {
            while (! stopping)
                juce::Thread::sleep (20);
            return;
        }

        if (response.chunked && response.sendOnly < 0)
            socket.write ("0\r\n\r\n", 5);

        if (response.resetAtEnd)
        {
            // SO_LINGER with a zero time: closing sends a reset.
            const auto fd = socket.getRawSocketHandle();
            struct linger l { 1, 0 };
           #if JUCE_WINDOWS
            // The toolkit closes a Windows socket without shutting it down first.
            setsockopt ((SOCKET) fd, SOL_SOCKET, SO_LINGER, (const char*) &l, sizeof (l));
            socket.close();
           #else
            // The descriptor is closed by putting a spare socket in its place (the
            // toolkit's own close would first shut the connection down cleanly).
            setsockopt (fd, SOL_SOCKET, SO_LINGER, &l, sizeof (l));
            const int spare = ::socket (AF_INET, SOCK_STREAM, 0);
            dup2 (spare, fd);
            ::close (spare);
           #endif
            return;
        }

        juce::Thread::sleep (20);
    }

    Route route;
    juce::StreamingSocket listener;
    std::thread acceptor;
    std::vector<std::thread> handlers;
    std::atomic<bool> stopping { false };
    mutable std::mutex requestsLock;
    juce::StringArray requests;
};

// Points the firmware server address at a test server for the life of a test.
struct ScopedFirmwareServer
{
    explicit ScopedFirmwareServer (const juce::String& address)
    {
        setTestEnv ("ORVEX_FIRMWARE_SERVER", address);
    }

    ~ScopedFirmwareServer() { unsetTestEnv ("ORVEX_FIRMWARE_SERVER"); }
};
