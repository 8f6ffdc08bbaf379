// Learn in the editor: L turns it on only with a connected port; a control touched on the
// (virtual) unit is selected as a click would select it; what matches nothing is said for
// two seconds; the map never changes; closing or choosing another port closes the input.

#include "EditorTestFixture.h"
#include "link/VirtualUnitPorts.h"

class LearnInEditor : public EditorTest
{
protected:
    std::unique_ptr<ScopedVirtualUnit> virtualUnit;

    void SetUp() override
    {
        EditorTest::SetUp();
        virtualUnit = std::make_unique<ScopedVirtualUnit>();
    }

    void TearDown() override
    {
        panel->set_learn (false);
        virtualUnit.reset();
        EditorTest::TearDown();
    }

    void touch (const juce::MidiMessage& m)
    {
        virtualUnit->unit->touch (m);
        virtualUnit->bus->waitUntilDelivered();
        pumpMessages (30);
    }
};

TEST_F (LearnInEditor, WithoutAPortLSaysSoAndStaysOff)
{
    press ('L');
    EXPECT_FALSE (panel->is_learning());
    EXPECT_FALSE (panel->learnButton.getToggleState());
    EXPECT_EQ (panel->getLearnNote(), "Learn needs a unit: choose its port with Connect first.");
}

TEST_F (LearnInEditor, ATouchedControlIsSelectedAndTheMapStaysAsItWas)
{
    store().setOutputDeviceName (virtualUnit->unit->getPortName());
    const auto mapBefore = store().getCurrentMap().createCopy();

    press ('L');
    ASSERT_TRUE (panel->is_learning());
    EXPECT_TRUE (panel->learnButton.getToggleState());
    EXPECT_TRUE (virtualUnit->bus->getInputNames().contains (virtualUnit->unit->getPortName()));

    touch (juce::MidiMessage::noteOn (1, 16, (juce::uint8) 127));   // mute of strip 1
    ASSERT_NE (panel->find_selected_control(), nullptr);
    EXPECT_EQ (panel->find_selected_control()->getId(), 17);
    EXPECT_TRUE (panel->messageField.getNumItems() > 0);          // the fields show it, as after a click

    touch (juce::MidiMessage::pitchWheel (2, 8192));               // fader 2
    EXPECT_EQ (panel->find_selected_control()->getId(), 78);

    touch (juce::MidiMessage::controllerEvent (1, 7, 1));
    EXPECT_EQ (panel->getLearnNote(), "Not mapped: CC 7, channel 1");
    EXPECT_EQ (panel->find_selected_control()->getId(), 78);       // the selection stays

    EXPECT_TRUE (store().getCurrentMap().isEquivalentTo (mapBefore));

    // The note goes after two seconds.
    const auto start = juce::Time::getMillisecondCounter();
    while (panel->getLearnNote().isNotEmpty() && juce::Time::getMillisecondCounter() - start < 4000)
        pumpMessages (50);
    EXPECT_GE (juce::Time::getMillisecondCounter() - start, 1500u);
    EXPECT_TRUE (panel->getLearnNote().isEmpty());

    press ('L');
    EXPECT_FALSE (panel->is_learning());
    touch (juce::MidiMessage::noteOn (1, 8, (juce::uint8) 127));    // learn is off: nothing happens
    EXPECT_EQ (panel->find_selected_control()->getId(), 78);
}

TEST_F (LearnInEditor, TheExtenderViewFindsOnlyWhatItShows)
{
    store().setOutputDeviceName (virtualUnit->unit->getPortName());
    press ('X');
    press ('L');
    ASSERT_TRUE (panel->is_learning());

    touch (juce::MidiMessage::noteOn (1, 94, (juce::uint8) 127));   // play: the control section is not shown
    EXPECT_EQ (panel->find_selected_control(), nullptr);
    EXPECT_EQ (panel->getLearnNote(), "Not mapped: Note 94, channel 1");
}

TEST_F (LearnInEditor, FollowsTheMapAsItIsEdited)
{
    store().setOutputDeviceName (virtualUnit->unit->getPortName());
    enterMode (modeUsrdefMcp);
    press ('L');
    ASSERT_TRUE (panel->is_learning());

    touch (juce::MidiMessage::controllerEvent (1, 17, 1));          // knob 2 as it starts
    ASSERT_EQ (panel->find_selected_control()->getId(), 66);

    choose (panel->messageField, 40);                               // knob 2 now sends another controller
    const auto now = panel->messageField.getText();
    click (17);
    touch (juce::MidiMessage::controllerEvent (1, 17, 1));
    EXPECT_NE (panel->find_selected_control()->getId(), 66) << now;

    // And from the number the field shows, the knob is found again.
    const int cc = now.upToFirstOccurrenceOf (")", false, false).getIntValue();
    touch (juce::MidiMessage::controllerEvent (1, cc, 1));
    EXPECT_EQ (panel->find_selected_control()->getId(), 66) << now;
}

TEST_F (LearnInEditor, TheJogPagesAreFoundAndShown)
{
    store().setOutputDeviceName (virtualUnit->unit->getPortName());
    auto& cs = panel->controlSection;
    press ('L');
    ASSERT_TRUE (panel->is_learning());

    // Mackie, page 1 shown: its left direction.
    click (75);
    touch (juce::MidiMessage::noteOn (1, 98, (juce::uint8) 127));
    EXPECT_EQ (jogPage, 1);
    EXPECT_EQ (selected(), cs.jogLeft);

    // A direction of page 2 brings its page up, as its page key would.
    touch (juce::MidiMessage::noteOn (1, 97, (juce::uint8) 127));
    EXPECT_EQ (jogPage, 2);
    EXPECT_TRUE (cs.layerKey2->getToggleState());
    EXPECT_EQ (selected(), cs.jogRight);

    // And the jog wheel itself its page 0.
    touch (juce::MidiMessage::controllerEvent (1, 60, 0x41));
    EXPECT_EQ (jogPage, 0);
    EXPECT_EQ (selected(), cs.jogLeft);

    // User Define (MCP), page 1 with an edited left half: left stays left.
    enterMode (modeUsrdefMcp);
    click (75);
    ASSERT_EQ (selected()->getId(), 86);
    choose (panel->messageField, 50);
    click (77);
    touch (juce::MidiMessage::noteOn (1, 50, (juce::uint8) 127));
    EXPECT_EQ (selected(), cs.jogLeft);
    EXPECT_EQ (selected()->getId(), 86);
    touch (juce::MidiMessage::noteOn (1, 99, (juce::uint8) 127));
    EXPECT_EQ (selected(), cs.jogRight);
    EXPECT_EQ (selected()->getId(), 87);
}

TEST_F (LearnInEditor, HuiTextsNameTheZoneAndPortAndDuplicatesAreSaid)
{
    store().setOutputDeviceName (virtualUnit->unit->getPortName());
    auto& cs = panel->controlSection;
    enterMode (modeUsrdefHui);
    press ('L');
    ASSERT_TRUE (panel->is_learning());

    const auto zonePort = [this] (int zone, int port)
    {
        touch (juce::MidiMessage::controllerEvent (1, 0x0F, zone));
        touch (juce::MidiMessage::controllerEvent (1, 0x2F, port));
    };

    // The jog wheel's two directions, left included.
    zonePort (13, 0x00);
    EXPECT_EQ (selected(), cs.jogLeft);
    EXPECT_EQ (jogDirection, 0);
    zonePort (13, 0x40);
    EXPECT_EQ (selected(), cs.jogRight);
    // Page 2's left direction sends the same by default: said, not hidden.
    EXPECT_EQ (panel->getLearnNote(), "HUI zone 13, port 0, press: another control sends the same message (jog page 2 left)");

    zonePort (20, 0x45);
    EXPECT_EQ (panel->getLearnNote(), "Not mapped: HUI zone 20, port 5, press");
    EXPECT_EQ (selected(), cs.jogRight);

    touch (juce::MidiMessage::programChange (1, 5));
    EXPECT_EQ (panel->getLearnNote(), "Not mapped: Program change 5, channel 1");
}

TEST_F (LearnInEditor, AMessageOfTwoControlsSelectsTheFirstAndSaysSo)
{
    store().setOutputDeviceName (virtualUnit->unit->getPortName());
    enterMode (modeUsrdefMcp);
    click (9);                                     // solo 1 now sends mute 1's note
    choose (panel->messageField, 16);
    click (77);
    press ('L');
    ASSERT_TRUE (panel->is_learning());

    touch (juce::MidiMessage::noteOn (1, 16, (juce::uint8) 127));
    ASSERT_NE (selected(), nullptr);
    EXPECT_EQ (selected()->getId(), 17);
    EXPECT_EQ (panel->getLearnNote(), "Note 16, channel 1: another control sends the same message (strip 1 solo)");
}
