#include <gtest/gtest.h>

#include "app/CommandLineFiles.h"
#include "app/ProgramArguments.h"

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

TEST (CommandLineFiles, ANameThatIsNotUtf8IsNamedWithWhatIsWrongWithIt)
{
    Folder folder;
    const auto plain = folder.make ("plain.layra");
    const auto accented = folder.make (juce::String::fromUTF8 ("caf\xc3\xa9.layra"));

    // As the system gives them: bytes.
    const char* argv[] = { "zantor-layra", "--flag", "caf\xe9.layra", "plain.layra", nullptr };
    const auto args = CommandLineFiles::fromSystem (4, argv);
    const juce::String problem ("caf\\xE9.layra: the name is not valid UTF-8; rename the file to open it");

    auto direct = CommandLineFiles::firstToOpen (args, folder.root);
    EXPECT_EQ (direct.problem, problem);
    EXPECT_EQ (direct.file, juce::File());

    // Carried through the hand-over of a second start to the running editor.
    auto handedOver = CommandLineFiles::firstToOpen (CommandLineFiles::split (CommandLineFiles::encodeForHandOver (args, folder.root)),
                                                     juce::File ("/"));
    EXPECT_EQ (handedOver.problem, problem);

    // Valid names open as before, whatever they hold.
    const char* good[] = { "zantor-layra", "caf\xc3\xa9.layra", nullptr };
    auto opened = CommandLineFiles::firstToOpen (CommandLineFiles::fromSystem (2, good), folder.root);
    EXPECT_EQ (opened.file, accented);
    EXPECT_EQ (opened.problem, "");

    const char* later[] = { "zantor-layra", "plain.layra", "caf\xe9.layra", nullptr };
    EXPECT_EQ (CommandLineFiles::firstToOpen (CommandLineFiles::fromSystem (3, later), folder.root).file, plain);
}

TEST (ProgramArguments, NamesThatAreNotUtf8AreShownByteForByte)
{
    struct Row { const char* bytes; const char* shown; };
    const Row rows[] = {
        { "caf\xe9.layra", "caf\\xE9.layra" },
        { "\xc3\xa9t\xc3\xa9\xff", "\xc3\xa9t\xc3\xa9\\xFF" },
        { "cut\xc3", "cut\\xC3" },
        { "\xe2\x82", "\\xE2\\x82" },
        // Overlong forms (a zero written in two bytes), surrogates and code points past
        // U+10FFFF are no UTF-8 either: a zero inside a name cut it short in the toolkit.
        { "o\xc0\x80ut.layra", "o\\xC0\\x80ut.layra" },
        { "\xe0\x80\xaf", "\\xE0\\x80\\xAF" },
        { "\xed\xa0\x80", "\\xED\\xA0\\x80" },
        { "\xf4\x90\x80\x80", "\\xF4\\x90\\x80\\x80" },
        { "\xf0\x9f\x8e\xb9.layra", "" },
        { "plain.layra", "" },
        { "\xc3\xa9t\xc3\xa9.layra", "" },
    };

    for (auto& r : rows)
        EXPECT_EQ (ProgramArguments::describeInvalidUtf8 (r.bytes), juce::String::fromUTF8 (r.shown)) << r.shown;
}
