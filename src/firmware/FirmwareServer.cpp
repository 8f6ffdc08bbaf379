/*
 * Works out where the firmware server is, judges addresses and catalogue file names, and turns the
 * server's XML into a tree of entries for one model. fetchFirmwareCatalogue checks the address,
 * probes it with a short request, then downloads the catalogue on a worker thread and hands the
 * bytes to parseFirmwareCatalogue there. Reading has two stages: readCatalogue builds a tree of
 * the whole document with expat, within catalogueLimits, and parseFirmwareCatalogue then keeps one
 * model's entries without repeated versions. The address check also serves the HTTP code, which
 * applies it again before each hop.
 */
#include "FirmwareServer.h"

#include "document/ProductInfo.h"
#include "document/SafeXml.h"
#include "HttpFetch.h"

#include <curl/curl.h>
#include <expat.h>

#if JUCE_WINDOWS
 #include <winsock2.h>
 #include <ws2tcpip.h>
#else
 #include <arpa/inet.h>
#endif

#include <memory>
#include <string>
#include <type_traits>
#include <unordered_set>
#include <vector>

namespace orvex
{
    // Reads the environment on each call and caches nothing. A variable that holds only blanks
    // counts as unset, because the value is trimmed before the test.
    juce::String getFirmwareServerAddress()
    {
        auto address = juce::SystemStats::getEnvironmentVariable ("ORVEX_FIRMWARE_SERVER", {}).trim();

        if (address.isEmpty())
            address = ProductInfo::firmwareServerAddress;

        // File names are appended directly to this text: a base ending in "mirror" becomes
        // "mirror/", which gives "mirror/firmware.xml" and not "mirrorfirmware.xml".
        if (! address.endsWithChar ('/'))
            address << '/';

        return address;
    }

    namespace
    {
        // The products of other families that read the special catalogue; none of this
        // family does.
        bool usesSpecialCatalogue (ModelId)
        {
            return false;
        }
    }

    // The download and the parser both take their bounds from here. The refusal texts in this file
    // spell the numbers out (4 MiB, 64, 10000, 10001), so a changed limit needs its text changed
    // too.
    SafeXml::Limits catalogueLimits()
    {
        SafeXml::Limits limits;
        limits.maxBytes = 4 * 1024 * 1024;
        limits.maxDepth = 64;
        // The one extra element is the root: 10000 entries and their root make 10001.
        limits.maxElements = maxCatalogueEntries + 1;
        return limits;
    }

    // The tests run from the general to the particular: does it parse, which scheme, user
    // information, then the host. An https address returns before its host is looked at, so the
    // loopback rules below concern plain HTTP alone.
    juce::String serverAddressProblem (const juce::String& address)
    {
        const auto plainOnlyHere = [] (const juce::String& host)
        {
            return "plain HTTP is used only with a server on this machine, not with " + host;
        };

        struct Url
        {
            Url() : url (curl_url()) {}
            ~Url() { curl_url_cleanup (url); }

            // Gives an empty string both for a part the address lacks and for a failed read. The
            // text belongs to curl until it is freed, so it is copied first.
            juce::String get (CURLUPart part) const
            {
                char* text = nullptr;

                if (curl_url_get (url, part, &text, 0) != CURLUE_OK || text == nullptr)
                    return {};

                juce::String s (text);
                curl_free (text);
                return s;
            }

            CURLU* url;
        } url;

        if (url.url == nullptr || address.trim().isEmpty()
            || curl_url_set (url.url, CURLUPART_URL, escapeAddress (address).toRawUTF8(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK)
            return "the server address " + address.quoted() + " is not a web address";

        const auto scheme = url.get (CURLUPART_SCHEME).toLowerCase();

        if (scheme == "https")
            return {};

        // Plain HTTP only for a mirror on this machine: anything else could be changed on
        // its way, and what comes back is written into the unit.
        if (scheme != "http")
            return "the server address must begin with https:// (http:// only for a server on this machine)";

        const auto host = url.get (CURLUPART_HOST);

        // A name with user information, or an interface named after the address, is refused outright.
        if (url.get (CURLUPART_USER).isNotEmpty() || url.get (CURLUPART_PASSWORD).isNotEmpty() || url.get (CURLUPART_ZONEID).isNotEmpty())
            return plainOnlyHere (host);

        // Accepted by name only. The address that the name leads to is checked again when the
        // socket is opened, in Hop::onOpenSocket.
        if (host.equalsIgnoreCase ("localhost"))
            return {};

        // Only what parses as an address: a host such as 127.0.0.999 or 127.0.0.1.1 is a
        // name, and a name is looked up wherever the name service says.
        if (host.startsWithChar ('[') && host.endsWithChar (']'))
        {
            juce::uint8 a[16] = {};
            static const juce::uint8 loopback[16] = { 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1 };

            // The brackets are cut off because inet_pton does not take them: "[::1]" has 5
            // characters, and substring (1, 4) leaves "::1". All 16 bytes must agree, so ::1 is
            // the one IPv6 address that passes.
            if (inet_pton (AF_INET6, host.substring (1, host.length() - 1).toRawUTF8(), a) == 1 && memcmp (a, loopback, 16) == 0)
                return {};
        }
        else
        {
            juce::uint8 a[4] = {};

            if (inet_pton (AF_INET, host.toRawUTF8(), a) == 1 && a[0] == 127)
                return {};
        }

        return plainOnlyHere (host);
    }

    // An empty text is the sign of approval, so a new refusal in serverAddressProblem must come
    // with words of its own.
    bool isAllowedServerAddress (const juce::String& address)
    {
        return serverAddressProblem (address).isEmpty();
    }

    // Decodes the escapes that matter for the path, cuts off query and fragment, then looks at
    // each segment. The message quotes the trimmed name as the catalogue wrote it, not the decoded
    // one.
    juce::String catalogueFileProblem (const juce::String& fw)
    {
        const auto name = fw.trim();

        if (name.isEmpty())
            return "the catalogue names no file for this version";

        // Dots and separators count as what they stand for, however they are written.
        juce::String decoded;

        // One pass over the name: "%2e%2e/x.bin" becomes "../x.bin", while "%41" stays as written.
        // A lone "%2" at the end also stays, since substring stops at the end of the text and
        // matches none of the three codes.
        for (int i = 0; i < name.length(); ++i)
        {
            const auto hex = name.substring (i + 1, i + 3).toLowerCase();

            if (name[i] == '%' && (hex == "2e" || hex == "2f" || hex == "5c"))
            {
                decoded << (hex == "2e" ? '.' : hex == "2f" ? '/' : '\\');
                // Together with the loop's own step this passes all three characters of the
                // escape.
                i += 2;
            }
            else
            {
                decoded << name[i];
            }
        }

        // Only the path is judged: of "a.bin?x=/../b" the part "a.bin" is left.
        const auto path = decoded.upToFirstOccurrenceOf ("?", false, false).upToFirstOccurrenceOf ("#", false, false);
        // Empty segments are kept, so "a//b" splits into "a", "" and "b" and is refused below. A
        // single slash at the end leaves an empty last segment, which the loop lets pass.
        auto segments = juce::StringArray::fromTokens (path, "/", {});
        bool outside = path.containsChar ('\\') || path.startsWithChar ('/');

        for (int i = 0; i < segments.size(); ++i)
            outside = outside || segments[i] == "." || segments[i] == ".." || (segments[i].isEmpty() && i < segments.size() - 1);

        return outside ? "the catalogue names a file outside the server's folder (" + name + ")" : juce::String();
    }

    juce::URL getCatalogueUrl (ModelId model)
    {
        return juce::URL (getFirmwareServerAddress() + (usesSpecialCatalogue (model) ? "firmware-special.xml" : "firmware.xml"));
    }

    // Relies on the base ending in "/". Whether fw stays within the server's folder is a separate
    // question, answered by catalogueFileProblem.
    juce::URL getFirmwareFileUrl (const juce::String& fw)
    {
        return juce::URL (getFirmwareServerAddress() + fw);
    }

    bool isServerReachable (const juce::URL& url, std::function<bool()> shouldStop, juce::String* why)
    {
        HttpRequest probe;
        probe.address = url.toString (true);
        probe.timeoutMs = 4000;
        probe.totalTimeoutMs = 4000;
        // The request is still a GET, but it is ended at the first byte of the body, when the
        // status is already known.
        probe.readBody = false;
        probe.maxRedirects = 5;
        const auto reply = performHttpRequestResponsively (probe, std::move (shouldStop));

        // Written on success too: a complete 2xx reply describes itself with an empty text.
        if (why != nullptr)
            *why = reply.describe();

        return reply.succeeded();
    }

    // The caller's catalogue is replaced only when a tree was built. After a bad model, a refused
    // address, a failed transfer or a cancel it keeps what it held; when no entry fits the model
    // it becomes a valid tree without children.
    juce::Result fetchFirmwareCatalogue (ModelId model, juce::ValueTree& catalogue, std::function<bool()> shouldStop)
    {
        if (model < 0 || model == noModel)
            return juce::Result::fail ("Cannot fetch firmware details for Unknown product");

        const auto url = getCatalogueUrl (model);
        const auto unavailable = [] (const juce::String& why) { return juce::Result::fail ("The firmware server is currently unavailable.\n" + why); };

        if (const auto why = serverAddressProblem (getFirmwareServerAddress()); why.isNotEmpty())
            return unavailable (why);

        juce::String why;

        // shouldStop is passed as a copy here because it is needed again below. It is asked once
        // more after a failed probe to tell a cancelled one from a server that did not answer.
        if (! isServerReachable (url, shouldStop, &why))
            return shouldStop != nullptr && shouldStop() ? juce::Result::fail (fetchCancelledText) : unavailable (why);

        // The catalogue is received and read on a thread of its own, within its size limit;
        // what is not a catalogue (too large, cut short, not plain XML) reads as a failed
        // connection, with its reason. The window keeps answering meanwhile.
        HttpRequest request;
        request.address = url.toString (true);
        request.timeoutMs = catalogueTimeoutMs;
        // The same bound as the parser's, so that an oversized catalogue is given up while it
        // arrives and not after it has been stored.
        request.maxBytes = (juce::int64) catalogueLimits().maxBytes;

        struct Outcome
        {
            juce::Result result { juce::Result::ok() };
            juce::ValueTree tree;
        };

        // Shared and not a local, because after a cancel the worker may go on running when this
        // function has returned, and it still writes its outcome.
        auto outcome = std::make_shared<Outcome>();

        // Everything is captured by value for the same reason: a reference into this frame could
        // dangle in a worker left behind.
        const bool finished = runWhileAnswering ([request, model, outcome] (const std::atomic<bool>& cancel)
        {
            const auto reply = performHttpRequest (request, cancel);

            if (reply.outcome == HttpReply::Outcome::cancelled)
                outcome->result = juce::Result::fail (fetchCancelledText);
            else if (reply.outcome == HttpReply::Outcome::tooLarge)
                outcome->result = juce::Result::fail ("Error connecting to server\nthe catalogue is larger than 4 MiB");
            else if (! reply.succeeded())
                outcome->result = juce::Result::fail ("Error connecting to server\n" + reply.describe());
            else
                outcome->result = parseFirmwareCatalogue (reply.body.getData(), reply.body.getSize(), model, outcome->tree);
        }, std::move (shouldStop));

        // The outcome is not read in this case, since the worker may still be writing it.
        if (! finished)
            return juce::Result::fail (fetchCancelledText);

        // Built on the request's thread and only handed over here, once that has ended.
        if (outcome->tree.isValid())
            catalogue = outcome->tree;

        return outcome->result;
    }

    namespace
    {
        // Reads a catalogue with expat straight into its tree: the root's and the entries'
        // attributes, nothing else (text and deeper elements are not looked at), in time
        // linear in the document. Everything a catalogue never needs is refused as the
        // strict reader of mapping files refuses it.
        struct CatalogueReader
        {
            explicit CatalogueReader (XML_Parser p) : parser (p) {}

            // Keeps the first reason, as expat may still deliver a callback or two after being
            // stopped. XML_FALSE means the parse cannot be resumed, and XML_Parse then reports an
            // error.
            void stop (const char* why)
            {
                if (error == nullptr)
                    error = why;

                XML_StopParser (parser, XML_FALSE);
            }

            // expat passes attributes as name, value, name, value and a closing null, hence the
            // steps of two.
            static juce::ValueTree elementOf (const XML_Char* name, const XML_Char** attributes)
            {
                juce::ValueTree element { juce::Identifier (juce::String::fromUTF8 (name)) };

                for (int i = 0; attributes[i] != nullptr; i += 2)
                    element.setProperty (juce::Identifier (juce::String::fromUTF8 (attributes[i])),
                                         juce::String::fromUTF8 (attributes[i + 1]), nullptr);

                return element;
            }

            // depth rises here and falls in the end handler set up by readCatalogue, so the root
            // is seen at depth 1 and its entries at depth 2.
            void start (const XML_Char* name, const XML_Char** attributes)
            {
                if (++depth > limits.maxDepth)
                    return stop ("the catalogue is nested more than 64 levels deep");

                // Tested before the entry is stored: with 10000 in the vector the next one is
                // refused.
                if (depth == 2 && (int) entries.size() >= maxCatalogueEntries)
                    return stop ("the catalogue holds more than 10000 entries");

                // Deeper elements count as well although their content is dropped, which bounds
                // the work on a document with few entries and much nesting.
                if (++elements > limits.maxElements)
                    return stop ("the catalogue holds more than 10001 elements");

                if (depth == 1)
                    root = elementOf (name, attributes);
                else if (depth == 2)
                    entries.push_back (elementOf (name, attributes));
            }

            XML_Parser parser;
            // Taken once per reader, so start does not build the limits anew for each element.
            const SafeXml::Limits limits = catalogueLimits();
            juce::ValueTree root;
            std::vector<juce::ValueTree> entries;
            const char* error = nullptr; // why it stopped, in the user's words
            int depth = 0, elements = 0;
        };

        CatalogueReader& readerOf (void* data) { return *static_cast<CatalogueReader*> (data); }

        // Whether bytes open as an HTML page (after a byte order mark and blanks). Read byte
        // by byte: they are not known to be UTF-8.
        bool opensAsWebPage (const void* data, size_t size)
        {
            const auto* b = static_cast<const juce::uint8*> (data);
            // Starts after the three bytes of a UTF-8 byte order mark when they are there.
            size_t i = size >= 3 && b[0] == 0xef && b[1] == 0xbb && b[2] == 0xbf ? 3 : 0;

            while (i < size && (b[i] == ' ' || b[i] == '\t' || b[i] == '\r' || b[i] == '\n'))
                ++i;

            const auto opensWith = [&] (const char* start)
            {
                // The length is tested before each byte is read, so data ending in the middle of a
                // marker, such as "<ht", is no match.
                for (size_t k = 0; start[k] != 0; ++k)
                    if (i + k >= size || juce::CharacterFunctions::toLowerCase ((juce::juce_wchar) b[i + k]) != (juce::juce_wchar) start[k])
                        return false;

                return true;
            };

            return opensWith ("<!doctype html") || opensWith ("<html");
        }

        // The document's root with every entry, or an invalid tree and the reason it is no catalogue.
        juce::ValueTree readCatalogue (const void* data, size_t size, juce::String& why)
        {
            const auto refuse = [&why] (const juce::String& reason) { why = reason; return juce::ValueTree(); };

            if (size == 0)
                return refuse ("the catalogue is empty (0 bytes)");

            // Also keeps the size within the range of int, which XML_Parse takes below.
            if (size > (size_t) catalogueLimits().maxBytes)
                return refuse ("the catalogue is larger than 4 MiB");

            // Comes before expat, which would describe most web pages as an XML error on some line
            // and hide the real reason.
            if (opensAsWebPage (data, size))
                return refuse ("the server sent a web page, not the catalogue");

            // Naming an encoding here overrides the one in the document's own declaration. The
            // unique_ptr frees the parser on each of the returns below.
            std::unique_ptr<std::remove_pointer_t<XML_Parser>, void (*) (XML_Parser)> parser (XML_ParserCreate ("UTF-8"), XML_ParserFree);

            if (parser == nullptr)
                return refuse ("the catalogue could not be read");

            CatalogueReader reader (parser.get());
            // The handlers are plain functions without captures, so the reader reaches them
            // through this pointer.
            XML_SetUserData (parser.get(), &reader);
            XML_SetParamEntityParsing (parser.get(), XML_PARAM_ENTITY_PARSING_NEVER);
            XML_SetElementHandler (parser.get(),
                                   [] (void* d, const XML_Char* name, const XML_Char** attributes) { readerOf (d).start (name, attributes); },
                                   [] (void* d, const XML_Char*) { --readerOf (d).depth; });
            XML_SetStartDoctypeDeclHandler (parser.get(), [] (void* d, const XML_Char*, const XML_Char*, const XML_Char*, int)
            {
                readerOf (d).stop ("the catalogue holds a document type declaration, which the program does not read");
            });
            XML_SetEntityDeclHandler (parser.get(), [] (void* d, const XML_Char*, int, const XML_Char*, int, const XML_Char*,
                                                        const XML_Char*, const XML_Char*, const XML_Char*)
            {
                readerOf (d).stop ("the catalogue holds a document type declaration, which the program does not read");
            });
            // An error from this handler ends the parse, so no outside entity is ever fetched.
            XML_SetExternalEntityRefHandler (parser.get(), [] (XML_Parser, const XML_Char*, const XML_Char*, const XML_Char*, const XML_Char*) -> int
            {
                return XML_STATUS_ERROR;
            });

            // The whole document goes in at once and is marked as final, so one that breaks off
            // early is an error and not a wait for more.
            const bool parsed = XML_Parse (parser.get(), static_cast<const char*> (data), (int) size, XML_TRUE) == XML_STATUS_OK;

            // Asked before the parse result, because a stopped parser fails too, and its own
            // message would say only that parsing was aborted.
            if (reader.error != nullptr)
                return refuse (reader.error);

            if (! parsed || ! reader.root.isValid())
                return refuse ("the catalogue is not XML: " + juce::String (XML_ErrorString (XML_GetErrorCode (parser.get())))
                           + " at line " + juce::String ((juce::int64) XML_GetCurrentLineNumber (parser.get())));

            // An XHTML page is XML too, but no catalogue.
            if (reader.root.getType().toString().fromLastOccurrenceOf (":", false, false).equalsIgnoreCase ("html"))
                return refuse ("the server sent a web page, not the catalogue");

            for (auto& entry : reader.entries)
                reader.root.appendChild (entry, nullptr);

            return reader.root;
        }
    }

    juce::Result parseFirmwareCatalogue (const void* data, size_t size, ModelId model, juce::ValueTree& catalogue)
    {
        juce::String why;
        auto tree = readCatalogue (data, size, why);

        // Leaves the caller's catalogue as it was.
        if (! tree.isValid())
            return juce::Result::fail ("Error connecting to server\n" + why);

        // The model's entries in document order, each version once (the first listing of a
        // name and version wins).
        juce::ValueTree kept (tree.getType());
        // The root's own attributes are kept beside the filtered entries.
        kept.copyPropertiesFrom (tree, nullptr);
        std::unordered_set<std::string> versions;

        for (const auto& entry : tree)
        {
            // A missing or wordy pid reads as 0 and so does not match a model with another code.
            if (entry.getProperty ("pid").toString().getIntValue() != model)
                continue;

            // The line break keeps the two parts distinct: "AB" with "1" and "A" with "B1" would
            // otherwise give the same key.
            const auto key = entry.getProperty ("name").toString() + "\n" + entry.getProperty ("version").toString();

            // insert reports whether the key was new. The entry is copied because a tree node can
            // have one parent only, and this one still belongs to tree.
            if (versions.insert (key.toStdString()).second)
                kept.appendChild (entry.createCopy(), nullptr);
        }

        catalogue = kept;

        // The second line tells an empty catalogue from one that lists only other models.
        if (catalogue.getNumChildren() == 0)
            return juce::Result::fail ("No firmware matches in the server, please try again manually!\n"
                                       + (tree.getNumChildren() == 0 ? juce::String ("the catalogue lists no firmware")
                                                                     : "the catalogue lists no firmware for the " + getModelName (model)));

        return juce::Result::ok();
    }
}
