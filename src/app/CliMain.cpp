// layra-cli: the mapping tools of Zantor M+/X+ Layra from a terminal.

#include <juce_events/juce_events.h>

#include "LayraCli.h"

#include <csignal>
#include "ProgramArguments.h"
#include "link/VirtualUnit.h"
#include "model/SettingsLocation.h"
#include "model/ZantorPlus.h"

int main (int argc, char** argv)
{
   #if ! JUCE_WINDOWS
    // A write past a file size limit or into a closed pipe fails with an error we report,
    // instead of ending the tool.
    std::signal (SIGXFSZ, SIG_IGN);
    std::signal (SIGPIPE, SIG_IGN);
   #endif

    // The toolkit's message and timer machinery, without any window.
    juce::ScopedJuceInitialiser_GUI toolkit;

    // The tool shares the editor's store, but never writes the editor's settings file.
    juce::TemporaryFile scratch;
    scratch.getFile().createDirectory();
    SettingsLocation::set (std::make_unique<FolderSettingsLocation> (scratch.getFile()));

    fillPitchBendLabels();
    installVirtualUnitFromEnvironment();

    ProgramArguments::prepareConsole();
    const auto args = ProgramArguments::get (argc, argv);

    juce::MemoryOutputStream out, err;
    int status = 2;

    // A name that is not UTF-8 would be looked for under another name: say so instead.
    if (const auto bad = ProgramArguments::checkNames (argc, argv); bad.isNotEmpty())
        err << "layra-cli: " << bad << "\n";
    else
        status = runLayraCli (args, out, err);

    std::fwrite (out.getData(), 1, out.getDataSize(), stdout);
    std::fwrite (err.getData(), 1, err.getDataSize(), stderr);

    if (ZantorPlus::getInstanceWithoutCreating() != nullptr)
        ZantorPlus::deleteInstance();

    uninstallVirtualUnit();
    SettingsLocation::set (nullptr);
    scratch.getFile().deleteRecursively();
    return status;
}
