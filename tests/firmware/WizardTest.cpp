// The firmware wizard's steps, button states, texts, waits and closing rules, against the
// wizard object with its questions answered by a script (no window, no real waits).

#include "PanelTestHelpers.h"
#include "firmware/UpgradeFixture.h"

#include <algorithm>
#include <atomic>
#include <iostream>
#include <mutex>
#include <thread>

namespace
{
    // A unit whose ports are listed but never open.
    struct PortsThatDoNotOpen final : MidiPorts
    {
        // The name is enough for Connect to identify the model, so a test gets as far as Erase,
        // the step that first opens a port.
        juce::StringArray getOutputNames() override { return { "Zantor M+ Port" }; }
        juce::StringArray getInputNames() override  { return { "Zantor M+ Port" }; }
        // A null port is how an open that failed is reported; the wizard has to stay on its step
        // when it gets one.
        std::unique_ptr<MidiOutputPort> openOutput (const juce::String&) override { return nullptr; }
        std::unique_ptr<MidiInputPort> openInput (const juce::String&, juce::MidiInputCallback*) override { return nullptr; }
    };
}

// Adds to the upgrade fixture what the step tests share: a compact picture of the buttons,
// firmware files with a chosen name and the clicks that lead to an open link. The scripted prompts
// record each question, box and wait in a log, so the order of the wizard's dealings with the user
// can be compared as a list of strings.
class Wizard : public Upgrade
{
protected:

    // The step buttons that take clicks, as "CEALU" with a dash for each that does not.
    juce::String buttons() const
    {
        juce::String s;
        // The letters stand for Connect, Erase, Activate, Load File and Upgrade in step order, so
        // "CE---" means that only the first two take clicks.
        for (int i = 0; i < UpgradeWizard::numSteps; ++i)
            s << (wizard->isStepEnabled (i) ? juce::String::charToString ("CEALU"[i]) : "-");
        return s;
    }

    // The name matters as much as the size, because the wizard compares it with the model before
    // it accepts the file. The fixed seed gives the same bytes for the same size on every run.
    juce::File firmwareFile (const juce::String& name, int size)
    {
        auto f = tempFile (name);
        const auto data = imageOf (size, 3);
        f.replaceWithData (data.getData(), data.getSize());
        return f;
    }

    // The steps up to a ready upgrade-mode link: Connect with the unit, Erase, Activate.
    void connectEraseActivate()
    {
        // The script has one answer for the port chooser, so it is changed between the steps:
        // first the unit's normal port, then the upgrade port, which the unit offers only after
        // Erase has made it restart.
        prompts.port = "Zantor M+ (virtual)";
        wizard->connectClicked();
        wizard->eraseClicked();
        prompts.port = VirtualZantorUnit::upgradePortName;
        wizard->activateClicked();
    }
};

TEST_F (Wizard, ButtonStatesAndTextsAfterEachEvent)
{
    const juce::String notUpgradable = "info box \"Firmware Upgrade\": This device is not able to be upgraded by this software.";
    // What a successful Connect and Erase leave in the log, shared by the rows that go through
    // both. The 1300 ms wait follows the upgrade request.
    const juce::String stepTwoLog[] = { "port chooser", "wait 1300" };

    // One event and the whole visible state after it. The event is a function because it must run
    // on the wizard that the loop below creates, not while the table is built.
    struct Row
    {
        const char* event;
        std::function<void()> run;
        int step;
        double progress;
        const char* buttons;
        const char* title;
        juce::StringArray log;
    };

    // Step -1 means that nothing is done yet, and progress is always (step + 1) / 5: 0.0 at -1,
    // 0.2 after Connect, 0.8 after Load File. A failed or cancelled step falls back to the state
    // before it, so a cancelled Activate ends at step 1 with 0.4, even if an earlier Activate had
    // reached step 2.
    const Row rows[] =
    {
        { "wizard opened", [] {}, -1, 0.0, "C----", "Firmware Upgrade", {} },

        { "Connect: model identified", [&] { prompts.port = "Zantor M+ (virtual)"; wizard->connectClicked(); },
          0, 0.2, "CE---", "Firmware Upgrade: Zantor M+", { "port chooser" } },

        { "Connect: cancelled", [&] { prompts.cancelPort = true; wizard->connectClicked(); },
          -1, 0.0, "C----", "Firmware Upgrade", { "port chooser" } },

        { "Connect: not identified", [&] { bus->addInputPort ("USB Audio Device"); prompts.port = "USB Audio Device"; wizard->connectClicked(); },
          -1, 0.0, "C----", "Firmware Upgrade", { "port chooser", notUpgradable } },

        { "Connect: a unit already in upgrade mode", [&] { bus->addInputPort ("orvex firmware upgrade"); prompts.port = "orvex firmware upgrade"; wizard->connectClicked(); },
          -1, 0.0, "C----", "Firmware Upgrade",
          { "port chooser", "info box \"Firmware Upgrade\": It looks like your device is already in firmware upgrade mode. \nPlease turn off and turn on the device and try again." } },

        { "Connect: not identified, model forced by T", [&] { wizard->toggleForceModel(); bus->addInputPort ("USB Audio Device"); prompts.port = "USB Audio Device"; wizard->connectClicked(); },
          0, 0.2, "CE---", "Firmware Upgrade: Zantor M+", { "port chooser" } },

        { "Erase: request sent", [&] { prompts.port = "Zantor M+ (virtual)"; wizard->connectClicked(); wizard->eraseClicked(); },
          1, 0.4, "CEA--", "Firmware Upgrade: Zantor M+", { stepTwoLog[0], stepTwoLog[1] } },

        { "Erase: port did not open", [&] { MidiPorts::set (std::make_unique<PortsThatDoNotOpen>()); prompts.port = "Zantor M+ Port"; wizard->connectClicked(); wizard->eraseClicked(); },
          0, 0.2, "CE---", "Firmware Upgrade: Zantor M+", { "port chooser" } },

        { "Erase: clicked again, the unit has restarted", [&] { prompts.port = "Zantor M+ (virtual)"; wizard->connectClicked(); wizard->eraseClicked(); wizard->eraseClicked(); },
          1, 0.4, "CEA--", "Firmware Upgrade: Zantor M+",
          { stepTwoLog[0], stepTwoLog[1], "warning box \"Step 2\": The port \"Zantor M+ (virtual)\" is gone. If the unit has restarted into its upgrade mode, go on with Activate; otherwise Connect again." } },

        { "Activate: ports open", [&] { connectEraseActivate(); },
          2, 0.6, "-EAL-", "Firmware Upgrade: Zantor M+", { stepTwoLog[0], stepTwoLog[1], "wait 500", "port chooser" } },

        { "Activate: cancelled", [&] { connectEraseActivate(); prompts.cancelPort = true; wizard->activateClicked(); },
          1, 0.4, "CEA--", "Firmware Upgrade: Zantor M+", { stepTwoLog[0], stepTwoLog[1], "wait 500", "port chooser", "wait 500", "port chooser" } },

        { "Activate: not the upgrade-mode port", [&] { prompts.port = "Zantor M+ (virtual)"; wizard->connectClicked(); wizard->eraseClicked(); wizard->activateClicked(); },
          1, 0.4, "CEA--", "Firmware Upgrade: Zantor M+",
          { stepTwoLog[0], stepTwoLog[1], "wait 500", "port chooser", "warning box \"Step 3\": Please select the unit \"Orvex firmware upgrade\"" } },

        { "Activate: the ports do not open", [&] { bus->addInputPort ("Stale Orvex firmware upgrade"); prompts.port = "Zantor M+ (virtual)"; wizard->connectClicked(); wizard->eraseClicked();
                                                   // The stale port's name contains the upgrade port's
                                                   // name, so it passes the check that rejects the
                                                   // normal port in the row above. It exists only as an
                                                   // input, though, so the link cannot open both
                                                   // directions and the wizard stays at step 1.
                                                   prompts.port = "Stale Orvex firmware upgrade"; wizard->activateClicked(); },
          1, 0.4, "CEA--", "Firmware Upgrade: Zantor M+",
          { stepTwoLog[0], stepTwoLog[1], "wait 500", "port chooser", "info box \"Midi Device\": Could not open the selected MIDI input device: Stale Orvex firmware upgrade" } },

        { "Load File: image loaded", [&] { connectEraseActivate(); prompts.log.clear(); prompts.file = firmwareFile ("zantor_m+_v2.00.bin", 2048); wizard->loadFirmwareClicked(); },
          3, 0.8, "--ALU", "Firmware Upgrade: Zantor M+", { "file chooser \"Choose The Firmware File\" *.bin at \"\"" } },

        { "Load File: not this model's file", [&] { prompts.file = firmwareFile ("zantor_x+_v1.bin", 1024); wizard->loadFirmwareClicked(); },
          2, 0.6, "--AL-", "Firmware Upgrade",
          { "file chooser \"Choose The Firmware File\" *.bin at \"\"", "warning box \"Load File\": Not the matching firmware!" } },

        { "Load File: cancelled, the chooser starts at the last file", [&] { prompts.file = firmwareFile ("zantor_m+_v2.00.bin", 2048); wizard->loadFirmwareClicked();
                                                                             // An empty file is the script's way to cancel. The
                                                                             // log is not cleared between the two calls, so it
                                                                             // shows that the first chooser had no starting point
                                                                             // and the second one starts at the file picked
                                                                             // before. Cancelling leaves the wizard at step 2,
                                                                             // with Load File ready to be clicked again.
                                                                             prompts.file = juce::File(); wizard->loadFirmwareClicked(); },
          2, 0.6, "--AL-", "Firmware Upgrade",
          { "file chooser \"Choose The Firmware File\" *.bin at \"\"", "file chooser \"Choose The Firmware File\" *.bin at \"zantor_m+_v2.00.bin\"" } },

        { "Upgrade: finished", [&] { connectEraseActivate(); prompts.file = firmwareFile ("zantor_m+_v2.00.bin", 2048); wizard->loadFirmwareClicked();
                                     // Clearing the log first keeps the earlier steps out, so the
                                     // row lists only what Upgrade itself asks and waits for.
                                     // After a success the wizard returns to its start but keeps
                                     // the model in its title.
                                     prompts.log.clear(); wizard->upgradeClicked(); },
          -1, 0.0, "C----", "Firmware Upgrade: Zantor M+",
          { "wait 800", "info box \"Firmware Upgrade Success\": Your firmware has been upgraded!", "wait 600", "wait 300", "wait 600" } },

        { "Upgrade: failed", [&] { wizard->upgradeClicked(); },
          -1, 0.0, "C----", "Firmware Upgrade",
          { "wait 800", "warning box \"Firmware Upgrade Error\": No MIDI input device is open", "wait 300", "wait 600" } },
    };

    for (auto& row : rows)
    {
        SCOPED_TRACE (row.event);
        // Each row gets a new unit, bus, wizard and script. Ports added to the bus or a port set
        // replaced by one row would otherwise change the next.
        startAfresh();
        row.run();

        EXPECT_EQ (wizard->getCurrentStep(), row.step);
        // Compares with a tolerance of a few units in the last place, since values such as 0.6
        // have no exact double.
        EXPECT_DOUBLE_EQ (wizard->getProgress(), row.progress);
        EXPECT_EQ (buttons(), row.buttons);
        EXPECT_EQ (wizard->getTitle(), row.title);
        EXPECT_EQ (prompts.log, row.log) << prompts.log.joinIntoString ("\n");
        // Holds for the failing rows too. A step that returned early and stayed busy would make
        // the wizard ignore all later clicks.
        EXPECT_FALSE (wizard->isBusy());
    }
}

TEST_F (Wizard, TheWholeWayThroughWritesTheImageIntoTheUnit)
{
    connectEraseActivate();
    EXPECT_EQ (unit->getNumUpgradeRequests(), 1); // the second request meets a unit that has restarted
    EXPECT_EQ (wizard->getUpgradeDeviceName(), VirtualZantorUnit::upgradePortName);
    EXPECT_TRUE (wizard->getLink()->isOpen());

    prompts.file = firmwareFile ("zantor_m+_v2.00.bin", 2048);
    wizard->loadFirmwareClicked();

    // While it runs nothing takes clicks; the bar shows 100 % before the wizard resets.
    juce::StringArray statuses;
    // Collects each text once, in the order of its first appearance. The callback runs on every
    // change, progress included, so a plain list would be full of repeats.
    wizard->onChange = [&] { if (! statuses.contains (wizard->getStatusText())) statuses.add (wizard->getStatusText()); };
    prompts.log.clear();
    juce::String buttonsAtSuccess;
    double progressAtSuccess = 0;
    // Runs inside the prompt, while upgradeClicked is still on the stack. That makes it possible
    // to look at the state at the moment of the success box, which is gone again when
    // upgradeClicked returns.
    prompts.onPrompt = [&] (const juce::String& entry)
    {
        if (entry.contains ("Success"))
        {
            buttonsAtSuccess = buttons();
            progressAtSuccess = wizard->getProgress();
            EXPECT_TRUE (wizard->isBusy());
            // Had this click been taken, Connect would have opened a chooser, and the log, cleared
            // just before the upgrade, would hold a "port chooser" entry.
            wizard->stepClicked (0); // ignored while a step runs
        }
    };

    wizard->upgradeClicked();
    EXPECT_EQ (buttonsAtSuccess, "-----");
    EXPECT_EQ (progressAtSuccess, 1.0);
    EXPECT_EQ (statuses, (juce::StringArray { "Upgrade Progress", "Connecting...", "Erasing...", "Installing...", "Resetting...", "Firmware Upgrade" }));
    EXPECT_FALSE (prompts.log.contains ("port chooser")); // the ignored Connect opened nothing
    EXPECT_EQ (wizard->getStatusText(), "Firmware Upgrade");
    // Both names are cleared and the link is closed but not deleted, so the next round begins with
    // Connect as in a new wizard.
    EXPECT_EQ (wizard->getConnectDeviceName(), "");
    EXPECT_EQ (wizard->getUpgradeDeviceName(), "");
    EXPECT_FALSE (wizard->getLink()->isOpen());

    EXPECT_EQ (unit->getNumUpgrades(), 1);
    juce::MemoryBlock served;
    prompts.file.loadFileAsData (served);
    // The two can be compared whole because 2048 bytes fill exactly four blocks; any other
    // remainder would bring padding at the end.
    EXPECT_EQ (unit->getWrittenImage(), served);
}

TEST_F (Wizard, WithoutAnyInputConnectPollsFiveTimesAndReturnsAtOnce)
{
    // Replaces the fixture's ports with a bus that has none, so Connect finds no input to offer.
    MidiPorts::set (std::make_unique<VirtualMidiBus>());
    juce::StringArray titles;
    // Notes the title at each prompt, which shows how far the poll had come at that moment. The
    // first wait comes before any count, so seven prompts give the plain title, (1) to (4), and
    // (5) twice, for the chooser and the box after it.
    prompts.onPrompt = [&] (const juce::String&) { titles.add (wizard->getTitle()); };

    const auto start = juce::Time::getMillisecondCounterHiRes();
    wizard->connectClicked();
    // The scripted waits return at once. Five real ones of 1000 ms would take five seconds, so
    // this also shows that Connect waits nowhere except through the prompts.
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - start, 1000.0);

    EXPECT_EQ (prompts.log, (juce::StringArray { "wait 1000 or close", "wait 1000 or close", "wait 1000 or close", "wait 1000 or close",
                                                 "wait 1000 or close", "port chooser",
                                                 "info box \"Firmware Upgrade\": This device is not able to be upgraded by this software." }));
    // The title counts the polls; the chooser opens after the fifth.
    EXPECT_EQ (titles, (juce::StringArray { "Firmware Upgrade", "Firmware Upgrade: (1)", "Firmware Upgrade: (2)", "Firmware Upgrade: (3)",
                                            "Firmware Upgrade: (4)", "Firmware Upgrade: (5)", "Firmware Upgrade: (5)" }));
}

TEST_F (Wizard, TheStepTexts)
{
    struct Row { int step; bool server; const char* name; juce::String instruction; };
    // The mode changes only step 3, which is Load File for a local file and Select Version in
    // server mode. Numbers outside 0 to 4 give "Invalid Step" and no instruction instead of
    // reading past the last step.
    const Row rows[] =
    {
        { 0, true,  "Connect",        "Please connect your Orvex device and click \"Connect\" button to create the connection." },
        { 1, false, "Erase",          "Click \"Erase\" button to enter into \"Firmware upgrade mode\"." },
        { 2, false, "Activate",       "Click \"Activate\" button to activate the \"Firmware upgrade mode\"." },
        { 3, false, "Load File",      "Download the latest firmware on \"" + getMakerWebAddress() + "\", then click the \"Load File\" button to browse the firmware file." },
        { 3, true,  "Select Version", "Click \"Select Version\", the process will automatically search for the most up to date firmware for your device at our website." },
        { 4, true,  "Upgrade",        "Click \"Upgrade\" to start the file upload process." },
        { 7, true,  "Invalid Step",   "" },
        { -1, false, "Invalid Step",  "" },
    };

    for (auto& row : rows)
    {
        EXPECT_EQ (UpgradeWizard::getStepName (row.step, row.server), row.name) << row.step;
        EXPECT_EQ (UpgradeWizard::getStepInstructions (row.step, row.server), row.instruction) << row.step;
    }

    EXPECT_EQ (wizard->getStatusText(), "Upgrade Progress");
    // The catalogue tree exists only in a wizard opened in server mode; a manual one leaves it
    // invalid.
    EXPECT_FALSE (wizard->getCatalogue().isValid());
    startAfresh (true);
    EXPECT_TRUE (wizard->getCatalogue().hasType ("firmwares"));
}

TEST_F (Wizard, TheTAndMKeys)
{
    // Opened in server mode, so that M has a mode to leave. In a wizard opened without it the
    // plain title already means manual mode.
    startAfresh (true);

    struct Row { bool t; const char* title; bool force, server; };
    // The rows are key presses on one and the same wizard, so each starts where the last one
    // ended. T sets or clears the force flag, shown as a full stop, and M the server mode, whose
    // absence is shown as [M]. Neither key touches the other's mark, and the eight presses end in
    // the state they began with.
    const Row rows[] =
    {
        { true,  "Firmware Upgrade.",      true,  true },
        { false, "Firmware Upgrade. [M]",  true,  false },
        { true,  "Firmware Upgrade [M]",   false, false },   // still in manual mode
        { false, "Firmware Upgrade",       false, true },
        { false, "Firmware Upgrade [M]",   false, false },
        { true,  "Firmware Upgrade. [M]",  true,  false },
        { true,  "Firmware Upgrade [M]",   false, false },
        { false, "Firmware Upgrade",       false, true },
    };

    for (auto& row : rows)
    {
        if (row.t)
            wizard->toggleForceModel();
        else
            wizard->toggleServerMode();

        EXPECT_EQ (wizard->getTitle(), row.title);
        EXPECT_EQ (wizard->isForceModel(), row.force);
        EXPECT_EQ (wizard->isServerMode(), row.server);
    }

    // With M the next Select Version goes to the file chooser (no catalogue is fetched);
    // Connect returns to the mode the wizard was opened in.
    wizard->toggleServerMode();
    // The rows ended in server mode, so one more M gives manual mode. Without that the next call
    // would go to the catalogue instead of the file chooser.
    ASSERT_FALSE (wizard->isServerMode());
    prompts.file = juce::File();
    wizard->loadFirmwareClicked();
    EXPECT_EQ (prompts.log, (juce::StringArray { "file chooser \"Choose The Firmware File\" *.bin at \"\"" }));

    // Even a cancelled Connect restores the mode, so M lasts only for the round in which it was
    // pressed.
    prompts.cancelPort = true;
    wizard->connectClicked();
    EXPECT_TRUE (wizard->isServerMode());
    EXPECT_TRUE (wizard->wasOpenedInServerMode());
}

// A close asked for while Connect polls for an input ends the poll and opens no chooser; one
// asked for while Activate pauses opens no chooser either. The close itself happens once the
// step has returned.
TEST_F (Wizard, AClosingWizardOpensNoPortChooser)
{
    for (const bool connect : { true, false })
    {
        SCOPED_TRACE (connect ? "Connect" : "Activate");
        startAfresh();
        // With no input on the bus Connect has to poll, and its first wait is where the close is
        // asked for. Activate has its own pause before the chooser.
        MidiPorts::set (std::make_unique<VirtualMidiBus>());

        bool closed = false;
        prompts.onPrompt = [&] (const juce::String& entry)
        {
            // Asks for the close from within the step's own wait, as a click on the close button
            // would while messages are being dispatched.
            if (entry.startsWith ("wait"))
                wizard->requestClose ([&] { closed = true; });
            // The callback must not run from inside requestClose here: it may delete the wizard,
            // and the step that is waiting would then return into a deleted object.
            EXPECT_FALSE (closed);
        };

        if (connect)
            wizard->connectClicked();
        else
            wizard->activateClicked();

        // One wait and nothing after it: Connect gives up its four other polls, and Activate skips
        // the chooser that follows its 500 ms pause.
        EXPECT_EQ (prompts.log, (juce::StringArray { connect ? "wait 1000 or close" : "wait 500" }));
        EXPECT_EQ (wizard->getTitle(), "Firmware Upgrade");
        // An Activate that ends early leaves the wizard at step 1, as a cancelled one does,
        // although this test clicked neither Connect nor Erase.
        EXPECT_EQ (buttons(), connect ? "C----" : "CEA--");
        EXPECT_FALSE (closed);
        // The close is posted as a message, so it needs the message loop to run once the step has
        // returned.
        pumpMessages (20);
        EXPECT_TRUE (closed);
    }

    // Not busy: the close happens at once.
    bool closed = false;
    wizard->requestClose ([&] { closed = true; });
    EXPECT_TRUE (closed);
}

TEST_F (Wizard, ClosingDuringTheWriteWaitsForItAndSaysSo)
{
    connectEraseActivate();
    prompts.file = firmwareFile ("zantor_m+_v3.bin", 4096);
    wizard->loadFirmwareClicked();

    bool closed = false;
    juce::StringArray statuses;
    // Works as both recorder and trigger: it notes each new status and, when the first block phase
    // shows, asks for the close from the middle of the write.
    wizard->onChange = [&]
    {
        const auto status = wizard->getStatusText();

        if (! statuses.contains (status))
            statuses.add (status);

        // The request changes the status text and the callback runs again for later changes, so
        // the second condition keeps the close from being asked for more than once.
        if (status == "Installing..." && ! wizard->isCloseRequested())
            wizard->requestClose ([&] { closed = true; });
    };

    wizard->upgradeClicked();

    // The status line says that the wizard will close, and keeps saying so while the phases
    // change; once the write has ended it goes back to the wizard's name.
    EXPECT_EQ (statuses, (juce::StringArray { "Upgrade Progress", "Connecting...", "Erasing...", "Installing...",
                                              "Installing... - the wizard closes when the write ends",
                                              "Resetting... - the wizard closes when the write ends", "Firmware Upgrade" }));
    EXPECT_FALSE (closed); // still alive: the step is running until it has returned
    pumpMessages (20);
    EXPECT_TRUE (closed);
    // The unit was reset after a complete write; the close did not cut the upgrade off.
    EXPECT_EQ (unit->getNumUpgrades(), 1);
}

TEST_F (Wizard, AClickWhileAStepRunsIsIgnored)
{
    // Connects first, before the callback is set, so that the Erase below has a port to send its
    // request to.
    prompts.port = "Zantor M+ (virtual)";
    wizard->connectClicked();

    prompts.onPrompt = [&] (const juce::String& entry)
    {
        // The wait after the upgrade request is the longest stretch of Erase, and the wizard is
        // busy throughout. All five buttons are tried, since each of them would leave its own
        // trace: a chooser, a box or a second request.
        if (entry == "wait 1300")
            for (int step = 0; step < UpgradeWizard::numSteps; ++step)
                wizard->stepClicked (step);
    };

    // Goes through stepClicked, the same way in that the callback uses, so the outer click is
    // taken and the inner ones are turned away by the same check.
    wizard->stepClicked (1);
    EXPECT_EQ (prompts.log, (juce::StringArray { "port chooser", "wait 1300" })); // no "port is gone", no chooser
    EXPECT_EQ (unit->getNumUpgradeRequests(), 1);
    EXPECT_EQ (buttons(), "CEA--");
}

TEST_F (Wizard, ClosingSendsResetToAUnitLeftInUpgradeMode)
{
    // Here the link is still open and no image has been loaded, so the unit would wait in upgrade
    // mode for a write that never comes. The check before the reset makes sure that the last line
    // does not pass on a unit that was never there.
    connectEraseActivate();
    ASSERT_TRUE (unit->isInUpgradeMode());
    wizard.reset();
    EXPECT_FALSE (unit->isInUpgradeMode());
}

// While the image is written (the write phase paced as the unit needs it, every second byte
// at least 1 ms after the one before), the window keeps answering: a key pressed meanwhile
// (T, forcing the model) shows its effect within a frame or two, as it does during a
// download. What the unit receives is the same image, paced the same.
TEST_F (Wizard, TheWindowAnswersAKeyWithinTwoFramesWhileTheImageIsWritten)
{
    setThrottleOperatingSystem ((int) juce::SystemStats::Windows + 7); // the write phase throttled, as on Windows 10 and Linux
    ASSERT_TRUE (isThrottleActive());
    connectEraseActivate();
    // 5000 bytes make ten blocks, 5300 bytes on the wire. With every second one held back by 1 ms
    // the write lasts at least 2.65 s, long enough for a good number of key presses.
    prompts.file = firmwareFile ("zantor_m+_v2.00.bin", 5000);
    wizard->loadFirmwareClicked();

    // Another thread stands for the keyboard: every 10 ms it posts a T while the image is
    // being written; the message thread records how long each took to take effect.
    struct Keys
    {
        // The flags are atomic because the keyboard thread reads them while the message thread
        // writes them; the mutex guards the list of latencies.
        std::mutex lock;
        std::vector<double> latencies;
        std::atomic<bool> writing { false }, stop { false };
    };
    // Shared, so that a message still in the queue keeps the flags and the list alive even after
    // this function has let go of them.
    auto keys = std::make_shared<Keys>();
    // Called on each change of the wizard, so the flag goes up when the blocks start and down
    // again when the status moves on to the reset.
    wizard->onChange = [this, keys] { keys->writing = wizard->getStatusText() == "Installing..."; };

    std::thread keyboard ([this, keys]
    {
        while (! keys->stop)
        {
            if (keys->writing)
            {
                // Taken before the message is posted, so the latency includes its time in the
                // queue, which is the part that a blocked message thread would stretch.
                const auto pressed = juce::Time::getMillisecondCounterHiRes();
                juce::MessageManager::callAsync ([this, keys, pressed]
                {
                    // Keys that were posted during the write but delivered after it would measure
                    // something else, so they are dropped.
                    if (keys->stop)
                        return;
                    const bool before = wizard->isForceModel();
                    wizard->toggleForceModel();
                    const auto took = juce::Time::getMillisecondCounterHiRes() - pressed;
                    const std::lock_guard<std::mutex> l (keys->lock);
                    // A press counts only if the flag really changed. The toggles also show that
                    // forcing the model in mid-write does not alter what the unit receives.
                    if (wizard->isForceModel() != before)
                        keys->latencies.push_back (took);
                });
            }
            std::this_thread::sleep_for (std::chrono::milliseconds (10));
        }
    });

    wizard->upgradeClicked();
    // The order matters: the flag ends the thread's loop, the join makes sure that nothing more is
    // posted, and the pump then empties the queue while the wizard that the messages refer to
    // still exists.
    keys->stop = true;
    keyboard.join();
    pumpMessages (20);
    wizard->onChange = nullptr;

    std::vector<double> latencies;
    {
        const std::lock_guard<std::mutex> l (keys->lock);
        latencies = keys->latencies;
    }
    std::sort (latencies.begin(), latencies.end());
    // Guards the lookup below, which would go out of range on an empty list. At about one key
    // every 10 ms a write of 2.65 s gives some 250, so 50 leaves room for a slow machine.
    ASSERT_GT (latencies.size(), 50u);
    // Takes the value at a fraction of the sorted list, rounded down: of 251 latencies, 0.5 gives
    // index 125 and 0.9 index 225.
    const auto at = [&] (double q) { return latencies[(size_t) (q * (double) (latencies.size() - 1))]; };
    std::cout << "[ row ] T during the write: " << latencies.size() << " keys, median " << juce::String (at (0.5), 1)
              << " ms, 95 % " << juce::String (at (0.95), 1) << " ms, longest " << juce::String (latencies.back(), 1) << " ms" << std::endl;
    RecordProperty ("keyLatencyMedianMs", juce::String (at (0.5), 2).toStdString());
    RecordProperty ("keyLatencyLongestMs", juce::String (latencies.back(), 2).toStdString());

    // Within a frame at 60 Hz as a rule, and within two nearly always (the machine may be
    // busy with other work); before, a key waited for the whole block (about 265 ms).
    EXPECT_LT (at (0.5), 17.0);
    EXPECT_LT (at (0.9), 34.0);

    // The unit got the image whole, its throttled bytes no closer than 1 ms.
    juce::MemoryBlock served;
    prompts.file.loadFileAsData (served);
    // Ten blocks of 512 bytes. The comparison after it covers the 5000 bytes of the file and
    // leaves out the 120 of padding.
    EXPECT_EQ (unit->getWrittenImage().getSize(), 5120u);
    EXPECT_EQ (memcmp (unit->getWrittenImage().getData(), served.getData(), served.getSize()), 0);
    EXPECT_TRUE (unit->getProblems().isEmpty()) << unit->getProblems().joinIntoString ("; ");

    const auto times = unit->getUpgradeByteTimes();
    double shortestThrottled = 1.0e9;
    // Skips the connect and erase frames, 34 bytes, then measures the gap before each odd byte of
    // the ten blocks. The even ones are not held back, so they would bring the minimum down
    // without meaning anything.
    for (size_t k = 1; k < 10 * (size_t) writeBlockSize; k += 2)
        shortestThrottled = std::min (shortestThrottled, times[2 * (size_t) commandFrameSize + k] - times[2 * (size_t) commandFrameSize + k - 1]);
    EXPECT_GE (shortestThrottled, 1.0);
}
