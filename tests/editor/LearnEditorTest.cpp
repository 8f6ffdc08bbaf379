// Learn in the editor: L turns it on only with a connected port; a control touched on the
// (virtual) unit is selected as a click would select it; what matches nothing is said for
// two seconds; the map never changes. (What a message matches: SessionTransfersTest.)

#include "EditorTestFixture.h"
#include "VirtualUnitPorts.h"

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
    session().setPort (virtualUnit->unit->getPortName());
    const auto mapsBefore = session().getMaps();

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
    EXPECT_EQ (panel->getLearnNote(), "Not mapped: CC 7, channel 1, value 1");
    EXPECT_EQ (panel->find_selected_control()->getId(), 78);       // the selection stays

    EXPECT_TRUE (session().getMaps() == mapsBefore);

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

TEST_F (LearnInEditor, AJogDirectionOfAnotherPageShowsItsPage)
{
    session().setPort (virtualUnit->unit->getPortName());
    auto& cs = panel->controlSection;
    enterMode (modeUsrdefMcp);
    click (77);
    press ('L');
    ASSERT_TRUE (panel->is_learning());

    // A direction of page 2 brings its page up, as its page key would.
    touch (juce::MidiMessage::noteOn (1, 97, (juce::uint8) 127));
    EXPECT_EQ (session().getJogPage(), 2);
    EXPECT_TRUE (cs.layerKey2->getToggleState());
    EXPECT_FALSE (button (77)->getToggleState());
    EXPECT_EQ (selected(), cs.jogRight);
    EXPECT_EQ (cs.jogRight->getId(), 89);
    EXPECT_EQ (panel->messageField.getSelectedItemIndex(), 97);

    // Two controls sending one message: the first is selected and the note says so.
    click (9);                                     // solo 1 now sends mute 1's note
    choose (panel->messageField, 16);
    touch (juce::MidiMessage::noteOn (1, 16, (juce::uint8) 127));
    EXPECT_EQ (selected()->getId(), 17);
    EXPECT_FALSE (cs.layerKey2->getToggleState());
    EXPECT_EQ (panel->getLearnNote(), "Note 16 (E(0)), channel 1, velocity 127: another control sends the same message (strip 1 solo)");
}

// A unit that floods: the messages that came meanwhile are taken together on the editor's
// next turn (the newest 1024 of them), in order; the last touched control is selected, and
// the note of the last message that had one is shown.
TEST_F (LearnInEditor, AFloodIsTakenTogetherAndEndsOnTheLastTouch)
{
    session().setPort (virtualUnit->unit->getPortName());
    press ('L');
    ASSERT_TRUE (panel->is_learning());

    for (int i = 0; i < 3000; ++i)
        virtualUnit->unit->touch (i % 2 == 0 ? juce::MidiMessage::pitchWheel (2, i) : juce::MidiMessage::controllerEvent (1, 7, 1));
    virtualUnit->unit->touch (juce::MidiMessage::noteOn (1, 16, (juce::uint8) 127));   // mute of strip 1, last
    virtualUnit->bus->waitUntilDelivered();
    pumpMessages (30);

    ASSERT_NE (panel->find_selected_control(), nullptr);
    EXPECT_EQ (panel->find_selected_control()->getId(), 17);
    EXPECT_EQ (panel->getLearnNote(), "Not mapped: CC 7, channel 1, value 1");

    // A HUI switch whose zone and port came in one turn is found.
    enterMode (modeProTools);
    virtualUnit->unit->touch (juce::MidiMessage::controllerEvent (1, 0x0F, 1));
    virtualUnit->unit->touch (juce::MidiMessage::controllerEvent (1, 0x2F, 0x42));    // mute of strip 2
    virtualUnit->bus->waitUntilDelivered();
    pumpMessages (30);
    EXPECT_EQ (panel->find_selected_control()->getId(), 18);
}
