#pragma once

// The editing session driven without a window, as the panel drives it: clicks on controls
// (select), choices in the fields, the R reset, loads, undo and redo; with a virtual unit
// behind the session's port for what "Send Data" gives it. These tests look at what the
// unit gets, not when: the pauses between the blocks are passed by on the test's thread
// (the transfer tests check them as the unit sees them).

#include "TestSupport.h"
#include "ExpectedTransfer.h"
#include "VirtualUnitPorts.h"
#include "ports/Pacing.h"
#include "wire/Captions.h"
#include "wire/MappingTransfer.h"

class SessionTest : public MapTest
{
protected:
    std::unique_ptr<ScopedVirtualUnit> virtualUnit;
    Pacing::ScopedWaitsPassedBy waitsPassedBy;

    void SetUp() override
    {
        MapTest::SetUp();
        virtualUnit = std::make_unique<ScopedVirtualUnit>();
        session().setPort (virtualUnit->unit->getPortName());
    }

    void TearDown() override
    {
        editing.reset();
        virtualUnit.reset();
        MapTest::TearDown();
    }

    // A fresh session, as at a start without kept work.
    void restart()
    {
        restartSession();
        session().setPort (virtualUnit->unit->getPortName());
    }

    // Switches mode through the selectors' choices, as a user would.
    void enterMode (ControlMode mode)
    {
        if (mode <= modeProTools)
        {
            session().chooseMode (mode);
        }
        else
        {
            session().chooseMode (3);

            if (session().getMode() != mode)
                session().chooseProtocol (mode == modeUsrdefHui ? 1 : 0);
        }

        ASSERT_EQ (session().getMode(), mode);
    }

    void select (int id) { session().select (id); }
    FieldSet choose (Field f, int index) { return session().choose (f, index); }
    FieldContent field (Field f) const { return session().field (f); }

    // The text of the item a field shows ("" when none).
    juce::String text (Field f) const
    {
        const auto c = field (f);
        return juce::isPositiveAndBelow (c.selected, (int) c.items.size()) ? c.items[(size_t) c.selected].text : juce::String();
    }

    const ControlRecord& record (int id) const { return control (id); }

    // The caption of a control as its button shows it (the jog buttons their page's).
    juce::String caption (int id) const { return session().caption (id); }

    // The bytes "Send Data" writes for the current mode, without sending them (for
    // before/after comparisons; the golden checks go through the unit with sent()).
    std::vector<juce::uint8> wire()
    {
        return bytesOf (MappingTransfer::build (map(), deviceModelMain).toBytes());
    }

    // What the unit receives for the current mode.
    std::vector<juce::uint8> sent()
    {
        EXPECT_TRUE (session().send().wasOk());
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
        EXPECT_TRUE (session().save (file).wasOk());
        return file.loadFileAsString();
    }

    juce::File savedFile (const juce::String& name)
    {
        auto file = tempFile (name);
        EXPECT_TRUE (session().save (file).wasOk());
        return file;
    }

    void loadFile (const juce::File& file)
    {
        MapFile::LoadReport report;
        EXPECT_TRUE (load (file, &report).wasOk()) << report.reason;
    }
};
