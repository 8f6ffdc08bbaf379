#include "ProgramArguments.h"

#include <cstring>

#if JUCE_WINDOWS
 #ifndef NOMINMAX
  #define NOMINMAX 1
 #endif
 #include <windows.h>
 #include <shellapi.h>
#endif

namespace ProgramArguments
{
    juce::String fromBytes (const char* arg)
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

    juce::String describeInvalidUtf8 (const char* arg)
    {
        const auto length = (int) std::strlen (arg);

        if (juce::CharPointer_UTF8::isValidString (arg, length))
            return {};

        // Each valid sequence as it is, each other byte as \xNN.
        juce::String text;
        int i = 0;

        while (i < length)
        {
            const auto lead = (unsigned char) arg[i];
            const int size = lead < 0x80 ? 1 : (lead >> 5) == 6 ? 2 : (lead >> 4) == 14 ? 3 : (lead >> 3) == 30 ? 4 : 0;

            if (size > 0 && i + size <= length && juce::CharPointer_UTF8::isValidString (arg + i, size))
            {
                text += juce::String::fromUTF8 (arg + i, size);
                i += size;
            }
            else
            {
                text << "\\x" << juce::String::toHexString ((int) lead).toUpperCase().paddedLeft ('0', 2);
                ++i;
            }
        }

        return text;
    }

    juce::String checkNames (int argc, char** argv)
    {
       #if ! JUCE_WINDOWS
        for (int i = 1; i < argc; ++i)
            if (auto readable = describeInvalidUtf8 (argv[i]); readable.isNotEmpty())
                return readable + (i > 1 && std::strcmp (argv[i - 1], "-o") == 0
                                       ? ": the name is not valid UTF-8; choose another name to write to"
                                       : ": the name is not valid UTF-8; rename the file to open it");
       #else
        juce::ignoreUnused (argc, argv);
       #endif

        return {};
    }

    juce::StringArray get (int argc, char** argv)
    {
        juce::StringArray args;

       #if JUCE_WINDOWS
        int count = 0;

        if (auto** wide = ::CommandLineToArgvW (::GetCommandLineW(), &count))
        {
            for (int i = 1; i < count; ++i)
                args.add (juce::String (wide[i]));

            ::LocalFree (wide);
            return args;
        }
       #endif

        for (int i = 1; i < argc; ++i)
            args.add (fromBytes (argv[i]));

        return args;
    }

    void prepareConsole()
    {
       #if JUCE_WINDOWS
        ::SetConsoleOutputCP (CP_UTF8);
       #endif
    }
}
