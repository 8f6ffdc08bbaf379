/*
 * Turns the arguments the system passes into juce strings and spells out the ones that are not
 * valid UTF-8. The checks rest on wellFormedSequenceLength: isWellFormedUtf8 walks a buffer with
 * it, and fromBytes and describeInvalidUtf8 use the result to choose between a direct conversion
 * and a byte-by-byte one. On Windows get reads the wide command line and turns to argv only if
 * that fails, and checkNames has nothing to report there.
 */
#include "ProgramArguments.h"

#include <cstring>

#if JUCE_WINDOWS
 #ifndef NOMINMAX
  // Without this, windows.h defines min and max as macros, which breaks calls such as std::min.
  #define NOMINMAX 1
 #endif
 #include <windows.h>
 #include <shellapi.h>
#endif

namespace ProgramArguments
{
    int wellFormedSequenceLength (const char* bytes, int available)
    {
        // RFC 3629: no overlong forms (C0 80 is a zero the toolkit would let through), no
        // surrogates, nothing past U+10FFFF.
        const auto at = [bytes] (int i) { return (unsigned char) bytes[i]; };
        const auto lead = at (0);
        // The bounds test comes first, so a sequence cut off by the end of the buffer fails
        // without a read past it.
        const auto follows = [&] (int i, unsigned char low, unsigned char high) { return i < available && at (i) >= low && at (i) <= high; };

        if (available <= 0)   return 0;
        if (lead < 0x80)      return 1;
        // C0 and C1 could only start overlong ASCII, so two-byte leads begin at C2. C3 A9 gives 2;
        // C3 as the last byte gives 0.
        if (lead >= 0xC2 && lead <= 0xDF)   return follows (1, 0x80, 0xBF) ? 2 : 0;
        // The narrowed second byte does the excluding: below A0 after E0 and below 90 after F0
        // would be overlong, above 9F after ED a surrogate, above 8F after F4 past U+10FFFF.
        if (lead == 0xE0)                   return follows (1, 0xA0, 0xBF) && follows (2, 0x80, 0xBF) ? 3 : 0;
        if (lead == 0xED)                   return follows (1, 0x80, 0x9F) && follows (2, 0x80, 0xBF) ? 3 : 0;
        if (lead >= 0xE1 && lead <= 0xEF)   return follows (1, 0x80, 0xBF) && follows (2, 0x80, 0xBF) ? 3 : 0;
        if (lead == 0xF0)                   return follows (1, 0x90, 0xBF) && follows (2, 0x80, 0xBF) && follows (3, 0x80, 0xBF) ? 4 : 0;
        if (lead >= 0xF1 && lead <= 0xF3)   return follows (1, 0x80, 0xBF) && follows (2, 0x80, 0xBF) && follows (3, 0x80, 0xBF) ? 4 : 0;
        if (lead == 0xF4)                   return follows (1, 0x80, 0x8F) && follows (2, 0x80, 0xBF) && follows (3, 0x80, 0xBF) ? 4 : 0;
        return 0;
    }

    bool isWellFormedUtf8 (const char* bytes, int length)
    {
        for (int i = 0; i < length;)
        {
            // A zero ends the walk below, so i moves on in each round that continues. An empty
            // buffer counts as valid.
            const auto size = wellFormedSequenceLength (bytes + i, length - i);

            if (size == 0)
                return false;

            i += size;
        }

        return true;
    }

    juce::String fromBytes (const char* arg)
    {
        const auto length = (int) std::strlen (arg);

        if (isWellFormedUtf8 (arg, length))
            return juce::String::fromUTF8 (arg, length);

        // One bad byte sends the whole argument through here, so valid sequences in it are lost
        // too: C3 A9 FF becomes three U+FFFD.
        juce::String text;
        for (int i = 0; i < length; ++i)
            text << ((unsigned char) arg[i] < 0x80 ? juce::String::charToString ((juce::juce_wchar) arg[i])
                                                   : juce::String::charToString ((juce::juce_wchar) 0xfffd));
        return text;
    }

    juce::String describeInvalidUtf8 (const char* arg)
    {
        const auto length = (int) std::strlen (arg);

        if (isWellFormedUtf8 (arg, length))
            return {};

        // Each valid sequence as it is, each other byte as \xNN.
        juce::String text;
        int i = 0;

        while (i < length)
        {
            const auto lead = (unsigned char) arg[i];
            const int size = wellFormedSequenceLength (arg + i, length - i);

            if (size > 0)
            {
                text += juce::String::fromUTF8 (arg + i, size);
                i += size;
            }
            else
            {
                // Only this byte is escaped and the scan resumes at the next one, so E9 2E gives
                // \xE9 and then a plain dot.
                text << "\\x" << juce::String::toHexString ((int) lead).toUpperCase().paddedLeft ('0', 2);
                ++i;
            }
        }

        return text;
    }

    juce::String checkNames (int argc, char** argv)
    {
       #if ! JUCE_WINDOWS
        // Starts after the program name; the i > 1 test below keeps that name from being taken for
        // "-o".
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

        // The array is a single block that LocalFree releases, so the strings are copied into args
        // before that.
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
