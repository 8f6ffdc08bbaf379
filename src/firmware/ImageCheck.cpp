#include "ImageCheck.h"
#include "DeviceModels.h"
#include "UpgradeProtocol.h"

namespace orvex
{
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

    bool isFirmwareImage (const HttpReply& reply, const juce::String& fileName, int model)
    {
        return firmwareImageProblem (reply, fileName, model).isEmpty();
    }

    juce::String firmwareImageProblem (const HttpReply& reply, const juce::String& fileName, int model)
    {
        using Outcome = HttpReply::Outcome;
        const auto size = reply.body.getSize();
        const auto bytes = [] (juce::uint64 n) { return juce::String ((juce::int64) n) + " bytes"; };
        const auto tooLarge = "the file is larger than the unit takes (at most " + bytes (imageSizeLimit - 1) + ")";

        switch (reply.outcome)
        {
            case Outcome::complete:         break;
            case Outcome::noConnection:     return "the server could not be reached";
            case Outcome::tooLarge:         return tooLarge;
            case Outcome::cutShort:         return "the download was cut short";
            case Outcome::redirectRefused:  return "the server sent the download to an address the program does not go to";
            case Outcome::tooManyRedirects: return "the server redirected the download too many times";
            case Outcome::cancelled:        return "the download was cancelled";
        }

        if (reply.status != 200)
            return "the server answered with status " + juce::String (reply.status);

        if (isDocumentType (reply.contentType) || readsAsMarkupOrJson (reply.body.getData(), size))
            return "the server sent a page or a document, not a firmware file";

        if (size < minimumImageSize)
            return "the file is too small to be firmware (" + bytes (size) + ")";

        if (size >= imageSizeLimit)
            return tooLarge;

        if (! firmwareFileMatchesModel (fileName.toLowerCase().trim(), model))
            return "the file " + fileName.trim() + " is not firmware for this unit";

        return {};
    }
}
