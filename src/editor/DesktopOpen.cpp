/*
 * Opens a file in the desktop's program for it and reports the outcome as a juce::Result. open()
 * hands the file to the replacement opener if one is set, else to openWithDesktop(), which uses
 * the shell on Windows and elsewhere runs xdg-open as a child process. The replacement and the
 * list of running children are statics without a lock, so calls belong on one thread.
 */
#include "DesktopOpen.h"

#include <algorithm>
#include <memory>

#if ! JUCE_WINDOWS
 #include <unistd.h>
#endif
#include <vector>

namespace
{
    DesktopOpen::Opener& replacement()
    {
        static DesktopOpen::Opener opener;
        return opener;
    }

   #if ! JUCE_WINDOWS
    juce::File findInPath (const juce::String& program)
    {
        juce::StringArray folders;
        folders.addTokens (juce::SystemStats::getEnvironmentVariable ("PATH", {}), ":", {});

        for (auto& folder : folders)
        {
            // An empty PATH entry means the current folder; it is skipped like relative ones, so
            // xdg-open is not picked up from wherever the editor was started.
            if (folder.isEmpty() || ! juce::File::isAbsolutePath (folder))
                continue;

            const auto candidate = juce::File (folder).getChildFile (program);

            if (candidate.existsAsFile() && ::access (candidate.getFullPathName().toRawUTF8(), X_OK) == 0)
                return candidate;
        }

        return {};
    }
   #endif
}

namespace DesktopOpen
{
    juce::Result open (const juce::File& file)
    {
        if (auto& opener = replacement(); opener != nullptr)
            return opener (file);

        return openWithDesktop (file);
    }

    juce::Result openWithDesktop (const juce::File& file)
    {
       #if JUCE_WINDOWS
        if (! file.startAsProcess())
            return juce::Result::fail ("Windows has no program to open " + file.getFileName() + ".");

        return juce::Result::ok();
       #else
        const auto opener = findInPath ("xdg-open");

        if (opener == juce::File())
            return juce::Result::fail ("There is no program to open it: xdg-open was not found.");

        // The opener either hands the file over and ends, or runs the program itself; a
        // child still running after a moment is taken as opening it. Children that end
        // later are collected with the next call.
        static std::vector<std::unique_ptr<juce::ChildProcess>> running;
        running.erase (std::remove_if (running.begin(), running.end(),
                                       [] (auto& p) { return ! p->isRunning(); }), running.end());

        auto child = std::make_unique<juce::ChildProcess>();

        // Passed as separate arguments, so a path with spaces stays whole.
        if (! child->start (juce::StringArray { opener.getFullPathName(), file.getFullPathName() },
                            juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
            return juce::Result::fail ("xdg-open could not be started.");

        // Blocks the caller for up to three seconds. The output is read only once the child has
        // ended, as reading it waits for the stream's end.
        if (child->waitForProcessToFinish (3000))
        {
            const auto code = child->getExitCode();
            const auto said = child->readAllProcessOutput().trim();

            // Only the last line is quoted: "a\nb" gives "b", and a single line is kept whole.
            if (code != 0)
                return juce::Result::fail ("xdg-open could not open it (exit status " + juce::String ((int) code) + ")"
                                           + (said.isNotEmpty() ? ": " + said.fromLastOccurrenceOf ("\n", false, false) : juce::String()));

            return juce::Result::ok();
        }

        running.push_back (std::move (child));
        return juce::Result::ok();
       #endif
    }

    void setOpener (Opener opener)
    {
        replacement() = std::move (opener);
    }
}
