/*
 * Keeps the two homes of a control's message in step: the record in the map, and the tables
 * outside it. Each write function first updates the table its mode uses, if there is one, and then
 * sets the record's property through put(). The mode tests matter because the tables are shared
 * globals.
 */
#include "ControlEdits.h"

namespace
{
    void put (juce::ValueTree& record, const juce::Identifier& name, const juce::var& v)
    {
        // No undo manager is passed: EditHistory finds changes by comparing snapshots, so a second
        // record of them here would be redundant.
        if (record.isValid())
            record.setProperty (name, v, nullptr);
    }

    SlotRecord& slotOf (ControlMode mode, int id)
    {
        return slotRecord (mode, hardwareSlot (id));
    }

    void writePairByte (ControlMode mode, ControlKind kind, int id, int byteIndex, int v)
    {
        if (mode != modeUsrdefHui)
            return;

        // An id without a place in the kind's working copy gives null and leaves the copies alone.
        if (auto* pair = huiWorkingPair (kind, id))
            (*pair)[(size_t) byteIndex] = (juce::uint8) v;
    }
}

namespace ControlEdits
{
    void writeChannel (ControlMode mode, int id, juce::ValueTree record, int channel)
    {
        if (isMcpMode (mode))
        {
            auto& s = slotOf (mode, id);
            // Channels count from 1 in the record and from 0 in the status byte, whose high nibble
            // is kept: channel 16 turns 90 into 9F.
            s.status = (juce::uint8) ((s.status & 0xF0) | ((channel - 1) & 0x0F));
        }

        put (record, MapIds::chan, channel);
    }

    void writeType (ControlMode mode, int id, juce::ValueTree record, int nibble)
    {
        if (isMcpMode (mode))
        {
            auto& s = slotOf (mode, id);
            s.type = (juce::uint8) nibble;
            // The channel in the low nibble survives a change of type: nibble 11 turns 93 into B3.
            s.status = (juce::uint8) (((nibble * 16) & 0xF0) | (s.status & 0x0F));
        }

        juce::String name;
        if (nibble == nibbleNote)       name = typeName (typeNote);
        else if (nibble == nibbleCC)    name = typeName (typeCC);
        else if (nibble == nibblePitch) name = typeName (typePitch);
        else if (nibble == 0)           name = typeName (typeNull);

        put (record, MapIds::type, name);
    }

    void writeValue1 (ControlMode mode, ControlKind kind, int id, juce::ValueTree record, int v)
    {
        writePairByte (mode, kind, id, 0, v);
        put (record, MapIds::value1, v);
    }

    void writeValue2 (ControlMode mode, ControlKind kind, int id, juce::ValueTree record, int v)
    {
        writePairByte (mode, kind, id, 1, v);
        put (record, MapIds::value2, v);
    }

    void writeValue (ControlMode mode, int id, juce::ValueTree record, int v)
    {
        if (isMcpMode (mode))
            slotOf (mode, id).data1 = (juce::uint8) v;

        put (record, MapIds::value, v);
    }

    void writeVelocity (ControlMode mode, int id, juce::ValueTree record, int velocity, int controller)
    {
        if (mode == modeUsrdefMcp)
            slotOf (mode, id).data2 = (juce::uint8) velocity;

        // Written in every mode, unlike data2 above. For knob 65, controller 16 selects the first
        // byte of pair 0 and controller 7 the second.
        rotationByte (id, controller) = (juce::uint8) velocity;
        put (record, MapIds::velo, velocity);
    }
}
