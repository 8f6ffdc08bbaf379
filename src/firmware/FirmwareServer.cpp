#include "FirmwareServer.h"

#include "document/ProductInfo.h"
#include "document/SafeXml.h"
#include "HttpFetch.h"

#include <expat.h>

#include <memory>
#include <string>
#include <type_traits>
#include <unordered_set>
#include <vector>

namespace orvex
{
    juce::String getFirmwareServerAddress()
    {
        auto address = juce::SystemStats::getEnvironmentVariable ("ORVEX_FIRMWARE_SERVER", {}).trim();

        if (address.isEmpty())
            address = ProductInfo::firmwareServerAddress;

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

    SafeXml::Limits catalogueLimits()
    {
        SafeXml::Limits limits;
        limits.maxBytes = 4 * 1024 * 1024;
        limits.maxDepth = 64;
        limits.maxElements = maxCatalogueEntries + 1;
        return limits;
    }

    bool isAllowedServerAddress (const juce::String& address)
    {
        if (address.startsWithIgnoreCase ("https://"))
            return true;

        // Plain HTTP only for a mirror on this machine: anything else could be changed on
        // its way, and what comes back is written into the unit.
        if (! address.startsWithIgnoreCase ("http://"))
            return false;

        // The host: between "://" and the path, without a port; a name with user
        // information is refused outright.
        const auto authority = address.substring (7).upToFirstOccurrenceOf ("/", false, false).toLowerCase();

        if (authority.containsChar ('@'))
            return false;

        const auto host = authority.startsWithChar ('[') ? authority.upToFirstOccurrenceOf ("]", true, false)
                                                          : authority.upToFirstOccurrenceOf (":", false, false);

        return host == "localhost" || host == "[::1]"
            || (host.startsWith ("127.") && host.containsOnly ("0123456789."));
    }

    juce::URL getCatalogueUrl (ModelId model)
    {
        return juce::URL (getFirmwareServerAddress() + (usesSpecialCatalogue (model) ? "firmware-special.xml" : "firmware.xml"));
    }

    juce::URL getFirmwareFileUrl (const juce::String& fw)
    {
        return juce::URL (getFirmwareServerAddress() + fw);
    }

    bool isServerReachable (const juce::URL& url, std::function<bool()> shouldStop)
    {
        HttpRequest probe;
        probe.address = url.toString (true);
        probe.timeoutMs = 4000;
        probe.totalTimeoutMs = 4000;
        probe.readBody = false;
        probe.maxRedirects = 5;
        return performHttpRequestResponsively (probe, std::move (shouldStop)).succeeded();
    }

    juce::Result fetchFirmwareCatalogue (ModelId model, juce::ValueTree& catalogue, std::function<bool()> shouldStop)
    {
        if (model < 0 || model == noModel)
            return juce::Result::fail ("Cannot fetch firmware details for Unknown product");

        const auto url = getCatalogueUrl (model);

        if (! isAllowedServerAddress (getFirmwareServerAddress()) || ! isServerReachable (url, shouldStop))
            return juce::Result::fail (shouldStop != nullptr && shouldStop() ? fetchCancelledText
                                                                             : "The firmware server is currently unavailable.");

        // The catalogue is received and read on a thread of its own, within its size limit;
        // what is not a catalogue (too large, cut short, not plain XML) reads as a failed
        // connection. The window keeps answering meanwhile.
        HttpRequest request;
        request.address = url.toString (true);
        request.timeoutMs = catalogueTimeoutMs;
        request.maxBytes = (juce::int64) catalogueLimits().maxBytes;

        struct Outcome
        {
            juce::Result result { juce::Result::ok() };
            juce::ValueTree tree;
        };

        auto outcome = std::make_shared<Outcome>();

        const bool finished = runWhileAnswering ([request, model, outcome] (const std::atomic<bool>& cancel)
        {
            const auto reply = performHttpRequest (request, cancel);

            if (reply.outcome == HttpReply::Outcome::cancelled)
                outcome->result = juce::Result::fail (fetchCancelledText);
            else if (! reply.succeeded())
                outcome->result = juce::Result::fail ("Error connecting to server");
            else
                outcome->result = parseFirmwareCatalogue (reply.body.getData(), reply.body.getSize(), model, outcome->tree);
        }, std::move (shouldStop));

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

            void stop (const char* why)
            {
                if (error == nullptr)
                    error = why;

                XML_StopParser (parser, XML_FALSE);
            }

            static juce::ValueTree elementOf (const XML_Char* name, const XML_Char** attributes)
            {
                juce::ValueTree element { juce::Identifier (juce::String::fromUTF8 (name)) };

                for (int i = 0; attributes[i] != nullptr; i += 2)
                    element.setProperty (juce::Identifier (juce::String::fromUTF8 (attributes[i])),
                                         juce::String::fromUTF8 (attributes[i + 1]), nullptr);

                return element;
            }

            void start (const XML_Char* name, const XML_Char** attributes)
            {
                if (++depth > limits.maxDepth)
                    return stop ("too deep");

                if (++elements > limits.maxElements)
                    return stop ("too many elements");

                if (depth == 1)
                    root = elementOf (name, attributes);
                else if (depth == 2)
                    entries.push_back (elementOf (name, attributes));
            }

            XML_Parser parser;
            const SafeXml::Limits limits = catalogueLimits();
            juce::ValueTree root;
            std::vector<juce::ValueTree> entries;
            const char* error = nullptr;
            int depth = 0, elements = 0;
        };

        CatalogueReader& readerOf (void* data) { return *static_cast<CatalogueReader*> (data); }

        // The document's root with every entry, or an invalid tree when it is not a catalogue.
        juce::ValueTree readCatalogue (const void* data, size_t size)
        {
            if (size > (size_t) catalogueLimits().maxBytes)
                return {};

            std::unique_ptr<std::remove_pointer_t<XML_Parser>, void (*) (XML_Parser)> parser (XML_ParserCreate ("UTF-8"), XML_ParserFree);

            if (parser == nullptr)
                return {};

            CatalogueReader reader (parser.get());
            XML_SetUserData (parser.get(), &reader);
            XML_SetParamEntityParsing (parser.get(), XML_PARAM_ENTITY_PARSING_NEVER);
            XML_SetElementHandler (parser.get(),
                                   [] (void* d, const XML_Char* name, const XML_Char** attributes) { readerOf (d).start (name, attributes); },
                                   [] (void* d, const XML_Char*) { --readerOf (d).depth; });
            XML_SetStartDoctypeDeclHandler (parser.get(), [] (void* d, const XML_Char*, const XML_Char*, const XML_Char*, int)
            {
                readerOf (d).stop ("a document type declaration is not allowed");
            });
            XML_SetEntityDeclHandler (parser.get(), [] (void* d, const XML_Char*, int, const XML_Char*, int, const XML_Char*,
                                                        const XML_Char*, const XML_Char*, const XML_Char*)
            {
                readerOf (d).stop ("an entity declaration is not allowed");
            });
            XML_SetExternalEntityRefHandler (parser.get(), [] (XML_Parser, const XML_Char*, const XML_Char*, const XML_Char*, const XML_Char*) -> int
            {
                return XML_STATUS_ERROR;
            });

            if (XML_Parse (parser.get(), static_cast<const char*> (data), (int) size, XML_TRUE) != XML_STATUS_OK
                || reader.error != nullptr || ! reader.root.isValid())
                return {};

            for (auto& entry : reader.entries)
                reader.root.appendChild (entry, nullptr);

            return reader.root;
        }
    }

    juce::Result parseFirmwareCatalogue (const void* data, size_t size, ModelId model, juce::ValueTree& catalogue)
    {
        auto tree = readCatalogue (data, size);

        if (! tree.isValid())
            return juce::Result::fail ("Error connecting to server");

        // The model's entries in document order, each version once (the first listing of a
        // name and version wins).
        juce::ValueTree kept (tree.getType());
        kept.copyPropertiesFrom (tree, nullptr);
        std::unordered_set<std::string> versions;

        for (const auto& entry : tree)
        {
            if (entry.getProperty ("pid").toString().getIntValue() != model)
                continue;

            const auto key = entry.getProperty ("name").toString() + "\n" + entry.getProperty ("version").toString();

            if (versions.insert (key.toStdString()).second)
                kept.appendChild (entry.createCopy(), nullptr);
        }

        catalogue = kept;

        if (catalogue.getNumChildren() == 0)
            return juce::Result::fail ("No firmware matches in the server, please try again manually!");

        return juce::Result::ok();
    }
}
