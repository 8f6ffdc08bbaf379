#include <gtest/gtest.h>

#include "TestSupport.h"
#include "ports/TouchFile.h"

#if ! JUCE_WINDOWS
 #include <sys/stat.h>
#endif

// The touch file is taken whatever lies at its path: only a small regular file is read;
// a FIFO never makes the editor wait, a device never fills its memory.
TEST (TouchFile, OnlyASmallRegularFileIsRead)
{
    auto folder = TestEnvironment::getSettingsFolder().getNonexistentChildFile ("touch", {});
    ASSERT_TRUE (folder.createDirectory());
    auto file = folder.getChildFile ("touch");

    struct Case { const char* name; std::function<bool()> make; std::vector<std::vector<juce::uint8>> expected; };
    const Case cases[] = {
        { "two messages and a line that is none",
          [&] { return file.replaceWithText ("90 10 7F\n12 34\nB0 07 40\n"); },
          { { 0x90, 0x10, 0x7F }, { 0xB0, 0x07, 0x40 } } },
        { "a file larger than a touch file",
          [&] { return file.replaceWithText (juce::String::repeatedString ("90 10 7F\n", 10000)); }, {} },
       #if ! JUCE_WINDOWS
        { "a FIFO",
          [&] { return ::mkfifo (file.getFullPathName().toRawUTF8(), 0644) == 0; }, {} },
        { "a link to /dev/zero",
          [&] { return juce::File ("/dev/zero").createSymbolicLink (file, true); }, {} },
       #endif
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ASSERT_TRUE (c.make());

        const auto start = juce::Time::getMillisecondCounterHiRes();
        const auto messages = TouchFile::take (file);
        EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - start, 1000.0);

        std::vector<std::vector<juce::uint8>> got;
        for (auto& m : messages)
            got.emplace_back (m.getRawData(), m.getRawData() + m.getRawDataSize());

        EXPECT_EQ (got, c.expected);
        EXPECT_FALSE (file.exists() || file.isSymbolicLink()) << "the touch file is taken";
    }

   #if ! JUCE_WINDOWS
    EXPECT_TRUE (juce::File ("/dev/zero").exists());
   #endif
}
