/*
 * Puts MIDI bytes into words by two routes. ofRecord takes a six-byte transfer record and picks
 * the MCP or HUI wording by the mode, while ofMessage and ofHuiSwitch take what arrives from the
 * unit. The functions keep no state and share the small helpers for channel and note, so both
 * routes name these alike.
 */
#include "MessageWords.h"

namespace
{
    // The low half of the status byte counts channels from 0: 0xE8 reads as channel 9.
    juce::String channelWords (int status)
    {
        return "channel " + juce::String ((status & 0x0F) + 1);
    }

    juce::String noteWords (int note)
    {
        return juce::String (note) + " (" + noteName (note & 0x7F).trim() + ")";
    }

    juce::String mcpWords (const TransferRecord& r, bool encoder)
    {
        // Chosen by the record's type byte; the status byte supplies only the channel. A record of
        // zeros, as MappingTransfer::record returns outside its slots, reads as "No message".
        switch (r[0])
        {
            case 0:
                return "No message";

            case nibbleNote:
                return "Note " + noteWords (r[2]) + ", " + channelWords (r[1]) + ", velocity " + juce::String (r[3]);

            case nibbleCC:
            {
                auto words = "CC " + juce::String (r[2]) + ", " + channelWords (r[1]);

                // The fourth byte is a plain value for other controls but the rotation mode for an
                // encoder: { 0x0B, 0xB0, 16, 64 } reads as "CC 16, channel 1, Incremental
                // rotation".
                if (! encoder)
                    return words + ", value " + juce::String (r[3]);

                if (r[3] == 64)  return words + ", Incremental rotation";
                if (r[3] == 127) return words + ", Numerical rotation";
                return words + ", rotation value " + juce::String (r[3]);
            }

            case nibblePitch:
                return "Pitch bend, " + channelWords (r[1]);

            default:
                return "Unknown message type " + juce::String (r[0]);
        }
    }

    // jogWheel: the record of the turning wheel (its page-0 slots), whose two directions
    // share zone 13 and differ in the value.
    juce::String huiWords (bool jogWheel, const TransferRecord& r)
    {
        // The third byte tells the record forms apart: 0x0F starts a zone and port pair,
        // 0x40..0x4F with 0x40 after it is a V-pot, and the rest are faders.
        if (r[2] == 0x0F)
        {
            if (jogWheel)
                return "HUI jog wheel, zone " + juce::String (r[3]) + ", " + ((r[5] & 0x40) != 0 ? "forward" : "back");

            // The mask drops the press bit 0x40, so port byte 0x42 reads as port 2.
            return "HUI zone " + juce::String (r[3]) + ", port " + juce::String (r[5] & 0x0F);
        }

        if (r[2] >= 0x40 && r[2] <= 0x4F && r[3] == 0x40)
            return "HUI V-pot " + juce::String (r[2] - 0x40 + 1) + ", CC " + juce::String (r[2]);

        return "HUI fader " + juce::String (r[2] + 1) + ", CC " + juce::String (r[2]) + " and " + juce::String (r[4]);
    }
}

namespace MessageWords
{
    juce::String ofRecord (ControlMode mode, int id, const TransferRecord& record, bool encoder)
    {
        // Encoder alone isn't enough, because knobs set it too; the id limits the jog wording to
        // the wheel.
        return isHuiMode (mode) ? huiWords (encoder && (id == 73 || id == 74), record) : mcpWords (record, encoder);
    }

    juce::String ofMessage (const juce::uint8* data, int size)
    {
        if (size < 1)
            return {};

        const int status = data[0];
        // A data byte beyond size counts as 0, so a short message is still worded without reading
        // past its end. The status byte must come first.
        const int d1 = size > 1 ? data[1] & 0x7F : 0;
        const int d2 = size > 2 ? data[2] & 0x7F : 0;
        const auto channel = ", " + channelWords (status);

        switch (status & 0xF0)
        {
            case 0x80: return "Note off " + noteWords (d1) + channel;
            case 0x90: return "Note " + noteWords (d1) + channel + ", velocity " + juce::String (d2);
            case 0xA0: return "Aftertouch, note " + noteWords (d1) + channel + ", value " + juce::String (d2);
            case 0xB0: return "CC " + juce::String (d1) + channel + ", value " + juce::String (d2);
            case 0xC0: return "Program change " + juce::String (d1) + channel;
            case 0xD0: return "Channel pressure " + juce::String (d1) + channel;
            // The first data byte holds the low seven bits: 0 and 64 give 0 + 64 x 128 = 8192, the
            // centre.
            case 0xE0: return "Pitch bend" + channel + ", value " + juce::String (d1 | (d2 << 7));
            default:   return "System message " + juce::String::toHexString (status).toUpperCase();
        }
    }

    juce::String ofHuiSwitch (int zone, int portByte)
    {
        // Bit 0x40 separates press from release and the low four bits are the port: 0x43 is port 3
        // pressed, 0x03 is port 3 released.
        return "HUI zone " + juce::String (zone) + ", port " + juce::String (portByte & 0x0F)
               + ((portByte & 0x40) != 0 ? ", press" : ", release");
    }
}
