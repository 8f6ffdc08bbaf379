/*
 * Copies the model's tables into members so that two moments can be compared. Constructing a
 * ModelSnapshot takes the copy, because the member initialisers read the live tables at that
 * point; one is built before an edit and another after it. operator== then tells whether the
 * copies agree, and describeDifferences names the places where they don't.
 */
#pragma once

#include "document/ControlModes.h"

// A copy of every table of the model that edits can change, for before/after checks.
struct ModelSnapshot
{
    SlotTable mackie = slotTable (modeMackie);
    SlotTable logic = slotTable (modeLogic);
    SlotTable usrdefMcp = slotTable (modeUsrdefMcp);
    std::array<RotationPair, numRotationPairs> rotation = rotationPairs;
    HuiWorkingCopies hui = huiWorkingCopies;
    std::array<HuiRow, numHuiRows> huiRows = huiMessageTable;

    // Modes other than logic and usrdef-mcp get the mackie copy, the HUI modes included. The
    // reference is writable: a change through it alters the snapshot and leaves the model alone.
    SlotTable& table (ControlMode mode)
    {
        if (mode == modeLogic) return logic;
        if (mode == modeUsrdefMcp) return usrdefMcp;
        return mackie;
    }

    bool operator== (const ModelSnapshot& o) const
    {
        // The hui copies are compared array by array, so an array added to HuiWorkingCopies needs
        // a term here and a loop in describeDifferences, or its changes go unnoticed.
        return mackie == o.mackie && logic == o.logic && usrdefMcp == o.usrdefMcp && rotation == o.rotation
            && hui.buttons == o.hui.buttons && hui.faders == o.hui.faders && hui.knobs == o.hui.knobs
            && hui.jogs == o.hui.jogs && huiRows == o.huiRows;
    }

    // What differs, for failure messages.
    std::string describeDifferences (const ModelSnapshot& o) const
    {
        std::string out;
        auto slots = [&out] (const char* name, const SlotTable& a, const SlotTable& b)
        {
            for (size_t s = 0; s < a.size(); ++s)
                if (a[s] != b[s])
                    out += std::string (name) + " slot " + std::to_string (s) + "; ";
        };
        slots ("mackie", mackie, o.mackie);
        slots ("logic", logic, o.logic);
        slots ("usrdef-mcp", usrdefMcp, o.usrdefMcp);

        for (size_t i = 0; i < rotation.size(); ++i)
            if (rotation[i] != o.rotation[i])
                out += "rotation pair " + std::to_string (i) + "; ";

        for (size_t i = 0; i < hui.buttons.size(); ++i)
            if (hui.buttons[i] != o.hui.buttons[i])
                out += "hui button position " + std::to_string (i) + "; ";

        for (size_t i = 0; i < hui.faders.size(); ++i)
            if (hui.faders[i] != o.hui.faders[i])
                out += "hui fader pair " + std::to_string (i) + "; ";

        for (size_t i = 0; i < hui.knobs.size(); ++i)
            if (hui.knobs[i] != o.hui.knobs[i])
                out += "hui knob pair " + std::to_string (i) + "; ";

        for (size_t i = 0; i < hui.jogs.size(); ++i)
            if (hui.jogs[i] != o.hui.jogs[i])
                out += "hui jog pair " + std::to_string (i) + "; ";

        if (huiRows != o.huiRows)
            out += "hui message table; ";

        // Equal snapshots give "nothing", so the text is never empty.
        return out.empty() ? "nothing" : out;
    }
};
