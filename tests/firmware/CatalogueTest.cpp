/*
 * Tests the way from a port name to a firmware image held in memory: recognising the model,
 * choosing and checking the server's address, fetching and filtering the catalogue, and
 * downloading or opening the file. A local test server answers the requests, and scripted dialogs
 * answer the windows that the wizard opens and record them in order. A fetch runs in two stages, a
 * reachability probe and then the document, and the first line of an error message tells which
 * stage failed. The last tests cover the port and version choosers on their own.
 */
#include "TestSupport.h"
#include "PanelTestHelpers.h"
#include "ScriptedDialogs.h"
#include "firmware/TestHttpServer.h"

#include "panels/FirmwareChoosers.h"
#include "panels/DeviceSelectComponent.h"
#include "firmware/FirmwareServer.h"
#include "panels/FirmwareUpgradeComponent.h"
#include "ports/VirtualMidiBus.h"

#include <iostream>

using namespace orvex;

TEST (DeviceModels, IdentificationAndFileNames)
{
    // Model 2000 stands for an unknown device. Case does not matter, and a space, a hyphen or an
    // underscore may separate the words, but one character has to be there: "ZantorM+" is not
    // recognised.
    struct Port { const char* name; ModelId model; };
    const Port ports[] = {
        { "Zantor M+ MIDI 1", 156 }, { "ZANTOR-X", 118 }, { " Zantor X+ ", 161 }, { "Zantor M+", 156 },
        { "Zantor M", 117 }, { "zantor_m+ port", 156 }, { "ZantorM+", 2000 }, { "USB Audio Device", 2000 },
        { "Zantor X+ Port", 161 }, { "", 2000 }, { "orvex firmware upgrade", 2000 },
    };

    for (auto& p : ports)
        EXPECT_EQ (identifyModel (p.name), p.model) << "'" << p.name << "'";

    EXPECT_EQ (getModelName (2000), "Unknown");
    EXPECT_EQ (getModelName (156), "Zantor M+");
    EXPECT_EQ (getModelName (161), "Zantor X+");
    EXPECT_EQ (getModelName (117), "Zantor M");
    EXPECT_EQ (getModelName (118), "Zantor X");
    EXPECT_EQ (getModelName (0), "Unknown");
    EXPECT_TRUE (isKnownModel (156));
    EXPECT_FALSE (isKnownModel (2000));
    EXPECT_EQ (getFamilyCode (161), 161);
    EXPECT_EQ (getFamilyCode (117), 117);

    // The plus sign decides: an M+ file is refused for the M and an M file for the M+, and
    // likewise for X and X+. An unknown model accepts any name, even an empty one, because there
    // is nothing to compare it with.
    struct File { const char* name; ModelId model; bool accepted; };
    const File files[] = {
        { "zantor_m+_v1.30.bin", 156, true }, { "zantor_m+_v1.30.bin", 117, false },
        { "zantor_m_v1.0.bin", 117, true }, { "zantor_m_v1.0.bin", 156, false },
        { "zantor_x+_v2.bin", 161, true }, { "zantor_x_v2.bin", 161, false }, { "zantor_x_v2.bin", 118, true },
        { "anything.bin", 2000, true }, { "", 2000, true }, { "readme.txt", 156, false },
    };

    for (auto& f : files)
        EXPECT_EQ (firmwareFileMatchesModel (f.name, f.model), f.accepted) << f.name << " for " << f.model;

    int count = 0;
    // The table's length comes back through the argument.
    auto* patterns = getPortPatterns (count);
    EXPECT_EQ (count, 43);
    // A "?" takes exactly one character, which is why a name without a separator fails. The
    // positions are checked because patterns overlap: "*zantor?x*" also fits the name of an X+.
    EXPECT_STREQ (patterns[6].pattern, "*zantor?m+*");
    EXPECT_STREQ (patterns[9].pattern, "*zantor?x*");
}

TEST (FirmwareServerAddress, DefaultAndOverride)
{
    // A value set outside the test would hide the built-in address.
    unsetTestEnv ("ORVEX_FIRMWARE_SERVER");
    EXPECT_TRUE (getFirmwareServerAddress().startsWith ("https://"));
    EXPECT_TRUE (juce::URL (getFirmwareServerAddress()).getDomain().endsWith (".example"));

    // Overrides the address for as long as the object lives. It is given without a final slash and
    // read back with one, so that relative paths can simply be appended.
    ScopedFirmwareServer mirror ("http://127.0.0.1:9");
    EXPECT_EQ (getFirmwareServerAddress(), "http://127.0.0.1:9/");
    EXPECT_EQ (getCatalogueUrl (156).toString (false), "http://127.0.0.1:9/firmware.xml");
    EXPECT_EQ (getFirmwareFileUrl ("fw/zantor_m+_v1.bin").toString (false), "http://127.0.0.1:9/fw/zantor_m+_v1.bin");
}

TEST (FirmwareServerAddress, PlainHttpOnlyOnThisMachine)
{
    // HTTPS may go to any host, while plain HTTP needs a loopback address or "localhost".
    // Shortened and numeric forms count when they parse to loopback: 2130706433 is 127 * 16777216
    // + 1, that is 127.0.0.1. A user name before the host is refused even when the host is this
    // machine, and so is an IPv4 address wrapped in IPv6.
    struct Row { const char* address; bool allowed; };
    const Row rows[] = {
        { "https://firmware.orvexaudio.example/", true }, { "https://10.1.2.3:8443/", true },
        { "http://127.0.0.1:8000/", true }, { "http://127.8.9.10/", true }, { "http://localhost:8080/", true },
        { "http://[::1]:8080/", true }, { "HTTP://LOCALHOST/", true },
        { "http://mirror.example/", false }, { "http://127.0.0.1.example/", false }, { "http://192.168.1.2/", false },
        { "ftp://127.0.0.1/", false }, { "file:///tmp/", false }, { "", false },
        // Only what parses as an address of this machine: anything else would be looked up
        // by name, and the name could lead anywhere.
        { "http://127.0.0.999:8000/", false }, { "http://127.0.0.1.1:8000/", false }, { "http://127.0.0.1%2e1/", false },
        { "http://127.0.0.1./", false }, { "http://localhost./", false }, { "http://localhost.invalid/", false },
        { "http://127.0.0.1@mirror.invalid/", false }, { "http://user@127.0.0.1/", false }, { "http://[::2]/", false },
        { "http://[::1%25lo]/", false }, { "http://[::ffff:127.0.0.1]/", false }, { "http://[::ffff:192.0.2.1]/", false },
        { "http://127.1/", true }, { "http://2130706433:8000/", true }, { "http://127.255.255.254/", true },
    };

    for (auto& r : rows)
        EXPECT_EQ (isAllowedServerAddress (r.address), r.allowed) << r.address;

    // A plain address elsewhere is never asked: the catalogue fails at once.
    ScopedFirmwareServer mirror ("http://mirror.example/");
    juce::ValueTree catalogue ("firmwares");
    const auto start = juce::Time::getMillisecondCounterHiRes();
    // The message has two parts: a general line, then the reason on a line of its own, which names
    // the refused host.
    EXPECT_EQ (fetchFirmwareCatalogue (156, catalogue).getErrorMessage(),
               "The firmware server is currently unavailable.\nplain HTTP is used only with a server on this machine, not with mirror.example");
    // So short a time leaves no room for a connection attempt; the address alone has to decide.
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - start, 100.0);
}

namespace
{
    // Shared by the tests below. Two entries carry pid 156, and one of them has another tag name,
    // an empty "fw" and an extra attribute, which shows that entries are chosen by pid and not by
    // tag. A pid that is not a number matches no model here.
    const char* const catalogueXml =
        "<?xml version=\"1.0\"?><firmwares>"
        "<firmware pid=\"156\" name=\"Zantor M+\" version=\"1.2\" fw=\"fw/zantor_m+_v1.2.bin\">text</firmware>"
        "<firmware pid=\"161\" name=\"Zantor X+\" version=\"1.0\" fw=\"fw/zantor_x+_v1.0.bin\"/>"
        "<other pid=\"156\" name=\"Zantor M+\" version=\"1.3\" fw=\"\" extra=\"x\"/>"
        "<firmware pid=\"abc\" name=\"?\" version=\"0\" fw=\"x\"/>"
        "</firmwares>";
}

TEST (FirmwareCatalogue, KeepsTheModelsEntriesInDocumentOrder)
{
    TestHttpServer server ([] (const juce::String& path) { return path == "/firmware.xml" ? HttpResponse::text (catalogueXml) : HttpResponse::text ("", 404); });
    ScopedFirmwareServer mirror (server.getBaseAddress());

    // The caller supplies the root, and the fetch adds the matching entries as its children.
    juce::ValueTree catalogue ("firmwares");
    auto result = fetchFirmwareCatalogue (156, catalogue);
    ASSERT_TRUE (result.wasOk()) << result.getErrorMessage();
    ASSERT_EQ (catalogue.getNumChildren(), 2);
    EXPECT_EQ (catalogue.getChild (0)["version"].toString(), "1.2");
    EXPECT_EQ (catalogue.getChild (1)["version"].toString(), "1.3");

    // The entry with an empty "fw" points at the base address itself.
    FirmwareSelectComponent chooser (catalogue);
    // Selects without notifying listeners; the address is worked out from the selection when it is
    // asked for.
    chooser.versionList.setSelectedItemIndex (1, juce::dontSendNotification);
    EXPECT_EQ (chooser.getSelectedFirmwareUrl().toString (false), server.getBaseAddress());
    chooser.versionList.setSelectedItemIndex (0, juce::dontSendNotification);
    EXPECT_EQ (chooser.getSelectedFirmwareUrl().toString (false), server.getBaseAddress() + "fw/zantor_m+_v1.2.bin");
}

TEST (FirmwareCatalogue, EachVersionListedOnce)
{
    // Of these four entries, a.bin and b.bin stay. c.bin repeats version 1.2, where the first
    // entry wins, and d.bin belongs to another model, so its version 1.3 does not count against
    // b.bin.
    const juce::String xml = "<f><e pid=\"156\" name=\"M\" version=\"1.2\" fw=\"a.bin\"/><e pid=\"156\" name=\"M\" version=\"1.3\" fw=\"b.bin\"/>"
                             "<e pid=\"156\" name=\"M\" version=\"1.2\" fw=\"c.bin\"/><e pid=\"161\" name=\"M\" version=\"1.3\" fw=\"d.bin\"/></f>";
    juce::ValueTree catalogue ("firmwares");
    // The length is given in UTF-8 bytes, not in characters.
    ASSERT_TRUE (parseFirmwareCatalogue (xml.toRawUTF8(), xml.getNumBytesAsUTF8(), 156, catalogue).wasOk());
    ASSERT_EQ (catalogue.getNumChildren(), 2);
    EXPECT_EQ (catalogue.getChild (0)["fw"].toString(), "a.bin");
    EXPECT_EQ (catalogue.getChild (1)["fw"].toString(), "b.bin");
}

// The largest catalogue, one entry a line, is received and read while the window keeps
// answering: no gap of 100 ms between the message loop's turns.
TEST (FirmwareCatalogue, ALongCatalogueIsReadWhileTheWindowAnswers)
{
    // Gathered in a stream: appending to a string one piece at a time copies it each time.
    juce::MemoryOutputStream text;
    text << "<?xml version=\"1.0\"?>\n<firmwares>\n";
    // Even numbers go to the M+ and odd ones to the X+, so exactly half the entries should remain.
    // Each version is different, or the rule of listing a version once would remove some. The
    // count is exactly the largest one allowed.
    for (int i = 0; i < maxCatalogueEntries; ++i)
        text << "  <firmware pid=\"" << (i % 2 == 0 ? 156 : 161) << "\" name=\"Zantor\" version=\"1." << i << "\" fw=\"fw/zantor_m+_v1." << i << ".bin\">\n  </firmware>\n";
    text << "</firmwares>\n";
    const auto xml = text.toString();

    TestHttpServer server ([xml] (const juce::String&) { return HttpResponse::text (xml); });
    ScopedFirmwareServer mirror (server.getBaseAddress());

    // Timer callbacks run on the message loop, so the time between two of them shows how long the
    // loop was kept busy.
    struct GapWatch : juce::Timer
    {
        double last = 0, longest = 0;
        void timerCallback() override
        {
            const auto now = juce::Time::getMillisecondCounterHiRes();
            // Zero means there was no earlier tick, so the first one measures nothing.
            if (last > 0)
                longest = juce::jmax (longest, now - last);
            last = now;
        }
    } watch;
    // Ticks every 10 ms, so an undisturbed loop stays far below the 100 ms limit.
    watch.startTimer (10);

    juce::ValueTree catalogue ("firmwares");
    const auto start = juce::Time::getMillisecondCounterHiRes();
    // The call returns only when the catalogue is ready, yet it has to keep the message loop
    // turning while it waits, or the timer could not tick.
    const auto result = fetchFirmwareCatalogue (156, catalogue);
    const auto elapsed = juce::Time::getMillisecondCounterHiRes() - start;
    watch.stopTimer();
    std::cout << "[ row ] 10,000 entries one per line: " << juce::roundToInt (elapsed) << " ms, longest gap "
              << juce::roundToInt (watch.longest) << " ms" << std::endl;

    ASSERT_TRUE (result.wasOk()) << result.getErrorMessage();
    ASSERT_EQ (catalogue.getNumChildren(), maxCatalogueEntries / 2);
    EXPECT_EQ (catalogue.getChild (0)["version"].toString(), "1.0");
    // The last entry kept is the last even number: with 10000 entries that is 9998, found at index
    // 4999.
    EXPECT_EQ (catalogue.getChild (maxCatalogueEntries / 2 - 1)["fw"].toString(), "fw/zantor_m+_v1." + juce::String (maxCatalogueEntries - 2) + ".bin");
    EXPECT_LT (watch.longest, 100.0);
}

TEST (FirmwareCatalogue, FailuresInTheirOrder)
{
    // One failure: what the server answers, the model asked for, and the exact text the user gets.
    struct Case { const char* name; std::function<HttpResponse (const juce::String&)> route; ModelId model; const char* text; };

    // The first line of each text shows how far the fetch came. "Currently unavailable" means that
    // the probe failed, "Error connecting" that a document came but could not be used, and "No
    // firmware matches" that it was read and had nothing for this model. An unknown model, whether
    // 2000 or -1, gets a single line although the server has a good catalogue.
    const Case cases[] = {
        { "unknown product", [] (const juce::String&) { return HttpResponse::text (catalogueXml); }, 2000,
          "Cannot fetch firmware details for Unknown product" },
        { "negative model", [] (const juce::String&) { return HttpResponse::text (catalogueXml); }, -1,
          "Cannot fetch firmware details for Unknown product" },
        { "404", [] (const juce::String&) { return HttpResponse::text ("gone", 404); }, 156,
          "The firmware server is currently unavailable.\nthe server answered with status 404" },
        { "500", [] (const juce::String&) { return HttpResponse::text ("broken", 500); }, 156,
          "The firmware server is currently unavailable.\nthe server answered with status 500" },
        { "six redirects", [] (const juce::String& path)
          {
              // The catalogue's own path counts as hop 0 and "/hop3" as 3. Hops 0 to 5 each
              // redirect, which makes six redirects, one more than allowed. Only hop 6 would serve
              // the catalogue, so a client that followed them all would succeed and fail the test.
              const int n = path.startsWith ("/hop") ? path.substring (4).getIntValue() : 0;
              if (n >= 6)
                  return HttpResponse::text (catalogueXml);
              HttpResponse r;
              r.status = 302;
              r.location = "/hop" + juce::String (n + 1);
              return r;
          }, 156, "The firmware server is currently unavailable.\nthe server redirected the request more than 5 times" },
        { "not XML", [] (const juce::String&) { return HttpResponse::text ("this is not a catalogue"); }, 156,
          "Error connecting to server\nthe catalogue is not XML: syntax error at line 1" },
        { "no entry for the model", [] (const juce::String&) { return HttpResponse::text ("<firmwares><f pid=\"161\"/></firmwares>"); }, 156,
          "No firmware matches in the server, please try again manually!\nthe catalogue lists no firmware for the Zantor M+" },
        // What the strict parser refuses, each at once.
        { "processing instruction then text", [] (const juce::String&) { return HttpResponse::text ("<a><?b?>c"); }, 156,
          "Error connecting to server\nthe catalogue is not XML: no element found at line 1" },
        { "unfinished character reference", [] (const juce::String&) { return HttpResponse::text ("<r>&#x"); }, 156,
          "Error connecting to server\nthe catalogue is not XML: unclosed token at line 1" },
        { "deep nesting", [] (const juce::String&)
          { return HttpResponse::text (juce::String::repeatedString ("<a>", 26000) + juce::String::repeatedString ("</a>", 26000)); }, 156,
          "Error connecting to server\nthe catalogue is nested more than 64 levels deep" },
        { "document type", [] (const juce::String&)
          { return HttpResponse::text ("<!DOCTYPE f SYSTEM \"/dev/zero\"><firmwares><f pid=\"156\" fw=\"a.bin\"/></firmwares>"); }, 156,
          "Error connecting to server\nthe catalogue holds a document type declaration, which the program does not read" },
        { "too many entries", [] (const juce::String&)
          { return HttpResponse::text ("<firmwares>" + juce::String::repeatedString ("<f pid=\"156\" fw=\"a.bin\"/>", 10001) + "</firmwares>"); }, 156,
          "Error connecting to server\nthe catalogue holds more than 10000 entries" },
        { "too large", [] (const juce::String&)
          { return HttpResponse::text ("<firmwares>" + juce::String::repeatedString (" ", 4 * 1024 * 1024) + "</firmwares>"); }, 156,
          "Error connecting to server\nthe catalogue is larger than 4 MiB" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Each case gets its own server and address, and both are gone before the next one starts.
        TestHttpServer server (c.route);
        ScopedFirmwareServer mirror (server.getBaseAddress());

        juce::ValueTree catalogue ("firmwares");
        const auto start = juce::Time::getMillisecondCounterHiRes();
        auto result = fetchFirmwareCatalogue (c.model, catalogue);
        EXPECT_EQ (result.getErrorMessage(), c.text);
        // A failed fetch leaves the tree empty, even when valid entries came before the fault, as
        // with one entry too many.
        EXPECT_EQ (catalogue.getNumChildren(), 0);
        // No failure here may wait for a timeout; each one is known as soon as the answer has been
        // read.
        EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - start, 3000.0);
    }
}

TEST (FirmwareCatalogue, AServerThatStallsAfterTheProbeDoesNotHangTheFetch)
{
    // The reachability probe is answered; the catalogue request then gets nothing.
    std::atomic<int> requests { 0 };
    // The counter is atomic so that the route and the test may use it from different threads.
    TestHttpServer server ([&requests] (const juce::String&)
    {
        // The increment returns the old value, so just the first request, the probe, sees 0 and
        // gets the catalogue.
        if (requests++ == 0)
            return HttpResponse::text (catalogueXml);

        HttpResponse r;
        // The connection is accepted but stays silent, which a connection timeout alone would not
        // notice.
        r.neverAnswer = true;
        return r;
    });
    ScopedFirmwareServer mirror (server.getBaseAddress());

    juce::ValueTree catalogue ("firmwares");
    const auto start = juce::Time::getMillisecondCounterHiRes();
    EXPECT_EQ (fetchFirmwareCatalogue (156, catalogue).getErrorMessage(),
               "Error connecting to server\nthe server took the connection but did not answer within 10 seconds");
    const auto elapsed = juce::Time::getMillisecondCounterHiRes() - start;
    // The allowance is the catalogue's own timeout plus 5 seconds for the probe and a slow
    // machine.
    EXPECT_LT (elapsed, catalogueTimeoutMs + 5000.0);
    // One probe and one catalogue request: the stalled request is not tried again.
    EXPECT_EQ (requests.load(), 2);
}

TEST (FirmwareCatalogue, AServerThatIsDownOrSilent)
{
    // Nothing listens on this port.
    int port = 0;
    {
        juce::StreamingSocket probe;
        // Port 0 lets the system pick a free port. The socket closes at the end of this block, and
        // the number is then used as one where connections are refused.
        probe.createListener (0, "127.0.0.1");
        port = probe.getBoundPort();
    }

    ScopedFirmwareServer down ("http://127.0.0.1:" + juce::String (port) + "/");
    juce::ValueTree catalogue ("firmwares");
    // This reason differs from a bad status: no answer came at all.
    EXPECT_EQ (fetchFirmwareCatalogue (156, catalogue).getErrorMessage(),
               "The firmware server is currently unavailable.\nthe server could not be reached");

    // One that takes the connection and never answers: given up after about 4 s.
    TestHttpServer silent ([] (const juce::String&) { HttpResponse r; r.neverAnswer = true; return r; });
    ScopedFirmwareServer mirror (silent.getBaseAddress());
    const auto start = juce::Time::getMillisecondCounterHiRes();
    EXPECT_FALSE (isServerReachable (getCatalogueUrl (156)));
    const auto elapsed = juce::Time::getMillisecondCounterHiRes() - start;
    // The lower bound shows that the probe really waited for an answer, and the upper one that it
    // gave up.
    EXPECT_GE (elapsed, 3500.0);
    EXPECT_LT (elapsed, 9000.0);
}

//==============================================================================
class Acquisition : public FolderTest
{
protected:
    // Answers each dialog the wizard opens and keeps a record of it in `shown`, so that the tests
    // can check which ones came and in what order.
    ScopedScriptedDialogs dialogs;
    // The image the test server hands out, and the reference for what ends up in the link.
    juce::MemoryBlock firmware;

    void SetUp() override
    {
        // The base class prepares the test's folder, and this override would otherwise skip that.
        FolderTest::SetUp();
        // A fixed seed gives the same 3000 bytes in each run.
        juce::Random random (42);
        for (int i = 0; i < 3000; ++i)
        {
            auto b = (juce::uint8) random.nextInt (256);
            firmware.append (&b, 1);
        }
    }

    // Picks the first version in the list.
    void acceptFirstVersion()
    {
        dialogs->onModal = [] (juce::Component& content, const juce::String&)
        {
            // A result of 1 accepts the version list with its first entry still selected. Any
            // other window gets 0, which cancels it.
            return dynamic_cast<FirmwareSelectComponent*> (&content) != nullptr ? 1 : 0;
        };
    }

    // Builds a route that serves the catalogue and one image, with 404 for anything else. The
    // delay slows the image alone. The route reads the fixture's `firmware` through `this`, so the
    // fixture has to outlive the server; each test keeps its server in a local variable.
    TestHttpServer::Route serving (int chunkDelayMs = 0)
    {
        return [this, chunkDelayMs] (const juce::String& path)
        {
            if (path == "/firmware.xml")
                return HttpResponse::text (catalogueXml);

            if (path == "/fw/zantor_m+_v1.2.bin")
            {
                HttpResponse r;
                r.body = firmware;
                r.chunkDelayMs = chunkDelayMs;
                return r;
            }

            return HttpResponse::text ("not here", 404);
        };
    }
};

TEST_F (Acquisition, DownloadsTheChosenVersionIntoTheLink)
{
    TestHttpServer server (serving());
    ScopedFirmwareServer mirror (server.getBaseAddress());
    acceptFirstVersion();

    // The second argument chooses server mode; with false the wizard asks for a file on this
    // computer.
    FirmwareUpgradeComponent wizard (156, true);
    // The call comes back when the whole acquisition has ended, so its outcome can be checked
    // right away.
    wizard.loadFirmwareClicked();

    ASSERT_NE (wizard.getLink(), nullptr);
    EXPECT_EQ (wizard.getLink()->getImageSize(), (juce::uint32) firmware.getSize());
    EXPECT_EQ (memcmp (wizard.getLink()->getImageData(), firmware.getData(), firmware.getSize()), 0);
    // One zero byte follows the image and is not counted in its size.
    EXPECT_EQ (wizard.getLink()->getImageData()[firmware.getSize()], 0);
    EXPECT_EQ (wizard.getCurrentStep(), 3);
    // Once the image is loaded, the first two steps can no longer be clicked.
    EXPECT_FALSE (wizard.getStepButton (0).isEnabled());
    EXPECT_FALSE (wizard.getStepButton (1).isEnabled());

    // The temporary file is gone; the image stays in memory.
    EXPECT_TRUE (wizard.getFirmwareFileRef().getFileName().startsWith ("temp_"));
    EXPECT_FALSE (wizard.getFirmwareFileRef().exists());
    // The version list being the last window shown means that no error box came after it.
    EXPECT_EQ (dialogs->last()->title, "Firmware Version");
    EXPECT_FALSE (wizard.getWizard().isAcquisitionRunning());
}

TEST_F (Acquisition, AFailedDownloadIsReported)
{
    TestHttpServer server ([] (const juce::String& path)
    {
        // The catalogue is served and only the image is missing, so the failure belongs to the
        // download and not to the fetch.
        if (path == "/firmware.xml")
            return HttpResponse::text (catalogueXml);
        return HttpResponse::text ("missing", 404);
    });
    ScopedFirmwareServer mirror (server.getBaseAddress());
    acceptFirstVersion();

    FirmwareUpgradeComponent wizard (156, true);
    wizard.loadFirmwareClicked();

    ASSERT_NE (dialogs->last(), nullptr);
    EXPECT_EQ (dialogs->last()->kind, "box");
    EXPECT_EQ (dialogs->last()->icon, juce::MessageBoxIconType::WarningIcon);
    EXPECT_EQ (dialogs->last()->title, "Firmware Donwload");
    EXPECT_EQ (dialogs->last()->message, "Could not download firmware file\nthe server answered with status 404");
    // The wizard stays at step 2. The link already exists by then, but it holds no image.
    EXPECT_EQ (wizard.getCurrentStep(), 2);
    EXPECT_EQ (wizard.getLink()->getImageSize(), 0u);
}

// Without a catalogue the wizard says why, then offers a file of this computer.
TEST_F (Acquisition, NoCatalogueSaysWhyThenOpensTheFileChooser)
{
    TestHttpServer server ([] (const juce::String&) { return HttpResponse::text ("down for maintenance", 503); });
    ScopedFirmwareServer mirror (server.getBaseAddress());

    FirmwareUpgradeComponent wizard (156, true);
    wizard.loadFirmwareClicked();

    // Exactly two windows in this order: the box with the reason, then the file chooser.
    ASSERT_EQ (dialogs->shown.size(), 2u);
    EXPECT_EQ (dialogs->shown[0].kind, "box");
    EXPECT_EQ (dialogs->shown[0].icon, juce::MessageBoxIconType::WarningIcon);
    EXPECT_EQ (dialogs->shown[0].title, "Firmware Upgrade");
    // The fetch's own two-line message comes first; the wizard adds a blank line and what to do
    // next.
    EXPECT_EQ (dialogs->shown[0].message, "The firmware server is currently unavailable.\nthe server answered with status 503\n\n"
                                          "Choose a firmware file on this computer instead.");
    EXPECT_EQ (dialogs->shown[1].kind, "open");
    EXPECT_EQ (dialogs->shown[1].title, "Choose The Firmware File");
    EXPECT_EQ (dialogs->lastPatterns, "*.bin");
    EXPECT_EQ (wizard.getCurrentStep(), 2);
}

// A version name as long as a server cares to send does not make the version list as wide
// as the screen: long names are cut short, their ends shown as an ellipsis.
TEST_F (Acquisition, LongVersionNamesAreShortenedInTheChooser)
{
    // The first entry has an overlong version, the second an overlong name, and the third is short
    // and has to stay as it is.
    const auto longVersion = "2.0-" + juce::String::repeatedString ("x", 100 * 1024);
    const auto longName = juce::String::repeatedString ("Zantor M+ ", 40);
    const juce::String xml = "<firmwares><firmware pid=\"156\" name=\"Zantor M+\" version=\"" + longVersion + "\" fw=\"fw/zantor_m+_v1.2.bin\"/>"
                             "<firmware pid=\"156\" name=\"" + longName + "\" version=\"1.3\" fw=\"fw/zantor_m+_v1.2.bin\"/>"
                             "<firmware pid=\"156\" name=\"Zantor M+\" version=\"1.2\" fw=\"fw/zantor_m+_v1.2.bin\"/></firmwares>";
    TestHttpServer server ([xml] (const juce::String& path) { return HttpResponse::text (path == "/firmware.xml" ? xml : juce::String()); });
    ScopedFirmwareServer mirror (server.getBaseAddress());

    juce::StringArray items;
    int widest = 0;
    // The items are read and measured here, while the chooser is open. Returning 0 then cancels
    // it, so nothing is downloaded.
    dialogs->onModal = [&] (juce::Component& content, const juce::String&)
    {
        if (auto* chooser = dynamic_cast<FirmwareSelectComponent*> (&content))
        {
            for (juce::PopupMenu::MenuItemIterator i (*chooser->versionList.getRootMenu()); i.next();)
            {
                items.add (i.getItem().text);
                int w = 0, h = 0;
                // Asks the look and feel how wide the popup would draw this item; the widest one
                // decides the width of the menu.
                chooser->getLookAndFeel().getIdealPopupMenuItemSize (i.getItem().text, false, -1, w, h);
                widest = juce::jmax (widest, w);
            }
        }
        return 0;
    };

    FirmwareUpgradeComponent wizard (156, true);
    wizard.loadFirmwareClicked();

    const auto ellipsis = juce::String::charToString ((juce::juce_wchar) 0x2026);
    ASSERT_EQ (items.size(), 3);
    // The version keeps 23 characters, "2.0-" and 19 more, and the name in the next entry keeps
    // 47. The ellipsis makes that 24 and 48. Each part is shortened by itself, so a long name does
    // not push the version out of sight.
    EXPECT_EQ (items[0], "Zantor M+ v2.0-" + juce::String::repeatedString ("x", 19) + ellipsis);
    EXPECT_EQ (items[1], longName.substring (0, 47) + ellipsis + " v1.3");
    EXPECT_EQ (items[2], "Zantor M+ v1.2");
    EXPECT_LT (widest, 600);
    std::cout << "[ row ] widest version item: " << widest << " pixels" << std::endl;
}

TEST_F (Acquisition, ManualModeChecksTheFileName)
{
    // The mixed case is on purpose: the name has to match the model whatever its case.
    auto file = tempFile ("Zantor_M+_V1.2.BIN");
    file.replaceWithData (firmware.getData(), firmware.getSize());
    dialogs->fileToOpen = file;

    FirmwareUpgradeComponent plus (156, false);
    plus.loadFirmwareClicked();
    EXPECT_EQ (plus.getCurrentStep(), 3);
    EXPECT_EQ (plus.getLink()->getImageSize(), (juce::uint32) firmware.getSize());
    EXPECT_EQ (plus.getLink()->getFirmwareFile(), file);
    // A matching file loads without any message.
    EXPECT_EQ (dialogs->count ("box"), 0);

    // The same file is now offered to the plain M, whose check refuses an M+ name. The bytes are
    // the same, so only the name can make the difference.
    FirmwareUpgradeComponent plain (117, false);
    plain.loadFirmwareClicked();
    EXPECT_EQ (plain.getCurrentStep(), 2);
    EXPECT_EQ (dialogs->last()->title, "Load File");
    EXPECT_EQ (dialogs->last()->message, "Not the matching firmware!");
    EXPECT_EQ (dialogs->last()->icon, juce::MessageBoxIconType::WarningIcon);
    EXPECT_EQ (plain.getLink()->getImageSize(), 0u);

    // The next chooser starts at the file chosen last.
    plain.loadFirmwareClicked();
    // The file is remembered although it was refused, so the user starts from the same place.
    EXPECT_EQ (dialogs->lastInitialFile, file);

    // Cancelling ends it at step 2.
    dialogs->fileToOpen = juce::File();
    // A file chooser that returns an empty file counts as cancelled.
    FirmwareUpgradeComponent cancelled (156, false);
    cancelled.loadFirmwareClicked();
    EXPECT_EQ (cancelled.getCurrentStep(), 2);
}

TEST_F (Acquisition, WhatIsNoImageForThisUnitIsNeverLoaded)
{
    // A row with a body serves that text in place of the image. An empty body means that the real
    // bytes are served and only the listed file name is wrong for the unit.
    struct Case { const char* name; const char* catalogue; juce::String body; };
    const Case cases[] = {
        { "a web page with status 200", "<firmwares><firmware pid=\"156\" version=\"1\" fw=\"fw/zantor_m+_v1.2.bin\"/></firmwares>",
          "\n  <!DOCTYPE html><html><body>Sorry</body></html>" },
        { "an XML document", "<firmwares><firmware pid=\"156\" version=\"1\" fw=\"fw/zantor_m+_v1.2.bin\"/></firmwares>",
          "<?xml version=\"1.0\"?><error/>" },
        { "the X+ image listed for the M+", "<firmwares><firmware pid=\"156\" version=\"1\" fw=\"fw/zantor_x+_v1.0.bin\"/></firmwares>",
          {} },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The route gets its own copies of both texts and so does not depend on the row.
        const juce::String catalogue (c.catalogue);
        const auto body = c.body;
        TestHttpServer server ([this, catalogue, body] (const juce::String& path)
        {
            if (path == "/firmware.xml")
                return HttpResponse::text (catalogue);

            // Status 200 with markup in it: the wizard has to judge the content, even when blank
            // lines come before the markup as in the first row.
            if (body.isNotEmpty())
                return HttpResponse::text (body);

            // These bytes are accepted in the other tests. Here they are refused because the
            // catalogue names an X+ file for an M+.
            HttpResponse r;
            r.body = firmware;
            return r;
        });
        ScopedFirmwareServer mirror (server.getBaseAddress());
        acceptFirstVersion();

        FirmwareUpgradeComponent wizard (156, true);
        wizard.loadFirmwareClicked();

        EXPECT_EQ (dialogs->last()->message.upToFirstOccurrenceOf ("\n", false, false), "Could not download firmware file");
        // Either there is no link yet or its image is empty; both mean that nothing was loaded.
        EXPECT_TRUE (wizard.getLink() == nullptr || wizard.getLink()->getImageSize() == 0u);
        EXPECT_NE (wizard.getCurrentStep(), 3);
    }
}

TEST_F (Acquisition, ASecondClickDuringADownloadDoesNothing)
{
    TestHttpServer server (serving (60)); // three 1 KiB chunks, 60 ms apart
    ScopedFirmwareServer mirror (server.getBaseAddress());
    acceptFirstVersion();

    FirmwareUpgradeComponent wizard (156, true);
    bool clickedDuringDownload = false;
    // Fires from the message loop while loadFirmwareClicked is still waiting for the slowed
    // download. Whether an acquisition was running is noted at that moment, since otherwise clicks
    // that came too late would prove nothing.
    juce::Timer::callAfterDelay (80, [&]
    {
        clickedDuringDownload = wizard.getWizard().isAcquisitionRunning();
        wizard.getStepButton (3).triggerClick();
        // The other steps take no clicks while one runs either.
        wizard.getStepButton (0).setEnabled (true);
        // The step is enabled by hand first, because a disabled button would ignore the click
        // anyway and the wizard's own guard would go untested.
        wizard.getStepButton (0).triggerClick();
        wizard.getStepButton (4).setEnabled (true);
        wizard.getStepButton (4).triggerClick();
    });

    wizard.loadFirmwareClicked();
    // triggerClick only posts a message, so clicks still in the queue are delivered here, before
    // the checks.
    pumpMessages (50);

    EXPECT_TRUE (clickedDuringDownload);
    EXPECT_EQ (dialogs->count ("modal"), 1);                               // one version list, no port chooser
    for (auto& shown : dialogs->shown)
        EXPECT_NE (shown.title, "Firmware Upgrade Error");                 // no upgrade was tried
    int catalogueFetches = 0;
    for (auto& r : server.getRequests())
        catalogueFetches += r == "/firmware.xml" ? 1 : 0;
    EXPECT_EQ (catalogueFetches, 2); // the reachability probe and the document, once
    EXPECT_EQ (wizard.getLink()->getImageSize(), (juce::uint32) firmware.getSize());
}

//==============================================================================
TEST (FirmwareChoosers, PortNamesAndLayouts)
{
    auto bus = std::make_shared<VirtualMidiBus>();
    // Repeated, blank and empty names, as a system's port list may hold them.
    for (auto* name : { "Zantor M+", "  ", "Zantor M+", "USB Audio Device", "" })
        bus->addInputPort (name);

    // A port list with repeats and blanks among both outputs and inputs. Opening a port gives
    // null, as these checks need the names only.
    struct Duplicates final : MidiPorts
    {
        std::shared_ptr<VirtualMidiBus> bus;
        juce::StringArray getOutputNames() override { return { "A", "A", " ", "B" }; }
        juce::StringArray getInputNames() override { auto n = bus->getInputNames(); n.add ("Zantor M+"); n.add (""); return n; }
        std::unique_ptr<MidiOutputPort> openOutput (const juce::String&) override { return nullptr; }
        std::unique_ptr<MidiInputPort> openInput (const juce::String&, juce::MidiInputCallback*) override { return nullptr; }
    };

    auto ports = std::make_unique<Duplicates>();
    // The bus has to be set before the next line, which moves the object away and leaves `ports`
    // empty.
    ports->bus = bus;
    MidiPorts::set (std::move (ports));

    // Blank names are dropped, and each remaining name is kept once, at its first place. The
    // argument picks the direction: false lists inputs, true outputs.
    EXPECT_EQ (getMidiDeviceNames (false), (juce::StringArray { "Zantor M+", "USB Audio Device" }));
    EXPECT_EQ (getMidiDeviceNames (true), (juce::StringArray { "A", "B" }));
    // With true, the name has to contain the upgrade port's text in its exact case, wherever it
    // stands; with false any name passes.
    EXPECT_TRUE (isUpgradePortName ("xx Orvex firmware upgrade (virtual)", true));
    EXPECT_FALSE (isUpgradePortName ("orvex firmware upgrade", true));
    EXPECT_TRUE (isUpgradePortName ("anything", false));

    ::DeviceSelectComponent chooser (::DeviceSelectComponent::upgraderPorts());
    EXPECT_EQ (chooser.getName(), "DeviceSelectComponent");
    EXPECT_EQ (chooser.getSelectedDeviceName(), "Zantor M+");
    EXPECT_EQ (chooser.portList.getItemId (1), 2);
    EXPECT_EQ (chooser.portList.getBounds(), juce::Rectangle<int> (8, 76, 284, 24));
    EXPECT_EQ (chooser.connectButton.getButtonText(), "OK");
    EXPECT_EQ (chooser.connectButton.getBounds(), juce::Rectangle<int> (90, 170, 100, 20));
    EXPECT_EQ (chooser.cancelButton.getBounds(), juce::Rectangle<int> (190, 170, 100, 20));
    // The name follows the list's current selection.
    chooser.portList.setSelectedItemIndex (1, juce::sendNotificationSync);
    EXPECT_EQ (chooser.getSelectedDeviceName(), "USB Audio Device");

    // No input port at all: an empty list and an empty name.
    MidiPorts::set (std::make_unique<VirtualMidiBus>());
    ::DeviceSelectComponent empty (::DeviceSelectComponent::upgraderPorts());
    EXPECT_EQ (empty.portList.getNumItems(), 0);
    EXPECT_EQ (empty.getSelectedDeviceName(), "");
    // The port list is shared by the whole program, so it is reset here lest later tests find this
    // one's empty bus.
    MidiPorts::set (nullptr);

    juce::ValueTree catalogue ("firmwares");
    // The bar only separates name from version in this table. The third version holds a line
    // break, markup and a tab.
    for (auto* v : { "A|1.0", "B|2.0", "C|3.0\r\n<b>beta</b>\t" })
    {
        juce::ValueTree entry ("firmware");
        entry.setProperty ("name", juce::String (v).upToFirstOccurrenceOf ("|", false, false), nullptr);
        entry.setProperty ("version", juce::String (v).fromFirstOccurrenceOf ("|", false, false), nullptr);
        catalogue.appendChild (entry, nullptr);
    }

    FirmwareSelectComponent versions (catalogue);
    EXPECT_EQ (versions.getName(), "DeviceSelectComponent");
    ASSERT_EQ (versions.versionList.getNumItems(), 3);
    EXPECT_EQ (versions.versionList.getItemText (0), "A v1.0");
    // The carriage return, the line feed and the tab each become one space, hence two spaces
    // before the markup and one after it. The markup stays as plain text.
    EXPECT_EQ (versions.versionList.getItemText (2), "C v3.0  <b>beta</b> ");  // one line, as the server's text
    EXPECT_EQ (versions.versionList.getItemId (2), 3);
    EXPECT_EQ (versions.versionList.getSelectedItemIndex(), 0);
    EXPECT_EQ (versions.okButton.getBounds(), juce::Rectangle<int> (90, 170, 100, 20));
    // With nothing selected there is no entry to take an address from, so the address has to be
    // empty.
    versions.versionList.setSelectedItemIndex (-1, juce::dontSendNotification);
    EXPECT_TRUE (versions.getSelectedFirmwareUrl().isEmpty());
}

TEST (FirmwareChoosers, ButtonsEndTheirDialogs)
{
    // Records that its close button was pressed without ending anything, so the test can tell
    // Cancel, which goes through the window, from OK.
    struct Dialog final : juce::DialogWindow
    {
        Dialog() : juce::DialogWindow ("Choose Your Orvex Device", juce::Colours::grey, true, false) {}
        void closeButtonPressed() override { closed = true; }
        bool closed = false;
    };

    // Stores the modal result through a pointer. JUCE owns and deletes the callback, while the
    // number belongs to the loop body and has to live until the callback has run.
    struct Result : juce::ModalComponentManager::Callback
    {
        int* out;
        explicit Result (int* o) : out (o) {}
        void modalStateFinished (int r) override { *out = r; }
    };

    juce::ValueTree catalogue ("firmwares");
    catalogue.appendChild (juce::ValueTree ("firmware"), nullptr);

    // Numbers 0 and 1 test the port chooser, 2 and 3 the version chooser; the even ones press OK
    // and the odd ones Cancel.
    for (int which = 0; which < 4; ++which)
    {
        Dialog window;
        juce::Component* content = which < 2 ? (juce::Component*) new ::DeviceSelectComponent (::DeviceSelectComponent::upgraderPorts())
                                              : (juce::Component*) new FirmwareSelectComponent (catalogue);
        // The window takes ownership of the content and fits its size to it, so the raw pointer
        // must not be deleted here.
        window.setContentOwned (content, true);
        window.setVisible (true);

        // Neither button ends with -1, so an unfinished dialog can be told from a result of 0 or
        // 1.
        int result = -1;
        window.enterModalState (false, new Result (&result), false);

        const bool ok = which % 2 == 0;
        juce::Button* button = nullptr;
        // The content is one of the two types, so just one of these casts succeeds and sets the
        // button.
        if (auto* d = dynamic_cast<::DeviceSelectComponent*> (content)) button = ok ? &d->connectButton : &d->cancelButton;
        if (auto* f = dynamic_cast<FirmwareSelectComponent*> (content)) button = ok ? &f->okButton : &f->cancelButton;

        // The click is posted and not run at once, so the message loop has to turn before the
        // result is read.
        button->triggerClick();
        pumpMessages (30);

        // OK ends the modal state with 1 and leaves the close button alone. Cancel closes through
        // the window and must not give 1.
        EXPECT_EQ (result == 1, ok) << which;
        EXPECT_EQ (window.closed, ! ok) << which;

        // This window's close button only says it was pressed: its modal state ends here,
        // while its callback's result is still there to be written.
        if (window.isCurrentlyModal (false))
            window.exitModalState (0);

        // The end of the modal state is reported through the message loop. Pumping it here lets
        // the callback write while `result` and the window still exist.
        pumpMessages (30);
    }
}
