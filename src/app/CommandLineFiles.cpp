/*
 * Turns command-line arguments into files to open. The arguments come from the process or are
 * split from one string; each is resolved against a base folder, and the first that exists as a
 * file is taken. For a running editor they are encoded one per line behind a marker that the
 * splitting recognises. A name with invalid UTF-8 is carried as marked text, so that it can be
 * reported instead of dropped.
 */
#include "CommandLineFiles.h"
#include "ProgramArguments.h"

#include <juce_events/juce_events.h>

#if ! JUCE_WINDOWS
namespace juce
{
    // The toolkit's copy of main()'s arguments.
    extern int juce_argc;
    extern const char* const* juce_argv;
}
#endif

namespace CommandLineFiles
{
    namespace
    {
        const char* const handOverMarker = "zantor-layra arguments";

        // Starts an argument that stands for a name that is not valid UTF-8.
        const juce::String unreadableMark = juce::String::charToString (1) + "not UTF-8:";

        bool isUnreadable (const juce::String& argument) { return argument.startsWith (unreadableMark); }

        juce::File resolve (const juce::String& argument, const juce::File& baseFolder)
        {
            // A line break would cut one argument in two in the hand-over form, so such a name
            // resolves to File(), which callers test for before they look at the disk.
            if (argument.isEmpty() || argument.containsChar ('\n') || argument.containsChar ('\r') || isUnreadable (argument))
                return {};

            // file:// addresses are what some file managers and xdg-open pass.
            auto path = argument;

            if (path.startsWithIgnoreCase ("file://"))
                path = juce::URL::removeEscapeChars (path.substring (7).fromFirstOccurrenceOf ("/", true, false));

           #if JUCE_WINDOWS
            // file:///C:/Maps/a.layra names C:/Maps/a.layra.
            if (path.length() > 3 && path[0] == '/' && juce::CharacterFunctions::isLetter (path[1]) && path[2] == ':')
                path = path.substring (1);
           #endif

            return juce::File::isAbsolutePath (path) ? juce::File (path) : baseFolder.getChildFile (path);
        }
    }

    juce::StringArray split (const juce::String& commandLine)
    {
        if (commandLine.startsWith (juce::String (handOverMarker) + "\n"))
        {
            // Lines are taken without unquoting, so spaces and quotes within a path survive.
            juce::StringArray lines;
            lines.addLines (commandLine.fromFirstOccurrenceOf ("\n", false, false));
            lines.removeEmptyStrings();
            return lines;
        }

        juce::StringArray tokens;
        tokens.addTokens (commandLine, true);
        tokens.trim();
        tokens.removeEmptyStrings();

        // Quoted spaces do not split a token, but the token keeps its quotes until here.
        for (auto& t : tokens)
            t = t.unquoted();

        return tokens;
    }

    juce::String encodeForHandOver (const juce::StringArray& arguments, const juce::File& baseFolder)
    {
        juce::String text (handOverMarker);
        text << "\n";

        for (auto& argument : arguments)
        {
            const auto file = resolve (argument, baseFolder);

            // Tested before the file, because resolve gives File() for a marked name and it would
            // be left out like an argument that names nothing.
            if (isUnreadable (argument))
                text << argument << "\n";
            else if (file != juce::File() && file.existsAsFile())
                text << file.getFullPathName() << "\n";
        }

        return text;
    }

    juce::File firstExistingFile (const juce::StringArray& arguments, const juce::File& baseFolder)
    {
        for (auto& argument : arguments)
        {
            const auto file = resolve (argument, baseFolder);

            if (file != juce::File() && file.existsAsFile())
                return file;
        }

        return {};
    }

    juce::StringArray fromSystem (int argc, const char* const* argv)
    {
        juce::StringArray args;

        for (int i = 1; i < argc; ++i)
        {
            if (auto readable = ProgramArguments::describeInvalidUtf8 (argv[i]); readable.isNotEmpty())
                args.add (unreadableMark + readable);
            else
                args.add (juce::String::fromUTF8 (argv[i]));
        }

        return args;
    }

    juce::StringArray ofThisProcess()
    {
       #if JUCE_WINDOWS
        return juce::JUCEApplicationBase::getCommandLineParameterArray();
       #else
        return fromSystem (juce::juce_argc, juce::juce_argv);
       #endif
    }

    Opening firstToOpen (const juce::StringArray& arguments, const juce::File& baseFolder)
    {
        for (auto& argument : arguments)
        {
            // Order decides: a marked name ahead of an existing file ends the search with a
            // problem, one behind it is not reached.
            if (isUnreadable (argument))
                return { {}, argument.substring (unreadableMark.length()) + ": the name is not valid UTF-8; rename the file to open it" };

            const auto file = resolve (argument, baseFolder);

            if (file != juce::File() && file.existsAsFile())
                return { file, {} };
        }

        return {};
    }
}
