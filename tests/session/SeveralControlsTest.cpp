// Editing several controls at once through the editing session: the selection (Ctrl+click,
// Shift+click, Ctrl+A, what a view shows), a field of several controls, Fill Series, copy
// and paste. Each edit is checked by the bytes the unit receives after it and by its undo
// back to the bytes before, in both User Define modes.

#include "SessionFixture.h"
#include "session/ControlOrder.h"

using Records = std::vector<Expected::Record>;

namespace
{
    std::vector<int> named (const juce::String& selection)
    {
        juce::String error;
        auto ids = ControlNames::parse (selection, error);
        EXPECT_TRUE (error.isEmpty()) << error;
        return ids;
    }

    Expected::Record mcpNote (int channel, int note) { return { 0x09, (juce::uint8) (0x90 + channel - 1), (juce::uint8) note, 0x7F, 0, 0 }; }
    Expected::Record huiKey (int zone, int port) { return { 0x0B, 0xB0, 0x0F, (juce::uint8) zone, 0x2F, (juce::uint8) port }; }

    // Slots of the strip controls: mute n at 8 + n, record n at 24 + n, fader n at 89 + n,
    // knob n at 70 + n.
    int muteSlot (int strip)   { return 8 + strip; }
    int faderSlot (int strip)  { return 89 + strip; }
    int knobSlot (int strip)   { return 70 + strip; }
}

//==============================================================================
class SessionSelection : public SessionTest {};

TEST_F (SessionSelection, CtrlClickShiftClickAndCtrlAGoInReadingOrder)
{
    enterMode (modeUsrdefMcp);

    // Ctrl+click three mutes, in any order: the selection is in reading order.
    session().toggleSelected (19);
    session().toggleSelected (17);
    session().toggleSelected (18);
    EXPECT_EQ (session().getSelection(), (std::vector<int> { 17, 18, 19 }));
    EXPECT_EQ (session().getSelectedId(), -1);
    EXPECT_EQ (session().getAnchor(), 18);

    // Ctrl+click a selected one takes it out; down to one, it is the selected control.
    session().toggleSelected (18);
    EXPECT_EQ (session().getSelection(), (std::vector<int> { 17, 19 }));
    session().toggleSelected (19);
    EXPECT_EQ (session().getSelectedId(), 17);
    EXPECT_FALSE (session().hasSeveral());

    // Shift+click: from the anchor to the control clicked, strip by strip, top to bottom.
    select (17);
    session().selectRange (66);
    EXPECT_EQ (session().getSelection(), (std::vector<int> { 17, 9, 1, 77, 41, 66 }));
    session().selectRange (25);   // backwards from the same anchor
    EXPECT_EQ (session().getSelection(), (std::vector<int> { 25, 17 }));

    // A plain click selects one control again.
    select (20);
    EXPECT_EQ (session().getSelection(), (std::vector<int> { 20 }));

    // Ctrl+A: every control the view offers: not the page keys (a click turns the page),
    // not the lock key, the jog wheel's directions of the page shown.
    session().selectAll();
    auto all = session().getSelection();
    EXPECT_EQ (all.size(), (size_t) (89 - 2 - 1 - 4));
    EXPECT_EQ (all.front(), 65);
    EXPECT_EQ (all.back(), 74);

    // The extender view shows the strips alone.
    session().setView (true);
    all = session().getSelection();
    EXPECT_EQ (all.size(), (size_t) 64);
    session().selectAll();
    EXPECT_EQ (session().getSelection().size(), (size_t) 64);
    session().setView (false);

    // Turning the page with a Ctrl+click on its key keeps the selection, less the jog
    // directions of the page left.
    session().setSelection ({ 17, 73, 74 });
    session().toggleSelected (75);
    EXPECT_EQ (session().getJogPage(), 1);
    EXPECT_EQ (session().getSelectedId(), 17);
    session().toggleSelected (86);
    session().toggleSelected (87);
    EXPECT_EQ (session().getSelection(), (std::vector<int> { 17, 86, 87 }));
    session().toggleSelected (75);
    EXPECT_EQ (session().getJogPage(), 0);
    EXPECT_EQ (session().getSelection(), (std::vector<int> { 17 }));
}

TEST_F (SessionSelection, LearnSelectsTheTouchedControlAlone)
{
    session().setSelection (named ("mutes"));
    ASSERT_EQ (session().getSelection().size(), (size_t) 8);

    session().startLearning();
    const juce::uint8 soloOne[] = { 0x90, 0x08, 0x7F };
    const auto outcome = session().learn (soloOne, 3);
    EXPECT_TRUE (outcome.selected);
    EXPECT_EQ (session().getSelection(), (std::vector<int> { 9 }));
}

TEST_F (SessionSelection, TheLanguageNamesGroupsAndRefusesWhatItDoesNotKnow)
{
    struct Row { const char* text; std::vector<int> ids; };
    const Row rows[] = {
        { "17", { 17 } },
        { "77-79", { 77, 78, 79 } },
        { "1,3 , 5", { 1, 3, 5 } },
        { "faders", { 77, 78, 79, 80, 81, 82, 83, 84 } },
        { "Strip 2", { 66, 34, 26, 18, 10, 2, 78, 42 } },
        { "strip 1-3 mute", { 17, 18, 19 } },
        { "strip 2 knob push, strip 1 fader", { 77, 34 } },
        { "master", { 52, 51, 50, 49, 85, 53 } },
        { "jog", { 73, 74, 86, 87, 88, 89 } },
        { "play key, 17", { 17, 60 } },
        { "mutes, strip 1 mute", { 17, 18, 19, 20, 21, 22, 23, 24 } },
    };

    for (auto& row : rows)
    {
        juce::String error;
        EXPECT_EQ (ControlNames::parse (row.text, error), ControlOrder::sorted (row.ids)) << row.text;
        EXPECT_TRUE (error.isEmpty()) << row.text << ": " << error;
    }

    EXPECT_EQ (named ("all").size(), (size_t) 89);

    const std::pair<const char*, const char*> refused[] = {
        { "90", "id 90 is outside 1..89" },
        { "84-77", "runs backwards" },
        { "strip 9", "strip 9 is outside 1..8" },
        { "strip 1 wheel", "a strip has no 'wheel'" },
        { "knob", "unknown control 'knob'" },
        { "mutes,,faders", "an empty item" },
        { "", "names no control" },
        { "1-2-3", "neither an id nor a range" },
    };

    for (auto& [text, why] : refused)
    {
        juce::String error;
        EXPECT_TRUE (ControlNames::parse (text, error).empty()) << text;
        EXPECT_TRUE (error.contains (why)) << text << ": " << error;
    }
}

//==============================================================================
// A field of several controls shows what they share, or "(several)"; a choice goes to every
// control whose own field offers it, as one step of the history.
class SessionSeveralFields : public SessionTest
{
protected:
    juce::String shown (Field f) const
    {
        const auto c = field (f);
        return juce::isPositiveAndBelow (c.selected, (int) c.items.size()) ? c.items[(size_t) c.selected].text : juce::String();
    }
};

TEST_F (SessionSeveralFields, ThreeMutesTakeOneChannelInUserDefineMcp)
{
    enterMode (modeUsrdefMcp);
    const auto before = sent();

    for (const int id : { 17, 18, 19 })
        session().toggleSelected (id);

    // Their notes differ, their type and channel are one.
    EXPECT_EQ (shown (Field::message), "(several)");
    EXPECT_FALSE (field (Field::message).items.back().choice);
    EXPECT_EQ (shown (Field::type), "1) Note");
    EXPECT_EQ (shown (Field::channel), "1");
    EXPECT_TRUE (field (Field::channel).enabled);

    // "(several)" is no choice.
    const auto several = (int) field (Field::message).items.size() - 1;
    EXPECT_EQ (choose (Field::message, several), 0u);
    EXPECT_EQ (session().getHistory().getNumSteps (modeUsrdefMcp), 0);

    choose (Field::channel, 2);                               // channel 3 for all three
    EXPECT_TRUE (session().getEditNote().isEmpty()) << session().getEditNote();
    EXPECT_EQ (shown (Field::channel), "3");
    EXPECT_EQ (session().getHistory().getNumSteps (modeUsrdefMcp), 1);

    auto records = Expected::defaultRecords (modeUsrdefMcp);
    for (const int strip : { 1, 2, 3 })
        put (records, muteSlot (strip), mcpNote (3, 15 + strip));
    expectSent (modeUsrdefMcp, records);

    // One undo takes back all three, and selects them again.
    session().clearSelection();
    ASSERT_TRUE (session().undo());
    EXPECT_EQ (session().getSelection(), (std::vector<int> { 17, 18, 19 }));
    auto now = sent();
    EXPECT_TRUE (now == before) << firstDifference (now, before);
    ASSERT_TRUE (session().redo());
    expectSent (modeUsrdefMcp, records);

    // A message number for all of them: the field now shows it.
    choose (Field::message, 40);
    EXPECT_EQ (shown (Field::message).substring (0, 3), "40)");
    for (const int strip : { 1, 2, 3 })
        put (records, muteSlot (strip), mcpNote (3, 40));
    expectSent (modeUsrdefMcp, records);
}

TEST_F (SessionSeveralFields, AChoiceSomeControlsCannotTakeLeavesThemAndSaysWhy)
{
    enterMode (modeUsrdefMcp);

    // Strip 1's fader touch offers "null"; strip 2's knob does not. The list is the first
    // control's in reading order.
    session().setSelection ({ 66, 41 });
    const auto types = field (Field::type);
    ASSERT_EQ (types.items.size(), (size_t) 5);
    EXPECT_EQ (types.items[3].text, "4) null");
    EXPECT_EQ (types.items[4].text, "(several)");   // a note and a CC

    choose (Field::type, 3);
    EXPECT_EQ (session().getEditNote(), "Left as they are: strip 2 knob: a knob has no Msg Type null");
    EXPECT_EQ (record (41).type, typeNull);
    EXPECT_EQ (record (66).type, typeCC);

    auto records = Expected::defaultRecords (modeUsrdefMcp);
    put (records, 81, { 0x00, 0x00, 104, 0x7F, 0, 0 });
    expectSent (modeUsrdefMcp, records);

    // A key set to note 0 keeps its channel: note 0 is always sent on channel 1.
    select (2);
    choose (Field::message, 0);
    session().setSelection ({ 2, 3 });
    EXPECT_TRUE (field (Field::channel).enabled);
    choose (Field::channel, 4);
    EXPECT_TRUE (session().getEditNote().contains ("strip 2 record: note 0 (\"nothing\") is always sent as a note on channel 1"))
        << session().getEditNote();
    EXPECT_EQ (record (3).chan, 5);
    EXPECT_EQ (record (2).chan, 1);
}

TEST_F (SessionSeveralFields, FourMutesTakeOnePortInUserDefineHui)
{
    enterMode (modeUsrdefHui);
    const auto before = sent();
    session().setSelection (named ("strip 1-4 mute"));

    // Zones 0..3, one port: mute (2).
    EXPECT_EQ (shown (Field::type), "(several)");
    EXPECT_EQ (shown (Field::channel), "2) 0x42");
    EXPECT_EQ (shown (Field::message), "(several)");

    choose (Field::channel, 0);                               // port 0: the strip's fader touch
    EXPECT_EQ (shown (Field::channel), "0) 0x40");

    auto records = Expected::defaultRecords (modeUsrdefHui);
    for (int strip = 1; strip <= 4; ++strip)
        put (records, muteSlot (strip), huiKey (strip - 1, 0x40));
    expectSent (modeUsrdefHui, records);

    // A function picked by its name: each control's own list has it at its own place.
    session().setSelection ({ 17, 66 });
    const auto functions = field (Field::message);
    int rec = -1;
    for (size_t i = 0; i < functions.items.size(); ++i)
        if (functions.items[i].text.endsWith (") REC1"))
            rec = (int) i;
    ASSERT_GE (rec, 0);
    choose (Field::message, rec);
    EXPECT_TRUE (session().getEditNote().contains ("strip 2 knob: a knob has no Function REC1")) << session().getEditNote();
    put (records, muteSlot (1), huiKey (0, 0x47));
    expectSent (modeUsrdefHui, records);

    ASSERT_TRUE (session().undo());
    ASSERT_TRUE (session().undo());
    auto now = sent();
    EXPECT_TRUE (now == before) << firstDifference (now, before);
}

TEST_F (SessionSeveralFields, TheFixedModesShowTheSelectionWithFieldsDisabled)
{
    for (const auto mode : { modeMackie, modeLogic, modeProTools })
    {
        enterMode (mode);
        session().setSelection (named ("mutes"));
        const auto before = sent();

        for (const auto f : allFields)
        {
            EXPECT_FALSE (field (f).enabled) << modeKey (mode);
            EXPECT_EQ (choose (f, 1), 0u);
        }

        auto fill = session().fillSeries ({ nibbleCC, true, false, 1, 1, 1, 0 });
        EXPECT_TRUE (fill.wasRefused());
        EXPECT_TRUE (session().paste (session().copySelection(), 1).wasRefused());
        EXPECT_TRUE (sent() == before);
        EXPECT_EQ (session().getHistory().getNumSteps (mode), 0);
    }
}

//==============================================================================
class SessionFillSeries : public SessionTest {};

TEST_F (SessionFillSeries, FadersToControllersOneToEightAndPitchBendOnEightChannels)
{
    enterMode (modeUsrdefMcp);
    const auto before = sent();
    session().setSelection (named ("faders"));

    BulkEdit::FillPlan plan;
    plan.type = nibbleCC;
    plan.number = true;
    plan.numberStart = 1;
    plan.numberStep = 1;
    plan.channel = true;
    plan.channelStart = 1;
    plan.channelStep = 0;

    // The preview says what each will send, and changes nothing.
    const auto preview = session().previewSeries (plan);
    ASSERT_EQ (preview.preview.size(), 8);
    EXPECT_EQ (preview.preview[0], "strip 1 fader: CC 1, channel 1, value 0");
    EXPECT_EQ (preview.preview[7], "strip 8 fader: CC 8, channel 1, value 0");
    EXPECT_TRUE (sent() == before);

    EXPECT_FALSE (session().fillSeries (plan).wasRefused());
    auto records = Expected::defaultRecords (modeUsrdefMcp);
    for (int strip = 1; strip <= 8; ++strip)
        put (records, faderSlot (strip), { 0x0B, 0xB0, (juce::uint8) strip, 0, 0, 0 });
    expectSent (modeUsrdefMcp, records);

    // Pitch bend on channels 8 down to 1: one more step.
    plan = {};
    plan.type = nibblePitch;
    plan.channel = true;
    plan.channelStart = 8;
    plan.channelStep = -1;
    EXPECT_FALSE (session().fillSeries (plan).wasRefused());
    for (int strip = 1; strip <= 8; ++strip)
        put (records, faderSlot (strip), { 0x0E, (juce::uint8) (0xE0 + 8 - strip), (juce::uint8) strip, 0, 0, 0 });
    expectSent (modeUsrdefMcp, records);

    // Two undos: the defaults' bytes.
    ASSERT_TRUE (session().undo());
    ASSERT_TRUE (session().undo());
    const auto now = sent();
    EXPECT_TRUE (now == before) << firstDifference (now, before);
}

TEST_F (SessionFillSeries, ANumberPastWhatTheUnitTakesRefusesTheWholeFill)
{
    enterMode (modeUsrdefMcp);
    session().setSelection (named ("mutes"));
    const auto before = sent();

    struct Row { int numberStart, numberStep, channelStart, channelStep; const char* refusal; };
    const Row rows[] = {
        { 121, 1, 1, 0, "strip 8 mute: message 128 is past 127" },
        { 3, -1, 1, 0, "strip 5 mute: message -1 is below 0" },
        { 0, 1, 10, 1, "strip 8 mute: channel 17 is past 16" },
        { 0, 1, 0, 1, "strip 1 mute: channel 0 is below 1" },
    };

    for (auto& row : rows)
    {
        SCOPED_TRACE (row.refusal);
        const auto r = session().fillSeries ({ -1, true, true, row.numberStart, row.numberStep, row.channelStart, row.channelStep });
        ASSERT_TRUE (r.wasRefused());
        EXPECT_EQ (r.refused[0], row.refusal);
        EXPECT_TRUE (r.preview.joinIntoString ("\n").contains ("refused"));
        EXPECT_TRUE (session().getEditNote().startsWith ("Nothing was changed: " + juce::String (row.refusal)));
        EXPECT_TRUE (sent() == before);
        EXPECT_EQ (session().getHistory().getNumSteps (modeUsrdefMcp), 0);
    }

    // Within the range: mutes to notes 16..23 on channel 2.
    EXPECT_FALSE (session().fillSeries ({ -1, true, true, 16, 1, 2, 0 }).wasRefused());
    auto records = Expected::defaultRecords (modeUsrdefMcp);
    for (int strip = 1; strip <= 8; ++strip)
        put (records, muteSlot (strip), mcpNote (2, 15 + strip));
    expectSent (modeUsrdefMcp, records);
}

TEST_F (SessionFillSeries, HuiZonesAndPortsCountTheirListsItems)
{
    enterMode (modeUsrdefHui);
    const auto before = sent();

    // Records 1..8 onto zones 7..0, port 3 (solo).
    session().setSelection (named ("records"));
    EXPECT_FALSE (session().fillSeries ({ -1, true, true, 7, -1, 3, 0 }).wasRefused()) << session().getEditNote();
    auto records = Expected::defaultRecords (modeUsrdefHui);
    for (int strip = 1; strip <= 8; ++strip)
        put (records, 24 + strip, huiKey (8 - strip, 0x43));
    expectSent (modeUsrdefHui, records);

    // Knobs onto V-pots 7..0 (their Value2); an item past the list is refused.
    session().setSelection (named ("knobs"));
    auto refused = session().fillSeries ({ -1, false, true, 0, 0, 1, 1 });
    ASSERT_TRUE (refused.wasRefused());
    EXPECT_EQ (refused.refused[0], "strip 8 knob: Value2 item 8 is past its list (0..7)");

    EXPECT_FALSE (session().fillSeries ({ -1, false, true, 0, 0, 7, -1 }).wasRefused());
    for (int strip = 1; strip <= 8; ++strip)
        put (records, knobSlot (strip), { 0x0B, 0xB0, (juce::uint8) (0x40 + 8 - strip), 0x40, 0, 0 });
    expectSent (modeUsrdefHui, records);

    ASSERT_TRUE (session().undo());
    ASSERT_TRUE (session().undo());
    const auto now = sent();
    EXPECT_TRUE (now == before) << firstDifference (now, before);
}

//==============================================================================
class SessionCopyPaste : public SessionTest {};

TEST_F (SessionCopyPaste, StripOneOntoStripsTwoToEightWithAStep)
{
    enterMode (modeUsrdefMcp);
    const auto before = sent();

    // Strip 1: mute note 40 on channel 2, knob CC 30.
    select (17);
    choose (Field::channel, 1);
    choose (Field::message, 40);
    select (65);
    choose (Field::message, 30);

    session().setSelection (named ("strip 1"));
    const auto text = session().copySelection();
    EXPECT_TRUE (text.startsWith ("<layra-controls mode=\"usrdef-mcp\">")) << text;
    EXPECT_TRUE (text.contains ("<control place=\"strip 1 mute\" id=\"17\" kind=\"button\" type=\"note\" chan=\"2\" value=\"40\" value1=\"8\" value2=\"8\" velo=\"127\"/>"))
        << text;

    session().setSelection (named ("strip 2-8"));
    const auto pasted = session().paste (text, 1);
    ASSERT_FALSE (pasted.wasRefused()) << session().getEditNote();
    EXPECT_TRUE (session().getEditNote().isEmpty()) << session().getEditNote();

    auto records = Expected::defaultRecords (modeUsrdefMcp);
    put (records, muteSlot (1), mcpNote (2, 40));
    put (records, knobSlot (1), { 0x0B, 0xB0, 30, 0x7F, 0, 0 });

    for (int strip = 2; strip <= 8; ++strip)
    {
        put (records, muteSlot (strip), mcpNote (2, 40 + strip - 1));
        put (records, knobSlot (strip), { 0x0B, 0xB0, (juce::uint8) (30 + strip - 1), 0x7F, 0, 0 });
        // The other parts of strip 1 with their numbers moved on by one per strip.
        put (records, 24 + strip, mcpNote (1, 0 + strip - 1));                 // record
        put (records, 16 + strip, mcpNote (1, 8 + strip - 1));                 // solo
        put (records, strip, mcpNote (1, 24 + strip - 1));                     // select
        put (records, 57 + strip, mcpNote (1, 32 + strip - 1));                // knob push
        put (records, 80 + strip, mcpNote (1, 104 + strip - 1));               // fader touch
        put (records, faderSlot (strip), { 0x0E, 0xE0, (juce::uint8) (strip - 1), 0, 0, 0 });  // pitch bend, channel 1
    }

    // A record key at note 0 pasted one strip on is note 1: no longer "nothing".
    expectSent (modeUsrdefMcp, records);

    // Four undos (the paste and the three edits of strip 1): the defaults' bytes.
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE (session().undo());
    const auto now = sent();
    EXPECT_TRUE (now == before) << firstDifference (now, before);
}

TEST_F (SessionCopyPaste, StripsRepeatAcrossTheSelectionAndHuiStepsTheZone)
{
    enterMode (modeUsrdefHui);
    const auto before = sent();

    // Strip 1 and 2's mutes pasted onto strips 5..8: 1 -> 5, 2 -> 6, 1 -> 7, 2 -> 8.
    session().setSelection ({ 17, 18 });
    const auto text = session().copySelection();
    session().setSelection (named ("strip 5-8 mute"));
    ASSERT_FALSE (session().paste (text, 0).wasRefused()) << session().getEditNote();

    auto records = Expected::defaultRecords (modeUsrdefHui);
    put (records, muteSlot (5), huiKey (0, 0x42));
    put (records, muteSlot (6), huiKey (1, 0x42));
    put (records, muteSlot (7), huiKey (0, 0x42));
    put (records, muteSlot (8), huiKey (1, 0x42));
    expectSent (modeUsrdefHui, records);

    // With a step: strip 1's mute (zone 0) onto strips 2..8 gives zones 1..7 (the defaults).
    session().setSelection ({ 17 });
    const auto one = session().copySelection();
    session().setSelection (named ("strip 2-8 mute, strip 2 knob"));
    ASSERT_FALSE (session().paste (one, 1).wasRefused());
    EXPECT_EQ (session().getEditNote(), "Left as they are: strip 2 knob: the copy holds mute records, which knobs cannot take");
    auto now = sent();
    EXPECT_TRUE (now == before) << firstDifference (now, before);

    // A step past the zones is refused.
    const auto r = session().paste (one, 5);
    ASSERT_TRUE (r.wasRefused());
    EXPECT_EQ (r.refused[0], "strip 7 mute: zone 30 is past 29");
}

TEST_F (SessionCopyPaste, TextThatIsNoSuchCopyIsRefusedWithAReason)
{
    enterMode (modeUsrdefMcp);
    session().setSelection (named ("strip 1 mute, strip 1 knob"));
    const auto good = session().copySelection();
    session().setSelection (named ("strip 2 mute"));
    const auto before = sent();

    const auto withAttribute = [&] (const juce::String& from, const juce::String& to) { return good.replace (from, to); };

    const std::pair<juce::String, const char*> rows[] = {
        { "hello", "not a copy of controls (not XML" },
        { "", "not a copy of controls" },
        { "<map mode=\"usrdef-mcp\"/>", "the text's root element is <map>" },
        { "<!DOCTYPE x [<!ENTITY a \"b\">]><layra-controls mode=\"usrdef-mcp\"/>", "not a copy of controls" },
        { "<layra-controls mode=\"usrdef-mcp\"/>", "the copy holds no control" },
        { "<layra-controls mode=\"pro-tools\"><control place=\"strip 1 mute\" id=\"17\"/></layra-controls>", "the copy holds HUI controls; this map is MCP" },
        { "<layra-controls mode=\"nonsense\"/>", "no known mode" },
        { withAttribute ("place=\"strip 1 mute\"", "place=\"strip 2 mute\""), "control 17 is not at its place (strip 1 mute)" },
        { withAttribute ("chan=\"1\" value=\"16\"", "chan=\"99\" value=\"16\""), "chan 99 outside 1..16" },
        { withAttribute ("value=\"16\"", "value=\"16\" colour=\"red\""), "unknown attribute 'colour'" },
        { withAttribute ("id=\"65\"", "id=\"17\""), "not at its place" },
        { good + good.fromFirstOccurrenceOf (">", false, false), "not a copy of controls" },
        { withAttribute ("</layra-controls>", "<control place=\"strip 1 mute\" id=\"17\"/></layra-controls>"), "control 17 is copied twice" },
        { withAttribute ("<layra-controls", "<layra-controls extra=\"1\""), "unknown attribute 'extra'" },
        { withAttribute ("</layra-controls>", "text</layra-controls>"), "text between the controls" },
        { juce::String::repeatedString ("x", BulkEdit::maxCopyBytes + 1), "larger than any copy of controls" },
    };

    for (auto& [text, why] : rows)
    {
        SCOPED_TRACE (why);
        const auto r = session().paste (text, 0);
        ASSERT_TRUE (r.wasRefused());
        EXPECT_TRUE (r.refused.joinIntoString ("\n").contains (why)) << r.refused.joinIntoString ("\n");
        EXPECT_TRUE (session().getEditNote().startsWith ("Nothing was changed: ")) << session().getEditNote();
    }

    EXPECT_TRUE (sent() == before);
    EXPECT_EQ (session().getHistory().getNumSteps (modeUsrdefMcp), 0);

    // The copy itself pastes.
    EXPECT_FALSE (session().paste (good, 0).wasRefused()) << session().getEditNote();
}
