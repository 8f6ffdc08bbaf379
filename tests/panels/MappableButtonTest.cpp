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
namespace
{
    struct SetterCase
    {
        const char* name;
        ControlMode mode;
        int id;
        ControlKind kind;
        std::function<void (MappableButton&)> act;
        std::function<void (ModelSnapshot&)> expectedChange;
        const char* property;
        juce::var propertyValue;
        bool captionRefreshed = true;
    };

    std::vector<SetterCase> setterCases()
    {
        std::vector<SetterCase> cases;
        const ControlMode mcpModes[] = { modeMackie, modeLogic, modeUsrdefMcp };

        for (auto mode : mcpModes)
        {
            cases.push_back ({ "channel", mode, 1, kindButton, [] (MappableButton& b) { b.setChannel (5); },
                               [mode] (ModelSnapshot& s) { s.table (mode)[25].status = 0x94; }, "chan", 5 });
            cases.push_back ({ "type cc", mode, 1, kindButton, [] (MappableButton& b) { b.setType (11); },
                               [mode] (ModelSnapshot& s) { s.table (mode)[25].type = 11; s.table (mode)[25].status = 0xB0; }, "type", "cc" });
            cases.push_back ({ "type none", mode, 45, kindButton, [] (MappableButton& b) { b.setType (0); },
                               [mode] (ModelSnapshot& s) { s.table (mode)[85].type = 0; s.table (mode)[85].status = 0x00; }, "type", "null" });
            cases.push_back ({ "type unknown", mode, 2, kindButton, [] (MappableButton& b) { b.setType (10); },
                               [mode] (ModelSnapshot& s) { s.table (mode)[26].type = 10; s.table (mode)[26].status = 0xA0; }, "type", "" });
            cases.push_back ({ "value", mode, 65, kindKnob, [] (MappableButton& b) { b.setValue (20); },
                               [mode] (ModelSnapshot& s) { s.table (mode)[71].data1 = 20; }, "value", 20 });
            cases.push_back ({ "value1", mode, 85, kindMasterFader, [] (MappableButton& b) { b.setValue1 (currentMode(), kindMasterFader, 3); },
                               [] (ModelSnapshot&) {}, "value1", 3 });
            cases.push_back ({ "velocity of a button", mode, 1, kindButton, [] (MappableButton& b) { b.setVelocity (5); },
                               [mode] (ModelSnapshot& s)
                               {
                                   s.rotation[8][1] = 5;
                                   if (mode == modeUsrdefMcp) s.usrdefMcp[25].data2 = 5;
                               }, "velo", 5, false });
        }

        cases.push_back ({ "velocity of knob 67 on controller 18", modeUsrdefMcp, 67, kindKnob,
                           [] (MappableButton& b) { b.setValue (18); b.setVelocity (9); },
                           [] (ModelSnapshot& s) { s.usrdefMcp[73].data1 = 18; s.usrdefMcp[73].data2 = 9; s.rotation[2][0] = 9; },
                           "velo", 9 });
        cases.push_back ({ "velocity of knob 67 on controller 30", modeMackie, 67, kindKnob,
                           [] (MappableButton& b) { b.setValue (30); b.setVelocity (9); },
                           [] (ModelSnapshot& s) { s.mackie[73].data1 = 30; s.rotation[2][1] = 9; }, "velo", 9 });

        cases.push_back ({ "channel", modeProTools, 1, kindButton, [] (MappableButton& b) { b.setChannel (5); },
                           [] (ModelSnapshot&) {}, "chan", 5 });
        cases.push_back ({ "type", modeProTools, 1, kindButton, [] (MappableButton& b) { b.setType (14); },
                           [] (ModelSnapshot&) {}, "type", "pitch" });
        cases.push_back ({ "value", modeProTools, 1, kindButton, [] (MappableButton& b) { b.setValue (40); },
                           [] (ModelSnapshot&) {}, "value", 40 });
        cases.push_back ({ "velocity", modeProTools, 66, kindKnob, [] (MappableButton& b) { b.setVelocity (1); },
                           [] (ModelSnapshot& s) { s.rotation[1][1] = 1; }, "velo", 1, false });

        cases.push_back ({ "value1 of the master fader", modeUsrdefHui, 85, kindMasterFader,
                           [] (MappableButton& b) { b.setValue1 (modeUsrdefHui, kindMasterFader, 64); },
                           [] (ModelSnapshot& s) { s.hui.faders[8][0] = 64; }, "value1", 64 });
        cases.push_back ({ "value2 of a fader", modeUsrdefHui, 78, kindFader,
                           [] (MappableButton& b) { b.setValue2 (modeUsrdefHui, kindFader, 6); },
                           [] (ModelSnapshot& s) { s.hui.faders[1][1] = 6; }, "value2", 6 });
        cases.push_back ({ "value1 of key 49", modeUsrdefHui, 49, kindButton,
                           [] (MappableButton& b) { b.setValue1 (modeUsrdefHui, kindButton, 20); },
                           [] (ModelSnapshot& s) { s.hui.buttons[40][0] = 20; }, "value1", 20 });
        cases.push_back ({ "value2 of jog direction 89", modeUsrdefHui, 89, kindButton,
                           [] (MappableButton& b) { b.setValue2 (modeUsrdefHui, kindButton, 70); },
                           [] (ModelSnapshot& s) { s.hui.buttons[66][1] = 70; }, "value2", 70 });
        cases.push_back ({ "value2 of a knob", modeUsrdefHui, 70, kindKnob,
                           [] (MappableButton& b) { b.setValue2 (modeUsrdefHui, kindKnob, 2); },
                           [] (ModelSnapshot& s) { s.hui.knobs[5][1] = 2; }, "value2", 2 });
        cases.push_back ({ "value1 of the jog wheel", modeUsrdefHui, 74, kindJogWheel,
                           [] (MappableButton& b) { b.setValue1 (modeUsrdefHui, kindJogWheel, 12); },
                           [] (ModelSnapshot& s) { s.hui.jogs[1][0] = 12; }, "value1", 12 });
        cases.push_back ({ "value2 named with another mode", modeUsrdefHui, 78, kindFader,
                           [] (MappableButton& b) { b.setValue2 (modeMackie, kindFader, 6); },
                           [] (ModelSnapshot&) {}, "value2", 6 });
        cases.push_back ({ "channel", modeUsrdefHui, 1, kindButton, [] (MappableButton& b) { b.setChannel (3); },
                           [] (ModelSnapshot&) {}, "chan", 3 });
        cases.push_back ({ "value", modeUsrdefHui, 1, kindButton, [] (MappableButton& b) { b.setValue (7); },
                           [] (ModelSnapshot&) {}, "value", 7 });
        return cases;
    }
}

TEST_F (MappableButtonTest, EverySetterWritesExactlyItsTablesAndProperty)
{
    for (auto& c : setterCases())
    {
        resetStoreForTest();
        SCOPED_TRACE (modeKey (c.mode).toStdString() + ": " + c.name);

        store().setMode (c.mode);
        juce::Label caption;
        auto b = bound (c.id, c.kind);
        b->setCaptionLabel (&caption);

        ModelSnapshot expected;
        c.expectedChange (expected);
        const auto mapBefore = store().getModes().createXml()->toString();

        caption.setText ("stale", juce::dontSendNotification);
        c.act (*b);

        ModelSnapshot after;
        EXPECT_TRUE (after == expected) << "differs in: " << after.describeDifferences (expected);
        EXPECT_EQ (findControl (store().getCurrentMap(), c.id)[c.property].toString(), c.propertyValue.toString());
        EXPECT_EQ (caption.getText() != "stale", c.captionRefreshed);

        // No other map changed.
        auto mapAfter = store().getModes().createXml();
        auto modesCopy = juce::ValueTree::fromXml (mapBefore);
        auto edited = findControl (modesCopy.getChildWithProperty ("mode", modeKey (c.mode)), c.id);
        edited.copyPropertiesFrom (findControl (store().getCurrentMap(), c.id), nullptr);
        EXPECT_EQ (mapAfter->toString(), modesCopy.createXml()->toString());
    }
}
