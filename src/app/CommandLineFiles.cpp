#include "CommandLineFiles.h"

namespace CommandLineFiles
{
    namespace
    {
        const char* const handOverMarker = "zantor-layra arguments";

        juce::File resolve (const juce::String& argument, const juce::File& baseFolder)
        {
            if (argument.isEmpty() || argument.containsChar ('\n') || argument.containsChar ('\r'))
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
            juce::StringArray lines;
            lines.addLines (commandLine.fromFirstOccurrenceOf ("\n", false, false));
            lines.removeEmptyStrings();
            return lines;
        }

        juce::StringArray tokens;
        tokens.addTokens (commandLine, true);
        tokens.trim();
        tokens.removeEmptyStrings();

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

            if (file != juce::File() && file.existsAsFile())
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
}
