/*
 * Wraps an UpgradeWizard in a window. Button clicks and keys are passed to the wizard, which
 * reports changes through onChange, answered by refresh(), and asks its questions through the
 * WizardPrompts overrides, which turn them into dialogs. runFirmwareUpgradeWizard() is the way in:
 * it does the checks and the warning first, then runs a WizardWindow modally. Closing that window
 * goes through the wizard's requestClose(), so the wizard decides when the window may disappear.
 */
#include "FirmwareUpgradeComponent.h"
#include "FirmwareChoosers.h"
#include "DeviceSelectComponent.h"

#include "panels/DialogOwner.h"
#include "panels/UserDialogs.h"
#include "ports/Pacing.h"
#include "document/ProductInfo.h"

namespace orvex
{
    namespace
    {
        const char* const wizardTitle = "Firmware Upgrade";
    }

    // The wizard is the first data member, so it is built before the progress bar, which keeps a
    // reference to the wizard's progress value, and is destroyed after it. It receives *this as
    // its prompts while the labels and buttons do not exist yet.
    FirmwareUpgradeComponent::FirmwareUpgradeComponent (ModelId caller, bool server)
        : wizard (caller, server, *this)
    {
        statusLabel.setText (wizard.getStatusText(), juce::dontSendNotification);
        statusLabel.setJustificationType (juce::Justification::centred);
        addAndMakeVisible (statusLabel);

        progressBar.setPercentageDisplay (true);
        progressBar.setColour (juce::ProgressBar::foregroundColourId, juce::Colours::skyblue);
        addAndMakeVisible (progressBar);

        // Steps count from 0 in the code and from 1 on screen: i = 0 gives the heading "Step 1"
        // over the button and the caption "Step 1:" beside the instructions.
        for (int i = 0; i < 5; ++i)
        {
            auto& titleLabel = stepTitles[(size_t) i];
            titleLabel.setText ("Step " + juce::String (i + 1), juce::dontSendNotification);
            titleLabel.setJustificationType (juce::Justification::centred);

            auto& caption = stepCaptions[(size_t) i];
            caption.setText ("Step " + juce::String (i + 1) + ":", juce::dontSendNotification);
            caption.setJustificationType (juce::Justification::topLeft);

            auto& instruction = stepInstructions[(size_t) i];
            instruction.setText (getStepInstructions (i, wizard.isServerMode()), juce::dontSendNotification);
            instruction.setJustificationType (juce::Justification::topLeft);
            // A minimum scale of 1 stops the label from squeezing the glyphs to fit; long
            // instructions wrap onto further lines instead.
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
            b.setButtonText (getStepName (i, wizard.isServerMode()));
            b.addListener (this);
            addAndMakeVisible (b);
        }

        // Has to run after every label has been added, since it finds them among the children. The
        // buttons and the progress bar fail the cast and keep their colours.
        for (auto* child : getChildren())
            if (auto* l = dynamic_cast<juce::Label*> (child))
                l->setColour (juce::Label::textColourId, juce::Colours::black);

        // Without keyboard focus keyPressed() would not see the shortcut keys;
        // WizardWindow::focusGained() passes the focus on to this component.
        setWantsKeyboardFocus (true);
        // Connected only now because refresh() touches the buttons and the status label, which
        // must be set up first. The direct call after it shows the initial state without waiting
        // for a change.
        wizard.onChange = [this] { refresh(); };
        refresh();
        setSize (514, 464);
    }

    FirmwareUpgradeComponent::~FirmwareUpgradeComponent()
    {
        // The wizard is destroyed after the labels and buttons, being declared before them.
        // Clearing the callback first keeps a late change from running refresh() on members that
        // are already gone.
        wizard.onChange = nullptr;

        for (auto& b : stepButtons)
            b.removeListener (this);
    }

    void FirmwareUpgradeComponent::refresh()
    {
        // While a step runs the step buttons are dimmed and let mouse clicks through to the
        // wizard, which ignores them; whether each is enabled is the wizard's business.
        const bool takingClicks = ! wizard.isBusy();

        // The count comes from the wizard but stepButtons has room for five, so numSteps must not
        // exceed five; a sixth step needs larger arrays and a wider layout too.
        for (int i = 0; i < UpgradeWizard::numSteps; ++i)
        {
            auto& b = stepButtons[(size_t) i];
            b.setEnabled (wizard.isStepEnabled (i));
            b.setInterceptsMouseClicks (takingClicks, takingClicks);
            b.setAlpha (takingClicks ? 1.0f : 0.5f);
        }

        statusLabel.setText (wizard.getStatusText(), juce::dontSendNotification);

        // A component's top-level window shows its name as the title. During the constructor's
        // call there is no parent window yet, so neither branch runs and the title stays the one
        // WizardWindow was created with until the next change.
        if (auto* dialog = findParentComponentOfClass<juce::DialogWindow>())
            dialog->setName (wizard.getTitle());
        else if (auto* window = findParentComponentOfClass<juce::DocumentWindow>())
            window->setName (wizard.getTitle());
    }

    //==============================================================================
    void FirmwareUpgradeComponent::paint (juce::Graphics&) {}

    // At the constructor's 514 by 464, x0 is 257 - 240 = 17 and the columns start at 17, 113, 209,
    // 305 and 401, the last ending at 491. The buttons end at y = 112, so the text rows begin at
    // 130 and follow every 56 pixels; the sixth starts at 410 and its text ends at 460, just
    // inside the window. Another row or taller text needs a taller window.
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
        // Places one caption and text pair and moves rowY down for the next, so the order of the
        // calls is the order on screen. The caption's bounds are set first because the text's
        // width is worked out from its right edge: 514 - 87 - 20 = 407.
        auto row = [&] (juce::Label& caption, juce::Label& text)
        {
            caption.setBounds (x0, rowY, 70, 20);
            text.setBounds (x0 + 76, rowY, w - caption.getRight() - 20, 50);
            rowY = text.getBottom() + 6;
        };

        // The note goes directly under step 1, ahead of the other steps, as it is about choosing
        // the device there.
        row (stepCaptions[0], stepInstructions[0]);
        row (noteCaption, noteText);

        for (int i = 1; i < 5; ++i)
            row (stepCaptions[(size_t) i], stepInstructions[(size_t) i]);
    }

    // Modifiers are not looked at, so Ctrl+T counts as T. The result is the base class's, which is
    // false, so a key acted on here still travels on to the parent window.
    bool FirmwareUpgradeComponent::keyPressed (const juce::KeyPress& key)
    {
        const auto code = key.getKeyCode();

        if (code == 'T' || code == 't')
            wizard.toggleForceModel();
        else if (code == 'M' || code == 'm')
            wizard.toggleServerMode();
        else if (code == juce::KeyPress::F1Key)
            showAbout();

        return juce::Component::keyPressed (key);
    }

    void FirmwareUpgradeComponent::showAbout()
    {
        UserDialogs::get().showMessageBox (juce::MessageBoxIconType::NoIcon,
                                           "\n \nOrvex Firmware Upgrader\n\nV1.19  Build 58",
                                           ProductInfo::copyrightNotice, this);
    }

    // The position in stepButtons is the step number. A step can run for a long time inside
    // stepClicked(), with messages still being handled through wait(), and the loop reads
    // stepButtons again afterwards, so this component must still exist when the step returns.
    void FirmwareUpgradeComponent::buttonClicked (juce::Button* button)
    {
        for (int i = 0; i < UpgradeWizard::numSteps; ++i)
            if (button == &stepButtons[(size_t) i])
                wizard.stepClicked (i);
    }

    //==============================================================================
    int FirmwareUpgradeComponent::runChooser (juce::Component& chooser, const juce::String& dialogTitle)
    {
        juce::DialogWindow::LaunchOptions options;
        options.dialogTitle = dialogTitle;
        // The dialog does not own the chooser: the caller keeps it and reads the selection from it
        // once the dialog has closed.
        options.content.setNonOwned (&chooser);
        options.componentToCentreAround = this;
        options.escapeKeyTriggersCloseButton = true;
        options.useNativeTitleBar = true;
        options.resizable = false;
        return UserDialogs::get().runModal (options);
    }

    // chosenName is written even when the dialog was cancelled, so a caller must go by the return
    // value. chooseVersion() differs: it leaves chosenIndex alone on cancel.
    bool FirmwareUpgradeComponent::choosePort (juce::String& chosenName)
    {
        auto chooser = std::make_unique<DeviceSelectComponent> (DeviceSelectComponent::upgraderPorts());
        const bool chosen = runChooser (*chooser, "Choose Your Orvex Device") == 1;
        chosenName = chooser->getSelectedDeviceName();
        return chosen;
    }

    bool FirmwareUpgradeComponent::chooseVersion (const juce::ValueTree& catalogue, int& chosenIndex)
    {
        FirmwareSelectComponent chooser (catalogue);

        if (runChooser (chooser, "Firmware Version") != 1)
            return false;

        // This is the zero-based catalogue position, not the ComboBox item id. With an empty
        // catalogue nothing is selected and OK yields -1.
        chosenIndex = chooser.versionList.getSelectedItemIndex();
        return true;
    }

    // Kinds other than info and warning are shown without an icon. With later set, the
    // asynchronous call is used and the wizard does not wait for the user's answer.
    void FirmwareUpgradeComponent::tell (Box kind, const juce::String& title, const juce::String& message, bool later)
    {
        const auto icon = kind == Box::info ? juce::MessageBoxIconType::InfoIcon
                        : kind == Box::warning ? juce::MessageBoxIconType::WarningIcon
                                               : juce::MessageBoxIconType::NoIcon;

        if (later)
            UserDialogs::get().showMessageBoxAsync (icon, title, message, this);
        else
            UserDialogs::get().showMessageBox (icon, title, message, this);
    }

    juce::File FirmwareUpgradeComponent::chooseFile (const juce::String& title, const juce::File& initial, const juce::String& patterns)
    {
        return UserDialogs::get().chooseFileToOpen (title, initial, patterns);
    }

    // The wizard's pauses keep the message loop running, so the window paints and a click
    // made meanwhile reaches a step that is still marked running (and is ignored) instead
    // of waiting in the queue for the step to end.
    void FirmwareUpgradeComponent::wait (int milliseconds, bool endsWhenClosing)
    {
        // The condition lets a pause react to a close request. Without endsWhenClosing no
        // condition is passed, so a request to close does not shorten the pause.
        if (endsWhenClosing)
            Pacing::keepMessagesFlowing (milliseconds, [this] { return wizard.isCloseRequested(); });
        else
            Pacing::keepMessagesFlowing (milliseconds);
    }

    //==============================================================================
    namespace
    {
        // The wizard's window: closing it (close button or Escape) while a step is still
        // running waits until that step has returned.
        class WizardWindow final : public juce::DialogWindow
        {
        public:
            // The last base argument, false, keeps the window off the desktop during construction.
            // The base constructor could not reach the addToDesktop() override below, so the
            // window would appear without being placed around its owner. setContentOwned() takes
            // over the component, and its true argument fits the window to the content's size.
            WizardWindow (FirmwareUpgradeComponent* wizard, juce::Component* centreAroundComponentToUse)
                : juce::DialogWindow (wizardTitle, juce::DialogWindow::LaunchOptions().dialogBackgroundColour, true, false),
                  centreAround (centreAroundComponentToUse)
            {
                setUsingNativeTitleBar (true);
                setContentOwned (wizard, true);
                setResizable (false, false);
            }

            // Placed before it goes on the screen, and kept above the editor.
            void addToDesktop (int styleFlags, void* nativeWindowToAttachTo) override
            {
                placeAroundOwner (*this, centreAround);
                juce::DialogWindow::addToDesktop (styleFlags, nativeWindowToAttachTo);
                // Has to follow the base call, as the window has no native peer before it.
                keepAboveOwner (*this, centreAround);
            }

            // The wizard may run closeNow later, when a step has ended, so it holds a SafePointer
            // that becomes null if the window has gone by then. The window is only hidden, not
            // deleted: hiding ends its modal state, and the object itself lives on the stack of
            // runFirmwareUpgradeWizard().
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

            // Keys go to the focused component and then up through its parents, so with the focus
            // on the window itself the content's shortcuts would never be reached.
            void focusGained (FocusChangeType) override
            {
                if (auto* content = getContentComponent())
                    content->grabKeyboardFocus();
            }

        private:
            // Becomes null if the owner is deleted while the wizard is open.
            juce::Component::SafePointer<juce::Component> centreAround;
        };
    }

    // Returns 0 without opening the wizard when the system is refused or the warning is declined,
    // otherwise the result of the modal window. A caller cannot tell these apart from a wizard
    // that was simply closed, which also gives 0.
    int runFirmwareUpgradeWizard (ModelId callerModel, juce::Component* centreAround, bool showWarning, bool serverMode)
    {
        setThrottleOperatingSystem ((int) juce::SystemStats::getOperatingSystemType());

       #if JUCE_MAC
        // The macOS values grow with each release, so this also catches everything after 10.15,
        // while 10.14 goes on to the warning.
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

        // The window owns the new component, so leaving this function destroys the window, the
        // component and the wizard together, after the modal loop has ended.
        WizardWindow window (new FirmwareUpgradeComponent (callerModel, serverMode), centreAround);
        return UserDialogs::get().runModalWindow (window);
    }
}
