#include "FirmwareUpgradeComponent.h"
#include "FirmwareChoosers.h"

#include "panels/DialogOwner.h"
#include "panels/UserDialogs.h"
#include "model/ProductInfo.h"

namespace orvex
{
    namespace
    {
        bool forceModel = false;
        int operatingSystemCode = 0;

        const char* const wizardTitle = "Firmware Upgrade";
        const char* const upgradeModeWords = "Orvex firmware upgrade";

        const char* const closesAfterWrite = " - the wizard closes when the write ends";

        // The wizard's waits between steps: the message loop keeps running, so the window
        // paints and a click made meanwhile reaches a step that is still marked running
        // (and is ignored) instead of waiting in the queue for the step to end.
        void block (int milliseconds)
        {
            auto* mm = juce::MessageManager::getInstanceWithoutCreating();

            if (mm == nullptr || ! mm->isThisTheMessageThread())
            {
                juce::Thread::sleep (milliseconds);
                return;
            }

            const auto end = juce::Time::getMillisecondCounterHiRes() + milliseconds;

            for (auto now = juce::Time::getMillisecondCounterHiRes(); now < end; now = juce::Time::getMillisecondCounterHiRes())
                mm->runDispatchLoopUntil (juce::jmax (1, (int) (end - now)));
        }
    }

    bool isForceModel()              { return forceModel; }
    void setForceModel (bool force)  { forceModel = force; }
    juce::String getMakerWebAddress() { return ProductInfo::makerWebAddress; }

    void setThrottleOperatingSystem (int type) { operatingSystemCode = type; }

    bool isThrottleActive()
    {
        if (operatingSystemCode == 0)
            operatingSystemCode = (int) juce::SystemStats::getOperatingSystemType();

        return operatingSystemCode - (int) juce::SystemStats::Windows >= 7;
    }

    //==============================================================================
    // Marks a step handler as running; a close requested meanwhile happens once the
    // last running handler has returned.
    struct FirmwareUpgradeComponent::BusyScope
    {
        explicit BusyScope (FirmwareUpgradeComponent& w) : wizard (w)
        {
            if (wizard.runningHandlers++ == 0)
                showStepButtonsTakingClicks (false);
        }

        ~BusyScope()
        {
            if (wizard.runningHandlers == 1)
                showStepButtonsTakingClicks (true);

            if (--wizard.runningHandlers == 0 && wizard.pendingClose != nullptr)
            {
                auto closeNow = std::move (wizard.pendingClose);
                wizard.pendingClose = nullptr;
                juce::MessageManager::callAsync (std::move (closeNow));
            }
        }

        // While a step runs the step buttons are dimmed and let mouse clicks through to the
        // wizard, which ignores them; whether each is enabled stays the steps' business.
        void showStepButtonsTakingClicks (bool taking)
        {
            for (auto& b : wizard.stepButtons)
            {
                b.setInterceptsMouseClicks (taking, taking);
                b.setAlpha (taking ? 1.0f : 0.5f);
            }
        }

        FirmwareUpgradeComponent& wizard;
    };

    void FirmwareUpgradeComponent::requestClose (std::function<void()> closeNow)
    {
        if (isBusy())
        {
            pendingClose = std::move (closeNow);

            if (writing)
                setStatusText (getStatusText());
        }
        else if (closeNow != nullptr)
            closeNow();
    }

    //==============================================================================
    juce::String FirmwareUpgradeComponent::getStepName (int step, bool server)
    {
        switch (step)
        {
            case 0: return "Connect";
            case 1: return "Erase";
            case 2: return "Activate";
            case 3: return server ? "Select Version" : "Load File";
            case 4: return "Upgrade";
            default: return "Invalid Step";
        }
    }

    juce::String FirmwareUpgradeComponent::getStepInstructions (int step, bool server)
    {
        const auto name = getStepName (step, server);

        switch (step)
        {
            case 0: return "Please connect your Orvex device and click \"" + name + "\" button to create the connection.";
            case 1: return "Click \"" + name + "\" button to enter into \"Firmware upgrade mode\".";
            case 2: return "Click \"" + name + "\" button to activate the \"Firmware upgrade mode\".";
            case 3:
                if (server)
                    return "Click \"Select Version\", the process will automatically search for the most up to date firmware for your device at our website.";
                return "Download the latest firmware on \"" + getMakerWebAddress() + "\", then click the \"Load File\" button to browse the firmware file.";
            case 4: return "Click \"" + name + "\" to start the file upload process.";
            default: return {};
        }
    }

    FirmwareUpgradeComponent::FirmwareUpgradeComponent (ModelId caller, bool server)
        : serverMode (server), initialServerMode (server), model (caller),
          callerModel (caller), identifiedModel (caller)
    {
        if (serverMode)
            catalogue = juce::ValueTree ("firmwares");

        statusLabel.setText ("Upgrade Progress", juce::dontSendNotification);
        statusLabel.setJustificationType (juce::Justification::centred);
        addAndMakeVisible (statusLabel);

        progressBar.setPercentageDisplay (true);
        progressBar.setColour (juce::ProgressBar::foregroundColourId, juce::Colours::skyblue);
        addAndMakeVisible (progressBar);

        for (int i = 0; i < 5; ++i)
        {
            auto& titleLabel = stepTitles[(size_t) i];
            titleLabel.setText ("Step " + juce::String (i + 1), juce::dontSendNotification);
            titleLabel.setJustificationType (juce::Justification::centred);

            auto& caption = stepCaptions[(size_t) i];
            caption.setText ("Step " + juce::String (i + 1) + ":", juce::dontSendNotification);
            caption.setJustificationType (juce::Justification::topLeft);

            auto& instruction = stepInstructions[(size_t) i];
            instruction.setText (getStepInstructions (i, serverMode), juce::dontSendNotification);
            instruction.setJustificationType (juce::Justification::topLeft);
            instruction.setMinimumHorizontalScale (1.0f);

            for (auto* l : { &titleLabel, &caption, &instruction })
                addAndMakeVisible (l);
        }

        noteCaption.setText ("Note:", juce::dontSendNotification);
        noteCaption.setJustificationType (juce::Justification::topLeft);
        noteText.setText ("If your connected Orvex product model name does not appear on the pull-down menu, "
                          "select \"USB Audio Device\" as the MIDI In/Out device", juce::dontSendNotification);
        noteText.setJustificationType (juce::Justification::topLeft);
        addAndMakeVisible (noteCaption);
        addAndMakeVisible (noteText);

        for (int i = 0; i < 5; ++i)
        {
            auto& b = stepButtons[(size_t) i];
            b.setButtonText (getStepName (i, serverMode));
            b.addListener (this);
            addAndMakeVisible (b);
        }

        for (auto* child : getChildren())
            if (auto* l = dynamic_cast<juce::Label*> (child))
                l->setColour (juce::Label::textColourId, juce::Colours::black);

        setWantsKeyboardFocus (true);
        updateStepButtons();
        setSize (514, 464);
    }

    FirmwareUpgradeComponent::~FirmwareUpgradeComponent()
    {
        sendResetBroadcast();

        for (auto& b : stepButtons)
            b.removeListener (this);
    }

    void FirmwareUpgradeComponent::sendResetBroadcast()
    {
        const auto reset = makeCommandFrame (commandReset, 0x00);
        auto& ports = MidiPorts::get();

        for (auto& name : ports.getOutputNames())
        {
            if (name.trim().isEmpty() || ! name.contains (upgradeModeWords))
                continue;

            if (auto port = ports.openOutput (name))
            {
                for (auto b : reset)
                {
                    pauseFor (2.0);
                    port->sendMessageNow (byteMessage (b));
                }

                pauseFor (10.0);
            }
        }
    }

    //==============================================================================
    void FirmwareUpgradeComponent::paint (juce::Graphics&) {}

    void FirmwareUpgradeComponent::resized()
    {
        const int w = getWidth();
        statusLabel.setBounds (0, 10, w, 20);
        progressBar.setBounds (40, 36, w - 80, 24);

        const int x0 = w / 2 - 240;
        const int y = progressBar.getBottom() + 6;

        for (int i = 0; i < 5; ++i)
        {
            const int x = x0 + 96 * i;
            stepTitles[(size_t) i].setBounds (x, y, 90, 20);
            stepButtons[(size_t) i].setBounds (x, y + 26, 90, 20);
        }

        int rowY = stepButtons[0].getBottom() + 18;
        auto row = [&] (juce::Label& caption, juce::Label& text)
        {
            caption.setBounds (x0, rowY, 70, 20);
            text.setBounds (x0 + 76, rowY, w - caption.getRight() - 20, 50);
            rowY = text.getBottom() + 6;
        };

        row (stepCaptions[0], stepInstructions[0]);
        row (noteCaption, noteText);

        for (int i = 1; i < 5; ++i)
            row (stepCaptions[(size_t) i], stepInstructions[(size_t) i]);
    }

    bool FirmwareUpgradeComponent::keyPressed (const juce::KeyPress& key)
    {
        const auto code = key.getKeyCode();

        if (code == 'T' || code == 't')
        {
            forceModel = ! forceModel;
            applyTitle (juce::String (wizardTitle) + (forceModel ? "." : ""));
        }
        else if (code == 'M' || code == 'm')
        {
            serverMode = ! serverMode;
            applyTitle (juce::String (wizardTitle) + (forceModel ? "." : "") + (serverMode ? "" : " [M]"));
        }
        else if (code == juce::KeyPress::F1Key)
        {
            showAbout();
        }

        return juce::Component::keyPressed (key);
    }

    void FirmwareUpgradeComponent::showAbout()
    {
        UserDialogs::get().showMessageBox (juce::MessageBoxIconType::NoIcon,
                                           "\n \nOrvex Firmware Upgrader\n\nV1.19  Build 58",
                                           ProductInfo::copyrightNotice, this);
    }

    void FirmwareUpgradeComponent::setStatusText (const juce::String& text)
    {
        auto shown = text.upToFirstOccurrenceOf (closesAfterWrite, false, false);

        if (writing && pendingClose != nullptr)
            shown << closesAfterWrite;

        statusLabel.setText (shown, juce::dontSendNotification);
    }

    void FirmwareUpgradeComponent::setUpgradeProgress (int done, int total)
    {
        // The last block carries padding past the image's end: the bar stops at full.
        progress = total > 0 ? 0.8 + 0.2 * juce::jlimit (0.0, 1.0, (double) done / (double) total) : 0.8;
    }

    void FirmwareUpgradeComponent::setStep (int n)
    {
        if (n < 0)
        {
            currentStep = -1;
            progress = 0.0;
            updateStepButtons();
            return;
        }

        const juce::ScopedLock sl (progressLock);
        progress = (double) (n + 1) / 5.0;
        currentStep = n;
        updateStepButtons();
    }

    void FirmwareUpgradeComponent::updateStepButtons()
    {
        const int count = currentStep == -1 ? 1 : currentStep + 2;

        for (int i = 0; i < 5; ++i)
            stepButtons[(size_t) i].setEnabled (i < count);
    }

    void FirmwareUpgradeComponent::setTitleSuffix (const juce::String& text)
    {
        applyTitle (text.isNotEmpty() ? juce::String (wizardTitle) + ": " + text : juce::String (wizardTitle));
    }

    void FirmwareUpgradeComponent::applyTitle (const juce::String& newTitle)
    {
        title = newTitle;

        if (auto* dialog = findParentComponentOfClass<juce::DialogWindow>())
            dialog->setName (title);
        else if (auto* window = findParentComponentOfClass<juce::DocumentWindow>())
            window->setName (title);
    }

    void FirmwareUpgradeComponent::setConnectAndEraseEnabled (bool enabled)
    {
        stepButtons[0].setEnabled (enabled);
        stepButtons[1].setEnabled (enabled);
    }

    FirmwareUpgradeComponent::MidiInputHandler& FirmwareUpgradeComponent::getOrCreateLink()
    {
        if (link == nullptr)
            link = std::make_unique<MidiInputHandler> (this, model);

        return *link;
    }

    //==============================================================================
    void FirmwareUpgradeComponent::buttonClicked (juce::Button* button)
    {
        // While a step runs (its waits keep the message loop going), the steps take no
        // further clicks.
        if (runningHandlers > 0)
            return;

        if (button == &stepButtons[0])      connectClicked();
        else if (button == &stepButtons[1]) eraseClicked();
        else if (button == &stepButtons[2]) activateClicked();
        else if (button == &stepButtons[3]) loadFirmwareClicked();
        else if (button == &stepButtons[4]) upgradeClicked();
    }

    int FirmwareUpgradeComponent::runChooser (juce::Component& chooser, const juce::String& dialogTitle)
    {
        juce::DialogWindow::LaunchOptions options;
        options.dialogTitle = dialogTitle;
        options.content.setNonOwned (&chooser);
        options.componentToCentreAround = this;
        options.escapeKeyTriggersCloseButton = true;
        options.useNativeTitleBar = true;
        options.resizable = false;
        return UserDialogs::get().runModal (options);
    }

    juce::String FirmwareUpgradeComponent::choosePort (bool& chosen)
    {
        // A close asked for while the step waited: no chooser opens any more.
        if (isCloseRequested())
        {
            chosen = false;
            return {};
        }

        auto chooser = std::make_unique<DeviceSelectComponent>();
        chosen = runChooser (*chooser, "Choose Your Orvex Device") == 1;
        return chooser->getSelectedDeviceName();
    }

    void FirmwareUpgradeComponent::connectClicked()
    {
        BusyScope busy (*this);

        serverMode = initialServerMode;
        connectDeviceName = {};
        setStep (-1);

        for (int attempt = 1; attempt <= 5; ++attempt)
        {
            if (! getMidiDeviceNames (false).isEmpty())
                break;

            for (int i = 0; i < 100 && ! isCloseRequested(); ++i)
                block (10);

            if (isCloseRequested())
                break;

            setTitleSuffix (juce::String::formatted ("(%d)", attempt));
        }

        bool chosen = false;
        const auto name = choosePort (chosen);

        if (! chosen)
        {
            setTitleSuffix ({});
            return;
        }

        connectDeviceName = name;
        model = identifiedModel = identifyModel (name);

        if (isKnownModel (model))
        {
            setTitleSuffix (getModelName (model));
            setStep (0);
            return;
        }

        if (forceModel)
        {
            model = identifiedModel = callerModel;
            setTitleSuffix (getModelName (model));
            setStep (0);
            return;
        }

        UserDialogs::get().showMessageBox (juce::MessageBoxIconType::InfoIcon, wizardTitle,
                                           name.containsWholeWordIgnoreCase (upgradeModeWords)
                                               ? "It looks like your device is already in firmware upgrade mode. \nPlease turn off and turn on the device and try again."
                                               : "This device is not able to be upgraded by this software.",
                                           this);
    }

    void FirmwareUpgradeComponent::eraseClicked()
    {
        BusyScope busy (*this);

        // A second click (a double click, one that waited while the first erase ran) can
        // find the unit already restarted and its port gone: say so and keep the step.
        if (! getMidiDeviceNames (true).contains (connectDeviceName))
        {
            UserDialogs::get().showMessageBox (juce::MessageBoxIconType::WarningIcon, "Step 2",
                                               "The port \"" + connectDeviceName + "\" is gone. If the unit has restarted into "
                                               "its upgrade mode, go on with Activate; otherwise Connect again.", this);
            return;
        }

        setStep (0);

        auto& ports = MidiPorts::get();

        auto port = ports.openOutput (connectDeviceName);

        if (port == nullptr)
            return;

        const auto request = createUpgradeModeRequest (model, 9);
        port->sendMessageNow (request);
        port->sendMessageNow (request);

        setStep (1);
        block (1300);
        port.reset();
    }

    void FirmwareUpgradeComponent::activateClicked()
    {
        BusyScope busy (*this);

        setStep (1);
        block (500);
        getOrCreateLink();
        setConnectAndEraseEnabled (false);

        auto giveUp = [this]
        {
            setStep (1);
            stepButtons[0].setEnabled (true);
        };

        bool chosen = false;
        const auto name = choosePort (chosen);

        if (! chosen)
            return giveUp();

        upgradeDeviceName = name;

        if (! forceModel && ! name.containsWholeWordIgnoreCase (upgradeModeWords))
        {
            UserDialogs::get().showMessageBox (juce::MessageBoxIconType::WarningIcon, "Step 3",
                                               "Please select the unit \"Orvex firmware upgrade\"", this);
            return giveUp();
        }

        link->openDevices (upgradeDeviceName);

        if (link->isOpen())
        {
            setStep (2);
            stepButtons[0].setEnabled (false);
            return;
        }

        UserDialogs::get().showMessageBox (juce::MessageBoxIconType::InfoIcon, "Midi Device",
                                           "Could not open the selected MIDI input device: " + name, this);
        giveUp();
    }

    void FirmwareUpgradeComponent::loadFirmwareClicked()
    {
        BusyScope busy (*this);
        runFirmwareAcquisition (*this);
    }

    void FirmwareUpgradeComponent::upgradeClicked()
    {
        BusyScope busy (*this);

        setStep (3);
        setConnectAndEraseEnabled (false);
        getOrCreateLink();

        for (auto& b : stepButtons)
            b.setEnabled (false);

        writing = true;
        const auto result = link->runUpgrade();
        writing = false;
        link->closeDevices();
        block (800);
        setStatusText (wizardTitle);

        if (result.wasOk())
        {
            UserDialogs::get().showMessageBox (juce::MessageBoxIconType::InfoIcon, "Firmware Upgrade Success",
                                               "Your firmware has been upgraded!", this);
            block (600);
            setStep (4);
        }
        else
        {
            UserDialogs::get().showMessageBox (juce::MessageBoxIconType::WarningIcon, "Firmware Upgrade Error",
                                               result.getErrorMessage(), this);
        }

        block (300);
        for (auto& b : stepButtons)
            b.setEnabled (true);

        setStep (-1);
        block (600);
        connectDeviceName = {};
        upgradeDeviceName = {};
        setStatusText (wizardTitle);
    }

    //==============================================================================
    namespace
    {
        // The wizard's window: closing it (close button or Escape) while a step is still
        // running waits until that step has returned.
        class WizardWindow final : public juce::DialogWindow
        {
        public:
            WizardWindow (FirmwareUpgradeComponent* wizard, juce::Component* centreAroundComponentToUse)
                : juce::DialogWindow (wizardTitle, juce::DialogWindow::LaunchOptions().dialogBackgroundColour, true, false),
                  centreAround (centreAroundComponentToUse)
            {
                setUsingNativeTitleBar (true);
                setContentOwned (wizard, true);
                setResizable (false, false);
            }

            // Placed once it goes on the screen.
            void addToDesktop (int styleFlags, void* nativeWindowToAttachTo) override
            {
                juce::DialogWindow::addToDesktop (styleFlags, nativeWindowToAttachTo);
                centreAroundComponent (centreAround, getWidth(), getHeight());
                keepAboveOwner (*this, centreAround);
            }

            void closeButtonPressed() override
            {
                juce::Component::SafePointer<WizardWindow> safe (this);
                auto closeNow = [safe] { if (safe != nullptr) safe->setVisible (false); };

                if (auto* wizard = dynamic_cast<FirmwareUpgradeComponent*> (getContentComponent()))
                    wizard->requestClose (closeNow);
                else
                    closeNow();
            }

            bool escapeKeyPressed() override
            {
                closeButtonPressed();
                return true;
            }

            void focusGained (FocusChangeType) override
            {
                if (auto* content = getContentComponent())
                    content->grabKeyboardFocus();
            }

        private:
            juce::Component::SafePointer<juce::Component> centreAround;
        };
    }

    int runFirmwareUpgradeWizard (ModelId callerModel, juce::Component* centreAround, bool showWarning, bool serverMode)
    {
        forceModel = false;
        operatingSystemCode = (int) juce::SystemStats::getOperatingSystemType();

       #if JUCE_MAC
        if (juce::SystemStats::getOperatingSystemType() >= juce::SystemStats::MacOSX_10_15)
        {
            UserDialogs::get().showMessageBox (juce::MessageBoxIconType::WarningIcon, "WARNING",
                                               "Upgrading firmware on MacOS 10.15 or above may damage your Orvex device! "
                                               "Please use Windows or lower version MacOS instead.", centreAround);
            return 0;
        }
       #endif

        if (showWarning)
        {
            const bool ok = UserDialogs::get().showOkCancelBox (
                juce::MessageBoxIconType::InfoIcon, "Firmware Upgrader about to start",
                "\n* IMPORTANT WARNING! *\n\nFAILURE TO FOLLOW THESE INSTRUCTIONS COULD DAMAGE YOUR DEVICE!!\n\n"
                "- Connect ONLY the device you want to update\n- Make sure the power supply is connected (if any)\n"
                "- Connect device directly to computer (no hub)\n- Do not touch device during firmware update",
                "OK", "Cancel", centreAround);

            if (! ok)
                return 0;
        }

        WizardWindow window (new FirmwareUpgradeComponent (callerModel, serverMode), centreAround);
        return UserDialogs::get().runModalWindow (window);
    }
}
