#include "TestSupport.h"
#include "PanelTestHelpers.h"
#include "ScriptedDialogs.h"
#include "firmware/UpgradeFixture.h"

#include "editor/ContentComponent.h"
#include "panels/FirmwareChoosers.h"
#include "panels/FirmwareUpgradeComponent.h"
#include "link/VirtualUnit.h"

using namespace orvex;

class Wizard : public Upgrade
{
protected:
    juce::String portToChoose;

    void SetUp() override
    {
        setForceModel (false);
        Upgrade::SetUp();

        // The port choosers pick the port the test names; cancelled when it names none.
        dialogs->onModal = [this] (juce::Component& content, const juce::String&)
        {
            if (auto* chooser = dynamic_cast<orvex::DeviceSelectComponent*> (&content))
            {
                for (int i = 0; i < chooser->portList.getNumItems(); ++i)
                    if (chooser->portList.getItemText (i) == portToChoose)
                        chooser->portList.setSelectedItemIndex (i, juce::sendNotificationSync);

                return portToChoose.isNotEmpty() ? 1 : 0;
            }

            return 0;
        };
    }

    std::vector<bool> enabled()
    {
        std::vector<bool> e;
        for (int i = 0; i < 5; ++i)
            e.push_back (wizard->getStepButton (i).isEnabled());
        return e;
    }

    void expectState (int step, double progressValue, std::vector<bool> buttons)
    {
        EXPECT_EQ (wizard->getCurrentStep(), step);
        EXPECT_DOUBLE_EQ (wizard->getProgress(), progressValue);
        EXPECT_EQ (enabled(), buttons);
    }

    juce::File firmwareFile (const juce::String& name, int size)
    {
        auto f = tempFile (name);
        juce::MemoryBlock data ((size_t) size);
        juce::Random (3).fillBitsRandomly (data.getData(), data.getSize());
        f.replaceWithData (data.getData(), data.getSize());
        return f;
    }
};

TEST_F (Wizard, LabelsButtonsAndLayout)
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
        EXPECT_EQ (w.getStepButton (i).getBounds(), juce::Rectangle<int> (17 + 96 * i, 92, 90, 20));
        EXPECT_EQ (w.getStepTitle (i).getText(), "Step " + juce::String (i + 1));
        EXPECT_EQ (w.getStepTitle (i).getBounds(), juce::Rectangle<int> (17 + 96 * i, 66, 90, 20));
        EXPECT_EQ (w.getStepCaption (i).getText(), "Step " + juce::String (i + 1) + ":");
        EXPECT_EQ (w.getStepInstruction (i).getJustificationType(), juce::Justification::topLeft);
        EXPECT_FLOAT_EQ (w.getStepInstruction (i).getMinimumHorizontalScale(), 1.0f);
        EXPECT_EQ (w.getStepTitle (i).findColour (juce::Label::textColourId), juce::Colours::black);
    }

    const int rows[] = { 130, 242, 298, 354, 410 };
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_EQ (w.getStepCaption (i).getBounds(), juce::Rectangle<int> (17, rows[i], 70, 20));
        EXPECT_EQ (w.getStepInstruction (i).getBounds(), juce::Rectangle<int> (93, rows[i], 407, 50));
    }
    EXPECT_EQ (w.getNoteCaption().getBounds(), juce::Rectangle<int> (17, 186, 70, 20));
    EXPECT_EQ (w.getNoteText().getBounds(), juce::Rectangle<int> (93, 186, 407, 50));

    EXPECT_EQ (w.getStepInstruction (0).getText(), "Please connect your Orvex device and click \"Connect\" button to create the connection.");
    EXPECT_EQ (w.getStepInstruction (1).getText(), "Click \"Erase\" button to enter into \"Firmware upgrade mode\".");
    EXPECT_EQ (w.getStepInstruction (2).getText(), "Click \"Activate\" button to activate the \"Firmware upgrade mode\".");
    EXPECT_EQ (w.getStepInstruction (3).getText(), "Download the latest firmware on \"" + getMakerWebAddress()
                                                       + "\", then click the \"Load File\" button to browse the firmware file.");
    EXPECT_EQ (w.getStepInstruction (4).getText(), "Click \"Upgrade\" to start the file upload process.");
    EXPECT_TRUE (w.getNoteText().getText().contains ("select \"USB Audio Device\" as the MIDI In/Out device"));

    EXPECT_EQ (FirmwareUpgradeComponent::getStepName (3, true), "Select Version");
    EXPECT_EQ (FirmwareUpgradeComponent::getStepName (7, true), "Invalid Step");
    EXPECT_EQ (FirmwareUpgradeComponent::getStepInstructions (-1, true), "");
    EXPECT_TRUE (FirmwareUpgradeComponent::getStepInstructions (3, true).startsWith ("Click \"Select Version\", the process"));

    FirmwareUpgradeComponent server (161, true);
    EXPECT_EQ (server.getStepButton (3).getButtonText(), "Select Version");
    EXPECT_TRUE (server.getCatalogue().hasType ("firmwares"));

    expectState (-1, 0.0, { true, false, false, false, false });
}

TEST_F (Wizard, TheWholeWayThroughWithTheVirtualUnit)
{
    // Connect: the unit's port identifies the model.
    portToChoose = "Zantor M+ (virtual)";
    wizard->connectClicked();
    EXPECT_EQ (wizard->getTitle(), "Firmware Upgrade: Zantor M+");
    EXPECT_EQ (wizard->getModel(), 156);
    expectState (0, 0.2, { true, true, false, false, false });

    // Erase: the request goes out twice and the unit restarts in upgrade mode.
    const auto start = juce::Time::getMillisecondCounterHiRes();
    wizard->eraseClicked();
    EXPECT_GE (juce::Time::getMillisecondCounterHiRes() - start, 1300.0);
    EXPECT_EQ (unit->getNumUpgradeRequests(), 1); // the second one meets a unit that has restarted
    EXPECT_TRUE (unit->isInUpgradeMode());
    expectState (1, 0.4, { true, true, true, false, false });

    // Activate: the upgrade-mode port.
    portToChoose = VirtualZantorUnit::upgradePortName;
    wizard->activateClicked();
    expectState (2, 0.6, { false, true, true, true, false });
    EXPECT_TRUE (wizard->getLink()->isOpen());

    // Load File.
    dialogs->fileToOpen = firmwareFile ("zantor_m+_v2.00.bin", 2048);
    wizard->loadFirmwareClicked();
    expectState (3, 0.8, { false, false, true, true, true });

    // Upgrade: nothing can be clicked while it runs; 100 % shows before it resets.
    std::vector<bool> duringUpgrade;
    double progressAtSuccess = 0;
    dialogs->onBox = [&] (const ScriptedDialogs::Shown& s)
    {
        if (s.title == "Firmware Upgrade Success")
        {
            progressAtSuccess = wizard->getProgress();
            duringUpgrade = enabled();
        }
    };

    wizard->upgradeClicked();
    EXPECT_EQ (duringUpgrade, (std::vector<bool> { false, false, false, false, false }));
    EXPECT_EQ (dialogs->last()->title, "Firmware Upgrade Success");
    EXPECT_EQ (dialogs->last()->message, "Your firmware has been upgraded!");
    EXPECT_EQ (dialogs->last()->icon, juce::MessageBoxIconType::InfoIcon);
    EXPECT_GE (juce::roundToInt (progressAtSuccess * 100.0), 100); // the bar shows 100 %
    expectState (-1, 0.0, { true, false, false, false, false });
    EXPECT_EQ (wizard->getStatusText(), "Firmware Upgrade");
    EXPECT_EQ (wizard->getConnectDeviceName(), "");
    EXPECT_FALSE (wizard->getLink()->isOpen());

    EXPECT_EQ (unit->getNumUpgrades(), 1);
    juce::MemoryBlock served;
    dialogs->fileToOpen.loadFileAsData (served);
    EXPECT_EQ (unit->getWrittenImage(), served);
}

TEST_F (Wizard, ASecondEraseFindsThePortGoneAndSaysSo)
{
    portToChoose = "Zantor M+ (virtual)";
    wizard->connectClicked();
    wizard->eraseClicked();
    ASSERT_TRUE (unit->isInUpgradeMode());
    expectState (1, 0.4, { true, true, true, false, false });

    // The second click of a double click: the unit has restarted, its port is gone.
    wizard->eraseClicked();
    EXPECT_EQ (dialogs->last()->title, "Step 2");
    EXPECT_EQ (dialogs->last()->message, "The port \"Zantor M+ (virtual)\" is gone. If the unit has restarted into its upgrade "
                                         "mode, go on with Activate; otherwise Connect again.");
    expectState (1, 0.4, { true, true, true, false, false });

    // And the way on is open.
    portToChoose = VirtualZantorUnit::upgradePortName;
    wizard->activateClicked();
    expectState (2, 0.6, { false, true, true, true, false });
}

TEST_F (Wizard, AClickMadeWhileEraseRunsIsNotHandledAfterIt)
{
    portToChoose = "Zantor M+ (virtual)";
    wizard->connectClicked();

    // The second click of a double click arrives while the first erase still waits for the
    // unit to restart.
    bool arrivedWhileRunning = false;
    juce::Timer::callAfterDelay (200, [&]
    {
        arrivedWhileRunning = wizard->isBusy();
        wizard->getStepButton (1).triggerClick();
    });

    wizard->getStepButton (1).triggerClick();
    pumpMessages (50);
    const auto start = juce::Time::getMillisecondCounterHiRes();
    while (unit != nullptr && ! unit->isInUpgradeMode() && juce::Time::getMillisecondCounterHiRes() - start < 3000)
        pumpMessages (20);

    EXPECT_TRUE (arrivedWhileRunning);
    EXPECT_TRUE (unit->isInUpgradeMode());
    EXPECT_EQ (dialogs->count ("box"), 0); // no "port is gone" for the second click: it was not handled
    expectState (1, 0.4, { true, true, true, false, false });
}

TEST_F (Wizard, ConnectRefusals)
{
    bus->addInputPort ("USB Audio Device");
    bus->addInputPort ("orvex firmware upgrade");

    portToChoose = {};
    wizard->connectClicked();
    expectState (-1, 0.0, { true, false, false, false, false });
    EXPECT_EQ (wizard->getTitle(), "Firmware Upgrade");

    portToChoose = "USB Audio Device";
    wizard->connectClicked();
    EXPECT_EQ (dialogs->last()->title, "Firmware Upgrade");
    EXPECT_EQ (dialogs->last()->message, "This device is not able to be upgraded by this software.");
    EXPECT_EQ (dialogs->last()->icon, juce::MessageBoxIconType::InfoIcon);
    expectState (-1, 0.0, { true, false, false, false, false });

    portToChoose = "orvex firmware upgrade";
    wizard->connectClicked();
    EXPECT_EQ (dialogs->last()->message, "It looks like your device is already in firmware upgrade mode. \nPlease turn off and turn on the device and try again.");

    // T forces the caller's model.
    wizard->keyPressed (juce::KeyPress ('T'));
    EXPECT_TRUE (isForceModel());
    EXPECT_EQ (wizard->getTitle(), "Firmware Upgrade.");
    portToChoose = "USB Audio Device";
    wizard->connectClicked();
    EXPECT_EQ (wizard->getTitle(), "Firmware Upgrade: Zantor M+");
    EXPECT_EQ (wizard->getModel(), 156);
    expectState (0, 0.2, { true, true, false, false, false });

    // The port of the connect step has no output: Erase stays at step 0.
    wizard->eraseClicked();
    expectState (0, 0.2, { true, true, false, false, false });
}

TEST_F (Wizard, WithoutAnyInputConnectWaitsFiveSeconds)
{
    MidiPorts::set (std::make_unique<VirtualMidiBus>());
    juce::String titleAtChooser;
    int items = -1;
    dialogs->onModal = [&] (juce::Component& content, const juce::String& title)
    {
        EXPECT_EQ (title, "Choose Your Orvex Device");
        titleAtChooser = wizard->getTitle();
        items = dynamic_cast<orvex::DeviceSelectComponent&> (content).portList.getNumItems();
        return 1;
    };

    const auto start = juce::Time::getMillisecondCounterHiRes();
    wizard->connectClicked();
    EXPECT_GE (juce::Time::getMillisecondCounterHiRes() - start, 5000.0);
    EXPECT_EQ (titleAtChooser, "Firmware Upgrade: (5)");
    EXPECT_EQ (items, 0);
    EXPECT_EQ (dialogs->last()->message, "This device is not able to be upgraded by this software.");
}

// A close asked for while Connect waits for an input, or while Activate pauses before its
// chooser: the step ends without opening the chooser, and the wizard closes.
TEST_F (Wizard, AClosingWizardOpensNoPortChooser)
{
    MidiPorts::set (std::make_unique<VirtualMidiBus>());

    for (const bool connect : { true, false })
    {
        SCOPED_TRACE (connect ? "Connect" : "Activate");
        auto* raw = wizard.release();
        bool deleted = false;
        dialogs->shown.clear();
        juce::Timer::callAfterDelay (connect ? 1200 : 200, [&] { raw->requestClose ([&] { delete raw; deleted = true; }); });

        const auto start = juce::Time::getMillisecondCounterHiRes();
        if (connect)
            raw->connectClicked();
        else
            raw->activateClicked();
        const auto elapsed = juce::Time::getMillisecondCounterHiRes() - start;

        EXPECT_EQ (dialogs->count ("modal"), 0);
        EXPECT_TRUE (dialogs->shown.empty());
        EXPECT_LT (elapsed, connect ? 2500.0 : 1500.0);
        pumpMessages (50);
        EXPECT_TRUE (deleted);
        wizard = std::make_unique<FirmwareUpgradeComponent> (156, true);
    }
}

TEST_F (Wizard, ActivateRefusals)
{
    portToChoose = "Zantor M+ (virtual)";
    wizard->connectClicked();
    wizard->eraseClicked();

    portToChoose = {};
    wizard->activateClicked();
    expectState (1, 0.4, { true, true, true, false, false });

    portToChoose = "Zantor M+ (virtual)";
    bus->addInputPort ("Zantor M+ (virtual)");
    wizard->activateClicked();
    EXPECT_EQ (dialogs->last()->title, "Step 3");
    EXPECT_EQ (dialogs->last()->message, "Please select the unit \"Orvex firmware upgrade\"");
    EXPECT_EQ (dialogs->last()->icon, juce::MessageBoxIconType::WarningIcon);
    expectState (1, 0.4, { true, true, true, false, false });

    // A name that looks right but whose ports do not open.
    bus->addInputPort ("Stale Orvex firmware upgrade"); // an input without its output
    portToChoose = "Stale Orvex firmware upgrade";
    wizard->activateClicked();
    EXPECT_EQ (dialogs->last()->title, "Midi Device");
    EXPECT_EQ (dialogs->last()->message, "Could not open the selected MIDI input device: Stale Orvex firmware upgrade");
    expectState (1, 0.4, { true, true, true, false, false });
}

TEST_F (Wizard, LoadFileFailureAndTheMKey)
{
    dialogs->fileToOpen = firmwareFile ("zantor_x+_v1.bin", 1024);
    wizard->loadFirmwareClicked();
    EXPECT_EQ (dialogs->last()->message, "Not the matching firmware!");
    expectState (2, 0.6, { false, false, true, true, false });

    // M in a wizard opened in server mode: the next Load File goes to the file chooser
    // although the button still reads "Select Version"; Connect returns to server mode.
    FirmwareUpgradeComponent server (156, true);
    server.keyPressed (juce::KeyPress ('M'));
    EXPECT_FALSE (server.isServerMode());
    EXPECT_EQ (server.getTitle(), "Firmware Upgrade [M]");
    EXPECT_EQ (server.getStepButton (3).getButtonText(), "Select Version");
    EXPECT_TRUE (server.getStepInstruction (3).getText().startsWith ("Click \"Select Version\""));

    dialogs->shown.clear();
    dialogs->fileToOpen = juce::File();
    server.loadFirmwareClicked();
    ASSERT_EQ (dialogs->shown.size(), 1u);
    EXPECT_EQ (dialogs->shown[0].kind, "open");

    portToChoose = {};
    server.connectClicked();
    EXPECT_TRUE (server.isServerMode());

    // T and M together.
    server.keyPressed (juce::KeyPress ('T'));
    server.keyPressed (juce::KeyPress ('M'));
    EXPECT_EQ (server.getTitle(), "Firmware Upgrade. [M]");
    server.keyPressed (juce::KeyPress ('T'));
    EXPECT_FALSE (isForceModel());
}

TEST_F (Wizard, AFailedUpgradeShowsItsTextAndReturnsToTheStart)
{
    wizard->upgradeClicked(); // nothing open
    EXPECT_EQ (dialogs->last()->title, "Firmware Upgrade Error");
    EXPECT_EQ (dialogs->last()->message, "No MIDI input device is open");
    EXPECT_EQ (dialogs->last()->icon, juce::MessageBoxIconType::WarningIcon);
    expectState (-1, 0.0, { true, false, false, false, false });
}

TEST_F (Wizard, F1ShowsTheUpgradersAbout)
{
    wizard->keyPressed (juce::KeyPress (juce::KeyPress::F1Key));
    ASSERT_NE (dialogs->last(), nullptr);
    EXPECT_EQ (dialogs->last()->kind, "box");
    EXPECT_EQ (dialogs->last()->icon, juce::MessageBoxIconType::NoIcon);
    EXPECT_EQ (dialogs->last()->title, "\n \nOrvex Firmware Upgrader\n\nV1.19  Build 58");
    EXPECT_TRUE (dialogs->last()->message.contains ("Orvex"));

    // Every key goes on (Escape closes the dialog).
    EXPECT_FALSE (wizard->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
}

TEST_F (Wizard, ClosingDuringAnUpgradeWaitsForIt)
{
    portToChoose = "Zantor M+ (virtual)";
    wizard->connectClicked();
    wizard->eraseClicked();
    portToChoose = VirtualZantorUnit::upgradePortName;
    wizard->activateClicked();
    dialogs->fileToOpen = firmwareFile ("zantor_m+_v3.bin", 4096);
    wizard->loadFirmwareClicked();

    VirtualZantorUnit::Faults faults;
    faults.silentBlock = 2; // the upgrade waits about seven seconds, then fails
    unit->setFaults (faults);

    auto* raw = wizard.release();
    bool closedWhileBusy = false, deleted = false;
    juce::String statusAfterTheRequest, statusLater;
    juce::Timer::callAfterDelay (300, [&]
    {
        closedWhileBusy = raw->isBusy();
        raw->requestClose ([&] { delete raw; deleted = true; });
        statusAfterTheRequest = raw->getStatusText();
    });
    juce::Timer::callAfterDelay (2000, [&] { statusLater = raw->getStatusText(); });

    raw->upgradeClicked();
    EXPECT_TRUE (closedWhileBusy);
    // The wizard says that it will close, and keeps saying so while the phases change.
    EXPECT_TRUE (statusAfterTheRequest.endsWith ("the wizard closes when the write ends")) << statusAfterTheRequest;
    EXPECT_TRUE (statusLater.endsWith ("the wizard closes when the write ends")) << statusLater;
    EXPECT_FALSE (deleted);      // still alive: the handler is running
    pumpMessages (50);
    EXPECT_TRUE (deleted);       // closed once it returned
    EXPECT_EQ (dialogs->last()->title, "Firmware Upgrade Error");
    EXPECT_FALSE (unit->isInUpgradeMode()); // the reset broadcast of the closing wizard
}

TEST_F (Wizard, LaunchingWarnsFirstAndResetsT)
{
    setForceModel (true);
    dialogs->okCancelAnswer = false;
    EXPECT_EQ (runFirmwareUpgradeWizard (161, nullptr, true, true), 0);
    EXPECT_FALSE (isForceModel());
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

TEST_F (Wizard, TheEditorsButtonOpensItForTheViewShown)
{
    ContentComponent panel;
    ModelId seen = 0;
    dialogs->onModal = [&] (juce::Component& content, const juce::String&)
    {
        if (auto* w = dynamic_cast<FirmwareUpgradeComponent*> (&content))
            seen = w->getModel();
        return 0;
    };

    panel.buttonClicked (&panel.firmwareButton);
    EXPECT_EQ (seen, 156);
    panel.keyPressed (juce::KeyPress ('X'));
    panel.buttonClicked (&panel.firmwareButton);
    EXPECT_EQ (seen, 161);
    EXPECT_EQ (dialogs->count ("ok-cancel"), 2);
    extenderView = false;
}
