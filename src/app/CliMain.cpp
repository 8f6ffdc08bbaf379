// layra-cli: the mapping tools of Zantor M+/X+ Layra from a terminal.

#include <juce_events/juce_events.h>

#include "LayraCli.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include "ProgramArguments.h"
#include "StandardStreams.h"
#include "editor/SheetPicture.h"
#include "ports/VirtualUnit.h"
#include "document/SettingsLocation.h"

namespace
{
    // SIGINT (Ctrl+C) or SIGTERM: a command that goes on until it is stopped (monitor)
    // stops and ends as it would have ended anyway.
    volatile std::sig_atomic_t stopRequested = 0;
    extern "C" void requestStop (int) { stopRequested = 1; }

    // A standard stream written through at once, each write checked.
    class WrittenAtOnce final : public juce::OutputStream
    {
    public:
        explicit WrittenAtOnce (std::FILE* s) : stream (s) {}

        bool write (const void* data, size_t size) override
        {
            if (failure.failed())
                return false;

            failure = StandardStreams::writeAll (stream, data, size);
            position += (juce::int64) size;
            return failure.wasOk();
        }

        void flush() override {}
        juce::int64 getPosition() override { return position; }
        bool setPosition (juce::int64) override { return false; }

        juce::Result failure = juce::Result::ok();

    private:
        std::FILE* stream;
        juce::int64 position = 0;
    };
}

int main (int argc, char** argv)
{
    StandardStreams::holdClosedStreams();

   #if ! JUCE_WINDOWS
    // A write past a file size limit or into a closed pipe fails with an error we report,
    // instead of ending the tool.
    std::signal (SIGXFSZ, SIG_IGN);
    std::signal (SIGPIPE, SIG_IGN);
   #endif

    // The toolkit's message and timer machinery, without any window.
    juce::ScopedJuceInitialiser_GUI toolkit;

    // The tool never writes the editor's settings file.
    juce::TemporaryFile scratch;
    scratch.getFile().createDirectory();
    SettingsLocation::set (std::make_unique<FolderSettingsLocation> (scratch.getFile()));

    // Sheets draw the panel's texts in its own typeface: no system font is looked at.
    const auto noFonts = scratch.getFile().getChildFile ("fonts");
    noFonts.createDirectory();
    SheetPicture::lookForNoSystemFonts (noFonts);

    installVirtualUnitFromEnvironment();

    ProgramArguments::prepareConsole();
    const auto args = ProgramArguments::get (argc, argv);

    juce::MemoryOutputStream out, err;
    int status = 2;

    // A name that is not UTF-8 would be looked for under another name: say so instead.
    if (const auto bad = ProgramArguments::checkNames (argc, argv); bad.isNotEmpty())
    {
        err << "layra-cli: " << bad << "\n";
    }
    else if (layraCliWritesAsItGoes (args))
    {
        // Line by line as the lines come, until SIGINT or SIGTERM. The signal also breaks
        // off a write that waits for a reader who does not read (no restart).
       #if JUCE_WINDOWS
        std::signal (SIGINT, requestStop);
        std::signal (SIGTERM, requestStop);
       #else
        struct sigaction stop {};
        stop.sa_handler = requestStop;
        sigemptyset (&stop.sa_mask);
        stop.sa_flags = 0;
        ::sigaction (SIGINT, &stop, nullptr);
        ::sigaction (SIGTERM, &stop, nullptr);
       #endif

        WrittenAtOnce liveOut (stdout), liveErr (stderr);
        LayraCliHooks hooks;
        hooks.shouldStop = [] { return stopRequested != 0; };
        status = runLayraCli (args, liveOut, liveErr, hooks);

        // A reader that has read enough and closed the pipe ends the output quietly, as
        // does a stop that broke off a write the reader did not take.
        const auto stoppedWhileWriting = stopRequested != 0 && liveOut.failure.getErrorMessage() == juce::String (std::strerror (EINTR));

        if (stoppedWhileWriting)
        {
            status = 0;
        }
        else if (liveOut.failure.failed() && liveOut.failure.getErrorMessage() != StandardStreams::brokenPipeText())
        {
            err << "layra-cli: standard output: " << liveOut.failure.getErrorMessage() << "\n";
            status = 1;
        }
        else if (liveOut.failure.failed())
        {
            status = 0;
        }
    }
    else
    {
        status = runLayraCli (args, out, err);
    }

    // A map or a transfer written to "-" goes out byte for byte (Windows would turn every
    // LF into CR LF); the text the commands print stays text. Output that does not arrive
    // is an error like any other.
    if (layraCliWritesFileToStandardOutput (args))
        StandardStreams::useBinaryMode (stdout);

    if (auto written = StandardStreams::writeAll (stdout, out.getData(), out.getDataSize()); written.failed())
    {
        // A reader that has read enough and closed the pipe (head, less) ends the output
        // quietly, as cat's does; any other loss of output is an error.
        if (written.getErrorMessage() != StandardStreams::brokenPipeText())
        {
            err << "layra-cli: standard output: " << written.getErrorMessage() << "\n";
            status = status != 0 ? status : 1;
        }
    }

    StandardStreams::writeAll (stderr, err.getData(), err.getDataSize());

    uninstallVirtualUnit();
    SettingsLocation::set (nullptr);
    scratch.getFile().deleteRecursively();
    return status;
}
