#include "FirmwareServer.h"

#include "model/ProductInfo.h"
#include "model/SafeXml.h"
#include "HttpFetch.h"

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

        void removeTextElements (juce::XmlElement& element)
        {
            element.deleteAllTextElements();

            for (auto* child : element.getChildIterator())
                removeTextElements (*child);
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

        // The catalogue is read within its size limit; what is not a catalogue (too large,
        // cut short, not plain XML) reads as a failed connection.
        HttpRequest request;
        request.address = url.toString (true);
        request.timeoutMs = catalogueTimeoutMs;
        request.maxBytes = (juce::int64) catalogueLimits().maxBytes;

        const auto reply = performHttpRequestResponsively (request, std::move (shouldStop));

        if (reply.outcome == HttpReply::Outcome::cancelled)
            return juce::Result::fail (fetchCancelledText);

        if (! reply.succeeded())
            return juce::Result::fail ("Error connecting to server");

        return parseFirmwareCatalogue (reply.body.getData(), reply.body.getSize(), model, catalogue);
    }

    juce::Result parseFirmwareCatalogue (const void* data, size_t size, ModelId model, juce::ValueTree& catalogue)
    {
        auto xml = SafeXml::parse (data, size, catalogueLimits()).document;

        if (xml == nullptr)
            return juce::Result::fail ("Error connecting to server");

        removeTextElements (*xml);
        auto tree = juce::ValueTree::fromXml (*xml);

        if (! tree.isValid())
            return juce::Result::fail ("Could not read server response");

        catalogue = tree;

        juce::Array<juce::ValueTree> others;
        for (auto entry : catalogue)
            if (entry.getProperty ("pid").toString().getIntValue() != model)
                others.add (entry);

        for (auto& entry : others)
            catalogue.removeChild (entry, nullptr);

        if (catalogue.getNumChildren() == 0)
            return juce::Result::fail ("No firmware matches in the server, please try again manually!");

        return juce::Result::ok();
    }
}
