#pragma once

// The firmware upgrade wizard without its window: five steps (Connect, Erase, Activate,
// Load File or Select Version, Upgrade), which of their buttons take clicks, the title and
// status texts, the T and M toggles, the rules for closing while a step runs, and the
// firmware acquisition from the server catalogue or a local file. Every question to the
// user and every pause goes through WizardPrompts, so a view shows them as dialogs and a
// test answers them from a script.

#include "firmware/MidiInputHandler.h"

#include <juce_data_structures/juce_data_structures.h>

#include <array>
#include <functional>

namespace orvex
{
    class WizardPrompts
    {
    public:
        virtual ~WizardPrompts() = default;

        enum class Box { info, warning, plain };

        // The port chooser, titled "Choose Your Orvex Device"; false when cancelled.
        virtual bool choosePort (juce::String& chosenName) = 0;

        // A box with one OK button; returns when it is closed, or at once when later is set.
        virtual void tell (Box kind, const juce::String& title, const juce::String& message, bool later = false) = 0;

        // A file to open; an invalid file when cancelled.
        virtual juce::File chooseFile (const juce::String& title, const juce::File& initial, const juce::String& patterns) = 0;

        // The version chooser over the catalogue's entries; false when cancelled.
        virtual bool chooseVersion (const juce::ValueTree& catalogue, int& chosenIndex) = 0;

        // Waits the given time; with endsWhenClosing, less once a close has been requested.
        virtual void wait (int milliseconds, bool endsWhenClosing) = 0;
    };

    class UpgradeWizard : private UpgradeObserver
    {
    public:
        static constexpr int numSteps = 5;

        UpgradeWizard (ModelId callerModel, bool serverMode, WizardPrompts& prompts);

        // Sends the reset broadcast first, so that a unit left in upgrade mode restarts.
        ~UpgradeWizard() override;

        // The five steps. While one runs, a click on any of them is ignored.
        void connectClicked();
        void eraseClicked();
        void activateClicked();
        void loadFirmwareClicked();
        void upgradeClicked();
        void stepClicked (int step);

        // Hidden keys: T forces the caller's model, M switches between server and file.
        // A wizard starts without T.
        void toggleForceModel();
        void toggleServerMode();
        bool isForceModel() const noexcept             { return forceModel; }

        // Whether a firmware acquisition (a download or a file's reading) runs.
        bool isAcquisitionRunning() const noexcept     { return acquisitionRunning; }

        // Called whenever what a view shows may have changed.
        std::function<void()> onChange;

        // What the view shows.
        bool isStepEnabled (int step) const;
        int getCurrentStep() const noexcept            { return currentStep; }
        double& getProgressRef() noexcept              { return progress; }
        double getProgress() const noexcept            { return progress; }
        juce::String getTitle() const                  { return title; }
        juce::String getStatusText() const             { return statusText; }
        static juce::String getStepName (int step, bool serverMode);
        static juce::String getStepInstructions (int step, bool serverMode);

        // State.
        bool isServerMode() const noexcept             { return serverMode; }
        bool wasOpenedInServerMode() const noexcept    { return initialServerMode; }
        ModelId getModel() const noexcept              { return model; }
        ModelId getIdentifiedModel() const noexcept    { return identifiedModel; }
        juce::String getConnectDeviceName() const      { return connectDeviceName; }
        juce::String getUpgradeDeviceName() const      { return upgradeDeviceName; }
        juce::ValueTree& getCatalogue() noexcept       { return catalogue; }
        juce::File& getFirmwareFileRef() noexcept      { return firmwareFile; }
        MidiInputHandler* getLink() const noexcept     { return link.get(); }
        MidiInputHandler& getOrCreateLink();

        // Closing while a step runs waits until it has returned. A close requested during a
        // download cancels it; one during the write to the unit waits for the write to end,
        // and the status line says so.
        bool isBusy() const noexcept                   { return runningHandlers > 0; }
        bool isCloseRequested() const noexcept         { return pendingClose != nullptr; }
        void requestClose (std::function<void()> closeNow);

        // The link's reports.
        void setStatusText (const juce::String& text) override;
        void setUpgradeProgress (int done, int total) override;

    private:
        struct BusyScope;
        enum Lock { none = 0, connect = 1, connectAndErase = 3, all = 31 };

        void setStep (int n, int lockedSteps = none);
        void lockSteps (int lockedSteps);
        void setTitle (const juce::String& newTitle);
        void setTitleSuffix (const juce::String& text);
        void changed();

        void runAcquisition();
        bool acquireFromServer();
        void useImage (const juce::File& file);

        WizardPrompts& prompts;
        bool serverMode, initialServerMode;
        ModelId model, callerModel, identifiedModel;
        juce::CriticalSection progressLock;
        int currentStep = -1;
        int locked = none;
        double progress = 0.0;
        juce::String connectDeviceName, upgradeDeviceName;
        juce::File firmwareFile;
        juce::ValueTree catalogue;
        std::unique_ptr<MidiInputHandler> link;
        juce::String title { "Firmware Upgrade" };
        juce::String statusText { "Upgrade Progress" };
        int runningHandlers = 0;
        bool writing = false;
        bool forceModel = false;
        bool acquisitionRunning = false;
        std::function<void()> pendingClose;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UpgradeWizard)
    };

    // The maker's web address shown in the manual-mode instruction.
    juce::String getMakerWebAddress();

    // The file of the catalogue's entry at index; an empty URL for an index outside it.
    juce::URL getCatalogueFirmwareUrl (const juce::ValueTree& catalogue, int index);

    // The line the version chooser shows for the catalogue's entry at index: "name vversion",
    // every line break or other control character the server put in it shown as a space, a
    // name longer than maxShownNameLength or a version longer than maxShownVersionLength cut
    // short with an ellipsis.
    juce::String getCatalogueEntryText (const juce::ValueTree& catalogue, int index);
    constexpr int maxShownNameLength = 48;
    constexpr int maxShownVersionLength = 24;
}
