#pragma once

// A small HTTP server on 127.0.0.1 for the firmware tests: answers each request with
// what the test's route function returns.

#include <juce_core/juce_core.h>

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

        juce::String head;
        head << "HTTP/1.1 " << response.status << " " << (response.status < 300 ? "OK" : response.status < 400 ? "Found" : "Error") << "\r\n"
             << "Content-Length: " << (int) response.body.getSize() << "\r\n"
             << "Connection: close\r\n";

        if (response.location.isNotEmpty())
            head << "Location: " << response.location << "\r\n";

        head << "\r\n";
        socket.write (head.toRawUTF8(), (int) head.getNumBytesAsUTF8());

        auto* data = static_cast<const char*> (response.body.getData());
        size_t sent = 0;

        while (sent < response.body.getSize() && ! stopping)
        {
            const auto chunk = std::min<size_t> (response.chunkDelayMs > 0 ? 1024 : response.body.getSize() - sent,
                                                 response.body.getSize() - sent);
            socket.write (data + sent, (int) chunk);
            sent += chunk;

            if (response.chunkDelayMs > 0)
                juce::Thread::sleep (response.chunkDelayMs);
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
        setenv ("ORVEX_FIRMWARE_SERVER", address.toRawUTF8(), 1);
    }

    ~ScopedFirmwareServer() { unsetenv ("ORVEX_FIRMWARE_SERVER"); }
};
