#include "TestEnv.h"
#include "TestSupport.h"

#include "document/SettingsFile.h"

#include <atomic>
#include <thread>

#if JUCE_LINUX
 #include <fcntl.h>
 #include <sys/inotify.h>
 #include <sys/stat.h>
 #include <sys/syscall.h>
 #include <sys/wait.h>
 #include <unistd.h>
#endif

namespace
{
    juce::File settingsFile()
    {
        return SettingsLocation::get().getSettingsFile (SettingsFile::options());
    }

    // The "modes" value of a settings file, as the toolkit reads it back.
    juce::String modesValueOf (const juce::File& file)
    {
        juce::PropertiesFile settings (file, SettingsFile::options());
        return settings.getValue ("modes");
    }
}

// What the editor writes at quit: the five maps under "modes", compressed, in the
// toolkit's properties format, in the settings folder.
TEST (SettingsFile, WriteMapsHoldsTheFiveMaps)
{
    MapSet maps;
    maps[modeLogic][12].value = 101;
    maps[modeUsrdefMcp][75].sentValue = 110;    // what only a file needs stays out of the settings

    auto file = settingsFile();
    file.deleteFile();
    SettingsFile::writeMaps (maps, modeLogic);

    ASSERT_TRUE (file.existsAsFile());
    EXPECT_EQ (file.getFileName(), "ZantorPlus.conf");

    // The file is compressed binary: it is not XML text.
    juce::MemoryBlock raw;
    file.loadFileAsData (raw);
    EXPECT_EQ (juce::XmlDocument::parse (raw.toString()), nullptr);

    juce::PropertiesFile settings (file, SettingsFile::options());
    auto xml = settings.getXmlValue ("modes");
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->toString(), MapFile::modesXml (maps, modeLogic)->toString());
    EXPECT_EQ (xml->getStringAttribute ("current"), "logic");
    ASSERT_EQ (xml->getNumChildElements(), 5);
    EXPECT_EQ (xml->getChildElement (1)->getChildByName ("controls")->getChildElement (11)->getIntAttribute ("value"), 101);
    EXPECT_FALSE (settings.getValue ("modes").contains ("sent-value"));
    file.deleteFile();
}

// The settings file holds what earlier versions wrote, byte for byte: the "modes" value
// of the five default maps and of a session's maps after a full usrdef-mcp file was
// loaded, as the editor of the version before wrote them at quit (tests/data/settings-*).
TEST (SettingsFile, TheModesValueIsWhatEarlierVersionsWrote)
{
    const auto data = juce::File (LAYRA_TEST_DATA_DIR);
    auto file = settingsFile();

    {
        SCOPED_TRACE ("default maps");
        file.deleteFile();
        SettingsFile::writeMaps (MapSet(), modeMackie);
        const auto golden = data.getChildFile ("settings-modes-defaults.txt").loadFileAsString();
        ASSERT_TRUE (golden.isNotEmpty());
        EXPECT_EQ (modesValueOf (file), golden);
    }

    {
        SCOPED_TRACE ("a usrdef-mcp file loaded");
        EditingSession session;
        MapFile::LoadReport report;
        ASSERT_TRUE (session.load (data.getChildFile ("settings-loaded.layra"), report).wasOk()) << report.reason;
        ASSERT_TRUE (report.findings.isEmpty()) << report.findings.joinIntoString ("\n");
        file.deleteFile();
        SettingsFile::writeMaps (session.getMaps(), session.getMode());
        const auto golden = data.getChildFile ("settings-modes-loaded.txt").loadFileAsString();
        ASSERT_TRUE (golden.isNotEmpty());
        EXPECT_EQ (modesValueOf (file), golden);
    }

    file.deleteFile();
}

// Only the quit writes the settings file: sessions made, edited, saved and dropped write
// nothing there.
TEST (SettingsFile, SessionsNeverWriteIt)
{
    auto file = settingsFile();
    file.deleteFile();

    {
        EditingSession session;
        session.setMode (modeUsrdefMcp);
        session.select (65);
        session.choose (Field::message, 20);
        session.reset();
    }

    EXPECT_FALSE (file.exists());
}

TEST (SettingsFile, Options)
{
    auto o = SettingsFile::options();
    EXPECT_EQ (o.applicationName, "ZantorPlus");
    EXPECT_EQ (o.folderName, "OrvexAudio/ZantorPlus");
    EXPECT_EQ (o.filenameSuffix, ".conf");
    EXPECT_TRUE (o.commonToAllUsers);
    EXPECT_EQ (o.storageFormat, juce::PropertiesFile::storeAsCompressedBinary);
    EXPECT_EQ (o.millisecondsBeforeSaving, 3000);
}

TEST (SettingsLocationChoice, CommonFolderOrTheUsersOwnFolder)
{
    auto options = SettingsFile::options();
    auto base = TestEnvironment::getSettingsFolder().getChildFile ("location");
    base.createDirectory();

    auto fallbackHome = base.getChildFile ("xdg");
    setTestEnv ("XDG_CONFIG_HOME", fallbackHome.getFullPathName());
    unsetTestEnv ("LAYRA_SETTINGS_DIR");

    // An unwritable common location falls back to the user's configuration folder (on
    // Windows the user's application data).
   #if JUCE_WINDOWS
    const auto userFolder = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
   #else
    const auto userFolder = fallbackHome;
   #endif
    juce::File checked;
    DefaultSettingsLocation readOnly ([&checked] (const juce::File& f) { checked = f; return false; });
    EXPECT_EQ (readOnly.getSettingsFile (options), userFolder.getChildFile ("OrvexAudio/ZantorPlus/ZantorPlus.conf"));
    EXPECT_EQ (checked, options.getDefaultFile());

    // A writable common location is used as it is.
    DefaultSettingsLocation location ([] (const juce::File&) { return true; });
    EXPECT_EQ (location.getSettingsFile (options), options.getDefaultFile());

    // The folder named by the environment replaces both.
    setTestEnv ("LAYRA_SETTINGS_DIR", base.getChildFile ("env").getFullPathName());
    EXPECT_EQ (location.getSettingsFile (options), base.getChildFile ("env/ZantorPlus.conf"));
    unsetTestEnv ("LAYRA_SETTINGS_DIR");
    unsetTestEnv ("XDG_CONFIG_HOME");
}

// The settings bytes are the toolkit's own properties format, byte for byte: what
// juce::PropertiesFile writes for the same values, and what it reads back.
TEST (SettingsFileFormat, EqualsWhatTheToolkitsPropertiesFileWrites)
{
    auto folder = TestEnvironment::getSettingsFolder().getChildFile ("format");
    folder.createDirectory();
    auto xml = juce::parseXML (juce::String::fromUTF8 ("<modes current=\"logic\"><map mode=\"logic\" name=\"\xc3\xa4\"/></modes>"));
    ASSERT_NE (xml, nullptr);

    for (auto format : { juce::PropertiesFile::storeAsCompressedBinary, juce::PropertiesFile::storeAsBinary })
    {
        auto options = SettingsFile::options();
        options.storageFormat = format;

        auto byToolkit = folder.getChildFile ("toolkit-" + juce::String ((int) format));
        {
            juce::PropertiesFile properties (byToolkit, options);
            properties.setValue ("modes", xml.get());
            properties.setValue ("other", 12);
            ASSERT_TRUE (properties.save());
        }

        juce::PropertySet values;
        values.setValue ("modes", xml.get());
        values.setValue ("other", 12);
        auto ours = folder.getChildFile ("ours-" + juce::String ((int) format));
        ASSERT_TRUE (SettingsFile::write (ours, values.getAllProperties(), format).wasOk());

        juce::MemoryBlock expected, written;
        byToolkit.loadFileAsData (expected);
        ours.loadFileAsData (written);
        EXPECT_EQ (written, expected) << (int) format;

        juce::PropertiesFile readBack (ours, options);
        EXPECT_EQ (readBack.getValue ("other"), "12");
        ASSERT_NE (readBack.getXmlValue ("modes"), nullptr);
        EXPECT_EQ (readBack.getXmlValue ("modes")->getChildElement (0)->getStringAttribute ("name"), xml->getChildElement (0)->getStringAttribute ("name"));
    }
}

#if JUCE_LINUX
// Quitting writes the settings without opening anything that lies in the settings folder:
// a FIFO (which would wait for a writer for ever), a device, or a huge compressed file
// left beside the settings (which would be unpacked and parsed). The folder is made
// read-only, as where the settings cannot be written (a run as root can still write).
TEST (SettingsFile, QuitNeverOpensWhatLiesInTheSettingsFolder)
{
    struct Case { const char* name; const char* entry; const char* kind; };
    const Case cases[] = {
        { "a FIFO beside the settings",                "ZantorPlus.conf.new", "fifo" },
        { "a big compressed file beside the settings", "ZantorPlus.conf.new", "big" },
        { "a FIFO in place of the settings",           "ZantorPlus.conf",     "fifo" },
        { "a link to /dev/zero in place of the settings", "ZantorPlus.conf",  "zero" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto folder = TestEnvironment::getSettingsFolder().getNonexistentChildFile ("quit", {});
        ASSERT_TRUE (folder.createDirectory());
        auto entry = folder.getChildFile (c.entry);
        const juce::String kind (c.kind);

        if (kind == "fifo")
            ASSERT_EQ (::mkfifo (entry.getFullPathName().toRawUTF8(), 0644), 0);
        else if (kind == "zero")
            ASSERT_TRUE (juce::File ("/dev/zero").createSymbolicLink (entry, true));
        else
        {
            // 4 MB of one repeated value, a few KB packed, in the properties format.
            juce::PropertySet values;
            values.setValue ("modes", juce::String::repeatedString ("<map/>", 700000));
            ASSERT_TRUE (SettingsFile::write (entry, values.getAllProperties(), juce::PropertiesFile::storeAsCompressedBinary).wasOk());
        }

        const auto before = entry.getSize();
        SettingsLocation::set (std::make_unique<FolderSettingsLocation> (folder));
        ::chmod (folder.getFullPathName().toRawUTF8(), 0555);
        ASSERT_TRUE (::geteuid() == 0 || ::access (folder.getFullPathName().toRawUTF8(), W_OK) != 0);

        const int watch = ::inotify_init1 (IN_NONBLOCK | IN_CLOEXEC);
        ASSERT_GE (watch, 0);
        ASSERT_GE (::inotify_add_watch (watch, folder.getFullPathName().toRawUTF8(), IN_OPEN | IN_ACCESS), 0);

        // Should the quit wait on the FIFO, a writer comes and goes after a while, so the
        // test fails instead of hanging.
        std::atomic<bool> done { false }, unblocked { false };
        std::thread watchdog ([&]
        {
            for (int i = 0; i < 500 && ! done; ++i)
                std::this_thread::sleep_for (std::chrono::milliseconds (10));

            while (! done && kind == "fifo")
            {
                const int fd = ::open (entry.getFullPathName().toRawUTF8(), O_WRONLY | O_NONBLOCK);
                if (fd >= 0) { unblocked = true; ::close (fd); }
                std::this_thread::sleep_for (std::chrono::milliseconds (10));
            }
        });

        const auto start = juce::Time::getMillisecondCounterHiRes();

        if (::geteuid() != 0)
        {
            SettingsFile::writeMaps (MapSet(), modeMackie);
        }
        else
        {
            // Root writes anywhere: the quit runs on this thread as another user, for whom
            // the folder is read-only. The system call changes this thread's ids only (no
            // fork of a process with threads, which can stop on a lock another thread held);
            // the saved root id takes them back.
            ::chmod (TestEnvironment::getSettingsFolder().getFullPathName().toRawUTF8(), 0755);
            ASSERT_EQ (::syscall (SYS_setresgid, 65534, 65534, 0), 0);
            ASSERT_EQ (::syscall (SYS_setresuid, 65534, 65534, 0), 0);
            SettingsFile::writeMaps (MapSet(), modeMackie);
            const bool rootAgain = ::syscall (SYS_setresuid, 0, 0, 0) == 0 && ::syscall (SYS_setresgid, 0, 0, 0) == 0;
            ASSERT_TRUE (rootAgain);
        }

        const auto took = juce::Time::getMillisecondCounterHiRes() - start;
        done = true;
        watchdog.join();

        juce::StringArray opened;
        alignas (inotify_event) char buffer[4096];

        for (;;)
        {
            const auto n = ::read (watch, buffer, sizeof (buffer));
            if (n <= 0)
                break;

            for (char* p = buffer; p < buffer + n;)
            {
                auto* e = reinterpret_cast<inotify_event*> (p);
                if (e->len > 0 && juce::String (e->name) == c.entry)
                    opened.addIfNotAlreadyThere (e->name);
                p += sizeof (inotify_event) + e->len;
            }
        }

        ::close (watch);
        ::chmod (folder.getFullPathName().toRawUTF8(), 0755);

        EXPECT_FALSE (unblocked) << "the quit waited on the FIFO";
        EXPECT_TRUE (opened.isEmpty()) << opened.joinIntoString (", ") << " was opened";
        EXPECT_LT (took, 2000.0);
        EXPECT_EQ (entry.getSize(), before);

        struct stat st {};
        ASSERT_EQ (::lstat (entry.getFullPathName().toRawUTF8(), &st), 0);
        EXPECT_EQ (S_ISFIFO (st.st_mode), kind == "fifo");
        EXPECT_EQ (S_ISLNK (st.st_mode), kind == "zero");

        SettingsLocation::set (std::make_unique<FolderSettingsLocation> (TestEnvironment::getSettingsFolder()));
    }
}
#endif
