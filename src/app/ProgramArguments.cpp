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
