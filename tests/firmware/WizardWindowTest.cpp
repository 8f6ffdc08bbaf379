// The wizard's window content: its labels and layout, its buttons running the wizard's
// steps, its keys, and the wizard's questions shown as the program's dialogs.

#include "TestSupport.h"
#include "PanelTestHelpers.h"
#include "ScriptedDialogs.h"

#include "editor/ContentComponent.h"
#include "panels/DeviceSelectComponent.h"
#include "panels/FirmwareUpgradeComponent.h"
#include "ports/VirtualUnit.h"

using namespace orvex;

// Drives the firmware upgrade window against a virtual unit on an in-memory MIDI bus, with
// scripted answers standing in for the dialogs. The set-up installs MIDI ports that include this
// bus, then makes the wizard, and a default dialog handler picks the port named in portToChoose.
// Tests set that name first, press buttons or keys, and then read the result from the step
// buttons, the window title and the record of dialogs shown. Some tests replace the handler to
// look at the wizard while a dialog is open or to open further wizards.
class WizardWindow : public FolderTest
{
protected:
    ScopedScriptedDialogs dialogs;
    std::shared_ptr<VirtualMidiBus> bus = std::make_shared<VirtualMidiBus>();
    std::unique_ptr<VirtualZantorUnit> unit;
    std::unique_ptr<FirmwareUpgradeComponent> wizard;
    juce::String portToChoose;

    void SetUp() override
    {
        FolderTest::SetUp();
        // The unit and the ports set next share one bus, so what the wizard sends through those
        // ports can reach this unit. A separate bus here would leave nothing to connect to.
        unit = std::make_unique<VirtualZantorUnit> (bus, 156);
        MidiPorts::set (std::make_unique<CombinedMidiPorts> (std::make_unique<VirtualMidiBus>(), bus));
        wizard = std::make_unique<FirmwareUpgradeComponent> (156, false);

        // The port chooser picks the port the test names; cancelled when it names none.
        dialogs->onModal = [this] (juce::Component& content, const juce::String&)
        {
            if (auto* chooser = dynamic_cast<DeviceSelectComponent*> (&content))
            {
                // The selection is notified synchronously, so the chooser's listeners have run
                // before this handler returns its answer. A name that matches no item changes
                // nothing, but the answer is still 1.
                for (int i = 0; i < chooser->portList.getNumItems(); ++i)
                    if (chooser->portList.getItemText (i) == portToChoose)
                        chooser->portList.setSelectedItemIndex (i, juce::sendNotificationSync);

                return portToChoose.isNotEmpty() ? 1 : 0;
            }

            // A dialog other than the port chooser is answered with 0, the same answer as a
            // cancelled chooser.
            return 0;
        };
    }

    void TearDown() override
    {
        // Takes things down in the reverse order of SetUp: the wizard goes while its ports are
        // still set, and the ports are dropped before the unit.
        wizard.reset();
        MidiPorts::set (nullptr);
        unit.reset();
        FolderTest::TearDown();
    }

    static bool takesClicks (juce::Component& c)
    {
        bool self = false, children = false;
        // JUCE returns both flags through references. Only the component's own flag matters here;
        // the one for its children is read and ignored.
        c.getInterceptsMouseClicks (self, children);
        return self;
    }

    juce::String buttons()
    {
        juce::String s;
        // Writes one character per step, its letter when the button is enabled and a dash when
        // not. With only the first two enabled the result is "CE---", so one comparison checks the
        // whole row.
        for (int i = 0; i < 5; ++i)
            s << (wizard->getStepButton (i).isEnabled() ? juce::String::charToString ("CEALU"[i]) : "-");
        return s;
    }
};

TEST_F (WizardWindow, LabelsButtonsAndLayout)
{
    auto& w = *wizard;
    EXPECT_EQ (w.getWidth(), 514);
    EXPECT_EQ (w.getHeight(), 464);
    EXPECT_EQ (w.getStatusText(), "Upgrade Progress");
    EXPECT_EQ (w.getStatusLabel().getBounds(), juce::Rectangle<int> (0, 10, 514, 20));
    EXPECT_EQ (w.getProgressBar().getBounds(), juce::Rectangle<int> (40, 36, 434, 24));
    EXPECT_EQ (w.getProgressBar().findColour (juce::ProgressBar::foregroundColourId), juce::Colours::skyblue);

    const char* names[] = { "Connect", "Erase", "Activate", "Load File", "Upgrade" };
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_EQ (w.getStepButton (i).getButtonText(), names[i]);
        // Buttons are 90 wide on a pitch of 96, which leaves gaps of 6. The last starts at 17 + 96
        // * 4 = 401 and ends at 491, inside the width of 514.
        EXPECT_EQ (w.getStepButton (i).getBounds(), juce::Rectangle<int> (17 + 96 * i, 92, 90, 20));
        EXPECT_EQ (w.getStepTitle (i).getText(), "Step " + juce::String (i + 1));
        EXPECT_EQ (w.getStepTitle (i).getBounds(), juce::Rectangle<int> (17 + 96 * i, 66, 90, 20));
        EXPECT_EQ (w.getStepCaption (i).getText(), "Step " + juce::String (i + 1) + ":");
        EXPECT_EQ (w.getStepInstruction (i).getText(), UpgradeWizard::getStepInstructions (i, false));
        EXPECT_EQ (w.getStepInstruction (i).getJustificationType(), juce::Justification::topLeft);
        // A minimum scale of 1 keeps the label from squeezing its text sideways to make it fit.
        EXPECT_FLOAT_EQ (w.getStepInstruction (i).getMinimumHorizontalScale(), 1.0f);
        EXPECT_EQ (w.getStepTitle (i).findColour (juce::Label::textColourId), juce::Colours::black);
    }

    // Rows are 56 apart, but the note takes the place after the first: 130 + 56 = 186 is the
    // note's, and 186 + 56 = 242 is step 2's.
    const int rows[] = { 130, 242, 298, 354, 410 };
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_EQ (w.getStepCaption (i).getBounds(), juce::Rectangle<int> (17, rows[i], 70, 20));
        EXPECT_EQ (w.getStepInstruction (i).getBounds(), juce::Rectangle<int> (93, rows[i], 407, 50));
    }
    EXPECT_EQ (w.getNoteCaption().getBounds(), juce::Rectangle<int> (17, 186, 70, 20));
    EXPECT_EQ (w.getNoteText().getBounds(), juce::Rectangle<int> (93, 186, 407, 50));
    EXPECT_TRUE (w.getNoteText().getText().contains ("select \"USB Audio Device\" as the MIDI In/Out device"));
    EXPECT_EQ (buttons(), "C----");

    FirmwareUpgradeComponent server (161, true);
    EXPECT_EQ (server.getStepButton (3).getButtonText(), "Select Version");
    EXPECT_TRUE (server.getStepInstruction (3).getText().startsWith ("Click \"Select Version\""));
}

// The buttons run the steps; while one runs they are dimmed and let clicks through; the
// wizard's state shows on the buttons, the status line and the window's title; its
// questions are the program's dialogs.
TEST_F (WizardWindow, TheButtonsRunTheStepsAndShowTheirState)
{
    juce::DialogWindow window ("Firmware Upgrade", juce::Colours::grey, true, false);
    // The window only borrows the wizard, which the fixture keeps owning; an owning call would
    // lead to a double delete.
    window.setContentNonOwned (wizard.get(), true);

    std::vector<float> alphaAtChooser;
    bool interceptsAtChooser = true;
    // Keeps the fixture's handler, so the replacement can check the dialog first and then leave
    // the choice of port to it.
    auto chooseUnit = dialogs->onModal;
    dialogs->onModal = [&] (juce::Component& content, const juce::String& title)
    {
        EXPECT_EQ (title, "Choose Your Orvex Device");
        EXPECT_EQ (dialogs->lastOptions.centreAround, wizard.get());
        EXPECT_TRUE (dialogs->lastOptions.escapeCloses);
        EXPECT_TRUE (dialogs->lastOptions.nativeTitleBar);
        EXPECT_FALSE (dialogs->lastOptions.resizable);
        auto& chooser = dynamic_cast<DeviceSelectComponent&> (content);
        EXPECT_EQ (chooser.connectButton.getButtonText(), "OK");
        // The dimming has to be sampled in here, while the step is waiting on its dialog. Once
        // buttonClicked returns, the buttons are back to full alpha.
        for (int i = 0; i < 5; ++i)
            alphaAtChooser.push_back (wizard->getStepButton (i).getAlpha());
        interceptsAtChooser = takesClicks (wizard->getStepButton (0));
        return chooseUnit (content, title);
    };

    portToChoose = "Zantor M+ (virtual)";
    wizard->buttonClicked (&wizard->getStepButton (0));
    // JUCE stores a component's alpha in 8 bits, so 0.5 comes back slightly off and needs a
    // tolerance.
    for (auto alpha : alphaAtChooser)
        EXPECT_NEAR (alpha, 0.5f, 0.01f);
    // Without this count the loop above would also pass if the chooser had never opened and the
    // list were empty.
    EXPECT_EQ (alphaAtChooser.size(), 5u);
    EXPECT_FALSE (interceptsAtChooser);
    EXPECT_EQ (buttons(), "CE---");
    EXPECT_FLOAT_EQ (wizard->getStepButton (0).getAlpha(), 1.0f);
    EXPECT_TRUE (takesClicks (wizard->getStepButton (0)));
    EXPECT_EQ (window.getName(), "Firmware Upgrade: Zantor M+");
    EXPECT_DOUBLE_EQ (wizard->getProgress(), 0.2);

    // The file chooser, and a warning.
    dialogs->fileToOpen = tempFile ("zantor_x+_v1.bin");
    // Calls the handler directly, so the step runs although its button is still disabled at this
    // point ("CE---").
    wizard->buttonClicked (&wizard->getStepButton (3));
    EXPECT_EQ (dialogs->count ("open"), 1);
    EXPECT_EQ (dialogs->last()->title, "Load File");
    EXPECT_EQ (dialogs->last()->icon, juce::MessageBoxIconType::WarningIcon);
    EXPECT_EQ (buttons(), "--AL-");
    EXPECT_DOUBLE_EQ (wizard->getProgress(), 0.6);

    // An info box.
    bus->addInputPort ("USB Audio Device");
    portToChoose = "USB Audio Device";
    wizard->buttonClicked (&wizard->getStepButton (0));
    ASSERT_NE (dialogs->last(), nullptr);
    EXPECT_EQ (dialogs->last()->kind, "box");
    EXPECT_EQ (dialogs->last()->icon, juce::MessageBoxIconType::InfoIcon);
    EXPECT_EQ (dialogs->last()->message, "This device is not able to be upgraded by this software.");
    EXPECT_EQ (buttons(), "C----");

    // Detaches the wizard from the local window; it is not deleted, and TearDown still releases
    // it.
    window.clearContentComponent();
}

// Its pauses keep the message loop running: the second click of a double click arrives while
// the first erase still waits for the unit to restart, and is not handled after it.
TEST_F (WizardWindow, AClickMadeWhileEraseRunsIsNotHandledAfterIt)
{
    portToChoose = "Zantor M+ (virtual)";
    wizard->connectClicked();

    bool arrivedWhileRunning = false;
    // The callback needs a running message loop. It can therefore find the wizard busy only if the
    // erase step dispatches messages while it waits.
    juce::Timer::callAfterDelay (200, [&]
    {
        arrivedWhileRunning = wizard->isBusy();
        wizard->getStepButton (1).triggerClick();
    });

    // triggerClick posts the click instead of running it at once, so the erase starts when
    // messages are pumped below.
    wizard->getStepButton (1).triggerClick();
    pumpMessages (50);
    const auto start = juce::Time::getMillisecondCounterHiRes();
    // Polls for the restart but gives up after 3000 ms, so a unit that never restarts fails the
    // checks below instead of hanging the test.
    while (! unit->isInUpgradeMode() && juce::Time::getMillisecondCounterHiRes() - start < 3000)
        pumpMessages (20);

    EXPECT_TRUE (arrivedWhileRunning);
    EXPECT_TRUE (unit->isInUpgradeMode());
    EXPECT_EQ (dialogs->count ("box"), 0); // no "port is gone" for the second click: it was not handled
    EXPECT_EQ (buttons(), "CEA--");
}

TEST_F (WizardWindow, KeysReachTheWizard)
{
    juce::DialogWindow window ("Firmware Upgrade", juce::Colours::grey, true, false);
    window.setContentNonOwned (wizard.get(), true);

    wizard->keyPressed (juce::KeyPress ('t'));
    EXPECT_TRUE (wizard->getWizard().isForceModel());
    EXPECT_EQ (window.getName(), "Firmware Upgrade. [M]");   // opened in manual mode
    // Both cases of the letter toggle the mode: 'M' switches to server mode and drops the "[M]"
    // from the title, and 'm' brings it back.
    wizard->keyPressed (juce::KeyPress ('M'));
    EXPECT_TRUE (wizard->isServerMode());
    EXPECT_EQ (window.getName(), "Firmware Upgrade.");
    wizard->keyPressed (juce::KeyPress ('m'));
    EXPECT_EQ (window.getName(), "Firmware Upgrade. [M]");
    EXPECT_EQ (wizard->getStepButton (3).getButtonText(), "Load File"); // the caption stays

    wizard->keyPressed (juce::KeyPress (juce::KeyPress::F1Key));
    ASSERT_NE (dialogs->last(), nullptr);
    EXPECT_EQ (dialogs->last()->kind, "box");
    EXPECT_EQ (dialogs->last()->icon, juce::MessageBoxIconType::NoIcon);
    EXPECT_EQ (dialogs->last()->title, "\n \nOrvex Firmware Upgrader\n\nV1.19  Build 58");
    EXPECT_TRUE (dialogs->last()->message.contains ("Orvex"));

    // Every key goes on (Escape closes the dialog).
    EXPECT_FALSE (wizard->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    window.clearContentComponent();
}

TEST_F (WizardWindow, LaunchingWarnsFirstAndResetsT)
{
    // T belongs to the wizard it was pressed in: the next one starts without it.
    wizard->keyPressed (juce::KeyPress ('t'));
    ASSERT_TRUE (wizard->getWizard().isForceModel());
    dialogs->okCancelAnswer = false;
    EXPECT_EQ (runFirmwareUpgradeWizard (161, nullptr, true, true), 0);
    EXPECT_EQ (dialogs->last()->kind, "ok-cancel");
    EXPECT_EQ (dialogs->last()->title, "Firmware Upgrader about to start");
    EXPECT_TRUE (dialogs->last()->message.startsWith ("\n* IMPORTANT WARNING! *\n\nFAILURE TO FOLLOW"));
    EXPECT_EQ (dialogs->last()->icon, juce::MessageBoxIconType::InfoIcon);

    dialogs->okCancelAnswer = true;
    ModelId seen = 0;
    bool serverMode = false;
    dialogs->onModal = [&] (juce::Component& content, const juce::String& title)
    {
        EXPECT_EQ (title, "Firmware Upgrade");
        auto& w = dynamic_cast<FirmwareUpgradeComponent&> (content);
        seen = w.getModel();
        serverMode = w.isServerMode();
        EXPECT_FALSE (w.getWizard().isForceModel());
        // A value other than 0 tells this run from the refused one above, and shows that the
        // dialog's result is passed back to the caller.
        return 5;
    };

    EXPECT_EQ (runFirmwareUpgradeWizard (161, nullptr, true, true), 5);
    EXPECT_EQ (seen, 161);
    EXPECT_TRUE (serverMode);

    // No warning asked for: straight to the wizard.
    dialogs->shown.clear();
    EXPECT_EQ (runFirmwareUpgradeWizard (156, nullptr, false, false), 5);
    EXPECT_EQ (dialogs->count ("ok-cancel"), 0);
}

TEST_F (WizardWindow, TheEditorsButtonOpensItForTheViewShown)
{
    EditingSession session;
    ContentComponent panel (session);
    ModelId seen = 0;
    dialogs->onModal = [&] (juce::Component& content, const juce::String&)
    {
        // Dialogs that are not the wizard give a null pointer here and leave the recorded model
        // alone.
        if (auto* w = dynamic_cast<FirmwareUpgradeComponent*> (&content))
            seen = w->getModel();
        return 0;
    };

    panel.buttonClicked (&panel.firmwareButton);
    EXPECT_EQ (seen, 156);
    // The key changes the view shown, and the next press of the same button opens the wizard for
    // model 161 instead of 156.
    panel.keyPressed (juce::KeyPress ('X'));
    panel.buttonClicked (&panel.firmwareButton);
    EXPECT_EQ (seen, 161);
    EXPECT_EQ (dialogs->count ("ok-cancel"), 2);
}
