#include "TestSupport.h"

#include "MappingFileFixtures.h"

class MappingFile : public StoreTest {};

TEST_F (MappingFile, SavedFileHasTheMapLayout)
{
    auto file = tempFile ("start.layra");
    ASSERT_TRUE (store().saveMapping (file).wasOk());

    auto text = file.loadFileAsString();
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>")) << text.substring (0, 80);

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

TEST_F (MappingFile, SaveThenLoadGivesTheSameTree)
{
    auto& s = store();
    s.setMode (modeUsrdefHui);
    findControl (s.getCurrentMap(), 3).setProperty ("value", 50, nullptr);
    const auto before = s.getCurrentMap().createXml()->toString();

    auto file = tempFile ("hui.layra");
    ASSERT_TRUE (s.saveMapping (file).wasOk());

    s.setMode (modeMackie);
    ASSERT_TRUE (s.loadMapping (file).wasOk());
    EXPECT_EQ (s.getMode(), modeUsrdefHui);
    EXPECT_EQ (s.getCurrentMap().createXml()->toString(), before);
    EXPECT_EQ (s.getModes().getNumChildren(), 5);
    EXPECT_EQ (s.getModes().indexOf (s.getCurrentMap()), 4);
}

TEST_F (MappingFile, LoadingAMapReplacesTheMapOfItsModeAndMakesItCurrent)
{
    auto& s = store();
    auto file = tempFile ("logic.layra");
    writeMapFile (file, "logic", { { 1, "note", 2, 40, 127 } });

    s.setMode (modeUsrdefMcp);
    ASSERT_TRUE (s.loadMapping (file).wasOk());

    EXPECT_EQ (s.getMode(), modeLogic);
    EXPECT_EQ (s.getModes()["current"].toString(), "logic");
    EXPECT_EQ (s.getModes().getNumChildren(), 5);
    EXPECT_EQ (s.getModes().getChild (1), s.getCurrentMap());
    // The file's one control, and every other with its default record.
    EXPECT_EQ (s.getCurrentMap().getChildWithName ("controls").getNumChildren(), 89);
    EXPECT_EQ ((int) findControl (s.getCurrentMap(), 1)["value"], 40);
    EXPECT_EQ (findControl (s.getCurrentMap(), 2).toXmlString(), findControl (ControlMap (modeLogic).getTree(), 2).toXmlString());

    // The logic slot table is not touched by a logic file.
    EXPECT_EQ (slotTable (modeLogic)[25].data1, 0);
}

TEST_F (MappingFile, UsrdefMcpFileWritesSlotTableAndRotationPairs)
{
    auto& s = store();
    auto file = tempFile ("mcp.layra");
    writeMapFile (file, "usrdef-mcp", {
        { 65, "cc", 1, 20, 1 },     // relative controller: first byte of pair 0
        { 66, "cc", 3, 30, 5 },     // other controller: second byte of pair 1
        { 67, "note", 1, 30, 9 },   // a note leaves the pair alone
        { 73, "cc", 1, 60, 33 },    // jog wheel on page 0: pair 8
        { 25, "pitch", 16, 7, 100 },
        { 41, "null", 2, 1, 2 },
    });

    ASSERT_TRUE (s.loadMapping (file).wasOk());
    EXPECT_EQ (s.getMode(), modeUsrdefMcp);

    auto& t = slotTable (modeUsrdefMcp);
    EXPECT_EQ (rotationPairs[0], (RotationPair { 1, 127 }));
    EXPECT_EQ (rotationPairs[1], (RotationPair { 64, 5 }));
    EXPECT_EQ (rotationPairs[2], (RotationPair { 64, 127 }));
    EXPECT_EQ (rotationPairs[8], (RotationPair { 33, 127 }));   // the jog wheel's other direction follows it

    EXPECT_EQ (t[71], (SlotRecord { 11, 0xB0, 20, 1 }));
    EXPECT_EQ (t[72], (SlotRecord { 11, 0xB2, 30, 5 }));
    EXPECT_EQ (t[73], (SlotRecord { 9, 0x90, 30, 9 }));
    EXPECT_EQ (t[80], (SlotRecord { 11, 0xB0, 60, 33 }));
    EXPECT_EQ (t[1], (SlotRecord { 14, 0xEF, 7, 100 }));
    EXPECT_EQ (t[81], (SlotRecord { 0, 0x01, 1, 2 })); // "null" has no status nibble

    // A control absent from the file reads with its default record (and its slot with the
    // default one), not with a note of nothing.
    EXPECT_EQ (t[25], storedMcpSlotTable()[25]);
    EXPECT_EQ (t[98], storedMcpSlotTable()[98]);
    EXPECT_NE (t[98], (SlotRecord { 9, 0x90, 0, 127 }));

    // The other MCP tables stay as they were.
    EXPECT_EQ (slotTable (modeMackie)[71], (SlotRecord { 11, 0xB0, 16, 64 }));
}

TEST_F (MappingFile, UsrdefMcpFileLoadsTheSameOnEveryJogPage)
{
    // The jog wheel's record goes to its own slots (80, 79) and rotation pair whatever page
    // is shown; controls 86 and 87 to theirs.
    auto file = tempFile ("mcp-pages.layra");
    writeMapFile (file, "usrdef-mcp", { { 73, "cc", 1, 60, 33 }, { 74, "note", 1, 50, 100 }, { 86, "note", 2, 77, 127 } });

    for (int page = 0; page < 3; ++page)
    {
        SCOPED_TRACE (page);
        jogPage = page;
        ASSERT_TRUE (store().loadMapping (file).wasOk());
        auto& t = slotTable (modeUsrdefMcp);
        EXPECT_EQ (t[69], (SlotRecord { 9, 0x91, 77, 127 }));
        EXPECT_EQ (t[70], storedMcpSlotTable()[70]);   // 87, absent from the file: its default
        EXPECT_EQ (t[80], (SlotRecord { 11, 0xB0, 60, 33 }));
        EXPECT_EQ (t[79], (SlotRecord { 9, 0x90, 50, 100 }));
        EXPECT_EQ (rotationPairs[8], (RotationPair { 33, 127 }));
        rotationPairs[8] = { 64, 127 };
    }

    jogPage = 0;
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

    ASSERT_TRUE (store().loadMapping (file).wasOk());
    auto& t = slotTable (modeUsrdefMcp);
    EXPECT_EQ (t[47], (SlotRecord { 9, 0x90, 7, 127 }));
    EXPECT_EQ (t[48], (SlotRecord { 9, 0x90, 100, 127 }));
    EXPECT_EQ (t[67], (SlotRecord { 9, 0x91, 96, 127 }));
    EXPECT_EQ (t[68], (SlotRecord { 9, 0x90, 97, 127 }));
    EXPECT_EQ (t[69], (SlotRecord { 9, 0x90, 98, 127 }));
    EXPECT_EQ (t[70], (SlotRecord { 9, 0x90, 99, 127 }));

    // Every other slot as the defaults build it.
    const auto stored = storedMcpSlotTable();
    for (int slot = 1; slot <= 98; ++slot)
        if (slot != 47 && slot != 67 && slot != 33)
            EXPECT_EQ (t[(size_t) slot], stored[(size_t) slot]) << slot;
}

TEST_F (MappingFile, RefusedFilesChangeNothing)
{
    auto& s = store();
    s.setMode (modeLogic);
    const auto before = s.getModes().createXml()->toString();
    const auto slotsBefore = slotTable (modeUsrdefMcp);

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
        auto result = s.loadMapping (file);
        EXPECT_TRUE (result.failed()) << c.name;
        EXPECT_EQ (result.getErrorMessage(), "Could not load mapping data") << c.name;
    }

    auto missing = s.loadMapping (tempFile ("does-not-exist.layra"));
    EXPECT_EQ (missing.getErrorMessage(), "Could not load mapping data");

    EXPECT_EQ (s.getMode(), modeLogic);
    EXPECT_EQ (s.getModes().createXml()->toString(), before);
    EXPECT_EQ (slotTable (modeUsrdefMcp), slotsBefore);
}

TEST_F (MappingFile, AMapWithoutModeIsLoadedAsTheMackieMap)
{
    auto& s = store();
    s.setMode (modeUsrdefHui);
    auto file = tempFile ("nomode.layra");
    file.replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<map name=\"Mine\" protocol=\"0\"><controls>"
                          "<control id=\"1\" kind=\"button\" type=\"note\" chan=\"1\" value=\"5\" value1=\"0\" value2=\"0\" velo=\"127\"/>"
                          "</controls></map>");

    ASSERT_TRUE (s.loadMapping (file).wasOk());
    EXPECT_EQ (s.getMode(), modeMackie);
    EXPECT_EQ (s.getModes().getChild (0), s.getCurrentMap());
    EXPECT_EQ ((int) findControl (s.getCurrentMap(), 1)["value"], 5);

    // It stays reachable as the mackie map.
    s.setMode (modeLogic);
    s.setMode (modeMackie);
    EXPECT_EQ ((int) findControl (s.getCurrentMap(), 1)["value"], 5);
}

TEST_F (MappingFile, SaveFailures)
{
    auto& s = store();

    // A folder that cannot be created: the parent is a plain file.
    auto blocker = tempFile ("blocker");
    blocker.replaceWithText ("x");
    auto result = s.saveMapping (blocker.getChildFile ("map.layra"));
    EXPECT_EQ (result.getErrorMessage(), "Failed to write mapping file");

    // Writing over a folder fails and leaves the folder as it was.
    auto folder = tempFile ("folder.layra");
    folder.createDirectory();
    folder.getChildFile ("keep").replaceWithText ("keep");
    EXPECT_EQ (s.saveMapping (folder).getErrorMessage(), "Failed to write mapping file");
    EXPECT_TRUE (folder.getChildFile ("keep").existsAsFile());

    // No current map.
    s.setMode (42);
    EXPECT_EQ (s.saveMapping (tempFile ("none.layra")).getErrorMessage(), "Could not save current mapping to disk");
    EXPECT_FALSE (tempFile ("none.layra").exists());
}

TEST_F (MappingFile, SavingOverAnExistingFileReplacesItWhole)
{
    auto file = tempFile ("over.layra");
    file.replaceWithText (juce::String::repeatedString ("old content ", 5000));
    ASSERT_TRUE (store().saveMapping (file).wasOk());
    EXPECT_FALSE (file.loadFileAsString().contains ("old content"));
    EXPECT_NE (juce::XmlDocument::parse (file), nullptr);
}

TEST_F (MappingFile, HostileFilesLoadWithoutReadingPastAnyTable)
{
    // Everything read back from the loaded map stays inside its tables.
    forEachHostileMapOnEveryPage ([this]
    {
        auto& s = store();

        for (int id = -2; id <= 92; ++id)
        {
            auto mode = s.getMode();
            auto kind = controlKind (id);
            auto c = findControl (s.getCurrentMap(), id);
            const int value = c["value"];

            const auto index = functionIndex (mode, kind, value);
            EXPECT_GE (index, 0);
            EXPECT_LT (index, juce::jmax (1, functionCount (mode, kind)));
            (void) functionName (mode, kind, index);
            (void) valueLabel (mode, kind, value, slotType (mode, id));

            const auto pair = huiPairIndexOrDefault (kind, c["value1"], c["value2"]);
            int tableSize = 0;
            if (huiPairTable (kind, tableSize) != nullptr)
                EXPECT_TRUE (juce::isPositiveAndBelow (pair, tableSize)) << pair;

            EXPECT_EQ (noteName (value).isEmpty(), ! juce::isPositiveAndBelow (value, 128));

            const auto slotData = slotValue (id);
            EXPECT_TRUE (juce::isPositiveAndBelow (slotData, 256)) << slotData;

            if (id >= 1 && id <= 89)
                EXPECT_TRUE (juce::isPositiveAndNotGreaterThan (hardwareSlot (id), 98)) << id;
        }
    });
}
