/*
 * Builds the control and mixer sections on their own, fills them from an editing session through
 * show(), and compares their children with tables written out by hand. A row's position in a table
 * is the child's index, and several tests pick a child by that number, so the order of the
 * children matters throughout. Captions travel from the session's map to a button and on to its
 * label where it has one; the tests therefore change mode, page or map first, call show(), and
 * read the text last. Clicks are sent to points inside a section and collected by a recorder.
 */
#include "TestSupport.h"
#include "PanelTestHelpers.h"
#include "MappingFileFixtures.h"

#include "panels/ControlSection.h"
#include "panels/MixerSection.h"

// The sections show what their editing session says: every caption the session gives a
// control, the jog buttons standing for the page shown.
class Sections : public MapTest {};

namespace
{
    // One expected child of the control section. Name and bounds are compared for every row, the
    // id for buttons, and the text, font height and background for labels. Button rows end after
    // the id, which leaves the remaining fields zero.
    struct ChildRow
    {
        bool isLabel;
        const char* name;
        int x, y, w, h;
        int id;            // buttons: the control id
        const char* text;  // labels: text shown for the default mackie map
        float fontHeight;
        // ARGB with the alpha first: 0x0affffff is white at 10 of 255, and 0x00000000 paints
        // nothing.
        juce::uint32 background;
    };

    // Rows count from 0 as the children do. Rows 22 and 23 are the jog buttons, 25 and 26 the
    // layer keys and 31 the caption of control 58; tests below use these numbers, so a child
    // inserted earlier shifts them too. In a note caption the octave is note / 12 - 1, and a name
    // without a sharp is padded with a space: 112 = 9 * 12 + 4 gives " E(8)".
    const ChildRow controlSectionRows[] = {
        { true, "new label", 29, 194, 28, 15, 0, "(M)", 15, 0x00000000 },
        { true, "new label", -5, 271, 49, 15, 0, "PB.9", 13, 0x0affffff },
        { true, "new label", -5, 392, 49, 15, 0, " E(8)", 13, 0x0affffff },     // 53: note 112
        { true, "new label", 34, 288, 49, 15, 0, " C(6)", 13, 0x0affffff },     // 52: note 84
        { true, "new label", 34, 332, 49, 15, 0, " D(5)", 13, 0x0affffff },     // 51: note 74
        { true, "new label", 34, 377, 49, 15, 0, "D#(5)", 13, 0x0affffff },     // 50: note 75
        { true, "new label", 34, 417, 49, 15, 0, "Lock", 13, 0x00000000 },
        { false, "", 4, 353, 29, 33, 53 },
        { false, "", 42, 258, 33, 34, 52 },
        { false, "", 42, 302, 33, 34, 51 },
        { false, "", 42, 347, 33, 34, 50 },
        { false, "", 46, 392, 26, 26, 49 },
        { false, "", 97, 67, 33, 34, 54 },
        { false, "", 147, 67, 33, 34, 55 },
        { false, "", 97, 113, 33, 34, 56 },
        { false, "", 147, 113, 33, 34, 57 },
        { false, "", 97, 159, 33, 34, 58 },
        { false, "", 147, 159, 33, 34, 59 },
        { false, "", 97, 205, 33, 34, 60 },
        { false, "", 147, 205, 33, 34, 61 },
        { false, "", 97, 250, 33, 34, 62 },
        { false, "", 147, 250, 33, 34, 63 },
        { false, "", 94, 332, 47, 59, 73 },
        { false, "", 140, 332, 47, 59, 74 },
        { false, "", 96, 390, 88, 33, 64 },
        { false, "", 101, 299, 26, 26, 75 },
        { false, "", 150, 299, 26, 26, 76 },
        { true, "new label", 89, 53, 49, 15, 0, " C(3)", 15, 0x0affffff },      // 54: note 48
        { true, "new label", 139, 53, 49, 15, 0, "C#(3)", 15, 0x0affffff },     // 55: note 49
        { true, "new label", 89, 99, 49, 15, 0, "A#(2)", 15, 0x0affffff },      // 56: note 46
        { true, "new label", 139, 99, 49, 15, 0, " B(2)", 15, 0x0affffff },     // 57: note 47
        { true, "new label", 89, 145, 49, 15, 0, " G(6)", 15, 0x0affffff },     // 58: note 91
        { true, "new label", 139, 145, 49, 15, 0, "G#(6)", 15, 0x0affffff },    // 59: note 92
        { true, "new label", 89, 191, 49, 15, 0, "A#(6)", 15, 0x0affffff },     // 60: note 94
        { true, "new label", 139, 191, 49, 15, 0, " A(6)", 15, 0x0affffff },    // 61: note 93
        { true, "new label", 89, 236, 49, 15, 0, " B(6)", 15, 0x0affffff },     // 62: note 95
        { true, "new label", 139, 236, 49, 15, 0, " D(6)", 15, 0x0affffff },    // 63: note 86
        { false, "new button", 4, 295, 29, 59, 85 },
    };
}

TEST_F (Sections, ControlSectionChildrenInOrder)
{
    ControlSection section;
    section.show (session());
    EXPECT_EQ (section.getName(), "ControlSection");
    EXPECT_EQ (section.getWidth(), 600);
    EXPECT_EQ (section.getHeight(), 400);
    // Stops the test on a mismatch, because the loop runs over the children and would read past
    // the end of the table if there were more of them than rows.
    ASSERT_EQ (section.getNumChildComponents(), (int) std::size (controlSectionRows));

    for (int i = 0; i < section.getNumChildComponents(); ++i)
    {
        // The trace counts from 1, so "element 23" is row 22 of the table.
        SCOPED_TRACE ("element " + std::to_string (i + 1));
        auto& row = controlSectionRows[i];
        auto* child = section.getChildComponent (i);
        EXPECT_EQ (child->getName(), row.name);
        EXPECT_EQ (child->getBounds(), juce::Rectangle<int> (row.x, row.y, row.w, row.h));
        EXPECT_TRUE (child->isVisible());

        if (row.isLabel)
        {
            auto* label = dynamic_cast<juce::Label*> (child);
            ASSERT_NE (label, nullptr);
            EXPECT_EQ (label->getText(), row.text);
            EXPECT_FLOAT_EQ (label->getFont().getHeight(), row.fontHeight);
            EXPECT_EQ (label->getJustificationType(), juce::Justification::centred);
            EXPECT_FALSE (label->isEditable());
            EXPECT_EQ (label->findColour (juce::Label::textColourId), juce::Colour (0xff000000));
            EXPECT_EQ (label->findColour (juce::Label::backgroundColourId), juce::Colour (row.background));
        }
        else
        {
            auto* button = dynamic_cast<MappableButton*> (child);
            ASSERT_NE (button, nullptr);
            EXPECT_EQ (button->getId(), row.id);
            // A MappableButton starts with an opaque sky blue for this colour, so the translucent
            // value shows that the section has set its own.
            EXPECT_EQ (button->findColour (juce::TextButton::buttonOnColourId), juce::Colour (0x706655a8));
            EXPECT_FLOAT_EQ (button->getAlpha(), 1.0f);
        }
    }

    // The named members must be the very children that carry controls 73 to 76 in the table, not
    // further buttons beside them.
    EXPECT_EQ (section.jogLeft, section.getChildComponent (22));
    EXPECT_EQ (section.jogRight, section.getChildComponent (23));
    EXPECT_EQ (section.layerKey1, section.getChildComponent (25));
    EXPECT_EQ (section.layerKey2, section.getChildComponent (26));
    EXPECT_EQ (section.jogLeft->getKind(), kindJogWheel);
    EXPECT_EQ (section.jogLeft->getButtonText(), "CC60");
    EXPECT_EQ (section.jogLeft->findColour (juce::TextButton::textColourOffId), juce::Colour (0xffd0ffff));
}

TEST_F (Sections, ControlSectionColoursByGroup)
{
    ControlSection section;
    section.show (session());
    // Each of these stands for a group of buttons with its own colours. A colour with alpha 00 is
    // invisible, so a button can hold a caption that getButtonText() returns although it isn't
    // seen.
    auto* lock = section.getButtonForId (49);
    auto* wide = section.getButtonForId (64);
    auto* key = section.getButtonForId (58);
    auto* master = section.getButtonForId (85);

    EXPECT_EQ (lock->findColour (juce::TextButton::buttonColourId), juce::Colour (0x20404040));
    // What can be read at this key is the fixed label "Lock" in row 6, which starts at y 417, at
    // the button's lower edge.
    EXPECT_EQ (lock->findColour (juce::TextButton::textColourOffId), juce::Colour (0x00000000));
    EXPECT_EQ (wide->findColour (juce::TextButton::textColourOnId), juce::Colour (0x00000000));
    EXPECT_EQ (key->findColour (juce::TextButton::textColourOffId), juce::Colour (0xffd0ffff));
    EXPECT_EQ (master->findColour (juce::TextButton::buttonColourId), juce::Colour (0x00000000));
    EXPECT_EQ (master->getKind(), kindMasterFader);
    EXPECT_EQ (section.layerKey1->findColour (juce::TextButton::buttonColourId), juce::Colour (0x28404040));
    EXPECT_EQ (section.layerKey2->findColour (juce::TextButton::textColourOffId), juce::Colour (0x00000000));

    // No caption label: the caption is the button's own (transparent) text.
    EXPECT_EQ (lock->getCaptionLabel(), nullptr);
    EXPECT_EQ (lock->getButtonText(), " C(-1)");
    // Child 31 is the label at (89, 145), just above key 58 at (97, 159). The key's caption goes
    // there, so its own text colour does not decide how the caption looks.
    EXPECT_EQ (key->getCaptionLabel(), section.getChildComponent (31));
}

TEST_F (Sections, TheLockKeyTakesNoClicks)
{
    // No show() is needed here: the ids that getButtonForId() looks up and the recorder reports
    // are in place once the section is constructed.
    ControlSection section;
    ClickRecorder recorder;
    recorder.listenTo (section);

    auto* lock = section.getButtonForId (49);
    // Both start as true, so the false values below must come from the button.
    bool self = true, children = true;
    lock->getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self);
    EXPECT_FALSE (children);

    EXPECT_FALSE (clickAt (section, lock->getBounds().getCentre()));
    EXPECT_TRUE (recorder.clicked.empty());

    // The same kind of click on key 60 does arrive, which proves that the silence above is the
    // lock key's doing and not that of a recorder attached to nothing.
    EXPECT_TRUE (clickAt (section, section.getButtonForId (60)->getBounds().getCentre()));
    ASSERT_EQ (recorder.clicked.size(), 1u);
    EXPECT_EQ (recorder.clicked[0], 60);
}

TEST_F (Sections, ShowingTwiceLeavesTheSameLabelsAndColours)
{
    ControlSection control;
    MixerSection mixer;
    control.show (session());
    mixer.show (session());
    // show() has to be repeatable, because other tests here call it again on the same section
    // after a change of mode or page. A second pass that added to a caption or altered a colour
    // would make the two descriptions differ.
    const auto before = describeChildren (control) + describeChildren (mixer);
    control.show (session());
    mixer.show (session());
    EXPECT_EQ (describeChildren (control) + describeChildren (mixer), before);
}

// The jog buttons on each page of each mode: what they show is read from the record the
// unit receives for the direction they stand for (in the MCP modes its note or
// controller), and showing a page writes nothing.
TEST_F (Sections, JogButtonsForEveryModePageAndDirection)
{
    // left and right are the captions of the two buttons. leftData1 and rightData1 are the
    // expected byte 2 of the records the unit receives, with -1 for the HUI modes, where that byte
    // is not compared. Mackie page 1 shows the link between them: 98 = 8 * 12 + 2 gives " D(7)",
    // while Logic has the same 98 but shows a function name.
    struct Case { ControlMode mode; int page; juce::String left, right; int leftData1, rightData1; };
    const Case cases[] = {
        { modeMackie, 0, "CC60", "CC60", 60, 60 }, { modeMackie, 1, " D(7)", "D#(7)", 98, 99 }, { modeMackie, 2, " C(7)", "C#(7)", 96, 97 },
        { modeLogic, 0, "CC60", "CC60", 60, 60 }, { modeLogic, 1, "Left", "Right", 98, 99 }, { modeLogic, 2, "Up", "Down", 96, 97 },
        { modeUsrdefMcp, 0, "CC60", "CC60", 60, 60 }, { modeUsrdefMcp, 1, " D(7)", "D#(7)", 98, 99 }, { modeUsrdefMcp, 2, " C(7)", "C#(7)", 96, 97 },
        { modeProTools, 0, "Tape Tspt?", "Tape Tspt?", -1, -1 },
        { modeProTools, 1, proToolsRowName (87), proToolsRowName (89), -1, -1 },
        { modeProTools, 2, proToolsRowName (90), proToolsRowName (86), -1, -1 },
        { modeUsrdefHui, 0, "Tape Back", "Tape Fwd", -1, -1 }, { modeUsrdefHui, 1, "Right", "Left", -1, -1 },
        { modeUsrdefHui, 2, "Down", "Up", -1, -1 },
    };

    // One section serves all the cases, so each show() must replace the ids and captions left by
    // the case before.
    ControlSection section;

    for (auto& c : cases)
    {
        SCOPED_TRACE (modeKey (c.mode) + " page " + juce::String (c.page));
        session().setMode (c.mode);
        // Taken after setMode() and before the page changes, so the comparison at the end of the
        // case covers showJogPage() and show() alone.
        const auto maps = session().getMaps();
        session().showJogPage (c.page, 0);
        section.show (session());

        EXPECT_EQ (section.jogLeft->getButtonText(), c.left);
        EXPECT_EQ (section.jogRight->getButtonText(), c.right);

        for (int direction = 0; direction < 2; ++direction)
        {
            auto* jog = direction == 0 ? section.jogLeft : section.jogRight;
            // A jog button stands for a different control from page to page, so its id and kind
            // are checked anew in each case.
            EXPECT_EQ (jog->getId(), jogButtonControl (c.mode, c.page, direction));
            EXPECT_EQ (jog->getKind(), controlKind (jog->getId()));
            EXPECT_EQ (jog->getButtonText(), session().jogCaption (direction));

            // The page goes into the slot as well, since the same two buttons reach different
            // records of the transfer on different pages.
            if (const int data1 = direction == 0 ? c.leftData1 : c.rightData1; data1 >= 0)
                EXPECT_EQ (session().transfer().record (hardwareSlot (jog->getId(), c.page))[2], data1);
        }

        // The default records of the jog wheel stay as they are.
        EXPECT_TRUE (session().getMaps() == maps);
    }

    // What the buttons show follows the map: an edit of the jog wheel in User Define (MCP).
    session().setMode (modeUsrdefMcp);
    // Showing the page for direction 1 also brings the jog wheel into the fields, so the choice
    // made below lands in the wheel's record and not in that of some other control.
    session().showJogPage (0, 1);
    const auto& items = session().field (Field::message).items;
    // choose() takes the position of an item and not its value, so the item for controller 61 is
    // looked up first. The index stays -1 if the field does not offer it, and the test stops
    // there.
    int cc61 = -1;
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i].value == 61)
            cc61 = (int) i;
    ASSERT_GE (cc61, 0);
    session().choose (Field::message, cc61);
    section.show (session());
    EXPECT_EQ (section.jogLeft->getButtonText(), "CC61");   // both directions on page 0
    EXPECT_EQ (section.jogRight->getButtonText(), "CC61");
    EXPECT_EQ (session().transfer().record (hardwareSlot (74))[2], 61);
}

//==============================================================================
namespace
{
    // One expected child of the mixer section. Labels leave id at 0 and buttons leave text empty,
    // as a mixer button shows its caption in a label.
    struct MixerRow
    {
        bool isLabel;
        juce::String name, text;
        juce::Rectangle<int> bounds;
        int id = 0;
    };

    // The child order of the mixer section, written out strip by strip.
    std::vector<MixerRow> mixerRows()
    {
        // The order is also the stacking order: in JUCE a later child lies in front of an earlier
        // one. All labels come before the buttons, so where they overlap the button is on top, as
        // in strip 1, where the label at y 118 reaches under the button that ends at y 123.
        std::vector<MixerRow> rows;
        // Takes a rectangle given for strip 1 and moves it to strip s, counted from 0, at 94
        // pixels a strip. For x 80 and s 2 this gives 80 + 188 = 268.
        auto r = [] (int s, int x, int y, int w, int h) { return juce::Rectangle<int> (x + 94 * s, y, w, h); };
        auto label = [&] (juce::String text, juce::Rectangle<int> b) { rows.push_back ({ true, "new label", text, b }); };
        auto button = [&] (juce::String name, int id, juce::Rectangle<int> b) { rows.push_back ({ false, name, {}, b, id }); };

        // These six loops fill children 0 to 47, eight to a loop, so the first strip's labels are
        // at 0, 8, 16, 24, 32 and 40.
        for (int s = 0; s < 8; ++s) label ("PB." + juce::String (s + 1), r (s, 29, 229, 49, 15));
        for (int s = 0; s < 8; ++s) label (noteName (104 + s), r (s, 29, 350, 49, 15));
        for (int s = 0; s < 8; ++s) label (noteName (24 + s), r (s, 68, 246, 49, 15));
        for (int s = 0; s < 8; ++s) label (noteName (16 + s), r (s, 68, 290, 49, 15));
        for (int s = 0; s < 8; ++s) label (noteName (8 + s), r (s, 68, 335, 49, 15));
        for (int s = 0; s < 8; ++s) label (noteName (s), r (s, 68, 375, 49, 15));

        // The labels around the knobs do not come in plain runs of eight: strip 1 and strip 8 are
        // added apart from strips 2 to 7. They take children 48 to 71, which makes 72 labels in
        // all.
        auto knobLabel = [&] (int s) { label ("CC" + juce::String (16 + s), r (s, 27, 47, 51, 24)); };
        auto pushLabel = [&] (int s) { label (noteName (32 + s), r (s, 28, 118, 51, 24)); };
        auto number = [&] (int s) { label ("(" + juce::String (s + 1) + ")", r (s, 63, 152, 28, 15)); };
        knobLabel (0); pushLabel (0);
        for (int s = 1; s <= 6; ++s) knobLabel (s);
        for (int s = 1; s <= 6; ++s) pushLabel (s);
        for (int s = 0; s <= 6; ++s) number (s);
        knobLabel (7); pushLabel (7); number (7);

        button ("pan1", 65, r (0, 27, 71, 53, 32));
        button ("new button", 33, r (0, 28, 102, 50, 21));
        // Just the first of these eight has a name; the empty names of the others are part of what
        // is compared.
        for (int s = 0; s < 8; ++s) button (s == 0 ? "new button" : "", 41 + s, r (s, 38, 311, 29, 33));
        // Control 1 is added here, ahead of the faders, which is why the last loop leaves it out
        // for the first strip.
        button ("new button", 1, r (0, 80, 350, 26, 26));
        for (int s = 0; s < 8; ++s) button ("new button", 77 + s, r (s, 38, 253, 29, 59));

        for (int s = 1; s < 8; ++s)
        {
            button ("pan" + juce::String (s + 1), 65 + s, r (s, 27, 71, 53, 32));
            button ("new button", 33 + s, r (s, 28, 102, 50, 21));
        }

        // The first strip adds three buttons here and each later one four, its record key first: 3
        // + 7 * 4 = 31. With the 33 buttons before the loop that makes 64, eight for each strip.
        for (int s = 0; s < 8; ++s)
        {
            if (s > 0)
                button ("new button", 1 + s, r (s, 80, 350, 26, 26));
            button ("new button", 9 + s, r (s, 76, 305, 33, 34));
            button ("new button", 17 + s, r (s, 76, 260, 33, 34));
            button ("new button", 25 + s, r (s, 76, 216, 33, 34));
        }

        return rows;
    }
}

TEST_F (Sections, MixerSectionChildrenInOrder)
{
    MixerSection section;
    section.show (session());
    auto rows = mixerRows();
    EXPECT_EQ (section.getName(), "");
    EXPECT_EQ (section.getWidth(), 600);
    ASSERT_EQ (section.getNumChildComponents(), (int) rows.size());
    // Pins the table itself, 72 labels and 64 buttons, so that a slip in the loops above cannot go
    // along with the same slip in the section.
    ASSERT_EQ (rows.size(), 136u);

    for (int i = 0; i < section.getNumChildComponents(); ++i)
    {
        SCOPED_TRACE ("child " + std::to_string (i));
        auto& row = rows[(size_t) i];
        auto* child = section.getChildComponent (i);
        EXPECT_EQ (child->getName(), row.name);
        EXPECT_EQ (child->getBounds(), row.bounds);

        if (row.isLabel)
        {
            auto* label = dynamic_cast<juce::Label*> (child);
            ASSERT_NE (label, nullptr);
            EXPECT_EQ (label->getText(), row.text);
        }
        else
        {
            auto* button = dynamic_cast<MappableButton*> (child);
            ASSERT_NE (button, nullptr);
            EXPECT_EQ (button->getId(), row.id);
            EXPECT_EQ (button->getKind(), controlKind (row.id));
            EXPECT_EQ (button->findColour (juce::TextButton::buttonColourId), juce::Colour (0x00000000));
            // The caption is in the attached label; text here would be drawn a second time on top
            // of the button.
            EXPECT_EQ (button->getButtonText(), "");
            // Starts as false, the opposite of what is expected, so that the result has to come
            // from the button.
            bool self = false, children = false;
            button->getInterceptsMouseClicks (self, children);
            EXPECT_TRUE (self);
        }
    }
}

TEST_F (Sections, MixerStripOneCaptionsInMackie)
{
    MixerSection section;
    section.show (session());
    // Follows both pointers unchecked, so it suits only controls that exist in the section and
    // have a caption label.
    auto caption = [&] (int id) { return section.getButtonForId (id)->getCaptionLabel()->getText(); };
    EXPECT_EQ (caption (65), "CC16");
    EXPECT_EQ (caption (33), "G#(1)");
    EXPECT_EQ (caption (25), " C(1)");
    EXPECT_EQ (caption (17), " E(0)");
    EXPECT_EQ (caption (9), "G#(-1)");
    EXPECT_EQ (caption (1), " C(-1)");
    EXPECT_EQ (caption (77), "PB.1");
    EXPECT_EQ (caption (41), "G#(7)");
}

TEST_F (Sections, MixerLabelStyles)
{
    MixerSection section;
    section.show (session());
    // Picked by child index: 0 opens the fader labels, 16 the third run of eight, and 48 is the
    // knob label of strip 1.
    auto* faderLabel = dynamic_cast<juce::Label*> (section.getChildComponent (0));
    auto* selectLabel = dynamic_cast<juce::Label*> (section.getChildComponent (16));
    auto* knobLabel = dynamic_cast<juce::Label*> (section.getChildComponent (48));
    EXPECT_FLOAT_EQ (faderLabel->getFont().getHeight(), 15.0f);
    EXPECT_FLOAT_EQ (selectLabel->getFont().getHeight(), 13.0f);
    EXPECT_EQ (faderLabel->findColour (juce::Label::backgroundColourId), juce::Colour (0x0affffff));
    // Asks whether the label has a colour of its own, because findColour() would fall back to the
    // look and feel and return some colour in either case.
    EXPECT_FALSE (knobLabel->isColourSpecified (juce::Label::backgroundColourId));
    EXPECT_EQ (knobLabel->findColour (juce::TextEditor::backgroundColourId), juce::Colour (0x00000000));
    EXPECT_EQ (knobLabel->findColour (juce::TextEditor::textColourId), juce::Colours::black);
}

TEST_F (Sections, MixerClicksReachListenersWithTheBoundControl)
{
    MixerSection section;
    // The width matters: the fader of strip 8 starts at x 38 + 7 * 94 = 696, beyond the 600 pixels
    // a new section has. The points clicked below are relative to the section, so its y of 64 does
    // not enter into them.
    section.setBounds (0, 64, 786, 500); // as the editor places it
    ClickRecorder recorder;
    recorder.listenTo (section);

    // Both points lie well inside one button. The first is x 281, y 363, in the button from (268,
    // 350), whose control is 1 + 2 = 3; the second is x 710, y 280, in the fader whose control is
    // 77 + 7 = 84.
    EXPECT_TRUE (clickAt (section, { 80 + 2 * 94 + 13, 363 })); // record key of strip 3
    EXPECT_TRUE (clickAt (section, { 38 + 7 * 94 + 14, 280 })); // fader of strip 8
    ASSERT_EQ (recorder.clicked.size(), 2u);
    EXPECT_EQ (recorder.clicked[0], 3);
    EXPECT_EQ (recorder.clicked[1], 84);
    EXPECT_EQ (recorder.kinds[1], kindFader);
}

// A file that lacks a control gives it its mode's default record: its button keeps its
// place and shows the default's caption.
TEST_F (Sections, AControlTheFileLacksShowsItsDefault)
{
    auto file = tempFile ("without-5.layra");
    auto controls = defaultMcpFileControls();
    // The list counts from 0, so this is control 4. Its changed note, 40 = 3 * 12 + 4 or " E(2)",
    // shows further down that the file was really loaded and that the gap after it did not shift
    // its neighbour.
    controls[3].value = 40;
    // Removes control 5, at index 4.
    controls.erase (controls.begin() + 4);
    writeMapFile (file, "usrdef-mcp", controls);
    ASSERT_TRUE (load (file).wasOk());

    MixerSection section;
    section.show (session());
    // Found by position and not by id, so that the id can be checked. Before it come 72 labels, 33
    // buttons, 3 buttons of strip 1 and 4 for each of strips 2 to 4, which makes child 120.
    auto* strip5Record = dynamic_cast<MappableButton*> (section.getChildComponent (72 + 33 + 3 + 4 * 3));
    ASSERT_NE (strip5Record, nullptr);
    EXPECT_EQ (strip5Record->getId(), 5);
    EXPECT_EQ (strip5Record->getBounds(), juce::Rectangle<int> (80 + 4 * 94, 350, 26, 26));
    // defaultMap() is indexed by control id, unlike the list of file controls above.
    EXPECT_EQ (control (5), defaultMap (modeUsrdefMcp)[5]);
    EXPECT_EQ (strip5Record->getCaptionLabel()->getText(), " E(-1)");   // note 4
    EXPECT_EQ (section.getButtonForId (4)->getCaptionLabel()->getText(), " E(2)"); // note 40
}

TEST_F (Sections, CaptionsInOtherModes)
{
    // The same two sections go through three modes. Each setMode() is followed by show() on both
    // before a caption is read, and captions of the mode before must not remain.
    session().setMode (modeProTools);
    MixerSection mixer;
    ControlSection control;
    mixer.show (session());
    control.show (session());
    EXPECT_EQ (mixer.getButtonForId (1)->getCaptionLabel()->getText(), "REC.1");
    EXPECT_EQ (mixer.getButtonForId (41)->getCaptionLabel()->getText(), "Touch.1");
    EXPECT_EQ (mixer.getButtonForId (67)->getCaptionLabel()->getText(), "Pan.3");
    EXPECT_EQ (mixer.getButtonForId (84)->getCaptionLabel()->getText(), "Vol.8");
    EXPECT_EQ (control.getButtonForId (58)->getCaptionLabel()->getText(), "Rewind");
    EXPECT_EQ (control.getButtonForId (85)->getCaptionLabel()->getText(), "Vol.M?");
    EXPECT_EQ (control.jogLeft->getButtonText(), "Tape Tspt?");

    session().setMode (modeUsrdefHui);
    mixer.show (session());
    control.show (session());
    EXPECT_EQ (mixer.getButtonForId (9)->getCaptionLabel()->getText(), "SOLO1");
    EXPECT_EQ (mixer.getButtonForId (33)->getCaptionLabel()->getText(), "MON.1");
    EXPECT_EQ (mixer.getButtonForId (72)->getCaptionLabel()->getText(), "PAN.8");
    EXPECT_EQ (control.getButtonForId (54)->getCaptionLabel()->getText(), "Rec");
    EXPECT_EQ (control.jogRight->getButtonText(), "Tape Fwd");

    session().setMode (modeLogic);
    mixer.show (session());
    control.show (session());
    EXPECT_EQ (mixer.getButtonForId (25)->getCaptionLabel()->getText(), "SEL.1");
    EXPECT_EQ (control.getButtonForId (52)->getCaptionLabel()->getText(), "Marker");
    EXPECT_EQ (control.getButtonForId (53)->getCaptionLabel()->getText(), "Touch.M");
    EXPECT_EQ (control.getButtonForId (62)->getCaptionLabel()->getText(), "Record");
}

TEST_F (Sections, CaptionsOfHostileFilesStayInsideTheTables)
{
    // The session already holds the map when this is called, so the map argument is not needed and
    // the page is all that is left to set.
    forEachHostileMapOnEveryPage ([this] (const Map&, int page)
    {
        session().showJogPage (page, 0);
        // Built anew for each map and page, so no caption from the map before can be measured by
        // mistake.
        MixerSection mixer;
        ControlSection control;
        mixer.show (session());
        control.show (session());

        // The casts give both sections one type for the list. Labels among the children fail the
        // dynamic_cast and are passed over; their text is covered through the caption of the
        // button they belong to.
        for (auto* section : { (juce::Component*) &mixer, (juce::Component*) &control })
            for (auto* child : section->getChildren())
                if (auto* b = dynamic_cast<MappableButton*> (child))
                    EXPECT_LE (b->getCaptionText().length(), 39);
    });
}
