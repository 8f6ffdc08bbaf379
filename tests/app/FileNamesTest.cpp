#include "TestSupport.h"

#if ! JUCE_WINDOWS
 #include <fcntl.h>
 #include <sys/wait.h>
 #include <unistd.h>

namespace
{
    struct Ran
    {
        int status = -1;
        std::string out, err;
    };

    std::string readAll (int fd)
    {
        std::string text;
        char buffer[4096];

        for (ssize_t n; (n = ::read (fd, buffer, sizeof (buffer))) > 0;)
            text.append (buffer, (size_t) n);

        return text;
    }

    // Runs layra-cli with arguments as bytes, the way a shell passes them.
    Ran runWithBytes (std::vector<std::string> args)
    {
        args.insert (args.begin(), LAYRA_CLI_PATH);
        std::vector<char*> argv;

        for (auto& a : args)
            argv.push_back (a.data());

        argv.push_back (nullptr);

        int out[2], err[2];
        Ran r;

        if (::pipe (out) != 0 || ::pipe (err) != 0)
            return r;

        const pid_t child = ::fork();

        if (child == 0)
        {
            ::dup2 (out[1], 1);
            ::dup2 (err[1], 2);
            ::close (out[0]);
            ::close (err[0]);
            ::execv (argv[0], argv.data());
            ::_exit (127);
        }

        ::close (out[1]);
        ::close (err[1]);
        r.out = readAll (out[0]);
        r.err = readAll (err[0]);
        ::close (out[0]);
        ::close (err[0]);

        int status = 0;
        ::waitpid (child, &status, 0);
        r.status = WIFEXITED (status) ? WEXITSTATUS (status) : -1;
        return r;
    }
}

class FileNames : public MapTest {};

// A file whose name is not UTF-8 exists, but no juce::File can name it: the tool says
// what is wrong with the name instead of "no such file".
TEST_F (FileNames, TheToolSaysWhatIsWrongWithANameThatIsNotUtf8)
{
    const auto folder = tempFile ("names");
    ASSERT_TRUE (folder.createDirectory());
    const std::string dir = folder.getFullPathName().toStdString();
    const std::string bad = dir + "/caf\xe9.layra";

    const auto saved = tempFile ("default.layra");
    ASSERT_TRUE (session().save (saved).wasOk());
    const auto text = saved.loadFileAsString().toStdString();
    const int fd = ::open (bad.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    ASSERT_GE (fd, 0);
    ASSERT_EQ (::write (fd, text.data(), text.size()), (ssize_t) text.size());
    ::close (fd);

    const std::string said = "layra-cli: " + dir + "/caf\\xE9.layra: the name is not valid UTF-8; rename the file to open it\n";

    for (const char* command : { "show", "check" })
    {
        SCOPED_TRACE (command);
        auto r = runWithBytes ({ command, bad });
        EXPECT_EQ (r.status, 2);
        EXPECT_EQ (r.err, said);
        EXPECT_EQ (r.out, "");
    }

    auto exported = runWithBytes ({ "export", bad, "-o", dir + "/out.syx" });
    EXPECT_EQ (exported.status, 2);
    EXPECT_EQ (exported.err, said);
    EXPECT_FALSE (folder.getChildFile ("out.syx").exists());

    // An output name that is not UTF-8 is not renamed but chosen again; nothing is written.
    auto badOutput = runWithBytes ({ "export", "--mode", "mackie", "-o", dir + "/out\xff.syx" });
    EXPECT_EQ (badOutput.status, 2);
    EXPECT_EQ (badOutput.err, "layra-cli: " + dir + "/out\\xFF.syx: the name is not valid UTF-8; choose another name to write to\n");
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles), 1);

    // Nor is a zero written in two bytes (an overlong form): it cut the name short in the
    // toolkit, which then wrote past the end of a name.
    for (const char* command : { "defaults", "set" })
    {
        SCOPED_TRACE (command);
        auto overlong = std::string (command) == "set"
                          ? runWithBytes ({ "set", saved.getFullPathName().toStdString(), "1", "chan=2", "-o", dir + "/o\xc0\x80ut.layra" })
                          : runWithBytes ({ "defaults", "usrdef-mcp", "-o", dir + "/o\xc0\x80ut.layra" });
        EXPECT_EQ (overlong.status, 2);
        EXPECT_EQ (overlong.err, "layra-cli: " + dir + "/o\\xC0\\x80ut.layra: the name is not valid UTF-8; choose another name to write to\n");
        EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles), 1);
    }

    // A UTF-8 name beside it opens.
    const std::string good = dir + "/caf\xc3\xa9.layra";
    folder.getChildFile (juce::String::fromUTF8 ("caf\xc3\xa9.layra")).replaceWithText (juce::String (text));
    auto shown = runWithBytes ({ "check", good });
    EXPECT_EQ (shown.status, 0) << shown.err;
}
#endif
