// layra-cli's argument handling. The arguments are the input split at NUL bytes; every
// one that could name a place outside the scratch folder is turned into a plain name
// inside it first, so the tool never writes anywhere else.

#include "FuzzSupport.h"

#include "app/LayraCli.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    fuzz::setUp();
    fuzz::scratch().setAsCurrentWorkingDirectory();

    juce::StringArray args;
    auto* text = reinterpret_cast<const char*> (data);
    size_t start = 0;

    for (size_t i = 0; i <= size && args.size() < 12; ++i)
    {
        if (i == size || text[i] == 0)
        {
            if (juce::CharPointer_UTF8::isValidString (text + start, (int) (i - start)))
            {
                auto arg = juce::String::fromUTF8 (text + start, (int) (i - start));

                // Confined: no folders, no way up, nothing but names in the scratch folder.
                arg = arg.replaceCharacter ('/', '_').replaceCharacter ('\\', '_').replace ("..", "__");

                if (arg.startsWithChar ('~'))
                    arg = "_" + arg.substring (1);

                args.add (arg);
            }

            start = i + 1;
        }
    }

    // Each command makes the value it works on: nothing is left for the next input.
    juce::MemoryOutputStream out, err;
    (void) runLayraCli (args, out, err);
    return 0;
}
