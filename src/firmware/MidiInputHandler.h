#pragma once

// The MIDI link to a unit in upgrade mode: its two ports, the firmware image and the reply
// flags the MIDI input thread sets. It tells an observer what it is doing and how far the
// write has come; it needs no window.

#include "firmware/DeviceModels.h"
#include "firmware/UpgradeProtocol.h"

#include "ports/MidiPorts.h"

#include <atomic>

namespace orvex
{
    // Told by the link while an upgrade runs (on the message thread).
    class UpgradeObserver
    {
    public:
        virtual ~UpgradeObserver() = default;

        virtual void setStatusText (const juce::String& text) = 0;

        // Progress 0.8 + 0.2 × done / total.
        virtual void setUpgradeProgress (int done, int total) = 0;
    };

    class MidiInputHandler : public juce::MidiInputCallback
    {
    public:
        MidiInputHandler (UpgradeObserver& observer, ModelId model);
        ~MidiInputHandler() override;

        void handleIncomingMidiMessage (juce::MidiInput* source, const juce::MidiMessage& message) override;
        void handlePartialSysexMessage (juce::MidiInput*, const juce::uint8*, int, double) override {}

        void openDevices (const juce::String& portName);
        void closeDevices();
        bool isOpen() const;
        void loadFile (const juce::File& file);
        void clearReplyFlags();
        juce::Result runUpgrade();

        juce::uint32 getImageSize() const noexcept       { return size; }
        const juce::uint8* getImageData() const noexcept { return image.get(); }
        juce::File getFirmwareFile() const               { return firmwareFile; }
        ModelId getModel() const noexcept                { return model; }

    private:
        bool waitForFlag (const std::atomic<bool>& flag, int& slices, int limit);
        void sendFrame (const juce::uint8* bytes, int count, double pauseBefore, double pauseAfter, std::atomic<bool>& reply);

        UpgradeObserver& observer;
        std::unique_ptr<MidiInputPort> input;
        std::unique_ptr<MidiOutputPort> output;
        juce::File firmwareFile;
        juce::HeapBlock<juce::uint8> image;
        juce::uint32 size = 0;
        ModelId model;
        std::atomic<bool> connected { false }, erased { false }, blockWritten { false }, resetDone { false };

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiInputHandler)
    };

    // Sends the reset frame to every upgrade-mode output port, so that a unit left in its
    // upgrade mode restarts.
    void sendResetBroadcast();

    // Whether the byte throttle of the write phase applies: on the operating system
    // recorded when the wizard opened (Windows 10 and later, Linux).
    bool isThrottleActive();
    void setThrottleOperatingSystem (int operatingSystemType);
}
