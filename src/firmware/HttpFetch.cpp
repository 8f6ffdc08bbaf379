#include "HttpFetch.h"
#include "FirmwareServer.h"

#include <juce_events/juce_events.h>

#include <curl/curl.h>

#include <memory>
#include <mutex>
#include <thread>

namespace orvex
{
    namespace
    {
        bool isRedirectStatus (long status)
        {
            return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
        }

        void initialiseCurlOnce()
        {
            static std::once_flag once;
            std::call_once (once, [] { curl_global_init (CURL_GLOBAL_DEFAULT); });
        }

        std::mutex caLock;
        juce::File& extraCaFile()
        {
            static juce::File file;
            return file;
        }

        struct CurlUrl
        {
            CurlUrl() : url (curl_url()) {}
            ~CurlUrl() { curl_url_cleanup (url); }
            CURLU* url;
        };

        // The state of one hop, shared with curl's callbacks.
        struct Hop
        {
            CURL* curl = nullptr;
            const HttpRequest* request = nullptr;
            const std::atomic<bool>* cancel = nullptr;
            std::function<void()>* madeProgress = nullptr;
            juce::MemoryBlock body;
            bool chunked = false, tooLarge = false, statusIsAllThatIsWanted = false;
            curl_off_t lastNow = 0;

            static size_t onHeader (char* data, size_t size, size_t count, void* user)
            {
                auto& hop = *static_cast<Hop*> (user);
                const auto n = size * count;
                const auto line = juce::String::fromUTF8 (data, (int) juce::jmin (n, (size_t) 4096)).trim().toLowerCase();

                if (line.startsWith ("http/"))
                    hop.chunked = false; // a new response (after an interim one)
                else if (line.startsWith ("transfer-encoding:") && line.contains ("chunked"))
                    hop.chunked = true;

                return n;
            }

            static size_t onBody (char* data, size_t size, size_t count, void* user)
            {
                auto& hop = *static_cast<Hop*> (user);
                const auto n = size * count;
                long status = 0;
                curl_easy_getinfo (hop.curl, CURLINFO_RESPONSE_CODE, &status);

                if (isRedirectStatus (status))
                    return n; // a redirect's own page is not wanted

                if (! hop.request->readBody)
                {
                    hop.statusIsAllThatIsWanted = true;
                    return 0; // ends the transfer: the status is known
                }

                // Stops at the limit while receiving, whatever was announced: nothing past
                // it is kept (the count is of decoded bytes).
                if ((juce::int64) hop.body.getSize() + (juce::int64) n > hop.request->maxBytes)
                {
                    hop.tooLarge = true;
                    hop.body.reset();
                    return 0;
                }

                hop.body.append (data, n);
                return n;
            }

            static int onProgress (void* user, curl_off_t, curl_off_t now, curl_off_t, curl_off_t)
            {
                auto& hop = *static_cast<Hop*> (user);

                if (hop.cancel->load())
                    return 1;

                if (now != hop.lastNow)
                {
                    hop.lastNow = now;

                    if (*hop.madeProgress != nullptr)
                        (*hop.madeProgress)();
                }

                return 0;
            }
        };

        bool isPlainHttp (const juce::String& address)
        {
            return address.startsWithIgnoreCase ("http://");
        }

        // One GET of one address, without following a redirect.
        CURLcode performHop (CURL* curl, Hop& hop, const juce::String& address, const HttpRequest& request,
                             const std::atomic<bool>& cancel, juce::String& error)
        {
            curl_easy_reset (curl);
            char errorBuffer[CURL_ERROR_SIZE] = {};
            const auto url = escapeAddress (address);

            curl_easy_setopt (curl, CURLOPT_ERRORBUFFER, errorBuffer);
            curl_easy_setopt (curl, CURLOPT_URL, url.toRawUTF8());
            // Only the scheme this hop was checked for: HTTPS, or HTTP to a mirror on this machine.
            curl_easy_setopt (curl, CURLOPT_PROTOCOLS_STR, isPlainHttp (address) ? "http" : "https");
            curl_easy_setopt (curl, CURLOPT_REDIR_PROTOCOLS_STR, "https");
            curl_easy_setopt (curl, CURLOPT_FOLLOWLOCATION, 0L);
            curl_easy_setopt (curl, CURLOPT_HTTPGET, 1L);
            curl_easy_setopt (curl, CURLOPT_NOSIGNAL, 1L);
            curl_easy_setopt (curl, CURLOPT_SSL_VERIFYPEER, 1L);
            curl_easy_setopt (curl, CURLOPT_SSL_VERIFYHOST, 2L);
            // A mirror on this machine is reached directly, whatever proxy the environment names.
            curl_easy_setopt (curl, CURLOPT_NOPROXY, "localhost,127.0.0.1,::1");
            curl_easy_setopt (curl, CURLOPT_CONNECTTIMEOUT_MS, (long) juce::jmax (1, request.timeoutMs));

            if (request.totalTimeoutMs > 0)
                curl_easy_setopt (curl, CURLOPT_TIMEOUT_MS, (long) request.totalTimeoutMs);

            curl_easy_setopt (curl, CURLOPT_LOW_SPEED_LIMIT, (long) request.stallBytesPerSecond);
            curl_easy_setopt (curl, CURLOPT_LOW_SPEED_TIME, (long) request.stallSeconds);
            // Every encoding curl can decode; the body is counted and kept decoded.
            curl_easy_setopt (curl, CURLOPT_ACCEPT_ENCODING, "");

            if (request.readBody)
                curl_easy_setopt (curl, CURLOPT_MAXFILESIZE_LARGE, (curl_off_t) request.maxBytes);

            {
                const std::lock_guard<std::mutex> l (caLock);

                if (extraCaFile() != juce::File())
                    curl_easy_setopt (curl, CURLOPT_CAINFO, extraCaFile().getFullPathName().toRawUTF8());
            }

            curl_easy_setopt (curl, CURLOPT_HEADERFUNCTION, &Hop::onHeader);
            curl_easy_setopt (curl, CURLOPT_HEADERDATA, &hop);
            curl_easy_setopt (curl, CURLOPT_WRITEFUNCTION, &Hop::onBody);
            curl_easy_setopt (curl, CURLOPT_WRITEDATA, &hop);
            curl_easy_setopt (curl, CURLOPT_NOPROGRESS, 0L);
            curl_easy_setopt (curl, CURLOPT_XFERINFOFUNCTION, &Hop::onProgress);
            curl_easy_setopt (curl, CURLOPT_XFERINFODATA, &hop);

            // The multi interface, so that a cancel is seen within a poll's time and not
            // only at curl's next progress call.
            auto* multi = curl_multi_init();
            curl_multi_add_handle (multi, curl);
            CURLcode result = CURLE_OK;
            int running = 1;

            for (;;)
            {
                if (curl_multi_perform (multi, &running) != CURLM_OK)
                {
                    result = CURLE_FAILED_INIT;
                    break;
                }

                if (running == 0)
                {
                    int left = 0;

                    while (auto* message = curl_multi_info_read (multi, &left))
                        if (message->msg == CURLMSG_DONE)
                            result = message->data.result;

                    break;
                }

                if (cancel)
                {
                    result = CURLE_ABORTED_BY_CALLBACK;
                    break;
                }

                curl_multi_poll (multi, nullptr, 0, 100, nullptr);
            }

            curl_multi_remove_handle (multi, curl);
            curl_multi_cleanup (multi);

            error = errorBuffer[0] != 0 ? juce::String (errorBuffer) : juce::String (curl_easy_strerror (result));
            return result;
        }
    }

    juce::String escapeAddress (const juce::String& address)
    {
        juce::String escaped;
        const auto* utf8 = address.toRawUTF8();

        for (auto* p = reinterpret_cast<const unsigned char*> (utf8); *p != 0; ++p)
        {
            if (*p <= 0x20 || *p >= 0x7f || *p == '"' || *p == '<' || *p == '>' || *p == '\\' || *p == '^'
                || *p == '`' || *p == '{' || *p == '|' || *p == '}')
                escaped << '%' << juce::String::toHexString ((int) *p).paddedLeft ('0', 2).toUpperCase();
            else
                escaped << (char) *p;
        }

        return escaped;
    }

    juce::String resolveRedirect (const juce::String& from, const juce::String& location)
    {
        initialiseCurlOnce();
        CurlUrl url;

        if (url.url == nullptr
            || curl_url_set (url.url, CURLUPART_URL, escapeAddress (from).toRawUTF8(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK
            || curl_url_set (url.url, CURLUPART_URL, escapeAddress (location.trim()).toRawUTF8(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK)
            return {};

        char* text = nullptr;

        if (curl_url_get (url.url, CURLUPART_URL, &text, 0) != CURLUE_OK || text == nullptr)
            return {};

        juce::String resolved (text);
        curl_free (text);
        return resolved;
    }

    bool isAllowedRedirect (const juce::String& from, const juce::String& to)
    {
        if (from.startsWithIgnoreCase ("https://") && ! to.startsWithIgnoreCase ("https://"))
            return false;

        return isAllowedServerAddress (to);
    }

    void setExtraCertificateAuthorities (const juce::File& pemFile)
    {
        const std::lock_guard<std::mutex> l (caLock);
        extraCaFile() = pemFile;
    }

    HttpReply performHttpRequest (const HttpRequest& request, const std::atomic<bool>& cancel,
                                  std::function<void()> madeProgress)
    {
        initialiseCurlOnce();
        HttpReply reply;

        std::unique_ptr<CURL, void (*) (CURL*)> curl (curl_easy_init(), curl_easy_cleanup);

        if (curl == nullptr)
            return reply;

        auto address = request.address;

        for (int hop = 0;; ++hop)
        {
            if (cancel)
            {
                reply.outcome = HttpReply::Outcome::cancelled;
                return reply;
            }

            // The first address was checked by the caller; each further one here.
            if (! isAllowedServerAddress (address))
            {
                reply.outcome = HttpReply::Outcome::redirectRefused;
                return reply;
            }

            Hop state;
            state.curl = curl.get();
            state.request = &request;
            state.cancel = &cancel;
            state.madeProgress = &madeProgress;

            const auto result = performHop (curl.get(), state, address, request, cancel, reply.error);

            long status = 0;
            curl_easy_getinfo (curl.get(), CURLINFO_RESPONSE_CODE, &status);
            reply.status = (int) status;

            if (result == CURLE_ABORTED_BY_CALLBACK || cancel)
            {
                reply.outcome = HttpReply::Outcome::cancelled;
                return reply;
            }

            if (result == CURLE_FILESIZE_EXCEEDED || state.tooLarge)
            {
                reply.outcome = HttpReply::Outcome::tooLarge;
                return reply;
            }

            if (result != CURLE_OK && ! state.statusIsAllThatIsWanted)
            {
                // curl's account of the transfer: a body short of its length, a chunked
                // body without its end, a reset, a stall, an undecodable encoding.
                reply.outcome = status == 0 ? HttpReply::Outcome::noConnection : HttpReply::Outcome::cutShort;
                return reply;
            }

            if (isRedirectStatus (status))
            {
                char* next = nullptr;
                curl_easy_getinfo (curl.get(), CURLINFO_REDIRECT_URL, &next);

                if (next == nullptr)
                {
                    reply.outcome = HttpReply::Outcome::noConnection;
                    return reply;
                }

                if (hop >= request.maxRedirects)
                {
                    reply.outcome = HttpReply::Outcome::tooManyRedirects;
                    return reply;
                }

                const juce::String target (next);

                if (! isAllowedRedirect (address, target))
                {
                    reply.outcome = HttpReply::Outcome::redirectRefused;
                    return reply;
                }

                address = target;
                continue;
            }

            char* type = nullptr;
            curl_easy_getinfo (curl.get(), CURLINFO_CONTENT_TYPE, &type);
            reply.contentType = type != nullptr ? juce::String (type).trim().toLowerCase() : juce::String();

            curl_off_t length = -1;
            curl_easy_getinfo (curl.get(), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
            reply.framed = state.chunked || length >= 0;

            reply.body = std::move (state.body);
            reply.outcome = HttpReply::Outcome::complete;
            return reply;
        }
    }

    namespace
    {
        // A job on a thread of its own. The state is shared with that thread, so that a
        // job that has not ended a moment after its cancel (a name lookup that blocks) is
        // left to finish on its own while the caller goes on.
        struct JobState
        {
            std::function<void (const std::atomic<bool>&)> job;
            std::atomic<bool> cancelled { false }, done { false };
            std::atomic<juce::uint32> cancelledAt { 0 };
        };
    }

    bool runWhileAnswering (std::function<void (const std::atomic<bool>& cancel)> job, std::function<bool()> shouldStop)
    {
        auto state = std::make_shared<JobState>();
        state->job = std::move (job);
        std::thread worker ([state]
        {
            juce::Thread::setCurrentThreadName ("Firmware server request");
            state->job (state->cancelled);
            state->done = true;
        });

        auto* mm = juce::MessageManager::getInstanceWithoutCreating();
        const bool pumpMessages = mm != nullptr && mm->isThisTheMessageThread();

        while (! state->done)
        {
            if (! state->cancelled && shouldStop != nullptr && shouldStop())
            {
                state->cancelledAt = juce::Time::getMillisecondCounter();
                state->cancelled = true;
            }

            if (state->cancelled && (int) (juce::Time::getMillisecondCounter() - state->cancelledAt.load()) > 1000)
                break;

            if (pumpMessages)
                mm->runDispatchLoopUntil (20);
            else
                juce::Thread::sleep (5);
        }

        if (state->done)
            worker.join();
        else
            worker.detach();

        return ! state->cancelled;
    }

    HttpReply performHttpRequestResponsively (const HttpRequest& request, std::function<bool()> shouldStop)
    {
        auto reply = std::make_shared<HttpReply>();

        const bool finished = runWhileAnswering ([request, reply] (const std::atomic<bool>& cancel)
        {
            *reply = performHttpRequest (request, cancel);
        }, std::move (shouldStop));

        if (! finished)
        {
            HttpReply cancelled;
            cancelled.outcome = HttpReply::Outcome::cancelled;
            return cancelled;
        }

        return std::move (*reply);
    }
}
