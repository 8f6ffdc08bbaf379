#pragma once

// One HTTP GET of the firmware server, run on its own thread so that the window keeps
// painting and answering while it waits: bounded in time (connection and stall time-out),
// in size (checked against the announced length before reading and against what arrives
// while reading), with redirects followed one by one so that every hop is checked.

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>

namespace orvex
{
    struct HttpRequest
    {
        juce::String address;
        int timeoutMs = 10000;          // connecting, and the longest stall once connected
        juce::int64 maxBytes = 0;       // the largest body accepted
        bool readBody = true;           // false: the status is all that is wanted
        int maxRedirects = 5;
    };

    struct HttpReply
    {
        enum class Outcome
        {
            complete,          // the body arrived whole (or was not wanted)
            noConnection,      // no answer, or the connection failed before the status
            tooLarge,          // announced or received more than the request allows
            cutShort,          // the transfer ended with an error or short of its announced length
            redirectRefused,   // a redirect to an address the program does not go to
            tooManyRedirects,
            cancelled
        };

        Outcome outcome = Outcome::noConnection;
        int status = 0;
        juce::int64 announcedLength = -1;
        juce::String contentType;
        juce::MemoryBlock body;

        bool succeeded() const noexcept { return outcome == Outcome::complete && status >= 200 && status <= 299; }
    };

    // Whether a redirect may be followed: never from HTTPS to anything but HTTPS, and only to
    // an address the program would accept as its server address.
    bool isAllowedRedirect (const juce::String& from, const juce::String& to);

    // A Location header's target, absolute or relative to the address that sent it.
    juce::String resolveRedirect (const juce::String& from, const juce::String& location);

    // Runs the request on the calling thread. cancel, when set from another thread, ends it
    // as soon as the connection notices. madeProgress is called whenever the server
    // answered or sent part of the body.
    HttpReply performHttpRequest (const HttpRequest& request, const std::atomic<bool>& cancel,
                                  std::function<void (juce::WebInputStream*)> streamInUse = {},
                                  std::function<void()> madeProgress = {});

    // Runs the request on a thread of its own; on the message thread the message loop keeps
    // running meanwhile, and shouldStop (asked every slice) cancels it. A server that sends
    // nothing for longer than the request's time-out (and a second) ends it as well, on
    // every platform: not every network backend applies its time-out to a stalled body.
    HttpReply performHttpRequestResponsively (const HttpRequest& request, std::function<bool()> shouldStop = {});
}
