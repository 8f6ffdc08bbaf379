#pragma once

// The one way XML from outside (mapping files, the firmware catalogue) is read.
//
// Documents are parsed by expat, not by the toolkit's own parser, with everything a
// mapping file or a catalogue never needs refused: document type declarations (and with
// them every entity but the five predefined ones and character references), duplicate
// attributes (expat's own check, a hash table), and documents past a size, a nesting
// depth or a number of elements.
//
// The parse builds a plain tree of its own (SafeXml::Element) in time linear in the
// size of the document: character data goes into one growing buffer, children and
// attributes are appended, and no name is put into the toolkit's pool of identifiers.
// The toolkit's XmlElement is made from it on request.

#include <juce_core/juce_core.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace SafeXml
{
    struct Limits
    {
        juce::int64 maxBytes = 1024 * 1024;
        int maxDepth = 64;
        int maxElements = 20000;
    };

    // An element (or, with an empty name, a piece of character data) as the document
    // holds it; names, values and text in UTF-8.
    struct Element
    {
        std::string name;
        std::string text;   // a text node's characters
        std::vector<std::pair<std::string, std::string>> attributes;   // in document order
        std::vector<Element> children;   // elements and text nodes in document order

        bool isText() const noexcept  { return name.empty(); }

        // The attribute's value, or nullptr when the element has none of that name
        // (names compared exactly, case and all).
        const std::string* findAttribute (std::string_view attributeName) const noexcept;
    };

    struct Document
    {
        std::unique_ptr<Element> root;
        juce::String error;   // why there is no document: "not XML at line 3: ...", ...
    };

    Document read (const void* data, size_t size, const Limits& limits);

    // Reads a regular file of at most limits.maxBytes (checked before reading) and parses it.
    Document readFile (const juce::File& file, const Limits& limits);

    // The same document as the toolkit's element tree.
    std::unique_ptr<juce::XmlElement> toXmlElement (const Element& element);

    struct Parsed
    {
        std::unique_ptr<juce::XmlElement> document;
        juce::String error;
    };

    Parsed parse (const void* data, size_t size, const Limits& limits);
    Parsed parse (const juce::String& text, const Limits& limits);
}
