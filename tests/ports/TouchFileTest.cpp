#include <gtest/gtest.h>

#include "TestSupport.h"
#include "ports/TouchFile.h"
#include "ports/VirtualUnit.h"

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

// "flood N RATE" makes the unit send N messages going round those the file lists; numbers
// beyond their range stand at its ends, a flood without messages is none.
TEST (TouchFile, AFloodLineRepeatsTheListedMessages)
{
    struct Case { const char* text; int messages, count, rate; };
    const Case cases[] = {
        { "E0 00 40\nE0 00 41\nflood 100000 10000\n", 2, 100000, 10000 },
        { "flood 5 100\nB0 10 01\n", 1, 5, 100 },
        { "90 10 7F\nflood 0 0\n", 1, 1, 1 },
        { "90 10 7F\nflood 99999999999999999999 99999999999\n", 1, TouchFile::maxFloodMessages, TouchFile::maxFloodRate },
        { "90 10 7F\nflood 20000000 200000\n", 1, TouchFile::maxFloodMessages, TouchFile::maxFloodRate },
        { "flood 10 10\n", 0, 0, 0 },
        { "90 10 7F\nflood -5 10\nflood ten 10\nflood 5\n", 1, 0, 0 },
        { "90 10 7F\n", 1, 0, 0 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        const auto contents = TouchFile::parse (c.text);
        EXPECT_EQ (contents.messages.size(), c.messages);
        EXPECT_EQ (contents.floodCount, c.count);
        EXPECT_EQ (contents.floodRate, c.rate);
    }
}

// The virtual unit sends a flood from a thread of its own, at its rate, and says when it is
// done; the program's input gets every message, in order.
TEST (TouchFile, TheUnitFloodsAtItsRate)
{
    auto folder = TestEnvironment::getSettingsFolder().getNonexistentChildFile ("flood", {});
    ASSERT_TRUE (folder.createDirectory());

    auto bus = std::make_shared<VirtualMidiBus>();
    VirtualZantorUnit unit (bus, 156, folder);

    struct Count final : public juce::MidiInputCallback
    {
        std::atomic<int> received { 0 }, outOfOrder { 0 };
        void handleIncomingMidiMessage (juce::MidiInput*, const juce::MidiMessage& m) override
        {
            const int expected = received++ % 2 == 0 ? 0x10 : 0x11;
            if (m.getRawData()[1] != expected)
                ++outOfOrder;
        }
    } count;

    auto input = bus->openInput (unit.getPortName(), &count);
    ASSERT_NE (input, nullptr);
    input->start();

    const auto file = folder.getChildFile ("touch");
    ASSERT_TRUE (file.replaceWithText ("B0 10 01\nB0 11 01\nflood 2000 4000\n"));
    const auto contents = TouchFile::takeAll (file);

    const auto start = juce::Time::getMillisecondCounterHiRes();
    unit.flood (contents.messages, contents.floodCount, contents.floodRate);

    while (! folder.getChildFile ("flood-done").existsAsFile() && juce::Time::getMillisecondCounterHiRes() - start < 10000)
        juce::Thread::sleep (5);

    const auto took = juce::Time::getMillisecondCounterHiRes() - start;
    bus->waitUntilDelivered();

    EXPECT_FALSE (unit.isFlooding());
    EXPECT_EQ (unit.getFloodSent(), 2000);
    EXPECT_EQ (count.received.load(), 2000);
    EXPECT_EQ (count.outOfOrder.load(), 0);
    // 2000 messages at 4000 a second: half a second, not much sooner nor (on a busy machine) much later.
    EXPECT_GE (took, 480.0);
    EXPECT_LT (took, 3000.0);
    EXPECT_TRUE (folder.getChildFile ("flood-done").loadFileAsString().startsWith ("sent 2000 messages in "));

    // A flood ends with its unit.
    unit.flood (contents.messages, 1000000, 1000);
    EXPECT_TRUE (unit.isFlooding());
    unit.stopFlood();
    EXPECT_FALSE (unit.isFlooding());
    input = nullptr;
}
