#pragma once

// Whether what a server sent for a firmware file is an image the unit can take.

#include "HttpFetch.h"

namespace orvex
{
    // A whole transfer with status 200 whose end is known (its length, its last chunk, or the
    // end of a whole compressed stream), a single content type that is not text, HTML, XML or
    // JSON, a body that is no text in a common encoding and holds no markup in its first
    // kilobyte, a size the unit takes (512 up to 63,487 bytes), and file names that fit the
    // model: the catalogue's, and the one of the address that finally answered.
    //
    // A body of no length and no chunking ends with the connection, where a cut looks like
    // the end; the upgrade protocol carries no checksum of the image to tell them apart, so
    // such a body is taken only when a compressed stream around it reached its own end.
    bool isFirmwareImage (const HttpReply& reply, const juce::String& fileName, int model);

    // Why what the server sent is not such an image, in the user's words; empty when it is.
    juce::String firmwareImageProblem (const HttpReply& reply, const juce::String& fileName, int model);

    // Whether bytes are text that opens as markup or JSON (an error page, a document).
    bool readsAsMarkupOrJson (const void* data, size_t size);

    // Whether the first kilobyte is text: characters and line breaks only, as single bytes
    // (ASCII, UTF-8, Latin-1), or as UTF-16 or UTF-32 (with a byte order mark, or UTF-16's
    // zero bytes showing).
    bool readsAsText (const void* data, size_t size);

    // Whether the first kilobyte holds HTML, XML or PHP markup anywhere, in any of those encodings.
    bool holdsMarkup (const void* data, size_t size);

    // Whether a content type names text, HTML, XML or JSON.
    bool isDocumentType (const juce::String& contentType);
}
