#include "TestSupport.h"

#include "MappingFileFixtures.h"
#include "VirtualUnitPorts.h"

#include "wire/Captions.h"
#include "wire/MappingTransfer.h"

class MappingFile : public MapTest
{
protected:
    // The unit-side table entry of the control whose record a slot carries.
    static SlotRecord slotEntry (const Map& map, int slot) { return mcpSlotOf (map, controlOfSlot (slot)); }
};

TEST_F (MappingFile, SavedFileHasTheMapLayout)
{
    auto file = tempFile ("start.layra");
    ASSERT_TRUE (session().save (file).wasOk());

    auto text = file.loadFileAsString();
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>")) << text.substring (0, 80);
    EXPECT_EQ (text, MapFile::toText (defaultMap (modeMackie)));

    auto xml = juce::XmlDocument::parse (file);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "map");
    ASSERT_EQ (xml->getNumAttributes(), 3);
    EXPECT_EQ (xml->getAttributeName (0), "mode");
    EXPECT_EQ (xml->getAttributeValue (0), "mackie");
    EXPECT_EQ (xml->getAttributeName (1), "name");
    EXPECT_EQ (xml->getAttributeValue (1), "Mackie");
    EXPECT_EQ (xml->getAttributeName (2), "protocol");
    EXPECT_EQ (xml->getAttributeValue (2), "0");

    ASSERT_EQ (xml->getNumChildElements(), 1);
    auto* controls = xml->getChildElement (0);
    EXPECT_EQ (controls->getTagName(), "controls");
    ASSERT_EQ (controls->getNumChildElements(), 89);

    const char* order[] = { "id", "kind", "type", "chan", "value", "value1", "value2", "velo" };
    int id = 1;

    for (auto* c : controls->getChildIterator())
    {
        EXPECT_EQ (c->getTagName(), "control");
        ASSERT_EQ (c->getNumAttributes(), 8);

        for (int i = 0; i < 8; ++i)
            EXPECT_EQ (c->getAttributeName (i), order[i]);

        EXPECT_EQ (c->getIntAttribute ("id"), id++);
    }

    auto* knob = controls->getChildElement (64);
    EXPECT_EQ (knob->getStringAttribute ("kind"), "knob");
    EXPECT_EQ (knob->getStringAttribute ("type"), "cc");
    EXPECT_EQ (knob->getStringAttribute ("value"), "16");
    EXPECT_EQ (knob->getStringAttribute ("velo"), "64");

    // Lines are wrapped: no line of the file is much longer than the attribute it holds.
    for (auto& line : juce::StringArray::fromLines (text))
        EXPECT_LT (line.length(), 100) << line;
}

TEST_F (MappingFile, SaveThenLoadGivesTheSameMap)
{
    session().setMode (modeUsrdefHui);
    session().select (3);
    session().choose (Field::message, 50);
    ASSERT_EQ (control (3).value, 50);
    const auto before = map();

    auto file = tempFile ("hui.layra");
    ASSERT_TRUE (session().save (file).wasOk());

    session().setMode (modeMackie);
    ASSERT_TRUE (load (file).wasOk());
    EXPECT_EQ (session().getMode(), modeUsrdefHui);
    EXPECT_EQ (map(), before);
    EXPECT_EQ (MapFile::toText (map()), MapFile::toText (before));
    EXPECT_EQ (&map(), &session().getMaps()[modeUsrdefHui]);

    // Every default map reads back from its text as it was.
    for (int mode = 0; mode < numControlModes; ++mode)
    {
        const auto text = MapFile::toText (defaultMap (mode));
        const auto reading = MapFile::parse (text.toRawUTF8(), text.getNumBytesAsUTF8());
        ASSERT_TRUE (reading.map.has_value()) << reading.refusal;
        EXPECT_EQ (*reading.map, defaultMap (mode)) << modeKey (mode);
        EXPECT_TRUE (reading.findings.isEmpty()) << reading.findings.joinIntoString ("\n");
    }
}

TEST_F (MappingFile, LoadingAMapReplacesTheMapOfItsModeAndMakesItCurrent)
{
    auto file = tempFile ("logic.layra");
    writeMapFile (file, "logic", { { 1, "note", 2, 40, 127 } });

    session().setMode (modeUsrdefMcp);
    const auto others = session().getMaps();
    ASSERT_TRUE (load (file).wasOk());

    EXPECT_EQ (session().getMode(), modeLogic);
    EXPECT_EQ (&map(), &session().getMaps()[modeLogic]);
    EXPECT_EQ (map().name, "Test");
    // Logic Pro is a fixed mode: the file's numbers for control 1 (note 40 on channel 2) are
    // not what the unit sends, so the map holds the mode's own record (and says so).
    EXPECT_EQ (control (1), defaultMap (modeLogic)[1]);

    // The controls the file lacks have the mode's default records (they used to be left
    // out of the map).
    for (int id = 2; id <= 89; ++id)
        EXPECT_EQ (control (id), defaultMap (modeLogic)[id]) << id;

    // No other mode's map changed.
    for (int mode = 0; mode < numControlModes; ++mode)
        if (mode != modeLogic)
            EXPECT_EQ (session().getMaps()[mode], others[mode]) << modeKey (mode);

    // What the unit gets for Logic Pro is not touched by a logic file.
    EXPECT_EQ (slotEntry (map(), 25).data1, 0);
    EXPECT_TRUE (bytesOf (session().transfer().toBytes()) == bytesOf (MappingTransfer::build (defaultMap (modeLogic)).toBytes()));
}

TEST_F (MappingFile, UsrdefMcpFileGivesTheUnitsRecordsAndTheRotations)
{
    auto file = tempFile ("mcp.layra");
    writeMapFile (file, "usrdef-mcp", {
        { 65, "cc", 1, 20, 1 },     // relative controller: first byte of pair 0
        { 66, "cc", 3, 30, 5 },     // other controller: second byte of pair 1
        { 67, "note", 1, 30, 9 },   // a note leaves the pair alone
        { 73, "cc", 1, 60, 33 },    // jog wheel on page 0: pair 8
        { 74, "note", 1, 50, 9 },   // (its other direction a note: it leaves pair 8 alone)
        { 25, "pitch", 16, 7, 100 },
        { 41, "null", 2, 1, 2 },
    });

    ASSERT_TRUE (load (file).wasOk());
    EXPECT_EQ (session().getMode(), modeUsrdefMcp);

    const auto& m = map();
    EXPECT_EQ (m.rotation[0], (RotationPair { 1, 127 }));
    EXPECT_EQ (m.rotation[1], (RotationPair { 64, 5 }));
    EXPECT_EQ (m.rotation[2], (RotationPair { 64, 127 }));
    EXPECT_EQ (m.rotation[8], (RotationPair { 33, 127 }));

    EXPECT_EQ (slotEntry (m, 71), (SlotRecord { 11, 0xB0, 20, 1 }));
    EXPECT_EQ (slotEntry (m, 72), (SlotRecord { 11, 0xB2, 30, 5 }));
    EXPECT_EQ (slotEntry (m, 73), (SlotRecord { 9, 0x90, 30, 9 }));
    EXPECT_EQ (slotEntry (m, 80), (SlotRecord { 11, 0xB0, 60, 33 }));
    EXPECT_EQ (slotEntry (m, 1), (SlotRecord { 14, 0xEF, 7, 100 }));
    EXPECT_EQ (slotEntry (m, 81), (SlotRecord { 0, 0x01, 1, 2 })); // "null" has no status nibble

    // A control absent from the file has its mode's default record (it used to read as
    // note 0 on channel 1).
    EXPECT_EQ (slotEntry (m, 25), (SlotRecord { 9, 0x90, 0, 127 }));
    EXPECT_EQ (slotEntry (m, 98), (SlotRecord { 14, 0xE8, 0, 0 }));

    // What the unit receives of them: a button always with data 2 = 127.
    const auto transfer = MappingTransfer::build (m);
    EXPECT_EQ (transfer.record (71), (TransferRecord { 0x0B, 0xB0, 20, 1, 0, 0 }));
    EXPECT_EQ (transfer.record (1), (TransferRecord { 0x0E, 0xEF, 7, 0x7F, 0, 0 }));

    // The other MCP maps stay as they were.
    EXPECT_EQ (session().getMaps()[modeMackie], defaultMap (modeMackie));
    EXPECT_EQ (mcpSlotOf (session().getMaps()[modeMackie], 65), (SlotRecord { 11, 0xB0, 16, 64 }));
}

TEST_F (MappingFile, UsrdefMcpFileLoadsTheSameOnEveryJogPage)
{
    // The jog wheel's record goes to its own slots (80, 79) and rotation pair whatever page
    // is shown; controls 86 and 87 to theirs.
    auto file = tempFile ("mcp-pages.layra");
    writeMapFile (file, "usrdef-mcp", { { 73, "cc", 1, 60, 33 }, { 74, "note", 1, 50, 100 }, { 86, "note", 2, 77, 127 } });
    std::vector<juce::uint8> first;

    for (int page = 0; page < 3; ++page)
    {
        SCOPED_TRACE (page);
        restartSession();
        session().showJogPage (page, 0);
        ASSERT_TRUE (load (file).wasOk());
        ASSERT_EQ (session().getJogPage(), page);

        const auto& m = map();
        EXPECT_EQ (slotEntry (m, 69), (SlotRecord { 9, 0x91, 77, 127 }));
        // Control 87 is not in the file: its default record sends its slot's default note
        // (it used to read as note 0).
        EXPECT_EQ (slotEntry (m, 70), (SlotRecord { 9, 0x90, 99, 127 }));
        EXPECT_EQ (slotEntry (m, 80), (SlotRecord { 11, 0xB0, 60, 33 }));
        EXPECT_EQ (slotEntry (m, 79), (SlotRecord { 9, 0x90, 50, 100 }));
        EXPECT_EQ (m.rotation[8], (RotationPair { 33, 127 }));

        const auto bytes = bytesOf (session().transfer().toBytes());
        if (page == 0)
            first = bytes;
        else
            EXPECT_TRUE (bytes == first) << firstDifference (bytes, first);
    }
}

TEST_F (MappingFile, AControlLoadedWithItsDefaultRecordGetsItsDefaultSlot)
{
    // The page keys and the page directions hold a default "value" that is not the note
    // their slot carries; loaded unchanged they get the default slots, edited the edit.
    auto controls = defaultMcpFileControls();
    controls[74].value = 7;                       // control 75 edited
    controls[87].chan = 2;                        // control 88: only its channel edited
    auto file = tempFile ("mcp-defaults.layra");
    writeMapFile (file, "usrdef-mcp", controls);

    ASSERT_TRUE (load (file).wasOk());
    const auto& m = map();
    EXPECT_EQ (slotEntry (m, 47), (SlotRecord { 9, 0x90, 7, 127 }));
    EXPECT_EQ (slotEntry (m, 48), (SlotRecord { 9, 0x90, 100, 127 }));
    EXPECT_EQ (slotEntry (m, 67), (SlotRecord { 9, 0x91, 96, 127 }));
    EXPECT_EQ (slotEntry (m, 68), (SlotRecord { 9, 0x90, 97, 127 }));
    EXPECT_EQ (slotEntry (m, 69), (SlotRecord { 9, 0x90, 98, 127 }));
    EXPECT_EQ (slotEntry (m, 70), (SlotRecord { 9, 0x90, 99, 127 }));

    // Every other slot as the defaults give it to the unit.
    const auto loaded = MappingTransfer::build (m);
    const auto defaults = MappingTransfer::build (defaultMap (modeUsrdefMcp));
    for (int slot = 1; slot <= 98; ++slot)
        if (slot != 47 && slot != 67)
            EXPECT_EQ (loaded.record (slot), defaults.record (slot)) << slot;
}

TEST_F (MappingFile, RefusedFilesChangeNothing)
{
    session().setMode (modeLogic);
    const auto before = session().keptContents();
    const auto bytesBefore = bytesOf (session().transfer().toBytes());

    struct Case { const char* name; const char* content; };
    const Case cases[] = {
        { "text.layra", "this is not a mapping" },
        { "empty.layra", "" },
        { "broken.layra", "<map mode=\"usrdef-mcp\"><controls><control id=\"1\"" },
        { "other.layra", "<?xml version=\"1.0\"?><settings mode=\"usrdef-mcp\"><controls/></settings>" },
    };

    for (auto& c : cases)
    {
        auto file = tempFile (c.name);
        file.replaceWithText (c.content);
        MapFile::LoadReport report;
        auto result = load (file, &report);
        EXPECT_TRUE (result.failed()) << c.name;
        EXPECT_EQ (result.getErrorMessage(), "Could not load mapping data") << c.name;
        EXPECT_TRUE (report.reason.isNotEmpty()) << c.name;
    }

    auto missing = load (tempFile ("does-not-exist.layra"));
    EXPECT_EQ (missing.getErrorMessage(), "Could not load mapping data");

    EXPECT_EQ (session().getMode(), modeLogic);
    EXPECT_EQ (session().getMaps(), before.maps);
    EXPECT_EQ (session().getFiles(), before.files);
    EXPECT_TRUE (bytesOf (session().transfer().toBytes()) == bytesBefore);
    for (int mode = 0; mode < numControlModes; ++mode)
        EXPECT_EQ (session().getHistory().getNumSteps (mode), 0) << mode;
}

TEST_F (MappingFile, AMapWithoutModeIsLoadedAsTheMackieMap)
{
    session().setMode (modeUsrdefHui);
    auto file = tempFile ("nomode.layra");
    file.replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<map name=\"Mine\" protocol=\"0\"><controls>"
                          "<control id=\"1\" kind=\"button\" type=\"note\" chan=\"1\" value=\"5\" value1=\"0\" value2=\"0\" velo=\"127\"/>"
                          "</controls></map>");

    ASSERT_TRUE (load (file).wasOk());
    EXPECT_EQ (session().getMode(), modeMackie);
    EXPECT_EQ (map().mode, modeMackie);
    EXPECT_EQ (&map(), &session().getMaps()[modeMackie]);
    EXPECT_EQ (map().name, "Mine");
    EXPECT_EQ (control (1), defaultMap (modeMackie)[1]);   // a fixed mode's own record

    // It stays reachable as the mackie map, and is saved as one.
    session().setMode (modeLogic);
    session().setMode (modeMackie);
    EXPECT_EQ (map().name, "Mine");
    auto saved = tempFile ("saved.layra");
    ASSERT_TRUE (session().save (saved).wasOk());
    EXPECT_TRUE (saved.loadFileAsString().contains ("<map mode=\"mackie\" name=\"Mine\" protocol=\"0\">"));
}

TEST_F (MappingFile, SaveFailures)
{
    // A folder that cannot be created: the parent is a plain file.
    auto blocker = tempFile ("blocker");
    blocker.replaceWithText ("x");
    juce::String reason;
    auto result = session().save (blocker.getChildFile ("map.layra"), &reason);
    EXPECT_EQ (result.getErrorMessage(), "Failed to write mapping file");
    EXPECT_TRUE (reason.isNotEmpty());

    // Writing over a folder fails and leaves the folder as it was.
    auto folder = tempFile ("folder.layra");
    folder.createDirectory();
    folder.getChildFile ("keep").replaceWithText ("keep");
    reason = {};
    EXPECT_EQ (session().save (folder, &reason).getErrorMessage(), "Failed to write mapping file");
    EXPECT_EQ (reason, "is a directory");
    EXPECT_TRUE (folder.getChildFile ("keep").existsAsFile());

    // A failed save names no file for the mode.
    EXPECT_EQ (session().getFileState (modeMackie), FileState());

    // A mode outside the list is never current (there used to be a map-less "current
    // mode" whose save failed): the nearest mode is, and its map is what a save writes.
    session().setMode (42);
    EXPECT_EQ (session().getMode(), modeUsrdefHui);
    auto saved = tempFile ("nearest.layra");
    ASSERT_TRUE (session().save (saved).wasOk());
    EXPECT_EQ (saved.loadFileAsString(), MapFile::toText (defaultMap (modeUsrdefHui)));
}

TEST_F (MappingFile, SavingOverAnExistingFileReplacesItWhole)
{
    auto file = tempFile ("over.layra");
    file.replaceWithText (juce::String::repeatedString ("old content ", 5000));
    ASSERT_TRUE (session().save (file).wasOk());
    EXPECT_FALSE (file.loadFileAsString().contains ("old content"));
    EXPECT_NE (juce::XmlDocument::parse (file), nullptr);
}

TEST_F (MappingFile, HostileFilesLoadWithoutReadingPastAnyTable)
{
    // Everything read back from the loaded map stays inside its tables.
    forEachHostileMapOnEveryPage ([] (const Map& m, int page)
    {
        const auto mode = m.mode;
        const auto transfer = MappingTransfer::build (m);

        for (int id = -2; id <= 92; ++id)
        {
            const auto kind = controlKind (id);
            const auto& c = m[id];
            const int value = c.value;

            // Every number a map holds is in its range.
            EXPECT_TRUE (c.chan >= 1 && c.chan <= 16) << id;
            for (int n : { c.value, c.value1, c.value2, c.velo })
                EXPECT_TRUE (juce::isPositiveAndBelow (n, 128)) << id << ": " << n;

            const auto index = functionIndex (mode, kind, value, page);
            EXPECT_GE (index, 0);
            EXPECT_LT (index, juce::jmax (1, functionCount (mode, kind, page)));
            (void) functionName (mode, kind, index, page);

            const auto slot = hardwareSlot (id, page);
            (void) valueLabel (mode, kind, value, transfer.record (slot)[0], page);
            (void) captionOf (m, transfer, id, page);

            const auto pair = huiPairIndexOrDefault (kind, c.value1, c.value2);
            int tableSize = 0;
            if (huiPairTable (kind, tableSize) != nullptr)
                EXPECT_TRUE (juce::isPositiveAndBelow (pair, tableSize)) << pair;

            EXPECT_EQ (noteName (value).isEmpty(), ! juce::isPositiveAndBelow (value, 128));

            const auto entry = mcpSlotOf (m, id);
            EXPECT_LE (entry.data1, 127) << id;
            EXPECT_LE (entry.data2, 127) << id;

            if (id >= 1 && id <= 89)
                EXPECT_TRUE (juce::isPositiveAndNotGreaterThan (slot, 98)) << id;
        }
    });
}
