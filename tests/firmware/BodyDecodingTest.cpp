// Compressed bodies are decoded as they arrive, however the network cuts them into pieces,
// and are whole only when each coded stream reached its own end.

#include "TestSupport.h"

#include "firmware/BodyDecoding.h"

#if LAYRA_TEST_BROTLI
 #include <brotli/encode.h>
#endif
#if LAYRA_TEST_ZSTD
 #include <zstd.h>
#endif

using namespace orvex;

namespace
{
    // The seed fixes the bytes, so a failing row fails the same way on the next run.
    juce::MemoryBlock randomBytes (size_t size, int seed)
    {
        juce::MemoryBlock block (size);
        juce::Random (seed).fillBitsRandomly (block.getData(), block.getSize());
        return block;
    }

    // The window bits choose the wrapper as well: the callers pass JUCE's constants for gzip and
    // for a raw stream, and 0 for zlib.
    juce::MemoryBlock zipped (const juce::MemoryBlock& data, int windowBits)
    {
        juce::MemoryOutputStream out;
        {
            // The compressor writes its last block and the trailer when it is destroyed. Its scope
            // therefore ends before the buffer is read; otherwise the result would be a cut
            // stream.
            juce::GZIPCompressorOutputStream zip (out, 6, windowBits);
            zip.write (data.getData(), data.getSize());
        }
        return out.getMemoryBlock();
    }

    // The first block is taken by value, so appending leaves the caller's data unchanged.
    juce::MemoryBlock joined (juce::MemoryBlock a, const juce::MemoryBlock& b)
    {
        a.append (b.getData(), b.getSize());
        return a;
    }

    // Copies the bytes from `from` up to but not including `to`: part (data, 0, 1000) holds bytes
    // 0 to 999.
    juce::MemoryBlock part (const juce::MemoryBlock& data, size_t from, size_t to)
    {
        return { static_cast<const char*> (data.getData()) + from, to - from };
    }

    // The outcome of one decoding: the last result, whether the streams reached their ends, and
    // the bytes that came out.
    struct Decoded
    {
        BodyDecoder::Result result = BodyDecoder::Result::ok;
        bool complete = false;
        juce::MemoryBlock body;
    };

    // Feeds the body in pieces of the given size.
    Decoded decode (const juce::StringArray& codings, const juce::MemoryBlock& body, size_t pieceSize, juce::int64 maxBytes = 1 << 20)
    {
        juce::String unread;
        auto decoder = BodyDecoder::create (codings, unread);
        Decoded d;

        // A coding the decoder does not know is reported as damaged and incomplete, so a row that
        // expects a whole or a cut body fails instead of crashing on a null pointer.
        if (decoder == nullptr)
        {
            d.result = BodyDecoder::Result::damaged;
            return d;
        }

        // Stops at the first result that is not ok. The last piece is shortened to what is left:
        // 10 bytes in pieces of 7 are written as 7 and 3. An empty body causes no write at all, so
        // isComplete alone decides that case.
        for (size_t at = 0; at < body.getSize() && d.result == BodyDecoder::Result::ok; at += pieceSize)
            d.result = decoder->write (static_cast<const char*> (body.getData()) + at, juce::jmin (pieceSize, body.getSize() - at), d.body, maxBytes);

        d.complete = decoder->isComplete();
        return d;
    }
}

TEST (FirmwareBodyDecoding, EveryCodingInAnyPiecesAndWhetherItsStreamEnded)
{
    // Half random, half repeating: both stored and compressed blocks.
    auto data = joined (randomBytes (3000, 5), juce::MemoryBlock (3000, true));
    const auto gzip = zipped (data, juce::GZIPCompressorOutputStream::windowBitsGZIP);
    const auto zlib = zipped (data, 0);
    const auto raw = zipped (data, juce::GZIPCompressorOutputStream::windowBitsRaw);
    // A gzip file may consist of several members in a row. These hold 1000 and 5000 bytes, and the
    // decoder has to go on after the first one's trailer.
    const auto twoMembers = joined (zipped (part (data, 0, 1000), juce::GZIPCompressorOutputStream::windowBitsGZIP),
                                    zipped (part (data, 1000, data.getSize()), juce::GZIPCompressorOutputStream::windowBitsGZIP));

    // A whole body is ok and complete. A cut one is also ok, since nothing in it is wrong, but it
    // is not complete. A damaged one is refused during a write.
    enum Ends { whole, cut, damaged };
    struct Row { const char* name; juce::StringArray codings; juce::MemoryBlock body; Ends ends; };
    // The cuts follow the formats: gzip has a 10-byte header and an 8-byte trailer of checksum and
    // size, and zlib ends in a 4-byte checksum. The wrong size comes from one flipped bit in the
    // third byte of the little-endian size field, which turns 6000 into 71536 while the checksum
    // still fits.
    std::vector<Row> rows = {
        { "gzip", { "gzip" }, gzip, whole },
        { "x-gzip, in capitals", { "X-GZIP" }, gzip, whole },
        { "gzip of two members", { "gzip" }, twoMembers, whole },
        { "deflate (zlib)", { "deflate" }, zlib, whole },
        { "deflate without zlib's wrapper", { "deflate" }, raw, whole },
        { "identity", { "identity" }, data, whole },
        { "no coding", {}, data, whole },
        { "gzip inside gzip", { "gzip", "gzip" }, zipped (gzip, juce::GZIPCompressorOutputStream::windowBitsGZIP), whole },
        { "gzip without its trailer", { "gzip" }, part (gzip, 0, gzip.getSize() - 8), cut },
        { "gzip without the last byte of its trailer", { "gzip" }, part (gzip, 0, gzip.getSize() - 1), cut },
        { "gzip's header alone", { "gzip" }, part (gzip, 0, 10), cut },
        { "nothing at all, said to be gzip", { "gzip" }, {}, cut },
        { "deflate cut", { "deflate" }, part (zlib, 0, zlib.getSize() / 2), cut },
        { "deflate (zlib) without its checksum", { "deflate" }, part (zlib, 0, zlib.getSize() - 4), cut },
        { "a second member cut", { "gzip" }, joined (gzip, part (gzip, 0, 30)), cut },
        { "gzip with a wrong size", { "gzip" }, [&] { auto g = gzip; static_cast<char*> (g.getData())[g.getSize() - 2] ^= 1; return g; }(), damaged },
        { "gzip with bytes after it", { "gzip" }, joined (gzip, juce::MemoryBlock ("xyz", 3)), damaged },
        { "gzip followed by zeros", { "gzip" }, joined (gzip, juce::MemoryBlock (16, true)), damaged },
        { "deflate with bytes after it", { "deflate" }, joined (zlib, juce::MemoryBlock ("xyz", 3)), damaged },
        { "not gzip at all", { "gzip" }, data, damaged },
    };

   #if LAYRA_TEST_BROTLI
    {
        // The buffer starts at the largest size the encoder could need. The encoder then stores
        // the real length in `size`, and the block is trimmed to it so that no unused bytes follow
        // the stream.
        juce::MemoryBlock br (BrotliEncoderMaxCompressedSize (data.getSize()));
        size_t size = br.getSize();
        ASSERT_TRUE (BrotliEncoderCompress (5, 22, BROTLI_MODE_GENERIC, data.getSize(), static_cast<const uint8_t*> (data.getData()),
                                            &size, static_cast<uint8_t*> (br.getData())));
        br.setSize (size);
        rows.push_back ({ "brotli", { "br" }, br, whole });
        rows.push_back ({ "brotli cut", { "br" }, part (br, 0, br.getSize() - 1), cut });
        rows.push_back ({ "brotli with bytes after it", { "br" }, joined (br, juce::MemoryBlock ("x", 1)), damaged });
        // Codings are listed in the order they were applied, so the decoder has to undo the last
        // one, gzip, first.
        rows.push_back ({ "brotli inside gzip", { "br", "gzip" }, zipped (br, juce::GZIPCompressorOutputStream::windowBitsGZIP), whole });
    }
   #endif

   #if LAYRA_TEST_ZSTD
    {
        juce::MemoryBlock zs (ZSTD_compressBound (data.getSize()));
        // ZSTD_compress returns the number of bytes it wrote, and the block is trimmed to that.
        zs.setSize (ZSTD_compress (zs.getData(), zs.getSize(), data.getData(), data.getSize(), 3));
        const auto firstHalf = part (data, 0, 2000);
        juce::MemoryBlock zs1 (ZSTD_compressBound (firstHalf.getSize()));
        zs1.setSize (ZSTD_compress (zs1.getData(), zs1.getSize(), firstHalf.getData(), firstHalf.getSize(), 3));
        juce::MemoryBlock zs2 (ZSTD_compressBound (data.getSize() - 2000));
        zs2.setSize (ZSTD_compress (zs2.getData(), zs2.getSize(), static_cast<const char*> (data.getData()) + 2000, data.getSize() - 2000, 3));
        rows.push_back ({ "zstd", { "zstd" }, zs, whole });
        rows.push_back ({ "zstd of two frames", { "zstd" }, joined (zs1, zs2), whole });
        rows.push_back ({ "zstd cut", { "zstd" }, part (zs, 0, zs.getSize() - 3), cut });
        // A zstd frame opens with a four-byte magic number, so four wrong bytes are enough to tell
        // this from the start of another frame.
        rows.push_back ({ "zstd with bytes after it", { "zstd" }, joined (zs, juce::MemoryBlock ("xyzw", 4)), damaged });
    }
   #endif

    for (auto& row : rows)
    {
        // Single bytes put a cut at every possible place, sevens cut across the fields of headers
        // and trailers, and 16384 is larger than any of these bodies and so delivers each in one
        // write.
        for (size_t piece : { (size_t) 1, (size_t) 7, (size_t) 16384 })
        {
            SCOPED_TRACE (juce::String (row.name) + ", pieces of " + juce::String ((int) piece));
            const auto d = decode (row.codings, row.body, piece);

            switch (row.ends)
            {
                case whole:
                    EXPECT_EQ (d.result, BodyDecoder::Result::ok);
                    EXPECT_TRUE (d.complete);
                    EXPECT_EQ (d.body, data);
                    break;
                case cut:
                    EXPECT_EQ (d.result, BodyDecoder::Result::ok);
                    EXPECT_FALSE (d.complete);
                    // The bytes decoded before the cut are not compared; what counts is that the
                    // stream is not taken for finished.
                    break;
                case damaged:
                    EXPECT_EQ (d.result, BodyDecoder::Result::damaged);
                    break;
            }
        }
    }
}

TEST (FirmwareBodyDecoding, CodingsItDoesNotReadAndBounds)
{
    juce::String unread;
    // On refusal the decoder is null and `unread` names the coding at fault: here only "x-foo",
    // since gzip can be read.
    EXPECT_EQ (BodyDecoder::create ({ "gzip", "x-foo" }, unread), nullptr);
    EXPECT_EQ (unread, "x-foo");
    EXPECT_EQ (BodyDecoder::create ({ "compress" }, unread), nullptr);
    EXPECT_EQ (unread, "compress");
    // Each of the five codings can be read, but so many layers are refused together, and the whole
    // list is reported.
    EXPECT_EQ (BodyDecoder::create ({ "gzip", "gzip", "gzip", "gzip", "gzip" }, unread), nullptr);
    EXPECT_EQ (unread, "gzip, gzip, gzip, gzip, gzip");

    EXPECT_TRUE (BodyDecoder::canRead ("gzip"));
    // Coding names are matched without regard to case.
    EXPECT_TRUE (BodyDecoder::canRead ("Deflate"));
    EXPECT_FALSE (BodyDecoder::canRead ("x-foo"));
    EXPECT_TRUE (BodyDecoder::acceptedCodings().startsWith ("gzip, deflate"));
   #if LAYRA_TEST_BROTLI
    EXPECT_TRUE (BodyDecoder::acceptedCodings().contains ("br"));
   #endif
   #if LAYRA_TEST_ZSTD
    EXPECT_TRUE (BodyDecoder::acceptedCodings().contains ("zstd"));
   #endif

    // A megabyte of zeros in a thousand bytes: stopped at the bound, in any pieces.
    const auto bomb = zipped (juce::MemoryBlock (1 << 20, true), juce::GZIPCompressorOutputStream::windowBitsGZIP);
    // The compressed size has to stay far below the bound of 63487 used next, so that only the
    // decoded size can go over it.
    ASSERT_LT (bomb.getSize(), 2000u);
    for (size_t piece : { (size_t) 1, (size_t) 16384 })
    {
        const auto d = decode ({ "gzip" }, bomb, piece, 63487);
        EXPECT_EQ (d.result, BodyDecoder::Result::tooLarge);
        // The bound holds for what was already handed out, not just for the result code.
        EXPECT_LE (d.body.getSize(), 63487u);
    }

    // Within a coding inside another, the inner stream's size is bounded as well.
    const auto nested = zipped (bomb, juce::GZIPCompressorOutputStream::windowBitsGZIP);
    // The outer layer yields the small compressed stream, under 2000 bytes and well within the
    // bound. The refusal can therefore come only from the inner layer's output.
    EXPECT_EQ (decode ({ "gzip", "gzip" }, nested, 16384, 63487).result, BodyDecoder::Result::tooLarge);
}
