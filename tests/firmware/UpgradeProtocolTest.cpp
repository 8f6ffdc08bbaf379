/*
 * Checks the upgrade protocol, down to its bytes and pauses, against the virtual unit. A typical
 * test calls readyLink, which puts the unit into upgrade mode, loads an image into the wizard's
 * link and opens the ports; runUpgrade then sends connect, erase, the blocks and reset, with a
 * wait for the unit's reply in each phase. The results are read back from the unit, which keeps
 * the received bytes, their arrival times and the written image. Fault tests tell the unit
 * beforehand to be silent, late or gone, then compare the error text and the time spent.
 */
#include "TestSupport.h"
#include "PanelTestHelpers.h"
#include "ScriptedDialogs.h"
#include "firmware/UpgradeFixture.h"

#include "panels/FirmwareUpgradeComponent.h"
#include "ports/VirtualUnit.h"

#include <iostream>

using namespace orvex;

namespace
{
    std::vector<juce::uint8> wireOf (const juce::MidiMessage& m)
    {
        // The two pointers select the vector's iterator-range constructor, so the bytes are copied
        // and stay valid after a temporary message is gone.
        return { m.getRawData(), m.getRawData() + m.getRawDataSize() };
    }

}

TEST (UpgradeFrames, RequestsAndCommandFrames)
{
    // The model number is split into 7-bit halves, since SysEx data bytes stay below 0x80: 161 = 1
    // * 128 + 0x21 gives 01 21, and 117 fits the low half as 00 75. With 8 as the second argument
    // the frame is one byte shorter and has 55 7F where the others have 00 7F 7F.
    EXPECT_EQ (wireOf (createUpgradeModeRequest (161, 9)), (std::vector<juce::uint8> { 0xF0, 0x1D, 0x03, 0x01, 0x21, 0x00, 0x7F, 0x7F, 0xF7 }));
    EXPECT_EQ (wireOf (createUpgradeModeRequest (156, 9)), (std::vector<juce::uint8> { 0xF0, 0x1D, 0x03, 0x01, 0x1C, 0x00, 0x7F, 0x7F, 0xF7 }));
    EXPECT_EQ (wireOf (createUpgradeModeRequest (117, 9)), (std::vector<juce::uint8> { 0xF0, 0x1D, 0x03, 0x00, 0x75, 0x00, 0x7F, 0x7F, 0xF7 }));
    EXPECT_EQ (wireOf (createUpgradeModeRequest (118, 10)), (std::vector<juce::uint8> { 0xF0, 0x1D, 0x03, 0x00, 0x76, 0x00, 0x7F, 0x7F, 0xF7 }));
    EXPECT_EQ (wireOf (createUpgradeModeRequest (161, 8)), (std::vector<juce::uint8> { 0xF0, 0x1D, 0x03, 0x01, 0x21, 0x55, 0x7F, 0xF7 }));

    // Byte 16 closes the frame and equals the low byte of the sum of the sixteen before it. For
    // connect that is ten times 0x55 (850) plus 1D 03 00 49 7F 00 (232), 1082 = 0x43A, so 0x3A.
    EXPECT_EQ (makeCommandFrame (commandConnect, 0)[16], 0x3A);
    EXPECT_EQ (makeCommandFrame (commandErase, getEraseParameter (156))[16], 0x2B);
    EXPECT_EQ (makeCommandFrame (commandReset, 0)[16], 0xBD);
    EXPECT_EQ (getEraseParameter (161), 0x70);

    std::vector<juce::uint8> connectWire;
    for (auto b : makeCommandFrame (commandConnect, 0))
    {
        // Each frame byte travels as its own note-on on channel 16, high nibble first, because
        // MIDI data bytes cannot carry eight bits: 0x55 becomes 9F 05 05 and 0x3A becomes 9F 03
        // 0A.
        auto w = wireOf (byteMessage (b));
        connectWire.insert (connectWire.end(), w.begin(), w.end());
    }

    // The ten leading 0x55 bytes come first; the other seven bytes of the frame follow below.
    std::vector<juce::uint8> golden;
    for (int i = 0; i < 10; ++i)
        golden.insert (golden.end(), { 0x9F, 0x05, 0x05 });
    golden.insert (golden.end(), { 0x9F, 0x01, 0x0D, 0x9F, 0x00, 0x03, 0x9F, 0x00, 0x00, 0x9F, 0x04, 0x09,
                                   0x9F, 0x07, 0x0F, 0x9F, 0x00, 0x00, 0x9F, 0x03, 0x0A });
    EXPECT_EQ (connectWire, golden);
}

//==============================================================================
TEST_F (Upgrade, AThousandBytesGoOutAsTwoBlocks)
{
    // Replaces the fixture's unthrottled setting with the platform's own, so the elapsed time can
    // be checked; TearDown puts the setting back to 0.
    setThrottleOperatingSystem ((int) juce::SystemStats::getOperatingSystemType());
    const auto image = imageOf (1000);
    auto& link = readyLink (image);

    const auto start = juce::Time::getMillisecondCounterHiRes();
    auto result = link.runUpgrade();
    const auto elapsed = juce::Time::getMillisecondCounterHiRes() - start;
    ASSERT_TRUE (result.wasOk()) << result.getErrorMessage();
    EXPECT_TRUE (unit->getProblems().isEmpty()) << unit->getProblems().joinIntoString ("; ");

    // Linux throttles the write phase: every second of the 1060 bytes waits 1 ms.
    EXPECT_TRUE (isThrottleActive());
    // Connect and erase take 17 ms each at 1 ms a byte, 100 ms pass between the connect reply and
    // the erase, and the 17 reset bytes go 2 ms apart (34 ms). With the 530 ms of the write phase
    // the run needs at least 698 ms.
    EXPECT_GE (elapsed, 530.0 + 17 + 17 + 100 + 34);

    EXPECT_EQ (unit->getBlockSequences(), (std::vector<int> { 0, 1 }));
    auto written = unit->getWrittenImage();
    // The unit stores whole 512-byte blocks, so 1000 bytes end up as 1024; the 24 bytes after the
    // image must be zeros and not leftovers of the first block.
    ASSERT_EQ (written.getSize(), 1024u);
    EXPECT_EQ (memcmp (written.getData(), image.getData(), 1000), 0);
    for (size_t i = 1000; i < 1024; ++i)
        EXPECT_EQ (static_cast<const juce::uint8*> (written.getData())[i], 0);

    EXPECT_EQ (wizard->getProgress(), 1.0); // a finished upgrade shows a full bar
    EXPECT_EQ (unit->getNumUpgrades(), 1);
    EXPECT_FALSE (unit->isInUpgradeMode());

    // The frames as they went out: connect, erase (parameter 0x70), two blocks, reset.
    const auto bytes = unit->getUpgradeBytes();
    // A block is 530 bytes on the wire for 512 bytes of image. The first starts at 34, after two
    // 17-byte frames, the second at 564 and the reset frame at 1094. Within each, byte 14 holds
    // the command and byte 15 its parameter, which for a block is the sequence number.
    ASSERT_EQ (bytes.size(), 17u + 17u + 530u * 2u + 17u);
    EXPECT_EQ (bytes[14], 0x7F);
    EXPECT_EQ (bytes[16], 0x3A);
    EXPECT_EQ (bytes[17 + 15], 0x70);
    EXPECT_EQ (bytes[17 + 16], 0x2B);
    EXPECT_EQ (bytes[34 + 14], 0x01);
    EXPECT_EQ (bytes[34 + 15], 0);
    EXPECT_EQ (bytes[34 + 530 + 15], 1);
    EXPECT_EQ (bytes[34 + 1060 + 14], 0x02);
    EXPECT_EQ (bytes.back(), 0xBD);

    const auto wire = unit->getUpgradeWire();
    EXPECT_EQ (wire.size(), bytes.size() * 3);
}

TEST_F (Upgrade, SequenceNumbersStartAtZeroForEveryUpgrade)
{
    // 1500 bytes make three blocks. A counter that ran on from the first upgrade would number the
    // second one's blocks 3, 4, 5.
    const auto image = imageOf (1500);
    auto& link = readyLink (image);
    ASSERT_TRUE (link.runUpgrade().wasOk());
    link.closeDevices();

    // The first upgrade ended with a reset, which took the unit out of upgrade mode, so it has to
    // enter it again before its port can be opened. The image is not loaded a second time: the
    // link keeps it when its devices close.
    unit->enterUpgradeMode();
    link.openDevices (VirtualZantorUnit::upgradePortName);
    ASSERT_TRUE (link.runUpgrade().wasOk());
    EXPECT_EQ (unit->getBlockSequences(), (std::vector<int> { 0, 1, 2 }));
    EXPECT_EQ (unit->getNumUpgrades(), 2);
}

TEST_F (Upgrade, ImageSizeLimits)
{
    struct Case { int size; bool ok; int blocks; };
    // A size is accepted from 512 up to and including 63487. The largest fills 124 blocks (124 *
    // 512 = 63488) with one byte of padding.
    const Case cases[] = { { 511, false, 0 }, { 512, true, 1 }, { 63487, true, 124 }, { 63488, false, 0 } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.size);
        auto& link = readyLink (imageOf (c.size));
        auto result = link.runUpgrade();
        EXPECT_EQ (result.wasOk(), c.ok);

        if (c.ok)
            EXPECT_EQ ((int) unit->getBlockSequences().size(), c.blocks);
        else
            EXPECT_EQ (result.getErrorMessage(), "Wrong file or cannot find this file!");

        // The link belongs to the wizard and is used again for the next size, so its ports are
        // closed before readyLink opens them anew.
        link.closeDevices();
    }
}

TEST_F (Upgrade, PortsMustBeOpen)
{
    // The input is checked before the output, so with neither open the message names the input.
    auto& link = wizard->getOrCreateLink();
    EXPECT_EQ (link.runUpgrade().getErrorMessage(), "No MIDI input device is open");

    // This port has no output side. Its input opens, which moves the failure on to the output
    // message, but half a link does not count as open.
    bus->addInputPort ("Input Only");
    link.openDevices ("Input Only");
    EXPECT_FALSE (link.isOpen());
    EXPECT_EQ (link.runUpgrade().getErrorMessage(), "No MIDI output device is open");
}

TEST_F (Upgrade, StrayRepliesAreIgnored)
{
    VirtualZantorUnit::Faults faults;
    faults.noise = true;
    unit->setFaults (faults);

    auto& link = readyLink (imageOf (2048));
    auto result = link.runUpgrade();
    EXPECT_TRUE (result.wasOk()) << result.getErrorMessage();
}

namespace
{
    // One row of the fault table. The text is what getErrorMessage must return, empty for a run
    // that succeeds. minimumMs is a lower bound with some slack below the nominal wait, and the
    // default image of 1500 bytes gives three blocks, numbered 0 to 2.
    struct FaultCase
    {
        const char* name;
        VirtualZantorUnit::Faults faults;
        const char* text;
        double minimumMs;
        int imageSize = 1500;
    };

    std::vector<FaultCase> faultCases()
    {
        std::vector<FaultCase> cases;
        VirtualZantorUnit::Faults f;

        // Each row starts from cleared faults, or the ones set for an earlier row would carry
        // over. A wait is 180 slices of 33 ms, 5940 ms in all, and the factor 0.95 allows for
        // slices that end early.
        f = {}; f.silentConnect = true;
        cases.push_back ({ "silent at connect", f, "Could not connect to hardware", 180 * 33 * 0.95 });

        f = {}; f.silentErase = true;
        // The 100 ms is the pause between the connect reply and the erase command.
        cases.push_back ({ "silent at erase", f, "Could not erase existing firmware", 100 + 180 * 33 * 0.95 });

        f = {}; f.silentBlock = 1;
        // A block's wait has 30 slices on top of the 180, so 210 * 33 = 6930 ms. The number is a
        // sequence number, so 1 is the second block.
        cases.push_back ({ "silent at the second block", f, "Could not write new firmware", 210 * 33 * 0.9 });

        f = {}; f.earlyReplyBlock = 0; f.earlyReplyAt = 20;
        // The reply leaves after byte 20 of the first block. It must not count as the answer to
        // the whole block, so the wait still runs to its end.
        cases.push_back ({ "a reply before the block's last byte", f, "Could not write new firmware", 200 * 33 * 0.9 });

        f = {}; f.silentErase = true; f.staleReplyAtConnect = true;
        // The stray message must be forgotten by the time the erase is sent. Taken for the erase
        // reply, it would cut this wait short and let the writing begin.
        cases.push_back ({ "a stray message with the erase reply's code before the erase", f,
                           "Could not erase existing firmware", 100 + 180 * 33 * 0.95 });

        f = {}; f.vanishBlock = 1;
        cases.push_back ({ "ports vanishing at the second block", f, "Could not write new firmware", 210 * 33 * 0.9 });

        f = {}; f.noise = true; f.replyDelayMs = 5;
        cases.push_back ({ "garbage before every reply", f, "", 0 });

        // Replies that leave late from the unit's own thread: within the time-outs the
        // upgrade goes through while the message loop keeps running.
        f = {}; f.replyDelayMs = 300;
        // Six replies are waited for: connect, erase, three blocks and reset.
        cases.push_back ({ "every reply 300 ms late", f, "", 6 * 300 * 0.95 });

        // Replies that come, but after the wait for them has ended: the connect wait (180
        // slices) is over before the first reply; with 5 s replies the write phase's shared
        // slice counter passes 180 early in the first block's wait, whose second phase
        // (30 slices) ends long before the reply.
        f = {}; f.replyDelayMs = 6500;
        cases.push_back ({ "every reply 6.5 s late", f, "Could not connect to hardware", 180 * 33 * 0.95 });

        f = {}; f.replyDelayMs = 5000;
        // Connect and erase take 5 s each. Such a wait uses about 151 slices, which leaves 29 of
        // the 180; with the 30 of the second phase that makes the 59 counted here, and a minimum
        // of roughly 11.9 s.
        cases.push_back ({ "every reply 5 s late", f, "Could not write new firmware", 2 * 5000 + 100 + 59 * 33 * 0.9 });

        f = {}; f.silentReset = true;
        // The image is already written when the reset goes unanswered, so the message reports the
        // upgrade as done and asks for a power cycle. It still arrives as a failed result.
        cases.push_back ({ "silent at reset", f,
                           "Your firmware has been upgraded! Power off your unit and wait for 5 seconds, then turn back on for changes to take effect",
                           180 * 33 * 0.95 });
        return cases;
    }
}

class UpgradeFaults : public Upgrade, public ::testing::WithParamInterface<int> {};

TEST_P (UpgradeFaults, EveryFailureTextWithinItsTimeOut)
{
    // The parameter is an index into the table, which is built anew for each test.
    const auto c = faultCases()[(size_t) GetParam()];
    SCOPED_TRACE (c.name);
    unit->setFaults (c.faults);

    auto& link = readyLink (imageOf (c.imageSize));
    const auto start = juce::Time::getMillisecondCounterHiRes();
    auto result = link.runUpgrade();
    const auto elapsed = juce::Time::getMillisecondCounterHiRes() - start;
    std::cout << "[ row ] " << c.name << ": " << juce::roundToInt (elapsed) << " ms" << std::endl;

    EXPECT_EQ (result.getErrorMessage(), c.text);
    EXPECT_GE (elapsed, c.minimumMs);
    // The upper bound catches a wait that runs twice or never ends. For a silent connect it is
    // 5643 * 1.5 + 2000, about 10.5 s; for a row with minimum 0 it is 2 s.
    EXPECT_LT (elapsed, c.minimumMs * 1.5 + 2000);
    EXPECT_TRUE (unit->getProblems().isEmpty()) << unit->getProblems().joinIntoString ("; ");
}

// The range takes its end from the table, so a new row becomes a test without a change here.
INSTANTIATE_TEST_SUITE_P (Faults, UpgradeFaults, ::testing::Range (0, (int) faultCases().size()));

TEST_F (Upgrade, TheMessageLoopRunsWhileWaiting)
{
    VirtualZantorUnit::Faults faults;
    faults.silentConnect = true;
    unit->setFaults (faults);
    auto& link = readyLink (imageOf (600));

    int ticks = 0;
    // JUCE timers call back on the message thread, which runUpgrade occupies here, so the count
    // can only rise if the waits dispatch messages. At 50 ms a tick, 5940 ms has room for about
    // 118; asking for more than 60 leaves slack for a loaded machine.
    struct Ticker : juce::Timer
    {
        int& count;
        explicit Ticker (int& c) : count (c) { startTimer (50); }
        void timerCallback() override { ++count; }
    } ticker (ticks);

    link.runUpgrade();
    EXPECT_GT (ticks, 60); // about six seconds of waiting
}

TEST_F (Upgrade, ClosingTheWizardResetsAUnitLeftInUpgradeMode)
{
    VirtualZantorUnit::Faults faults;
    // With the first block unanswered the upgrade fails before any reset is sent, which leaves the
    // unit in upgrade mode. The link's devices are closed as well, so the reset has to come from
    // the wizard's destruction.
    faults.silentBlock = 0;
    unit->setFaults (faults);
    auto& link = readyLink (imageOf (600));
    link.runUpgrade();
    link.closeDevices();
    ASSERT_TRUE (unit->isInUpgradeMode());

    wizard.reset();
    EXPECT_FALSE (unit->isInUpgradeMode());
    EXPECT_EQ (unit->getNumUpgrades(), 1); // the reset frame arrived
}

TEST_F (Upgrade, NoPauseIsShorterThanTheUnitNeeds)
{
    // With the throttle: every second byte of the write phase at least 1 ms after the
    // byte before it; connect bytes 1 ms apart, reset bytes 2 ms apart, as the unit saw it.
    setThrottleOperatingSystem ((int) juce::SystemStats::Windows + 7);
    auto& link = readyLink (imageOf (1000));
    ASSERT_TRUE (link.runUpgrade().wasOk());

    const auto times = unit->getUpgradeByteTimes();
    const size_t frame = 17, blocks = 2, block = 530;
    ASSERT_EQ (times.size(), frame * 3 + blocks * block);

    // Time from the previous byte to byte i, so i must be at least 1.
    const auto gap = [&] (size_t i) { return times[i] - times[i - 1]; };
    double shortestThrottled = 1.0e9;

    for (size_t i = 1; i < frame; ++i)
        EXPECT_GE (gap (i), 1.0) << "connect byte " << i;

    for (size_t k = 0; k < blocks * block; ++k)
        if (k % 2 == 1)
            shortestThrottled = std::min (shortestThrottled, gap (2 * frame + k));

    // The reset frame starts at 34 + 1060 = 1094. Its first byte is left out, since the gap before
    // it is the wait for the last block's reply.
    for (size_t i = 1; i < frame; ++i)
        EXPECT_GE (gap (2 * frame + blocks * block + i), 2.0) << "reset byte " << i;

    EXPECT_GE (shortestThrottled, 1.0);
    RecordProperty ("shortestThrottledGapMs", juce::String (shortestThrottled, 3).toStdString());
}

TEST_F (Upgrade, TheBarEndsAtFullForEveryImageSize)
{
    // Sizes whose last block is partly padding, and whole blocks.
    for (int size : { 513, 1000, 1020, 1021, 1024 })
    {
        SCOPED_TRACE (size);
        auto& link = readyLink (imageOf (size));
        ASSERT_TRUE (link.runUpgrade().wasOk());
        EXPECT_EQ (wizard->getProgress(), 1.0);
        link.closeDevices();
    }
}

TEST_F (Upgrade, AnOversizedOrSpecialFileIsRefusedBeforeItIsRead)
{
    auto& link = wizard->getOrCreateLink();

    // 300 MB (sparse, so the test costs no disk), /dev/zero, and a link to it (where
    // there are such files).
    auto huge = tempFile ("huge.bin");
    {
        juce::FileOutputStream out (huge);
        // Seeking past the end and writing one byte gives the file its length without its
        // contents. The scope closes the stream, so the full length is on disk before the file is
        // loaded.
        out.setPosition (300LL * 1024 * 1024);
        out.writeByte (1);
    }
    juce::Array<juce::File> refused { huge };
   #if ! JUCE_WINDOWS
    auto zeroLink = tempFile ("zero.bin");
    ASSERT_TRUE (juce::File ("/dev/zero").createSymbolicLink (zeroLink, true));
    refused.addArray ({ juce::File ("/dev/zero"), zeroLink });
   #endif

    for (auto& f : refused)
    {
        SCOPED_TRACE (f.getFullPathName().toStdString());
        const auto start = juce::Time::getMillisecondCounterHiRes();
        link.loadFile (f);
        // Reading 300 MB, or a device that never ends, would not fit into 50 ms, so the refusal
        // has to come first.
        EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - start, 50.0);
        EXPECT_EQ (link.getImageSize(), 0u);
    }

    // One byte under the limit still loads whole.
    auto largest = tempFile ("largest.bin");
    // The same link accepts a good file after the refusals.
    const auto image = imageOf ((int) imageSizeLimit - 1);
    largest.replaceWithData (image.getData(), image.getSize());
    link.loadFile (largest);
    EXPECT_EQ (link.getImageSize(), imageSizeLimit - 1);
}

TEST (VirtualUnitFaults, WrittenAsAPersonWritesThem)
{
    juce::StringArray problems;
    // Covers comment lines, surrounding spaces, upper case and arguments: early-reply takes the
    // block and then the byte. An unknown line is reported whole and does not undo the faults read
    // before it.
    auto f = VirtualZantorUnit::parseFaults ("# the unit misbehaves\nsilent-erase\n  silent-block 3 \nearly-reply 2 40\n"
                                             "noise\nstale-reply\nreply-delay 250\nSILENT-RESET\nvanish 4\nexplode now\n", &problems);
    EXPECT_TRUE (f.silentErase);
    EXPECT_FALSE (f.silentConnect);
    EXPECT_TRUE (f.silentReset);
    EXPECT_EQ (f.silentBlock, 3);
    EXPECT_EQ (f.earlyReplyBlock, 2);
    EXPECT_EQ (f.earlyReplyAt, 40);
    EXPECT_TRUE (f.noise);
    EXPECT_TRUE (f.staleReplyAtConnect);
    EXPECT_EQ (f.replyDelayMs, 250);
    EXPECT_EQ (f.vanishBlock, 4);
    EXPECT_EQ (problems, juce::StringArray { "unknown fault 'explode now'" });

    auto none = VirtualZantorUnit::parseFaults ("");
    EXPECT_FALSE (none.silentErase || none.silentConnect || none.silentReset || none.noise);
    // -1 stands for no block, since 0 is a valid block number.
    EXPECT_EQ (none.silentBlock, -1);
}

TEST_F (Upgrade, TheFaultsFileOfTheRecordFolderIsReadAtTheUpgradeRequest)
{
    auto folder = tempFile ("unit");
    folder.createDirectory();
    // The fault is given only through this file and never through setFaults, so the power-off
    // message below proves that the unit has read it.
    folder.getChildFile ("faults").replaceWithText ("silent-reset\n");

    unit.reset();   // its ports go before the new unit's come
    unit = std::make_unique<VirtualZantorUnit> (bus, 156, folder);
    auto& link = readyLink (imageOf (600));
    EXPECT_EQ (link.runUpgrade().getErrorMessage(),
               "Your firmware has been upgraded! Power off your unit and wait for 5 seconds, then turn back on for changes to take effect");
}
