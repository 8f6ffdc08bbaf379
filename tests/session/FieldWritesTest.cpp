// Each write of a control's message puts its property into the control's record and
// exactly its bytes into the tables "Send Data" reads; no other map changes.

#include "TestSupport.h"
#include "ModelSnapshot.h"

#include "session/ControlEdits.h"

class ControlEditsTest : public StoreTest {};

namespace
{
    struct SetterCase
    {
        const char* name;
        ControlMode mode;
        int id;
        ControlKind kind;
        std::function<void (ControlMode, int, juce::ValueTree)> act;
        std::function<void (ModelSnapshot&)> expectedChange;
        const char* property;
        juce::var propertyValue;
            };

    std::vector<SetterCase> setterCases()
    {
        std::vector<SetterCase> cases;
        const ControlMode mcpModes[] = { modeMackie, modeLogic, modeUsrdefMcp };

        for (auto mode : mcpModes)
        {
            cases.push_back ({ "channel", mode, 1, kindButton, [] (ControlMode mode, int id, juce::ValueTree record) { ControlEdits::writeChannel (mode, id, record, 5); },
                               [mode] (ModelSnapshot& s) { s.table (mode)[25].status = 0x94; }, "chan", 5 });
            cases.push_back ({ "type cc", mode, 1, kindButton, [] (ControlMode mode, int id, juce::ValueTree record) { ControlEdits::writeType (mode, id, record, 11); },
                               [mode] (ModelSnapshot& s) { s.table (mode)[25].type = 11; s.table (mode)[25].status = 0xB0; }, "type", "cc" });
            cases.push_back ({ "type none", mode, 45, kindButton, [] (ControlMode mode, int id, juce::ValueTree record) { ControlEdits::writeType (mode, id, record, 0); },
                               [mode] (ModelSnapshot& s) { s.table (mode)[85].type = 0; s.table (mode)[85].status = 0x00; }, "type", "null" });
            cases.push_back ({ "type unknown", mode, 2, kindButton, [] (ControlMode mode, int id, juce::ValueTree record) { ControlEdits::writeType (mode, id, record, 10); },
                               [mode] (ModelSnapshot& s) { s.table (mode)[26].type = 10; s.table (mode)[26].status = 0xA0; }, "type", "" });
            cases.push_back ({ "value", mode, 65, kindKnob, [] (ControlMode mode, int id, juce::ValueTree record) { ControlEdits::writeValue (mode, id, record, 20); },
                               [mode] (ModelSnapshot& s) { s.table (mode)[71].data1 = 20; }, "value", 20 });
            cases.push_back ({ "value1", mode, 85, kindMasterFader, [] (ControlMode mode, int id, juce::ValueTree record) { ControlEdits::writeValue1 (mode, kindMasterFader, id, record, 3); },
                               [] (ModelSnapshot&) {}, "value1", 3 });
            cases.push_back ({ "velocity of a button", mode, 1, kindButton, [] (ControlMode mode, int id, juce::ValueTree record) { ControlEdits::writeVelocity (mode, id, record, 5, (int) record["value"]); },
                               [mode] (ModelSnapshot& s)
                               {
                                   s.rotation[8][1] = 5;
                                   if (mode == modeUsrdefMcp) s.usrdefMcp[25].data2 = 5;
                               }, "velo", 5 });
        }

        cases.push_back ({ "velocity of knob 67 on controller 18", modeUsrdefMcp, 67, kindKnob,
                           [] (ControlMode mode, int id, juce::ValueTree record) { ControlEdits::writeValue (mode, id, record, 18); ControlEdits::writeVelocity (mode, id, record, 9, (int) record["value"]); },
                           [] (ModelSnapshot& s) { s.usrdefMcp[73].data1 = 18; s.usrdefMcp[73].data2 = 9; s.rotation[2][0] = 9; },
                           "velo", 9 });
        cases.push_back ({ "velocity of knob 67 on controller 30", modeMackie, 67, kindKnob,
                           [] (ControlMode mode, int id, juce::ValueTree record) { ControlEdits::writeValue (mode, id, record, 30); ControlEdits::writeVelocity (mode, id, record, 9, (int) record["value"]); },
                           [] (ModelSnapshot& s) { s.mackie[73].data1 = 30; s.rotation[2][1] = 9; }, "velo", 9 });

        cases.push_back ({ "channel", modeProTools, 1, kindButton, [] (ControlMode mode, int id, juce::ValueTree record) { ControlEdits::writeChannel (mode, id, record, 5); },
                           [] (ModelSnapshot&) {}, "chan", 5 });
        cases.push_back ({ "type", modeProTools, 1, kindButton, [] (ControlMode mode, int id, juce::ValueTree record) { ControlEdits::writeType (mode, id, record, 14); },
                           [] (ModelSnapshot&) {}, "type", "pitch" });
        cases.push_back ({ "value", modeProTools, 1, kindButton, [] (ControlMode mode, int id, juce::ValueTree record) { ControlEdits::writeValue (mode, id, record, 40); },
                           [] (ModelSnapshot&) {}, "value", 40 });
        cases.push_back ({ "velocity", modeProTools, 66, kindKnob, [] (ControlMode mode, int id, juce::ValueTree record) { ControlEdits::writeVelocity (mode, id, record, 1, (int) record["value"]); },
                           [] (ModelSnapshot& s) { s.rotation[1][1] = 1; }, "velo", 1 });

        cases.push_back ({ "value1 of the master fader", modeUsrdefHui, 85, kindMasterFader,
                           [] (ControlMode, int id, juce::ValueTree record) { ControlEdits::writeValue1 (modeUsrdefHui, kindMasterFader, id, record, 64); },
                           [] (ModelSnapshot& s) { s.hui.faders[8][0] = 64; }, "value1", 64 });
        cases.push_back ({ "value2 of a fader", modeUsrdefHui, 78, kindFader,
                           [] (ControlMode, int id, juce::ValueTree record) { ControlEdits::writeValue2 (modeUsrdefHui, kindFader, id, record, 6); },
                           [] (ModelSnapshot& s) { s.hui.faders[1][1] = 6; }, "value2", 6 });
        cases.push_back ({ "value1 of key 49", modeUsrdefHui, 49, kindButton,
                           [] (ControlMode, int id, juce::ValueTree record) { ControlEdits::writeValue1 (modeUsrdefHui, kindButton, id, record, 20); },
                           [] (ModelSnapshot& s) { s.hui.buttons[40][0] = 20; }, "value1", 20 });
        cases.push_back ({ "value2 of jog direction 89", modeUsrdefHui, 89, kindButton,
                           [] (ControlMode, int id, juce::ValueTree record) { ControlEdits::writeValue2 (modeUsrdefHui, kindButton, id, record, 70); },
                           [] (ModelSnapshot& s) { s.hui.buttons[66][1] = 70; }, "value2", 70 });
        cases.push_back ({ "value2 of a knob", modeUsrdefHui, 70, kindKnob,
                           [] (ControlMode, int id, juce::ValueTree record) { ControlEdits::writeValue2 (modeUsrdefHui, kindKnob, id, record, 2); },
                           [] (ModelSnapshot& s) { s.hui.knobs[5][1] = 2; }, "value2", 2 });
        cases.push_back ({ "value1 of the jog wheel", modeUsrdefHui, 74, kindJogWheel,
                           [] (ControlMode, int id, juce::ValueTree record) { ControlEdits::writeValue1 (modeUsrdefHui, kindJogWheel, id, record, 12); },
                           [] (ModelSnapshot& s) { s.hui.jogs[1][0] = 12; }, "value1", 12 });
        cases.push_back ({ "value2 named with another mode", modeUsrdefHui, 78, kindFader,
                           [] (ControlMode, int id, juce::ValueTree record) { ControlEdits::writeValue2 (modeMackie, kindFader, id, record, 6); },
                           [] (ModelSnapshot&) {}, "value2", 6 });
        cases.push_back ({ "channel", modeUsrdefHui, 1, kindButton, [] (ControlMode mode, int id, juce::ValueTree record) { ControlEdits::writeChannel (mode, id, record, 3); },
                           [] (ModelSnapshot&) {}, "chan", 3 });
        cases.push_back ({ "value", modeUsrdefHui, 1, kindButton, [] (ControlMode mode, int id, juce::ValueTree record) { ControlEdits::writeValue (mode, id, record, 7); },
                           [] (ModelSnapshot&) {}, "value", 7 });
        return cases;
    }
}

TEST_F (ControlEditsTest, EachWriteChangesExactlyItsTablesAndProperty)
{
    for (auto& c : setterCases())
    {
        resetStoreForTest();
        SCOPED_TRACE (modeKey (c.mode).toStdString() + ": " + c.name);

        store().setMode (c.mode);

        ModelSnapshot expected;
        c.expectedChange (expected);
        const auto mapBefore = store().getModes().createXml()->toString();

        c.act (currentMode(), c.id, findControl (store().getCurrentMap(), c.id));

        ModelSnapshot after;
        EXPECT_TRUE (after == expected) << "differs in: " << after.describeDifferences (expected);
        EXPECT_EQ (findControl (store().getCurrentMap(), c.id)[c.property].toString(), c.propertyValue.toString());

        // No other map changed.
        auto mapAfter = store().getModes().createXml();
        auto modesCopy = juce::ValueTree::fromXml (mapBefore);
        auto edited = findControl (modesCopy.getChildWithProperty ("mode", modeKey (c.mode)), c.id);
        edited.copyPropertiesFrom (findControl (store().getCurrentMap(), c.id), nullptr);
        EXPECT_EQ (mapAfter->toString(), modesCopy.createXml()->toString());
    }
}
