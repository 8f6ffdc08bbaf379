// A control's button is a view: it shows the caption the editing session gives its control
// (read from the record the unit receives), in its caption label when it has one, and the
// tip the session gives; a click on it is handed to the panel, whose session selects the
// control, and a choice in the panel's fields changes the control's record, what the unit
// receives and the caption the button shows.

#include "editor/EditorTestFixture.h"
#include "MappingFileFixtures.h"

#include "wire/Captions.h"

class MappableButtonTest : public EditorTest
{
protected:
    // The text the button shows: its caption label's, or its own.
    static juce::String shownText (MappableButton& b)
    {
        return b.getCaptionLabel() != nullptr ? b.getCaptionLabel()->getText() : b.getButtonText();
    }

    // The button the panel shows for a control now (the jog buttons for 73/74 on page 0).
    MappableButton& shown (int id)
    {
        auto* b = button (id);
        EXPECT_NE (b, nullptr) << id;
        return b != nullptr ? *b : dummy;
    }

    // Picks the item of a field whose value is `value`, as a user would.
    void chooseValue (MapComboBox& field, int value)
    {
        const int index = field.getValues().indexOf (value);
        ASSERT_GE (index, 0) << "no item of value " << value;
        choose (field, index);
    }

    MappableButton dummy { "" };
};

TEST_F (MappableButtonTest, StartsEmptyWithTheSkyBlueHighlight)
{
    MappableButton b ("pan1");
    EXPECT_EQ (b.getName(), "pan1");
    EXPECT_EQ (b.getId(), 0);
    EXPECT_EQ (b.getKind(), kindButton);
    EXPECT_EQ (b.getCaptionText(), "");
    EXPECT_EQ (b.getTooltip(), "");
    EXPECT_EQ (b.getCaptionLabel(), nullptr);
    EXPECT_EQ (b.findColour (juce::TextButton::buttonOnColourId), juce::Colour (0xff87cefa));
    EXPECT_FALSE (b.getClickingTogglesState());
    EXPECT_FALSE (b.getWantsKeyboardFocus());
}

TEST_F (MappableButtonTest, ACaptionGoesToTheLabelWhenOneIsAttached)
{
    juce::Label label;
    MappableButton b ("");
    b.setCaptionLabel (&label);
    b.showCaption ("G#(-1)");
    EXPECT_EQ (label.getText(), "G#(-1)");
    EXPECT_EQ (b.getButtonText(), "");
    EXPECT_EQ (b.getCaptionText(), "G#(-1)");

    MappableButton plain ("");
    plain.showCaption ("G#(-1)");
    EXPECT_EQ (plain.getButtonText(), "G#(-1)");

    // The tip is asked for the button's control when it is shown.
    plain.setId (17);
    plain.tooltipSource = [] (int id) { return "control " + juce::String (id); };
    EXPECT_EQ (plain.getTooltip(), "control 17");

    // In the panel: a strip key's caption in its label, a control-section key's on itself.
    EXPECT_NE (shown (9).getCaptionLabel(), nullptr);
    EXPECT_EQ (shown (9).getCaptionLabel()->getText(), "G#(-1)");
    EXPECT_EQ (shown (9).getButtonText(), "");
    EXPECT_EQ (shown (49).getCaptionLabel(), nullptr);
    EXPECT_EQ (shown (49).getButtonText(), session().caption (49));
    EXPECT_EQ (shown (17).getTooltip(), session().tooltip (17));
}

TEST_F (MappableButtonTest, CaptionsInTheMcpModes)
{
    struct Case { ControlMode mode; int id; const char* caption; };
    const Case cases[] = {
        { modeMackie, 65, "CC16" },
        { modeMackie, 77, "PB.1" },
        { modeMackie, 85, "PB.9" },
        { modeMackie, 33, "G#(1)" },
        { modeMackie, 1, " C(-1)" },
        { modeMackie, 73, "CC60" },
        { modeLogic, 1, "REC.1" },
        { modeLogic, 52, "Marker" },
        { modeLogic, 50, "Write" },
        { modeLogic, 65, "CC16" },
        { modeUsrdefMcp, 60, "A#(6)" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (modeKey (c.mode) + " id " + juce::String (c.id));
        enterMode (c.mode);
        EXPECT_EQ (shown (c.id).getCaptionText(), c.caption);
        EXPECT_EQ (shownText (shown (c.id)), c.caption);
        EXPECT_EQ (session().caption (c.id), c.caption);
    }
}

TEST_F (MappableButtonTest, CaptionsInTheHuiModes)
{
    struct Case { ControlMode mode; int id; const char* caption; };
    const Case cases[] = {
        { modeProTools, 1, "REC.1" },
        { modeProTools, 49, "" },
        { modeProTools, 50, "?Write" },
        { modeProTools, 65, "Pan.1" },
        { modeProTools, 73, "Tape Tspt?" },
        { modeProTools, 80, "Vol.4" },
        { modeProTools, 85, "Vol.M?" },
        { modeUsrdefHui, 1, "REC1" },
        { modeUsrdefHui, 25, "SEL1" },
        { modeUsrdefHui, 44, "" },
        { modeUsrdefHui, 58, "Rewind" },     // pair 0, captioned with its key's function
        { modeUsrdefHui, 49, "Rewind" },
        { modeUsrdefHui, 66, "PAN.2" },
        { modeUsrdefHui, 74, "Tape Fwd" },
        { modeUsrdefHui, 78, "VOL.2" },
        { modeUsrdefHui, 85, "VOL.M" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (modeKey (c.mode) + " id " + juce::String (c.id));
        enterMode (c.mode);
        EXPECT_EQ (shown (c.id).getCaptionText(), c.caption);
        EXPECT_EQ (shownText (shown (c.id)), c.caption);
        EXPECT_EQ (session().caption (c.id), c.caption);
    }
}

// What a click and the fields change: the click selects the control (nothing written); a
// choice writes its record, what the unit receives for its slot and the caption the button
// shows; a choice no caption shows (the rotation) leaves the caption as it was.
TEST_F (MappableButtonTest, AClickSelectsAndAFieldChoiceChangesTheRecordTheUnitAndTheCaption)
{
    enterMode (modeUsrdefMcp);
    const auto before = session().getMaps();
    click (65);
    EXPECT_EQ (session().getSelectedId(), 65);
    EXPECT_TRUE (shown (65).getToggleState());
    EXPECT_TRUE (session().getMaps() == before);

    const auto unit = [this] { return session().transfer().record (hardwareSlot (65)); };
    chooseValue (panel->messageField, 30);
    EXPECT_EQ (record (65).value, 30);
    EXPECT_EQ (unit()[2], 30);
    EXPECT_EQ (shownText (shown (65)), "CC30");

    const auto velocityBefore = unit()[3];
    choose (panel->rotationField, panel->rotationField.getSelectedItemIndex() == 0 ? 1 : 0);
    EXPECT_NE (unit()[3], velocityBefore);
    EXPECT_EQ (shownText (shown (65)), "CC30");

    chooseValue (panel->typeField, nibbleNote);
    EXPECT_EQ (record (65).type, typeNote);
    EXPECT_EQ (unit()[0], 9);
    EXPECT_EQ (shownText (shown (65)), "F#(1)");   // note 30
    EXPECT_EQ (shown (65).getCaptionText(), session().caption (65));
}

// The caption follows the kind of message the unit gets for a key: a controller, pitch
// bend, a note; a fader set to nothing shows nothing.
TEST_F (MappableButtonTest, TheCaptionFollowsTheMessageTheUnitGets)
{
    enterMode (modeUsrdefMcp);
    click (7);

    struct Step { int nibble; int value; const char* caption; };
    const Step steps[] = {
        { nibbleCC, 7, "CC7" },
        { nibblePitch, -1, "PB.1" },
        { nibbleNote, 60, " C(4)" },
    };

    for (auto& s : steps)
    {
        SCOPED_TRACE (s.caption);
        chooseValue (panel->typeField, s.nibble);
        if (s.value >= 0)
            chooseValue (panel->messageField, s.value);

        EXPECT_EQ (shownText (shown (7)), s.caption);
        EXPECT_EQ (session().transfer().record (hardwareSlot (7))[0], s.nibble);
        EXPECT_EQ (session().caption (7), s.caption);
    }

    // A fader-touch key set to nothing.
    click (42);
    chooseValue (panel->typeField, 0);
    EXPECT_EQ (record (42).type, typeNull);
    EXPECT_EQ (panel->typeField.getText(), "4) null");
    EXPECT_EQ (shownText (shown (42)), "");
}

// User Define (HUI) numbers from a file that no function of the kind has are read as the
// control's default, and said so: the caption says what the unit receives for them.
TEST_F (MappableButtonTest, UsrdefHuiNumbersOutsideTheFunctionsShowWhatTheUnitGets)
{
    auto file = tempFile ("pairs.layra");
    auto controls = defaultHuiFileControls();
    controls[64].value2 = 3;     // knob 1: pair 3
    controls[65].value2 = 9;     // knob 2: no such pair
    controls[72].value1 = 2;     // jog wheel: the unit gets its fixed record
    controls[76].value2 = 99;    // fader 1: no such pair
    writeMapFile (file, "usrdef-hui", controls);
    dialogs->fileToOpen = file;
    click (panel->loadButton);
    ASSERT_EQ (session().getMode(), modeUsrdefHui);
    ASSERT_NE (dialogs->last(), nullptr);
    EXPECT_TRUE (dialogs->last()->message.contains ("control 66: value1 64, value2 9 is no knob function of User Define (HUI)"))
        << dialogs->last()->message;

    EXPECT_EQ (shownText (shown (65)), "PAN.4");
    EXPECT_EQ (shownText (shown (66)), "PAN.2");   // its default pair
    EXPECT_EQ (shownText (shown (73)), "Tape Back");
    EXPECT_EQ (shownText (shown (77)), "VOL.1");   // its default pair
    EXPECT_EQ (session().transfer().record (hardwareSlot (66)), MappingTransfer::build (defaultMap (modeUsrdefHui)).record (hardwareSlot (66)));

    for (int id : { 65, 66, 73, 77 })
        EXPECT_EQ (shown (id).getCaptionText(), session().caption (id)) << id;
}

// Whatever the map, mode, view and jog page, every button shows the caption and the tip
// the session gives the control it stands for.
TEST_F (MappableButtonTest, EveryButtonShowsWhatTheSessionSays)
{
    auto check = [this] (const char* what)
    {
        SCOPED_TRACE (what);
        int compared = 0;

        for (auto* section : { static_cast<juce::Component*> (&panel->mixerSection), static_cast<juce::Component*> (&panel->controlSection) })
        {
            if (! section->isVisible())
                continue;

            for (auto* child : section->getChildren())
            {
                auto* b = dynamic_cast<MappableButton*> (child);
                if (b == nullptr)
                    continue;

                const auto& cs = panel->controlSection;
                const bool jog = b == cs.jogLeft || b == cs.jogRight;
                const auto expected = jog ? session().jogCaption (b == cs.jogLeft ? 0 : 1) : session().caption (b->getId());
                EXPECT_EQ (b->getCaptionText(), expected) << b->getId();
                EXPECT_EQ (shownText (*b), expected) << b->getId();
                EXPECT_EQ (b->getTooltip(), session().tooltip (b->getId())) << b->getId();
                ++compared;
            }
        }

        EXPECT_EQ (compared, session().isExtenderView() ? 64 : 85);
    };

    for (int mode = 0; mode < numControlModes; ++mode)
    {
        enterMode (mode);
        for (int page : { 0, 1, 2 })
        {
            if (page > 0)
                click (74 + page);
            ASSERT_EQ (session().getJogPage(), page);
            check ((modeKey (mode) + " page " + juce::String (page)).toRawUTF8());
            if (page > 0)
                click (74 + page);
        }

        press ('X');
        check ((modeKey (mode) + " x+").toRawUTF8());
        press ('M');
    }

    forEachHostileMapOnEveryPage ([&] (const Map&, int page)
    {
        // Loaded outside the panel: it is shown as the panel shows a load.
        panel->stabilize_controls();
        if (page != session().getJogPage())
            click (page == 0 ? 74 + session().getJogPage() : 74 + page);
        ASSERT_EQ (session().getJogPage(), page);
        check ("hostile");
    });
}
