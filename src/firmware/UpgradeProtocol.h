#pragma once

// The firmware upgrade protocol on the wire: the enter-upgrade-mode request, the
// command frames and the write blocks. Every frame byte travels as a note-on on
// channel 16 whose note is the byte's high nibble and whose velocity its low nibble.

#include "DeviceModels.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>

namespace orvex
{
    // The request that restarts a unit in its upgrade mode: the 9-byte form for a
    // length above 8, the 8-byte form otherwise.
    juce::MidiMessage createUpgradeModeRequest (ModelId model, int length);

    constexpr juce::uint8 commandConnect = 0x7F;
    constexpr juce::uint8 commandErase = 0x00;
    constexpr juce::uint8 commandReset = 0x02;
    constexpr juce::uint8 commandWrite = 0x01;

    // Reply codes, the second byte of a message from a unit in upgrade mode.
    constexpr int replyConnected = 0x7F;
    constexpr int replyErased = 0x00;
    constexpr int replyBlockWritten = 0x01;
    constexpr int replyResetDone = 0x02;

    constexpr int commandFrameSize = 17;
    constexpr int writeBlockSize = 530;
    constexpr int imageBytesPerBlock = 512;
    constexpr juce::uint32 minimumImageSize = 512;
    constexpr juce::uint32 imageSizeLimit = 0xF800; // images must be smaller

    using CommandFrame = std::array<juce::uint8, commandFrameSize>;
    using WriteBlock = std::array<juce::uint8, writeBlockSize>;

    // The erase parameter of a model (0x70 for this family).
    juce::uint8 getEraseParameter (ModelId model);

    CommandFrame makeCommandFrame (juce::uint8 command, juce::uint8 parameter);

    // The block of 512 image bytes from offset (zero-filled past the end).
    WriteBlock makeWriteBlock (const juce::uint8* image, juce::uint32 size, juce::uint32 offset, juce::uint8 sequence);

    // One frame byte as its note-on message.
    juce::MidiMessage byteMessage (juce::uint8 byte);

    // The words in the port name of a unit in its upgrade mode.
    constexpr const char* upgradeModePortWords = "Orvex firmware upgrade";

    // MIDI output (true) or input (false) port names: no duplicates, no blank names.
    juce::StringArray getMidiDeviceNames (bool outputs);

    // With strict, whether the name is the one a unit in upgrade mode shows.
    bool isUpgradePortName (const juce::String& name, bool strict);
}
