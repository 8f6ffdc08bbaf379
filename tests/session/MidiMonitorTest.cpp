// The MIDI monitor without a window: every control of every mode, worked on the virtual
// unit after the map was sent to it, is listed with its bytes, its words and the controls
// that send it; the expected controls come from the unit's slot order and default tables
// written out in the tests (ExpectedTransfer.h), not from the program's tables. Then the
// list's bounds, its filters, pause and clear, the inbox under a flood from another
// thread, and the text and JSON of a line.

#include "TestSupport.h"
#include "ExpectedTransfer.h"
#include "VirtualUnitPorts.h"

#include "ports/MappingSender.h"
#include "ports/Pacing.h"
#include "session/MidiMonitor.h"
#include "wire/Captions.h"
#include "wire/MessageWords.h"

#include <set>
#include <thread>

namespace
{
    using Bytes = std::vector<juce::uint8>;

    // The control whose record a slot carries, and the slot a control is worked through.
    int expectedControlOfSlot (int slot)
    {
        switch (slot)
        {
            case 47: return 75;
            case 48: return 76;
            case 67: return 88;
            case 68: return 89;
            case 69: return 86;
            case 70: return 87;
            default: return slot >= 50 && slot <= 57 ? 0 : Expected::slotSource (slot);
        }
    }

    bool inMixerSection (int id)
    {
        return ! ((id >= 49 && id <= 64) || (id >= 73 && id <= 76) || id >= 85);
    }

    // What a person's touch makes the unit send, written from the protocols the unit
    // speaks: a key's note (or a HUI switch's zone and port), a knob one step to the right,
    // the jog wheel one step its way, a fader to its middle (a HUI fader: high, low byte).
    Bytes touchBytes (int id, const Expected::Record& r)
    {
        const bool turns = (id >= 65 && id <= 74);

        switch (r[0])
        {
            case 0x09: return { r[1], r[2], r[3] };
            case 0x0E: return { r[1], 0x00, 0x40 };
            case 0x0B:
                if (r[2] == 0x0F)
                    return { 0xB0, 0x0F, r[3], 0xB0, 0x2F, r[5] };
                if (turns)
                    return { r[1], r[2], (juce::uint8) (id == 73 ? 0x41 : 0x01) };
                return { 0xB0, r[2], 0x40, 0xB0, r[4], 0x00 };
            default: return {};
        }
    }

    struct Touch
    {
        int id;
        Bytes bytes;
    };

    // Every control the unit has in a view, with what touching it sends.
    std::vector<Touch> touches (const std::vector<Expected::Record>& records, bool extender)
    {
        std::vector<Touch> all;

        for (int slot = 1; slot <= 98; ++slot)
            if (const int id = expectedControlOfSlot (slot); id != 0 && (! extender || inMixerSection (id)))
                all.push_back ({ id, touchBytes (id, records[(size_t) (slot - 1)]) });

        return all;
    }

    // The lines of a touch as the monitor should list them: one per message, a HUI switch
    // (zone, then port) as one.
    std::vector<Bytes> expectedLines (const Bytes& bytes)
    {
        if (bytes.empty())
            return {};
        if (bytes.size() == 6 && bytes[1] == 0x0F)
            return { bytes };
        if (bytes.size() == 6)
            return { Bytes (bytes.begin(), bytes.begin() + 3), Bytes (bytes.begin() + 3, bytes.end()) };
        return { bytes };
    }

    Bytes bytesOfLine (const MidiMonitor::Line& l) { return Bytes (l.bytes.begin(), l.bytes.begin() + l.size); }

    std::set<int> namedControls (const MidiMonitor::Line& l)
    {
        std::set<int> ids;
        if (l.controlCount > 0) ids.insert (l.first);
        if (l.controlCount > 1) ids.insert (l.second);
        return ids;
    }

    // The unit's input, as the editor opens it, feeding a monitor.
    struct MonitoredInput final : public juce::MidiInputCallback
    {
        MidiMonitor& monitor;
        std::unique_ptr<MidiInputPort> port;

        MonitoredInput (MidiMonitor& m, const juce::String& name) : monitor (m)
        {
            port = MidiPorts::get().openInput (name, this);
            if (port != nullptr)
                port->start();
        }

        ~MonitoredInput() override { port = nullptr; }

        void handleIncomingMidiMessage (juce::MidiInput*, const juce::MidiMessage& message) override
        {
            monitor.arrive (message);
        }
    };
}

class MidiMonitorTest : public FolderTest {};

// Each mode in both views: the map goes to the unit, then each control of the view is worked
// on the unit once. Each line holds the bytes the unit sent, says them in the one wording
// of messages, and names the controls of the map shown that send exactly those bytes (a
// message several controls send names two of them and counts the rest).
TEST_F (MidiMonitorTest, EveryControlOfEveryModeIsNamedFromTheUnitItself)
{
    Pacing::ScopedWaitsPassedBy waitsPassedBy;

    auto edited = defaultMap (modeUsrdefMcp);
    edited[17].value = 40; // strip 1 mute: note 40 on channel 3
    edited[17].chan = 3;
    edited[65].value = 30; // knob 1: controller 30

    struct Row { juce::String what; Map map; std::vector<Expected::Record> records; };
    std::vector<Row> rows;

    for (auto mode : { modeMackie, modeLogic, modeProTools, modeUsrdefMcp, modeUsrdefHui })
        rows.push_back ({ modeKey (mode), defaultMap (mode), Expected::defaultRecords (mode) });

    auto editedRecords = Expected::defaultRecords (modeUsrdefMcp);
    editedRecords[(size_t) (Expected::defaultSlotOf (17) - 1)] = { 0x09, 0x92, 40, 0x7F, 0, 0 };
    editedRecords[(size_t) (Expected::defaultSlotOf (65) - 1)] = { 0x0B, 0xB0, 30, 64, 0, 0 };
    rows.push_back ({ "usrdef-mcp, strip 1 mute and knob 1 edited", edited, editedRecords });

    int linesChecked = 0;
    std::set<int> shared;

    for (auto& row : rows)
    {
        for (const bool extender : { false, true })
        {
            SCOPED_TRACE (row.what + (extender ? ", x+" : ", m+"));

            ScopedVirtualUnit virtualUnit;
            auto& unit = *virtualUnit.unit;
            ASSERT_TRUE (MappingSender::send (MappingTransfer::build (row.map), unit.getPortName()).wasOk());
            ASSERT_EQ (unit.getNumTransfers(), 1);

            MidiMonitor monitor;
            MonitoredInput input (monitor, unit.getPortName());
            ASSERT_NE (input.port, nullptr);

            const auto all = touches (row.records, extender);

            for (int slot = 1; slot <= 98; ++slot)
            {
                const int id = expectedControlOfSlot (slot);
                if (id == 0 || (extender && ! inMixerSection (id)))
                    continue;

                const auto sent = touchBytes (id, row.records[(size_t) (slot - 1)]);
                SCOPED_TRACE ("control " + juce::String (id) + " (" + controlPlaceName (id) + ")");

                const auto before = monitor.getAdded();
                unit.touchSlot (slot);
                virtualUnit.bus->waitUntilDelivered();
                monitor.takeArrivals (row.map, extender, 0);

                const auto lines = expectedLines (sent);
                ASSERT_EQ (monitor.getAdded() - before, lines.size());

                // The controls that send the same bytes, as the unit's table says.
                std::set<int> same;
                for (auto& t : all)
                    if (t.bytes == sent || (t.bytes.size() == 6 && sent.size() == 6 && sent[1] != 0x0F
                                            && expectedLines (t.bytes)[0] == expectedLines (sent)[0]))
                        same.insert (t.id);

                for (size_t i = 0; i < lines.size(); ++i)
                {
                    const auto& l = monitor.line (monitor.numLines() - (int) lines.size() + (int) i);
                    EXPECT_EQ (bytesOfLine (l), lines[i]);

                    const auto expectedWords = lines[i].size() == 6 ? MessageWords::ofHuiSwitch (lines[i][2], lines[i][5])
                                                                    : MessageWords::ofMessage (lines[i].data(), 3);
                    EXPECT_EQ (MidiMonitor::words (l), expectedWords);

                    if (same.size() <= 2)
                        EXPECT_EQ (namedControls (l), same);
                    else
                        EXPECT_TRUE (same.count (l.first) == 1 && same.count (l.second) == 1);

                    EXPECT_EQ ((size_t) l.controlCount, same.size());
                    // The first named: the first in the unit's slot order, the jog directions of the
                    // pages not shown (all but page 0's) after the others.
                    const auto firstOf = [&]
                    {
                        for (const bool paged : { false, true })
                            for (auto& t : all)
                                if (same.count (t.id) > 0 && (t.id >= 86 && t.id <= 89) == paged)
                                    return t.id;
                        return 0;
                    };
                    EXPECT_EQ (l.first, firstOf());
                    ++linesChecked;
                }

                if (same.size() > 1)
                    shared.insert (id);
            }
        }
    }

    // Every mode's controls were worked in both views (the mixer strips twice).
    EXPECT_GT (linesChecked, 6 * (89 + 48));
    // A message two controls send, in the Mackie modes: strip 1 record and the lock key (note 0).
    EXPECT_EQ (shared.count (1), 1u);
}

// The words of a line, in full, for each way a message can come.
TEST_F (MidiMonitorTest, LinesSayTheirMessageAndControlAsLearnDoes)
{
    struct Row
    {
        const char* what;
        ControlMode mode;
        std::vector<Bytes> messages;
        std::vector<juce::String> text; // the lines, without their time
    };

    const Row rows[] = {
        { "mackie: mute 1 pressed and released", modeMackie, { { 0x90, 0x10, 0x7F }, { 0x90, 0x10, 0x00 } },
          { "90 10 7F; Note 16 (E(0)), channel 1, velocity 127; strip 1 mute",
            "90 10 00; Note 16 (E(0)), channel 1, velocity 0; strip 1 mute" } },
        { "mackie: fader 2", modeMackie, { { 0xE1, 0x00, 0x40 } }, { "E1 00 40; Pitch bend, channel 2, value 8192; strip 2 fader" } },
        { "mackie: jog wheel both ways", modeMackie, { { 0xB0, 0x3C, 0x01 }, { 0xB0, 0x3C, 0x41 } },
          { "B0 3C 01; CC 60, channel 1, value 1; jog wheel right", "B0 3C 41; CC 60, channel 1, value 65; jog wheel left" } },
        { "mackie: the page keys send the same note", modeMackie, { { 0x90, 100, 0x7F } },
          { "90 64 7F; Note 100 (E(7)), channel 1, velocity 127; jog page 1 key (also jog page 2 key)" } },
        { "mackie: a controller no control sends", modeMackie, { { 0xB0, 0x07, 0x01 } },
          { "B0 07 01; CC 7, channel 1, value 1; Not mapped: CC 7, channel 1, value 1" } },
        { "mackie: program change and clock", modeMackie, { { 0xC0, 0x05 }, { 0xF8 } },
          { "C0 05; Program change 5, channel 1; Not mapped: Program change 5, channel 1",
            "F8; System message F8; Not mapped: System message F8" } },
        { "mackie: a long system exclusive message", modeMackie, { { 0xF0, 0x7E, 0x00, 0x06, 0x02, 0x00, 0x20, 0x29, 0xF7 } },
          { "F0 7E 00 06 02 00 ... (9 bytes); System message F0; Not mapped: System message F0" } },
        { "pro-tools: mute 1 pressed and released", modeProTools,
          { { 0xB0, 0x0F, 0x00 }, { 0xB0, 0x2F, 0x42 }, { 0xB0, 0x0F, 0x00 }, { 0xB0, 0x2F, 0x02 } },
          { "B0 0F 00 B0 2F 42; HUI zone 0, port 2, press; strip 1 mute",
            "B0 0F 00 B0 2F 02; HUI zone 0, port 2, release; strip 1 mute" } },
        { "pro-tools: a port again without its zone", modeProTools, { { 0xB0, 0x0F, 0x00 }, { 0xB0, 0x2F, 0x42 }, { 0xB0, 0x2F, 0x02 } },
          { "B0 0F 00 B0 2F 42; HUI zone 0, port 2, press; strip 1 mute",
            "B0 2F 02; HUI zone 0, port 2, release; strip 1 mute" } },
        { "pro-tools: a zone then a fader", modeProTools, { { 0xB0, 0x0F, 0x00 }, { 0xB0, 0x00, 0x40 } },
          { "B0 0F 00; CC 15, channel 1, value 0; Not mapped: CC 15, channel 1, value 0",
            "B0 00 40; CC 0, channel 1, value 64; strip 1 fader" } },
        { "pro-tools: a port before any zone", modeProTools, { { 0xB0, 0x2F, 0x42 } },
          { "B0 2F 42; CC 47, channel 1, value 66; Not mapped: CC 47, channel 1, value 66" } },
        { "usrdef-hui: the jog wheel right", modeUsrdefHui, { { 0xB0, 0x0F, 0x0D }, { 0xB0, 0x2F, 0x40 } },
          { "B0 0F 0D B0 2F 40; HUI zone 13, port 0, press; jog wheel right (also jog page 2 right)" } },
        { "usrdef-hui: a note is no HUI message", modeUsrdefHui, { { 0x90, 0x10, 0x7F } },
          { "90 10 7F; Note 16 (E(0)), channel 1, velocity 127; Not mapped: Note 16 (E(0)), channel 1, velocity 127" } },
    };

    for (auto& r : rows)
    {
        SCOPED_TRACE (r.what);
        double now = 1000.0;
        MidiMonitor monitor (100, [&] { return now; });

        for (auto& m : r.messages)
        {
            now += 12.5;
            monitor.arriveAt (now, m.data(), (int) m.size());
        }

        now += 1000.0; // a zone whose port never comes is listed alone after a while
        monitor.takeArrivals (defaultMap (r.mode), false, 0);

        std::vector<juce::String> got;
        for (int i = 0; i < monitor.numShown(); ++i)
            got.push_back (MidiMonitor::toText (monitor.shownLine (i)).fromFirstOccurrenceOf ("; ", false, false));

        EXPECT_EQ (got, r.text);
    }

    // The time: seconds since the monitor started, to the millisecond.
    double now = 5000.0;
    MidiMonitor monitor (10, [&] { return now; });
    const juce::uint8 mute[] = { 0x90, 0x10, 0x7F };
    monitor.arriveAt (5000.0 + 12345.6, mute, 3);
    monitor.takeArrivals (defaultMap (modeMackie), false, 0);
    EXPECT_EQ (MidiMonitor::toText (monitor.line (0)), "12.346; 90 10 7F; Note 16 (E(0)), channel 1, velocity 127; strip 1 mute");
    EXPECT_EQ (MidiMonitor::toJson (monitor.line (0)),
               "{\"time\":12.346,\"bytes\":\"90 10 7F\",\"words\":\"Note 16 (E(0)), channel 1, velocity 127\",\"control\":\"strip 1 mute\"}");
}

// The list keeps the newest lines; the filter, pause and clear choose what is listed and
// shown, the export writes what is shown.
TEST_F (MidiMonitorTest, TheListIsBoundedFilteredPausedAndCleared)
{
    double now = 0.0;
    MidiMonitor monitor (8, [&] { return now; });
    const auto map = defaultMap (modeMackie);

    const auto feed = [&] (std::vector<Bytes> messages)
    {
        for (auto& m : messages)
            monitor.arriveAt (now += 1.0, m.data(), (int) m.size());
        return monitor.takeArrivals (map, false, 0);
    };

    const Bytes mute1 { 0x90, 0x10, 0x7F }, fader1 { 0xE0, 0x00, 0x40 }, knob1 { 0xB0, 0x10, 0x01 }, cc7 { 0xB0, 0x07, 0x01 };

    // Twelve lines into a list of eight: the first four go.
    EXPECT_EQ (feed ({ mute1, fader1, knob1, cc7, mute1, fader1, knob1, cc7, mute1, fader1, knob1, cc7 }), 12);
    EXPECT_EQ (monitor.numLines(), 8);
    EXPECT_EQ (monitor.firstNumber(), 5u);
    EXPECT_EQ (monitor.line (0).number, 5u);
    EXPECT_EQ (monitor.line (7).number, 12u);

    struct FilterRow { const char* what; MidiMonitor::Filter filter; std::vector<juce::uint64> numbers; };
    const FilterRow filters[] = {
        { "all", {}, { 5, 6, 7, 8, 9, 10, 11, 12 } },
        { "notes", { MidiMonitor::Kind::notes, 0 }, { 5, 9 } },
        { "controllers", { MidiMonitor::Kind::controllers, 0 }, { 7, 8, 11, 12 } },
        { "pitch bends", { MidiMonitor::Kind::pitchBends, 0 }, { 6, 10 } },
        { "not mapped", { MidiMonitor::Kind::notMapped, 0 }, { 8, 12 } },
        { "HUI switches", { MidiMonitor::Kind::huiSwitches, 0 }, {} },
        { "knob 1", { MidiMonitor::Kind::all, 65 }, { 7, 11 } },
        { "strip 1 mute", { MidiMonitor::Kind::notes, 17 }, { 5, 9 } },
    };

    const auto shownNumbers = [&]
    {
        std::vector<juce::uint64> numbers;
        for (int i = 0; i < monitor.numShown(); ++i)
            numbers.push_back (monitor.shownLine (i).number);
        return numbers;
    };

    for (auto& f : filters)
    {
        SCOPED_TRACE (f.what);
        monitor.setFilter (f.filter);
        EXPECT_EQ (shownNumbers(), f.numbers);
    }

    // A filter set, new lines join it and the ring drops the old ones from it (5 to 9 go).
    monitor.setFilter ({ MidiMonitor::Kind::notes, 0 });
    feed ({ mute1, cc7, cc7, cc7, cc7 });
    EXPECT_EQ (monitor.firstNumber(), 10u);
    EXPECT_EQ (shownNumbers(), (std::vector<juce::uint64> { 13 }));
    EXPECT_EQ (monitor.exportText().upToFirstOccurrenceOf ("\n", false, false).fromFirstOccurrenceOf ("; ", false, false),
               "90 10 7F; Note 16 (E(0)), channel 1, velocity 127; strip 1 mute");
    EXPECT_EQ (juce::StringArray::fromLines (monitor.exportText().trimEnd()).size(), 1);

    // Paused: nothing is listed, what came is counted.
    monitor.setPaused (true);
    EXPECT_EQ (feed ({ mute1, mute1, mute1 }), 0);
    EXPECT_EQ (monitor.getPassedWhilePaused(), 3u);
    EXPECT_EQ (shownNumbers(), (std::vector<juce::uint64> { 13 }));
    monitor.setPaused (false);
    EXPECT_EQ (feed ({ mute1 }), 1);
    EXPECT_EQ (shownNumbers(), (std::vector<juce::uint64> { 13, 18 }));

    // Cleared: nothing is kept; numbers and time go on.
    monitor.clear();
    EXPECT_EQ (monitor.numLines(), 0);
    EXPECT_EQ (monitor.numShown(), 0);
    EXPECT_EQ (monitor.exportText(), "");
    feed ({ mute1 });
    EXPECT_EQ (monitor.numLines(), 1);
    EXPECT_EQ (monitor.line (0).number, 19u);
    EXPECT_EQ (MidiMonitor::timeText (monitor.line (0)), "0.022"); // the 22nd millisecond: one a message
}

// A flood from another thread (as from the MIDI input's) while the owner takes in batches:
// every message is either listed or counted as dropped, the memory stays bounded (the list
// at its capacity, the inbox at its own), and a map changed between takes is matched from
// the next take on.
TEST_F (MidiMonitorTest, AFloodFromAnotherThreadIsListedOrCounted)
{
    MidiMonitor monitor (1000);
    constexpr int total = 200000;
    std::atomic<bool> done { false };

    std::thread producer ([&]
    {
        for (int i = 0; i < total; ++i)
        {
            const juce::uint8 m[] = { 0xE0, (juce::uint8) (i & 0x7F), (juce::uint8) ((i >> 7) & 0x7F) };
            monitor.arrive (m, 3);
        }
        done = true;
    });

    auto map = defaultMap (modeMackie);
    int takes = 0;

    while (! done || takes == 0)
    {
        monitor.takeArrivals (map, false, 0);
        ++takes;
        juce::Thread::sleep (1);
    }

    producer.join();
    monitor.takeArrivals (map, false, 0);

    EXPECT_EQ (monitor.getAdded() + monitor.getDropped(), (juce::uint64) total);
    EXPECT_EQ (monitor.numLines(), 1000);
    EXPECT_EQ (MidiMonitor::controlText (monitor.line (999)), "strip 1 fader");

    // Ten times the inbox without a take: the inbox keeps its bound, the rest is counted.
    MidiMonitor stalled (10);
    const juce::uint8 m[] = { 0x90, 0x10, 0x7F };
    for (int i = 0; i < MidiMonitor::inboxCapacity * 2; ++i)
        stalled.arrive (m, 3);
    EXPECT_EQ (stalled.getDropped(), (juce::uint64) MidiMonitor::inboxCapacity);
    EXPECT_EQ (stalled.takeArrivals (map, false, 0), MidiMonitor::inboxCapacity);
    EXPECT_EQ (stalled.numLines(), 10);

    // The map shown changes: the next lines name the control of the new map.
    auto usrdef = defaultMap (modeUsrdefMcp);
    stalled.arrive (m, 3);
    stalled.takeArrivals (usrdef, false, 0);
    EXPECT_EQ (MidiMonitor::controlText (stalled.line (9)), "strip 1 mute");
    usrdef[17].value = 41;
    stalled.arrive (m, 3);
    stalled.takeArrivals (usrdef, false, 0);
    EXPECT_EQ (MidiMonitor::controlText (stalled.line (9)), "Not mapped: Note 16 (E(0)), channel 1, velocity 127");
}
