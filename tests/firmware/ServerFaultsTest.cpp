// The server side of a firmware upgrade going wrong: each row is a server that misbehaves
// in one way, driven through the wizard's Select Version step; each ends in its text within
// its time bound, nothing hangs, and no image that is not whole and right reaches the link.

#include "TestSupport.h"
#include "PanelTestHelpers.h"
#include "ScriptedDialogs.h"
#include "firmware/TestHttpServer.h"
#include "firmware/AcquisitionRow.h"

#include "panels/FirmwareChoosers.h"
#include "firmware/FirmwareServer.h"
#include "panels/FirmwareUpgradeComponent.h"
#include "firmware/HttpFetch.h"

#if LAYRA_TEST_BROTLI
 #include <brotli/encode.h>
#endif
#if LAYRA_TEST_ZSTD
 #include <zstd.h>
#endif

using namespace orvex;

namespace
{
    // The one entry has the pid the wizard is opened with (156) and a relative file path. Joined
    // to the server's root, that path is the "/fw/zantor_m+_v1.2.bin" the routes compare with, so
    // a change here must be repeated in them.
    const char* const mCatalogue = "<firmwares><firmware pid=\"156\" name=\"Zantor M+\" version=\"1.2\" fw=\"fw/zantor_m+_v1.2.bin\"/></firmwares>";

    // The image that counts as right everywhere in these tests: the routes serve it and the checks
    // compare against it. It is built anew on each call, so both sides must get the same bytes
    // without sharing an object.
    juce::MemoryBlock goodImage()
    {
        // Rows depend on this size: "Content-Length: 3000" is written out in their headers, and
        // the split at byte 1200 is 0.4 of it.
        juce::MemoryBlock image (3000);
        // The fixed seed makes each call return the same bytes. Random bytes also hardly compress,
        // so a compressed body cut at 60 % really loses part of the image.
        juce::Random (42).fillBitsRandomly (image.getData(), image.getSize());
        return image;
    }

    // UTF-8 without a terminating zero, so the result can be joined to other bytes in the middle
    // of a body.
    juce::MemoryBlock bytesOf (const juce::String& text)
    {
        return { text.toRawUTF8(), text.getNumBytesAsUTF8() };
    }

    // Text as UTF-16, little end first, with or without its byte-order mark.
    juce::MemoryBlock utf16 (const juce::String& text, bool byteOrderMark)
    {
        juce::MemoryBlock out;
        // The length is given because the mark is two raw bytes, not text.
        if (byteOrderMark)
            out.append ("\xff\xfe", 2);
        // The pointer steps by whole characters and each is written as one 16-bit unit, so the
        // text must stay within the characters that need no surrogate pair. The callers pass plain
        // ASCII.
        for (auto p = text.toUTF16(); ! p.isEmpty(); ++p)
        {
            // The low byte goes first: "<" is 0x3C and becomes the bytes 3C 00.
            const auto unit = (juce::uint16) *p;
            const char bytes[] = { (char) (unit & 0xff), (char) (unit >> 8) };
            out.append (bytes, 2);
        }
        return out;
    }

    // A fresh response on each call, with everything but the body at its default. Rows change one
    // or two fields of their own copy, so the changed field is the only cause of a failure.
    HttpResponse imageResponse()
    {
        HttpResponse r;
        r.body = goodImage();
        return r;
    }

    // zlib's formats: gzip, the zlib wrapper ("deflate" as HTTP names it) or raw deflate.
    juce::MemoryBlock zipped (const juce::MemoryBlock& data, int windowBits)
    {
        // The compressor writes the end of its stream, with gzip's checksum and size, when it is
        // destroyed. The inner block forces that before the bytes are read; without it the result
        // would lack its end.
        juce::MemoryOutputStream out;
        {
            // A windowBits of 0 selects zlib's default window and its wrapper; the named constants
            // select gzip or raw deflate.
            juce::GZIPCompressorOutputStream zip (out, 9, windowBits);
            zip.write (data.getData(), data.getSize());
        }
        return out.getMemoryBlock();
    }

    juce::MemoryBlock gzipped (const juce::MemoryBlock& data)
    {
        return zipped (data, juce::GZIPCompressorOutputStream::windowBitsGZIP);
    }

    // The size is rounded down: 0.4 of 3000 bytes gives 1200. The fraction must lie between 0 and
    // 1, since nothing stops a larger one from reading past the block.
    juce::MemoryBlock firstPart (const juce::MemoryBlock& data, double fraction)
    {
        return { data.getData(), (size_t) ((double) data.getSize() * fraction) };
    }

    // The first block is taken by value and extended, so the caller's block stays as it was.
    juce::MemoryBlock joined (juce::MemoryBlock a, const juce::MemoryBlock& b)
    {
        a.append (b.getData(), b.getSize());
        return a;
    }

    // The xor mask is not zero, so the byte is certain to differ afterwards. The index must be
    // below the size of the data; it is not checked.
    juce::MemoryBlock withByteChanged (juce::MemoryBlock data, size_t index)
    {
        static_cast<juce::uint8*> (data.getData())[index] ^= 0x5a;
        return data;
    }

   #if LAYRA_TEST_BROTLI
    // A brotli stream of all of data, or (ended false) of its first two thirds, flushed but
    // without the stream's last block.
    juce::MemoryBlock brotli (const juce::MemoryBlock& data, bool ended = true)
    {
        auto* encoder = BrotliEncoderCreateInstance (nullptr, nullptr, nullptr);
        juce::MemoryBlock out;
        // For the 3000-byte image, two thirds are 2000 bytes.
        size_t inLeft = ended ? data.getSize() : data.getSize() * 2 / 3;
        auto* in = static_cast<const uint8_t*> (data.getData());

        // The first operation takes in the input, the second either closes the stream or only
        // pushes out what is pending. After a flush a decoder can produce all 2000 bytes, but
        // finds no end of stream.
        for (auto op : { BROTLI_OPERATION_PROCESS, ended ? BROTLI_OPERATION_FINISH : BROTLI_OPERATION_FLUSH })
        {
            // The body must run at least once for each operation: at the second one no input is
            // left, yet the encoder still has to be told to finish or flush.
            do
            {
                uint8_t buffer[4096];
                size_t outLeft = sizeof (buffer);
                uint8_t* next = buffer;
                // The encoder moves the input pointer and count on by what it took, and the output
                // pair by what it wrote, so the next turn continues from there.
                BrotliEncoderCompressStream (encoder, op, &inLeft, &in, &outLeft, &next, nullptr);
                // What was written is the buffer's size less the room left: with 4000 of 4096
                // bytes still free, 96 are appended.
                out.append (buffer, sizeof (buffer) - outLeft);
            }
            while (inLeft > 0 || BrotliEncoderHasMoreOutput (encoder));
        }

        BrotliEncoderDestroyInstance (encoder);
        return out;
    }
   #endif

   #if LAYRA_TEST_ZSTD
    // A zstd frame of all of data, or (ended false) of its first two thirds, flushed but
    // without the frame's last block.
    juce::MemoryBlock zstd (const juce::MemoryBlock& data, bool ended = true)
    {
        auto* context = ZSTD_createCCtx();
        // Sized for the worst case with some room to spare, so one output buffer holds the whole
        // frame and the loop below needs no second one.
        juce::MemoryBlock out (ZSTD_compressBound (data.getSize()) + 64);
        ZSTD_inBuffer in { data.getData(), ended ? data.getSize() : data.getSize() * 2 / 3, 0 };
        ZSTD_outBuffer o { out.getData(), out.getSize(), 0 };
        // The call returns 0 once the frame is ended, or the pending data flushed, and entirely
        // written; any other value means there is more to do.
        while (ZSTD_compressStream2 (context, &o, &in, ended ? ZSTD_e_end : ZSTD_e_flush) != 0) {}
        ZSTD_freeCCtx (context);
        // Cuts the block from its worst-case size to the bytes written. Left uncut, the body would
        // carry stray bytes after the frame.
        out.setSize (o.pos);
        return out;
    }
   #endif

    // Only names the coding; the body is sent as given. Callers pass bytes already compressed, or
    // on purpose bytes that do not match the name.
    HttpResponse encoded (const juce::String& coding, juce::MemoryBlock body)
    {
        HttpResponse r;
        r.body = std::move (body);
        r.firstHeaders.add ("Content-Encoding: " + coding);
        return r;
    }

    // A response that arrives steadily at 200 bytes a second (20 bytes every 100 ms).
    HttpResponse steady (HttpResponse r)
    {
        // An image of 3000 bytes makes 150 pieces of 20 bytes, one every 100 ms.
        r.chunkDelayMs = 100;
        r.slowBytes = 20;
        return r;
    }

    // Adds a line without touching the response's own fields, so a header that those fields also
    // produce is sent twice. The rows on repeated lengths and types are built on that.
    HttpResponse withFirstHeader (HttpResponse r, const juce::String& line)
    {
        r.firstHeaders.add (line);
        return r;
    }

    // Differs from a response with stallAtEnd, which does send something first. The two lead to
    // different reasons: no answer here, a stalled transfer there.
    HttpResponse stalled()
    {
        HttpResponse r;
        r.neverAnswer = true;
        return r;
    }

    HttpResponse redirectTo (const juce::String& location)
    {
        HttpResponse r;
        r.status = 302;
        r.location = location;
        return r;
    }

    // An HTML page as a web server sends it for anything it does not have.
    const char* const htmlPage = "<!DOCTYPE html>\n<html><head><title>Index</title></head><body><h1>It works!</h1></body></html>\n";

    using Ends = AcquisitionEnd;

    // The reasons the user is shown, each the cause of its row.
    namespace Why
    {
        // These texts are written out here, not taken from the program, so a reworded message has
        // to be changed in both places.
        const juce::String cutShort = "the download was cut short";
        const juce::String page = "the server sent a page or a document, not a firmware file";
        const juce::String text = "the server sent text, not a firmware file";
        const juce::String types = "the server named more than one type for the file";
        const juce::String lengths = "the server announced conflicting lengths for the file";
        const juce::String elsewhere = "the server sent the download to an address the program does not go to";
        const juce::String plainHttp = "plain HTTP is used only with a server on this machine";
        const juce::String stalled = "the transfer stalled";
        const juce::String noAnswer = "the server took the connection but did not answer";
        const juce::String notHttp = "what answered is not an HTTP server";
        const juce::String unreachable = "the server could not be reached";
        const juce::String damaged = "the compressed data is damaged";
        const juce::String headers = "the server's headers are too large";
        const juce::String unframed = "the server did not say how long the file is";
        const juce::String noFile = "the catalogue names no file for this version";
        const juce::String outside = "the catalogue names a file outside the server's folder";
        // The 4 seconds are also the first part of the time bounds of the rows that expect this
        // text.
        const juce::String slow = "the server did not answer within 4 seconds";
        inline juce::String status (int s) { return "the server answered with status " + juce::String (s); }
        // The name of the coding is quoted in the message, so a row can prove that the right one
        // was blamed, as with x-foo in front of chunked.
        inline juce::String coding (const char* c) { return "the server compressed the file in a way the program does not read (" + juce::String (c) + ")"; }
    }

    // Rows fill this by position, so the order of the fields matters. The last four have defaults
    // and may be left out, but a row that needs a later one writes {} for those before it.
    struct ServerRow
    {
        // Shown when a row fails, and also read by the test: a name ending in "connection reset"
        // is skipped under Wine, so renaming such a row changes where it runs.
        const char* name;
        // Answers the catalogue (after the probe) and the file; probe answers like the catalogue
        // unless the row stalls it.
        std::function<HttpResponse (const juce::String& path, int requestNumber)> route;
        // How the run must finish: with the image loaded, with the file chooser (the catalogue
        // could not be used) or with a failed download.
        Ends ends;
        // The measured time must stay strictly below this many milliseconds.
        double boundMs;
        juce::String why {};        // part of the reason the user is shown
        // Put directly behind the address's slash, so it has to end with a slash of its own.
        juce::String base {};       // the server's folder ("mirror/")
        juce::String host {};       // the server address's host, when not 127.0.0.1
        // Compared with whole request paths, not parts of them. It proves that a file was refused
        // before it was requested, which the reason alone would not show.
        juce::String neverAsked {}; // a path the server must never be asked for ("*": nothing at all)
    };

    std::vector<ServerRow> serverRows()
    {
        // For faults in the file: both catalogue requests succeed, and the given function makes
        // the answer for the image.
        auto catalogueThen = [] (std::function<HttpResponse()> file)
        {
            // The function is captured by value because the route is called long after this helper
            // has returned. It runs for each request, so each gets its own response.
            return [file] (const juce::String& path, int) -> HttpResponse
            {
                if (path == "/firmware.xml")
                    return HttpResponse::text (mCatalogue);

                // Any other path gets a 404, so a wrongly joined file address fails the row and
                // cannot pass unnoticed.
                return path == "/fw/zantor_m+_v1.2.bin" ? file() : HttpResponse::text ("not here", 404);
            };
        };

        // For faults the probe can already meet: probe and fetch get the same answer. Other paths
        // give a good image, so a wizard that went on regardless would end in the wrong way.
        auto catalogueAnswer = [] (std::function<HttpResponse()> catalogue)
        {
            return [catalogue] (const juce::String& path, int) -> HttpResponse
            {
                return path == "/firmware.xml" ? catalogue() : imageResponse();
            };
        };

        // The catalogue as the probe sees it, then as the fetch does.
        auto catalogueFetched = [] (std::function<HttpResponse()> catalogue)
        {
            // n counts the catalogue requests from 0. The probe gets a small well-formed document,
            // so the fault is met by the fetch that follows and by its own checks.
            return [catalogue] (const juce::String& path, int n) -> HttpResponse
            {
                if (path != "/firmware.xml")
                    return imageResponse();
                return n == 0 ? HttpResponse::text ("<firmwares/>") : catalogue();
            };
        };

        // For faults in an entry: the same one-entry catalogue is served at the root and under
        // "mirror/", so a row can place the server's folder in either.
        auto catalogueOf = [] (const juce::String& entry)
        {
            return [entry] (const juce::String& path, int) -> HttpResponse
            {
                if (path == "/firmware.xml" || path == "/mirror/firmware.xml")
                    return HttpResponse::text ("<firmwares>" + entry + "</firmwares>");
                // Matches the end of the path, so the image is served in whatever folder it is
                // asked for. A file outside the server's folder would therefore load if requested,
                // and its refusal has to come from the wizard, not from a 404.
                return path.endsWith ("/zantor_m+_v2.0.bin") || path.endsWith ("/zantor_m+_v1.2.bin") ? imageResponse()
                                                                                                      : HttpResponse::text ("not here", 404);
            };
        };

        // Made once and copied into the routes that need it; these locals are gone when the table
        // is returned, so a capture by reference would dangle.
        const auto image = goodImage();
        const auto gzip = gzipped (image);

        std::vector<ServerRow> rows;
        rows.push_back ({ "the good path", catalogueThen (imageResponse), Ends::imageLoaded, 3000 });
        // An empty route means that no server is started, and the test picks a port with no
        // listener.
        rows.push_back ({ "server down", {}, Ends::fileChooser, 3000, Why::unreachable });
        rows.push_back ({ "catalogue 404", catalogueAnswer ([] { return HttpResponse::text ("gone", 404); }), Ends::fileChooser, 3000, Why::status (404) });
        rows.push_back ({ "catalogue 500", catalogueAnswer ([] { return HttpResponse::text ("broken", 500); }), Ends::fileChooser, 3000, Why::status (500) });
        rows.push_back ({ "catalogue not XML", catalogueAnswer ([] { return HttpResponse::text ("hello"); }), Ends::fileChooser, 3000,
                          "the catalogue is not XML" });
        rows.push_back ({ "catalogue empty", catalogueAnswer ([] { return HttpResponse::text (""); }), Ends::fileChooser, 3000,
                          "the catalogue is empty" });
        rows.push_back ({ "catalogue of other models", catalogueAnswer ([] { return HttpResponse::text ("<f><e pid=\"161\" fw=\"x.bin\"/></f>"); }),
                          Ends::fileChooser, 3000, "the catalogue lists no firmware for the Zantor M+" });
        // Each request stalls, the first one included, so the run ends at the probe: 4 seconds of
        // waiting and 4 more as leeway.
        rows.push_back ({ "stall at the probe", [] (const juce::String&, int) { return stalled(); }, Ends::fileChooser, 4000 + 4000, Why::slow });
        // The probe (n = 0) is answered and the fetch is not, so the longer catalogue timeout
        // applies here, not the 4 seconds of the probe.
        rows.push_back ({ "stall in the catalogue", [] (const juce::String& path, int n)
                          { return path == "/firmware.xml" && n > 0 ? stalled() : HttpResponse::text (mCatalogue); },
                          Ends::fileChooser, catalogueTimeoutMs + 5000, Why::noAnswer });
        // A third of the image arrives, then nothing more, while the connection stays open. Only a
        // watch on the transfer can end this.
        rows.push_back ({ "stall in the download", catalogueThen ([] { auto r = imageResponse(); r.sendOnly = 1000; r.stallAtEnd = true; return r; }),
                          Ends::downloadFailure, catalogueTimeoutMs + 10000, Why::stalled });
        rows.push_back ({ "download 404", catalogueThen ([] { return HttpResponse::text ("missing", 404); }), Ends::downloadFailure, 3000, Why::status (404) });
        // The length announces 3000 bytes and the connection ends after 1500.
        rows.push_back ({ "truncated, shorter than its Content-Length", catalogueThen ([] { auto r = imageResponse(); r.sendOnly = 1500; return r; }),
                          Ends::downloadFailure, 3000, Why::cutShort });
        rows.push_back ({ "truncated, chunked body without its end", catalogueThen ([] { auto r = imageResponse(); r.chunked = true; r.sendOnly = 1500; return r; }),
                          Ends::downloadFailure, 3000, Why::cutShort });
        // With neither length nor chunks, the reset is the only sign of the cut. The same body
        // with an orderly close gives another reason, as in the rows on bodies without a length
        // further down.
        rows.push_back ({ "truncated, no length, connection reset", catalogueThen ([] { auto r = imageResponse(); r.announceLength = false; r.sendOnly = 1500; r.resetAtEnd = true; return r; }),
                          Ends::downloadFailure, 3000, Why::cutShort });
        rows.push_back ({ "an HTML page with status 200", catalogueThen ([] { return HttpResponse::text ("<!DOCTYPE html><html><body>Sorry</body></html>"); }),
                          Ends::downloadFailure, 3000, Why::page });
        // The bytes are those of the good image, so the type alone must be enough to refuse it.
        rows.push_back ({ "an image served as text/html", catalogueThen ([] { auto r = imageResponse(); r.contentType = "text/html; charset=utf-8"; return r; }),
                          Ends::downloadFailure, 3000, Why::page });
        // The pid matches the unit and the server would send a good image; only the file's name
        // speaks against it.
        rows.push_back ({ "the X+ image listed for the M+", [] (const juce::String& path, int)
                          { return path == "/firmware.xml" ? HttpResponse::text ("<f><e pid=\"156\" fw=\"fw/zantor_x+_v1.0.bin\"/></f>") : imageResponse(); },
                          Ends::downloadFailure, 3000, "the file zantor_x+_v1.0.bin is not firmware for this unit" });
        // The host cannot be looked up, so a client that followed the redirect would fail for a
        // different reason than the one expected.
        rows.push_back ({ "a redirect to plain HTTP elsewhere", catalogueThen ([] { return redirectTo ("http://firmware.invalid/zantor_m+_v1.2.bin"); }),
                          Ends::downloadFailure, 3000, Why::elsewhere });
        // Each header whole, the first one too.
        rows.push_back ({ "an HTML page, its type the first header", catalogueThen ([] {
                              return withFirstHeader (HttpResponse::text ("<h1>Service temporarily unavailable</h1><p>Please try again later.</p>"), "Content-Type: text/html"); }),
                          Ends::downloadFailure, 3000, Why::page });
        rows.push_back ({ "an image served as plain text, its type the first header", catalogueThen ([] {
                              // The body is a good image. If the first header line were lost on
                              // the way, it would load and the row would fail.
                              return withFirstHeader (imageResponse(), "Content-Type: text/plain"); }),
                          Ends::downloadFailure, 3000, Why::page });
        rows.push_back ({ "an image served as JSON, its type the first header", catalogueThen ([] {
                              return withFirstHeader (imageResponse(), "Content-Type: application/json"); }),
                          Ends::downloadFailure, 3000, Why::page });
        rows.push_back ({ "a JSON error body without a type", catalogueThen ([] {
                              return HttpResponse::text ("{\"error\": \"quota exceeded\", \"retry\": 3600}"); }),
                          Ends::downloadFailure, 3000, Why::page });
        rows.push_back ({ "a JSON error body served as JSON", catalogueThen ([] {
                              // The two spaces before the bracket keep the body from starting with
                              // the JSON itself.
                              auto r = HttpResponse::text ("  [{\"error\": \"not found\"}]"); r.contentType = "application/problem+json"; return r; }),
                          Ends::downloadFailure, 3000, Why::page });
        rows.push_back ({ "a gzip-encoded body that does not decode", catalogueThen ([] {
                              // The header promises gzip, but the body is the plain image. All of
                              // it arrives, so the reason is damage and not a cut.
                              auto r = imageResponse(); r.firstHeaders.add ("Content-Encoding: gzip"); return r; }),
                          Ends::downloadFailure, 3000, Why::damaged });
        rows.push_back ({ "a redirect, Location the first header", [] (const juce::String& path, int) -> HttpResponse
                          {
                              if (path == "/firmware.xml")
                                  return HttpResponse::text (mCatalogue);
                              // Location is added as a first header and not through the location
                              // field that redirectTo fills, to put it on the first line. The
                              // image exists only at the new path, so loading it proves the
                              // redirect was followed.
                              if (path == "/fw/zantor_m+_v1.2.bin")
                                  { HttpResponse r; r.status = 302; r.firstHeaders.add ("Location: /mirror/zantor_m+_v1.2.bin"); return r; }
                              return path == "/mirror/zantor_m+_v1.2.bin" ? imageResponse() : HttpResponse::text ("not here", 404);
                          },
                          Ends::imageLoaded, 3000 });
        // Slow but steady: never taken for a stall (the image takes 15 s, the catalogue 13 s;
        // the watchdog of earlier versions cut every body slower than about 745 B/s at 11 s).
        rows.push_back ({ "an image at a steady 200 B/s", catalogueThen ([] { return steady (imageResponse()); }),
                          Ends::imageLoaded, 25000 });
        rows.push_back ({ "a catalogue at a steady 200 B/s", [] (const juce::String& path, int n) -> HttpResponse
                          {
                              if (path != "/firmware.xml")
                                  return imageResponse();
                              // 600 times 4 characters of white space, added to a catalogue of 102
                              // bytes, make 2502 bytes, which takes about 12.5 s at 200 B/s. White
                              // space behind the root tag does not change what the document says.
                              const auto padded = juce::String (mCatalogue).replace ("<firmwares>", "<firmwares>" + juce::String::repeatedString ("\n   ", 600));
                              // The probe gets the same document at full speed, so the slow body
                              // is met by the fetch alone.
                              return n == 0 ? HttpResponse::text (padded) : steady (HttpResponse::text (padded));
                          },
                          Ends::imageLoaded, 25000 });
        // The response is complete, with nothing in it, so the reason is the size and not a cut
        // download.
        rows.push_back ({ "a 0-byte image", catalogueThen ([] { return HttpResponse(); }), Ends::downloadFailure, 3000, "too small to be firmware (0 bytes)" });
        rows.push_back ({ "an image smaller than the unit takes", catalogueThen ([] { auto r = imageResponse(); r.body.setSize (511); return r; }),
                          Ends::downloadFailure, 3000, "too small to be firmware (511 bytes)" });
        rows.push_back ({ "a space in the file name", [] (const juce::String& path, int) -> HttpResponse
                          {
                              // The catalogue holds a plain space, while the request has to carry
                              // it as %20. The route accepts only the escaped form, with the plus
                              // sign left as it is.
                              if (path == "/firmware.xml")
                                  return HttpResponse::text (juce::String (mCatalogue).replace ("fw/zantor_m+_v1.2.bin", "fw/zantor_m+_v1.2 final.bin"));
                              return path == "/fw/zantor_m+_v1.2%20final.bin" ? imageResponse() : HttpResponse::text ("not here", 404);
                          },
                          Ends::imageLoaded, 3000 });
        // Only 1000 bytes come before the silence. Ending within 3 seconds is possible only if the
        // announced length is judged at once, without waiting for the body or for a stall.
        rows.push_back ({ "too large, announced", catalogueThen ([] { auto r = imageResponse(); r.announcedLength = 400ll * 1024 * 1024; r.sendOnly = 1000; r.stallAtEnd = true; return r; }),
                          Ends::downloadFailure, 3000, "larger than the unit takes" });
        // 307,200 zero bytes and no length: the limit can be noticed only by counting what
        // arrives.
        rows.push_back ({ "too large, unannounced", catalogueThen ([] { HttpResponse r; r.body.setSize (300 * 1024, true); r.announceLength = false; return r; }),
                          Ends::downloadFailure, 3000, "larger than the unit takes" });

        //==============================================================================
        // Good images in every framing and coding the program reads: each is written byte
        // for byte.
        rows.push_back ({ "good: plain, with its length", catalogueThen (imageResponse), Ends::imageLoaded, 3000 });
        rows.push_back ({ "good: chunked", catalogueThen ([] { auto r = imageResponse(); r.chunked = true; return r; }), Ends::imageLoaded, 3000 });
        rows.push_back ({ "good: chunked, sent slowly", catalogueThen ([] { auto r = imageResponse(); r.chunked = true; r.chunkDelayMs = 30; return r; }),
                          Ends::imageLoaded, 3000 });
        // The added line repeats the length the server states itself. Equal values are accepted,
        // in contrast to the rows with 2000 and 3000 below.
        rows.push_back ({ "good: the same length twice", catalogueThen ([] { return withFirstHeader (imageResponse(), "Content-Length: 3000"); }),
                          Ends::imageLoaded, 3000 });
        rows.push_back ({ "good: gzip", catalogueThen ([gzip] { return encoded ("gzip", gzip); }), Ends::imageLoaded, 3000 });
        rows.push_back ({ "good: x-gzip", catalogueThen ([gzip] { return encoded ("x-gzip", gzip); }), Ends::imageLoaded, 3000 });
        // Without a length the close proves nothing, but gzip's own trailer does. The plain image
        // sent the same way is refused.
        rows.push_back ({ "good: gzip, no length (the stream's own end)", catalogueThen ([gzip] { auto r = encoded ("gzip", gzip); r.announceLength = false; return r; }),
                          Ends::imageLoaded, 3000 });
        rows.push_back ({ "good: gzip of two members (RFC 1952)", catalogueThen ([image] {
                              // The first member holds bytes 0 to 1199, the second the remaining
                              // 1800. A decoder that stopped at the first trailer would deliver
                              // only 1200 bytes.
                              return encoded ("gzip", joined (gzipped (firstPart (image, 0.4)),
                                                              gzipped ({ static_cast<const char*> (image.getData()) + 1200, image.getSize() - 1200 }))); }),
                          Ends::imageLoaded, 3000 });
        rows.push_back ({ "good: deflate (zlib)", catalogueThen ([image] { return encoded ("deflate", zipped (image, 0)); }), Ends::imageLoaded, 3000 });
        rows.push_back ({ "good: deflate without zlib's wrapper", catalogueThen ([image] {
                              // Raw deflate has neither zlib's header nor its checksum, yet goes
                              // by the same coding name, so the reader has to tell the two forms
                              // apart by the data.
                              return encoded ("deflate", zipped (image, juce::GZIPCompressorOutputStream::windowBitsRaw)); }),
                          Ends::imageLoaded, 3000 });
        rows.push_back ({ "good: identity", catalogueThen ([] { return encoded ("identity", goodImage()); }), Ends::imageLoaded, 3000 });
        rows.push_back ({ "good: Transfer-Encoding: gzip, chunked", catalogueThen ([gzip] {
                              // Here gzip belongs to the transfer, so there is no Content-Encoding
                              // line; the chunks come off first, then the compression.
                              HttpResponse r; r.body = gzip; r.chunked = true; r.transferEncoding = "gzip, chunked"; return r; }),
                          Ends::imageLoaded, 3000 });
        rows.push_back ({ "good: gzip content inside a gzip, chunked transfer", catalogueThen ([gzip] {
                              // The image is compressed twice: one layer comes off for the
                              // transfer, the other for the content. Removing only one would leave
                              // gzip data in place of the image.
                              auto r = encoded ("gzip", gzipped (gzip)); r.chunked = true; r.transferEncoding = "gzip, chunked"; return r; }),
                          Ends::imageLoaded, 3000 });
       #if LAYRA_TEST_BROTLI
        rows.push_back ({ "good: brotli", catalogueThen ([image] { return encoded ("br", brotli (image)); }), Ends::imageLoaded, 3000 });
       #endif
       #if LAYRA_TEST_ZSTD
        rows.push_back ({ "good: zstd", catalogueThen ([image] { return encoded ("zstd", zstd (image)); }), Ends::imageLoaded, 3000 });
       #endif

        //==============================================================================
        // A compressed body is whole only when its stream ended: gzip's trailer with a
        // matching checksum and size, the last block of brotli and zstd, the end of a deflate
        // stream. Each cut body below has a length that matches what was sent.
        rows.push_back ({ "a gzip body cut at 60 %", catalogueThen ([gzip] { return encoded ("gzip", firstPart (gzip, 0.6)); }),
                          Ends::downloadFailure, 3000, Why::cutShort });
        // The trailer is 8 bytes, four of checksum and four of size. Rounding may drop one byte
        // more, which makes no difference: all the image data may decode, but nothing confirms it.
        rows.push_back ({ "a gzip body without its trailer", catalogueThen ([gzip] { return encoded ("gzip", firstPart (gzip, (double) (gzip.getSize() - 8) / (double) gzip.getSize())); }),
                          Ends::downloadFailure, 3000, Why::cutShort });
        rows.push_back ({ "a gzip body cut at 60 %, no length", catalogueThen ([gzip] { auto r = encoded ("gzip", firstPart (gzip, 0.6)); r.announceLength = false; return r; }),
                          Ends::downloadFailure, 3000, Why::cutShort });
        rows.push_back ({ "a chunked gzip transfer cut at 60 %", catalogueThen ([gzip] {
                              HttpResponse r; r.body = firstPart (gzip, 0.6); r.chunked = true; r.transferEncoding = "gzip, chunked"; return r; }),
                          Ends::downloadFailure, 3000, Why::cutShort });
        rows.push_back ({ "a deflate body cut at 60 %", catalogueThen ([image] { return encoded ("deflate", firstPart (zipped (image, 0), 0.6)); }),
                          Ends::downloadFailure, 3000, Why::cutShort });
        // The first member alone is the complete image. The row still has to fail, because the
        // stream as a whole did not end.
        rows.push_back ({ "a second gzip member cut short", catalogueThen ([gzip] { return encoded ("gzip", joined (gzip, firstPart (gzip, 0.5))); }),
                          Ends::downloadFailure, 3000, Why::cutShort });
       #if LAYRA_TEST_BROTLI
        // What arrives decodes without an error to 2000 correct bytes; only the absence of the
        // last block tells that it is not all.
        rows.push_back ({ "a brotli body without its last block", catalogueThen ([image] { return encoded ("br", brotli (image, false)); }),
                          Ends::downloadFailure, 3000, Why::cutShort });
        rows.push_back ({ "a brotli body cut at 60 %", catalogueThen ([image] { return encoded ("br", firstPart (brotli (image), 0.6)); }),
                          Ends::downloadFailure, 3000, Why::cutShort });
       #endif
       #if LAYRA_TEST_ZSTD
        rows.push_back ({ "a zstd body without its last block", catalogueThen ([image] { return encoded ("zstd", zstd (image, false)); }),
                          Ends::downloadFailure, 3000, Why::cutShort });
       #endif

        // Damaged compressed data and codings the program does not read say so.
        rows.push_back ({ "a corrupt gzip body", catalogueThen ([gzip] { return encoded ("gzip", withByteChanged (gzip, gzip.getSize() / 2)); }),
                          Ends::downloadFailure, 3000, Why::damaged });
        // The checksum takes the 8th to 5th byte from the end, so the 6th from the end lies within
        // it. The image data itself is intact.
        rows.push_back ({ "a gzip body with a wrong checksum", catalogueThen ([gzip] { return encoded ("gzip", withByteChanged (gzip, gzip.getSize() - 6)); }),
                          Ends::downloadFailure, 3000, Why::damaged });
        // The extra bytes do not start like another gzip member, so they are neither a further
        // part of the image nor a cut one.
        rows.push_back ({ "a gzip body with bytes after its end", catalogueThen ([gzip] { return encoded ("gzip", joined (gzip, bytesOf ("trailing"))); }),
                          Ends::downloadFailure, 3000, Why::damaged });
        // The body is the good image as it is. Passing it on undecoded would look like a success,
        // so the unknown name has to stop it.
        rows.push_back ({ "Content-Encoding: x-foo", catalogueThen ([] { return encoded ("x-foo", goodImage()); }),
                          Ends::downloadFailure, 3000, Why::coding ("x-foo") });
        rows.push_back ({ "Transfer-Encoding: x-foo, chunked", catalogueThen ([] {
                              auto r = imageResponse(); r.chunked = true; r.transferEncoding = "x-foo, chunked"; return r; }),
                          Ends::downloadFailure, 3000, Why::coding ("x-foo") });

        //==============================================================================
        // Lengths that disagree.
        rows.push_back ({ "two Content-Length headers, 2000 then 3000", catalogueThen ([] { return withFirstHeader (imageResponse(), "Content-Length: 2000"); }),
                          Ends::downloadFailure, 3000, Why::lengths });
        rows.push_back ({ "two Content-Length headers, 3000 then 2000", catalogueThen ([] {
                              auto r = withFirstHeader (imageResponse(), "Content-Length: 3000"); r.announcedLength = 2000; return r; }),
                          Ends::downloadFailure, 3000, Why::lengths });
        // The server's own line is switched off, so both values stand in a single header,
        // separated by a comma.
        rows.push_back ({ "Content-Length: 3000, 2000", catalogueThen ([] { auto r = withFirstHeader (imageResponse(), "Content-Length: 3000, 2000"); r.announceLength = false; return r; }),
                          Ends::downloadFailure, 3000, Why::lengths });
        // The chunks alone would deliver the whole image; the refusal rests on the length that
        // contradicts them.
        rows.push_back ({ "a length beside chunking", catalogueThen ([] { auto r = withFirstHeader (imageResponse(), "Content-Length: 2000"); r.chunked = true; return r; }),
                          Ends::downloadFailure, 3000, Why::lengths });

        // A body that ends with the connection and says nothing of its length: a cut there
        // cannot be told from the end, so only a compressed stream's own end makes it whole.
        rows.push_back ({ "no length, whole, clean close", catalogueThen ([] { auto r = imageResponse(); r.announceLength = false; return r; }),
                          Ends::downloadFailure, 3000, Why::unframed });
        rows.push_back ({ "no length, cut at a size the unit takes, clean close", catalogueThen ([] { auto r = imageResponse(); r.announceLength = false; r.sendOnly = 1500; return r; }),
                          Ends::downloadFailure, 3000, Why::unframed });
        // No reason is given for this row: 300 bytes without a length could be refused for their
        // size as well as for the framing, and only the kind of ending is fixed.
        rows.push_back ({ "no length, cut below what the unit takes, clean close", catalogueThen ([] { auto r = imageResponse(); r.announceLength = false; r.sendOnly = 300; return r; }),
                          Ends::downloadFailure, 3000 });

        //==============================================================================
        // The file name checked is the catalogue's and the final address's.
        rows.push_back ({ "the M+ file redirected to the X+ image", [] (const juce::String& path, int) -> HttpResponse
                          {
                              if (path == "/firmware.xml")
                                  return HttpResponse::text (mCatalogue);
                              // The redirect stays on the same server and leads to a good image,
                              // so only the name in the final address can cause the refusal.
                              return path == "/fw/zantor_m+_v1.2.bin" ? redirectTo ("/zantor_x+_v1.0.bin") : imageResponse();
                          },
                          Ends::downloadFailure, 3000, "the server sent the download on to zantor_x+_v1.0.bin, which is not firmware for this unit" });

        // What is not a firmware image: text in any common encoding, markup in the first
        // kilobyte, more than one type.
        rows.push_back ({ "a 2,000-byte plain-text page sent as octet-stream", catalogueThen ([] {
                              // The line has 19 characters: 105 of them would give 1995, so 106
                              // are made and the 2014 cut to 2000. That is a size other rows let
                              // through, which leaves the text itself as the cause.
                              auto r = HttpResponse::text (juce::String::repeatedString ("404 page not found\n", 106).substring (0, 2000));
                              r.contentType = "application/octet-stream"; return r; }),
                          Ends::downloadFailure, 3000, Why::text });
        rows.push_back ({ "a PHP warning line, then an HTML page", catalogueThen ([] {
                              // The body opens with an ordinary line of text, so looking for
                              // markup only at the very start would miss the page. The padding
                              // adds 3000 bytes, which keeps the size from being the reason.
                              auto r = HttpResponse::text ("PHP Warning:  Undefined variable $file in /var/www/fw/index.php on line 12\n"
                                                           + juce::String (htmlPage) + juce::String::repeatedString ("<p>padding</p>\n", 200));
                              r.contentType = "application/octet-stream"; return r; }),
                          Ends::downloadFailure, 3000, Why::page });
        rows.push_back ({ "an HTML page in UTF-16 with a byte-order mark", catalogueThen ([] {
                              HttpResponse r;
                              // 994 characters become 1988 bytes, plus 2 for the mark. Every
                              // second byte is zero, so the page looks binary until it is read as
                              // UTF-16.
                              r.body = utf16 (juce::String (htmlPage) + juce::String::repeatedString ("<p>padding</p>\n", 60), true);
                              r.contentType = "application/octet-stream"; return r; }),
                          Ends::downloadFailure, 3000, Why::page });
        rows.push_back ({ "text in UTF-16 without a byte-order mark", catalogueThen ([] {
                              HttpResponse r;
                              // 80 times 16 characters give 2560 bytes. Without a mark, only the
                              // pattern of the bytes shows that this is text.
                              r.body = utf16 (juce::String::repeatedString ("File not found. ", 80), false);
                              return r; }),
                          Ends::downloadFailure, 3000, Why::text });
        rows.push_back ({ "an HTML page after a few binary bytes", catalogueThen ([] {
                              HttpResponse r;
                              // The length must be given, since the first byte is zero and the
                              // literal would otherwise count as empty. The markup then starts at
                              // byte 8.
                              r.body.append ("\x00\x01\x02\x03\xff\xfe\x10\x80", 8);
                              const juce::String page = juce::String (htmlPage) + juce::String::repeatedString ("<p>padding</p>\n", 60);
                              r.body.append (page.toRawUTF8(), page.getNumBytesAsUTF8());
                              return r; }),
                          Ends::downloadFailure, 3000, Why::page });
        rows.push_back ({ "Content-Type text/plain, then application/octet-stream, a text body", catalogueThen ([] {
                              // The body is plain text as well, but the two types that disagree
                              // are the reason expected.
                              auto r = withFirstHeader (HttpResponse::text (juce::String::repeatedString ("Service unavailable. ", 50)), "Content-Type: text/plain");
                              r.contentType = "application/octet-stream"; return r; }),
                          Ends::downloadFailure, 3000, Why::types });
        // Both lines name the same type and the image is good, yet it is refused. A repeated type
        // is treated more strictly than a repeated, equal length.
        rows.push_back ({ "an image with its type named twice", catalogueThen ([] {
                              auto r = withFirstHeader (imageResponse(), "Content-Type: application/octet-stream");
                              r.contentType = "application/octet-stream"; return r; }),
                          Ends::downloadFailure, 3000, Why::types });

        //==============================================================================
        // Plain HTTP only to this machine: hosts that are no address of it are refused
        // before they are looked up.
        rows.push_back ({ "a redirect to 127.0.0.1.1", [] (const juce::String& path, int) -> HttpResponse
                          {
                              if (path == "/firmware.xml")
                                  return HttpResponse::text (mCatalogue);
                              // Five parts do not make an IPv4 address, though the text begins
                              // like this machine's own. A check of the beginning alone would let
                              // it through.
                              return redirectTo ("http://127.0.0.1.1:9/fw/zantor_m+_v1.2.bin");
                          },
                          Ends::downloadFailure, 3000, Why::elsewhere });
        rows.push_back ({ "a redirect to 127.0.0.999", [] (const juce::String& path, int) -> HttpResponse
                          {
                              if (path == "/firmware.xml")
                                  return HttpResponse::text (mCatalogue);
                              // The last part is above 255, so this is no address either, although
                              // it has four parts and starts with the right ones.
                              return redirectTo ("http://127.0.0.999:9/fw/zantor_m+_v1.2.bin");
                          },
                          Ends::downloadFailure, 3000, Why::elsewhere });
        // The route would deliver a good image if anything reached the server. The "*" demands
        // that not even the probe is sent.
        rows.push_back ({ "the server at http://127.0.0.999", catalogueThen (imageResponse), Ends::fileChooser, 3000, Why::plainHttp, {}, "127.0.0.999", "*" });
        rows.push_back ({ "the server at http://127.0.0.1.1", catalogueThen (imageResponse), Ends::fileChooser, 3000, Why::plainHttp, {}, "127.0.0.1.1", "*" });

        //==============================================================================
        // Every catalogue failure says why before the file chooser opens.
        rows.push_back ({ "a catalogue without entries", catalogueFetched ([] { return HttpResponse::text ("<firmwares/>"); }),
                          Ends::fileChooser, 3000, "the catalogue lists no firmware" });
        rows.push_back ({ "a catalogue of 10,001 entries", catalogueFetched ([] {
                              // One entry above the limit that the message names.
                              return HttpResponse::text ("<firmwares>" + juce::String::repeatedString ("<f pid=\"156\" fw=\"a.bin\"/>", 10001) + "</firmwares>"); }),
                          Ends::fileChooser, 3000, "the catalogue holds more than 10000 entries" });
        rows.push_back ({ "a catalogue of 100,000 entries", catalogueFetched ([] {
                              // An entry has 25 characters, so the document is about 2.5 million
                              // bytes, below the 4 MiB limit. The number of entries must therefore
                              // be the reason, not the size.
                              return HttpResponse::text ("<firmwares>" + juce::String::repeatedString ("<f pid=\"156\" fw=\"a.bin\"/>", 100000) + "</firmwares>"); }),
                          Ends::fileChooser, 5000, "the catalogue holds more than 10000 entries" });
        rows.push_back ({ "a catalogue larger than 4 MiB", catalogueFetched ([] {
                              // The spaces alone are exactly 4 MiB; the two tags take the document
                              // 23 bytes above it.
                              return HttpResponse::text ("<firmwares>" + juce::String::repeatedString (" ", 4 * 1024 * 1024) + "</firmwares>"); }),
                          Ends::fileChooser, 5000, "the catalogue is larger than 4 MiB" });
        rows.push_back ({ "a catalogue with an entity bomb", catalogueFetched ([] {
                              // Expanded, the name would be 10 x 10 x 10 = 1000 characters, which
                              // is harmless in size. The declaration itself is what the catalogue
                              // is refused for.
                              return HttpResponse::text ("<?xml version=\"1.0\"?><!DOCTYPE f [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
                                                         "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">]><f><e pid=\"156\" name=\"&c;\" fw=\"zantor_m+_v1.bin\"/></f>"); }),
                          Ends::fileChooser, 3000, "a document type declaration" });
        rows.push_back ({ "a catalogue that is not UTF-8", catalogueFetched ([] {
                              // None of these three bytes can occur in UTF-8. They sit inside an
                              // attribute, with well-formed XML on both sides.
                              HttpResponse r; r.body = bytesOf ("<firmwares><f pid=\"156\" name=\"Zantor M+ "); r.body.append ("\xff\xfe\xc0", 3);
                              r.body = joined (r.body, bytesOf ("\" fw=\"zantor_m+_v1.bin\"/></firmwares>")); return r; }),
                          Ends::fileChooser, 3000, "the catalogue is not XML: not well-formed (invalid token) at line 1" });
        rows.push_back ({ "an HTML page for the catalogue", catalogueFetched ([] {
                              auto r = HttpResponse::text (htmlPage); r.contentType = "text/html; charset=utf-8"; return r; }),
                          Ends::fileChooser, 3000, "the server sent a web page, not the catalogue" });
        rows.push_back ({ "an XHTML page for the catalogue", catalogueFetched ([] {
                              // This page is well-formed XML, so parsing it succeeds and the root
                              // element has to give it away.
                              return HttpResponse::text ("<html xmlns=\"http://www.w3.org/1999/xhtml\"><head><title>x</title></head><body/></html>"); }),
                          Ends::fileChooser, 3000, "the server sent a web page, not the catalogue" });
        rows.push_back ({ "a catalogue answered after 5.3 s", [] (const juce::String& path, int) {
                              // The delay applies to each catalogue request, so the probe meets it
                              // first. The bound of 7 seconds would also allow for waiting the 5.3
                              // seconds out; the expected ending and text rule that out.
                              auto r = HttpResponse::text (mCatalogue); r.answerDelayMs = path == "/firmware.xml" ? 5300 : 0; return r; },
                          Ends::fileChooser, 4000 + 3000, Why::slow });
        rows.push_back ({ "a catalogue whose body stalls", catalogueFetched ([] {
                              // 40 of 2102 bytes arrive. As the answer has begun, the reason is a
                              // stalled transfer and not a server that gives no answer.
                              auto r = HttpResponse::text (juce::String (mCatalogue) + juce::String::repeatedString (" ", 2000)); r.sendOnly = 40; r.stallAtEnd = true; return r; }),
                          Ends::fileChooser, catalogueTimeoutMs + 5000, Why::stalled });

        //==============================================================================
        // Download failures, each with its own reason.
        rows.push_back ({ "an image at 90 B/s", catalogueThen ([] { auto r = imageResponse(); r.chunkDelayMs = 100; r.slowBytes = 9; return r; }),
                          Ends::downloadFailure, 10000 + 5000, Why::stalled });
        rows.push_back ({ "headers, then silence", catalogueThen ([] { auto r = imageResponse(); r.sendOnly = 0; r.stallAtEnd = true; return r; }),
                          Ends::downloadFailure, 10000 + 5000, Why::stalled });
        // Something arrives all the time, but never the body, so a check that merely waits for
        // silence would not end this.
        rows.push_back ({ "an endless trickle of headers", catalogueThen ([] { auto r = imageResponse(); r.trickleHeadersMs = 100; return r; }),
                          Ends::downloadFailure, 10000 + 5000, Why::stalled });
        rows.push_back ({ "a 1 MiB header line", catalogueThen ([] {
                              return withFirstHeader (imageResponse(), "X-Padding: " + juce::String::repeatedString ("a", 1024 * 1024)); }),
                          Ends::downloadFailure, 3000, Why::headers });
        rows.push_back ({ "bytes that are not HTTP", catalogueThen ([] {
                              // The greeting of another protocol, followed by 2000 bytes of the
                              // image, so there is data enough to be taken for a download by
                              // mistake.
                              HttpResponse r; r.raw = bytesOf ("SSH-2.0-OpenSSH_9.2p1 Debian-2\r\n"); r.raw.append (goodImage().getData(), 2000); return r; }),
                          Ends::downloadFailure, 3000, Why::notHttp });
        rows.push_back ({ "a connection taken and never answered", catalogueThen ([] { return stalled(); }),
                          Ends::downloadFailure, 10000 + 5000, Why::noAnswer });

        //==============================================================================
        // The catalogue's file names: one for each version, and within the server's folder.
        rows.push_back ({ "an entry without a file", catalogueOf ("<firmware pid=\"156\" name=\"Zantor M+\" version=\"1.2\"/>"),
                          Ends::downloadFailure, 3000, Why::noFile, {}, {}, "/" });
        rows.push_back ({ "an entry whose file is blank", catalogueOf ("<firmware pid=\"156\" name=\"Zantor M+\" version=\"1.2\" fw=\"  \"/>"),
                          Ends::downloadFailure, 3000, Why::noFile, {}, {}, "/" });
        // From /mirror/ this leads to the root, where the route would serve the image; the request
        // must not be made at all.
        rows.push_back ({ "a file in the folder above the mirror", catalogueOf ("<firmware pid=\"156\" name=\"Zantor M+\" version=\"2.0\" fw=\"../zantor_m+_v2.0.bin\"/>"),
                          Ends::downloadFailure, 3000, Why::outside, "mirror/", {}, "/zantor_m+_v2.0.bin" });
        // Decoded, this is fw/../../, which leaves fw and then mirror. Both spellings of the
        // escape are used, so the check has to decode before it compares.
        rows.push_back ({ "a file two folders up, the dots encoded", catalogueOf ("<firmware pid=\"156\" name=\"Zantor M+\" version=\"2.0\" fw=\"fw/%2e%2e/%2E%2E/zantor_m+_v2.0.bin\"/>"),
                          Ends::downloadFailure, 3000, Why::outside, "mirror/", {}, "/zantor_m+_v2.0.bin" });
        rows.push_back ({ "a file named from the server's root", catalogueOf ("<firmware pid=\"156\" name=\"Zantor M+\" version=\"2.0\" fw=\"/zantor_m+_v2.0.bin\"/>"),
                          Ends::downloadFailure, 3000, Why::outside, "mirror/", {}, "/zantor_m+_v2.0.bin" });
        // The C++ escape stands for a single backslash in the catalogue.
        rows.push_back ({ "a file behind a backslash", catalogueOf ("<firmware pid=\"156\" name=\"Zantor M+\" version=\"2.0\" fw=\"..\\zantor_m+_v2.0.bin\"/>"),
                          Ends::downloadFailure, 3000, Why::outside, "mirror/" });
        // The counterpart to the refused rows: a folder below the server's own is allowed.
        rows.push_back ({ "a file in a folder of the mirror", catalogueOf ("<firmware pid=\"156\" name=\"Zantor M+\" version=\"2.0\" fw=\"fw/zantor_m+_v2.0.bin\"/>"),
                          Ends::imageLoaded, 3000, {}, "mirror/" });
        return rows;
    }
}

// The parameter is an index into serverRows(), not the row itself. The tests declared with TEST_F
// share the fixture but have no parameter, so they must not call GetParam().
class ServerFaults : public FolderTest, public ::testing::WithParamInterface<int>
{
protected:
    // The test framework builds a new fixture for each test, so scripted answers and logged
    // dialogs do not carry over from one row to the next.
    ScopedScriptedDialogs dialogs;
};

TEST_P (ServerFaults, EachRowEndsWithItsTextWithinItsBound)
{
    // The table is a temporary that is gone after this statement, so the row has to be copied; a
    // reference into it would dangle.
    const auto row = serverRows()[(size_t) GetParam()];
    SCOPED_TRACE (row.name);

   #if JUCE_WINDOWS
    // Wine's sockets report a reset peer as an orderly end of the stream, so under Wine a
    // body of no length cut by a reset cannot be told from a whole one (Windows itself
    // reports the reset).
    if (juce::String (row.name).endsWith ("connection reset"))
    {
        juce::DynamicLibrary ntdll ("ntdll.dll");

        // Wine's ntdll exports this function and the one of Windows does not, so finding it means
        // running under Wine.
        if (ntdll.getFunction ("wine_get_version") != nullptr)
            GTEST_SKIP() << "under Wine: " << row.name;
    }
   #endif

    // Declared outside the branch because its list of requests is read at the end of the test. It
    // stays empty for the row without a route.
    std::unique_ptr<TestHttpServer> server;
    juce::String address;

    if (row.route != nullptr)
    {
        // The counter is shared because the handler must be copyable to be stored in a
        // std::function, and an atomic is not copyable.
        auto count = std::make_shared<std::atomic<int>> (0);
        auto route = row.route;
        server = std::make_unique<TestHttpServer> ([route, count] (const juce::String& path)
        {
            // The first catalogue request gets 0, the next 1. Matching the end of the path covers
            // "mirror/" too, and file requests get 0 without being counted, so they do not shift
            // the numbers.
            const int n = path.endsWith ("/firmware.xml") ? (*count)++ : 0;
            return route (path, n);
        });
        address = "http://" + (row.host.isNotEmpty() ? row.host : juce::String ("127.0.0.1")) + ":"
                + juce::String (server->getPort()) + "/" + row.base;
    }
    else
    {
        juce::StreamingSocket probe; // a port nothing listens on
        // Port 0 lets the system choose a free port. The listener is closed at the end of this
        // block, before the wizard starts, so the address then leads to a port with no listener.
        probe.createListener (0, "127.0.0.1");
        address = "http://127.0.0.1:" + juce::String (probe.getBoundPort()) + "/";
    }

    // Has to outlive the call below, which takes the server's address from it.
    ScopedFirmwareServer mirror (address);
    // The image passed in is the one a successful row must end with, byte for byte; the result is
    // the time taken in milliseconds.
    const auto elapsed = pressLoadFirmwareAndCheck (*dialogs.dialogs, row.name, 0, row.ends, goodImage(), row.why);
    EXPECT_LT (elapsed, row.boundMs);

    // With "*" the whole list of requests must be empty, so a probe would fail it too. Otherwise
    // only the one path is looked for, and the requests are printed if it is found.
    if (server != nullptr && row.neverAsked == "*")
        EXPECT_EQ (server->getRequests(), juce::StringArray());
    else if (server != nullptr && row.neverAsked.isNotEmpty())
        EXPECT_FALSE (server->getRequests().contains (row.neverAsked)) << server->getRequests().joinIntoString (" ");
}

// Builds the table once just to count it. As the tests are numbered by position, a row inserted in
// the middle renumbers those after it.
INSTANTIATE_TEST_SUITE_P (Rows, ServerFaults, ::testing::Range (0, (int) serverRows().size()));

//==============================================================================
// A close request while the server keeps the wizard waiting: the wait ends at once, no
// message follows, nothing is left, and the window closes.
TEST_F (ServerFaults, ClosingDuringADownloadOrACatalogueCancelsIt)
{
    for (const bool inCatalogue : { false, true })
    {
        SCOPED_TRACE (inCatalogue ? "catalogue" : "download");
        auto count = std::make_shared<std::atomic<int>> (0);
        TestHttpServer server ([count, inCatalogue] (const juce::String& path)
        {
            // The catalogue is held back only in its own pass and only after the probe; in the
            // download pass the counter is not touched and each catalogue request is answered.
            if (path == "/firmware.xml")
                return inCatalogue && (*count)++ > 0 ? stalled() : HttpResponse::text (mCatalogue);

            auto r = imageResponse();
            r.sendOnly = 1000;
            r.stallAtEnd = true;
            return r;
        });
        ScopedFirmwareServer mirror (server.getBaseAddress());
        // Both passes use the same dialogs, so what the first one logged must not count in the
        // second.
        dialogs->shown.clear();
        dialogs->onModal = [] (juce::Component& content, const juce::String&)
        {
            // Accepts the version chooser, so the run gets as far as the download; any other
            // dialog is answered with 0.
            return dynamic_cast<FirmwareSelectComponent*> (&content) != nullptr ? 1 : 0;
        };

        auto wizard = std::make_unique<FirmwareUpgradeComponent> (156, true);
        bool closed = false, paintedMeanwhile = false;
        double askedAt = 0;
        // Runs on the message thread half a second in, when the request is already waiting. It
        // captures locals by reference, which holds because the messages are pumped below while
        // they still exist.
        juce::Timer::callAfterDelay (500, [&]
        {
            paintedMeanwhile = true; // the message loop runs while the request waits
            askedAt = juce::Time::getMillisecondCounterHiRes();
            wizard->requestClose ([&] { closed = true; });
        });

        // Returns only when the wizard has given up waiting. The timer above can fire in the
        // meantime only if the message loop is kept running.
        wizard->loadFirmwareClicked();
        // If the call came back before the timer fired, askedAt would still be 0 and the
        // difference normally far above the limit, so an early return does not pass as a quick
        // cancel.
        const auto cancelledAfter = juce::Time::getMillisecondCounterHiRes() - askedAt;
        // Gives messages already posted, such as the one that may report the close, time to arrive
        // before the checks.
        pumpMessages (50);

        EXPECT_TRUE (paintedMeanwhile);
        EXPECT_LT (cancelledAfter, 1500.0);
        EXPECT_TRUE (closed);
        // A sum of 0 means that none of the three kinds was shown: cancelling is not reported as a
        // failure and does not lead on to the file chooser.
        EXPECT_EQ (dialogs->count ("box") + dialogs->count ("async box") + dialogs->count ("open"), 0);
        EXPECT_FALSE (wizard->getFirmwareFileRef().existsAsFile());
        // Either no link was made, or it holds no image; the 1000 bytes received must not have
        // been handed over.
        EXPECT_TRUE (wizard->getLink() == nullptr || wizard->getLink()->getImageSize() == 0u);
    }
}

TEST (ServerRedirects, NeverFromHttpsToHttpOnlyToAllowedAddresses)
{
    // The resolved address is given even where it is not allowed, because resolving and permitting
    // are two steps, tested separately.
    struct Row { const char* from; const char* location; const char* resolved; bool allowed; };
    // Relative locations build on the address they come from: "c.bin" stays in /a/, "/c.bin"
    // starts at the root, and a leading "//" keeps only the scheme. Going from HTTPS to HTTP is
    // refused even towards this machine, while going from local HTTP to HTTPS elsewhere is
    // allowed.
    const Row rows[] = {
        { "https://fw.example.com/a/b.bin", "https://cdn.example.com/b.bin", "https://cdn.example.com/b.bin", true },
        { "https://fw.example.com/a/b.bin", "http://cdn.example.com/b.bin", "http://cdn.example.com/b.bin", false },
        { "https://fw.example.com/a/b.bin", "http://127.0.0.1/b.bin", "http://127.0.0.1/b.bin", false },
        { "https://fw.example.com/a/b.bin", "/c.bin", "https://fw.example.com/c.bin", true },
        { "https://fw.example.com/a/b.bin", "c.bin", "https://fw.example.com/a/c.bin", true },
        { "https://fw.example.com/a/b.bin", "//cdn.example.com/c.bin", "https://cdn.example.com/c.bin", true },
        { "http://127.0.0.1:8000/a.bin", "http://localhost:9000/b.bin", "http://localhost:9000/b.bin", true },
        { "http://127.0.0.1:8000/a.bin", "http://firmware.invalid/b.bin", "http://firmware.invalid/b.bin", false },
        { "http://127.0.0.1:8000/a/b.bin", "../c d.bin", "http://127.0.0.1:8000/c%20d.bin", true },
        { "http://127.0.0.1:8000/a.bin", "https://fw.example.com/b.bin", "https://fw.example.com/b.bin", true },
        { "http://127.0.0.1:8000/a.bin", "ftp://127.0.0.1/b.bin", "ftp://127.0.0.1/b.bin", false },
        { "http://127.0.0.1:8000/a.bin", "file:///etc/passwd", "file:///etc/passwd", false },
    };

    for (auto& r : rows)
    {
        SCOPED_TRACE (juce::String (r.from) + " -> " + r.location);
        const auto resolved = resolveRedirect (r.from, r.location);
        EXPECT_EQ (resolved, r.resolved);
        // Judges the address that was really computed, not the expected one, so a wrong resolution
        // can also show up here.
        EXPECT_EQ (isAllowedRedirect (r.from, resolved), r.allowed);
    }
}

//==============================================================================
// Plain HTTP goes only to this machine, whatever a name leads to: the address it leads to
// is checked before a connection is tried. A stand-in name service sends "localhost" to a
// documentation address (192.0.2.1); nothing is sent there, and the test server is never
// asked either.
TEST_F (ServerFaults, PlainHttpNeverLeavesTheMachineWhateverANameLeadsTo)
{
    const auto image = goodImage();
    // Listens on the port that the name is used with. If the name were still taken for this
    // machine, the requests would land here and be seen.
    TestHttpServer server ([] (const juce::String& path) -> HttpResponse
    {
        if (path == "/firmware.xml")
            return HttpResponse::text (mCatalogue);
        return imageResponse();
    });
    const auto port = juce::String (server.getPort());

    // The setting applies beyond this test, so the destructor empties it on every way out; later
    // tests would otherwise look up the name wrongly.
    struct ScopedResolved
    {
        explicit ScopedResolved (const juce::StringArray& entries) { setResolvedAddresses (entries); }
        // The entry reads host, port, address, and so applies to this port only.
        ~ScopedResolved() { setResolvedAddresses ({}); }
    } resolved (juce::StringArray { "localhost:" + port + ":192.0.2.1" });

    // Holds the name as well as the address behind it, so the text can only come from a check made
    // after the look-up.
    const juce::String why ("plain HTTP is used only with a server on this machine, not with localhost (192.0.2.1)");

    {
        // The block ends this server setting before the second one is made.
        ScopedFirmwareServer mirror ("http://localhost:" + port + "/");
        dialogs->shown.clear();
        // It is the server itself that is refused, so no catalogue is read and the run ends at the
        // file chooser.
        pressLoadFirmwareAndCheck (*dialogs.dialogs, "the server's name leads elsewhere", 0, AcquisitionEnd::fileChooser, image, why);
        EXPECT_TRUE (server.getRequests().isEmpty()) << server.getRequests().joinIntoString (" ");
    }

    // A redirect to that name from a server on this machine.
    TestHttpServer redirecting ([port] (const juce::String& path) -> HttpResponse
    {
        if (path == "/firmware.xml")
            return HttpResponse::text (mCatalogue);
        // The catalogue comes from a server that is allowed, so the run reaches the download, and
        // only the redirect leads to the refused name.
        return redirectTo ("http://localhost:" + port + "/fw/zantor_m+_v1.2.bin");
    });
    ScopedFirmwareServer mirror (redirecting.getBaseAddress());
    dialogs->shown.clear();
    // The same text as before, but as a failed download, because a version has already been
    // chosen.
    pressLoadFirmwareAndCheck (*dialogs.dialogs, "a redirect to a name that leads elsewhere", 0, AcquisitionEnd::downloadFailure, image, why);
    // This is the first server's list, not that of the redirecting one, which was of course asked.
    // It covers both halves of the test.
    EXPECT_TRUE (server.getRequests().isEmpty()) << server.getRequests().joinIntoString (" ");
}
