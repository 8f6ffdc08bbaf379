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
        const auto size = reply.body.getSize();

        return reply.outcome == HttpReply::Outcome::complete
            && reply.status == 200
            && ! isDocumentType (reply.contentType)
            && ! readsAsMarkupOrJson (reply.body.getData(), size)
            && size >= minimumImageSize && size < imageSizeLimit
            && firmwareFileMatchesModel (fileName.toLowerCase().trim(), model);
    }
}
