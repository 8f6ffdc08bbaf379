/*
 * Checks the bytes a control map turns into on its way to a unit, along with their timing and the
 * opening of the port that carries them. The fixture points a session at a virtual unit, and the
 * tests compare what that unit recorded with a stream built by Expected. That stream is a 9-byte
 * header, 98 slots of six 3-byte messages and a 3-byte closing message, 1776 bytes in all. Some
 * tests call MappingTransfer or MappingSender directly, and others replace the installed
 * MidiPorts, which the session and the sender both go through.
 */
#include "TestSupport.h"
#include "MappingFileFixtures.h"
#include "ExpectedTransfer.h"
#include "VirtualUnitPorts.h"

#include "wire/MappingTransfer.h"
#include "ports/MappingSender.h"
#include "ports/VirtualUnit.h"

class Transfer : public MapTest
{
protected:
    std::unique_ptr<ScopedVirtualUnit> virtualUnit;
    std::shared_ptr<VirtualMidiBus> bus;
    // Borrowed from virtualUnit, which owns the unit, so this pointer must not be used once
    // TearDown has reset virtualUnit.
    VirtualZantorUnit* unit = nullptr;

    void SetUp() override
    {
        // The base fixture comes first because session() is used at the end of this method. The
        // unit has to exist by then too, since its port name is what the session is given.
        MapTest::SetUp();
        virtualUnit = std::make_unique<ScopedVirtualUnit>();
        bus = virtualUnit->bus;
        unit = virtualUnit->unit.get();
        session().setPort (unit->getPortName());
    }

    void TearDown() override
    {
        // The session's holder is released before the bus and the unit it was sending to, and the
        // base fixture is torn down last, the reverse of SetUp.
        editing.reset();
        bus.reset();
        virtualUnit.reset();
        MapTest::TearDown();
    }

    // "Send Data" of the session's map, and what the unit received.
    std::vector<juce::uint8> send()
    {
        // The count taken beforehand shows that one call to send() makes exactly one transfer.
        // Transfers are indexed from 0, so the newest is at count - 1.
        const auto before = unit->getNumTransfers();
        auto result = session().send();
        EXPECT_TRUE (result.wasOk()) << result.getErrorMessage();
        EXPECT_EQ (unit->getNumTransfers(), before + 1);
        return bytesOf (unit->getTransfer (unit->getNumTransfers() - 1).bytes);
    }
};

TEST_F (Transfer, HeaderFirstBlockAndClosingOfTheMackieDefaults)
{
    auto bytes = send();
    ASSERT_EQ (bytes.size(), 9u + 98u * 18u + 3u);

    const std::vector<juce::uint8> head (bytes.begin(), bytes.begin() + 9);
    // The fifth byte holds the low seven bits of the device model, as bytes inside a SysEx message
    // must stay below 0x80: 156 - 128 = 28 = 0x1C. For the extender it is 161 - 128 = 33 = 0x21.
    EXPECT_EQ (head, (std::vector<juce::uint8> { 0xF0, 0x1D, 0x03, 0x01, 0x1C, 0x00, 0x01, 0x7F, 0xF7 }));

    const std::vector<juce::uint8> slot1 (bytes.begin() + 9, bytes.begin() + 27);
    // Slot 1 holds the record 09 90 18 7F 00 00. Each record byte travels as one message, 9F
    // followed by its high and low nibble, so 0x18 becomes 9F 01 08 and six bytes become 18.
    EXPECT_EQ (slot1, (std::vector<juce::uint8> { 0x9F, 0x00, 0x09, 0x9F, 0x09, 0x00, 0x9F, 0x01, 0x08,
                                                   0x9F, 0x07, 0x0F, 0x9F, 0x00, 0x00, 0x9F, 0x00, 0x00 }));

    const std::vector<juce::uint8> closing (bytes.end() - 3, bytes.end());
    EXPECT_EQ (closing, (std::vector<juce::uint8> { 0x9E, 0x7F, 0x7F }));
}

TEST_F (Transfer, DefaultMapOfEveryModeOnBothViews)
{
    for (int mode = 0; mode < 5; ++mode)
    {
        for (bool extender : { false, true })
        {
            SCOPED_TRACE (modeKey (mode).toStdString() + (extender ? " X+" : " M+"));
            // Each pass starts from a new session so that no edit or choice of the previous mode
            // carries over; port, mode and view are therefore all set again.
            restartSession();
            session().setPort (unit->getPortName());
            session().setMode (mode);
            session().setView (extender);

            const auto expected = Expected::wire (Expected::header (mode, extender ? 161 : 156), Expected::defaultRecords (mode));
            const auto sent = send();
            EXPECT_TRUE (sent == expected) << firstDifference (sent, expected);
            EXPECT_EQ (session().getView().deviceModel(), extender ? 161 : 156);

            // What the program would write to a file is the same.
            const auto built = bytesOf (MappingTransfer::build (defaultMap (mode), extender ? deviceModelExtender : deviceModelMain).toBytes());
            EXPECT_TRUE (built == expected) << firstDifference (built, expected);
        }
    }
}

TEST_F (Transfer, HeaderOfUsrdefHuiOnTheExtender)
{
    session().setMode (modeUsrdefHui);
    session().setView (true);
    auto bytes = send();
    EXPECT_EQ (std::vector<juce::uint8> (bytes.begin(), bytes.begin() + 9),
               (std::vector<juce::uint8> { 0xF0, 0x1D, 0x03, 0x01, 0x21, 0x01, 0x04, 0x7F, 0xF7 }));
}

TEST_F (Transfer, GoldenFileOfTheMackieDefaults)
{
    // The file the end-to-end test compares the virtual unit's recording with.
    auto golden = juce::File (LAYRA_TEST_DATA_DIR).getChildFile ("default-mackie-mplus.bin");
    const auto expected = Expected::wire (Expected::header (0, 156), Expected::defaultRecords (0));

    // Setting this variable to any non-empty text rewrites the stored file from the expected
    // stream before it is read, which is how the file is renewed after an intended change of
    // format.
    if (juce::SystemStats::getEnvironmentVariable ("LAYRA_WRITE_GOLDEN", {}).isNotEmpty())
        golden.replaceWithData (expected.data(), expected.size());

    juce::MemoryBlock stored;
    ASSERT_TRUE (golden.loadFileAsData (stored));
    EXPECT_TRUE (bytesOf (stored) == expected);
}

TEST_F (Transfer, EditedUsrdefMcpMap)
{
    auto map = defaultMap (modeUsrdefMcp);
    // The map is indexed by control id while records are indexed by slot - 1, and the two orders
    // differ: control 65 lands in records[70], control 2 in records[25] and control 45 in
    // records[84].
    map[65].value = 20;
    map[65].velo = 5;
    map[2].chan = 3;
    map[45].type = typeCC;

    auto records = Expected::defaultRecords (3);
    // The second byte is the MIDI status with channel - 1 in its low nibble, so channel 3 gives
    // 0x92 for a note. The first byte repeats the status byte's high nibble: 0x0B for 0xB0, 0x09
    // for 0x92.
    records[70] = { 0x0B, 0xB0, 20, 5, 0, 0 };      // slot 71: knob 1, data 2 sent as it is
    records[25] = { 0x09, 0x92, 1, 0x7F, 0, 0 };    // slot 26: control 2 on channel 3
    records[84] = { 0x0B, 0xB0, 108, 0x7F, 0, 0 };  // slot 85: a button always sends data 2 = 127

    const auto expected = Expected::wire (Expected::header (3, 156), records);
    const auto built = bytesOf (MappingTransfer::build (map).toBytes());
    EXPECT_TRUE (built == expected) << firstDifference (built, expected);

    // The same bytes on the wire.
    ASSERT_TRUE (MappingSender::send (MappingTransfer::build (map), unit->getPortName()).wasOk());
    const auto sent = bytesOf (unit->getTransfer (unit->getNumTransfers() - 1).bytes);
    EXPECT_TRUE (sent == expected) << firstDifference (sent, expected);
}

TEST_F (Transfer, LoadedUsrdefMcpFile)
{
    auto file = tempFile ("loaded.layra");
    auto controls = defaultMcpFileControls();

    // Entries are stored at id - 1 and read as id, type, channel, then two data values. No record
    // is changed below for control 1, so its slot is expected to keep the default.
    controls[0] = { 1, "note", 1, 0, 127 };
    controls[1] = { 2, "cc", 4, 70, 33 };       // slot 26
    controls[66] = { 67, "cc", 2, 30, 9 };      // knob 3, slot 73
    controls[76] = { 77, "pitch", 5, 0, 0 };    // fader 1, slot 90

    writeMapFile (file, "usrdef-mcp", controls);
    ASSERT_TRUE (load (file).wasOk());

    auto records = Expected::defaultRecords (3);
    // The page keys and page directions hold their default records: they keep the default
    // slots (the file's "value" of these is not the note their slot carries).
    records[25] = { 0x0B, 0xB3, 70, 0x7F, 0, 0 };
    records[72] = { 0x0B, 0xB1, 30, 9, 0, 0 };
    // The 33 given for control 2 does not reach its record, which carries 0x7F, while knob 3 keeps
    // its 9. A pitch record has both data bytes 0, and channel 5 gives the status 0xE4.
    records[89] = { 0x0E, 0xE4, 0, 0, 0, 0 };

    const auto expected = Expected::wire (Expected::header (3, 156), records);
    const auto sent = send();
    EXPECT_TRUE (sent == expected) << firstDifference (sent, expected);
}

TEST_F (Transfer, TheJogPageShownChangesNoByte)
{
    // The jog wheel's own record lies in slots 80 and 79 whatever page the editor shows.
    const auto expected = Expected::wire (Expected::header (0, 156), Expected::defaultRecords (0));

    for (int page = 0; page < 3; ++page)
    {
        session().showJogPage (page, 1);
        auto sent = send();
        EXPECT_TRUE (sent == expected) << "page " << page << ": " << firstDifference (sent, expected);
    }
}

TEST_F (Transfer, PortIsOpenedPerTransferAndClosedAfterIt)
{
    send();
    EXPECT_EQ (bus->getOpenOutputCount (unit->getPortName()), 0);
    // The open count returns to 0 after each transfer while the count of openings grows by one,
    // which tells a port reopened per transfer from one that is kept open.
    EXPECT_EQ (bus->getTimesOutputOpened (unit->getPortName()), 1);
    send();
    EXPECT_EQ (bus->getOpenOutputCount (unit->getPortName()), 0);
    EXPECT_EQ (bus->getTimesOutputOpened (unit->getPortName()), 2);
    EXPECT_EQ (unit->getSlotTable()[0], (TransferRecord { 0x09, 0x90, 24, 0x7F, 0, 0 }));
}

TEST_F (Transfer, EveryBlockIsFollowedByItsPause)
{
    send();

    // As the unit saw it: the header, 98 blocks of six messages, the closing message; no
    // block (nor the closing message) comes sooner than 3 ms after the previous block.
    const auto times = unit->getTransfer (0).messageTimesMs;
    // Message 0 is the header, block b covers messages 1 + 6b to 6 + 6b, and the closing message
    // is number 589. After the last block, b = 97, the index of the next first message is 1 + 98 *
    // 6 = 589, still inside the list of 590.
    ASSERT_EQ (times.size(), 1u + 98u * 6u + 1u);

    // Starts above any gap the test can see, so the first block replaces it. The result goes into
    // the test report and decides nothing.
    double shortest = 1.0e9;
    for (size_t block = 0; block < 98; ++block)
    {
        const auto lastOfBlock = times[1 + block * 6 + 5];
        const auto firstOfNext = times[1 + (block + 1) * 6];
        shortest = std::min (shortest, firstOfNext - lastOfBlock);
        EXPECT_GE (firstOfNext - lastOfBlock, 3.0) << "after block " << block + 1;
    }

    // The six messages of a block go out together: no pause between two of them (a pause is
    // 3 ms; the span of a whole block on a busy machine can pass 2 ms without any).
    for (size_t block = 0; block < 98; ++block)
        for (size_t k = 1; k < 6; ++k)
            EXPECT_LT (times[1 + block * 6 + k] - times[1 + block * 6 + k - 1], 3.0) << "block " << block + 1 << ", message " << k + 1;

    RecordProperty ("shortestPauseMs", juce::String (shortest, 3).toStdString());
}

namespace
{
    // Lists a port that then refuses to open.
    struct RefusingPorts final : MidiPorts
    {
        juce::StringArray getOutputNames() override { return { "Zantor M+ MIDI 1" }; }
        juce::StringArray getInputNames() override { return {}; }
        // Counting the attempts lets the test tell a port that was tried and refused from a name
        // that was rejected before any opening.
        std::unique_ptr<MidiOutputPort> openOutput (const juce::String&) override { ++attempts; return nullptr; }
        std::unique_ptr<MidiInputPort> openInput (const juce::String&, juce::MidiInputCallback*) override { return nullptr; }
        int attempts = 0;
    };
}

TEST_F (Transfer, OpeningFailuresSendNothingAndChangeNothing)
{
    session().setView (true);
    const auto before = session().keptContents();
    const auto kept = session().getKeptStamp();

    // Three failures follow in the order a send can meet them: no port chosen, a name that is not
    // listed, and a listed port that will not open. Only the last may reach openOutput.
    session().setPort ({});
    EXPECT_EQ (session().send().getErrorMessage(), "No device selected");

    session().setPort ("Zantor M+ Gone");
    EXPECT_EQ (session().send().getErrorMessage(), "Zantor M+ Gone: device does not exist");
    EXPECT_EQ (bus->getTimesOutputOpened (unit->getPortName()), 0);
    EXPECT_TRUE (session().getMarks().sendMarked);

    auto refusing = std::make_unique<RefusingPorts>();
    // The raw pointer is taken before ownership moves to MidiPorts, as it is the only way left to
    // read the attempts afterwards.
    auto* ports = refusing.get();
    MidiPorts::set (std::move (refusing));
    session().setPort ("Zantor M+ MIDI 1");
    EXPECT_EQ (session().send().getErrorMessage(), "Zantor M+ MIDI 1: could not open device");
    EXPECT_EQ (ports->attempts, 1);
    EXPECT_TRUE (session().getMarks().sendMarked);   // the unit has not got the map

    // The same failures from the sender itself.
    EXPECT_EQ (MappingSender::send (session().transfer(), {}).getErrorMessage(), "No device selected");
    EXPECT_EQ (ports->attempts, 1);

    EXPECT_EQ (unit->getNumTransfers(), 0);
    EXPECT_EQ (session().getView().deviceModel(), 161);
    EXPECT_EQ (session().getMaps(), before.maps);
    EXPECT_EQ (session().getKeptStamp(), kept);
}

TEST_F (Transfer, HostileFilesStillMakeWellFormedTransfers)
{
    forEachHostileMapOnEveryPage ([] (const Map& map, int)
    {
        auto bytes = bytesOf (MappingTransfer::build (map).toBytes());
        // An ASSERT returns from this lambda alone, so the remaining maps still get their turn. It
        // also guards the loop below, where size() - 3 would wrap around on a shorter stream.
        ASSERT_EQ (bytes.size(), 9u + 98u * 18u + 3u);

        // Every data byte of the blocks is a nibble.
        for (size_t i = 9; i < bytes.size() - 3; i += 3)
        {
            EXPECT_EQ (bytes[i], 0x9F);
            EXPECT_LE (bytes[i + 1], 15);
            EXPECT_LE (bytes[i + 2], 15);
        }
    });
}

TEST (VirtualUnitRecording, WritesTheTransferFiles)
{
    auto folder = TestEnvironment::getSettingsFolder().getNonexistentChildFile ("recorded", {});
    folder.createDirectory();

    auto bus = std::make_shared<VirtualMidiBus>();
    VirtualZantorUnit unit (bus, 156, folder);
    // The unit is reachable only through the ports installed here, as this test has no fixture to
    // set them up. They share the bus with the unit and are taken out again after the second send.
    MidiPorts::set (std::make_unique<CombinedMidiPorts> (std::make_unique<VirtualMidiBus>(), bus));
    EditingSession session;
    session.setPort ("Zantor M+ (virtual)");

    ASSERT_TRUE (session.send().wasOk());
    ASSERT_TRUE (session.send().wasOk());
    MidiPorts::set (nullptr);

    const auto expected = Expected::wire (Expected::header (0, 156), Expected::defaultRecords (0));
    // Files are numbered from 1 in the order of the transfers. Nothing was edited between the two
    // sends, so both must hold the same stream.
    for (auto n : { "1", "2" })
    {
        juce::MemoryBlock data;
        ASSERT_TRUE (folder.getChildFile (juce::String ("transfer-") + n + ".bin").loadFileAsData (data));
        EXPECT_TRUE (bytesOf (data) == expected);
    }

    auto text = folder.getChildFile ("transfer-1.txt").loadFileAsString();
    EXPECT_TRUE (text.contains ("header: F0 1D 03 01 1C 00 01 7F F7  (device model 156, protocol MCP, mode 1 Mackie)")) << text;
    // The text file shows whole records, not the nibbles that were sent: 09 90 18 corresponds to
    // 9F 00 09, 9F 09 00, 9F 01 08 on the wire.
    EXPECT_TRUE (text.contains ("slot  1: 09 90 18 7F 00 00"));
    EXPECT_TRUE (text.contains ("slot 98: 0E E8 00 00 00 00"));
    EXPECT_TRUE (text.contains ("records: 98, closing message: 9E 7F 7F"));
    folder.deleteRecursively();
}
