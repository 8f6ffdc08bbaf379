// layra-cli: the mapping tools of Zantor M+/X+ Layra from a terminal.

#include <juce_events/juce_events.h>

#include "LayraCli.h"

#include <csignal>
#include <cstring>
#include "link/VirtualUnit.h"
#include "model/SettingsLocation.h"
#include "model/ZantorPlus.h"

// An argument as text: UTF-8 when it is valid UTF-8; otherwise every byte outside ASCII
// becomes U+FFFD (such a name cannot be a file of ours, and an unchecked conversion would
// read past the end of the argument).
static juce::String argumentText (const char* arg)
{
    const auto length = (int) std::strlen (arg);

    if (juce::CharPointer_UTF8::isValidString (arg, length))
        return juce::String::fromUTF8 (arg, length);

    juce::String text;
    for (int i = 0; i < length; ++i)
        text << ((unsigned char) arg[i] < 0x80 ? juce::String::charToString ((juce::juce_wchar) arg[i])
                                               : juce::String::charToString ((juce::juce_wchar) 0xfffd));
    return text;
}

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

    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (argumentText (argv[i]));

    juce::MemoryOutputStream out, err;
    const int status = runLayraCli (args, out, err);

    std::fwrite (out.getData(), 1, out.getDataSize(), stdout);
    std::fwrite (err.getData(), 1, err.getDataSize(), stderr);

    if (ZantorPlus::getInstanceWithoutCreating() != nullptr)
        ZantorPlus::deleteInstance();

    uninstallVirtualUnit();
    SettingsLocation::set (nullptr);
    scratch.getFile().deleteRecursively();
    return status;
}
