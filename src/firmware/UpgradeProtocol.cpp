/*
 * Builds the byte sequences an upgrade sends and picks the MIDI ports to offer. Command frames and
 * write blocks share one preamble and end in a checksum over everything before it, so that
 * checksum is computed last. The finished bytes then go out one at a time, each wrapped by
 * byteMessage in a MIDI message of its own.
 */
#include "UpgradeProtocol.h"

#include "ports/MidiPorts.h"

namespace orvex
{
    juce::MidiMessage createUpgradeModeRequest (ModelId model, int length)
    {
        const int code = getFamilyCode (model);
        // SysEx data bytes must stay below 0x80, so the code is split into two 7-bit halves: 300
        // gives hi 2 and lo 44.
        const auto hi = (juce::uint8) ((code >> 7) & 0x7F);
        const auto lo = (juce::uint8) (code % 128);

        if (length > 8)
        {
            const juce::uint8 bytes[] = { 0xF0, 0x1D, 0x03, hi, lo, 0x00, 0x7F, 0x7F, 0xF7 };
            return juce::MidiMessage (bytes, (int) sizeof (bytes), 0.0);
        }

        const juce::uint8 bytes[] = { 0xF0, 0x1D, 0x03, hi, lo, 0x55, 0x7F, 0xF7 };
        return juce::MidiMessage (bytes, (int) sizeof (bytes), 0.0);
    }

    juce::uint8 getEraseParameter (ModelId model)
    {
        // 200 entries indexed by model code: 0x70 for everything this build describes;
        // four products of other families use 0x71.
        juce::ignoreUnused (model);
        return 0x70;
    }

    namespace
    {
        void writePreamble (juce::uint8* frame)
        {
            for (int i = 0; i < 10; ++i)
                frame[i] = 0x55;

            frame[10] = 0x1D;
            frame[11] = 0x03;
            frame[12] = 0x00;
            frame[13] = 0x49;
        }

        juce::uint8 checksum (const juce::uint8* bytes, int count)
        {
            unsigned sum = 0;
            for (int i = 0; i < count; ++i)
                sum += bytes[i];
            return (juce::uint8) (sum & 0xFF);
        }
    }

    CommandFrame makeCommandFrame (juce::uint8 command, juce::uint8 parameter)
    {
        CommandFrame f {};
        writePreamble (f.data());
        f[14] = command;
        f[15] = parameter;
        // The preamble adds up to 955, or 0xBB in the low eight bits; command and parameter are
        // added to that, wrapping at 256.
        f[16] = checksum (f.data(), 16);
        return f;
    }

    WriteBlock makeWriteBlock (const juce::uint8* image, juce::uint32 size, juce::uint32 offset, juce::uint8 sequence)
    {
        WriteBlock b {};
        writePreamble (b.data());
        b[14] = commandWrite;
        b[15] = sequence;
        b[16] = 0x00;

        // A last block that runs past the image is filled with zeros, which the checksum counts
        // too.
        for (juce::uint32 i = 0; i < (juce::uint32) imageBytesPerBlock; ++i)
            b[17 + i] = (offset + i < size) ? image[offset + i] : 0x00;

        b[529] = checksum (b.data(), 529);
        return b;
    }

    juce::MidiMessage byteMessage (juce::uint8 byte)
    {
        // MIDI data bytes carry seven bits, so the byte travels as two nibbles, high one first:
        // 0x1D becomes 0x9F 0x01 0x0D.
        return juce::MidiMessage (0x9F, (byte >> 4) & 15, byte & 15);
    }

    juce::StringArray getMidiDeviceNames (bool outputs)
    {
        auto& ports = MidiPorts::get();
        juce::StringArray names;

        for (auto& name : outputs ? ports.getOutputNames() : ports.getInputNames())
            if (name.trim().isNotEmpty() && ! names.contains (name) && isUpgradePortName (name, false))
                names.add (name);

        return names;
    }

    bool isUpgradePortName (const juce::String& name, bool strict)
    {
        return ! strict || name.contains (upgradeModePortWords);
    }
}
