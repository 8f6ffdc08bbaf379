#pragma once

// The firmware upgrade wizard's window content: the step labels and buttons, the progress
// bar and the status line over an UpgradeWizard, whose questions it asks with the
// program's dialogs.

#include "firmware/UpgradeWizard.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace orvex
{
    class FirmwareUpgradeComponent : public juce::Component,
                                     public juce::Button::Listener,
                                     private WizardPrompts
    {
    public:
        using MidiInputHandler = orvex::MidiInputHandler;

        FirmwareUpgradeComponent (ModelId callerModel, bool serverMode);
        ~FirmwareUpgradeComponent() override;

        void paint (juce::Graphics&) override;
        bool keyPressed (const juce::KeyPress&) override;
        void resized() override;
        void buttonClicked (juce::Button*) override;
        void showAbout();

        UpgradeWizard& getWizard() noexcept { return wizard; }

        // The steps, as the buttons run them.
        void connectClicked()       { wizard.connectClicked(); }
        void eraseClicked()         { wizard.eraseClicked(); }
        void activateClicked()      { wizard.activateClicked(); }
        void loadFirmwareClicked()  { wizard.loadFirmwareClicked(); }
        void upgradeClicked()       { wizard.upgradeClicked(); }

        static juce::String getStepName (int step, bool serverMode)         { return UpgradeWizard::getStepName (step, serverMode); }
        static juce::String getStepInstructions (int step, bool serverMode) { return UpgradeWizard::getStepInstructions (step, serverMode); }

        // The wizard's state, as the tests read it.
        int getCurrentStep() const noexcept          { return wizard.getCurrentStep(); }
        double getProgress() const noexcept          { return wizard.getProgress(); }
        bool isServerMode() const noexcept           { return wizard.isServerMode(); }
        ModelId getModel() const noexcept            { return wizard.getModel(); }
        ModelId getIdentifiedModel() const noexcept  { return wizard.getIdentifiedModel(); }
        juce::String getConnectDeviceName() const    { return wizard.getConnectDeviceName(); }
        juce::String getUpgradeDeviceName() const    { return wizard.getUpgradeDeviceName(); }
        juce::String getTitle() const                { return wizard.getTitle(); }
        juce::String getStatusText() const           { return statusLabel.getText(); }
        juce::ValueTree& getCatalogue() noexcept     { return wizard.getCatalogue(); }
        juce::File& getFirmwareFileRef() noexcept    { return wizard.getFirmwareFileRef(); }
        MidiInputHandler* getLink() const noexcept   { return wizard.getLink(); }
        MidiInputHandler& getOrCreateLink()          { return wizard.getOrCreateLink(); }
        bool isBusy() const noexcept                 { return wizard.isBusy(); }
        bool isCloseRequested() const noexcept       { return wizard.isCloseRequested(); }
        void requestClose (std::function<void()> closeNow) { wizard.requestClose (std::move (closeNow)); }

        juce::TextButton& getStepButton (int i)      { return stepButtons[(size_t) i]; }
        juce::Label& getStepTitle (int i)            { return stepTitles[(size_t) i]; }
        juce::Label& getStepCaption (int i)          { return stepCaptions[(size_t) i]; }
        juce::Label& getStepInstruction (int i)      { return stepInstructions[(size_t) i]; }
        juce::Label& getNoteCaption()                { return noteCaption; }
        juce::Label& getNoteText()                   { return noteText; }
        juce::Label& getStatusLabel()                { return statusLabel; }
        juce::ProgressBar& getProgressBar()          { return progressBar; }

        // Shows a chooser of this wizard modally; returns the modal result.
        int runChooser (juce::Component& chooser, const juce::String& dialogTitle);

    private:
        // What the wizard asks, as dialogs.
        bool choosePort (juce::String& chosenName) override;
        void tell (Box kind, const juce::String& title, const juce::String& message, bool later) override;
        juce::File chooseFile (const juce::String& title, const juce::File& initial, const juce::String& patterns) override;
        bool chooseVersion (const juce::ValueTree& catalogue, int& chosenIndex) override;
        void wait (int milliseconds, bool endsWhenClosing) override;

        // Shows the wizard's state: the buttons, the status line and the window's title.
        void refresh();

        UpgradeWizard wizard;
        std::array<juce::Label, 5> stepTitles, stepCaptions, stepInstructions;
        std::array<juce::TextButton, 5> stepButtons;
        juce::Label noteCaption, noteText;
        juce::Label statusLabel;
        juce::ProgressBar progressBar { wizard.getProgressRef() };

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FirmwareUpgradeComponent)
    };

    // Opens the wizard modally for the caller's model; returns the dialog's result (0 when
    // the user declines the warning).
    int runFirmwareUpgradeWizard (ModelId callerModel, juce::Component* centreAround, bool showWarning, bool serverMode);
}
