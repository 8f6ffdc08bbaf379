#pragma once

// The firmware upgrade wizard: Connect, Erase, Activate, Select Version / Load File and
// Upgrade, with a progress bar and a status line, and the link object that speaks the
// upgrade protocol with a unit in upgrade mode.

#include "firmware/DeviceModels.h"
#include "firmware/UpgradeProtocol.h"

#include "link/MidiPorts.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>

namespace orvex
{
    class FirmwareUpgradeComponent : public juce::Component,
                                     public juce::Button::Listener
    {
    public:
        //==============================================================================
        // The MIDI link to a unit in upgrade mode: its two ports, the firmware image and
        // the reply flags the MIDI input thread sets.
        class MidiInputHandler : public juce::MidiInputCallback
        {
        public:
            MidiInputHandler (FirmwareUpgradeComponent* owner, ModelId model);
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
            // One wait slice: the message loop runs for up to 33 ms, less once the flag is set.
            void waitSlice (const std::atomic<bool>& flag);
            bool waitForFlag (const std::atomic<bool>& flag, int& slices, int limit);
            void sendFrame (const juce::uint8* bytes, int count, double pauseBefore, double pauseAfter, std::atomic<bool>& reply);

            FirmwareUpgradeComponent* owner;
            std::unique_ptr<MidiInputPort> input;
            std::unique_ptr<MidiOutputPort> output;
            juce::File firmwareFile;
            juce::HeapBlock<juce::uint8> image;
            juce::uint32 size = 0;
            ModelId model;
            std::atomic<bool> connected { false }, erased { false }, blockWritten { false }, resetDone { false };

            JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiInputHandler)
        };

        //==============================================================================
        FirmwareUpgradeComponent (ModelId callerModel, bool serverMode);
        ~FirmwareUpgradeComponent() override;

        void paint (juce::Graphics&) override;
        bool keyPressed (const juce::KeyPress&) override;
        void resized() override;
        void buttonClicked (juce::Button*) override;

        // Called by the link object.
        void setStatusText (const juce::String& text);
        void setUpgradeProgress (int done, int total);

        void setStep (int n);
        void updateStepButtons();
        void setTitleSuffix (const juce::String& text);
        static juce::String getStepName (int step, bool serverMode);
        static juce::String getStepInstructions (int step, bool serverMode);
        void showAbout();

        void connectClicked();
        void eraseClicked();
        void activateClicked();
        void loadFirmwareClicked();
        void upgradeClicked();

        // State the tests and the acquisition read.
        int getCurrentStep() const noexcept          { return currentStep; }
        double getProgress() const noexcept          { return progress; }
        bool isServerMode() const noexcept           { return serverMode; }
        ModelId getModel() const noexcept            { return model; }
        ModelId getIdentifiedModel() const noexcept  { return identifiedModel; }
        juce::String getConnectDeviceName() const    { return connectDeviceName; }
        juce::String getUpgradeDeviceName() const    { return upgradeDeviceName; }
        juce::String getTitle() const                { return title; }
        juce::String getStatusText() const           { return statusLabel.getText(); }
        juce::ValueTree& getCatalogue() noexcept     { return catalogue; }
        juce::File& getFirmwareFileRef() noexcept    { return firmwareFile; }
        MidiInputHandler* getLink() const noexcept   { return link.get(); }
        MidiInputHandler& getOrCreateLink();
        juce::TextButton& getStepButton (int i)      { return stepButtons[(size_t) i]; }
        juce::Label& getStepTitle (int i)            { return stepTitles[(size_t) i]; }
        juce::Label& getStepCaption (int i)          { return stepCaptions[(size_t) i]; }
        juce::Label& getStepInstruction (int i)      { return stepInstructions[(size_t) i]; }
        juce::Label& getNoteCaption()                { return noteCaption; }
        juce::Label& getNoteText()                   { return noteText; }
        juce::Label& getStatusLabel()                { return statusLabel; }
        juce::ProgressBar& getProgressBar()          { return progressBar; }

        // Closing while a step handler runs waits until it has returned.
        // A close requested during a download cancels it; one during the write to the unit
        // waits for the write to end, and the status line says so.
        bool isBusy() const noexcept { return runningHandlers > 0; }
        void requestClose (std::function<void()> closeNow);
        bool isCloseRequested() const noexcept { return pendingClose != nullptr; }

        void setConnectAndEraseEnabled (bool enabled);

        // Shows a chooser of this wizard modally; returns the modal result.
        int runChooser (juce::Component& chooser, const juce::String& dialogTitle);

    private:
        struct BusyScope;
        void applyTitle (const juce::String& newTitle);
        void sendResetBroadcast();
        juce::String choosePort (bool& chosen);

        bool serverMode;
        bool initialServerMode;
        ModelId model;
        std::array<juce::Label, 5> stepTitles, stepCaptions, stepInstructions;
        std::array<juce::TextButton, 5> stepButtons;
        juce::Label noteCaption, noteText;
        juce::Label statusLabel;
        juce::CriticalSection progressLock;
        int currentStep = -1;
        double progress = 0.0;
        juce::ProgressBar progressBar { progress };
        juce::String connectDeviceName;
        juce::String upgradeDeviceName;
        juce::File firmwareFile;
        ModelId callerModel;
        juce::ValueTree catalogue;
        std::unique_ptr<MidiInputHandler> link;
        ModelId identifiedModel;

        juce::String title { "Firmware Upgrade" };
        int runningHandlers = 0;
        bool writing = false;
        std::function<void()> pendingClose;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FirmwareUpgradeComponent)
    };

    // Opens the wizard modally for the caller's model; returns the dialog's result (0 when
    // the user declines the warning).
    int runFirmwareUpgradeWizard (ModelId callerModel, juce::Component* centreAround, bool showWarning, bool serverMode);

    // Process-wide state of the upgrader.
    bool isForceModel();
    void setForceModel (bool force);
    bool isAcquisitionRunning();

    // The firmware acquisition of the fourth step button: from the server catalogue or a
    // local file, into the wizard's link object.
    void runFirmwareAcquisition (FirmwareUpgradeComponent& wizard);

    // Whether the byte throttle of the write phase applies: on the operating system
    // recorded when the wizard opened (Windows 10 and later, Linux).
    bool isThrottleActive();
    void setThrottleOperatingSystem (int operatingSystemType);

    // The maker's web address shown in the manual-mode instruction.
    juce::String getMakerWebAddress();
}
