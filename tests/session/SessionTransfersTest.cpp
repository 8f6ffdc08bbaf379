// What the unit receives and what a save writes after edits made through the editing
// session: golden transfers of maps edited in the fields and in files, the jog pages that
// are only looked at, undo and redo of every field family, and learn.

#include "SessionFixture.h"
#include "session/EditHistory.h"

using Records = std::vector<Expected::Record>;

//==============================================================================
// The jog wheel's pages are only looked at: a click on a page key changes no stored value,
// no saved byte and no transfer byte, and leaves nothing to undo. A saved map loaded back
// sends what it sent before (the defaults included). The fields say what the unit gets.
class SessionJogPages : public SessionTest {};

TEST_F (SessionJogPages, VisitingEachPageChangesNoSavedOrSentByte)
{
    for (int mode = modeMackie; mode <= modeUsrdefHui; ++mode)
    {
        SCOPED_TRACE (modeKey (mode).toStdString());
        enterMode (mode);

        const auto file = saved ("before.layra");
        const auto bytes = sent();
        EXPECT_TRUE (bytes == golden (mode, Expected::defaultRecords (mode))) << firstDifference (bytes, golden (mode, Expected::defaultRecords (mode)));
        ASSERT_TRUE (wire() == bytes); // what is written is what the unit gets

        for (const int key : { 75, 76 })
        {
            // While the page is shown, and after going back to page 0.
            for (const int visit : { 1, 2 })
            {
                select (key);
                EXPECT_EQ (session().getJogPage(), visit == 1 ? key - 74 : 0);
                EXPECT_EQ (saved ("visit.layra"), file) << "page key " << key << ", click " << visit;
                const auto now = wire();
                EXPECT_TRUE (now == bytes) << "page key " << key << ", click " << visit << ": " << firstDifference (now, bytes);
            }
        }

        // Nothing to take back.
        EXPECT_FALSE (session().undo());
    }
}

TEST_F (SessionJogPages, PageButtonsShowThePageWithoutWritingIt)
{
    // Mackie: the buttons keep 73/74 and stand for the page's notes.
    select (75);
    ASSERT_EQ (session().getJogPage(), 1);
    EXPECT_EQ (session().jogCaption (0), noteName (98));
    EXPECT_EQ (session().jogCaption (1), noteName (99));
    EXPECT_EQ (record (73).value, 60);
    EXPECT_EQ (record (74).value, 60);
    EXPECT_EQ (field (Field::message).selected, 98);

    // User Define (MCP): the buttons edit 86/87, whose records keep their values; an edit
    // then writes the record and the slot together.
    enterMode (modeUsrdefMcp);
    ASSERT_EQ (session().getJogPage(), 1);
    select (86);
    ASSERT_EQ (session().getSelectedId(), 86);
    EXPECT_EQ (session().subject().unit[2], 98);
    EXPECT_EQ (field (Field::message).selected, 98);
    EXPECT_EQ (record (86).value, Expected::mcpDefault (86).value);
    EXPECT_EQ (record (87).value, Expected::mcpDefault (87).value);

    choose (Field::message, 50);
    EXPECT_EQ (record (86).value, 50);
    EXPECT_EQ (session().transfer().record (69)[2], 50);
    EXPECT_TRUE (session().undo());
    EXPECT_EQ (record (86).value, Expected::mcpDefault (86).value);
    EXPECT_EQ (session().transfer().record (69)[2], 98);
}

TEST_F (SessionJogPages, SaveThenLoadSendsWhatTheMapSentBefore)
{
    // Default User Define (MCP): the file holds the page keys' and page directions'
    // records, not the notes their slots carry; loaded back they get the default slots.
    enterMode (modeUsrdefMcp);
    const auto defaults = golden (modeUsrdefMcp, Expected::defaultRecords (modeUsrdefMcp));
    ASSERT_TRUE (sent() == defaults);

    const auto file = savedFile ("defaults.layra");
    session().reset();
    load (file);
    ASSERT_EQ (session().getMode(), modeUsrdefMcp);
    auto now = sent();
    EXPECT_TRUE (now == defaults) << firstDifference (now, defaults);

    // Loaded on another page, the same.
    select (76);
    ASSERT_EQ (session().getJogPage(), 2);
    load (file);
    now = sent();
    EXPECT_TRUE (now == defaults) << firstDifference (now, defaults);
    select (76);

    // An edited map: the page directions and the jog wheel edited in the fields, a page
    // key edited in a file; saved, reset, loaded: the unit gets the edits again.
    select (75);
    select (86);
    choose (Field::message, 50);                              // control 86: note 50
    select (87);
    choose (Field::message, Expected::mcpDefault (87).value); // control 87: the note its record
                                                              // holds by default, now really sent
    select (75);
    select (73);
    choose (Field::message, 30);                              // jog wheel: CC 30, both directions

    const auto edited = savedFile ("edited.layra");
    // The file says which note control 87 sends; unedited maps never carry the attribute.
    EXPECT_TRUE (edited.loadFileAsString().contains ("sent-value=\"20\""));
    EXPECT_FALSE (file.loadFileAsString().contains ("sent-value"));
    {
        auto xml = juce::parseXML (edited);
        ASSERT_NE (xml, nullptr);
        auto* key = xml->getChildByName ("controls")->getChildByAttribute ("id", "75");
        ASSERT_NE (key, nullptr);
        key->setAttribute ("value", 7);
        ASSERT_TRUE (xml->writeTo (edited));
    }

    auto records = Expected::defaultRecords (modeUsrdefMcp);
    put (records, 47, { 0x09, 0x90, 7, 0x7F, 0, 0 });
    put (records, 69, { 0x09, 0x90, 50, 0x7F, 0, 0 });
    put (records, 70, { 0x09, 0x90, (juce::uint8) Expected::mcpDefault (87).value, 0x7F, 0, 0 });
    put (records, 79, { 0x0B, 0xB0, 30, 0x7F, 0, 0 });
    put (records, 80, { 0x0B, 0xB0, 30, 0x7F, 0, 0 });

    session().reset();
    select (75);                                              // loaded while page 1 is shown
    load (edited);
    expectSent (modeUsrdefMcp, records);
}

TEST_F (SessionJogPages, ANoteZeroKeyShowsTheChannelItIsSentOn)
{
    enterMode (modeUsrdefMcp);
    select (2);
    choose (Field::channel, 2);                               // channel 3
    ASSERT_TRUE (field (Field::channel).enabled);
    EXPECT_EQ (text (Field::channel), "3");

    choose (Field::message, 0);                               // note 0: "nothing"
    EXPECT_EQ (text (Field::channel), "1");
    EXPECT_FALSE (field (Field::channel).enabled);
    EXPECT_TRUE (field (Field::channel).tooltip.contains ("channel 1"));
    EXPECT_EQ (text (Field::type), "1) Note");                // and its type: a note, fixed
    EXPECT_FALSE (field (Field::type).enabled);
    EXPECT_EQ (record (2).chan, 3);                           // the map keeps what the user chose

    auto records = Expected::defaultRecords (modeUsrdefMcp);
    put (records, 26, { 0x09, 0x90, 0, 0x7F, 0, 0 });
    expectSent (modeUsrdefMcp, records);

    choose (Field::message, 5);
    EXPECT_EQ (text (Field::channel), "3");
    EXPECT_TRUE (field (Field::channel).enabled);
    EXPECT_TRUE (field (Field::type).enabled);
    EXPECT_EQ (field (Field::channel).tooltip, channelFieldTip);
}

TEST_F (SessionJogPages, TheHuiJogShowsTheFixedRecordTheUnitGets)
{
    // A file may hold any jog values; the unit always gets the fixed jog record.
    auto file = tempFile ("hui-jog.layra");
    std::vector<FileControl> controls;
    for (int id = 1; id <= 89; ++id)
    {
        const auto d = Expected::usrdefHuiDefault (id);
        controls.push_back ({ id, "cc", 1, d[0], 127, d[1], d[2] });
    }
    controls[72].value2 = 64;                                 // the left direction says "right"
    controls[73].value1 = 20;
    writeMapFile (file, "usrdef-hui", controls);
    load (file);
    ASSERT_EQ (session().getMode(), modeUsrdefHui);

    for (const int id : { 73, 74 })
    {
        SCOPED_TRACE (id);
        select (id);
        EXPECT_FALSE (field (Field::type).enabled);
        EXPECT_FALSE (field (Field::channel).enabled);
        EXPECT_FALSE (field (Field::message).enabled);
        EXPECT_EQ (text (Field::channel), id == 73 ? " 0) 0x00" : " 1) 0x40");
        EXPECT_EQ (text (Field::message), id == 73 ? "0) Tape Back" : "1) Tape Fwd");
        EXPECT_EQ (caption (id), id == 73 ? "Tape Back" : "Tape Fwd");
    }

    // The map holds the fixed jog records too (the file's numbers are reported as findings).
    EXPECT_EQ (record (73), defaultMap (modeUsrdefHui)[73]);
    EXPECT_EQ (record (74), defaultMap (modeUsrdefHui)[74]);
    expectSent (modeUsrdefHui, Expected::defaultRecords (modeUsrdefHui));
}

TEST_F (SessionJogPages, DefaultHuiTransportKeysAreCaptionedWithTheirFunctions)
{
    enterMode (modeUsrdefHui);
    const std::pair<int, const char*> keys[] = { { 57, "8>>" }, { 58, "Rewind" }, { 59, "FastFwd" }, { 60, "Play" },
                                                 { 61, "Stop" }, { 62, "Record" }, { 63, "Loop" }, { 64, "Scrub" } };

    for (auto& [id, expected] : keys)
        EXPECT_EQ (caption (id), expected) << id;

    // A key given a function of its own shows that function.
    select (60);
    choose (Field::message, 55);
    EXPECT_EQ (caption (60), "Stop");
}

//==============================================================================
// Golden transfers of maps that were edited: in the fields (usrdef-hui), in a file
// (pro-tools), and a usrdef-mcp file loaded while the jog wheel is on page 2. The expected
// records are written from the unit's record rules, not by the program's encoder.
class SessionEditedTransfer : public SessionTest {};

TEST_F (SessionEditedTransfer, UsrdefHuiEditedInTheFields)
{
    enterMode (modeUsrdefHui);

    select (3);   choose (Field::message, 45);  // button: pair 45, zone 4 port 3
    select (66);  choose (Field::message, 6);   // knob 2: pair (64, 6)
    select (78);  choose (Field::message, 12);  // fader 2: pair 12 = (64, 3), a V-pot
    select (79);  choose (Field::message, 5);   // fader 3: pair 5 = (32, 5)

    // The jog page keys bring the page directions onto the jog wheel; each direction
    // drives its own hardware slot, as in every other mode (86: slot 69, 87: slot 70; they
    // used to drive each other's).
    select (75);
    ASSERT_EQ (session().getJogPage(), 1);
    select (86);  choose (Field::message, 45);
    select (87);  choose (Field::message, 20);  // pair 20: zone 13 port 1, 87's file default

    auto records = Expected::defaultRecords (4);
    put (records, 27, { 0x0B, 0xB0, 0x0F, 4, 0x2F, 0x43 });
    put (records, 72, { 0x0B, 0xB0, 0x46, 0x40, 0, 0 });
    put (records, 91, { 0x0B, 0xB0, 0x43, 0x40, 0, 0 });
    put (records, 92, { 0x0B, 0xB0, 0x05, 0x00, 0x25, 0x00 });
    put (records, 69, { 0x0B, 0xB0, 0x0F, 4, 0x2F, 0x43 });   // control 86's slot
    put (records, 70, { 0x0B, 0xB0, 0x0F, 13, 0x2F, 0x41 });  // control 87's slot
    expectSent (modeUsrdefHui, records);

    // Saved and loaded again, the unit gets the same (a saved edit of a paged direction
    // used to be lost on the way).
    const auto file = savedFile ("hui-edited.layra");
    EXPECT_TRUE (file.loadFileAsString().contains ("sent-value=\"20\""));
    restart();
    loadFile (file);
    expectSent (modeUsrdefHui, records);
}

TEST_F (SessionEditedTransfer, ProToolsMapEditedInAFile)
{
    // Pro Tools cannot be edited in the fields, and a file can carry any values: the map
    // reads as Pro Tools' own records, which the unit gets (a file's numbers used to reach
    // it, while the captions said the defaults), and saves them so.
    enterMode (modeProTools);
    auto file = savedFile ("pt.layra");

    auto xml = juce::XmlDocument::parse (file);
    ASSERT_NE (xml, nullptr);
    auto set = [&] (int id, std::initializer_list<std::pair<const char*, int>> values)
    {
        for (auto* c : xml->getChildByName ("controls")->getChildIterator())
            if (c->getIntAttribute ("id") == id)
                for (auto& v : values)
                    c->setAttribute (v.first, v.second);
    };

    set (3,  { { "value1", 20 }, { "value2", 0x45 } });    // a button: zone and port as they stand
    set (66, { { "value2", 0x13 } });                      // a knob: only the low nibble counts
    set (78, { { "value", 10 }, { "value2", 0x1D } });     // fader row 10 is entry 9 of the list: a V-pot
    set (79, { { "value", 9 }, { "value2", 0x1A } });      // row 9 is entry 8: fader controllers
    set (85, { { "value", 17 }, { "value2", 0x12 } });     // master fader, row 17 is not a fader entry
    ASSERT_TRUE (xml->writeTo (file));

    load (file);
    ASSERT_EQ (session().getMode(), modeProTools);
    for (const int id : { 3, 66, 78, 79, 85 })
        EXPECT_EQ (record (id), defaultMap (modeProTools)[id]) << id;
    const auto again = MapFile::read (savedFile ("again.layra"));
    ASSERT_TRUE (again.map.has_value());
    EXPECT_EQ (*again.map, map());

    // The captions and fields say what the unit gets.
    EXPECT_EQ (caption (3), "REC.3");
    select (3);
    EXPECT_EQ (text (Field::message), "REC.3");

    expectSent (modeProTools, Expected::defaultRecords (2));
}

TEST_F (SessionEditedTransfer, UsrdefMcpFileLoadedOnJogPageTwo)
{
    select (76);
    ASSERT_EQ (session().getJogPage(), 2);

    auto file = tempFile ("page2.layra");
    auto controls = defaultMcpFileControls();
    controls[72] = { 73, "cc", 1, 60, 33 };
    controls[73] = { 74, "note", 1, 50, 100 };
    controls[87] = { 88, "note", 2, 77, 127 };
    controls[88] = { 89, "note", 3, 78, 127 };
    writeMapFile (file, "usrdef-mcp", controls);

    load (file);
    ASSERT_EQ (session().getMode(), modeUsrdefMcp);
    ASSERT_EQ (session().getJogPage(), 2);

    // The page shown changes nothing: the jog wheel's records go to its own slots (80,
    // 79), controls 88 and 89 to theirs, and the unedited page keys and page-1 directions
    // keep their default slots.
    auto records = Expected::defaultRecords (3);
    put (records, 67, { 0x09, 0x91, 77, 0x7F, 0, 0 });
    put (records, 68, { 0x09, 0x92, 78, 0x7F, 0, 0 });
    put (records, 79, { 0x09, 0x90, 50, 100, 0, 0 });
    put (records, 80, { 0x0B, 0xB0, 60, 33, 0, 0 });
    expectSent (modeUsrdefMcp, records);
}

//==============================================================================
// Undo and redo: every field family in every mode that can be edited, the R reset and a
// load as single steps, one history per mode. What the unit receives and what a save
// writes after "edit, edit, undo, undo" is byte for byte what it was before.
class SessionUndo : public SessionTest {};

namespace
{
    struct Edit { int id; Field field; int index; };

    struct FamilyCase
    {
        const char* name;
        ControlMode mode;
        std::vector<Edit> edits;
    };

    std::vector<FamilyCase> families()
    {
        const auto t = Field::type, c = Field::channel, m = Field::message, r = Field::rotation;
        return {
            { "usrdef-mcp: type, channel, number, rotation of a knob", modeUsrdefMcp, { { 66, t, 1 }, { 66, c, 2 }, { 66, m, 20 }, { 66, r, 1 }, { 3, t, 0 }, { 3, m, 60 } } },
            { "usrdef-hui: zone/port pairs of a key, a knob, a fader, the jog wheel", modeUsrdefHui, { { 3, m, 45 }, { 66, m, 6 }, { 78, m, 12 }, { 79, m, 5 }, { 3, m, 44 } } },
        };
    }
}

TEST_F (SessionUndo, EveryFieldFamilyComesBackByteForByte)
{
    for (auto& c : families())
    {
        SCOPED_TRACE (c.name);
        enterMode (c.mode);
        const auto wireBefore = wire();
        const auto fileBefore = saved ("before.layra");
        int steps = 0;

        for (auto& e : c.edits)
        {
            select (e.id);
            const auto f = field (e.field);

            if (! f.enabled || ! f.shown || e.index >= (int) f.items.size() || f.selected == e.index)
                continue;

            choose (e.field, e.index);
            ++steps;
        }

        ASSERT_GT (steps, 0);
        const auto wireEdited = wire();
        ASSERT_FALSE (wireEdited == wireBefore);
        EXPECT_EQ (session().getHistory().getNumSteps (c.mode), steps);

        for (int i = 0; i < steps; ++i)
            session().undo();

        EXPECT_TRUE (wire() == wireBefore) << firstDifference (wire(), wireBefore);
        EXPECT_TRUE (saved ("undone.layra") == fileBefore);
        EXPECT_FALSE (session().getHistory().canUndo (c.mode));

        // Redo brings the edits back, the same bytes again.
        for (int i = 0; i < steps; ++i)
            session().redo();

        EXPECT_TRUE (wire() == wireEdited) << firstDifference (wire(), wireEdited);

        for (int i = 0; i < steps; ++i)
            session().undo();
    }
}

TEST_F (SessionUndo, TheEditedControlIsSelectedAgain)
{
    enterMode (modeUsrdefMcp);
    select (66);
    const auto number = field (Field::message).selected;
    choose (Field::message, number == 20 ? 21 : 20);

    select (67); // another control is selected when the user takes the edit back
    bool reselected = false;
    EXPECT_TRUE (session().undo (&reselected));
    EXPECT_TRUE (reselected);
    EXPECT_EQ (session().getSelectedId(), 66);
    EXPECT_EQ (field (Field::message).selected, number);

    // A step made in the control section is not selected again in the extender view.
    select (55);
    choose (Field::channel, 3);
    select (66);
    session().setView (true);
    EXPECT_TRUE (session().undo (&reselected));
    EXPECT_FALSE (reselected);
    EXPECT_EQ (session().getSelectedId(), 66);
    session().setView (false);
}

TEST_F (SessionUndo, ResetAndLoadAreOneStepEach)
{
    enterMode (modeUsrdefMcp);
    const auto wireDefault = wire();

    select (66); choose (Field::message, 20);
    select (67); choose (Field::message, 21);
    const auto wireEdited = wire();
    const auto file = savedFile ("edited.layra");

    session().reset();                  // one step, however many controls it changes
    EXPECT_TRUE (wire() == wireDefault);
    session().undo();
    EXPECT_TRUE (wire() == wireEdited) << firstDifference (wire(), wireEdited);

    session().reset();
    const auto wireBeforeLoad = wire();
    load (file);                       // a load is one step too
    const auto wireLoaded = wire();
    ASSERT_FALSE (wireLoaded == wireBeforeLoad);
    session().undo();
    EXPECT_TRUE (wire() == wireBeforeLoad) << firstDifference (wire(), wireBeforeLoad);
    session().redo();
    EXPECT_TRUE (wire() == wireLoaded) << firstDifference (wire(), wireLoaded);
    session().undo();
    session().undo();                   // the R before it
    EXPECT_TRUE (wire() == wireEdited) << firstDifference (wire(), wireEdited);

    // In a mode whose fields cannot be edited a load is a step all the same (it changes the
    // map's name; the unit gets Pro Tools' own records either way).
    enterMode (modeProTools);
    const auto proTools = map();
    const auto other = savedFile ("pt.layra");
    other.replaceWithText (other.loadFileAsString().replace ("value1=\"", "value1=\"1").replace ("name=\"", "name=\"Mine "));
    load (other);
    ASSERT_FALSE (map() == proTools);
    EXPECT_TRUE (wire() == golden (modeProTools, Expected::defaultRecords (modeProTools)));
    session().undo();
    EXPECT_EQ (map(), proTools);
    session().redo();
    ASSERT_FALSE (map() == proTools);
    // R keeps the map's name, and a fixed mode's map holds the mode's own records already:
    // the map stays as loaded.
    const auto loaded = map();
    session().reset();
    EXPECT_EQ (map(), loaded);

    // A file that does not load is no step.
    const auto steps = session().getHistory().getNumSteps (modeProTools);
    auto broken = tempFile ("broken.layra");
    broken.replaceWithText ("<map");
    MapFile::LoadReport report;
    EXPECT_TRUE (session().load (broken, report).failed());
    EXPECT_EQ (session().getHistory().getNumSteps (modeProTools), steps);
}

TEST_F (SessionUndo, EachModeKeepsItsOwnHistory)
{
    enterMode (modeUsrdefMcp);
    const auto mcpBefore = wire();
    select (66); choose (Field::message, 20);
    const auto mcpEdited = wire();

    enterMode (modeMackie);
    const auto mackieBefore = wire();
    select (3); choose (Field::channel, 6);
    const auto mackieEdited = wire();

    enterMode (modeUsrdefMcp);          // switching is no step; the edit is still there
    EXPECT_TRUE (wire() == mcpEdited);
    session().undo();
    EXPECT_TRUE (wire() == mcpBefore);
    EXPECT_FALSE (session().undo());     // nothing more in this mode's history
    EXPECT_TRUE (wire() == mcpBefore);

    enterMode (modeMackie);
    EXPECT_TRUE (wire() == mackieEdited);
    session().undo();
    EXPECT_TRUE (wire() == mackieBefore);
}

//==============================================================================
// Learn: a message the unit sends selects its control as a click would; what matches
// nothing is said; a HUI zone waits for its port; the map never changes.
class SessionLearn : public SessionTest
{
protected:
    EditingSession::LearnOutcome touch (const juce::MidiMessage& m)
    {
        EXPECT_TRUE (EditingSession::isLearnable (m));
        return session().learn (m.getRawData(), m.getRawDataSize());
    }

    void SetUp() override
    {
        SessionTest::SetUp();
        session().startLearning();
    }
};

TEST_F (SessionLearn, ATouchedControlIsSelectedAndTheMapStaysAsItWas)
{
    const auto mapBefore = map();
    const auto kept = session().getKeptStamp();

    auto outcome = touch (juce::MidiMessage::noteOn (1, 16, (juce::uint8) 127));   // mute of strip 1
    EXPECT_TRUE (outcome.selected);
    EXPECT_EQ (outcome.note, "");
    EXPECT_EQ (session().getSelectedId(), 17);

    touch (juce::MidiMessage::pitchWheel (2, 8192));                                // fader 2
    EXPECT_EQ (session().getSelectedId(), 78);

    outcome = touch (juce::MidiMessage::controllerEvent (1, 7, 1));
    EXPECT_FALSE (outcome.selected);
    EXPECT_EQ (outcome.note, "Not mapped: CC 7, channel 1, value 1");
    EXPECT_EQ (session().getSelectedId(), 78);                                       // the selection stays

    EXPECT_EQ (map(), mapBefore);
    EXPECT_EQ (session().getKeptStamp(), kept);

    // What a control never sends does not reach learn.
    EXPECT_FALSE (EditingSession::isLearnable (juce::MidiMessage::createSysExMessage ("\x01\x02", 2)));
    EXPECT_FALSE (EditingSession::isLearnable (juce::MidiMessage::midiClock()));
    EXPECT_FALSE (EditingSession::isLearnable (juce::MidiMessage (0xFE)));
    EXPECT_EQ (session().learn (nullptr, 0).note, "");
}

TEST_F (SessionLearn, TheExtenderViewFindsOnlyWhatItShows)
{
    session().setView (true);
    const auto outcome = touch (juce::MidiMessage::noteOn (1, 94, (juce::uint8) 127)); // play: the control section is not shown
    EXPECT_FALSE (outcome.selected);
    EXPECT_EQ (session().getSelectedId(), -1);
    EXPECT_EQ (outcome.note, "Not mapped: Note 94 (A#(6)), channel 1, velocity 127");
    session().setView (false);
}

TEST_F (SessionLearn, FollowsTheMapAsItIsEdited)
{
    enterMode (modeUsrdefMcp);
    touch (juce::MidiMessage::controllerEvent (1, 17, 1));          // knob 2 as it starts
    ASSERT_EQ (session().getSelectedId(), 66);

    choose (Field::message, 40);                                    // knob 2 now sends another controller
    const auto now = text (Field::message);
    select (17);
    touch (juce::MidiMessage::controllerEvent (1, 17, 1));
    EXPECT_NE (session().getSelectedId(), 66) << now;

    // And from the number the field shows, the knob is found again.
    const int cc = now.upToFirstOccurrenceOf (")", false, false).getIntValue();
    touch (juce::MidiMessage::controllerEvent (1, cc, 1));
    EXPECT_EQ (session().getSelectedId(), 66) << now;
}

TEST_F (SessionLearn, TheJogPagesAreFoundAndShown)
{
    // Mackie, page 1 shown: its left direction.
    select (75);
    touch (juce::MidiMessage::noteOn (1, 98, (juce::uint8) 127));
    EXPECT_EQ (session().getJogPage(), 1);
    EXPECT_TRUE (session().isJogSelected());
    EXPECT_EQ (session().getJogDirection(), 0);

    // A direction of page 2 brings its page up, as its page key would.
    touch (juce::MidiMessage::noteOn (1, 97, (juce::uint8) 127));
    EXPECT_EQ (session().getJogPage(), 2);
    EXPECT_TRUE (session().isPageKeyLit());
    EXPECT_EQ (session().getJogDirection(), 1);

    // And the jog wheel itself its page 0.
    touch (juce::MidiMessage::controllerEvent (1, 60, 0x41));
    EXPECT_EQ (session().getJogPage(), 0);
    EXPECT_EQ (session().getJogDirection(), 0);

    // User Define (MCP), page 1 with an edited left half: left stays left.
    enterMode (modeUsrdefMcp);
    select (75);
    ASSERT_EQ (session().getSelectedId(), 86);
    choose (Field::message, 50);
    select (77);
    touch (juce::MidiMessage::noteOn (1, 50, (juce::uint8) 127));
    EXPECT_EQ (session().getSelectedId(), 86);
    touch (juce::MidiMessage::noteOn (1, 99, (juce::uint8) 127));
    EXPECT_EQ (session().getSelectedId(), 87);
}

TEST_F (SessionLearn, HuiZonesWaitForTheirPortsAndDuplicatesAreSaid)
{
    enterMode (modeUsrdefHui);

    const auto zonePort = [this] (int zone, int port)
    {
        // The zone alone says nothing and selects nothing.
        const auto first = touch (juce::MidiMessage::controllerEvent (1, 0x0F, zone));
        EXPECT_FALSE (first.selected);
        EXPECT_EQ (first.note, "");
        return touch (juce::MidiMessage::controllerEvent (1, 0x2F, port));
    };

    // The jog wheel's two directions, left included.
    zonePort (13, 0x00);
    EXPECT_EQ (session().getSelectedId(), 73);
    EXPECT_EQ (session().getJogDirection(), 0);
    const auto right = zonePort (13, 0x40);
    EXPECT_EQ (session().getSelectedId(), 74);
    // Page 2's right direction sends the same by default (its slot, 68, sends zone 13
    // port 0): said, not hidden.
    EXPECT_EQ (right.note, "HUI zone 13, port 0, press: another control sends the same message (jog page 2 right)");

    const auto none = zonePort (20, 0x45);
    EXPECT_EQ (none.note, "Not mapped: HUI zone 20, port 5, press");
    EXPECT_EQ (session().getSelectedId(), 74);

    EXPECT_EQ (touch (juce::MidiMessage::programChange (1, 5)).note, "Not mapped: Program change 5, channel 1");
}

TEST_F (SessionLearn, AMessageOfTwoControlsSelectsTheFirstAndSaysSo)
{
    enterMode (modeUsrdefMcp);
    select (9);                                    // solo 1 now sends mute 1's note
    choose (Field::message, 16);
    select (77);

    const auto outcome = touch (juce::MidiMessage::noteOn (1, 16, (juce::uint8) 127));
    EXPECT_EQ (session().getSelectedId(), 17);
    EXPECT_EQ (outcome.note, "Note 16 (E(0)), channel 1, velocity 127: another control sends the same message (strip 1 solo)");
}
