#include "TestSupport.h"
#include "ModelSnapshot.h"

#include "panels/MappableButton.h"

class MappableButtonTest : public StoreTest
{
protected:
    std::unique_ptr<MappableButton> bound (int id, ControlKind kind)
    {
        auto b = std::make_unique<MappableButton> ("");
        b->setKind (kind);
        b->bindControl (control (id));
        return b;
    }
};

TEST_F (MappableButtonTest, StartsUnboundWithTheSkyBlueHighlight)
{
    MappableButton b ("pan1");
    EXPECT_EQ (b.getName(), "pan1");
    EXPECT_EQ (b.getId(), 0);
    EXPECT_EQ (b.getKind(), kindButton);
    EXPECT_EQ (b.getValue(), 0);
    EXPECT_EQ (b.getCaptionLabel(), nullptr);
    EXPECT_EQ (b.findColour (juce::TextButton::buttonOnColourId), juce::Colour (0xff87cefa));
    EXPECT_FALSE (b.getClickingTogglesState());
}

TEST_F (MappableButtonTest, CaptionsInTheMcpModes)
{
    struct Case { ControlMode mode; int id; ControlKind kind; const char* caption; };
    const Case cases[] = {
        { modeMackie, 65, kindKnob, "CC16" },
        { modeMackie, 77, kindFader, "PB.1" },
        { modeMackie, 85, kindMasterFader, "PB.9" },
        { modeMackie, 33, kindButton, "G#(1)" },
        { modeMackie, 1, kindButton, " C(-1)" },
        { modeMackie, 73, kindJogWheel, "CC60" },
        { modeLogic, 1, kindButton, "REC.1" },
        { modeLogic, 52, kindButton, "Marker" },
        { modeLogic, 50, kindButton, "Write" },
        { modeLogic, 65, kindKnob, "CC16" },
        { modeUsrdefMcp, 60, kindButton, "A#(6)" },
    };

    for (auto& c : cases)
    {
        store().setMode (c.mode);
        auto b = bound (c.id, c.kind);
        EXPECT_EQ (b->getButtonText(), c.caption) << modeKey (c.mode) << " id " << c.id;
    }
}

TEST_F (MappableButtonTest, CaptionFollowsTheSlotType)
{
    auto b = bound (7, kindButton); // slot 31, note 6
    auto& slot = slotTable (modeMackie)[31];

    slot.type = 11; findControl (store().getCurrentMap(), 7).setProperty ("value", 7, nullptr);
    b->updateCaption();
    EXPECT_EQ (b->getButtonText(), "CC7");

    slot.type = 14; slot.status = 0xE0;
    b->updateCaption();
    EXPECT_EQ (b->getButtonText(), "PB.1");

    slot.type = 9; findControl (store().getCurrentMap(), 7).setProperty ("value", 60, nullptr);
    b->updateCaption();
    EXPECT_EQ (b->getButtonText(), " C(4)");

    slot.type = 0;
    b->updateCaption();
    EXPECT_EQ (b->getButtonText(), "");

    slot.type = 10;
    b->updateCaption();
    EXPECT_EQ (b->getButtonText(), "ErrMidiMsgType");

    // A note value outside the note table has no name.
    slot.type = 9; findControl (store().getCurrentMap(), 7).setProperty ("value", 300, nullptr);
    b->updateCaption();
    EXPECT_EQ (b->getButtonText(), "");
}

TEST_F (MappableButtonTest, CaptionsInTheHuiModes)
{
    struct Case { ControlMode mode; int id; ControlKind kind; const char* caption; };
    const Case cases[] = {
        { modeProTools, 1, kindButton, "REC.1" },
        { modeProTools, 49, kindButton, "" },
        { modeProTools, 50, kindButton, "?Write" },
        { modeProTools, 65, kindKnob, "Pan.1" },
        { modeProTools, 73, kindJogWheel, "Tape Tspt?" },
        { modeProTools, 80, kindFader, "Vol.4" },
        { modeProTools, 85, kindMasterFader, "Vol.M?" },
        { modeUsrdefHui, 1, kindButton, "REC1" },
        { modeUsrdefHui, 25, kindButton, "SEL1" },
        { modeUsrdefHui, 44, kindButton, "" },
        { modeUsrdefHui, 58, kindButton, "Rewind" },     // pair 0, captioned with its key's function
        { modeUsrdefHui, 49, kindButton, "Rewind" },
        { modeUsrdefHui, 66, kindKnob, "PAN.2" },
        { modeUsrdefHui, 74, kindJogWheel, "Tape Fwd" },
        { modeUsrdefHui, 78, kindFader, "VOL.2" },
        { modeUsrdefHui, 85, kindMasterFader, "VOL.M" },
    };

    for (auto& c : cases)
    {
        store().setMode (c.mode);
        auto b = bound (c.id, c.kind);
        EXPECT_EQ (b->getButtonText(), c.caption) << modeKey (c.mode) << " id " << c.id;
    }
}

TEST_F (MappableButtonTest, UsrdefHuiPairLookupFallbacks)
{
    store().setMode (modeUsrdefHui);
    auto map = store().getCurrentMap();

    auto knob = bound (65, kindKnob);
    findControl (map, 65).setProperty ("value2", 3, nullptr);
    knob->updateCaption();
    EXPECT_EQ (knob->getButtonText(), "PAN.4");   // pair 3
    findControl (map, 65).setProperty ("value2", 9, nullptr);
    knob->updateCaption();
    EXPECT_EQ (knob->getButtonText(), "PAN.1");   // no pair: 0

    auto jog = bound (73, kindJogWheel);
    findControl (map, 73).setProperty ("value1", 2, nullptr);
    jog->updateCaption();
    EXPECT_EQ (jog->getButtonText(), "Tape Back"); // the unit gets the fixed record of 73

    auto fader = bound (77, kindFader);
    findControl (map, 77).setProperty ("value2", 99, nullptr);
    fader->updateCaption();
    EXPECT_EQ (fader->getButtonText(), "");       // no pair: 17, the empty name
}

TEST_F (MappableButtonTest, CaptionGoesToTheLabelWhenOneIsAttached)
{
    juce::Label label;
    auto b = std::make_unique<MappableButton> ("");
    b->setCaptionLabel (&label);
    b->bindControl (control (9));
    EXPECT_EQ (label.getText(), "G#(-1)");
    EXPECT_EQ (b->getButtonText(), "");

    MappableButton plain ("");
    plain.bindControl (control (9));
    EXPECT_EQ (plain.getButtonText(), "G#(-1)");
}

TEST_F (MappableButtonTest, BindingToAMissingRecordReadsZeros)
{
    MappableButton b ("");
    b.setId (5);
    b.bindControl ({});
    EXPECT_EQ (b.getId(), 0);
    EXPECT_EQ (b.getValue(), 0);
    EXPECT_EQ (b.getValue2(), 0);
    EXPECT_EQ (b.getButtonText(), " C(-1)"); // note 0 of slot 1
    b.setValue (12);                         // writes nowhere in the map, nothing fails
    EXPECT_EQ (b.getValue(), 0);
}

TEST_F (MappableButtonTest, ValuesReferToTheMap)
{
    auto b = bound (20, kindButton);
    findControl (store().getCurrentMap(), 20).setProperty ("value", 44, nullptr);
    EXPECT_EQ (b->getValue(), 44);
    b->setValue (45);
    EXPECT_EQ ((int) findControl (store().getCurrentMap(), 20)["value"], 45);
}

//==============================================================================
TEST_F (MappableButtonTest, SettersWriteTheRecordAndRefreshTheCaption)
{
    // The record writes themselves are the model's (ControlEdits, tested there); a button
    // writes through them and shows the result, except for a velocity, which no caption shows.
    store().setMode (modeUsrdefMcp);
    juce::Label caption;
    auto b = bound (65, kindKnob);
    b->setCaptionLabel (&caption);

    b->setValue (30);
    EXPECT_EQ ((int) control (65)["value"], 30);
    EXPECT_EQ (caption.getText(), "CC30");

    caption.setText ("stale", juce::dontSendNotification);
    b->setVelocity (9);
    EXPECT_EQ ((int) control (65)["velo"], 9);
    EXPECT_EQ (caption.getText(), "stale");

    b->setType (9);
    EXPECT_EQ (control (65)["type"].toString(), "note");
    EXPECT_EQ (caption.getText(), "F#(1)");
}
