/*
 * Checks that hostile or odd XML and files are refused quickly, with a reason in words, and that a
 * refusal or failed write leaves the earlier state as it was. The plain SafeXml tests hand text
 * straight to the parser; the fixture's tests work on temporary files. Tests of loading also
 * snapshot the session first and compare its maps and files afterwards. Windows builds one test of
 * reading and replacing; other platforms build tests with FIFOs, devices, links, permissions and a
 * forked child instead.
 */
#include "TestSupport.h"

#include "document/SafeFiles.h"
#include "document/SafeXml.h"

#include <chrono>
#include <csignal>
#include <thread>

#if ! JUCE_WINDOWS
 #include <fcntl.h>
 #include <sys/resource.h>
 #include <sys/stat.h>
 #include <sys/wait.h>
 #include <unistd.h>
#endif

namespace
{
    // Reads the steady clock, which setting the system time does not move, and keeps fractions of
    // a millisecond, so a limit such as 50.0 is not compared with a rounded value.
    double msSince (std::chrono::steady_clock::time_point start)
    {
        return std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count();
    }

    // Puts all opening tags before all closing ones: a depth of 2 gives <a><a></a></a>. The result
    // is well formed, so depth is the only thing wrong with it.
    juce::String nested (int depth)
    {
        return juce::String::repeatedString ("<a>", depth) + juce::String::repeatedString ("</a>", depth);
    }
}

//==============================================================================
TEST (SafeXml, RefusesWhatNoMapOrCatalogueNeeds)
{
    struct Case { const char* name; std::string text; const char* reason; };
    // The texts are std::string so that broken bytes reach the parser as written. The byte e4
    // starts a three-byte UTF-8 character but the text ends right there, while ff cannot occur in
    // UTF-8 at all.
    const Case cases[] = {
        { "entity recursion", "<!DOCTYPE map [p q r s <!ENTITY a \"&12345a;\">]><map mode=\"&a;\"/>", "" },
        { "internal entity", "<!DOCTYPE map [<!ENTITY a \"mackie\">]><map mode=\"&a;\"/>", "document type declaration" },
        { "processing instruction then text", "<a><?b?>c", "not XML" },
        { "system DTD", "<!DOCTYPE map SYSTEM \"/dev/zero\"><map/>", "document type declaration" },
        { "parameter entity", "<!DOCTYPE map [<!ENTITY % f SYSTEM \"/etc/hostname\"> %f;]><map/>", "document type declaration" },
        { "unfinished character reference", "<r>&#x", "not XML" },
        { "cut-off UTF-8 in an attribute", "<m e=\"\xe4", "not XML" },
        { "invalid UTF-8", "<m e=\"\xff\xfe\"/>", "not XML" },
        { "duplicate attributes", "<map mode=\"logic\" mode=\"mackie\"/>", "duplicate attribute" },
        { "undefined entity", "<map mode=\"&nope;\"/>", "not XML" },
        { "deep nesting", nested (26000).toStdString(), "nested deeper than 64" },
        { "nothing", "", "not XML" },
        { "two roots", "<a/><b/>", "not XML" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto start = std::chrono::steady_clock::now();
        // The empty braces take the default limits; the deep nesting row shows that their depth is
        // 64.
        auto parsed = SafeXml::parse (c.text.data(), c.text.size(), {});
        // The time limit holds for the 26000 nested elements as well, so the refusal must not cost
        // time that grows out of hand with the input.
        EXPECT_LT (msSince (start), 50.0);
        EXPECT_EQ (parsed.document, nullptr);
        EXPECT_TRUE (parsed.error.contains (c.reason)) << parsed.error;
        // Every refusal has to name a line, also one for a limit or a forbidden construct rather
        // than bad syntax.
        EXPECT_TRUE (parsed.error.contains ("line")) << parsed.error;
    }
}

TEST (SafeXml, LimitsOfSizeDepthAndElements)
{
    // Small limits let a short text cross exactly one of them at a time, so each message can be
    // tied to its own limit.
    SafeXml::Limits limits;
    limits.maxBytes = 100;
    limits.maxDepth = 3;
    limits.maxElements = 4;

    // Exactly 3 levels are accepted: a limit is the highest value allowed, not the first one
    // refused.
    EXPECT_NE (SafeXml::parse (juce::String ("<a><b><c/></b></a>"), limits).document, nullptr);
    // Four levels are also four elements and 28 bytes, which stay within the other two limits, so
    // only the depth can be the reason.
    EXPECT_TRUE (SafeXml::parse (nested (4), limits).error.startsWith ("nested deeper than 3"));
    // The root counts too: one <a> and four <b/> make 5 elements, only 2 levels deep.
    EXPECT_TRUE (SafeXml::parse (juce::String ("<a><b/><b/><b/><b/></a>"), limits).error.startsWith ("more than 4 elements"));
    // The tags add 3 and 4 bytes to the 100 letters, which gives the 107 in the message.
    EXPECT_TRUE (SafeXml::parse (juce::String ("<a>") + juce::String::repeatedString ("x", 100) + "</a>", limits)
                     .error.startsWith ("too large (107 bytes, at most 100)"));
}

TEST (SafeXml, WhatAMapNeedsComesThroughAsTheToolkitsElements)
{
    // The name mixes named entities, a decimal and a hexadecimal character reference and raw UTF-8
    // bytes. All of them must arrive decoded, while the comment and the processing instruction
    // must not disturb the elements.
    auto parsed = SafeXml::parse (juce::String::fromUTF8 (
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- a comment -->\n"
        "<map mode=\"usrdef-mcp\" name=\"a&amp;b &lt;&gt;&quot;&apos; &#233;&#x41; \xc3\xa9t\xc3\xa9\">\n"
        "  <controls><control id=\"1\" value=\"5\"/>text<?pi here?></controls>\n</map>\n"), {});

    ASSERT_NE (parsed.document, nullptr) << parsed.error;
    auto& map = *parsed.document;
    EXPECT_EQ (map.getTagName(), "map");
    EXPECT_EQ (map.getStringAttribute ("mode"), "usrdef-mcp");
    // The literal is split before the A because a hexadecimal escape takes in every hex digit that
    // follows, and A is one. &#233; becomes the two bytes c3 a9, and &#x41; becomes the A.
    EXPECT_EQ (map.getStringAttribute ("name"), juce::String::fromUTF8 ("a&b <>\"' \xc3\xa9" "A \xc3\xa9t\xc3\xa9"));
    auto* controls = map.getChildByName ("controls");
    ASSERT_NE (controls, nullptr);
    EXPECT_EQ (controls->getChildByName ("control")->getIntAttribute ("value"), 5);
    // Only the loose text is left: the processing instruction beside it adds nothing.
    EXPECT_EQ (controls->getAllSubText(), "text");
}

//==============================================================================
class SafeFileTest : public MapTest {};

#if JUCE_WINDOWS
// Windows has no devices, pipes or links in its ordinary folders to try: the reasons
// for what can be named there, and a write that replaces a file whole.
TEST_F (SafeFileTest, OnWindowsFilesAreReadAndReplacedWhole)
{
    auto folder = tempFile ("files");
    folder.createDirectory();
    auto small = folder.getChildFile ("small.layra");
    small.replaceWithText ("abc");
    auto big = folder.getChildFile ("big.layra");
    big.replaceWithText (juce::String::repeatedString ("x", 2000));

    struct Row { juce::File file; const char* reason; };
    const Row rows[] = {
        { folder, "is a directory" },
        { folder.getChildFile ("absent.layra"), "no such file" },
        { big, "is too large (2000 bytes, at most 1024)" },
        { small, "" },
    };

    for (auto& row : rows)
    {
        juce::MemoryBlock data;
        const auto result = SafeFiles::readRegularFile (row.file, 1024, data);
        EXPECT_EQ (result.getErrorMessage(), juce::String (row.reason)) << row.file.getFullPathName();
    }

    const std::string text = "new content";
    ASSERT_TRUE (SafeFiles::writeFile (small, text.data(), text.size()).wasOk());
    EXPECT_EQ (small.loadFileAsString(), "new content");
    EXPECT_EQ (SafeFiles::writeFile (folder, text.data(), text.size()).getErrorMessage(), "is a directory");
    EXPECT_TRUE (SafeFiles::writeFile (folder.getChildFile ("no/such.layra"), text.data(), text.size()).failed());
    // Only small.layra and big.layra may be there. A temporary file left by the good write or by
    // either failed one would be a third.
    EXPECT_EQ (folder.findChildFiles (juce::File::findFiles, false).size(), 2) << "a temporary file was left";
}
#else
TEST_F (SafeFileTest, OnlyRegularFilesOfASensibleSizeAreRead)
{
    auto folder = tempFile ("files");
    folder.createDirectory();

    auto fifo = folder.getChildFile ("fifo.layra");
    // Nothing ever opens this FIFO for writing, so a reader that opened it in the ordinary
    // blocking way would wait forever.
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);

    auto zeroLink = folder.getChildFile ("zero.bin");
    // The link leads to a device that never ends, so the kind of file has to be judged by what the
    // link names.
    ASSERT_EQ (::symlink ("/dev/zero", zeroLink.getFullPathName().toRawUTF8()), 0);

    auto big = folder.getChildFile ("big.layra");
    {
        // Position 50 * 1024 * 1024 is 52,428,800, and the one byte written there makes the size
        // 52,428,801, as the reason below states. The stream closes with this block, so the byte
        // is in the file before the size is read.
        juce::FileOutputStream out (big);
        out.setPosition (50 * 1024 * 1024);
        out.writeByte (0);
    }

    auto small = folder.getChildFile ("small.layra");
    small.replaceWithText ("<map/>");
    auto smallLink = folder.getChildFile ("link.layra");
    // The counterpart of the link to the device: being a link is no ground for refusal when its
    // target is a regular file.
    ASSERT_EQ (::symlink (small.getFullPathName().toRawUTF8(), smallLink.getFullPathName().toRawUTF8()), 0);

    struct Row { juce::File file; const char* error; };
    const Row rows[] = {
        { juce::File ("/dev/zero"), "is not a regular file" },
        { fifo, "is not a regular file" },
        { zeroLink, "is not a regular file" },
        { big, "is too large (52428801 bytes, at most 1048576)" },
        { folder, "is a directory" },
        { folder.getChildFile ("absent"), "no such file" },
        { small, "" },
        { smallLink, "" },
    };

    for (auto& row : rows)
    {
        SCOPED_TRACE (row.file.getFullPathName().toStdString());
        juce::MemoryBlock data;
        const auto start = std::chrono::steady_clock::now();
        auto result = SafeFiles::readRegularFile (row.file, 1024 * 1024, data);
        EXPECT_LT (msSince (start), 50.0);
        EXPECT_EQ (result.getErrorMessage(), row.error);
        // "<map/>" is 6 bytes long. After a refusal the block must be empty, with no part of the
        // file in it.
        EXPECT_EQ (data.getSize(), result.wasOk() ? 6u : 0u);
    }

    // The same through "Load File": refused at once, nothing changed.
    const auto before = session().keptContents();
    for (auto& f : { fifo, zeroLink, big })
    {
        MapFile::LoadReport report;
        const auto start = std::chrono::steady_clock::now();
        // The result carries one general message for every failed load; what was wrong with the
        // file is in the report's reason.
        EXPECT_EQ (load (f, &report).getErrorMessage(), "Could not load mapping data");
        EXPECT_LT (msSince (start), 50.0);
        EXPECT_FALSE (report.reason.isEmpty());
    }
    EXPECT_EQ (session().getMaps(), before.maps);
    EXPECT_EQ (session().getFiles(), before.files);
}

#endif

TEST_F (SafeFileTest, HostileMapsAreRefusedWithAReasonAndChangeNothing)
{
    // A mode that none of the files below names, set before the snapshot, so a load that took
    // effect even in part would show in the mode.
    session().setMode (modeUsrdefMcp);
    const auto before = session().keptContents();

    struct Case { const char* text; const char* reason; };
    // <settings/> is sound XML and passes the parser; it is refused only for the name of its root
    // element.
    const Case cases[] = {
        { "<!DOCTYPE map [p q r s <!ENTITY a \"&12345a;\">]><map mode=\"&a;\"/>", "" },
        { "<!DOCTYPE map [<!ENTITY a \"logic\">]><map mode=\"&a;\"/>", "document type declaration" },
        { "<map mode=\"logic\" mode=\"mackie\"><controls/></map>", "duplicate attribute" },
        { "<settings/>", "the root element is <settings>, not <map>" },
        { "<a><?b?>c", "not XML at line 1" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        auto file = tempFile ("hostile.layra");
        file.replaceWithText (c.text);
        MapFile::LoadReport report;
        EXPECT_EQ (load (file, &report).getErrorMessage(), "Could not load mapping data");
        EXPECT_TRUE (report.reason.contains (c.reason)) << report.reason;
    }

    auto deep = tempFile ("deep.layra");
    // The root is named as a map's must be, so that check gives no reason to refuse it and the
    // nesting has to.
    deep.replaceWithText ("<map>" + nested (26000) + "</map>");
    EXPECT_TRUE (load (deep).failed());

    EXPECT_EQ (session().getMaps(), before.maps);
    EXPECT_EQ (session().getFiles(), before.files);
    EXPECT_EQ (session().getMode(), modeUsrdefMcp);
    // A failed load must not leave a step in the mode's history either.
    EXPECT_EQ (session().getHistory().getNumSteps (modeUsrdefMcp), 0);
}

//==============================================================================
#if ! JUCE_WINDOWS
TEST_F (SafeFileTest, WritesReplaceRegularFilesAndWriteThroughDevicesAndLinks)
{
    auto folder = tempFile ("out");
    folder.createDirectory();
    const std::string data = "new content";

    // A regular file: replaced, its permissions kept, no temporary file left.
    auto regular = folder.getChildFile ("map.layra");
    regular.replaceWithText ("old");
    ::chmod (regular.getFullPathName().toRawUTF8(), 0640);
    ASSERT_TRUE (SafeFiles::writeFile (regular, data.data(), data.size()).wasOk());
    EXPECT_EQ (regular.loadFileAsString(), "new content");
    struct stat st {};
    ::stat (regular.getFullPathName().toRawUTF8(), &st);
    // The mask drops the bits for the kind of file, which st_mode holds together with the
    // permissions.
    EXPECT_EQ (st.st_mode & 0777, 0640u);

    // A symbolic link: the file it names is written, the link stays a link.
    auto target = folder.getChildFile ("target.layra");
    target.replaceWithText ("old");
    auto link = folder.getChildFile ("link.layra");
    ASSERT_EQ (::symlink (target.getFullPathName().toRawUTF8(), link.getFullPathName().toRawUTF8()), 0);
    ASSERT_TRUE (SafeFiles::writeFile (link, data.data(), data.size()).wasOk());
    // Moving a new file over the link's own name would turn it into a regular file and leave the
    // target with its old text; this check and the next rule out both.
    EXPECT_TRUE (link.isSymbolicLink());
    EXPECT_EQ (target.loadFileAsString(), "new content");

    // A character device is written, not replaced.
    ASSERT_TRUE (SafeFiles::writeFile (juce::File ("/dev/null"), data.data(), data.size()).wasOk());
    ::stat ("/dev/null", &st);
    EXPECT_TRUE (S_ISCHR (st.st_mode));

    // A FIFO is written directly: a reader gets the bytes.
    auto fifo = folder.getChildFile ("fifo");
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
    std::string received;
    // Opening a FIFO blocks until its other end is opened too, so the reader needs its own thread.
    // It reads until the writer closes its end.
    std::thread reader ([&]
    {
        juce::FileInputStream in (fifo);
        received = in.readEntireStreamAsString().toStdString();
    });
    EXPECT_TRUE (SafeFiles::writeFile (fifo, data.data(), data.size()).wasOk());
    // The join has to come before the comparison, since the other thread fills the string until
    // then.
    reader.join();
    EXPECT_EQ (received, data);
    ::stat (fifo.getFullPathName().toRawUTF8(), &st);
    EXPECT_TRUE (S_ISFIFO (st.st_mode));

    // A window's thread does not wait for a reader: a FIFO no program reads is an error at
    // once (the editor hung saving onto one); one that is read gets the bytes.
    const auto started = juce::Time::getMillisecondCounterHiRes();
    // The last argument, false, asks for a write that does not wait. The reader above has ended,
    // so no program has the FIFO open.
    EXPECT_EQ (SafeFiles::writeFile (fifo, data.data(), data.size(), false).getErrorMessage(), "is a FIFO no program is reading");
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - started, 1000.0);

    {
        // With O_NONBLOCK the reading end opens without a writer. Kept open, it lets the write
        // succeed and the pipe hold the bytes, so one thread can write first and read afterwards.
        const int readEnd = ::open (fifo.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK);
        ASSERT_GE (readEnd, 0);
        EXPECT_TRUE (SafeFiles::writeFile (fifo, data.data(), data.size(), false).wasOk());
        // One byte longer than the data, so a write that sent too much would show in the count: 11
        // bytes are expected in room for 12.
        std::string got (data.size() + 1, '\0');
        EXPECT_EQ (::read (readEnd, got.data(), got.size()), (ssize_t) data.size());
        ::close (readEnd);
    }

    // A folder, an empty name, a missing folder: errors, nothing touched.
    auto dir = folder.getChildFile ("empty folder");
    dir.createDirectory();
    EXPECT_EQ (SafeFiles::writeFile (dir, data.data(), data.size()).getErrorMessage(), "is a directory");
    EXPECT_TRUE (dir.isDirectory());
    EXPECT_EQ (SafeFiles::writeFile (juce::File(), data.data(), data.size()).getErrorMessage(), "no file name");
    EXPECT_TRUE (SafeFiles::writeFile (folder.getChildFile ("no/such.layra"), data.data(), data.size()).failed());

    // The pattern picks names that begin with a dot, so the files this test made itself are not
    // counted.
    EXPECT_EQ (folder.findChildFiles (juce::File::findFiles, false, ".*").size(), 0) << "a temporary file was left";
}

TEST_F (SafeFileTest, AFailedWriteLeavesTheOldFileAsItWasAndSaysSo)
{
    auto file = tempFile ("map.layra");
    // Longer than the 4096 bytes the child may write, so overwriting the file in place could not
    // leave it looking untouched.
    const auto old = juce::String::repeatedString ("old content ", 900); // 10,800 bytes
    file.replaceWithText (old);

    // The file size limit stands for a full disk: writes past 4 KB fail.
    const pid_t child = ::fork();
    // The limit is set in a child process because it would otherwise hold for the tests that
    // follow as well.
    ASSERT_GE (child, 0);

    if (child == 0)
    {
        ::signal (SIGXFSZ, SIG_IGN);
        // Going past the limit normally ends the process with SIGXFSZ. With that signal ignored,
        // the write fails with an error instead, whose system text is the "File too large"
        // expected below.
        rlimit limit { 4096, 4096 };
        ::setrlimit (RLIMIT_FSIZE, &limit);

        const std::string data (20000, 'n');
        // The child reports through its exit code, 0 only for a failure with the right message,
        // and leaves by _exit so that it does not run the test program's own cleanup.
        const auto result = SafeFiles::writeFile (file, data.data(), data.size());
        ::_exit (result.failed() && result.getErrorMessage() == "File too large" ? 0 : 1);
    }

    int status = 0;
    ASSERT_EQ (::waitpid (child, &status, 0), child);
    // An exit status means something only if the child exited by itself, so that is asked first; a
    // child ended by a signal fails here.
    EXPECT_TRUE (WIFEXITED (status) && WEXITSTATUS (status) == 0);
    EXPECT_EQ (file.loadFileAsString(), old);
    EXPECT_EQ (file.getParentDirectory().findChildFiles (juce::File::findFiles, false, ".map.layra*").size(), 0);
}
#endif
