// What a new user trips over: fields that look editable with nothing selected, a selection
// hidden by the view switch, choosers that forget the folder, a Connect dialog that says
// nothing, squeezed text, the extender overhanging its frame.

#include "EditorTestFixture.h"

#include "panels/DeviceSelectComponent.h"
#include "ports/VirtualMidiBus.h"

class SmallThings : public EditorTest {};

TEST_F (SmallThings, FieldsAreDisabledUntilAControlIsSelectedAndAfterItIsHidden)
{
    auto fieldsEnabled = [this]
    {
        return panel->typeField.isEnabled() || panel->channelField.isEnabled() || panel->messageField.isEnabled()
            || panel->rotationField.isEnabled();
    };

    EXPECT_FALSE (fieldsEnabled()); // at start, in Mackie

    enterMode (modeUsrdefMcp);
    click (50);                     // a key of the control section
    ASSERT_TRUE (fieldsEnabled());

    press ('X');                    // the extender shows no control section
    EXPECT_EQ (panel->find_selected_control(), nullptr);
    EXPECT_FALSE (fieldsEnabled());
    EXPECT_EQ (panel->messageField.getNumItems(), 0);

    click (66);                     // a knob of the strips: shown in both views
    press ('M');
    press ('X');
    ASSERT_NE (panel->find_selected_control(), nullptr);
    EXPECT_EQ (panel->find_selected_control()->getId(), 66);
    EXPECT_TRUE (fieldsEnabled());
}

TEST_F (SmallThings, ChoosersStartInTheFolderOfTheLastMappingFile)
{
    auto folder = tempFile ("maps");
    folder.createDirectory();
    dialogs->fileToSave = folder.getChildFile ("a.layra");
    click (panel->saveButton);
    EXPECT_EQ (dialogs->lastInitialFile, juce::File());   // the first time: the chooser's own start

    dialogs->fileToOpen = folder.getChildFile ("a.layra");
    click (panel->loadButton);
    EXPECT_EQ (dialogs->lastInitialFile, folder);

    dialogs->fileToSave = juce::File();                   // cancelled: the folder stays
    click (panel->saveButton);
    EXPECT_EQ (dialogs->lastInitialFile, folder);
}

TEST_F (SmallThings, ConnectWithoutAUnitSaysSo)
{
    MidiPorts::set (std::make_unique<CombinedMidiPorts> (std::make_unique<VirtualMidiBus>(), std::make_shared<VirtualMidiBus>()));
    DeviceSelectComponent none;
    EXPECT_EQ (none.portList.getNumItems(), 0);
    EXPECT_TRUE (none.emptyNote.isVisible());
    EXPECT_EQ (none.emptyNote.getText(), DeviceSelectComponent::noUnitText);
    EXPECT_FALSE (none.connectButton.isEnabled());
    MidiPorts::set (nullptr);
}

TEST_F (SmallThings, CommandTextFitsWithoutBeingSqueezed)
{
    for (auto* b : std::initializer_list<CommandButton*> { &panel->firmwareButton, &panel->connectButton, &panel->sendButton, &panel->loadButton, &panel->saveButton })
    {
        SCOPED_TRACE (b->getButtonText());
        const auto font = b->getFittingFont();
        EXPECT_LE (font.getStringWidthFloat (b->getButtonText()), (float) b->getWidth() - 8.0f);
        EXPECT_GE (font.getHeight(), 10.0f);
        EXPECT_EQ (font.getHorizontalScale(), 1.0f);
        // One size for all, the usual one for the buttons' height.
        EXPECT_FLOAT_EQ (font.getHeight(), 23.0f * 0.6f);
    }
}

TEST_F (SmallThings, TheExtenderStaysInsideItsFrame)
{
    press ('X');
    ASSERT_EQ (panel->getWidth(), 786);
    auto image = panel->createComponentSnapshot (panel->getLocalBounds());
    // Right of the body's edge (780) lies the frame, not the window's fill.
    EXPECT_NE (image.getPixelAt (782, 300), juce::Colour (0xffeeeeee));
}

TEST_F (SmallThings, TooltipsNameThePlaceAndTheMessage)
{
    const juce::String dash (juce::CharPointer_UTF8 (" \xe2\x80\x94 "));
    EXPECT_EQ (button (17)->getTooltip(), "Strip 1 mute" + dash + "Note 16 (E(0)), channel 1, velocity 127");
    EXPECT_EQ (button (78)->getTooltip(), "Strip 2 fader" + dash + "Pitch bend, channel 2");
    enterMode (modeProTools);
    EXPECT_EQ (button (17)->getTooltip(), "Strip 1 mute" + dash + "HUI zone 0, port 2");

    for (auto* c : std::initializer_list<juce::SettableTooltipClient*> { &panel->messageField, &panel->channelField, &panel->typeField,
                                                                         &panel->saveButton, &panel->loadButton, &panel->sendButton,
                                                                         &panel->connectButton, &panel->firmwareButton, &panel->learnButton })
        EXPECT_TRUE (c->getTooltip().isNotEmpty());
}

TEST_F (SmallThings, ArrowKeysMoveTheSelectionAsTheUnitReads)
{
    auto selected = [this] { auto* b = panel->find_selected_control(); return b != nullptr ? b->getId() : 0; };
    auto key = [this] (int code) { panel->keyPressed (juce::KeyPress (code)); };

    EXPECT_TRUE (panel->keyPressed (juce::KeyPress (juce::KeyPress::rightKey))); // nothing selected: the first control
    EXPECT_EQ (selected(), 65);

    click (17);                                  // strip 1 mute
    key (juce::KeyPress::rightKey);
    EXPECT_EQ (selected(), 18);                  // strip 2 mute
    key (juce::KeyPress::leftKey);
    EXPECT_EQ (selected(), 17);

    key (juce::KeyPress::downKey);               // another key of strip 1
    EXPECT_NE (selected(), 17);
    EXPECT_LE (selected(), 48);
    EXPECT_EQ ((selected() - 1) % 8, 0);
    key (juce::KeyPress::upKey);
    EXPECT_EQ (selected(), 17);

    // Along the row of mutes to the last strip; the control section follows on the right.
    for (int i = 0; i < 7; ++i)
        key (juce::KeyPress::rightKey);
    EXPECT_EQ (selected(), 24);

    // The keys of the view still work with a control selected.
    key ('X');
    EXPECT_EQ (panel->getWidth(), 786);
}

TEST_F (SmallThings, JogCaptionsAndFieldTextsFitUncut)
{
    auto* lf = dynamic_cast<PanelLookAndFeel*> (&panel->getLookAndFeel());
    ASSERT_NE (lf, nullptr);
    auto& cs = panel->controlSection;

    for (const auto mode : { modeMackie, modeLogic, modeProTools, modeUsrdefMcp, modeUsrdefHui })
    {
        enterMode (mode);

        for (int page = 0; page < 3; ++page)
        {
            if (session().getJogPage() != page)
                click (page == 0 ? (session().getJogPage() == 1 ? 75 : 76) : 74 + page);
            ASSERT_EQ (session().getJogPage(), page);

            for (auto* jog : { cs.jogLeft, cs.jogRight })
            {
                const auto text = jog->getButtonText().trim();
                SCOPED_TRACE (modeKey (mode) + " page " + juce::String (page) + ": " + text);
                const auto font = lf->getCaptionFont (*jog, text);
                EXPECT_LE (font.getStringWidthFloat (text), (float) jog->getWidth() - 4.0f);
                EXPECT_GE (font.getHeight(), 9.0f);
            }
        }
    }

    // "3) Pitch Bend" in the type field: smaller, not squeezed.
    enterMode (modeUsrdefMcp);
    click (77);
    ASSERT_EQ (panel->typeField.getText(), "3) Pitch Bend");
    juce::Label* label = nullptr;
    for (auto* child : panel->typeField.getChildren())
        if (auto* l = dynamic_cast<juce::Label*> (child))
            label = l;
    ASSERT_NE (label, nullptr);
    const auto area = lf->getLabelBorderSize (*label).subtractedFrom (label->getLocalBounds());
    const auto font = lf->getFittingLabelFont (*label, area);
    EXPECT_LE (font.getStringWidthFloat (label->getText()), (float) area.getWidth());
    EXPECT_GE (font.getHeight(), 10.0f);
}

TEST_F (SmallThings, PageKeyTooltipsNameTheirMessage)
{
    const juce::String dash (juce::CharPointer_UTF8 (" \xe2\x80\x94 "));
    EXPECT_EQ (button (75)->getTooltip(), "Jog page 1 key" + dash + "Note 100 (E(7)), channel 1, velocity 127");

    // On page 1 the jog buttons of a fixed mode are the page's directions.
    click (75);
    EXPECT_EQ (panel->controlSection.jogLeft->getTooltip(), "Jog page 1 left" + dash + "Note 98 (D(7)), channel 1, velocity 127");
    enterMode (modeUsrdefHui);
    EXPECT_EQ (button (76)->getTooltip(), "Jog page 2 key" + dash + "HUI zone 13, port 2");
}

TEST_F (SmallThings, TheExtenderViewKeepsAMixerSelection)
{
    click (17);
    press ('X');
    ASSERT_NE (selected(), nullptr);
    EXPECT_EQ (selected()->getId(), 17);
    press ('M');
    click (60);
    press ('X');
    EXPECT_EQ (selected(), nullptr);              // play is not on the extender
}
