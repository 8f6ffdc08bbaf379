/*
 * Turns XML bytes into a tree of juce::XmlElement while holding the input to limits on size,
 * depth, element count and text. Text and file input both end in the parse that takes raw bytes,
 * which lets expat call a Builder for each tag and run of text. A handler that objects records a
 * message and stops the parser; parse then returns that message instead of the tree. The Builder
 * lives on the stack of parse, so the handlers can use it only during that call.
 */
#include "SafeXml.h"
#include "SafeFiles.h"

#include <expat.h>

namespace
{
    // The state shared by the expat handlers. root owns the whole tree, while stack holds plain
    // pointers to the elements still open, the innermost last.
    struct Builder
    {
        explicit Builder (XML_Parser p, const SafeXml::Limits& l) : parser (p), limits (l) {}

        void stop (const juce::String& why)
        {
            // Only the first reason is kept: expat may still make a few calls after a stop, and
            // these must not replace it.
            if (error.isEmpty())
                error = why + " at line " + juce::String ((int) XML_GetCurrentLineNumber (parser));

            XML_StopParser (parser, XML_FALSE);
        }

        // Text is gathered until the next tag and then added as one node. Calling this before a
        // child is added or an element is closed keeps text and elements in document order.
        void flushText()
        {
            if (text.isNotEmpty() && ! stack.empty())
                stack.back()->addChildElement (juce::XmlElement::createTextElement (text));

            text.clear();
        }

        void start (const XML_Char* name, const XML_Char** attributes)
        {
            flushText();

            // The stack holds the open ancestors, so with maxDepth 2 a root and its child pass,
            // and a grandchild, arriving with two elements open, is refused.
            if ((int) stack.size() >= limits.maxDepth)
                return stop ("nested deeper than " + juce::String (limits.maxDepth) + " elements");

            if (++elements > limits.maxElements)
                return stop ("more than " + juce::String (limits.maxElements) + " elements");

            auto element = std::make_unique<juce::XmlElement> (juce::String::fromUTF8 (name));

            for (int i = 0; attributes[i] != nullptr; i += 2)
                element->setAttribute (juce::Identifier (juce::String::fromUTF8 (attributes[i])),
                                       juce::String::fromUTF8 (attributes[i + 1]));

            // Taken before ownership moves to root or to the parent, since the unique_ptr is empty
            // afterwards.
            auto* raw = element.get();

            if (stack.empty())
                root = std::move (element);
            else
                stack.back()->addChildElement (element.release());

            stack.push_back (raw);
        }

        void end()
        {
            flushText();

            // An end call can still follow a stop made in start, when the element was never
            // pushed, so the stack may be empty here.
            if (! stack.empty())
                stack.pop_back();
        }

        XML_Parser parser;
        const SafeXml::Limits& limits;
        std::unique_ptr<juce::XmlElement> root;
        std::vector<juce::XmlElement*> stack;
        juce::String text, error;
        int elements = 0;
    };

    Builder& builderOf (void* data) { return *static_cast<Builder*> (data); }
}

SafeXml::Parsed SafeXml::parse (const void* data, size_t size, const Limits& limits)
{
    Parsed result;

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
    XML_SetUserData (parser, &builder);
    XML_SetParamEntityParsing (parser, XML_PARAM_ENTITY_PARSING_NEVER);

    XML_SetElementHandler (parser,
                           [] (void* d, const XML_Char* name, const XML_Char** attributes) { builderOf (d).start (name, attributes); },
                           [] (void* d, const XML_Char*) { builderOf (d).end(); });

    XML_SetCharacterDataHandler (parser, [] (void* d, const XML_Char* s, int length)
    {
        auto& b = builderOf (d);

        // Expat may deliver one run of text in several pieces, so the check covers what is
        // gathered so far plus the new piece. The count begins again after each flushText.
        if (b.text.length() + length > b.limits.maxBytes)
            return b.stop ("too much text");

        b.text += juce::String::fromUTF8 (s, length);
    });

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
        return XML_STATUS_ERROR;
    });

    // XML_TRUE marks this as the last piece, so a document that breaks off with elements open is
    // an error.
    const auto status = XML_Parse (parser, static_cast<const char*> (data), (int) size, XML_TRUE);

    // The Builder's own message comes first, because after a stop expat itself would only report
    // that parsing was aborted.
    if (status != XML_STATUS_OK || builder.error.isNotEmpty())
    {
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
        result.document = std::move (builder.root);
    }

    // Freed only now, because the error text above still asks the parser for its line number and
    // error code.
    XML_ParserFree (parser);
    return result;
}

SafeXml::Parsed SafeXml::parse (const juce::String& text, const Limits& limits)
{
    // The byte count leaves out the terminating null, which expat would otherwise take as an
    // invalid character after the root.
    return parse (text.toRawUTF8(), text.getNumBytesAsUTF8(), limits);
}

SafeXml::Parsed SafeXml::parseFile (const juce::File& file, const Limits& limits)
{
    juce::MemoryBlock data;

    // The byte limit is passed to the reading as well, and a failed read gives its message with no
    // document.
    if (auto read = SafeFiles::readRegularFile (file, limits.maxBytes, data); read.failed())
        return { nullptr, read.getErrorMessage() };

    return parse (data.getData(), data.getSize(), limits);
}
