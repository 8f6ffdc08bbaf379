// A user without a mouse: the arrow keys, or Tab into the picture, select the first control
// when nothing is selected; Tab goes round the selectors, fields, buttons and the picture;
// an Escape that comes just after a list opened was meant for the list and does not quit;
// the file choosers take typed names at once.

#include "EditorTestFixture.h"

#include "panels/UserDialogs.h"

class KeyboardOnly : public EditorTest
{
protected:
    int selected() const
    {
        auto* b = panel->find_selected_control();
        return b != nullptr ? b->getId() : 0;
    }
};

TEST_F (KeyboardOnly, TheArrowsSelectTheFirstControlWhenNothingIsSelected)
{
    struct Case { const char* what; int key; bool extender; };
    const Case cases[] = {
        { "Right, main unit", juce::KeyPress::rightKey, false }, { "Down, main unit", juce::KeyPress::downKey, false },
        { "Left, extender", juce::KeyPress::leftKey, true },     { "Up, extender", juce::KeyPress::upKey, true },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        press (c.extender ? 'X' : 'M');
        panel->clear_selection();
        ASSERT_EQ (selected(), 0);

        // The first channel's knob, top left of the unit, with its fields filled.
        EXPECT_TRUE (panel->keyPressed (juce::KeyPress (c.key)));
        EXPECT_EQ (selected(), 65);
        EXPECT_TRUE (panel->messageField.getText().isNotEmpty());

        // From there the arrows move on as before.
        EXPECT_TRUE (panel->keyPressed (juce::KeyPress (juce::KeyPress::rightKey)));
        EXPECT_EQ (selected(), 66);
    }
}

TEST_F (KeyboardOnly, TabGoesRoundTheStopsAndThePictureWhichSelectsTheFirstControl)
{
    auto& p = *panel;
    const auto traverser = p.createKeyboardFocusTraverser();
    const auto stops = traverser->getAllComponents (&p);
    ASSERT_FALSE (stops.empty());
    EXPECT_EQ (stops.back(), &p.saveButton);

    // After the last stop, Tab comes to the picture; before the first, Shift+Tab does; from
    // the picture they go on to the first and the last stop.
    EXPECT_EQ (traverser->getNextComponent (&p.saveButton), &p);
    EXPECT_EQ (traverser->getPreviousComponent (stops.front()), &p);
    EXPECT_EQ (traverser->getNextComponent (&p), stops.front());
    EXPECT_EQ (traverser->getPreviousComponent (&p), stops.back());
    EXPECT_EQ (traverser->getNextComponent (&p.loadButton), &p.saveButton);

    // The picture reached with Tab, nothing selected: the first control is.
    ASSERT_EQ (selected(), 0);
    p.focusGained (juce::Component::focusChangedByTabKey);
    EXPECT_EQ (selected(), 65);

    // A selection there stays as it is; the picture taking the keys otherwise selects nothing.
    click (17);
    p.focusGained (juce::Component::focusChangedByTabKey);
    EXPECT_EQ (selected(), 17);
    p.clear_selection();
    p.focusGained (juce::Component::focusChangedDirectly);
    p.focusGained (juce::Component::focusChangedByMouseClick);
    EXPECT_EQ (selected(), 0);
}

TEST_F (KeyboardOnly, EscapeMeantForAListDoesNotQuit)
{
    const auto escape = [this] { return panel->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)); };

    // The panel leaves Escape to the window (which quits) ...
    EXPECT_FALSE (escape());

    // ... but not while a list or menu is open (the key is on its way to it) ...
    PickingComboBox::noteListOpened();
    EXPECT_TRUE (escape());
    pumpMessages (500);
    EXPECT_TRUE (escape());

    // ... and a list the user has had time to use and has closed counts no more ...
    PickingComboBox::noteListClosed();
    EXPECT_FALSE (escape());

    // ... while one that closed by itself as it opened takes the Escapes of the moment after.
    PickingComboBox::noteListOpened();
    PickingComboBox::noteListClosed();
    EXPECT_TRUE (escape());
    pumpMessages (500);
    EXPECT_TRUE (escape());
    pumpMessages ((int) ContentComponent::escapeAfterListMs);
    EXPECT_FALSE (escape());
}

TEST (FileChooserKeys, TheFileNameFieldIsFoundInEveryChooser)
{
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory);

    for (const int flags : { juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                                 | juce::FileBrowserComponent::warnAboutOverwriting,
                             juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles })
    {
        juce::WildcardFileFilter filter ("*.layra", {}, {});
        juce::FileBrowserComponent browser (flags, folder.getChildFile ("mine.layra"), &filter, nullptr);
        auto* field = fileNameField (browser);
        ASSERT_NE (field, nullptr);
        EXPECT_TRUE (field->isVisible());
        EXPECT_FALSE (field->isReadOnly());
        EXPECT_EQ (field->getText(), "mine.layra");
    }
}
