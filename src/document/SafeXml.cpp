/*
 * Parses XML from memory with expat into a tree of elements, within limits on size, depth and
 * element count, and can turn that tree into a juce::XmlElement. While XML_Parse runs, expat's
 * callbacks reach one Builder through the user-data pointer; it holds the root, the chain of open
 * elements and the text not yet stored. A callback that refuses something calls stop, which notes
 * the reason and halts the parser, and read reports that reason in place of expat's. The file and
 * parse entry points go through read, which hands out a tree only if the whole input was accepted.
 */
#include "SafeXml.h"
#include "SafeFiles.h"

#include <expat.h>

namespace
{
    // Lives for one call of read and keeps a reference to the limits, so these must outlast the
    // parse.
    struct Builder
    {
        explicit Builder (XML_Parser p, const SafeXml::Limits& l) : parser (p), limits (l) {}

        void stop (const juce::String& why)
        {
            // The first reason is kept, because expat may still deliver a few callbacks after it
            // has been told to stop.
            if (error.isEmpty())
                error = why + " at line " + juce::String ((int) XML_GetCurrentLineNumber (parser));

            // XML_FALSE ends the parse for good, and XML_Parse then returns an error.
            XML_StopParser (parser, XML_FALSE);
        }

        // The character data since the last tag becomes one text node.
        void flushText()
        {
            if (! text.empty() && ! stack.empty())
            {
                SafeXml::Element node;
                node.text = std::move (text);
                stack.back()->children.push_back (std::move (node));
            }

            // Needed after the move too, since a moved-from string has no specified contents.
            text.clear();
        }

        void start (const XML_Char* name, const XML_Char** attributes)
        {
            flushText();

            // The stack holds the elements already open: with maxDepth 2, a child of the root is
            // accepted at size 1 and its own child is refused at size 2.
            if ((int) stack.size() >= limits.maxDepth)
                return stop ("nested deeper than " + juce::String (limits.maxDepth) + " elements");

            if (++elements > limits.maxElements)
                return stop ("more than " + juce::String (limits.maxElements) + " elements");

            SafeXml::Element* element = nullptr;

            if (stack.empty())
            {
                root = std::make_unique<SafeXml::Element>();
                element = root.get();
            }
            else
            {
                // Only the innermost open element ever gains children, so the pointers to
                // the open elements on the stack stay valid.
                element = &stack.back()->children.emplace_back();
            }

            element->name = name;

            // expat has refused duplicate attributes already.
            size_t count = 0;
            // expat passes names and values in turn, ended by a null: x, 1, y, 2, null counts to 4
            // and makes two attributes. The strings belong to expat, so they are copied.
            while (attributes[count] != nullptr)
                count += 2;

            element->attributes.reserve (count / 2);

            for (size_t i = 0; i < count; i += 2)
                element->attributes.emplace_back (attributes[i], attributes[i + 1]);

            stack.push_back (element);
        }

        void end()
        {
            // Flushed before the pop, so that text after the last child goes to the element being
            // closed and not to its parent.
            flushText();

            if (! stack.empty())
                stack.pop_back();
        }

        void characters (const XML_Char* s, int length)
        {
            // expat may deliver one run of text in several pieces, so the limit is tested against
            // the sum.
            if ((juce::int64) text.size() + length > limits.maxBytes)
                return stop ("too much text");

            text.append (s, (size_t) length);
        }

        XML_Parser parser;
        const SafeXml::Limits& limits;
        std::unique_ptr<SafeXml::Element> root;
        // Points into the tree that root owns, from the root to the innermost open element; it
        // frees nothing itself.
        std::vector<SafeXml::Element*> stack;
        std::string text;
        juce::String error;
        int elements = 0;
    };

    Builder& builderOf (void* data) { return *static_cast<Builder*> (data); }

    juce::String fromUtf8 (const std::string& s)
    {
        return juce::String::fromUTF8 (s.data(), (int) s.size());
    }
}

// The pointer leads into this element and is valid only as long as its attributes are unchanged;
// null means there is no such attribute.
const std::string* SafeXml::Element::findAttribute (std::string_view attributeName) const noexcept
{
    for (auto& a : attributes)
        if (a.first == attributeName)
            return &a.second;

    return nullptr;
}

SafeXml::Document SafeXml::read (const void* data, size_t size, const Limits& limits)
{
    Document result;

    if ((juce::int64) size > limits.maxBytes)
    {
        result.error = "too large (" + juce::String ((juce::int64) size) + " bytes, at most " + juce::String (limits.maxBytes) + ")";
        return result;
    }

    // Only UTF-8 (and its ASCII subset): a declared encoding expat would convert from is
    // refused by the parser itself when it is not one it knows.
    XML_Parser parser = XML_ParserCreate ("UTF-8");

    if (parser == nullptr)
    {
        result.error = "out of memory";
        return result;
    }

    Builder builder (parser, limits);
    // The callbacks cast this pointer back to a Builder, so it must be exactly that type and
    // outlive the parsing.
    XML_SetUserData (parser, &builder);
    XML_SetParamEntityParsing (parser, XML_PARAM_ENTITY_PARSING_NEVER);

    XML_SetElementHandler (parser,
                           [] (void* d, const XML_Char* name, const XML_Char** attributes) { builderOf (d).start (name, attributes); },
                           [] (void* d, const XML_Char*) { builderOf (d).end(); });

    XML_SetCharacterDataHandler (parser, [] (void* d, const XML_Char* s, int length) { builderOf (d).characters (s, length); });

    // No document type declaration: nothing a map or a catalogue needs, and the door to
    // entity expansion and to reading other files.
    XML_SetStartDoctypeDeclHandler (parser, [] (void* d, const XML_Char*, const XML_Char*, const XML_Char*, int)
    {
        builderOf (d).stop ("a document type declaration is not allowed");
    });

    XML_SetEntityDeclHandler (parser, [] (void* d, const XML_Char*, int, const XML_Char*, int, const XML_Char*,
                                          const XML_Char*, const XML_Char*, const XML_Char*)
    {
        builderOf (d).stop ("an entity declaration is not allowed");
    });

    XML_SetExternalEntityRefHandler (parser, [] (XML_Parser, const XML_Char*, const XML_Char*, const XML_Char*, const XML_Char*) -> int
    {
        // Nothing is opened or fetched for an external entity; this value makes expat end the
        // parse with an error.
        return XML_STATUS_ERROR;
    });

    // XML_TRUE marks the data as complete, so an element left open at the end is an error and not
    // a wait for more.
    const auto status = XML_Parse (parser, static_cast<const char*> (data), (int) size, XML_TRUE);

    if (status != XML_STATUS_OK || builder.error.isNotEmpty())
    {
        // The builder's reason comes first, since expat itself would only say that parsing was
        // aborted. Its line and error code must be read before the parser is freed.
        result.error = builder.error.isNotEmpty()
                         ? builder.error
                         : "not XML at line " + juce::String ((int) XML_GetCurrentLineNumber (parser)) + ": "
                               + juce::String::fromUTF8 (XML_ErrorString (XML_GetErrorCode (parser)));
    }
    else if (builder.root == nullptr)
    {
        result.error = "no document element";
    }
    else
    {
        // Only here does the tree leave the builder; after a failure a half-built one is destroyed
        // with it.
        result.root = std::move (builder.root);
    }

    XML_ParserFree (parser);
    return result;
}

SafeXml::Document SafeXml::readFile (const juce::File& file, const Limits& limits)
{
    juce::MemoryBlock data;

    if (auto r = SafeFiles::readRegularFile (file, limits.maxBytes, data); r.failed())
        return { nullptr, r.getErrorMessage() };

    return read (data.getData(), data.getSize(), limits);
}

// Calls itself for each child, so the recursion goes as deep as the tree; for a tree from read,
// maxDepth bounds that.
std::unique_ptr<juce::XmlElement> SafeXml::toXmlElement (const Element& element)
{
    if (element.isText())
        return std::unique_ptr<juce::XmlElement> (juce::XmlElement::createTextElement (fromUtf8 (element.text)));

    auto xml = std::make_unique<juce::XmlElement> (fromUtf8 (element.name));

    for (auto& a : element.attributes)
        xml->setAttribute (juce::Identifier (fromUtf8 (a.first)), fromUtf8 (a.second));

    // The toolkit appends a child by walking its list; prepending in reverse order is one
    // step each.
    for (auto child = element.children.rbegin(); child != element.children.rend(); ++child)
        xml->prependChildElement (toXmlElement (*child).release());

    return xml;
}

SafeXml::Parsed SafeXml::parse (const void* data, size_t size, const Limits& limits)
{
    auto document = read (data, size, limits);

    if (document.root == nullptr)
        return { nullptr, document.error };

    return { toXmlElement (*document.root), {} };
}

// The byte count leaves out the terminating zero, which the parser would otherwise see as a
// character after the document.
SafeXml::Parsed SafeXml::parse (const juce::String& text, const Limits& limits)
{
    return parse (text.toRawUTF8(), text.getNumBytesAsUTF8(), limits);
}
