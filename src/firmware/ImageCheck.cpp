#include "ImageCheck.h"
#include "DeviceModels.h"
#include "UpgradeProtocol.h"

#include <string>
#include <vector>

namespace orvex
{
    namespace
    {
        // What the checks of text and markup look at.
        constexpr size_t firstKilobyte = 1024;

        enum class Encoding { bytes, utf16le, utf16be, utf32le, utf32be };

        // The encoding the first bytes show, and how many bytes its byte order mark takes.
        Encoding encodingOf (const juce::uint8* b, size_t n, size_t& markSize)
        {
            markSize = 0;
            const auto starts = [b, n] (std::initializer_list<int> mark)
            {
                size_t i = 0;
                for (auto m : mark)
                    if (i >= n || b[i++] != (juce::uint8) m)
                        return false;
                return true;
            };

            if (starts ({ 0xef, 0xbb, 0xbf }))          { markSize = 3; return Encoding::bytes; }
            if (starts ({ 0xff, 0xfe, 0x00, 0x00 }))    { markSize = 4; return Encoding::utf32le; }
            if (starts ({ 0x00, 0x00, 0xfe, 0xff }))    { markSize = 4; return Encoding::utf32be; }
            if (starts ({ 0xff, 0xfe }))                { markSize = 2; return Encoding::utf16le; }
            if (starts ({ 0xfe, 0xff }))                { markSize = 2; return Encoding::utf16be; }

            // UTF-16 without a mark: text in the Latin letters has a zero byte in nearly
            // every pair, always on the same side.
            if (n >= 8)
            {
                size_t zeroLow = 0, zeroHigh = 0, pairs = n / 2;

                for (size_t i = 0; i + 1 < n; i += 2)
                {
                    zeroLow += b[i] == 0 ? 1 : 0;
                    zeroHigh += b[i + 1] == 0 ? 1 : 0;
                }

                if (zeroHigh * 10 >= pairs * 9 && zeroLow == 0)
                    return Encoding::utf16le;

                if (zeroLow * 10 >= pairs * 9 && zeroHigh == 0)
                    return Encoding::utf16be;
            }

            return Encoding::bytes;
        }

        // The characters of the first kilobyte, as its encoding gives them (single bytes
        // stand for themselves: a UTF-8 sequence is a few characters past ASCII).
        std::vector<juce::uint32> firstCharacters (const void* data, size_t size)
        {
            const auto* b = static_cast<const juce::uint8*> (data);
            const auto n = juce::jmin (size, firstKilobyte);
            size_t i = 0;
            const auto encoding = encodingOf (b, n, i);
            std::vector<juce::uint32> characters;

            switch (encoding)
            {
                case Encoding::bytes:
                    for (; i < n; ++i)
                        characters.push_back (b[i]);
                    break;
                case Encoding::utf16le:
                case Encoding::utf16be:
                    for (; i + 1 < n; i += 2)
                        characters.push_back (encoding == Encoding::utf16le ? (juce::uint32) (b[i] | (b[i + 1] << 8))
                                                                            : (juce::uint32) ((b[i] << 8) | b[i + 1]));
                    break;
                case Encoding::utf32le:
                case Encoding::utf32be:
                    for (; i + 3 < n; i += 4)
                        characters.push_back (encoding == Encoding::utf32le
                                                ? (juce::uint32) b[i] | ((juce::uint32) b[i + 1] << 8) | ((juce::uint32) b[i + 2] << 16) | ((juce::uint32) b[i + 3] << 24)
                                                : ((juce::uint32) b[i] << 24) | ((juce::uint32) b[i + 1] << 16) | ((juce::uint32) b[i + 2] << 8) | (juce::uint32) b[i + 3]);
                    break;
            }

            // Wide characters past what a text holds (C1 controls, non-characters, beyond
            // Unicode) make a wide reading no text at all; a single byte past 0x7f may be
            // part of a UTF-8 sequence or a Latin letter.
            if (encoding != Encoding::bytes)
                for (auto& c : characters)
                    if ((c >= 0x80 && c < 0xa0) || c == 0xfffe || c == 0xffff || c > 0x10ffff)
                        c = 0;

            return characters;
        }

        bool isTextCharacter (juce::uint32 c)
        {
            return c == '\t' || c == '\n' || c == '\r' || c == '\f' || (c >= 0x20 && c != 0x7f);
        }
    }

    bool isDocumentType (const juce::String& contentType)
    {
        const auto type = contentType.upToFirstOccurrenceOf (";", false, false).trim().toLowerCase();

        return type.startsWith ("text/")
            || type.contains ("html") || type.contains ("xml") || type.contains ("json");
    }

    bool readsAsMarkupOrJson (const void* data, size_t size)
    {
        const auto* bytes = static_cast<const juce::uint8*> (data);
        size_t i = 0;

        // A byte order mark and white space may come first.
        if (size >= 3 && bytes[0] == 0xef && bytes[1] == 0xbb && bytes[2] == 0xbf)
            i = 3;

        while (i < size && (bytes[i] == ' ' || bytes[i] == '\t' || bytes[i] == '\r' || bytes[i] == '\n'))
            ++i;

        if (i >= size || (bytes[i] != '<' && bytes[i] != '{' && bytes[i] != '['))
            return false;

        // An image may open with one of these bytes by chance; a document is text: no
        // control bytes in its first 256 bytes beyond tabs and line breaks.
        for (auto end = juce::jmin (size, i + 256); i < end; ++i)
            if ((bytes[i] < 0x20 && bytes[i] != '\t' && bytes[i] != '\r' && bytes[i] != '\n') || bytes[i] == 0x7f)
                return false;

        return true;
    }

    bool readsAsText (const void* data, size_t size)
    {
        const auto characters = firstCharacters (data, size);

        if (characters.empty())
            return false;

        for (auto c : characters)
            if (! isTextCharacter (c))
                return false;

        return true;
    }

    bool holdsMarkup (const void* data, size_t size)
    {
        // The first kilobyte in lower case, what is past ASCII as '?'.
        std::string text;

        for (auto c : firstCharacters (data, size))
            text += c < 0x80 ? (char) juce::CharacterFunctions::toLowerCase ((juce::juce_wchar) c) : '?';

        // Tags of a page or a document, each long enough not to turn up in an image by chance.
        static const char* const tags[] = { "<!doctype", "<html", "<head", "<body", "<?xml", "<?php", "<script", "<title",
                                            "<meta", "<div", "<span", "<table", "<br>", "<br/", "<br ", "<h1>", "<h1 ",
                                            "<!--", "<a href", "<pre>", "<hr>", "<hr/", "<center>", "</b>", "</p>" };

        for (auto* tag : tags)
            if (text.find (tag) != std::string::npos)
                return true;

        return false;
    }

    bool isFirmwareImage (const HttpReply& reply, const juce::String& fileName, int model)
    {
        return firmwareImageProblem (reply, fileName, model).isEmpty();
    }

    juce::String firmwareImageProblem (const HttpReply& reply, const juce::String& fileName, int model)
    {
        using Outcome = HttpReply::Outcome;
        const auto size = reply.body.getSize();
        const auto* data = reply.body.getData();
        const auto bytes = [] (juce::uint64 n) { return juce::String ((juce::int64) n) + " bytes"; };
        const auto tooLarge = "the file is larger than the unit takes (at most " + bytes (imageSizeLimit - 1) + ")";

        if (reply.outcome == Outcome::tooLarge)
            return tooLarge;

        if (reply.outcome != Outcome::complete)
            return reply.describe();

        if (reply.status != 200)
            return "the server answered with status " + juce::String (reply.status);

        // What a firmware image is not.
        if (reply.contentTypes > 1)
            return "the server named more than one type for the file";

        if (isDocumentType (reply.contentType) || readsAsMarkupOrJson (data, size) || holdsMarkup (data, size))
            return "the server sent a page or a document, not a firmware file";

        if (readsAsText (data, size))
            return "the server sent text, not a firmware file";

        if (! reply.endIsKnown())
            return "the server did not say how long the file is, so a download cut short could not be told from a whole one";

        if (size < minimumImageSize)
            return "the file is too small to be firmware (" + bytes (size) + ")";

        if (size >= imageSizeLimit)
            return tooLarge;

        if (! firmwareFileMatchesModel (fileName.toLowerCase().trim(), model))
            return "the file " + fileName.trim() + " is not firmware for this unit";

        // A redirect leads to another file: its name must fit too.
        if (reply.finalAddress.isNotEmpty())
            if (const auto finalName = fileNameOfAddress (reply.finalAddress); ! firmwareFileMatchesModel (finalName.toLowerCase().trim(), model))
                return "the server sent the download on to " + finalName + ", which is not firmware for this unit";

        return {};
    }
}
