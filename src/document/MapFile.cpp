/*
 * Turns maps into XML and back. Writing goes from the map through one element builder to text and
 * then to disk; reading goes through the strict parser, under the limits set here, to
 * MappingCheck, which judges the content. A parser error and a document that is no map both come
 * back as a Reading with a refusal, so callers have one result to examine.
 */
#include "MapFile.h"
#include "SafeFiles.h"

namespace
{
    // The remembered rotation is left out, so two maps that differ only there give the same XML.
    std::unique_ptr<juce::XmlElement> mapXml (const Map& map, bool withSentValues)
    {
        auto xml = std::make_unique<juce::XmlElement> ("map");
        xml->setAttribute ("mode", modeKey (map.mode));
        xml->setAttribute ("name", map.name);
        xml->setAttribute ("protocol", map.protocol());

        auto* controls = xml->createNewChildElement ("controls");

        for (auto& r : map.records())
        {
            auto* c = controls->createNewChildElement ("control");
            c->setAttribute ("id", r.id);
            c->setAttribute ("kind", kindName (controlKind (r.id)));
            c->setAttribute ("type", typeName (r.type));
            c->setAttribute ("chan", r.chan);
            c->setAttribute ("value", r.value);
            c->setAttribute ("value1", r.value1);
            c->setAttribute ("value2", r.value2);
            c->setAttribute ("velo", r.velo);

            // Zero is a real note number, so only a negative value means there is nothing to
            // write.
            if (withSentValues && r.sentValue >= 0)
                c->setAttribute ("sent-value", r.sentValue);
        }

        return xml;
    }
}

namespace MapFile
{
    SafeXml::Limits limits()
    {
        SafeXml::Limits l;
        l.maxBytes = maxBytes;
        l.maxDepth = 64;
        l.maxElements = 10000;
        return l;
    }

    std::unique_ptr<juce::XmlElement> toXml (const Map& map)
    {
        return mapXml (map, true);
    }

    // KeptState hashes this text for the saved mark, so a change to the attribute order or the
    // layout stops hashes kept earlier from matching an unchanged map.
    juce::String toText (const Map& map)
    {
        return toXml (map)->toString (juce::XmlElement::TextFormat());
    }

    std::unique_ptr<juce::XmlElement> modesXml (const MapSet& maps, ControlMode current)
    {
        auto xml = std::make_unique<juce::XmlElement> ("modes");
        xml->setAttribute ("current", modeKey (current));

        // addChildElement takes ownership of the element, hence the release.
        for (int m = 0; m < numControlModes; ++m)
            xml->addChildElement (mapXml (maps[m], false).release());

        return xml;
    }

    namespace
    {
        Reading fromDocument (SafeXml::Document document)
        {
            // Without a root the parser's error becomes the refusal and the reading holds no map.
            if (document.root == nullptr)
            {
                Reading r;
                r.refusal = document.error;
                return r;
            }

            return MappingCheck::read (*document.root);
        }
    }

    Reading read (const juce::File& file)
    {
        // Only regular files of a sensible size are read at all, by the strict parser.
        return fromDocument (SafeXml::readFile (file, limits()));
    }

    Reading parse (const void* data, size_t size)
    {
        return fromDocument (SafeXml::read (data, size, limits()));
    }

    juce::Result write (const Map& map, const juce::File& file, juce::String* reason)
    {
        // Every write checked, then renamed over the old file: a failed save leaves an
        // existing file byte for byte as it was.
        const auto text = toText (map);

        // The byte count leaves out the terminating zero, so the file ends with the XML text. The
        // caller's reason is set only on failure; after a success it keeps what it held.
        if (auto written = SafeFiles::writeFile (file, text.toRawUTF8(), text.getNumBytesAsUTF8(), false); written.failed())
        {
            if (reason != nullptr)
                *reason = written.getErrorMessage();

            return juce::Result::fail ("Failed to write mapping file");
        }

        return juce::Result::ok();
    }
}
