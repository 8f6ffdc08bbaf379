// A firmware download as a server might code it: the first byte picks the codings (one to
// three of gzip, deflate, br, zstd, identity), the second the size of the pieces the body
// arrives in; the rest is the body. Decoding stays within its bound, and the image checks
// read any bytes.

#include "FuzzSupport.h"

#include "firmware/BodyDecoding.h"
#include "firmware/ImageCheck.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    fuzz::setUp();

    if (size < 2)
        return 0;

    static const char* const codings[] = { "gzip", "deflate", "br", "zstd", "identity" };
    juce::StringArray applied;

    for (int i = 0, count = (data[0] & 3) % 3 + 1; i < count; ++i)
        applied.add (codings[((data[0] >> 2) + i * 3) % 5]);

    const size_t piece = (size_t) data[1] % 64 + 1;
    const auto* body = data + 2;
    const auto bodySize = size - 2;
    constexpr juce::int64 limit = 63487;

    juce::String unread;
    auto decoder = orvex::BodyDecoder::create (applied, unread);

    if (decoder == nullptr)
    {
        if (unread.isEmpty())
            __builtin_trap();

        return 0;
    }

    juce::MemoryBlock out;

    for (size_t at = 0; at < bodySize; at += piece)
    {
        const auto result = decoder->write (body + at, juce::jmin (piece, bodySize - at), out, limit);

        if ((juce::int64) out.getSize() > limit)
            __builtin_trap();

        if (result != orvex::BodyDecoder::Result::ok)
            break;
    }

    decoder->isComplete();

    orvex::readsAsText (body, bodySize);
    orvex::holdsMarkup (body, bodySize);
    orvex::readsAsMarkupOrJson (body, bodySize);
    return 0;
}
