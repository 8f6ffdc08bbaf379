// Every view of a map says what the unit receives: the captions, the editor's fields,
// layra-cli show, diff and the sheet all read the record the transfer carries for each
// control, for every mode, view and jog page; a saved edit reaches the unit after a load.

#include "TestSupport.h"
#include "app/CliRun.h"
#include "session/FieldTables.h"
#include "session/JogWheel.h"
#include "wire/Captions.h"
#include "wire/MapDiff.h"
#include "wire/MapSheet.h"

#include <map>
#include <random>

namespace
{
    using Record = TransferRecord;

    // The records back from the bytes on the wire (header, 98 blocks of six note-ons on
    // channel 16 carrying nibbles, the closing message), read without the program's code.
    std::array<Record, numTransferSlots> decodeWire (const juce::MemoryBlock& bytes)
    {
        std::array<Record, numTransferSlots> records {};
        const auto* p = static_cast<const juce::uint8*> (bytes.getData());
        EXPECT_EQ (bytes.getSize(), (size_t) (9 + numTransferSlots * 18 + 3));

        for (size_t slot = 0; slot < (size_t) numTransferSlots; ++slot)
        {
            for (size_t b = 0; b < 6; ++b)
            {
                const auto* m = p + 9 + (slot * 6 + b) * 3;
                EXPECT_EQ (m[0], 0x9F);
                records[slot][b] = (juce::uint8) ((m[1] << 4) | m[2]);
            }
        }

        return records;
    }

    // The slot a control of the view stands for on a jog page (the jog buttons, 73 and 74,
    // the page's directions).
    int slotShown (int id, int page)
    {
        return hardwareSlot (id, (id == 73 || id == 74) ? page : 0);
    }

    bool isEncoderOn (int id, int page)
    {
        return isKnobControl (id) || ((id == 73 || id == 74) && page == 0);
    }

    // A map as users and other programs make them: the defaults of a mode, then random
    // choices in the fields of random controls on random pages (as the editor makes them),
    // then for some controls random numbers as a hand-written file holds them; read back
    // through the file format as "Load File" reads it.
    Map randomMap (std::mt19937& random, const juce::File& scratch)
    {
        auto pick = [&random] (int n) { return (int) (random() % (unsigned) juce::jmax (1, n)); };
        const ControlMode mode = pick (numControlModes);

        MapSet maps;
        ViewState view;
        view.mode = mode;
        EditingSession session (maps, view);

        if (isUserMode (mode))
        {
            for (int edit = pick (40); --edit >= 0;)
            {
                session.showJogPage (pick (3), pick (2));
                const int id = 1 + pick (lastControlId);

                if (id != 75 && id != 76)
                    session.select (id);

                const auto field = allFields[(size_t) pick (numFields)];
                const auto content = session.field (field);

                if (content.enabled && ! content.items.empty())
                    session.choose (field, pick ((int) content.items.size()));
            }
        }

        auto map = session.currentMap();
        map.name = "Random " + juce::String (pick (1000));

        for (int n = pick (6); --n >= 0;)
        {
            auto& r = map[1 + pick (lastControlId)];
            r.type = pick (numControlKinds) % 4;
            r.chan = 1 + pick (16);
            r.value = pick (128);
            r.value1 = pick (128);
            r.value2 = pick (128);
            r.velo = pick (128);
        }

        const auto text = MapFile::toText (map);
        scratch.replaceWithText (text);
        auto reading = MapFile::read (scratch);
        EXPECT_TRUE (reading.map.has_value()) << reading.refusal;
        return reading.map.value_or (defaultMap (mode));
    }

    // The message column of layra-cli show, by control id.
    std::map<int, juce::String> showMessages (const juce::File& file)
    {
        const auto run = runHere ({ "show", file.getFullPathName() });
        EXPECT_EQ (run.status, 0) << run.err;

        juce::StringArray lines;
        lines.addLines (run.out);
        std::map<int, juce::String> messages;
        const int column = lines[1].indexOf ("message");

        for (int i = 2; i < lines.size(); ++i)
            if (lines[i].isNotEmpty())
                messages[lines[i].getIntValue()] = lines[i].substring (column);

        return messages;
    }
}

class OneTruth : public FolderTest {};

TEST_F (OneTruth, EveryViewOfRandomMapsSaysWhatTheUnitReceives)
{
    const auto seed = std::random_device{}();
    SCOPED_TRACE ("seed " + std::to_string (seed));
    std::mt19937 random (seed);
    const auto file = tempFile ("random.layra");

    // Each caption is a function of the record the unit receives for its control.
    std::map<std::tuple<int, int, int, Record>, juce::String> captionOfRecord;
    std::vector<Map> made;

    for (int n = 0; n < 500; ++n)
    {
        const auto map = randomMap (random, file);
        SCOPED_TRACE ("map " + std::to_string (n) + " in mode " + modeKey (map.mode).toStdString());
        made.push_back (map);

        const auto messages = (n % 10 == 0) ? showMessages (file) : std::map<int, juce::String> {};
        const auto transfer = MappingTransfer::build (map);
        const auto wire = decodeWire (transfer.toBytes());
        ASSERT_TRUE (wire == transfer.records);

        // diff against the defaults: one line for each control the unit gets otherwise,
        // naming what it gets now.
        std::map<int, juce::String> diffLines;
        for (auto& line : MapDiff::compare (defaultMap (map.mode), map, true))
            if (line.startsWith ("id "))
                diffLines[line.fromFirstOccurrenceOf ("id ", false, false).getIntValue()] = line;

        const auto defaults = MappingTransfer::build (defaultMap (map.mode));

        for (int id = firstControlId; id <= lastControlId; ++id)
        {
            const auto& record = wire[(size_t) (hardwareSlot (id) - 1)];
            const auto words = MapSheet::wordsOfTransfer (map.mode, id, record, isEncoderOn (id, 0));

            const auto& standard = defaults.record (hardwareSlot (id));
            const auto standardWords = MapSheet::wordsOfTransfer (map.mode, id, standard, isEncoderOn (id, 0));

            if (record == standard)
                EXPECT_EQ (diffLines.count (id), (size_t) 0) << diffLines[id];
            else if (words != standardWords)
                EXPECT_TRUE (diffLines[id].endsWith (": " + standardWords + " -> " + words)) << diffLines[id] << " / " << words;
            else
                EXPECT_EQ (diffLines.count (id), (size_t) 1) << "control " << id;

            if (! messages.empty())
                EXPECT_EQ (messages.at (id).trim(), words) << "show, control " << id;
        }

        for (const bool extender : { false, true })
        {
            for (const auto& section : MapSheet::sections (map, extender))
            {
                for (const auto& row : section.rows)
                {
                    // The jog rows stand for the wheel's directions on their page.
                    const int page = row.id >= 86 ? (row.id <= 87 ? 1 : 2) : 0;
                    const int shown = row.place.startsWith ("Jog wheel") ? 73 + directionOfJogDirection (row.id) : row.id;
                    const auto& record = wire[(size_t) (slotShown (shown, page) - 1)];
                    EXPECT_EQ (row.message, MapSheet::wordsOfTransfer (map.mode, shown, record, isEncoderOn (shown, page)))
                        << row.place;

                    const auto key = std::make_tuple (map.mode, shown, page, record);
                    const auto [it, added] = captionOfRecord.insert ({ key, row.caption });
                    EXPECT_EQ (it->second, row.caption) << row.place << ": two captions for one record";
                    juce::ignoreUnused (added);
                }
            }
        }

        // The editor's fields show the record of the control they edit.
        for (int page = 0; page < 3; ++page)
        {
            MapSet maps;
            maps.put (map);
            ViewState view;
            view.mode = map.mode;
            view.jogPage = page;
            EditingSession session (maps, view);

            for (int k = 0; k < 4; ++k)
            {
                int id = 1 + (int) (random() % (unsigned) lastControlId);

                if (id == 75 || id == 76)
                    continue;

                session.select (id);
                id = session.getSelectedId();
                const auto& record = wire[(size_t) (slotShown (id, page) - 1)];
                const auto type = session.field (Field::type);
                const auto channel = session.field (Field::channel);
                const auto message = session.field (Field::message);

                if (isMcpMode (map.mode))
                {
                    const int nibble = record[0];
                    ASSERT_TRUE (juce::isPositiveAndBelow (type.selected, (int) type.items.size()));
                    EXPECT_EQ (type.items[(size_t) type.selected].value, nibble) << id;
                    EXPECT_EQ (channel.selected, record[1] & 15) << id;
                    EXPECT_EQ (message.selected, record[2]) << id;
                }
                else if (map.mode == modeUsrdefHui && controlKind (id) == kindButton)
                {
                    EXPECT_EQ (type.selected, juce::jmin (29, (int) record[3])) << id;
                    EXPECT_EQ (channel.items[(size_t) channel.selected].value, record[5]) << id;
                }

                // The caption on the button is the caption of what it sends.
                EXPECT_EQ (session.caption (id), captionOf (map, id, page)) << id;
            }
        }
    }

    // Two maps of a mode differ exactly when their transfers or their names do.
    for (size_t i = 0; i + 1 < made.size(); ++i)
    {
        const auto& a = made[i];
        for (const auto& b : { made[i + 1], a })
        {
            if (a.mode != b.mode)
                continue;

            const bool same = MappingTransfer::build (a).toBytes() == MappingTransfer::build (b).toBytes() && a.name == b.name;
            EXPECT_EQ (MapDiff::compare (a, b, false).isEmpty(), same) << "maps " << i;
        }
    }
}

//==============================================================================
namespace
{
    // A mapping file: a mode's defaults as "Save File" writes them, with some attributes of
    // some controls changed (and attributes of the map).
    juce::File mapWith (const juce::File& file, ControlMode mode,
                        const std::vector<std::tuple<int, const char*, juce::String>>& changes,
                        const std::vector<std::pair<const char*, juce::String>>& mapAttributes = {})
    {
        auto xml = MapFile::toXml (defaultMap (mode));

        for (auto& [name, value] : mapAttributes)
            xml->setAttribute (name, value);

        for (auto& [id, name, value] : changes)
            for (auto* c : xml->getChildByName ("controls")->getChildIterator())
                if (c->getIntAttribute ("id") == id)
                    c->setAttribute (name, value);

        file.replaceWithText (xml->toString());
        return file;
    }

    Map read (const juce::File& file, juce::StringArray* findings = nullptr)
    {
        auto reading = MapFile::read (file);
        EXPECT_TRUE (reading.map.has_value()) << reading.refusal;

        if (findings != nullptr)
            *findings = reading.findings;

        return reading.map.value_or (Map());
    }

    // The slots whose records differ between two maps' transfers.
    std::vector<int> changedSlots (const Map& a, const Map& b)
    {
        const auto ta = MappingTransfer::build (a), tb = MappingTransfer::build (b);
        std::vector<int> slots;

        for (int slot = 1; slot <= numTransferSlots; ++slot)
            if (ta.record (slot) != tb.record (slot))
                slots.push_back (slot);

        return slots;
    }
}

TEST_F (OneTruth, ASavedEditOfAUserDefineHuiJogDirectionReachesTheUnitAfterALoad)
{
    // Control 87 (jog wheel right, page 1) set to zone 8, port 2: its slot, 70, sends it.
    const auto file = mapWith (tempFile ("jog.layra"), modeUsrdefHui, { { 87, "value1", "8" }, { 87, "value2", "66" }, { 87, "value", "32" } });
    const auto map = read (file);

    EXPECT_EQ (changedSlots (defaultMap (modeUsrdefHui), map), std::vector<int> { 70 });
    EXPECT_EQ (MappingTransfer::build (map).record (70), (Record { 0x0B, 0xB0, 0x0F, 8, 0x2F, 66 }));
    EXPECT_EQ (captionOf (map, 87), "Alt");
    EXPECT_EQ (captionOf (map, 74, 1), "Alt");

    // The same through the editor: a choice saved, loaded by a new session, sent the same.
    MapSet maps;
    ViewState view;
    view.mode = modeUsrdefHui;
    EditingSession editor (maps, view);
    editor.showJogPage (1, 1);
    ASSERT_EQ (editor.getSelectedId(), 87);
    editor.choose (Field::message, 32);
    ASSERT_TRUE (editor.save (tempFile ("saved.layra")).wasOk());

    EditingSession later;
    MapFile::LoadReport report;
    ASSERT_TRUE (later.load (tempFile ("saved.layra"), report).wasOk());
    EXPECT_TRUE (report.findings.isEmpty()) << report.findings.joinIntoString ("\n");
    EXPECT_EQ (later.transfer().toBytes(), editor.transfer().toBytes());
    EXPECT_EQ (changedSlots (defaultMap (modeUsrdefHui), later.currentMap()), std::vector<int> { 70 });
}

TEST_F (OneTruth, EditingAPagedJogDirectionChangesItsOwnSlotAndItsCaptionNamesIt)
{
    for (const auto mode : { modeUsrdefMcp, modeUsrdefHui })
    {
        for (const int id : { 86, 87, 88, 89 })
        {
            SCOPED_TRACE (modeKey (mode).toStdString() + " control " + std::to_string (id));
            MapSet maps;
            ViewState view;
            view.mode = mode;
            EditingSession session (maps, view);
            session.showJogPage (pageOfJogDirection (id), directionOfJogDirection (id));
            ASSERT_EQ (session.getSelectedId(), id);

            // A function no direction has by default: a key's.
            session.choose (Field::message, mode == modeUsrdefMcp ? 7 : 24);
            const auto& map = session.currentMap();
            EXPECT_EQ (changedSlots (defaultMap (mode), map), std::vector<int> { hardwareSlot (id) });

            const auto& record = session.transfer().record (hardwareSlot (id));
            const auto words = MapSheet::wordsOfTransfer (mode, id, record, false);
            EXPECT_TRUE (words.contains (mode == modeUsrdefMcp ? "Note 7 " : "HUI zone 0, port 2")) << words;
            EXPECT_EQ (session.caption (id), mode == modeUsrdefMcp ? noteName (7) : juce::String ("MUTE1"));
            EXPECT_EQ (session.jogCaption (directionOfJogDirection (id)), session.caption (id));
        }

        // The page keys turn the page and change nothing the unit gets.
        MapSet maps;
        ViewState view;
        view.mode = mode;
        EditingSession session (maps, view);
        session.select (75);
        session.select (76);
        session.select (76);
        EXPECT_TRUE (changedSlots (defaultMap (mode), session.currentMap()).empty());
        EXPECT_EQ (session.getHistory().getNumSteps (mode), 0);
    }
}

TEST_F (OneTruth, TheDefaultCaptionsOfThePageKeysAndDirectionsNameWhatTheirSlotsSend)
{
    struct Row { ControlMode mode; int id; const char* caption; };
    const Row rows[] = {
        { modeMackie, 75, " E(7)" }, { modeMackie, 76, " E(7)" }, { modeMackie, 86, " D(7)" }, { modeMackie, 87, "D#(7)" },
        { modeMackie, 88, " C(7)" }, { modeMackie, 89, "C#(7)" },
        { modeLogic, 75, "Zoom" }, { modeLogic, 86, "Left" }, { modeLogic, 87, "Right" }, { modeLogic, 88, "Up" }, { modeLogic, 89, "Down" },
        { modeUsrdefMcp, 75, " E(7)" }, { modeUsrdefMcp, 86, " D(7)" }, { modeUsrdefMcp, 89, "C#(7)" },
        { modeProTools, 75, "Zoom?" }, { modeProTools, 76, "Zoom?" }, { modeProTools, 86, "Left?" }, { modeProTools, 87, "Right?" },
        { modeProTools, 88, "Up?" }, { modeProTools, 89, "Down?" },
        { modeUsrdefHui, 75, "Zoom" }, { modeUsrdefHui, 76, "Zoom" }, { modeUsrdefHui, 86, "Right" }, { modeUsrdefHui, 87, "Left" },
        { modeUsrdefHui, 88, "Down" }, { modeUsrdefHui, 89, "Up" },
    };

    for (auto& row : rows)
    {
        const auto file = tempFile (modeKey (row.mode) + ".layra");
        file.replaceWithText (MapFile::toText (defaultMap (row.mode)));
        const auto run = runHere ({ "show", file.getFullPathName() });
        const auto line = juce::StringArray::fromLines (run.out)[row.id + 1];
        EXPECT_EQ (captionOf (defaultMap (row.mode), row.id), row.caption) << modeKey (row.mode) << " " << row.id;
        EXPECT_TRUE (line.contains ("\"" + juce::String (row.caption) + "\"")) << line;
    }
}

TEST_F (OneTruth, AFixedModeReadsAsItsOwnAssignmentAndSaysSo)
{
    juce::StringArray findings;
    const auto mackie = read (mapWith (tempFile ("mackie.layra"), modeMackie, { { 17, "value", "40" }, { 17, "chan", "5" } }), &findings);
    EXPECT_EQ (findings, juce::StringArray ({ "control 17: Mackie sends its own assignment here; chan 5, value 40 read as the mode's" }));
    EXPECT_EQ (mackie[17], defaultMap (modeMackie)[17]);
    EXPECT_EQ (captionOf (mackie, 17), noteName (16));
    EXPECT_TRUE (MapDiff::compare (defaultMap (modeMackie), mackie, false).isEmpty());

    const auto proTools = read (mapWith (tempFile ("pt.layra"), modeProTools, { { 17, "value1", "5" }, { 18, "value", "40" } }), &findings);
    EXPECT_EQ (findings.size(), 2) << findings.joinIntoString ("\n");
    EXPECT_TRUE (changedSlots (defaultMap (modeProTools), proTools).empty());
    EXPECT_EQ (captionOf (proTools, 18), "MUTE.2");
}

TEST_F (OneTruth, DiffSaysWhatTheUnitReceives)
{
    const auto defaults = tempFile ("defaults.layra");
    defaults.replaceWithText (MapFile::toText (defaultMap (modeUsrdefMcp)));

    struct Row { std::vector<std::tuple<int, const char*, juce::String>> changes; int status; const char* line; };
    const Row rows[] = {
        // What "Save File" writes when the user picks note 21 for control 86.
        { { { 86, "sent-value", "21" } }, 1, "id 86 jog page 1 left: Note 98 (D(7)), channel 1, velocity 127 -> Note 21 (A(0)), channel 1, velocity 127" },
        // The default slot's note, chosen: the unit gets what it got.
        { { { 86, "value", "98" } }, 0, nullptr },
        // A key set to nothing is sent as nothing, whatever its type and channel.
        { { { 17, "type", "cc" }, { 17, "value", "0" }, { 17, "chan", "5" } }, 1,
          "id 17 strip 1 mute: Note 16 (E(0)), channel 1, velocity 127 -> Note 0 (C(-1)), channel 1, velocity 127" },
        // Numbers the unit never gets.
        { { { 17, "velo", "99" }, { 77, "velo", "99" }, { 75, "chan", "5" } }, 0, nullptr },
    };

    for (auto& row : rows)
    {
        const auto changed = mapWith (tempFile ("changed.layra"), modeUsrdefMcp, row.changes);
        const auto run = runHere ({ "diff", "--brief", defaults.getFullPathName(), changed.getFullPathName() });
        EXPECT_EQ (run.status, row.status) << run.out << run.err;
        EXPECT_EQ (run.out.trim(), juce::String (row.line != nullptr ? row.line : ""));
        EXPECT_EQ (row.status == 0, MappingTransfer::build (read (changed)).toBytes() == MappingTransfer::build (defaultMap (modeUsrdefMcp)).toBytes());
    }

    // The protocol follows the mode, by name.
    const auto hui = tempFile ("hui.layra");
    hui.replaceWithText (MapFile::toText (defaultMap (modeUsrdefHui)));
    const auto run = runHere ({ "diff", defaults.getFullPathName(), hui.getFullPathName() });
    EXPECT_TRUE (run.out.contains ("\nprotocol: MCP -> HUI\n")) << run.out;
}

TEST_F (OneTruth, UserDefineHuiNumbersOutsideItsFunctionsReadAsTheDefaultAndAreFound)
{
    struct Row { int id; std::vector<std::pair<const char*, const char*>> attributes; const char* caption; const char* words; };
    const Row rows[] = {
        { 65, { { "value2", "20" } }, "PAN.1", "HUI V-pot 1, CC 64" },                       // a knob past V-pot 8
        { 77, { { "value1", "64" }, { "value2", "3" }, { "value", "0" } }, "PAN.4", "HUI V-pot 4, CC 67" }, // value says fader, zone V-pot
        { 17, { { "value1", "99" } }, "MUTE1", "HUI zone 0, port 2" },                      // no such zone
        { 18, { { "value2", "100" } }, "MUTE2", "HUI zone 1, port 2" },                     // a port byte past 0x47
        { 19, { { "value2", "3" } }, "MUTE3", "HUI zone 2, port 2" },                       // a port byte without 0x40
    };

    for (auto& row : rows)
    {
        std::vector<std::tuple<int, const char*, juce::String>> changes;
        for (auto& [name, value] : row.attributes)
            changes.push_back ({ row.id, name, value });

        juce::StringArray findings;
        const auto map = read (mapWith (tempFile ("hui.layra"), modeUsrdefHui, changes), &findings);
        EXPECT_EQ (findings.size(), 1) << row.id << ": " << findings.joinIntoString ("\n");
        EXPECT_EQ (captionOf (map, row.id), row.caption) << row.id;
        EXPECT_EQ (MapSheet::wordsOf (map, row.id), row.words) << row.id;
    }
}

TEST_F (OneTruth, TextFromAFileReachesTheTerminalEscaped)
{
    // Controls of C0 cannot be in an XML file but as a line break or a tab; those of C1 can.
    const auto file = mapWith (tempFile ("name.layra"), modeMackie, { { 17, "type", "x" + juce::String::charToString (0x9b) + "31my" } },
                               { { "name", juce::String ("A") + "\n" + "B" + juce::String::charToString (0x202E) + "C" } });
    const auto show = runHere ({ "show", file.getFullPathName() });
    EXPECT_TRUE (show.out.startsWith ("map: A\\nB\\u202EC (mode mackie")) << show.out;
    EXPECT_EQ (juce::StringArray::fromLines (show.out.trim()).size(), 2 + 89);

    const auto check = runHere ({ "check", file.getFullPathName() });
    EXPECT_TRUE (check.out.contains ("unknown type 'x\\u009B31my'")) << check.out;
    EXPECT_FALSE (check.out.containsChar (0x9b));

    const auto defaults = tempFile ("defaults.layra");
    defaults.replaceWithText (MapFile::toText (defaultMap (modeMackie)));
    const auto diff = runHere ({ "diff", defaults.getFullPathName(), file.getFullPathName() });
    EXPECT_TRUE (diff.out.contains ("name: \"Mackie\" -> \"A\\nB\\u202EC\"")) << diff.out;

    // A file's name reaches the terminal escaped on the way of a failure as well: one that
    // is not there, and one that cannot be written.
    const auto hostile = "esc" + juce::String::charToString (0x1b) + "[31mred" + juce::String::charToString (0x202E) + "x.layra";
    const auto missing = runHere ({ "check", tempFile ("nowhere").getChildFile (hostile).getFullPathName() });
    EXPECT_EQ (missing.status, 2);
    EXPECT_TRUE (missing.err.contains ("esc\\u001B[31mred\\u202Ex.layra")) << missing.err;
    EXPECT_FALSE (missing.err.containsChar (0x1b) || missing.err.containsChar (0x202E));

    const auto unwritable = runHere ({ "sheet", file.getFullPathName(), "-o", tempFile ("no-folder").getChildFile ("sub").getChildFile (hostile + ".html").getFullPathName() });
    EXPECT_NE (unwritable.status, 0);
    EXPECT_FALSE (unwritable.err.containsChar (0x1b) || unwritable.err.containsChar (0x202E)) << unwritable.err;
}

TEST_F (OneTruth, ASheetHoldsABoundedNameQuickly)
{
    const auto file = mapWith (tempFile ("long.layra"), modeMackie, {}, { { "name", juce::String::repeatedString ("N", 1000000 - 4096) } });
    const auto started = juce::Time::getMillisecondCounterHiRes();
    const auto run = runHere ({ "sheet", file.getFullPathName(), "-o", tempFile ("long.html").getFullPathName() });
    EXPECT_EQ (run.status, 0) << run.err;
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - started, 5000.0);

    const auto html = tempFile ("long.html").loadFileAsString();
    const auto heading = html.fromFirstOccurrenceOf ("<h1>", false, false).upToFirstOccurrenceOf ("</h1>", false, false);
    EXPECT_EQ (heading, juce::String::repeatedString ("N", 160) + juce::String (juce::CharPointer_UTF8 ("\xe2\x80\xa6")));

    // No longer than the sheet of the same map with its short name, but for the name.
    const auto shortName = mapWith (tempFile ("short.layra"), modeMackie, {});
    ASSERT_EQ (runHere ({ "sheet", shortName.getFullPathName(), "-o", tempFile ("short.html").getFullPathName() }).status, 0);
    EXPECT_LT (html.length() - tempFile ("short.html").loadFileAsString().length(), 3 * 200);
}

TEST_F (OneTruth, TheCommandLineSaysWhatItReadsAndRefusesWhatItCannot)
{
    juce::StringArray findings;
    read (mapWith (tempFile ("odd.layra"), modeUsrdefMcp, { { 1, "value", "1e1" }, { 2, "value", "0x10" }, { 3, "chan", "+5" } }), &findings);
    EXPECT_EQ (findings, juce::StringArray ({ "control 1: value '1e1' is not a number, read as 1",
                                              "control 2: value '0x10' is not a number, read as 0",
                                              "control 3: chan '+5' is not a number, read as 1" }));

    const auto map = tempFile ("-odd name.layra");
    map.replaceWithText (MapFile::toText (defaultMap (modeMackie)));

    struct Row { juce::StringArray args; int status; const char* error; };
    const Row rows[] = {
        { { "show", "--", map.getFullPathName() }, 0, nullptr },
        { { "export", map.getFullPathName(), "-o", tempFile ("a.syx").getFullPathName(), "-o", tempFile ("b.syx").getFullPathName() }, 2, "-o is given twice" },
        { { "sheet", map.getFullPathName(), "--scale", "1..5", "-o", tempFile ("a.png").getFullPathName() }, 2, "--scale is a number from 0.25 to 8" },
        { { "sheet", map.getFullPathName(), "--scale", "1.2.3", "-o", tempFile ("a.png").getFullPathName() }, 2, "--scale is a number from 0.25 to 8" },
       #if ! JUCE_WINDOWS
        { { "sheet", map.getFullPathName(), "-o", "/dev/null" }, 0, nullptr },
       #endif
    };

    for (auto& row : rows)
    {
        const auto run = runHere (row.args);
        EXPECT_EQ (run.status, row.status) << row.args.joinIntoString (" ") << ": " << run.err;

        if (row.error != nullptr)
            EXPECT_EQ (run.err.trim(), "layra-cli: " + juce::String (row.error));
    }

    // A control of a known kind on the wrong control is named.
    read (mapWith (tempFile ("kind.layra"), modeUsrdefMcp, { { 17, "kind", "knob" } }), &findings);
    EXPECT_EQ (findings, juce::StringArray ({ "control 17: kind 'knob', but the control is a button, read as one" }));
}

#if ! JUCE_WINDOWS
TEST_F (OneTruth, AReaderThatClosesThePipeEndsTheOutputQuietly)
{
    const auto map = tempFile ("map.layra");
    map.replaceWithText (MapFile::toText (defaultMap (modeMackie)));

    // What the tool says on standard error goes to a file; the reader (head, taking no
    // line) has gone long before the tool writes.
    const auto errors = tempFile ("errors.txt");
    juce::ChildProcess shell;
    ASSERT_TRUE (shell.start (juce::StringArray { "/bin/sh", "-c", "\"$0\" show \"$1\" 2>\"$2\" | head -n 0",
                                                  LAYRA_CLI_PATH, map.getFullPathName(), errors.getFullPathName() }));
    shell.readAllProcessOutput();
    EXPECT_TRUE (shell.waitForProcessToFinish (30000));
    EXPECT_EQ (errors.loadFileAsString(), juce::String());
}
#endif
