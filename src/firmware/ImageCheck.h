#pragma once

// Whether what a server sent for a firmware file is an image the unit can take.

#include "HttpFetch.h"

namespace orvex
{
    // A whole transfer by curl's account with status 200, a content type that is not text,
    // HTML, XML or JSON, a body that does not read as markup or JSON, a size the unit takes
    // (512 up to 63,487 bytes), and a file name that fits the model.
    //
    // A body of no length and no chunking that ends with a clean close cannot be told
    // from one cut short: for it the size the unit takes is the only check the upgrade
    // protocol allows (it carries no checksum of the whole image).
    bool isFirmwareImage (const HttpReply& reply, const juce::String& fileName, int model);

    // Why what the server sent is not such an image, in the user's words; empty when it is.
    juce::String firmwareImageProblem (const HttpReply& reply, const juce::String& fileName, int model);

    // Whether bytes are text that opens as markup or JSON (an error page, a document).
    bool readsAsMarkupOrJson (const void* data, size_t size);

    // Whether a content type names text, HTML, XML or JSON.
    bool isDocumentType (const juce::String& contentType);
}
