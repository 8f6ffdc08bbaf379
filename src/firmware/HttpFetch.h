#pragma once

// One HTTP GET of the firmware server through libcurl, bounded in time (a connection
// time-out, a least transfer speed for stalls, optionally a whole time), in size (the
// headers, the announced length and a running count of the decoded body), with compressed
// bodies decoded by the program itself (so that a stream cut short is told from a whole
// one), lengths that disagree refused, HTTPS certificates and host names checked, plain
// HTTP only to a peer on this machine (checked before connecting), and redirects followed
// one hop at a time so that every hop's address is checked before it is reached. Every
// failure carries its reason in the user's words.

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
            complete,          // the body arrived whole (or was not wanted)
            noConnection,      // no server could be reached at the address
            noAnswer,          // a server took the connection but sent nothing
            notHttp,           // what answered does not speak HTTP
            secureConnection,  // HTTPS failed: a certificate that does not hold, a failed handshake
            addressRefused,    // plain HTTP to a peer that is not this machine (refused before connecting)
            timedOut,          // the request's whole time bound passed
            stalled,           // slower than the least speed for the stall time
            headersTooLarge,   // a header line, or all of them, larger than the program reads
            conflictingLength, // lengths that disagree (two values, or a length beside chunking)
            unreadCoding,      // a coding the program does not decode
            damagedCoding,     // compressed data that does not decode
            tooLarge,          // announced or received more than the request allows
            cutShort,          // the transfer ended short of its length, its last chunk or its stream's end
            redirectRefused,   // a redirect to an address the program does not go to
            tooManyRedirects,
            cancelled
        };

        Outcome outcome = Outcome::noConnection;
        int status = 0;
        juce::String contentType;       // lower case, whole, as the last response named it
        int contentTypes = 0;           // how many Content-Type headers it sent
        bool framed = false;            // the body's end was announced (a length, chunking, HTTP/2's streams)
        bool streamEnded = false;       // the body was coded and every coded stream reached its own end
        juce::MemoryBlock body;         // decoded
        juce::String finalAddress;      // the address that answered, after any redirects
        juce::String problem;           // why it is not complete, in the user's words
        juce::String error;             // curl's words for a failure, for diagnostics

        bool succeeded() const noexcept { return outcome == Outcome::complete && status >= 200 && status <= 299; }

        // Why the request failed, in the user's words: problem, or the outcome's own text.
        juce::String describe() const;

        // Whether the body's end is known: announced, or the end of a whole coded stream. A
        // body without either ends with the connection, where a cut looks like the end.
        bool endIsKnown() const noexcept { return framed || streamEnded; }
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

    // The file name at the end of an address's path, decoded ("zantor_m+_v1.2.bin").
    juce::String fileNameOfAddress (const juce::String& address);

    // Certificate authorities trusted in addition to (on Linux: instead of) the system's,
    // for this process only; an empty file: the system's alone.
    void setExtraCertificateAuthorities (const juce::File& pemFile);

    // Fixed addresses for host names, as curl's RESOLVE option takes them
    // ("host:port:address"), for this process only: tests stand in for a name service with
    // them. Empty: the system's name service.
    void setResolvedAddresses (const juce::StringArray& entries);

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
