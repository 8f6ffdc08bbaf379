// Editing without a window: what the four fields offer for every kind in every mode, the
// edits of every field family with the records the unit gets, the jog pages, the selectors,
// the R reset; the session's own state; two sessions side by side.

#include "SessionFixture.h"
#include "MappingFileFixtures.h"

#include "app/LayraCli.h"

using Records = std::vector<Expected::Record>;

namespace
{
    // Every map of a session with what the unit gets for each, for before/after checks.
    struct Everything
    {
        MapSet maps;
        std::vector<std::vector<juce::uint8>> bytes;

        explicit Everything (const EditingSession& s) : maps (s.getMaps())
        {
            for (int m = 0; m < numControlModes; ++m)
                bytes.push_back (bytesOf (MappingTransfer::build (maps[m]).toBytes()));
        }

        bool operator== (const Everything& o) const { return maps == o.maps && bytes == o.bytes; }
    };
}

class SessionFields : public SessionTest {};

TEST_F (SessionFields, SelectingFillsWithoutWriting)
{
    const Everything before (session());
    const auto kept = session().getKeptStamp();
    select (9);

    EXPECT_EQ (session().getSelectedId(), 9);
    EXPECT_EQ (text (Field::message), "8 ) G#(-1)  SOLO.1");
    EXPECT_TRUE (Everything (session()) == before);
    EXPECT_EQ (session().getKeptStamp(), kept);

    select (77);
    EXPECT_EQ (session().getSelectedId(), 77);
    EXPECT_FALSE (session().isJogSelected());
}

TEST_F (SessionFields, PageKeysAndJogDirections)
{
    enterMode (modeUsrdefMcp);

    select (75);
    EXPECT_EQ (session().getJogPage(), 1);
    EXPECT_TRUE (session().isPageKeyLit());
    EXPECT_TRUE (session().isJogSelected());
    EXPECT_EQ (session().getSelectedId(), 86);
    EXPECT_EQ (session().jogButtonId (1), 87);

    select (75);
    EXPECT_EQ (session().getJogPage(), 0);
    EXPECT_EQ (session().getSelectedId(), 73);

    select (75);
    select (76);
    EXPECT_EQ (session().getJogPage(), 2);
    EXPECT_EQ (session().jogButtonId (0), 88);
    EXPECT_EQ (session().jogButtonId (1), 89);

    // The right jog button selects direction 1 on the same page.
    select (89);
    EXPECT_EQ (session().getJogDirection(), 1);
    EXPECT_EQ (session().getSelectedId(), 89);
    EXPECT_EQ (session().getJogPage(), 2);

    // Page keys select the jog button of the current direction.
    select (76);
    EXPECT_EQ (session().getJogPage(), 0);
    EXPECT_EQ (session().getSelectedId(), 74);

    // Any other control lets the page key go.
    select (3);
    EXPECT_FALSE (session().isPageKeyLit());
    EXPECT_FALSE (session().isJogSelected());
}

TEST_F (SessionFields, FixedModesRebindNothingButTheJogValues)
{
    select (75);
    EXPECT_EQ (session().getJogPage(), 1);
    EXPECT_EQ (session().jogButtonId (0), 73);                 // mackie: the buttons keep 73/74
    EXPECT_EQ (session().jogCaption (0), noteName (98));       // and show data 1 of slot 69
    EXPECT_EQ (session().jogCaption (1), noteName (99));
    EXPECT_EQ (record (73).value, 60);                         // which the record does not take
    EXPECT_EQ (record (74).value, 60);
    EXPECT_FALSE (field (Field::message).enabled);
    EXPECT_EQ (field (Field::message).selected, 98);
}

TEST_F (SessionFields, JogEditsAreMirroredOnPageZeroOnly)
{
    enterMode (modeUsrdefMcp);
    select (73);

    EXPECT_EQ (choose (Field::channel, 4), fieldBit (Field::message));
    EXPECT_EQ (record (73).chan, 5);
    EXPECT_EQ (record (74).chan, 5);
    EXPECT_EQ (session().transfer().record (80)[1], 0xB4);
    EXPECT_EQ (session().transfer().record (79)[1], 0xB4);

    // A message choice refills the type too: a key set to or from note 0 changes what it
    // shows.
    EXPECT_EQ (choose (Field::message, 30), fieldBit (Field::rotation) | fieldBit (Field::channel) | fieldBit (Field::type));
    EXPECT_EQ (record (73).value, 30);
    EXPECT_EQ (record (74).value, 30);
    EXPECT_EQ (record (74).velo, 127); // second byte of the jog's rotation pair
    EXPECT_EQ (session().jogCaption (0), "CC30"); // both show their records
    EXPECT_EQ (session().jogCaption (1), "CC30");

    EXPECT_EQ (choose (Field::rotation, 0), 0u);
    EXPECT_EQ (record (73).velo, 64);
    EXPECT_EQ (record (74).velo, 64);

    EXPECT_EQ (choose (Field::type, 0), fieldBit (Field::message) | fieldBit (Field::rotation));
    EXPECT_EQ (record (73).type, typeNote);
    EXPECT_EQ (record (74).type, typeNote);

    // Page 1: the jog buttons edit 86/87 and nothing is mirrored.
    select (75);
    ASSERT_EQ (session().getSelectedId(), 86);
    choose (Field::channel, 2);
    EXPECT_EQ (record (86).chan, 3);
    EXPECT_EQ (record (87).chan, 1);
    EXPECT_EQ (session().transfer().record (69)[1] & 15, 2);
    EXPECT_EQ (session().transfer().record (70)[1] & 15, 0);
    EXPECT_EQ (record (73).chan, 5);
}

TEST_F (SessionFields, RotationFieldFollowsTypeAndController)
{
    enterMode (modeUsrdefMcp);
    select (65);
    auto rotation = field (Field::rotation);
    EXPECT_TRUE (rotation.shown);
    EXPECT_TRUE (rotation.enabled);
    EXPECT_EQ (rotation.selected, 0);
    ASSERT_EQ (rotation.items.size(), 2u);
    EXPECT_EQ (rotation.items[0].text, "1) Incremental");
    EXPECT_EQ (rotation.items[1].text, "2) Numerical");

    choose (Field::type, 0); // note
    EXPECT_FALSE (field (Field::rotation).shown);
    EXPECT_EQ (field (Field::message).items[16].text, "16)  E(0)  MUTE.1");

    choose (Field::type, 1); // back to a controller
    EXPECT_TRUE (field (Field::rotation).shown);

    choose (Field::message, 30);
    EXPECT_EQ (record (65).value, 30);
    EXPECT_EQ (record (65).velo, 127);
    EXPECT_EQ (mcpSlotOf (map(), 65), (SlotRecord { 11, 0xB0, 30, 127 }));
    EXPECT_EQ (field (Field::rotation).selected, 1);
    EXPECT_EQ (caption (65), "CC30");

    // Choosing "Incremental" for controller 30 writes the pair's second byte, in this map.
    choose (Field::rotation, 0);
    EXPECT_EQ (map().rotation[0], (RotationPair { 64, 64 }));
    choose (Field::message, 16);
    EXPECT_EQ (record (65).velo, 64);

    // The rotation remembered belongs to each map: the other maps keep theirs.
    for (int mode = 0; mode < numControlModes; ++mode)
        if (mode != modeUsrdefMcp)
            EXPECT_EQ (session().getMaps()[mode].rotation[0], (RotationPair { 64, 127 })) << mode;
}

TEST_F (SessionFields, FaderTouchOffersNull)
{
    enterMode (modeUsrdefMcp);
    select (45);
    ASSERT_EQ (field (Field::type).items.size(), 4u);
    EXPECT_EQ (field (Field::type).items[3].text, "4) null");

    choose (Field::type, 3);
    EXPECT_EQ (mcpSlotOf (map(), 45).type, 0);
    EXPECT_EQ (session().transfer().record (85)[0], 0);
    EXPECT_EQ (record (45).type, typeNull);
    EXPECT_EQ (caption (45), "");
    // The field says what the unit gets: no status nibble, "null" (it used to show "Note").
    EXPECT_EQ (field (Field::type).selected, 3);
    EXPECT_EQ (text (Field::type), "4) null");

    select (40);
    EXPECT_EQ (field (Field::type).items.size(), 3u);
}

TEST_F (SessionFields, FixedModesShowButDoNotEdit)
{
    for (auto mode : { modeMackie, modeLogic, modeProTools })
    {
        enterMode (mode);
        select (25);
        SCOPED_TRACE (modeKey (mode).toStdString());

        for (auto f : { Field::type, Field::channel, Field::message })
            EXPECT_FALSE (field (f).enabled);

        if (mode == modeProTools)
        {
            EXPECT_EQ (field (Field::type).selected, -1);
            EXPECT_EQ (field (Field::channel).selected, -1);
        }
        else
        {
            EXPECT_EQ (text (Field::type), "1) Note");
            EXPECT_EQ (text (Field::channel), "1");
        }
    }
}

TEST_F (SessionFields, FieldCaptions)
{
    const char* const expected[numControlModes][3] = {
        { "Msg Type", "Channel", "Message" },
        { "Msg Type", "Channel", "Function" },
        { "Value1", "Value2", "Function" },
        { "Msg Type", "Channel", "Message" },
        { "Value1", "Value2", "Function" },
    };

    for (int m = 0; m < numControlModes; ++m)
    {
        EXPECT_EQ (fieldCaption (Field::type, m), expected[m][0]) << m;
        EXPECT_EQ (fieldCaption (Field::channel, m), expected[m][1]) << m;
        EXPECT_EQ (fieldCaption (Field::message, m), expected[m][2]) << m;
        EXPECT_EQ (fieldCaption (Field::rotation, m), "Rotation Pattern") << m;
    }
}

TEST_F (SessionFields, ProToolsFieldsNameTheCaptionsFunction)
{
    enterMode (modeProTools);
    select (1);
    EXPECT_EQ (text (Field::message), "REC.1");
    EXPECT_EQ (caption (1), "REC.1");

    select (65);
    EXPECT_EQ (text (Field::message), "Pan.1");

    // The nameless row 18 keeps its place in the list.
    select (49);
    const auto message = field (Field::message);
    EXPECT_EQ (message.items.size(), 101u);
    EXPECT_EQ (message.selected, 0);
    EXPECT_EQ (message.items[1].text, "REC.1");
}

TEST_F (SessionFields, ProtocolAndModeChoices)
{
    enterMode (modeUsrdefMcp);
    session().chooseProtocol (1);
    EXPECT_EQ (session().getMode(), modeUsrdefHui);
    EXPECT_EQ (session().getProtocol(), 1);

    session().chooseMode (0);
    EXPECT_EQ (session().getMode(), modeMackie);

    // User Define comes back with the protocol chosen last.
    session().chooseMode (3);
    EXPECT_EQ (session().getMode(), modeUsrdefHui);
    session().chooseMode (-1);
    EXPECT_EQ (session().getMode(), modeUsrdefHui);
}

TEST_F (SessionFields, ModeChangeKeepsTheSelection)
{
    select (65);
    EXPECT_EQ (text (Field::message), "16) Pan.1");

    enterMode (modeProTools);
    EXPECT_EQ (session().getSelectedId(), 65);
    EXPECT_EQ (text (Field::message), "Pan.1");
    EXPECT_EQ (field (Field::message).items.size(), 8u);
}

TEST_F (SessionFields, UsrdefHuiPairsFollowTheFields)
{
    enterMode (modeUsrdefHui);
    select (1);
    EXPECT_EQ (text (Field::message), "88) REC1");
    EXPECT_EQ (field (Field::type).selected, 0);
    EXPECT_EQ (text (Field::channel), "7) 0x47");

    // Picking a function sets zone and port and refills the two byte fields.
    EXPECT_EQ (choose (Field::message, 21), fieldBit (Field::type) | fieldBit (Field::channel)); // Rewind: zone 14, port 1
    EXPECT_EQ (record (1).value1, 14);
    EXPECT_EQ (record (1).value2, 65);
    EXPECT_EQ (record (1).value, 21);
    EXPECT_EQ (session().transfer().record (25), (TransferRecord { 0x0B, 0xB0, 0x0F, 14, 0x2F, 65 })); // HUI position 24
    EXPECT_EQ (field (Field::type).selected, 14);
    EXPECT_EQ (field (Field::channel).selected, 1);
    EXPECT_EQ (caption (1), "Rewind");

    // Changing the zone looks the pair up again.
    choose (Field::type, 13); // zone 13 with port 1: pair 20, "Right"
    EXPECT_EQ (record (1).value1, 13);
    EXPECT_EQ (record (1).value, 20);
    EXPECT_EQ (text (Field::message), "20) Right");

    // Zone 13 has no port 6: the unit gets the pair as chosen; the record's pair number
    // stands at 0, inside its range (it used to hold -1, which a saved file then carried
    // and its reading brought back to 0).
    choose (Field::channel, 6);
    EXPECT_EQ (record (1).value2, 0x46);
    EXPECT_EQ (record (1).value, 0);
    EXPECT_EQ (session().transfer().record (25), (TransferRecord { 0x0B, 0xB0, 0x0F, 13, 0x2F, 0x46 }));
    EXPECT_EQ (field (Field::message).selected, 0);
}

// A port byte that names no port of the control's zone (no 0x40 bit) is no function of
// the control: the map reads it as its default, which the fields show and the unit gets.
TEST_F (SessionFields, UsrdefHuiPortOutsideTheListReadsAsTheDefault)
{
    enterMode (modeUsrdefHui);
    select (2);
    const auto standard = text (Field::channel);
    ASSERT_NE (standard, "");

    auto controls = defaultHuiFileControls();
    controls[1].value2 = 0x30;
    auto file = tempFile ("port.layra");
    writeMapFile (file, "usrdef-hui", controls);
    loadFile (file);
    ASSERT_EQ (session().getMode(), modeUsrdefHui);
    select (2);
    EXPECT_EQ (record (2), defaultMap (modeUsrdefHui)[2]);
    EXPECT_EQ (text (Field::channel), standard);
}

TEST_F (SessionFields, UsrdefHuiFaderAndKnobChoices)
{
    enterMode (modeUsrdefHui);
    select (85);
    choose (Field::type, 1);
    EXPECT_EQ (record (85).value1, 64);
    EXPECT_EQ (record (85).value2, 8);
    EXPECT_EQ (session().transfer().record (98), (TransferRecord { 0x0B, 0xB0, 0x48, 0x40, 0, 0 })); // now V-pot 8
    EXPECT_EQ (record (85).value, 17);
    EXPECT_EQ (field (Field::message).selected, 17);

    select (66);
    choose (Field::channel, 5);
    EXPECT_EQ (record (66).value2, 5);
    EXPECT_EQ (record (66).value, 5);
    EXPECT_EQ (caption (66), "PAN.6");
}

TEST_F (SessionFields, ChoicesWithoutASelectionOrAnItemDoNothing)
{
    enterMode (modeUsrdefMcp);
    const Everything before (session());
    const auto kept = session().getKeptStamp();

    for (auto f : allFields)
        EXPECT_EQ (choose (f, 1), 0u);

    select (3);
    for (auto f : { Field::type, Field::channel, Field::message })
        EXPECT_EQ (choose (f, -1), 0u);

    EXPECT_TRUE (Everything (session()) == before);
    EXPECT_EQ (session().getKeptStamp(), kept);
    EXPECT_EQ (session().getHistory().getNumSteps (modeUsrdefMcp), 0);
    EXPECT_TRUE (field (Field::type).items.size() == 3u);
}

TEST_F (SessionFields, ResetRestoresTheModesDefaults)
{
    enterMode (modeUsrdefMcp);
    select (65);
    choose (Field::message, 40);
    choose (Field::channel, 9);
    select (3);
    choose (Field::type, 2);
    ASSERT_EQ (mcpSlotOf (map(), 3).type, 14);

    session().reset();

    EXPECT_EQ (record (3).type, typeNote);
    EXPECT_EQ (record (65).value, 16);
    EXPECT_EQ (record (65).chan, 1);
    EXPECT_EQ (mcpSlotOf (map(), 3), (SlotRecord { 9, 0x90, 2, 127 }));
    EXPECT_EQ (mcpSlotOf (map(), 65), (SlotRecord { 11, 0xB0, 16, 64 }));
    EXPECT_EQ (session().getSelectedId(), 3);
    EXPECT_EQ (text (Field::type), "1) Note");
    EXPECT_EQ (caption (65), "CC16");
    EXPECT_EQ (map(), defaultMap (modeUsrdefMcp));
    EXPECT_TRUE (wire() == golden (modeUsrdefMcp, Expected::defaultRecords (modeUsrdefMcp)));
}

TEST_F (SessionFields, TheExtenderViewDropsWhatItDoesNotShow)
{
    select (3);
    session().setView (true);
    EXPECT_EQ (session().getSelectedId(), 3);         // the strips are on both units
    EXPECT_EQ (session().getView().deviceModel(), 161);
    EXPECT_EQ (session().transfer().header[4], 161 & 0x7F);

    session().setView (false);
    select (55);
    session().setView (true);
    EXPECT_EQ (session().getSelectedId(), -1);        // the control section is not
    EXPECT_FALSE (session().isShown (73));
    EXPECT_TRUE (session().isShown (84));

    session().setView (false);
    select (74);
    session().setView (true);
    EXPECT_EQ (session().getSelectedId(), -1);
    session().setView (false);
    EXPECT_EQ (session().getView().deviceModel(), 156);
    EXPECT_EQ (session().transfer().header[4], 156 & 0x7F);
}

//==============================================================================
namespace
{
    struct FieldRow
    {
        ControlMode mode;
        int id;
        int typeItems, typeSelected;
        int channelItems, channelSelected;
        int messageItems, messageSelected;
        const char* messageText;
        bool rotationShown;
    };

    // What the four fields hold for representative controls of every kind in every mode.
    const FieldRow fieldRows[] = {
        { modeMackie, 1, 3, 0, 16, 0, 128, 0, "0 )  C(-1)  REC.1", false },
        { modeMackie, 41, 4, 0, 16, 0, 128, 104, "104) G#(7)  Touch.1", false },
        { modeMackie, 65, 3, 1, 16, 0, 128, 16, "16) Pan.1", false },
        { modeMackie, 73, 3, 1, 16, 0, 128, 60, "60) --", false },
        { modeMackie, 77, 3, 2, 16, 0, 128, 0, "0 ) ---", false },
        { modeMackie, 85, 3, 2, 16, 8, 128, 0, "0 ) ---", false },
        { modeLogic, 52, 3, 0, 16, 0, 128, 84, "84)  C(6)  Marker", false },
        { modeLogic, 66, 3, 1, 16, 0, 128, 17, "17) Pan.2", false },
        { modeProTools, 1, 30, -1, 8, -1, 101, 1, "REC.1", false },
        { modeProTools, 65, 1, -1, 8, -1, 8, 0, "Pan.1", false },
        { modeProTools, 73, 1, -1, 2, -1, 1, 0, "Tape Tspt?", false },
        { modeProTools, 77, 2, -1, 9, -1, 16, 0, "Vol.1", false },
        { modeProTools, 85, 2, -1, 9, -1, 2, 0, "Vol.M?", false },
        { modeUsrdefMcp, 9, 3, 0, 16, 0, 128, 8, "8 ) G#(-1)  SOLO.1", false },
        { modeUsrdefMcp, 65, 3, 1, 16, 0, 128, 16, "16) Pan.1", true },
        { modeUsrdefMcp, 74, 3, 1, 16, 0, 128, 60, "60) --", true },
        { modeUsrdefMcp, 84, 3, 2, 16, 7, 128, 0, "0 ) ---", false },
        { modeUsrdefHui, 1, 30, 0, 8, 7, 101, 88, "88) REC1", false },
        { modeUsrdefHui, 49, 30, 14, 8, 1, 101, 21, "21) Rewind", false },
        { modeUsrdefHui, 65, 1, 0, 8, 0, 8, 0, "0) PAN.1", false },
        { modeUsrdefHui, 74, 1, 0, 2, 1, 2, 1, "1) Tape Fwd", false },
        { modeUsrdefHui, 77, 2, 0, 9, 0, 18, 0, "0) VOL.1", false },
        { modeUsrdefHui, 85, 2, 0, 9, 8, 18, 8, "8) VOL.M", false },
    };
}

TEST_F (SessionFields, FieldContentsForEveryKindInEveryMode)
{
    for (auto& row : fieldRows)
    {
        restart();
        enterMode (row.mode);
        select (row.id);

        SCOPED_TRACE (modeKey (row.mode).toStdString() + " control " + std::to_string (row.id));
        const bool user = isUserMode (row.mode);
        const auto type = field (Field::type), channel = field (Field::channel), message = field (Field::message);

        EXPECT_EQ ((int) type.items.size(), row.typeItems);
        EXPECT_EQ (type.selected, row.typeSelected);
        EXPECT_EQ ((int) channel.items.size(), row.channelItems);
        EXPECT_EQ (channel.selected, row.channelSelected);
        EXPECT_EQ ((int) message.items.size(), row.messageItems);
        EXPECT_EQ (message.selected, row.messageSelected);
        EXPECT_EQ (text (Field::message), row.messageText);
        EXPECT_EQ (field (Field::rotation).shown, row.rotationShown);

        // Shown fixed: the HUI jog wheel (its record is fixed), and the type and channel of
        // a key set to note 0 ("nothing", always sent as a note on channel 1; its type used
        // to stay open).
        const bool fixedHuiJog = row.mode == modeUsrdefHui && (row.id == 73 || row.id == 74);
        const bool noteZeroKey = isMcpMode (row.mode) && row.id >= 1 && row.id <= 64 && record (row.id).value == 0;

        EXPECT_EQ (type.enabled, user && ! fixedHuiJog && ! noteZeroKey);
        EXPECT_EQ (channel.enabled, user && ! fixedHuiJog && ! noteZeroKey);
        EXPECT_EQ (message.enabled, user && ! fixedHuiJog);

        // Each item carries the value its text names, and a choice writes that value.
        if (row.mode == modeProTools)
            EXPECT_EQ (message.items[(size_t) row.messageSelected].value, record (row.id).value);

        for (int i : { 0, row.messageItems - 1 })
            EXPECT_EQ (fieldItemValue (Field::message, session().subject(), i), message.items[(size_t) i].value);
    }
}

TEST_F (SessionFields, ByteFieldTexts)
{
    enterMode (modeUsrdefHui);
    const std::tuple<int, Field, int, const char*> rows[] = {
        { 1, Field::type, 0, " 0) 0x00" },     { 1, Field::type, 29, "29) 0x1D" },   { 1, Field::channel, 0, "0) 0x40" },
        { 65, Field::type, 0, " 0) 0x40" },    { 65, Field::channel, 7, " 7) 0x07" },
        { 73, Field::type, 0, " 0) 0x0D" },    { 73, Field::channel, 1, " 1) 0x40" },
        { 78, Field::type, 1, " 1) 0x40" },    { 78, Field::channel, 8, " 8) 0x08" },
    };

    for (auto& [id, f, item, expected] : rows)
    {
        select (id);
        EXPECT_EQ (field (f).items[(size_t) item].text, expected) << id;
    }
}

//==============================================================================
// The session's own state: the mode and the map it shows, the protocol that follows the
// mode, the port and the view's device model; its maps are values no one else holds.
class SessionState : public MapTest {};

TEST_F (SessionState, SetModeMovesTheCurrentMap)
{
    session().setMode (modeLogic);
    EXPECT_EQ (session().getMode(), modeLogic);
    EXPECT_EQ (&session().currentMap(), &session().getMaps()[modeLogic]);
    EXPECT_EQ (session().keptContents().mode, modeLogic);
    EXPECT_EQ (MapFile::modesXml (session().getMaps(), session().getMode())->getStringAttribute ("current"), "logic");
    EXPECT_EQ (session().transfer().header[6], 2);    // the unit is told Logic Pro
}

TEST_F (SessionState, ProtocolIsAlwaysDerivedFromTheMode)
{
    session().setMode (modeUsrdefHui);
    EXPECT_EQ (session().getProtocol(), 1);
    EXPECT_EQ (map().protocol(), 1);
    EXPECT_EQ (session().getView().lastUserProtocol, 1);

    // A fixed mode leaves the last user-defined protocol alone.
    session().setMode (modeProTools);
    EXPECT_EQ (session().getView().lastUserProtocol, 1);
    EXPECT_EQ (session().getProtocol(), 1);
    session().setMode (modeMackie);
    EXPECT_EQ (session().getView().lastUserProtocol, 1);
    EXPECT_EQ (session().getProtocol(), 0);

    session().setMode (modeUsrdefMcp);
    EXPECT_EQ (session().getProtocol(), 0);
    EXPECT_EQ (session().getView().lastUserProtocol, 0);
    EXPECT_EQ (session().transfer().header[5], 0);
}

TEST_F (SessionState, ACopyOfAMapIsNoPartOfTheSession)
{
    // What once was a live view of the store is a value now: editing a copy changes
    // nothing the session shows, saves or sends; the session's own edits do.
    const auto bytes = bytesOf (session().transfer().toBytes());
    session().setMode (modeUsrdefMcp);
    Map copy = map();
    copy[7].value = 99;
    EXPECT_EQ (control (7).value, 6);
    EXPECT_EQ (map(), defaultMap (modeUsrdefMcp));

    session().select (7);
    session().choose (Field::message, 99);
    EXPECT_EQ (control (7).value, 99);
    EXPECT_TRUE (map().sameAs (copy));
    session().setMode (modeMackie);
    EXPECT_TRUE (bytesOf (session().transfer().toBytes()) == bytes);
}

TEST_F (SessionState, PortAndDeviceModel)
{
    EXPECT_EQ (session().getPort(), "");
    EXPECT_TRUE (session().getMarks().sendMarked);   // no port: nothing was sent
    session().setPort ("Zantor M+ MIDI 1");
    EXPECT_EQ (session().getPort(), "Zantor M+ MIDI 1");
    EXPECT_EQ (session().getView().port, "Zantor M+ MIDI 1");

    EXPECT_EQ (session().getView().deviceModel(), 156);
    session().setView (true);
    EXPECT_EQ (session().getView().deviceModel(), 161);
    EXPECT_EQ (session().transfer().header[3], 161 >> 7);
    EXPECT_EQ (session().transfer().header[4], 161 & 0x7F);
    EXPECT_EQ (session().keptContents().extender, true);
}

//==============================================================================
// Two sessions side by side share nothing: the editor's session and the value a layra-cli
// command makes of the same file give the unit the same bytes, and an edit in one is no
// edit of the other.
class TwoSessions : public SessionTest {};

TEST_F (TwoSessions, AnEditorsSessionAndACliCommandOfTheSameFile)
{
    auto controls = defaultMcpFileControls();
    controls[64] = { 65, "cc", 2, 30, 127 };     // knob 1: CC 30 on channel 2, numerical
    controls[85] = { 86, "note", 1, 50, 127 };   // page 1 left: note 50
    controls[8] = { 9, "note", 1, 0, 127 };      // solo 1: "nothing"
    auto file = tempFile ("shared.layra");
    writeMapFile (file, "usrdef-mcp", controls);

    // The editor's session (this test's), on jog page 2 and the extender view, and a
    // second one as a command would make it.
    select (76);
    session().setView (true);
    loadFile (file);
    EditingSession other;
    MapFile::LoadReport report;
    ASSERT_TRUE (other.load (file, report).wasOk()) << report.reason;

    // The command's value: what layra-cli export writes for the file.
    const auto exportOf = [this, &file] (const juce::String& view)
    {
        const auto out = tempFile ("export-" + view + ".syx");
        juce::MemoryOutputStream o, e;
        EXPECT_EQ (runLayraCli ({ "export", file.getFullPathName(), "--view", view, "-o", out.getFullPathName() }, o, e), 0) << e.toString();
        juce::MemoryBlock data;
        out.loadFileAsData (data);
        return bytesOf (data);
    };

    const auto cliExtender = exportOf ("x+");
    const auto cliMain = exportOf ("m+");
    const auto editorBytes = bytesOf (session().transfer().toBytes());
    const auto otherBytes = bytesOf (other.transfer().toBytes());

    EXPECT_TRUE (editorBytes == cliExtender) << firstDifference (editorBytes, cliExtender);
    EXPECT_TRUE (otherBytes == cliMain) << firstDifference (otherBytes, cliMain);
    EXPECT_TRUE (sent() == cliExtender);                                   // and what the unit gets

    // The golden records of the file.
    auto records = Expected::defaultRecords (modeUsrdefMcp);
    put (records, 71, { 0x0B, 0xB1, 30, 127, 0, 0 });
    put (records, 69, { 0x09, 0x90, 50, 0x7F, 0, 0 });
    put (records, 17, { 0x09, 0x90, 0, 0x7F, 0, 0 });
    EXPECT_TRUE (cliMain == golden (modeUsrdefMcp, records)) << firstDifference (cliMain, golden (modeUsrdefMcp, records));

    // An edit in the editor's session is not one of the other session or of the file.
    session().setView (false);
    select (66);
    choose (Field::message, 40);
    EXPECT_FALSE (bytesOf (session().transfer().toBytes()) == cliMain);
    EXPECT_TRUE (bytesOf (other.transfer().toBytes()) == cliMain);
    EXPECT_TRUE (exportOf ("m+") == cliMain);
    EXPECT_EQ (other.currentMap()[66].value, 17);
    EXPECT_EQ (other.getHistory().getNumSteps (modeUsrdefMcp), 1);       // its load only
    EXPECT_EQ (other.getJogPage(), 0);                                    // nor its view
    EXPECT_FALSE (other.isExtenderView());

    // The same edit in the other session gives the same bytes again.
    other.select (66);
    other.choose (Field::message, 40);
    EXPECT_TRUE (bytesOf (other.transfer().toBytes()) == bytesOf (session().transfer().toBytes()));
    EXPECT_EQ (other.currentMap(), map());

    // Undo in one leaves the other as it is.
    ASSERT_TRUE (session().undo());
    EXPECT_TRUE (bytesOf (session().transfer().toBytes()) == cliMain);
    EXPECT_EQ (other.currentMap()[66].value, 40);
}
