#pragma once

// The codings a server may put on a body (Content-Encoding, and Transfer-Encoding besides
// chunked), decoded as the bytes arrive, and whether each decoded stream reached its own
// end: gzip's trailer with a matching checksum and size (several members, one after the
// other, as RFC 1952 allows), the end of a deflate stream with its checksum, brotli's last
// block, the end of a zstd frame. A body whose stream never ended was cut short, whatever
// its length said.

#include <juce_core/juce_core.h>

#include <memory>
#include <vector>

namespace orvex
{
    class BodyDecoder
    {
    public:
        // codings: as the sender applied them, first to last ("gzip", "br", ...); "identity"
        // does nothing. Fails with the first coding this build does not read.
        static std::unique_ptr<BodyDecoder> create (const juce::StringArray& codings, juce::String& unreadCoding);

        ~BodyDecoder();

        enum class Result { ok, damaged, tooLarge };

        // Decodes the next piece of the body, appending what comes out to `out`, which never
        // grows past maxBytes (tooLarge instead). Every stage's own output is bounded too.
        Result write (const void* data, size_t size, juce::MemoryBlock& out, juce::int64 maxBytes);

        // Whether every coded stream has reached its end, with nothing after it. Without
        // codings: true.
        bool isComplete() const;
        bool hasCodings() const noexcept { return ! stages.empty(); }

        // The codings this build reads, for the request's Accept-Encoding.
        static juce::String acceptedCodings();
        static bool canRead (const juce::String& coding);

        struct Stage;

    private:
        BodyDecoder() = default;
        std::vector<std::unique_ptr<Stage>> stages; // in decoding order: the last coding applied first
        std::vector<juce::int64> produced;          // what each stage has handed on so far
    };
}
