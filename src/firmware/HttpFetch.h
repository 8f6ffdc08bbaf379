#pragma once

// One HTTP GET of the firmware server through libcurl, bounded in time (a connection
// time-out, a least transfer speed for stalls, optionally a whole time), in size (the
// announced length and a running count of the decoded body), with compressed bodies
// decoded, HTTPS certificates and host names checked, and redirects followed one hop at a
// time so that every hop's address is checked before it is reached.

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>

namespace orvex
{
    struct HttpRequest
    {
        juce::String address;
        int timeoutMs = 10000;          // connecting
        int totalTimeoutMs = 0;         // the whole request, each hop (0: no bound)
        int stallBytesPerSecond = 100;  // a transfer slower than this ...
        int stallSeconds = 10;          // ... for this long has stalled
        juce::int64 maxBytes = 0;       // the largest (decoded) body accepted
        bool readBody = true;           // false: the status is all that is wanted
        int maxRedirects = 5;
    };

    struct HttpReply
    {
        enum class Outcome
        {
            complete,          // the body arrived whole by curl's account (or was not wanted)
            noConnection,      // no answer, or the connection failed before the status
            tooLarge,          // announced or received more than the request allows
            cutShort,          // the transfer ended with an error or short of its announced length
            redirectRefused,   // a redirect to an address the program does not go to
            tooManyRedirects,
            cancelled
        };

        Outcome outcome = Outcome::noConnection;
        int status = 0;
        juce::String contentType;       // lower case, whole, as the last response named it
        bool framed = false;            // the body's end was announced (a length or chunking)
        juce::MemoryBlock body;         // decoded
        juce::String error;             // curl's words for a failure, for diagnostics

        bool succeeded() const noexcept { return outcome == Outcome::complete && status >= 200 && status <= 299; }
    };

    // Whether a redirect may be followed: never from HTTPS to anything but HTTPS, and only to
    // an address the program would accept as its server address.
    bool isAllowedRedirect (const juce::String& from, const juce::String& to);

    // A Location header's target, absolute or relative to the address that sent it
    // (resolved by curl's own URL parser); empty when it is no URL.
    juce::String resolveRedirect (const juce::String& from, const juce::String& location);

    // An address with the characters a URL cannot carry as they are (blanks, controls,
    // anything past ASCII) percent-encoded; everything else left as it is.
    juce::String escapeAddress (const juce::String& address);

    // Certificate authorities trusted in addition to (on Linux: instead of) the system's,
    // for this process only; an empty file: the system's alone.
    void setExtraCertificateAuthorities (const juce::File& pemFile);

    // Runs the request on the calling thread. cancel, when set from another thread, ends it
    // within about a tenth of a second. madeProgress is called whenever part of the body
    // arrived.
    HttpReply performHttpRequest (const HttpRequest& request, const std::atomic<bool>& cancel,
                                  std::function<void()> madeProgress = {});

    // Runs job on a thread of its own; on the message thread the message loop keeps running
    // meanwhile, and shouldStop (asked every slice) sets the flag job is given. Returns
    // false when it was stopped.
    bool runWhileAnswering (std::function<void (const std::atomic<bool>& cancel)> job, std::function<bool()> shouldStop);

    // performHttpRequest on a thread of its own, as runWhileAnswering runs it.
    HttpReply performHttpRequestResponsively (const HttpRequest& request, std::function<bool()> shouldStop = {});
}
