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


using namespace orvex;

namespace
{
    const char* const mCatalogue = "<firmwares><firmware pid=\"156\" name=\"Zantor M+\" version=\"1.2\" fw=\"fw/zantor_m+_v1.2.bin\"/></firmwares>";

    juce::MemoryBlock goodImage()
    {
        juce::MemoryBlock image (3000);
        juce::Random (42).fillBitsRandomly (image.getData(), image.getSize());
        return image;
    }

    HttpResponse imageResponse()
    {
        HttpResponse r;
        r.body = goodImage();
        return r;
    }

    juce::MemoryBlock gzipped (const juce::MemoryBlock& data)
    {
        juce::MemoryOutputStream out;
        {
            juce::GZIPCompressorOutputStream gzip (out, 9, juce::GZIPCompressorOutputStream::windowBitsGZIP);
            gzip.write (data.getData(), data.getSize());
        }
        return out.getMemoryBlock();
    }

    // A response that arrives steadily at 200 bytes a second (20 bytes every 100 ms).
    HttpResponse steady (HttpResponse r)
    {
        r.chunkDelayMs = 100;
        r.slowBytes = 20;
        return r;
    }

    HttpResponse withFirstHeader (HttpResponse r, const juce::String& line)
    {
        r.firstHeaders.add (line);
        return r;
    }

    HttpResponse stalled()
    {
        HttpResponse r;
        r.neverAnswer = true;
        return r;
    }

    using Ends = AcquisitionEnd;

    struct ServerRow
    {
        const char* name;
        // Answers the catalogue (after the probe) and the file; probe answers like the catalogue
        // unless the row stalls it.
        std::function<HttpResponse (const juce::String& path, int requestNumber)> route;
        Ends ends;
        double boundMs;
    };

    std::vector<ServerRow> serverRows()
    {
        auto catalogueThen = [] (std::function<HttpResponse()> file)
        {
            return [file] (const juce::String& path, int) -> HttpResponse
            {
                if (path == "/firmware.xml")
                    return HttpResponse::text (mCatalogue);

                return path == "/fw/zantor_m+_v1.2.bin" ? file() : HttpResponse::text ("not here", 404);
            };
        };

        auto catalogueAnswer = [] (std::function<HttpResponse()> catalogue)
        {
            return [catalogue] (const juce::String& path, int) -> HttpResponse
            {
                return path == "/firmware.xml" ? catalogue() : imageResponse();
            };
        };

        std::vector<ServerRow> rows;
        rows.push_back ({ "the good path", catalogueThen (imageResponse), Ends::imageLoaded, 3000 });
        rows.push_back ({ "server down", {}, Ends::fileChooser, 3000 });
        rows.push_back ({ "catalogue 404", catalogueAnswer ([] { return HttpResponse::text ("gone", 404); }), Ends::fileChooser, 3000 });
        rows.push_back ({ "catalogue 500", catalogueAnswer ([] { return HttpResponse::text ("broken", 500); }), Ends::fileChooser, 3000 });
        rows.push_back ({ "catalogue not XML", catalogueAnswer ([] { return HttpResponse::text ("hello"); }), Ends::fileChooser, 3000 });
        rows.push_back ({ "catalogue empty", catalogueAnswer ([] { return HttpResponse::text (""); }), Ends::fileChooser, 3000 });
        rows.push_back ({ "catalogue of other models", catalogueAnswer ([] { return HttpResponse::text ("<f><e pid=\"161\" fw=\"x.bin\"/></f>"); }),
                          Ends::fileChooser, 3000 });
        rows.push_back ({ "stall at the probe", [] (const juce::String&, int) { return stalled(); }, Ends::fileChooser, 4000 + 4000 });
        rows.push_back ({ "stall in the catalogue", [] (const juce::String& path, int n)
                          { return path == "/firmware.xml" && n > 0 ? stalled() : HttpResponse::text (mCatalogue); },
                          Ends::fileChooser, catalogueTimeoutMs + 5000 });
        rows.push_back ({ "stall in the download", catalogueThen ([] { auto r = imageResponse(); r.sendOnly = 1000; r.stallAtEnd = true; return r; }),
                          Ends::downloadFailure, catalogueTimeoutMs + 10000 });
        rows.push_back ({ "download 404", catalogueThen ([] { return HttpResponse::text ("missing", 404); }), Ends::downloadFailure, 3000 });
        rows.push_back ({ "truncated, shorter than its Content-Length", catalogueThen ([] { auto r = imageResponse(); r.sendOnly = 1500; return r; }),
                          Ends::downloadFailure, 3000 });
        rows.push_back ({ "truncated, chunked body without its end", catalogueThen ([] { auto r = imageResponse(); r.chunked = true; r.sendOnly = 1500; return r; }),
                          Ends::downloadFailure, 3000 });
        rows.push_back ({ "truncated, no length, connection reset", catalogueThen ([] { auto r = imageResponse(); r.announceLength = false; r.sendOnly = 1500; r.resetAtEnd = true; return r; }),
                          Ends::downloadFailure, 3000 });
        rows.push_back ({ "an HTML page with status 200", catalogueThen ([] { return HttpResponse::text ("<!DOCTYPE html><html><body>Sorry</body></html>"); }),
                          Ends::downloadFailure, 3000 });
        rows.push_back ({ "an image served as text/html", catalogueThen ([] { auto r = imageResponse(); r.contentType = "text/html; charset=utf-8"; return r; }),
                          Ends::downloadFailure, 3000 });
        rows.push_back ({ "the X+ image listed for the M+", [] (const juce::String& path, int)
                          { return path == "/firmware.xml" ? HttpResponse::text ("<f><e pid=\"156\" fw=\"fw/zantor_x+_v1.0.bin\"/></f>") : imageResponse(); },
                          Ends::downloadFailure, 3000 });
        rows.push_back ({ "a redirect to plain HTTP elsewhere", catalogueThen ([] { HttpResponse r; r.status = 302; r.location = "http://firmware.invalid/zantor_m+_v1.2.bin"; return r; }),
                          Ends::downloadFailure, 3000 });
        // Each header whole, the first one too.
        rows.push_back ({ "an HTML page, its type the first header", catalogueThen ([] {
                              return withFirstHeader (HttpResponse::text ("<h1>Service temporarily unavailable</h1><p>Please try again later.</p>"), "Content-Type: text/html"); }),
                          Ends::downloadFailure, 3000 });
        rows.push_back ({ "an image served as plain text, its type the first header", catalogueThen ([] {
                              return withFirstHeader (imageResponse(), "Content-Type: text/plain"); }),
                          Ends::downloadFailure, 3000 });
        rows.push_back ({ "an image served as JSON, its type the first header", catalogueThen ([] {
                              return withFirstHeader (imageResponse(), "Content-Type: application/json"); }),
                          Ends::downloadFailure, 3000 });
        rows.push_back ({ "a JSON error body without a type", catalogueThen ([] {
                              return HttpResponse::text ("{\"error\": \"quota exceeded\", \"retry\": 3600}"); }),
                          Ends::downloadFailure, 3000 });
        rows.push_back ({ "a JSON error body served as JSON", catalogueThen ([] {
                              auto r = HttpResponse::text ("  [{\"error\": \"not found\"}]"); r.contentType = "application/problem+json"; return r; }),
                          Ends::downloadFailure, 3000 });
        rows.push_back ({ "a gzip-encoded image", catalogueThen ([] {
                              HttpResponse r; r.body = gzipped (goodImage()); r.firstHeaders.add ("Content-Encoding: gzip"); return r; }),
                          Ends::imageLoaded, 3000 });
        rows.push_back ({ "a gzip-encoded body that does not decode", catalogueThen ([] {
                              auto r = imageResponse(); r.firstHeaders.add ("Content-Encoding: gzip"); return r; }),
                          Ends::downloadFailure, 3000 });
        rows.push_back ({ "a redirect, Location the first header", [] (const juce::String& path, int) -> HttpResponse
                          {
                              if (path == "/firmware.xml")
                                  return HttpResponse::text (mCatalogue);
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
                              const auto padded = juce::String (mCatalogue).replace ("<firmwares>", "<firmwares>" + juce::String::repeatedString ("\n   ", 600));
                              return n == 0 ? HttpResponse::text (padded) : steady (HttpResponse::text (padded));
                          },
                          Ends::imageLoaded, 25000 });
        rows.push_back ({ "a 0-byte image", catalogueThen ([] { return HttpResponse(); }), Ends::downloadFailure, 3000 });
        rows.push_back ({ "an image smaller than the unit takes", catalogueThen ([] { auto r = imageResponse(); r.body.setSize (511); return r; }),
                          Ends::downloadFailure, 3000 });
        rows.push_back ({ "a space in the file name", [] (const juce::String& path, int) -> HttpResponse
                          {
                              if (path == "/firmware.xml")
                                  return HttpResponse::text (juce::String (mCatalogue).replace ("fw/zantor_m+_v1.2.bin", "fw/zantor_m+_v1.2 final.bin"));
                              return path == "/fw/zantor_m+_v1.2%20final.bin" ? imageResponse() : HttpResponse::text ("not here", 404);
                          },
                          Ends::imageLoaded, 3000 });
        // No length and no chunking: a clean close is the end (HTTP cannot tell it from a
        // cut); only what the unit could not take is refused.
        rows.push_back ({ "no length, whole, clean close", catalogueThen ([] { auto r = imageResponse(); r.announceLength = false; return r; }),
                          Ends::imageLoaded, 3000 });
        rows.push_back ({ "no length, cut below what the unit takes, clean close", catalogueThen ([] { auto r = imageResponse(); r.announceLength = false; r.sendOnly = 300; return r; }),
                          Ends::downloadFailure, 3000 });
        rows.push_back ({ "too large, announced", catalogueThen ([] { auto r = imageResponse(); r.announcedLength = 400ll * 1024 * 1024; r.sendOnly = 1000; r.stallAtEnd = true; return r; }),
                          Ends::downloadFailure, 3000 });
        rows.push_back ({ "too large, unannounced", catalogueThen ([] { HttpResponse r; r.body.setSize (300 * 1024, true); r.announceLength = false; return r; }),
                          Ends::downloadFailure, 3000 });
        return rows;
    }
}

class ServerFaults : public FolderTest, public ::testing::WithParamInterface<int>
{
protected:
    ScopedScriptedDialogs dialogs;
};

TEST_P (ServerFaults, EachRowEndsWithItsTextWithinItsBound)
{
    const auto row = serverRows()[(size_t) GetParam()];
    SCOPED_TRACE (row.name);

   #if JUCE_WINDOWS
    // Wine's sockets report a reset peer as an orderly end of the stream, so under Wine a
    // body of no length cut by a reset cannot be told from a whole one (Windows itself
    // reports the reset).
    if (juce::String (row.name).endsWith ("connection reset"))
    {
        juce::DynamicLibrary ntdll ("ntdll.dll");

        if (ntdll.getFunction ("wine_get_version") != nullptr)
            GTEST_SKIP() << "under Wine: " << row.name;
    }
   #endif

    std::unique_ptr<TestHttpServer> server;
    juce::String address;

    if (row.route != nullptr)
    {
        auto count = std::make_shared<std::atomic<int>> (0);
        auto route = row.route;
        server = std::make_unique<TestHttpServer> ([route, count] (const juce::String& path)
        {
            const int n = path == "/firmware.xml" ? (*count)++ : 0;
            return route (path, n);
        });
        address = server->getBaseAddress();
    }
    else
    {
        juce::StreamingSocket probe; // a port nothing listens on
        probe.createListener (0, "127.0.0.1");
        address = "http://127.0.0.1:" + juce::String (probe.getBoundPort()) + "/";
    }

    ScopedFirmwareServer mirror (address);
    const auto elapsed = pressLoadFirmwareAndCheck (*dialogs.dialogs, row.name, 0, row.ends, goodImage());
    EXPECT_LT (elapsed, row.boundMs);
}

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
            if (path == "/firmware.xml")
                return inCatalogue && (*count)++ > 0 ? stalled() : HttpResponse::text (mCatalogue);

            auto r = imageResponse();
            r.sendOnly = 1000;
            r.stallAtEnd = true;
            return r;
        });
        ScopedFirmwareServer mirror (server.getBaseAddress());
        dialogs->shown.clear();
        dialogs->onModal = [] (juce::Component& content, const juce::String&)
        {
            return dynamic_cast<FirmwareSelectComponent*> (&content) != nullptr ? 1 : 0;
        };

        auto wizard = std::make_unique<FirmwareUpgradeComponent> (156, true);
        bool closed = false, paintedMeanwhile = false;
        double askedAt = 0;
        juce::Timer::callAfterDelay (500, [&]
        {
            paintedMeanwhile = true; // the message loop runs while the request waits
            askedAt = juce::Time::getMillisecondCounterHiRes();
            wizard->requestClose ([&] { closed = true; });
        });

        wizard->loadFirmwareClicked();
        const auto cancelledAfter = juce::Time::getMillisecondCounterHiRes() - askedAt;
        pumpMessages (50);

        EXPECT_TRUE (paintedMeanwhile);
        EXPECT_LT (cancelledAfter, 1500.0);
        EXPECT_TRUE (closed);
        EXPECT_EQ (dialogs->count ("box") + dialogs->count ("async box") + dialogs->count ("open"), 0);
        EXPECT_FALSE (wizard->getFirmwareFileRef().existsAsFile());
        EXPECT_TRUE (wizard->getLink() == nullptr || wizard->getLink()->getImageSize() == 0u);
    }
}

TEST (ServerRedirects, NeverFromHttpsToHttpOnlyToAllowedAddresses)
{
    struct Row { const char* from; const char* location; const char* resolved; bool allowed; };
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
        EXPECT_EQ (isAllowedRedirect (r.from, resolved), r.allowed);
    }
}
