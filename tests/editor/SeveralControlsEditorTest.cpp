// Several controls picked on the editor's picture: Ctrl+click, Shift+click, a rubber band
// over the picture, Shift+arrow keys and Ctrl+A; every selected control drawn selected;
// the fields showing what the controls share, or "(several)", and editing them together.

#include "EditorTestFixture.h"
#include "session/ControlOrder.h"

namespace
{
    // Keys held down while a test clicks, as the toolkit reads them at a click.
    struct HeldKeys
    {
        explicit HeldKeys (int flags) { juce::ModifierKeys::currentModifiers = juce::ModifierKeys (flags); }
        ~HeldKeys() { juce::ModifierKeys::currentModifiers = juce::ModifierKeys(); }
    };
}

class SeveralInEditor : public EditorTest
{
protected:
    // The controls drawn selected, in reading order.
    std::vector<int> drawnSelected() const
    {
        std::vector<int> ids;

        for (auto* section : { static_cast<juce::Component*> (&panel->mixerSection), static_cast<juce::Component*> (&panel->controlSection) })
            if (section->isVisible())
                for (auto* child : section->getChildren())
                    if (auto* b = dynamic_cast<MappableButton*> (child); b != nullptr && b->getToggleState() && b->getId() != 75 && b->getId() != 76)
                        ids.push_back (b->getId());

        return ControlOrder::sorted (ids);
    }

    void ctrlClick (int id)
    {
        HeldKeys ctrl (juce::ModifierKeys::ctrlModifier);
        click (id);
    }

    void shiftClick (int id)
    {
        HeldKeys shift (juce::ModifierKeys::shiftModifier);
        click (id);
    }

    static juce::String shownText (const juce::ComboBox& box)
    {
        return box.getText();
    }

    // A mouse event on a component of the picture, at a point of the picture.
    juce::MouseEvent pictureEvent (juce::Component& on, juce::Point<int> inPicture, juce::ModifierKeys mods) const
    {
        const auto local = on.getLocalPoint (&panel->unit, inPicture).toFloat();
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), local, mods, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                 &on, &on, now, local, now, 1, false);
    }

    // Drags a band over the picture from a point of a section (a place without a control).
    void band (juce::Component& startsOn, juce::Point<int> from, juce::Point<int> to, int flags = 0)
    {
        const auto mods = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | flags);
        auto& unit = panel->unit;
        ASSERT_EQ (startsOn.getComponentAt (startsOn.getLocalPoint (&unit, from)), &startsOn) << "the band starts on a control";
        unit.mouseDown (pictureEvent (startsOn, from, mods));
        unit.mouseDrag (pictureEvent (startsOn, (from + to) / 2, mods));
        EXPECT_FALSE (unit.getBand().isEmpty());
        unit.mouseDrag (pictureEvent (startsOn, to, mods));
        unit.mouseUp (pictureEvent (startsOn, to, mods));
        EXPECT_TRUE (unit.getBand().isEmpty());
    }
};

TEST_F (SeveralInEditor, CtrlClickThreeMutesAndPickAChannelForAll)
{
    enterMode (modeUsrdefMcp);

    for (const int id : { 17, 19, 18 })
        ctrlClick (id);

    EXPECT_EQ (drawnSelected(), (std::vector<int> { 17, 18, 19 }));
    EXPECT_EQ (session().getSelection(), (std::vector<int> { 17, 18, 19 }));

    // The fields show what the three share; their notes differ.
    EXPECT_EQ (shownText (panel->typeField), "1) Note");
    EXPECT_EQ (shownText (panel->channelField), "1");
    EXPECT_EQ (shownText (panel->messageField), "(several)");
    const int severalId = panel->messageField.getItemId (panel->messageField.getNumItems() - 1);
    EXPECT_FALSE (panel->messageField.isItemEnabled (severalId));
    EXPECT_TRUE (panel->channelField.isEnabled());

    choose (panel->channelField, 4);
    for (const int id : { 17, 18, 19 })
        EXPECT_EQ (record (id).chan, 5) << id;
    EXPECT_EQ (record (20).chan, 1);
    EXPECT_EQ (shownText (panel->channelField), "5");
    EXPECT_EQ (drawnSelected(), (std::vector<int> { 17, 18, 19 }));

    // Ctrl+click a selected mute takes it out; a plain click selects one control again.
    ctrlClick (18);
    EXPECT_EQ (drawnSelected(), (std::vector<int> { 17, 19 }));
    click (20);
    EXPECT_EQ (drawnSelected(), (std::vector<int> { 20 }));
    EXPECT_EQ (selected()->getId(), 20);

    // Ctrl+Z takes the three back at once, and selects them again.
    EXPECT_TRUE (panel->undo_edit());
    EXPECT_EQ (record (17).chan, 1);
    EXPECT_EQ (drawnSelected(), (std::vector<int> { 17, 18, 19 }));
}

TEST_F (SeveralInEditor, ShiftClickSelectsTheRangeAndAChoiceSomeCannotTakeIsNamed)
{
    enterMode (modeUsrdefMcp);
    click (17);
    shiftClick (66);
    EXPECT_EQ (drawnSelected(), (std::vector<int> { 17, 9, 1, 77, 41, 66 }));

    // A fader touch and a knob: the type list is the fader touch's (the first in reading
    // order); "null" fits the fader touch alone, and the message area says so.
    click (41);
    ctrlClick (66);
    EXPECT_EQ (shownText (panel->typeField), "(several)");
    choose (panel->typeField, 3);
    EXPECT_EQ (record (41).type, typeNull);
    EXPECT_TRUE (panel->getNote().contains ("strip 2 knob: a knob has no Msg Type null")) << panel->getNote();

    // Once the edit is undone the note no longer says what the map holds: it goes.
    ASSERT_TRUE (panel->undo_edit());
    EXPECT_EQ (record (41).type, typeNote);
    EXPECT_EQ (panel->getNote(), "");
}

TEST_F (SeveralInEditor, ARubberBandSelectsWhatItTouches)
{
    enterMode (modeUsrdefHui);
    auto& mixer = panel->mixerSection;

    // Over the select keys of strips 1 to 3 (their row lies above the faders' tops).
    band (mixer, { 70, 285 }, { 300, 300 });
    EXPECT_EQ (drawnSelected(), (std::vector<int> { 25, 26, 27 }));
    EXPECT_EQ (session().getSelection(), (std::vector<int> { 25, 26, 27 }));
    EXPECT_EQ (shownText (panel->channelField), "1) 0x41");
    EXPECT_EQ (shownText (panel->typeField), "(several)");

    // With Ctrl held, a second band adds strips 4 and 5's select keys.
    band (mixer, { 340, 285 }, { 480, 300 }, juce::ModifierKeys::ctrlModifier);
    EXPECT_EQ (drawnSelected(), (std::vector<int> { 25, 26, 27, 28, 29 }));

    // A band over no control clears the selection and the fields.
    band (mixer, { 10, 200 }, { 20, 210 });
    EXPECT_TRUE (drawnSelected().empty());
    EXPECT_FALSE (panel->typeField.isEnabled());

    // A band over the control section: the bank keys and the jog wheel.
    band (panel->controlSection, { 870, 80 }, { 975, 140 });
    EXPECT_EQ (drawnSelected(), (std::vector<int> { 54, 55, 56, 57 }));

    // One port for all five select keys.
    band (mixer, { 70, 285 }, { 480, 300 });
    choose (panel->channelField, 7);
    for (const int id : { 25, 26, 27, 28, 29 })
        EXPECT_EQ (record (id).value2, 0x47) << id;
}

TEST_F (SeveralInEditor, ShiftArrowsGrowAndShrinkTheSelectionAndCtrlASelectsEverything)
{
    enterMode (modeUsrdefMcp);
    click (17);

    const auto shiftArrow = [this] (int code) { return panel->keyPressed (juce::KeyPress (code, juce::ModifierKeys::shiftModifier, 0)); };

    EXPECT_TRUE (shiftArrow (juce::KeyPress::rightKey));
    EXPECT_TRUE (shiftArrow (juce::KeyPress::rightKey));
    EXPECT_EQ (drawnSelected(), (std::vector<int> { 17, 18, 19 }));
    EXPECT_TRUE (shiftArrow (juce::KeyPress::downKey));
    EXPECT_EQ (drawnSelected(), (std::vector<int> { 17, 18, 19, 11 }));

    // Back the way it came.
    shiftArrow (juce::KeyPress::upKey);
    shiftArrow (juce::KeyPress::leftKey);
    EXPECT_EQ (drawnSelected(), (std::vector<int> { 17, 18 }));

    // The plain arrows go on from the control picked first, selecting one control again.
    EXPECT_TRUE (panel->keyPressed (juce::KeyPress (juce::KeyPress::leftKey)));
    EXPECT_EQ (drawnSelected(), (std::vector<int> { 41 }));   // strip 1's fader touch: the key left of its mute
}

TEST_F (SeveralInEditor, CtrlASelectsEveryControlOfTheViewAndFixedModesKeepTheFieldsDisabled)
{
    panel->keyPressed (juce::KeyPress ('A', juce::ModifierKeys::ctrlModifier, 'a'));
    const auto all = drawnSelected();
    EXPECT_EQ (all, session().getSelection());
    EXPECT_EQ (all.size(), (size_t) 82);

    // Mackie: shown, not editable.
    for (auto* field : { &panel->typeField, &panel->channelField, &panel->messageField })
        EXPECT_FALSE (field->isEnabled());

    // The extender view keeps the strips.
    press ('X');
    EXPECT_EQ (drawnSelected().size(), (size_t) 64);
    press ('M');
    EXPECT_EQ (drawnSelected().size(), (size_t) 64);
}
