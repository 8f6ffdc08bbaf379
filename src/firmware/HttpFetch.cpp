/*
 * Performs HTTP GETs with libcurl and follows redirects itself, so that each address is judged
 * before it is contacted. performHttpRequest loops over the hops: performHop sets up and drives
 * one transfer, while the callbacks of Hop check headers, decode the body and note why they ended
 * it. The loop then turns that note, curl's result and the status into an HttpReply.
 * runWhileAnswering puts a job on its own thread while the caller's message loop keeps running,
 * and performHttpRequestResponsively joins the two. The extra certificate file and the fixed name
 * resolutions are shared by all requests and guarded by settingsLock.
 */
#include "HttpFetch.h"
#include "BodyDecoding.h"
#include "FirmwareServer.h"

#include <juce_events/juce_events.h>

#include <curl/curl.h>

#if JUCE_WINDOWS
 #include <winsock2.h>
 #include <ws2tcpip.h>
#else
 #include <arpa/inet.h>
 #include <netinet/in.h>
 #include <sys/socket.h>
#endif

#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace orvex
{
    namespace
    {
        // All the headers of one response, and the longest line curl itself takes (100 KiB)
        // besides: a server that sends more is not one to take a file from.
        constexpr juce::int64 maxHeaderBytes = 64 * 1024;

        // Other 3xx codes, such as 300 and 304, are not followed and end as an ordinary answer
        // outside 2xx.
        bool isRedirectStatus (long status)
        {
            return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
        }

        // Requests may start on several threads at once. call_once lets one of them initialise
        // curl and makes the others wait until that is done.
        void initialiseCurlOnce()
        {
            static std::once_flag once;
            std::call_once (once, [] { curl_global_init (CURL_GLOBAL_DEFAULT); });
        }

        // Guards the two objects below. Their functions return references, so the lock must be
        // held for as long as the reference is used.
        std::mutex settingsLock;
        juce::File& extraCaFile()
        {
            static juce::File file;
            return file;
        }

        // Entries in the form CURLOPT_RESOLVE takes, host:port:address.
        juce::StringArray& resolvedAddresses()
        {
            static juce::StringArray entries;
            return entries;
        }

        // Frees the handle on all return paths. curl_url may give null, so users test url before
        // they work with it.
        struct CurlUrl
        {
            CurlUrl() : url (curl_url()) {}
            ~CurlUrl() { curl_url_cleanup (url); }
            CURLU* url;
        };

        // curl_slist_append copies the text, so a temporary string is enough. The list itself must
        // outlive the transfer that uses it.
        struct CurlList
        {
            ~CurlList() { curl_slist_free_all (list); }
            void add (const juce::String& s) { list = curl_slist_append (list, s.toRawUTF8()); }
            curl_slist* list = nullptr;
        };

        // The items of a header's comma-separated list, trimmed, empty ones left out.
        juce::StringArray listItems (const juce::String& value)
        {
            // A comma within double quotes does not split. "gzip, , br" gives "gzip" and "br".
            juce::StringArray items;
            items.addTokens (value, ",", "\"");
            items.trim();
            items.removeEmptyStrings();
            return items;
        }

        // INET6_ADDRSTRLEN has room for either family. An address of another family gives an empty
        // text.
        juce::String addressText (const curl_sockaddr& address)
        {
            char text[INET6_ADDRSTRLEN] = {};

            if (address.family == AF_INET)
                inet_ntop (AF_INET, &reinterpret_cast<const sockaddr_in*> (&address.addr)->sin_addr, text, sizeof (text));
            else if (address.family == AF_INET6)
                inet_ntop (AF_INET6, &reinterpret_cast<const sockaddr_in6*> (&address.addr)->sin6_addr, text, sizeof (text));

            return text;
        }

        // 127.0.0.0/8 and ::1 (also as ::ffff:127.x.x.x): this machine.
        bool isLoopbackPeer (const curl_sockaddr& address)
        {
            if (address.family == AF_INET)
            {
                // The address is stored in network order, so the first byte in memory is the first
                // number of the dotted form on all processors.
                const auto* a = reinterpret_cast<const juce::uint8*> (&reinterpret_cast<const sockaddr_in*> (&address.addr)->sin_addr);
                return a[0] == 127;
            }

            if (address.family == AF_INET6)
            {
                const auto* a = reinterpret_cast<const juce::uint8*> (&reinterpret_cast<const sockaddr_in6*> (&address.addr)->sin6_addr);
                static const juce::uint8 loopback[16] = { 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1 };
                static const juce::uint8 mapped[12] = { 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff };
                return memcmp (a, loopback, 16) == 0 || (memcmp (a, mapped, 12) == 0 && a[12] == 127);
            }

            // A family that is neither IPv4 nor IPv6 does not count as this machine.
            return false;
        }

        // The state of one hop, shared with curl's callbacks.
        struct Hop
        {
            // curl reports a callback's refusal only as a general write or connection error. The
            // real reason is kept here and read by performHttpRequest after the transfer.
            enum class Stop { none, headersTooLarge, conflictingLength, unreadCoding, damagedCoding, tooLarge, statusIsAllThatIsWanted, peerRefused };

            // These pointers are borrowed. performHttpRequest sets them before the transfer, and
            // what they point to outlives the hop.
            CURL* curl = nullptr;
            const HttpRequest* request = nullptr;
            const std::atomic<bool>* cancel = nullptr;
            std::function<void()>* madeProgress = nullptr;
            bool plainHttp = false;

            Stop stop = Stop::none;
            juce::String unreadCoding, refusedPeer;
            // How far the hop got. describeFailure picks its words by the first two; invalidLength
            // tells a length that is no number from lengths that disagree.
            bool connected = false, anyBytes = false, invalidLength = false;

            // The response being received (an interim or redirect response starts it anew).
            juce::int64 headerBytes = 0;
            bool headersEnded = false, chunked = false;
            juce::StringArray lengths, types, contentCodings, transferCodings;

            // Created with the first body bytes, so it stays null for a reply without a body.
            std::unique_ptr<BodyDecoder> decoder;
            bool bodyStarted = false;
            // Counts bytes as received, before decoding, while body holds the decoded ones. Each
            // has a limit of its own.
            juce::int64 rawBytes = 0;
            juce::MemoryBlock body;
            curl_off_t lastNow = 0;

            // 0 as long as no response has arrived.
            long status() const
            {
                long s = 0;
                curl_easy_getinfo (curl, CURLINFO_RESPONSE_CODE, &s);
                return s;
            }

            // The largest raw body accepted: a coded body may be a little larger than what it holds.
            juce::int64 rawLimit() const
            {
                // With maxBytes at 4194304 a plain body may have that many bytes and a coded one
                // 8454144. The decoded size is still held to maxBytes by the decoder's own limit.
                return contentCodings.isEmpty() && transferCodings.isEmpty() ? request->maxBytes : request->maxBytes * 2 + 65536;
            }

            // A callback that reports fewer bytes than it was given makes curl end the transfer
            // with an error. Setting stop first lets the caller tell this from a real failure.
            size_t stopWith (Stop why)
            {
                stop = why;
                return 0; // curl ends the transfer
            }

            // Only what belongs to one response is cleared. connected and anyBytes describe the
            // whole hop and stay.
            void startResponse()
            {
                headerBytes = 0;
                headersEnded = chunked = false;
                lengths.clear();
                types.clear();
                contentCodings.clear();
                transferCodings.clear();
            }

            // At the end of a response's headers: lengths that disagree (two values, a
            // value that is no number, a length beside chunking) are refused, as HTTP asks;
            // so is an announced length past the bound.
            bool headersHold()
            {
                juce::StringArray values;
                bool valid = true;

                for (auto& l : lengths)
                {
                    // One header may carry several values, so "5, 5" in one line counts like two
                    // lines of "5". An empty header gives no items and is invalid.
                    const auto items = listItems (l);
                    valid = valid && ! items.isEmpty();

                    // At most 15 digits, so that the value fits well within 64 bits when it is
                    // compared below.
                    for (auto& v : items)
                        valid = valid && v.length() <= 15 && v.containsOnly ("0123456789");

                    values.addArray (items);
                }

                // Repeats of the same length are harmless and collapse to one. The comparison is
                // by text, so "5" and "05" remain two values and are refused.
                values.removeDuplicates (false);

                if (! valid || values.size() > 1 || (chunked && ! values.isEmpty()))
                {
                    invalidLength = ! valid;
                    stopWith (Stop::conflictingLength);
                    return false;
                }

                const auto s = status();

                // Reached when all headers are in, so rawLimit already knows whether the body is
                // coded. Lengths of redirects and error pages are not held to the bound, because
                // their bodies are not kept.
                if (request->readBody && s >= 200 && s <= 299 && values.size() == 1 && values[0].getLargeIntValue() > rawLimit())
                {
                    stopWith (Stop::tooLarge);
                    return false;
                }

                return true;
            }

            // curl calls this once per complete header line, the status line and the blank closing
            // line included.
            static size_t onHeader (char* data, size_t size, size_t count, void* user)
            {
                auto& hop = *static_cast<Hop*> (user);
                const auto n = size * count;
                hop.anyBytes = true;

                // Byte by byte: a header's bytes are not known to be UTF-8, and the ones read
                // here (lengths, types, codings) are ASCII.
                std::string ascii;

                // Only the first 8192 bytes of a line are examined, but its full length counts
                // towards maxHeaderBytes. Bytes outside ASCII become "?".
                for (size_t i = 0; i < juce::jmin (n, (size_t) 8192); ++i)
                    ascii += (unsigned char) data[i] < 0x80 ? data[i] : '?';

                const auto line = juce::String (ascii).trim();

                // Must come before the count and the test for trailers: the status line resets
                // both, and so it already counts towards its own response.
                if (line.startsWithIgnoreCase ("http/"))
                    hop.startResponse(); // a new response (after an interim one or a redirect)
                else if (hop.headersEnded)
                    return n; // a trailer after a chunked body: nothing of the body's framing

                hop.headerBytes += (juce::int64) n;

                // Exactly 65536 bytes still pass.
                if (hop.headerBytes > maxHeaderBytes)
                    return hop.stopWith (Stop::headersTooLarge);

                // Trimming has removed the line end, so the blank line that closes the headers is
                // empty here.
                if (line.isEmpty())
                {
                    hop.headersEnded = true;
                    return hop.headersHold() ? n : 0;
                }

                const auto name = line.upToFirstOccurrenceOf (":", false, false).trim().toLowerCase();
                const auto value = line.fromFirstOccurrenceOf (":", false, false).trim();

                if (name == "content-length")
                    hop.lengths.add (value);
                else if (name == "content-type")
                    hop.types.add (value);
                else if (name == "content-encoding")
                    hop.contentCodings.addArray (listItems (value.toLowerCase()));
                else if (name == "transfer-encoding")
                {
                    // "chunked" is kept apart because curl removes the chunks itself. The other
                    // codings are left for the decoder.
                    for (auto& coding : listItems (value.toLowerCase()))
                    {
                        if (coding == "chunked")
                            hop.chunked = true;
                        else
                            hop.transferCodings.add (coding);
                    }
                }

                return n;
            }

            static size_t onBody (char* data, size_t size, size_t count, void* user)
            {
                auto& hop = *static_cast<Hop*> (user);
                const auto n = size * count;
                const auto s = hop.status();

                // Taking the bytes without storing them lets the transfer end normally, so that
                // performHttpRequest can go on to the redirect's target.
                if (isRedirectStatus (s))
                    return n; // a redirect's own page is not wanted

                // Only a 2xx body is wanted; for anything else the status is all there is to say.
                if (! hop.request->readBody || s < 200 || s > 299)
                    return hop.stopWith (Stop::statusIsAllThatIsWanted);

                // The decoder can be chosen only now, when the headers with their codings are
                // complete.
                if (! hop.bodyStarted)
                {
                    hop.bodyStarted = true;
                    auto codings = hop.contentCodings;
                    codings.addArray (hop.transferCodings); // applied after the content's own
                    hop.decoder = BodyDecoder::create (codings, hop.unreadCoding);

                    if (hop.decoder == nullptr)
                        return hop.stopWith (Stop::unreadCoding);
                }

                // Stops at the limits while receiving, whatever was announced: nothing past
                // them is kept.
                hop.rawBytes += (juce::int64) n;

                // Tested before decoding, so the block that crosses the limit is not decoded at
                // all. What was stored is dropped as well.
                if (hop.rawBytes > hop.rawLimit())
                {
                    hop.body.reset();
                    return hop.stopWith (Stop::tooLarge);
                }

                // Decoded bytes are appended to body under their own bound, because a small coded
                // body can unfold into a far larger one.
                switch (hop.decoder->write (data, n, hop.body, hop.request->maxBytes))
                {
                    case BodyDecoder::Result::ok:       return n;
                    case BodyDecoder::Result::damaged:  return hop.stopWith (Stop::damagedCoding);
                    case BodyDecoder::Result::tooLarge: hop.body.reset(); return hop.stopWith (Stop::tooLarge);
                }

                return 0;
            }

            // A result other than 0 makes curl return CURLE_ABORTED_BY_CALLBACK, the same code
            // performHop sets when it sees the cancel itself.
            static int onProgress (void* user, curl_off_t, curl_off_t now, curl_off_t, curl_off_t)
            {
                auto& hop = *static_cast<Hop*> (user);

                if (hop.cancel->load())
                    return 1;

                // curl also calls while nothing arrives. madeProgress is told only when the count
                // of received bytes has changed.
                if (now != hop.lastNow)
                {
                    hop.lastNow = now;

                    if (*hop.madeProgress != nullptr)
                        (*hop.madeProgress)();
                }

                return 0;
            }

            // Plain HTTP goes only to this machine: the address a name led to is checked
            // before a connection to it is tried, so nothing is sent anywhere else.
            static curl_socket_t onOpenSocket (void* user, curlsocktype, curl_sockaddr* address)
            {
                auto& hop = *static_cast<Hop*> (user);

                if (hop.plainHttp && ! isLoopbackPeer (*address))
                {
                    // Noted here because curl would otherwise report no more than a failed
                    // connection, and the user should learn which address was turned down.
                    hop.stop = Stop::peerRefused;
                    hop.refusedPeer = addressText (*address);
                    return CURL_SOCKET_BAD;
                }

               #if JUCE_LINUX
                // Close-on-exec keeps a program started meanwhile from inheriting the socket.
                return ::socket (address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
               #else
                return ::socket (address->family, address->socktype, address->protocol);
               #endif
            }

            // curl calls this when the connection is ready and the request is about to be sent. A
            // time-out before that point is thus told as a server that could not be reached.
            static int onConnected (void* user, char*, char*, int, int)
            {
                static_cast<Hop*> (user)->connected = true;
                return CURL_PREREQFUNC_OK;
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
            // One handle serves all hops, and an option set for one, such as the empty proxy for
            // plain HTTP, must not carry over to the next.
            curl_easy_reset (curl);
            char errorBuffer[CURL_ERROR_SIZE] = {};
            const auto url = escapeAddress (address);
            hop.plainHttp = isPlainHttp (address);

            curl_easy_setopt (curl, CURLOPT_ERRORBUFFER, errorBuffer);
            curl_easy_setopt (curl, CURLOPT_URL, url.toRawUTF8());
            // Only the scheme this hop was checked for: HTTPS, or HTTP to a mirror on this machine.
            curl_easy_setopt (curl, CURLOPT_PROTOCOLS_STR, hop.plainHttp ? "http" : "https");
            curl_easy_setopt (curl, CURLOPT_REDIR_PROTOCOLS_STR, "https");
            // A redirect comes back as an ordinary reply, and performHttpRequest checks its target
            // before going there.
            curl_easy_setopt (curl, CURLOPT_FOLLOWLOCATION, 0L);
            curl_easy_setopt (curl, CURLOPT_HTTPGET, 1L);
            // Transfers run on worker threads, where curl's time-outs must not rely on signals.
            curl_easy_setopt (curl, CURLOPT_NOSIGNAL, 1L);
            curl_easy_setopt (curl, CURLOPT_SSL_VERIFYPEER, 1L);
            // 2 asks that the certificate carries the host's name, on top of the chain that the
            // line above has checked.
            curl_easy_setopt (curl, CURLOPT_SSL_VERIFYHOST, 2L);

            // A mirror on this machine is reached directly, whatever proxy the environment names.
            if (hop.plainHttp)
                curl_easy_setopt (curl, CURLOPT_PROXY, "");

            curl_easy_setopt (curl, CURLOPT_NOPROXY, "localhost,127.0.0.1,::1");
            // At least 1, because curl reads 0 as its own long default.
            curl_easy_setopt (curl, CURLOPT_CONNECTTIMEOUT_MS, (long) juce::jmax (1, request.timeoutMs));

            // 0 or less sets no bound on the whole transfer; the stall limits below still apply.
            if (request.totalTimeoutMs > 0)
                curl_easy_setopt (curl, CURLOPT_TIMEOUT_MS, (long) request.totalTimeoutMs);

            // A transfer slower than this for stallSeconds on end is given up with
            // CURLE_OPERATION_TIMEDOUT, the same code as for the other time-outs. describeFailure
            // tells them apart.
            curl_easy_setopt (curl, CURLOPT_LOW_SPEED_LIMIT, (long) request.stallBytesPerSecond);
            curl_easy_setopt (curl, CURLOPT_LOW_SPEED_TIME, (long) request.stallSeconds);

            // The codings the program decodes are offered; the body arrives as the server
            // coded it and is decoded here, where the end of each stream is checked.
            curl_easy_setopt (curl, CURLOPT_ACCEPT_ENCODING, BodyDecoder::acceptedCodings().toRawUTF8());
            curl_easy_setopt (curl, CURLOPT_HTTP_CONTENT_DECODING, 0L);
            curl_easy_setopt (curl, CURLOPT_HTTP_TRANSFER_DECODING, 1L); // chunks only

            // curl keeps only the pointer to this list, so it is declared in the function's own
            // scope and lives until the transfer is over.
            CurlList resolved;
            {
                // Held only while the settings are copied, not during the transfer, so that a slow
                // server does not block the setters.
                const std::lock_guard<std::mutex> l (settingsLock);

                if (extraCaFile() != juce::File())
                    curl_easy_setopt (curl, CURLOPT_CAINFO, extraCaFile().getFullPathName().toRawUTF8());

                for (auto& entry : resolvedAddresses())
                    resolved.add (entry);
            }

            if (resolved.list != nullptr)
                curl_easy_setopt (curl, CURLOPT_RESOLVE, resolved.list);

            curl_easy_setopt (curl, CURLOPT_OPENSOCKETFUNCTION, &Hop::onOpenSocket);
            // All callbacks get the same Hop. It belongs to the caller and must stay in place
            // until the transfer has ended.
            curl_easy_setopt (curl, CURLOPT_OPENSOCKETDATA, &hop);
            curl_easy_setopt (curl, CURLOPT_PREREQFUNCTION, &Hop::onConnected);
            curl_easy_setopt (curl, CURLOPT_PREREQDATA, &hop);
            curl_easy_setopt (curl, CURLOPT_HEADERFUNCTION, &Hop::onHeader);
            curl_easy_setopt (curl, CURLOPT_HEADERDATA, &hop);
            curl_easy_setopt (curl, CURLOPT_WRITEFUNCTION, &Hop::onBody);
            curl_easy_setopt (curl, CURLOPT_WRITEDATA, &hop);
            // curl calls the progress function only when this is 0, and the cancel test inside it
            // depends on that.
            curl_easy_setopt (curl, CURLOPT_NOPROGRESS, 0L);
            curl_easy_setopt (curl, CURLOPT_XFERINFOFUNCTION, &Hop::onProgress);
            curl_easy_setopt (curl, CURLOPT_XFERINFODATA, &hop);

            // The multi interface, so that a cancel is seen within a poll's time and not
            // only at curl's next progress call.
            auto* multi = curl_multi_init();
            curl_multi_add_handle (multi, curl);
            CURLcode result = CURLE_OK;
            int running = 1;

            // Each round does what work is ready, then looks for the end, then for a cancel, and
            // at last waits. A finished transfer thus keeps its own result even if the cancel
            // comes at the same moment.
            for (;;)
            {
                if (curl_multi_perform (multi, &running) != CURLM_OK)
                {
                    // Trouble with the multi handle gives no code for the transfer, so a general
                    // one stands in for it.
                    result = CURLE_FAILED_INIT;
                    break;
                }

                if (running == 0)
                {
                    int left = 0;

                    // The transfer's own result comes only through these messages. With a single
                    // handle added there is one to find.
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

                // Wakes when a socket has something to do, or after 100 ms at the latest, which
                // bounds the delay before a cancel is seen.
                curl_multi_poll (multi, nullptr, 0, 100, nullptr);
            }

            // The handle is taken out before the multi handle goes. It stays usable, and
            // performHttpRequest still asks it for status, length and redirect.
            curl_multi_remove_handle (multi, curl);
            curl_multi_cleanup (multi);

            // The buffer holds the more precise text when curl wrote one; otherwise the general
            // words for the code are used.
            error = errorBuffer[0] != 0 ? juce::String (errorBuffer) : juce::String (curl_easy_strerror (result));
            return result;
        }

        // Gives back the whole address when no host can be read from it, so that the message still
        // names something.
        juce::String hostOf (const juce::String& address)
        {
            CurlUrl url;
            char* host = nullptr;

            if (url.url == nullptr || curl_url_set (url.url, CURLUPART_URL, escapeAddress (address).toRawUTF8(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK
                || curl_url_get (url.url, CURLUPART_HOST, &host, 0) != CURLUE_OK || host == nullptr)
                return address;

            juce::String text (host);
            curl_free (host);
            return text;
        }

        juce::String secondsText (int ms)
        {
            // Rounded to whole seconds: 4000 gives "4 seconds", 1499 gives "1 second".
            const auto s = juce::roundToInt (ms / 1000.0);
            return juce::String (s) + (s == 1 ? " second" : " seconds");
        }

        // What a hop that curl ended with an error says, in the user's words.
        void describeFailure (HttpReply& reply, CURLcode result, const Hop& hop, const HttpRequest& request)
        {
            using Outcome = HttpReply::Outcome;
            const auto set = [&reply] (Outcome o, const juce::String& why) { reply.outcome = o; reply.problem = why; };

            switch ((int) result) // only the codes that have words of their own
            {
                // The tests follow the course of a request, so the first that fits names the stage
                // it got stuck in: no connection, no full answer in the total time, not one byte,
                // unfinished headers, and last a slow body.
                case CURLE_OPERATION_TIMEDOUT:
                    // Whichever limit is shorter has run out first: with 10000 and 4000 ms the
                    // text says 4 seconds.
                    if (! hop.connected)
                        return set (Outcome::noConnection, "the server could not be reached (no connection within "
                                                             + secondsText (request.totalTimeoutMs > 0 ? juce::jmin (request.timeoutMs, request.totalTimeoutMs)
                                                                                                       : request.timeoutMs) + ")");
                    if (request.totalTimeoutMs > 0 && ! hop.headersEnded)
                        return set (Outcome::timedOut, "the server did not answer within " + secondsText (request.totalTimeoutMs));
                    if (! hop.anyBytes)
                        return set (Outcome::noAnswer, "the server took the connection but did not answer within "
                                                         + secondsText (request.stallSeconds * 1000));
                    if (! hop.headersEnded)
                        return set (Outcome::stalled, "the transfer stalled: the server's headers did not end within "
                                                        + secondsText (request.stallSeconds * 1000));
                    return set (Outcome::stalled, "the transfer stalled: less than " + juce::String (request.stallBytesPerSecond)
                                                    + " bytes a second for " + secondsText (request.stallSeconds * 1000));

                case CURLE_COULDNT_RESOLVE_HOST:
                case CURLE_COULDNT_RESOLVE_PROXY:
                case CURLE_COULDNT_CONNECT:
                    return set (Outcome::noConnection, "the server could not be reached");

                case CURLE_GOT_NOTHING:
                    return set (Outcome::noAnswer, "the server took the connection but closed it without answering");

                case CURLE_UNSUPPORTED_PROTOCOL:
                case CURLE_WEIRD_SERVER_REPLY:
                    return set (Outcome::notHttp, "what answered is not an HTTP server");

                case CURLE_OUT_OF_MEMORY:
                    // curl's own bound on one header line.
                    if (! hop.headersEnded)
                        return set (Outcome::headersTooLarge, "the server's headers are too large");
                    // After the headers the code has nothing to do with their size and gets the
                    // general ending below.
                    break;

                case CURLE_PEER_FAILED_VERIFICATION:
                    // reply.error was filled by performHop just before and holds curl's own
                    // explanation.
                    return set (Outcome::secureConnection, "the server's certificate could not be verified (" + reply.error + ")");

                case CURLE_SSL_CONNECT_ERROR:
                case CURLE_SSL_CERTPROBLEM:
                case CURLE_SSL_CIPHER:
                case CURLE_SSL_CACERT_BADFILE:
                case CURLE_SSL_ISSUER_ERROR:
                    return set (Outcome::secureConnection, "no secure connection to the server could be made (" + reply.error + ")");

                case CURLE_RECV_ERROR:
                case CURLE_SEND_ERROR:
                    if (! hop.anyBytes)
                        return set (Outcome::noAnswer, "the server took the connection but closed it without answering");
                    // Once something has arrived, a broken connection counts as a transfer cut
                    // short.
                    break;

                default:
                    break;
            }

            if (reply.status == 0 && ! hop.anyBytes)
                return set (Outcome::noConnection, "the server could not be reached");

            // A body short of its length, a chunked body without its end, a reset.
            set (Outcome::cutShort, {});
        }
    }

    //==============================================================================
    juce::String HttpReply::describe() const
    {
        // A text written for the case at hand, with its numbers or names, goes before the general
        // sentence for the outcome. describeFailure leaves it empty for cutShort, which then gets
        // its words from the switch.
        if (problem.isNotEmpty())
            return problem;

        switch (outcome)
        {
            // An empty text stands for success, so a complete reply outside 2xx has to say its
            // status here.
            case Outcome::complete:          return status >= 200 && status <= 299 ? juce::String() : "the server answered with status " + juce::String (status);
            case Outcome::noConnection:      return "the server could not be reached";
            case Outcome::noAnswer:          return "the server took the connection but did not answer";
            case Outcome::notHttp:           return "what answered is not an HTTP server";
            case Outcome::secureConnection:  return "no secure connection to the server could be made";
            case Outcome::addressRefused:    return "plain HTTP is used only with a server on this machine";
            case Outcome::timedOut:          return "the server did not answer in time";
            case Outcome::stalled:           return "the transfer stalled";
            case Outcome::headersTooLarge:   return "the server's headers are too large";
            case Outcome::conflictingLength: return "the server announced conflicting lengths for the file";
            case Outcome::unreadCoding:      return "the server compressed the file in a way the program does not read";
            case Outcome::damagedCoding:     return "the compressed data is damaged";
            case Outcome::tooLarge:          return "the server sent more than the program takes";
            case Outcome::cutShort:          return "the download was cut short";
            case Outcome::redirectRefused:   return "the server sent the download to an address the program does not go to";
            case Outcome::tooManyRedirects:  return "the server redirected the request too many times";
            case Outcome::cancelled:         return "the download was cancelled";
        }

        return {};
    }

    // Works on UTF-8 bytes, so one character may become several escapes: "é" is C3 A9 and turns
    // into "%C3%A9".
    juce::String escapeAddress (const juce::String& address)
    {
        juce::String escaped;
        const auto* utf8 = address.toRawUTF8();

        for (auto* p = reinterpret_cast<const unsigned char*> (utf8); *p != 0; ++p)
        {
            // "%" is not in the list, so escapes already present are kept and not escaped twice:
            // "a b%20c" becomes "a%20b%20c". Square brackets stay too, as an IPv6 host needs them.
            if (*p <= 0x20 || *p >= 0x7f || *p == '"' || *p == '<' || *p == '>' || *p == '\\' || *p == '^'
                || *p == '`' || *p == '{' || *p == '|' || *p == '}')
                escaped << '%' << juce::String::toHexString ((int) *p).paddedLeft ('0', 2).toUpperCase();
            else
                escaped << (char) *p;
        }

        return escaped;
    }

    // Setting a second URL on a handle that already has one makes curl resolve it against the
    // first: from "/a/b.xml", the location "c.bin" leads to "/a/c.bin". The result is empty if
    // either address cannot be read.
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

    // Reads only the path, so a query does not end up in the name: "/fw/a%20b.bin?x=1" gives "a
    // b.bin". A path that ends in "/" gives an empty name.
    juce::String fileNameOfAddress (const juce::String& address)
    {
        initialiseCurlOnce();
        CurlUrl url;
        char* path = nullptr;

        if (url.url == nullptr
            || curl_url_set (url.url, CURLUPART_URL, escapeAddress (address).toRawUTF8(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK
            || curl_url_get (url.url, CURLUPART_PATH, &path, CURLU_URLDECODE) != CURLUE_OK || path == nullptr)
            return {};

        // Cut after decoding, so a slash written as %2F separates as well: "/fw/a%2Fb.bin" gives
        // "b.bin".
        const auto name = juce::String::fromUTF8 (path).fromLastOccurrenceOf ("/", false, false);
        curl_free (path);
        return name;
    }

    // A request that began with HTTPS must stay there; plain HTTP is refused even when it leads to
    // this machine. From plain HTTP both HTTPS and a loopback address are open.
    bool isAllowedRedirect (const juce::String& from, const juce::String& to)
    {
        if (from.startsWithIgnoreCase ("https://") && ! to.startsWithIgnoreCase ("https://"))
            return false;

        return isAllowedServerAddress (to);
    }

    // Takes effect with the next hop that starts, as a running one has already copied its
    // settings. An empty File switches the extra authorities off again.
    void setExtraCertificateAuthorities (const juce::File& pemFile)
    {
        const std::lock_guard<std::mutex> l (settingsLock);
        extraCaFile() = pemFile;
    }

    void setResolvedAddresses (const juce::StringArray& entries)
    {
        const std::lock_guard<std::mutex> l (settingsLock);
        resolvedAddresses() = entries;
    }

    // Blocks until the request has ended, so a thread with a window goes through
    // performHttpRequestResponsively. Failures are told in the reply's outcome and problem.
    HttpReply performHttpRequest (const HttpRequest& request, const std::atomic<bool>& cancel,
                                  std::function<void()> madeProgress)
    {
        using Outcome = HttpReply::Outcome;
        initialiseCurlOnce();
        HttpReply reply;

        std::unique_ptr<CURL, void (*) (CURL*)> curl (curl_easy_init(), curl_easy_cleanup);

        if (curl == nullptr)
            return reply;

        auto address = request.address;

        // hop counts the redirects followed so far. Only a permitted redirect reaches the next
        // round; all else returns.
        for (int hop = 0;; ++hop)
        {
            // Starts afresh so that nothing of the redirect's own reply is left in the final one.
            // finalAddress ends up as the last address tried.
            reply = {};
            reply.finalAddress = address;

            if (cancel)
            {
                reply.outcome = Outcome::cancelled;
                return reply;
            }

            // The first address was checked by the caller; each further one here.
            if (! isAllowedServerAddress (address))
            {
                reply.outcome = hop == 0 ? Outcome::addressRefused : Outcome::redirectRefused;
                reply.problem = hop == 0 ? serverAddressProblem (address) : juce::String();
                return reply;
            }

            // A new state for each hop, so that stop, codings and body of one response cannot mix
            // with those of the next.
            Hop state;
            state.curl = curl.get();
            state.request = &request;
            state.cancel = &cancel;
            state.madeProgress = &madeProgress;

            const auto result = performHop (curl.get(), state, address, request, cancel, reply.error);
            // Read after the transfer and before the next hop resets the handle.
            reply.status = (int) state.status();

            // Comes before the stop reasons, so a request that was cancelled is reported as that,
            // whatever else went wrong meanwhile.
            if (result == CURLE_ABORTED_BY_CALLBACK || cancel)
            {
                reply.outcome = Outcome::cancelled;
                return reply;
            }

            switch (state.stop)
            {
                case Hop::Stop::none:
                // Here the transfer was ended on purpose once the status was known, so the reply
                // goes on as a complete one.
                case Hop::Stop::statusIsAllThatIsWanted:
                    break;

                case Hop::Stop::peerRefused:
                    reply.outcome = Outcome::addressRefused;
                    reply.problem = "plain HTTP is used only with a server on this machine, not with "
                                  + hostOf (address) + " (" + state.refusedPeer + ")";
                    return reply;

                case Hop::Stop::headersTooLarge:
                    reply.outcome = Outcome::headersTooLarge;
                    reply.problem = "the server's headers are too large";
                    return reply;

                case Hop::Stop::conflictingLength:
                    reply.outcome = Outcome::conflictingLength;
                    reply.problem = state.invalidLength ? "the server announced a length for the file that is not a number"
                                                        : "the server announced conflicting lengths for the file";
                    return reply;

                case Hop::Stop::unreadCoding:
                    reply.outcome = Outcome::unreadCoding;
                    reply.problem = "the server compressed the file in a way the program does not read (" + state.unreadCoding + ")";
                    return reply;

                case Hop::Stop::damagedCoding:
                    reply.outcome = Outcome::damagedCoding;
                    return reply;

                case Hop::Stop::tooLarge:
                    reply.outcome = Outcome::tooLarge;
                    return reply;
            }

            if (result == CURLE_FILESIZE_EXCEEDED)
            {
                reply.outcome = Outcome::tooLarge;
                return reply;
            }

            // Ending a transfer in onBody gives curl a write error. For statusIsAllThatIsWanted
            // that error is expected and is not taken for a failure.
            if (result != CURLE_OK && state.stop != Hop::Stop::statusIsAllThatIsWanted)
            {
                describeFailure (reply, result, state, request);
                return reply;
            }

            if (isRedirectStatus (reply.status))
            {
                char* next = nullptr;
                // The absolute address curl would have gone to had it been allowed to follow. The
                // text belongs to the handle, so it is copied into target before the next reset.
                curl_easy_getinfo (curl.get(), CURLINFO_REDIRECT_URL, &next);

                if (next == nullptr)
                {
                    reply.outcome = Outcome::cutShort;
                    reply.problem = "the server redirected the request without saying where to";
                    return reply;
                }

                // With maxRedirects at 5, the hops 0 to 4 may redirect and a redirect on hop 5 is
                // refused, which makes six requests at most.
                if (hop >= request.maxRedirects)
                {
                    reply.outcome = Outcome::tooManyRedirects;
                    reply.problem = "the server redirected the request more than " + juce::String (request.maxRedirects) + " times";
                    return reply;
                }

                const juce::String target (next);

                // Judged against the address of this hop and not the first one, so once the chain
                // has reached HTTPS it cannot fall back.
                if (! isAllowedRedirect (address, target))
                {
                    reply.outcome = Outcome::redirectRefused;
                    return reply;
                }

                address = target;
                continue;
            }

            reply.contentTypes = state.types.size();
            // With several Content-Type headers the last one is used; their number goes along in
            // contentTypes.
            reply.contentType = state.types.isEmpty() ? juce::String() : state.types[state.types.size() - 1].trim().toLowerCase();

            // A coded body is whole only when every coded stream reached its end.
            if (state.decoder != nullptr && ! state.decoder->isComplete() && state.stop == Hop::Stop::none)
            {
                reply.outcome = Outcome::cutShort;
                return reply;
            }

            // Stays at -1 when the server announced no length.
            curl_off_t length = -1;
            curl_easy_getinfo (curl.get(), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
            long version = 0;
            curl_easy_getinfo (curl.get(), CURLINFO_HTTP_VERSION, &version);
            // Tells whether the protocol itself marks the body's end: by chunks, by a length or by
            // the frames of HTTP/2 and later. Otherwise the end was only the closing of the
            // connection, which looks the same when it comes too early.
            reply.framed = state.chunked || length >= 0 || version >= CURL_HTTP_VERSION_2_0;
            // True only for a coded body whose streams all ended, a second sign of completeness
            // where framed is false.
            reply.streamEnded = state.decoder != nullptr && state.decoder->hasCodings() && state.decoder->isComplete();

            reply.body = std::move (state.body);
            reply.outcome = Outcome::complete;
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
            // cancelled is the very flag the job is given to watch. done is set by the worker as
            // its last step, after the job has returned.
            std::function<void (const std::atomic<bool>&)> job;
            std::atomic<bool> cancelled { false }, done { false };
            std::atomic<juce::uint32> cancelledAt { 0 };
        };
    }

    // Returns true only if no cancel was asked for. After false the job may still be running, so
    // whatever it captures must stay valid without the caller.
    bool runWhileAnswering (std::function<void (const std::atomic<bool>& cancel)> job, std::function<bool()> shouldStop)
    {
        auto state = std::make_shared<JobState>();
        state->job = std::move (job);
        // The thread holds its own share of the state, which therefore lives on after a detach.
        std::thread worker ([state]
        {
            juce::Thread::setCurrentThreadName ("Firmware server request");
            state->job (state->cancelled);
            state->done = true;
        });

        auto* mm = juce::MessageManager::getInstanceWithoutCreating();
        // Messages are dispatched only when the caller is the message thread. Elsewhere, or
        // without a message manager, the wait just sleeps.
        const bool pumpMessages = mm != nullptr && mm->isThisTheMessageThread();

        while (! state->done)
        {
            // Asked in each round until it first says yes, and not again after that.
            if (! state->cancelled && shouldStop != nullptr && shouldStop())
            {
                // Stored before the flag, so that the time is already there when cancelled reads
                // as true.
                state->cancelledAt = juce::Time::getMillisecondCounter();
                state->cancelled = true;
            }

            // The unsigned difference stays right when the millisecond counter wraps: from
            // 0xFFFFFF00 to 0x00000100 it is 512.
            if (state->cancelled && (int) (juce::Time::getMillisecondCounter() - state->cancelledAt.load()) > 1000)
                break;

            if (pumpMessages)
                mm->runDispatchLoopUntil (20);
            else
                juce::Thread::sleep (5);
        }

        // With done set the join returns almost at once. Without it, joining would block the
        // caller on the very lookup it has stopped waiting for.
        if (state->done)
            worker.join();
        else
            worker.detach();

        // False after a cancel even if the job did finish in time, so callers treat both cases
        // alike and leave the result unread.
        return ! state->cancelled;
    }

    HttpReply performHttpRequestResponsively (const HttpRequest& request, std::function<bool()> shouldStop)
    {
        // Shared with the worker, which may still store its reply here after this function has
        // returned.
        auto reply = std::make_shared<HttpReply>();

        const bool finished = runWhileAnswering ([request, reply] (const std::atomic<bool>& cancel)
        {
            *reply = performHttpRequest (request, cancel);
        }, std::move (shouldStop));

        if (! finished)
        {
            // A fresh reply is built because the shared one may be written to at this very moment.
            HttpReply cancelled;
            cancelled.outcome = HttpReply::Outcome::cancelled;
            return cancelled;
        }

        return std::move (*reply);
    }
}
