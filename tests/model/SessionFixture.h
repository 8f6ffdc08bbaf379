#pragma once

// The editing session driven without a window, as the panel drives it: clicks on controls
// (select), choices in the fields, the R reset, loads, undo and redo; with a virtual unit
// behind the store's port for what "Send Data" gives it. These tests look at what the unit
// gets, not when: the pauses between the blocks are passed by on the test's thread (the
// transfer tests check them as the unit sees them).

#include "TestSupport.h"
#include "link/ExpectedTransfer.h"
#include "wire/MappingTransfer.h"
#include "ports/Pacing.h"
#include "link/VirtualUnitPorts.h"
#include "wire/Captions.h"
#include "session/EditingSession.h"

class SessionTest : public StoreTest
{
protected:
    std::unique_ptr<EditingSession> session;
    std::unique_ptr<ScopedVirtualUnit> virtualUnit;
    Pacing::ScopedWaitsPassedBy waitsPassedBy;

    void SetUp() override
    {
        StoreTest::SetUp();
        virtualUnit = std::make_unique<ScopedVirtualUnit>();
        store().setOutputDeviceName (virtualUnit->unit->getPortName());
        session = std::make_unique<EditingSession>();
    }

    void TearDown() override
    {
        session.reset();
        virtualUnit.reset();
        jogPage = 0;
        StoreTest::TearDown();
    }

    // A fresh store and session, as at a start without kept work.
    void restart()
    {
        session.reset();
        resetStoreForTest();
        store().setOutputDeviceName (virtualUnit->unit->getPortName());
        session = std::make_unique<EditingSession>();
    }

    // Switches mode through the selectors' choices, as a user would.
    void enterMode (ControlMode mode)
    {
        if (mode <= modeProTools)
        {
            session->chooseMode (mode);
        }
        else
        {
            session->chooseMode (3);

            if (store().getMode() != mode)
                session->chooseProtocol (mode == modeUsrdefHui ? 1 : 0);
        }

        ASSERT_EQ (store().getMode(), mode);
    }

    void select (int id) { session->select (id); }
    FieldSet choose (Field f, int index) { return session->choose (f, index); }
    FieldContent field (Field f) const { return session->field (f); }

    // The text of the item a field shows ("" when none).
    juce::String text (Field f) const
    {
        const auto c = field (f);
        return juce::isPositiveAndBelow (c.selected, (int) c.items.size()) ? c.items[(size_t) c.selected].text : juce::String();
    }

    juce::ValueTree record (int id) const { return control (id); }

    // The caption of a control as its button shows it (the jog buttons their page's value).
    juce::String caption (int id) const
    {
        const auto r = record (id);
        int value = r[MapIds::value];

        for (int direction = 0; direction < 2; ++direction)
            if (session->jogButtonId (direction) == id && session->jogShownValue (direction).has_value())
                value = *session->jogShownValue (direction);

        return captionText (currentMode(), controlKind (id), id, value, r[MapIds::value1], r[MapIds::value2]);
    }

    // The bytes "Send Data" writes for the current mode, without sending them (for
    // before/after comparisons; the golden checks go through the unit with sent()).
    std::vector<juce::uint8> wire()
    {
        return bytesOf (MappingTransfer::build (store().getCurrentMap(), store().getMode(), 156).toBytes());
    }

    // What the unit receives for the current mode.
    std::vector<juce::uint8> sent()
    {
        EXPECT_TRUE (store().sendMapping().wasOk());
        auto& unit = *virtualUnit->unit;
        return bytesOf (unit.getTransfer (unit.getNumTransfers() - 1).bytes);
    }

    static std::vector<juce::uint8> golden (int mode, const std::vector<Expected::Record>& records)
    {
        return Expected::wire (Expected::header (mode, 156), records);
    }

    void expectSent (int mode, const std::vector<Expected::Record>& records)
    {
        const auto now = sent();
        const auto expected = golden (mode, records);
        EXPECT_TRUE (now == expected) << firstDifference (now, expected);
    }

    static void put (std::vector<Expected::Record>& records, int slot, Expected::Record r) { records[(size_t) (slot - 1)] = r; }

    // What "Save File" writes for the current mode.
    juce::String saved (const juce::String& name)
    {
        auto file = tempFile (name);
        EXPECT_TRUE (store().saveMapping (file).wasOk());
        return file.loadFileAsString();
    }

    juce::File savedFile (const juce::String& name)
    {
        auto file = tempFile (name);
        EXPECT_TRUE (store().saveMapping (file).wasOk());
        return file;
    }

    void load (const juce::File& file)
    {
        ZantorPlus::LoadReport report;
        EXPECT_TRUE (session->load (file, report).wasOk()) << report.reason;
    }
};
