#pragma once

// The writes of one control's message: each puts a property into the control's record in
// the map and the same value into the tables outside the map that "Send Data" reads (the
// MCP slot tables, the rotation pairs, the usrdef-hui working copies). `id` names the
// control; its slot is the one the jog page shown gives it. An invalid record takes no
// property, the tables are written all the same.

#include "ControlModes.h"

namespace ControlEdits
{
    void writeChannel (ControlMode mode, int id, juce::ValueTree record, int channel);
    // A status nibble (9, 11, 14; 0 for "null"); the record takes the type's name.
    void writeType (ControlMode mode, int id, juce::ValueTree record, int nibble);
    // The zone (value1) or port byte (value2) of a usrdef-hui control of a kind.
    void writeValue1 (ControlMode mode, ControlKind kind, int id, juce::ValueTree record, int v);
    void writeValue2 (ControlMode mode, ControlKind kind, int id, juce::ValueTree record, int v);
    void writeValue (ControlMode mode, int id, juce::ValueTree record, int v);
    // The velocity; the rotation-pair byte written is the one used with `controller`, the
    // value the control stands for.
    void writeVelocity (ControlMode mode, int id, juce::ValueTree record, int velocity, int controller);
}
