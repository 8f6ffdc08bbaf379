// The firmware server over HTTPS, against a certificate authority this test makes for
// itself and trusts for its own process only: the good path, a redirect down to plain
// HTTP, an authority nobody trusts and a certificate for another host name.
//
// The server is OpenSSL's own test server answering each request with a file that holds
// a whole HTTP response. Linux only: under Wine the Windows TLS backend accepts every
// certificate and refuses the test's authority file.

#include "TestSupport.h"
#include "ScriptedDialogs.h"
#include "firmware/TestHttpServer.h"
#include "firmware/AcquisitionRow.h"

#include "panels/FirmwareChoosers.h"
#include "firmware/FirmwareServer.h"
#include "panels/FirmwareUpgradeComponent.h"
#include "firmware/HttpFetch.h"


#if ! JUCE_WINDOWS

using namespace orvex;

namespace
{
    // The command goes through sh, so it may use quotes and file names relative to the folder. The
    // folder's path stands between single quotes and must hold none itself. True means the command
    // ended with exit code 0.
    bool run (const juce::String& command, const juce::File& folder)
    {
        juce::ChildProcess child;

        if (! child.start (juce::StringArray { "sh", "-c", "cd '" + folder.getFullPathName() + "' && " + command + " 2>&1" }))
            return false;

        // Reading comes before the wait because it drains the pipe: a child with much to print
        // could otherwise block on a full pipe while the test waits for it to exit.
        const auto output = child.readAllProcessOutput();
        const bool ok = child.waitForProcessToFinish (30000) && child.getExitCode() == 0;

        if (! ok)
            std::cerr << command << ":\n" << output << std::endl;

        return ok;
    }

    // Builds the status line and headers only; the body is used for its size, and serve() appends
    // its bytes. The head holds the status and any further headers, without a closing line break:
    // "200 OK" with 3000 bytes gives "HTTP/1.0 200 OK", "Content-Length: 3000" and a blank line.
    juce::String response (const juce::String& head, const juce::MemoryBlock& body)
    {
        return "HTTP/1.0 " + head + "\r\nContent-Length: " + juce::String ((juce::int64) body.getSize()) + "\r\n\r\n";
    }

    // A test authority, a server certificate for 127.0.0.1 signed by it, and OpenSSL's test
    // server on 127.0.0.1 serving a folder of whole responses.
    struct TestHttpsServer
    {
        explicit TestHttpsServer (const juce::File& f) : folder (f)
        {
            // Also creates the folders above it, which run() needs for its cd and serve() for its
            // files.
            folder.getChildFile ("www/fw").createDirectory();
            const auto ec = "-newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes";
            made = run (juce::String ("openssl req -x509 ") + ec + " -keyout ca.key -out ca.pem -days 2 -subj '/CN=Layra test authority'"
                            " -addext basicConstraints=critical,CA:TRUE -addext keyUsage=critical,keyCertSign,cRLSign", folder)
                && run (juce::String ("openssl req ") + ec + " -keyout server.key -out server.csr -subj '/CN=127.0.0.1'", folder)
                && folder.getChildFile ("ext.cnf").replaceWithText ("subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\n")
                && run ("openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial -out server.pem -days 2 -extfile ext.cnf", folder);

            if (! made)
                return;

            {
                // Port 0 lets the system pick a free port. The inner scope closes this socket
                // before openssl has to listen on the same port.
                juce::StreamingSocket free;
                free.createListener (0, "127.0.0.1");
                port = free.getBoundPort();
            }

            // With exec, openssl takes the shell's place, so kill() in the destructor ends the
            // server itself and not just a shell around it. The server looks files up from its
            // working folder, www, hence the "../" before the certificate and key. The flags of 0
            // ask for no output, so no pipe needs draining.
            made = server.start (juce::StringArray { "sh", "-c", "cd '" + folder.getChildFile ("www").getFullPathName()
                                     + "' && exec openssl s_server -quiet -accept 127.0.0.1:" + juce::String (port)
                                     + " -cert ../server.pem -key ../server.key -HTTP" }, 0);

            // Up once it takes a connection.
            for (int i = 0; made && i < 100; ++i)
            {
                // A fresh socket for each try. A hundred tries with 50 ms between them give the
                // server at least five seconds to come up.
                juce::StreamingSocket probe;

                if (probe.connect ("127.0.0.1", port, 100))
                    return;

                juce::Thread::sleep (50);
            }

            made = false;
        }

        ~TestHttpsServer() { server.kill(); }

        void serve (const juce::String& path, const juce::String& head, const juce::MemoryBlock& body)
        {
            juce::MemoryOutputStream out;
            out << response (head, body);
            out.write (body.getData(), body.getSize());
            folder.getChildFile ("www/" + path).replaceWithData (out.getData(), out.getDataSize());
        }

        // Ends in a slash so that relative paths can follow. Another host name reaches the same
        // server under a name its certificate does not carry.
        juce::String base (const juce::String& host = "127.0.0.1") const { return "https://" + host + ":" + juce::String (port) + "/"; }
        juce::File authority() const { return folder.getChildFile ("ca.pem"); }

        juce::File folder;
        juce::ChildProcess server;
        int port = 0;
        bool made = false;
    };

    // Leaving the scope sets an empty file, not the earlier value, so these must not be nested.
    struct ScopedAuthorities
    {
        explicit ScopedAuthorities (const juce::File& f) { setExtraCertificateAuthorities (f); }
        ~ScopedAuthorities() { setExtraCertificateAuthorities ({}); }
    };
}

class FirmwareOverHttps : public FolderTest
{
protected:
    ScopedScriptedDialogs dialogs;
};

TEST_F (FirmwareOverHttps, CertificatesAreCheckedAndRedirectsNeverLeaveHttps)
{
    TestHttpsServer server (tempFile ("https"));
    ASSERT_TRUE (server.made) << "openssl could not make the test authority or start its server";

    juce::MemoryBlock image (3000);
    juce::Random (7).fillBitsRandomly (image.getData(), image.getSize());

    // Two versions for one unit: the first points at the image, the second at the redirect. The
    // rows below choose between them with 0 and 1.
    const juce::String catalogue = "<firmwares><firmware pid=\"156\" name=\"Zantor M+\" version=\"1.2\" fw=\"fw/zantor_m+_v1.2.bin\"/>"
                                   "<firmware pid=\"156\" name=\"Zantor M+\" version=\"1.3\" fw=\"fw/down.bin\"/></firmwares>";
    server.serve ("firmware.xml", "200 OK\r\nContent-Type: application/xml", juce::MemoryBlock (catalogue.toRawUTF8(), catalogue.getNumBytesAsUTF8()));
    server.serve ("fw/zantor_m+_v1.2.bin", "200 OK\r\nContent-Type: application/octet-stream", image);

    // The plain HTTP server the redirect points at must never be asked.
    TestHttpServer plain ([&image] (const juce::String&) { HttpResponse r; r.body = image; return r; });
    // The plain server would answer with the very same image, so a client that followed the
    // redirect would load it and fail the row.
    server.serve ("fw/down.bin", "302 Found\r\nLocation: " + plain.getBaseAddress() + "fw/zantor_m+_v1.2.bin", {});

    using Ends = AcquisitionEnd;
    struct Row { const char* name; juce::String base; bool trusted; int version; Ends ends; const char* why; };
    // The redirect row gets the catalogue and fails only at the download. In the two certificate
    // rows the catalogue itself cannot be fetched, so they end at the file chooser.
    const Row rows[] = {
        { "the good path", server.base(), true, 0, Ends::imageLoaded, "" },
        { "a redirect from HTTPS to plain HTTP", server.base(), true, 1, Ends::downloadFailure,
          "the server sent the download to an address the program does not go to" },
        { "an authority nobody trusts", server.base(), false, 0, Ends::fileChooser, "the server's certificate could not be verified" },
        { "a certificate for another host name", server.base ("localhost"), true, 0, Ends::fileChooser,
          "the server's certificate could not be verified" },
    };

    for (auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        ScopedFirmwareServer mirror (row.base);
        ScopedAuthorities authorities (row.trusted ? server.authority() : juce::File()); // the system's alone
        // A message left from the row before must not count for this one.
        dialogs->shown.clear();
        const auto elapsed = pressLoadFirmwareAndCheck (*dialogs.dialogs, "HTTPS, " + juce::String (row.name), row.version, row.ends, image, row.why);
        EXPECT_LT (elapsed, 5000.0);
    }

    // Checked after all rows: a refusal reported only after the plain server had been asked would
    // still fail here.
    EXPECT_TRUE (plain.getRequests().isEmpty());
}

#endif
