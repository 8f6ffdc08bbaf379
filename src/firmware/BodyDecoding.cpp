/*
 * Undoes the compression of a body piece by piece, through a chain of stages that create() builds
 * in the reverse of the order the codings were applied. write() pushes each piece into the first
 * stage, whose output goes by callback straight into the next, and the last stage's output is
 * appended to the caller's block. The first result other than ok travels back through the same
 * calls and stops the work. The stages keep their state between calls, so pieces must come in
 * stream order, and isComplete() tells something final only after the last one.
 */
#include "BodyDecoding.h"

#include <zlib.h>

#if LAYRA_HAVE_BROTLI
 #include <brotli/decode.h>
#endif
#if LAYRA_HAVE_ZSTD
 #include <zstd.h>
#endif

#include <functional>

namespace orvex
{
    namespace
    {
        // More codings than this on one body are not read (each is a stage with its buffers).
        constexpr int maxCodings = 4;

        // A stage's buffer for what it decodes, handed on piece by piece.
        constexpr size_t pieceSize = 16384;

        // Both create() and canRead() compare names in this form, so " X-GZIP " and "gzip" count
        // as the same coding.
        juce::String canonicalCoding (const juce::String& coding)
        {
            const auto c = coding.trim().toLowerCase();
            return c == "x-gzip" ? juce::String ("gzip") : c;
        }
    }

    using Emit = std::function<BodyDecoder::Result (const juce::uint8*, size_t)>;

    struct BodyDecoder::Stage
    {
        virtual ~Stage() = default;

        // Decodes the next piece of the coded stream, handing on what comes out.
        virtual Result feed (const juce::uint8* data, size_t size, const Emit& emit) = 0;

        // Whether the stream has reached its own end (and nothing came after it).
        virtual bool ended() const = 0;
    };

    namespace
    {
        //==============================================================================
        // gzip (one member after another, each with its checksum and size) and deflate
        // (the zlib format with its checksum, or, as some servers send it, raw deflate,
        // which ends with its last block).
        struct ZlibStage final : BodyDecoder::Stage
        {
            explicit ZlibStage (bool isGzip) : gzip (isGzip) {}

            ~ZlibStage() override
            {
                // inflateEnd may only follow a successful inflateInit2; a stage that was never fed
                // has nothing to free.
                if (initialised)
                    inflateEnd (&z);
            }

            // windowBits picks the format as well as the window: 31 expects a gzip wrapper, 15 a
            // zlib one, and -15 raw deflate without header or checksum.
            bool start (int windowBits)
            {
                initialised = inflateInit2 (&z, windowBits) == Z_OK;
                return initialised;
            }

            BodyDecoder::Result feed (const juce::uint8* data, size_t size, const Emit& emit) override
            {
                using Result = BodyDecoder::Result;

                // Set up on the first feed and not in the constructor, because a deflate stream's
                // format is known only once its first two bytes are here.
                if (! initialised)
                {
                    if (gzip)
                    {
                        if (! start (15 + 16))
                            return Result::damaged;
                    }
                    else
                    {
                        // The zlib format announces itself in its first two bytes; without
                        // them the stream is raw deflate.
                        const auto taken = juce::jmin (size, (size_t) 2 - header.getSize());
                        // The two bytes may arrive in separate pieces. A first piece of one byte
                        // leaves the header at size 1 and returns ok below; the next piece then
                        // gives one more byte and goes on with the rest.
                        header.append (data, taken);
                        data += taken;
                        size -= taken;

                        if (header.getSize() < 2)
                            return Result::ok;

                        const auto* h = static_cast<const juce::uint8*> (header.getData());
                        // A zlib header has method 8 in the low four bits, a window code up to 7
                        // in the high four, and is a multiple of 31 when read as a big-endian
                        // number. For 0x78 0x9c that is 30876 = 31 * 996, so the stream is
                        // wrapped.
                        const bool wrapped = (h[0] & 0x0f) == 8 && (h[0] >> 4) <= 7 && ((h[0] << 8) | h[1]) % 31 == 0;

                        if (! start (wrapped ? 15 : -15))
                            return Result::damaged;

                        // These two bytes were taken out of the piece to be examined, yet they
                        // belong to the stream, so they are inflated before the remainder.
                        if (const auto r = inflateSome (h, 2, emit); r != Result::ok)
                            return r;
                    }
                }

                return inflateSome (data, size, emit);
            }

            // Returns ok only once the input is used up, so z keeps no need of the caller's bytes
            // after that. Output is handed on at most pieceSize bytes at a time.
            BodyDecoder::Result inflateSome (const juce::uint8* data, size_t size, const Emit& emit)
            {
                using Result = BodyDecoder::Result;
                z.next_in = const_cast<Bytef*> (data);
                z.avail_in = (uInt) size;

                if (size > 0)
                    sawInput = true;

                for (;;)
                {
                    // Tested before inflating, so bytes after an end are treated alike whether
                    // they come in the same piece or a later one.
                    if (streamEnded)
                    {
                        if (z.avail_in == 0)
                            return Result::ok;

                        // gzip: a further member; deflate: nothing may follow its end.
                        if (! gzip || inflateReset (&z) != Z_OK)
                            return Result::damaged;

                        // A further member has begun, so the stream counts as unfinished again
                        // until that member's own trailer has been checked.
                        streamEnded = false;
                    }

                    juce::uint8 piece[pieceSize];
                    z.next_out = piece;
                    z.avail_out = (uInt) sizeof (piece);
                    const int r = inflate (&z, Z_NO_FLUSH);
                    const auto produced = sizeof (piece) - z.avail_out;

                    // Handed on before r is examined, since the call that reports the end of the
                    // stream can also deliver its last bytes.
                    if (produced > 0)
                        if (const auto handedOn = emit (piece, produced); handedOn != Result::ok)
                            return handedOn;

                    if (r == Z_STREAM_END)
                    {
                        streamEnded = true;
                        continue;
                    }

                    // A full output buffer may hide more output, so Z_OK with avail_out at 0 goes
                    // round again. If exactly 16384 bytes were due, the next call makes no
                    // progress and gives Z_BUF_ERROR, which here just means that input is needed.
                    if (r == Z_BUF_ERROR || (r == Z_OK && z.avail_in == 0 && z.avail_out != 0))
                        return Result::ok; // all taken; more is to come

                    // A zlib stream that asks for a preset dictionary (Z_NEED_DICT) ends here too.
                    if (r != Z_OK)
                        return Result::damaged; // a wrong checksum, a broken stream
                }
            }

            bool ended() const override { return sawInput && streamEnded; }

            const bool gzip;
            bool initialised = false, streamEnded = false, sawInput = false;
            juce::MemoryBlock header;
            // Must be zeroed before inflateInit2, which reads the allocator fields; null ones
            // select zlib's own allocator.
            z_stream z {};
        };

       #if LAYRA_HAVE_BROTLI
        //==============================================================================
        // brotli: one stream, ending with its last meta-block.
        struct BrotliStage final : BodyDecoder::Stage
        {
            BrotliStage() : state (BrotliDecoderCreateInstance (nullptr, nullptr, nullptr)) {}
            ~BrotliStage() override { if (state != nullptr) BrotliDecoderDestroyInstance (state); }

            BodyDecoder::Result feed (const juce::uint8* data, size_t size, const Emit& emit) override
            {
                using Result = BodyDecoder::Result;

                // A decoder that could not be created shows up here as damaged. Bytes arriving in
                // a later piece than the stream's end are refused here, those in the same piece at
                // the success case below.
                if (state == nullptr || (finished && size > 0))
                    return Result::damaged;

                size_t inLeft = size;
                const uint8_t* in = data;

                for (;;)
                {
                    juce::uint8 piece[pieceSize];
                    size_t outLeft = sizeof (piece);
                    uint8_t* out = piece;
                    // Moves in and inLeft past what it used, so each round continues where the
                    // last one stopped, with an empty output buffer.
                    const auto r = BrotliDecoderDecompressStream (state, &inLeft, &in, &outLeft, &out, nullptr);
                    const auto produced = sizeof (piece) - outLeft;

                    if (produced > 0)
                        if (const auto handedOn = emit (piece, produced); handedOn != Result::ok)
                            return handedOn;

                    if (r == BROTLI_DECODER_RESULT_SUCCESS)
                    {
                        finished = true;
                        return inLeft == 0 ? Result::ok : Result::damaged;
                    }

                    if (r == BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT)
                        return Result::ok;

                    if (r != BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT)
                        return Result::damaged;
                }
            }

            bool ended() const override { return finished; }

            BrotliDecoderState* state;
            bool finished = false;
        };
       #endif

       #if LAYRA_HAVE_ZSTD
        //==============================================================================
        // zstd: one frame after another, each ending with its last block.
        struct ZstdStage final : BodyDecoder::Stage
        {
            // The limit is given as a power of two: 23 stands for 2^23 = 8388608 bytes. A frame
            // that wants more makes decompression fail, and feed() reports damaged.
            ZstdStage() : stream (ZSTD_createDStream())
            {
                // A frame asking for a window larger than 8 MiB is not read.
                if (stream != nullptr)
                    ZSTD_DCtx_setParameter (stream, ZSTD_d_windowLogMax, 23);
            }

            ~ZstdStage() override { if (stream != nullptr) ZSTD_freeDStream (stream); }

            BodyDecoder::Result feed (const juce::uint8* data, size_t size, const Emit& emit) override
            {
                using Result = BodyDecoder::Result;

                if (stream == nullptr)
                    return Result::damaged;

                ZSTD_inBuffer in { data, size, 0 };

                for (;;)
                {
                    juce::uint8 piece[pieceSize];
                    ZSTD_outBuffer out { piece, sizeof (piece), 0 };
                    // Remembered to spot a call that moved nothing. If a frame's last output fills
                    // the piece exactly, the loop runs once more without input, and zstd then
                    // answers with a size hint for a next frame; taking that nonzero value would
                    // make a finished body look cut short.
                    const auto before = in.pos;
                    const auto r = ZSTD_decompressStream (stream, &out, &in);

                    if (ZSTD_isError (r))
                        return Result::damaged;

                    // 0: a frame has ended and all of it has come out; a further frame may follow.
                    if (in.pos != before || out.pos > 0)
                        frameEnded = r == 0;

                    if (out.pos > 0)
                        if (const auto handedOn = emit (piece, out.pos); handedOn != Result::ok)
                            return handedOn;

                    // With the piece full, zstd may still hold decoded bytes, so having used all
                    // the input is not enough to stop.
                    if (in.pos == in.size && out.pos < out.size)
                        return Result::ok;
                }
            }

            bool ended() const override { return frameEnded; }

            ZSTD_DStream* stream;
            bool frameEnded = false;
        };
       #endif

        // Expects a name from canonicalCoding(), as the comparison is exact. Null means this build
        // has no decoder for it.
        std::unique_ptr<BodyDecoder::Stage> stageFor (const juce::String& coding)
        {
            if (coding == "gzip" || coding == "deflate")
                return std::make_unique<ZlibStage> (coding == "gzip");

           #if LAYRA_HAVE_BROTLI
            if (coding == "br")
                return std::make_unique<BrotliStage>();
           #endif

           #if LAYRA_HAVE_ZSTD
            if (coding == "zstd")
                return std::make_unique<ZstdStage>();
           #endif

            return {};
        }
    }

    //==============================================================================
    BodyDecoder::~BodyDecoder() = default;

    // On failure returns null and puts the reason in unreadCoding, which is left untouched on
    // success. An empty list gives a decoder that passes bytes through unchanged.
    std::unique_ptr<BodyDecoder> BodyDecoder::create (const juce::StringArray& codings, juce::String& unreadCoding)
    {
        std::unique_ptr<BodyDecoder> decoder (new BodyDecoder());
        juce::StringArray applied;

        // Dropped here, empty names and "identity" neither become stages nor count towards
        // maxCodings.
        for (auto& c : codings)
            if (const auto coding = canonicalCoding (c); coding.isNotEmpty() && coding != "identity")
                applied.add (coding);

        if (applied.size() > maxCodings)
        {
            unreadCoding = applied.joinIntoString (", ");
            return {};
        }

        // The coding applied last is undone first.
        for (int i = applied.size(); --i >= 0;)
        {
            // For "gzip" then "br", i runs 1, 0: the br stage comes first and feeds the gzip
            // stage.
            auto stage = stageFor (applied[i]);

            if (stage == nullptr)
            {
                unreadCoding = applied[i];
                return {};
            }

            decoder->stages.push_back (std::move (stage));
        }

        return decoder;
    }

    // maxBytes bounds the whole of out, including what it held before this call. A piece that
    // would cross the bound is not appended, but earlier pieces stay in out even when the result
    // is an error.
    BodyDecoder::Result BodyDecoder::write (const void* data, size_t size, juce::MemoryBlock& out, juce::int64 maxBytes)
    {
        // What a stage decodes is bounded too, a little above the body's own bound (a
        // compressed inner coding can be slightly larger than what it holds).
        const auto stageLimit = maxBytes * 2 + 65536;
        // Adds zeros on the first call only; later calls keep the counts, so the stage limit
        // covers the whole body and not one piece.
        produced.resize (stages.size(), 0);

        // A std::function because the lambda calls itself through its name. index is the stage to
        // feed, and one past the last stage means the output block.
        std::function<Result (size_t, const juce::uint8*, size_t)> handOn = [&] (size_t index, const juce::uint8* bytes, size_t count) -> Result
        {
            if (index == stages.size())
            {
                // With maxBytes at 20000, a first piece of 16384 fits, while a second would make
                // 32768 and is refused before anything is copied.
                if ((juce::int64) out.getSize() + (juce::int64) count > maxBytes)
                    return Result::tooLarge;

                out.append (bytes, count);
                return Result::ok;
            }

            return stages[index]->feed (bytes, count, [&, index] (const juce::uint8* piece, size_t n) -> Result
            {
                produced[index] += (juce::int64) n;

                // The last stage is left out because its output meets the exact bound on out. For
                // maxBytes of 1000000 an earlier stage may hand on 2065536 bytes; since the check
                // follows each piece, a small body that expands hugely is stopped within one piece
                // of that.
                if (index + 1 < stages.size() && produced[index] > stageLimit)
                    return Result::tooLarge;

                return handOn (index + 1, piece, n);
            });
        };

        return handOn (0, static_cast<const juce::uint8*> (data), size);
    }

    // Each stage has to agree, since an outer stream can end properly around an inner one that was
    // cut short.
    bool BodyDecoder::isComplete() const
    {
        for (auto& stage : stages)
            if (! stage->ended())
                return false;

        return true;
    }

    bool BodyDecoder::canRead (const juce::String& coding)
    {
        const auto c = canonicalCoding (coding);
        // Tries to build the stage and discards it, so the answer follows the same build switches
        // as create().
        return c == "identity" || stageFor (c) != nullptr;
    }

    // Has to name the same codings as stageFor(), under the same switches, or a server could
    // choose one that create() then refuses.
    juce::String BodyDecoder::acceptedCodings()
    {
        juce::String codings ("gzip, deflate");

       #if LAYRA_HAVE_BROTLI
        codings << ", br";
       #endif

       #if LAYRA_HAVE_ZSTD
        codings << ", zstd";
       #endif

        return codings;
    }
}
