#include <gtest/gtest.h>

#include "app/CommandLineFiles.h"

namespace
{
    struct Folder
    {
        juce::File root = juce::File::createTempFile ("cmdline");
        Folder()  { root.createDirectory(); }
        ~Folder() { root.deleteRecursively(); }

        juce::File make (const juce::String& relative)
        {
            auto f = root.getChildFile (relative);
            f.getParentDirectory().createDirectory();
            f.replaceWithText ("<map/>");
            return f;
        }
    };
}

TEST (CommandLineFiles, TheFirstExistingFileResolvedInTheStartingFolder)
{
    Folder folder;
    const auto spaced = folder.make ("sub dir/my map.layra");
    const auto plain = folder.make ("plain.layra");
    const auto dir = folder.root.getChildFile ("sub dir");

    struct Row { juce::StringArray args; juce::File base; juce::File expected; };
    const Row rows[] = {
        { { "my map.layra" }, dir, spaced },                                        // relative to the start's folder
        { { "../plain.layra" }, dir, plain },
        { { "--verbose", "missing.layra", "plain.layra" }, folder.root, plain },    // words that are no file are skipped
        { { spaced.getFullPathName() }, juce::File ("/"), spaced },                   // absolute as it stands
        { { "file://" + juce::URL (spaced).toString (false).fromFirstOccurrenceOf ("file://", false, false) }, juce::File ("/"), spaced },
        { { "sub dir" }, folder.root, {} },                                         // a folder is not a file
        { { "" , "line\nbreak" }, folder.root, {} },
        { {}, folder.root, {} },
    };

    for (auto& r : rows)
    {
        SCOPED_TRACE (r.args.joinIntoString ("|"));
        EXPECT_EQ (CommandLineFiles::firstExistingFile (r.args, r.base), r.expected);
    }
}

TEST (CommandLineFiles, HandOverCarriesAbsolutePathsWhateverTheyHoldIn)
{
    Folder folder;
   #if JUCE_WINDOWS
    const auto odd = folder.make (juce::String::fromUTF8 ("a name 'x' (\xc3\xa9t\xc3\xa9).layra")); // no quotes in Windows names
   #else
    const auto odd = folder.make ("a \"quoted\" name 'x'.layra");
   #endif
    const auto other = folder.make ("second.layra");

    // Made absolute in the second start's folder; only files are carried.
    const auto text = CommandLineFiles::encodeForHandOver ({ "nothing", odd.getFileName(), "second.layra" }, folder.root);
    const auto args = CommandLineFiles::split (text);
    EXPECT_EQ (args, juce::StringArray (odd.getFullPathName(), other.getFullPathName()));

    // Resolved in the running editor's folder, which differs: still the same files.
    EXPECT_EQ (CommandLineFiles::firstExistingFile (args, juce::File ("/")), odd);

    // The toolkit's quoted form (as it arrives on Windows and macOS).
    EXPECT_EQ (CommandLineFiles::split ("\"C:\\My Maps\\a.layra\" -x"), juce::StringArray ("C:\\My Maps\\a.layra", "-x"));
}
