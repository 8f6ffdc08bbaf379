#include "HttpFetch.h"
#include "FirmwareServer.h"

#include <juce_events/juce_events.h>

#include <memory>
#include <mutex>
#include <thread>

namespace orvex
{
    namespace
    {
        bool isRedirectStatus (int status)
        {
            return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
        }

        juce::String schemeAndAuthority (const juce::String& address)
        {
            const auto afterScheme = address.indexOf ("://");

            if (afterScheme < 0)
                return {};

            const auto pathStart = address.indexOfChar (afterScheme + 3, '/');
            return pathStart < 0 ? address : address.substring (0, pathStart);
        }
    }

    juce::String resolveRedirect (const juce::String& from, const juce::String& location)
    {
        const auto target = location.trim();

        if (target.contains ("://"))
            return target;

        if (target.startsWith ("//"))
            return from.upToFirstOccurrenceOf ("://", false, false) + ":" + target;

        const auto root = schemeAndAuthority (from);

        if (target.startsWithChar ('/'))
            return root + target;

        // Relative to the folder of the address that answered.
        auto path = from.substring (root.length()).upToFirstOccurrenceOf ("?", false, false);
        path = path.upToLastOccurrenceOf ("/", true, false);
        return root + (path.isEmpty() ? "/" : path) + target;
    }

    bool isAllowedRedirect (const juce::String& from, const juce::String& to)
    {
        if (from.startsWithIgnoreCase ("https://") && ! to.startsWithIgnoreCase ("https://"))
            return false;

        return isAllowedServerAddress (to);
    }

    HttpReply performHttpRequest (const HttpRequest& request, const std::atomic<bool>& cancel,
                                  std::function<void (juce::WebInputStream*)> streamInUse,
                                  std::function<void()> madeProgress)
    {
        const auto progress = [&madeProgress] { if (madeProgress != nullptr) madeProgress(); };

        HttpReply reply;
        auto address = request.address;

        for (int hop = 0;; ++hop)
        {
            if (cancel)
            {
                reply.outcome = HttpReply::Outcome::cancelled;
                return reply;
            }

            juce::WebInputStream stream (juce::URL (address), false);
            stream.withConnectionTimeout (request.timeoutMs).withNumRedirectsToFollow (0);

            if (streamInUse != nullptr)
                streamInUse (&stream);

            struct Release
            {
                std::function<void (juce::WebInputStream*)>& f;
                ~Release() { if (f != nullptr) f (nullptr); }
            } release { streamInUse };

            if (cancel)
            {
                reply.outcome = HttpReply::Outcome::cancelled;
                return reply;
            }

            if (! stream.connect (nullptr))
            {
                reply.outcome = cancel ? HttpReply::Outcome::cancelled : HttpReply::Outcome::noConnection;
                return reply;
            }

            progress();
            reply.status = stream.getStatusCode();
            const auto headers = stream.getResponseHeaders();

            if (isRedirectStatus (reply.status))
            {
                const auto location = headers["Location"];

                if (location.isEmpty())
                {
                    reply.outcome = HttpReply::Outcome::noConnection;
                    return reply;
                }

                if (hop >= request.maxRedirects)
                {
                    reply.outcome = HttpReply::Outcome::tooManyRedirects;
                    return reply;
                }

                const auto next = resolveRedirect (address, location);

                if (! isAllowedRedirect (address, next))
                {
                    reply.outcome = HttpReply::Outcome::redirectRefused;
                    return reply;
                }

                address = next;
                continue;
            }

            reply.contentType = headers["Content-Type"].trim().toLowerCase();
            reply.announcedLength = stream.getTotalLength();

            if (! request.readBody)
            {
                reply.outcome = HttpReply::Outcome::complete;
                return reply;
            }

            // Refused before a byte of the body is read.
            if (reply.announcedLength > request.maxBytes)
            {
                reply.outcome = HttpReply::Outcome::tooLarge;
                return reply;
            }

            char buffer[8192];

            for (;;)
            {
                if (cancel)
                {
                    reply.outcome = HttpReply::Outcome::cancelled;
                    return reply;
                }

                const auto n = stream.read (buffer, (int) sizeof (buffer));

                if (n < 0 || stream.isError())
                {
                    reply.outcome = cancel ? HttpReply::Outcome::cancelled : HttpReply::Outcome::cutShort;
                    return reply;
                }

                if (n == 0)
                {
                    if (stream.isExhausted())
                        break;

                    continue;
                }

                // Stops at the limit while receiving: nothing past it is kept.
                if ((juce::int64) reply.body.getSize() + n > request.maxBytes)
                {
                    reply.outcome = HttpReply::Outcome::tooLarge;
                    reply.body.reset();
                    return reply;
                }

                reply.body.append (buffer, (size_t) n);
                progress();
            }

            // A transfer that ended in an error (a reset connection, a chunked body without
            // its end) or short of what was announced is not the file.
            if (stream.isError() || (reply.announcedLength >= 0 && (juce::int64) reply.body.getSize() != reply.announcedLength))
            {
                reply.outcome = cancel ? HttpReply::Outcome::cancelled : HttpReply::Outcome::cutShort;
                return reply;
            }

            reply.outcome = HttpReply::Outcome::complete;
            return reply;
        }
    }

    namespace
    {
        // One request on a thread of its own. The state is shared with that thread: a
        // network backend that keeps blocking after the request was cancelled (Wine's
        // WinINet does, on a server that stays silent) is left to finish on its own
        // while the caller goes on.
        struct RequestState
        {
            explicit RequestState (HttpRequest r) : request (std::move (r)) {}

            void run()
            {
                lastProgress = juce::Time::getMillisecondCounter();
                reply = performHttpRequest (request, cancelled, [this] (juce::WebInputStream* s)
                {
                    const std::lock_guard<std::mutex> l (streamLock);
                    stream = s;

                    if (s != nullptr && cancelled)
                        s->cancel();
                },
                [this] { lastProgress = juce::Time::getMillisecondCounter(); });
                done = true;
            }

            void cancelNow()
            {
                if (! cancelled.exchange (true))
                    cancelledAt = juce::Time::getMillisecondCounter();

                const std::lock_guard<std::mutex> l (streamLock);

                if (stream != nullptr)
                    stream->cancel();
            }

            // Whether the server has sent nothing for longer than the request allows.
            bool hasStalled() const
            {
                const auto silentFor = juce::Time::getMillisecondCounter() - lastProgress.load();
                return lastProgress.load() != 0 && (int) silentFor > request.timeoutMs + 1000;
            }

            // Whether a cancelled request has had its time to end.
            bool outlivedItsCancel() const
            {
                return cancelled && (int) (juce::Time::getMillisecondCounter() - cancelledAt.load()) > 500;
            }

            const HttpRequest request;
            HttpReply reply;
            std::atomic<bool> cancelled { false }, done { false };
            std::atomic<juce::uint32> lastProgress { 0 }, cancelledAt { 0 };
            std::mutex streamLock;
            juce::WebInputStream* stream = nullptr;
        };
    }

    HttpReply performHttpRequestResponsively (const HttpRequest& request, std::function<bool()> shouldStop)
    {
        auto state = std::make_shared<RequestState> (request);
        std::thread worker ([state] { juce::Thread::setCurrentThreadName ("Firmware server request"); state->run(); });

        auto* mm = juce::MessageManager::getInstanceWithoutCreating();
        const bool pumpMessages = mm != nullptr && mm->isThisTheMessageThread();
        bool stopAsked = false, stalled = false;

        while (! state->done)
        {
            if (! stopAsked && shouldStop != nullptr && shouldStop())
            {
                stopAsked = true;
                state->cancelNow();
            }

            if (! stopAsked && ! stalled && state->hasStalled())
            {
                stalled = true;
                state->cancelNow();
            }

            if (state->outlivedItsCancel())
                break;

            if (pumpMessages)
                mm->runDispatchLoopUntil (20);
            else
                juce::Thread::sleep (5);
        }

        HttpReply reply;

        if (state->done)
        {
            worker.join();
            reply = std::move (state->reply);
        }
        else
        {
            worker.detach();
            reply.outcome = HttpReply::Outcome::cancelled;
        }

        if (stopAsked)
            reply.outcome = HttpReply::Outcome::cancelled;
        else if (stalled && reply.outcome == HttpReply::Outcome::cancelled)
            reply.outcome = reply.status == 0 ? HttpReply::Outcome::noConnection : HttpReply::Outcome::cutShort;

        return reply;
    }
}
