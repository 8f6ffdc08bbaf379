/*
 * Builds small editor widgets directly and reads their state back: the mode and protocol
 * selectors, a combo box that pairs each item with a number, and the about panel. Each test makes
 * its own widgets, so the order of the tests does not matter. The selector tests run on the map
 * fixture, while the about panel's test uses none and renders the panel into an image to check its
 * background.
 */
#include "TestSupport.h"

#include "editor/AboutComponent.h"
#include "editor/SelectorWidgets.h"
#include "document/ProductInfo.h"

class Widgets : public MapTest {};

TEST_F (Widgets, SelectorsShowTheModeTheyAreBuiltFor)
{
    // Both user-defined modes share entry 3 of the mode list, so only the protocol text tells them
    // apart. The protocol can be changed in those two rows alone; the other three modes come with
    // a fixed one.
    struct Case { ControlMode mode; int modeIndex; juce::String protocolText; bool protocolEnabled; };
    const Case cases[] = {
        { modeMackie, 0, "1) MCP", false },
        { modeLogic, 1, "1) MCP", false },
        { modeProTools, 2, "2) HUI", false },
        { modeUsrdefMcp, 3, "1) MCP", true },
        { modeUsrdefHui, 3, "2) HUI", true },
    };

    for (auto& c : cases)
    {
        CtModeComboBox modeBox (c.mode);
        CtPtclComboBox protocolBox (c.mode);

        EXPECT_EQ (modeBox.getSelectedItemIndex(), c.modeIndex) << modeKey (c.mode);
        EXPECT_EQ (protocolBox.getText(), c.protocolText) << modeKey (c.mode);
        EXPECT_EQ (protocolBox.isEnabled(), c.protocolEnabled) << modeKey (c.mode);
        EXPECT_EQ (modeBox.getName(), "");
    }
}

TEST_F (Widgets, ModeSelectorHasFourEntries)
{
    CtModeComboBox modeBox;
    ASSERT_EQ (modeBox.getNumItems(), 4);
    const char* texts[] = { "1) Mackie", "2) Logic Pro", "3) Pro Tools", "4) User Define" };

    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ (modeBox.getItemText (i), texts[i]);
        // Ids start at 1 because a JUCE combo box keeps id 0 for "nothing selected".
        EXPECT_EQ (modeBox.getItemId (i), i + 1);
    }

    CtPtclComboBox protocolBox;
    ASSERT_EQ (protocolBox.getNumItems(), 2);
    EXPECT_EQ (protocolBox.getItemText (1), "2) HUI");
    EXPECT_EQ (protocolBox.getItemId (1), 2);

    // There are five names against the selector's four entries, and they carry no "4) " prefix.
    // Reading index 5, one past the end, has to give an empty string.
    EXPECT_EQ (modeDisplayNames().size(), 5);
    EXPECT_EQ (modeDisplayNames()[4], "User Define");
    EXPECT_EQ (modeDisplayNames()[5], "");
}

TEST_F (Widgets, MapComboBoxKeepsValuesInStepWithItems)
{
    MapComboBox box;
    box.addItemWithValue ("first", 1, 18);
    box.addItemWithValue ("", 2, 19);        // a nameless entry still takes its place
    box.addItemWithValue ("third", 3, 20);
    ASSERT_EQ (box.getNumItems(), 3);
    // Values are found by position. Had the nameless entry been dropped from either list, index 2
    // would no longer lead to 20.
    ASSERT_EQ (box.getValues().size(), 3);

    box.setSelectedItemIndex (2, juce::dontSendNotification);
    EXPECT_EQ (box.getSelectedValue(), 20);
    box.setSelectedItemIndex (1, juce::dontSendNotification);
    EXPECT_EQ (box.getSelectedValue(), 19);

    box.clearItemsAndValues();
    EXPECT_EQ (box.getNumItems(), 0);
    EXPECT_EQ (box.getValues().size(), 0);
    // With no item left to select, the value falls back to 0.
    EXPECT_EQ (box.getSelectedValue(), 0);

    CommandButton button;
    EXPECT_EQ (button.getName(), "");
}

TEST (AboutPanel, ChildrenTextsAndBounds)
{
    AboutComponent about;
    EXPECT_EQ (about.getWidth(), 500);
    EXPECT_EQ (about.getHeight(), 278);
    // The casts below fetch the children by index, so the order in which the panel adds them
    // matters.
    ASSERT_EQ (about.getNumChildComponents(), 4);

    auto* title = dynamic_cast<juce::Label*> (about.getChildComponent (0));
    auto* copyright = dynamic_cast<juce::Label*> (about.getChildComponent (1));
    auto* link = dynamic_cast<juce::HyperlinkButton*> (about.getChildComponent (2));
    auto* version = dynamic_cast<juce::Label*> (about.getChildComponent (3));
    // A child of another type casts to null; stopping here keeps the lines below from using it.
    ASSERT_TRUE (title && copyright && link && version);

    EXPECT_EQ (title->getName(), "new label");
    EXPECT_EQ (title->getText(), "Zantor M+/X+ Layra");
    EXPECT_FLOAT_EQ (title->getFont().getHeight(), 50.0f);
    EXPECT_TRUE (title->getFont().isBold());
    EXPECT_EQ (title->getBounds(), juce::Rectangle<int> (10, 72, 480, 56));

    const juce::String notice (ProductInfo::copyrightNotice);
    EXPECT_EQ (copyright->getName(), "CopyrightLabel");
    EXPECT_EQ (copyright->getText(), notice);
    // The width follows the text at 5 pixels a character: a notice of 40 characters would be 200
    // wide.
    EXPECT_EQ (copyright->getBounds(), juce::Rectangle<int> (13, 243, 5 * notice.length(), 24));
    EXPECT_EQ (copyright->getJustificationType(), juce::Justification::centredLeft);

    EXPECT_EQ (link->getButtonText(), "About Us");
    EXPECT_EQ (link->getURL().toString (false), ProductInfo::makerWebAddress);
    EXPECT_EQ (link->getTooltip(), ProductInfo::makerWebAddress);
    EXPECT_TRUE (link->getURL().getDomain().endsWith (".example"));
    EXPECT_EQ (link->findColour (juce::HyperlinkButton::textColourId), juce::Colour (0xffff0000));
    EXPECT_EQ (link->getBounds(), juce::Rectangle<int> (393, 242, 94, 24));

    EXPECT_EQ (version->getName(), "VersionLabel");
    EXPECT_EQ (version->getText(), "V2.11 Build 51");
    EXPECT_EQ (version->getBounds(), juce::Rectangle<int> (16, 128, 150, 24));

    for (auto* l : { title, copyright, version })
    {
        EXPECT_FALSE (l->isEditable());
        EXPECT_EQ (l->findColour (juce::Label::textColourId), juce::Colour (0xffeeeeee));
        EXPECT_EQ (l->findColour (juce::TextEditor::textColourId), juce::Colour (0xffeeeeee));
        EXPECT_EQ (l->findColour (juce::TextEditor::backgroundColourId), juce::Colour (0x00000000));
    }

    auto image = about.createComponentSnapshot (about.getLocalBounds());
    // This pixel lies outside the bounds of all four children, so it shows the panel's own
    // background.
    EXPECT_EQ (image.getPixelAt (2, 2), juce::Colour (0xff222222));
}
