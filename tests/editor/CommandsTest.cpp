/*
 * Drives the editor panel's Connect, Send Data, Load and Save buttons, and on their own the port
 * name filter and port chooser behind Connect. MIDI goes to a virtual bus and dialogs to a
 * recorder: a test presets the file a chooser returns or a callback that acts while a dialog is
 * up, clicks, then checks the recorded dialog, the session and what the virtual unit received. The
 * MIDI ports are a process-wide setting, so each test that installs its own puts back null at its
 * end.
 */
#include "EditorTestFixture.h"
#include "MappingFileFixtures.h"

#include "panels/DeviceSelectComponent.h"
#include "ports/VirtualUnit.h"

#include <cerrno>
#include <cstring>

class Commands : public EditorTest
{
protected:
    // Shared with the installed ports, so a test can add a unit or a port after SetUp and the
    // editor still finds it.
    std::shared_ptr<VirtualMidiBus> bus = std::make_shared<VirtualMidiBus>();
    std::unique_ptr<VirtualZantorUnit> unit;

    void SetUp() override
    {
        EditorTest::SetUp();
        // The first bus stays empty and out of the tests' reach; ports appear only through the
        // shared one.
        MidiPorts::set (std::make_unique<CombinedMidiPorts> (std::make_unique<VirtualMidiBus>(), bus));
    }

    void TearDown() override
    {
        // The global ports go first, then the unit, and only then the base fixture. The bus is a
        // member, so it outlives all three steps.
        MidiPorts::set (nullptr);
        unit.reset();
        EditorTest::TearDown();
    }
};

TEST_F (Commands, SendDataReportsEitherOutcomeUnderSendMapping)
{
    // No port has been chosen yet, so the click must end in a warning and not in a transfer.
    click (panel->sendButton);
    ASSERT_NE (dialogs->last(), nullptr);
    EXPECT_EQ (dialogs->last()->kind, "async box");
    EXPECT_EQ (dialogs->last()->icon, juce::MessageBoxIconType::WarningIcon);
    EXPECT_EQ (dialogs->last()->title, "Send Mapping");
    EXPECT_EQ (dialogs->last()->message, "No device selected");

    unit = std::make_unique<VirtualZantorUnit> (bus, 156);
    // Sets the port directly, without the chooser; the name has to be the one under which the
    // virtual unit registers on the bus.
    session().setPort ("Zantor M+ (virtual)");
    click (panel->sendButton);
    EXPECT_EQ (dialogs->last()->title, "Send Mapping");
    EXPECT_EQ (dialogs->last()->message, "Done!");
    EXPECT_EQ (dialogs->last()->icon, juce::MessageBoxIconType::InfoIcon);
    EXPECT_EQ (unit->getNumTransfers(), 1);

    // The extender view sends the extender's model.
    press ('X');
    click (panel->sendButton);
    // Transfers are counted from 0: the first send left index 0, so index 1 is the one made in the
    // extender view.
    EXPECT_EQ (unit->getTransfer (1).header[4], 0x21);
}

TEST_F (Commands, ConnectChoosesAmongTheUnitPorts)
{
    // The unit registers its own port first, so it heads the list. "orvex midi 2" passes the name
    // filter and "Some Synth" does not, which leaves two entries.
    unit = std::make_unique<VirtualZantorUnit> (bus, 156);
    bus->addOutputPort ("orvex midi 2", nullptr);
    bus->addOutputPort ("Some Synth", nullptr);

    juce::StringArray listed;
    // Runs while the chooser is up, standing in for the user; its return value is the dialog's
    // result, 1 here for Connect and 0 below for a dialog closed without it.
    dialogs->onModal = [&listed] (juce::Component& content, const juce::String&)
    {
        auto* chooser = dynamic_cast<DeviceSelectComponent*> (&content);
        for (int i = 0; i < chooser->portList.getNumItems(); ++i)
            listed.add (chooser->portList.getItemText (i));

        // The synchronous notification makes the chooser take in the new selection before the
        // button is pressed.
        chooser->portList.setSelectedItemIndex (1, juce::sendNotificationSync);
        chooser->connectButton.triggerClick();
        // triggerClick only posts the click; without pumping messages the callback would return
        // before the button had acted.
        pumpMessages (5);
        return 1;
    };

    click (panel->connectButton);
    EXPECT_EQ (dialogs->last()->title, "Select your device");
    EXPECT_EQ (dialogs->lastOptions.centreAround, panel.get());
    EXPECT_TRUE (dialogs->lastOptions.escapeCloses);
    EXPECT_TRUE (dialogs->lastOptions.nativeTitleBar);
    EXPECT_FALSE (dialogs->lastOptions.resizable);
    EXPECT_EQ (listed, (juce::StringArray { "Zantor M+ (virtual)", "orvex midi 2" }));
    EXPECT_EQ (session().getPort(), "orvex midi 2");

    // Closing the dialog leaves the choice as it was.
    dialogs->onModal = [] (juce::Component& content, const juce::String&)
    {
        // Selects the other port but never presses Connect: a selection alone must not reach the
        // session.
        dynamic_cast<DeviceSelectComponent&> (content).portList.setSelectedItemIndex (0, juce::sendNotificationSync);
        return 0;
    };
    click (panel->connectButton);
    EXPECT_EQ (session().getPort(), "orvex midi 2");
}

// The toolkit goes on dispatching for a moment after the chooser has gone, before the
// chooser's call returns: a click on Send Data made right after Connect (or waiting with it
// on a busy machine) runs then, and sends to the port just chosen.
TEST_F (Commands, SendDataRightAfterConnectSendsToThePortJustChosen)
{
    unit = std::make_unique<VirtualZantorUnit> (bus, 156);
    juce::String portWhileUp;
    dialogs->onModal = [this, &portWhileUp] (juce::Component& content, const juce::String&)
    {
        dynamic_cast<DeviceSelectComponent&> (content).connectButton.triggerClick();
        pumpMessages (5);
        // Read before the callback returns, which shows that pressing Connect itself stores the
        // port, not the code that follows the dialog's return.
        portWhileUp = session().getPort();
        click (panel->sendButton);
        return 1;
    };

    click (panel->connectButton);
    EXPECT_EQ (portWhileUp, "Zantor M+ (virtual)");
    ASSERT_NE (dialogs->last(), nullptr);
    // The send's box is the latest dialog although the chooser's call returned after it, because
    // the send ran inside that call.
    EXPECT_EQ (dialogs->last()->title, "Send Mapping");
    EXPECT_EQ (dialogs->last()->message, "Done!");
    EXPECT_EQ (unit->getNumTransfers(), 1);
}

TEST_F (Commands, ConnectWithoutAUnitChangesNothing)
{
    bus->addOutputPort ("Some Synth", nullptr);
    session().setPort ("before");
    // Starts at -1 so that a chooser that never came up is not mistaken for one with an empty
    // list.
    int items = -1;
    dialogs->onModal = [&items] (juce::Component& content, const juce::String&)
    {
        auto& chooser = dynamic_cast<DeviceSelectComponent&> (content);
        items = chooser.portList.getNumItems();
        return 0;
    };

    click (panel->connectButton);
    EXPECT_EQ (items, 0);
    EXPECT_EQ (session().getPort(), "before");
}

TEST_F (Commands, SaveAndLoadThroughTheChoosers)
{
    auto file = tempFile ("mine.layra");
    dialogs->fileToSave = file;
    click (panel->saveButton);
    EXPECT_EQ (dialogs->last()->kind, "save");
    EXPECT_EQ (dialogs->last()->title, "Save Mapping");
    EXPECT_EQ (dialogs->lastPatterns, "*.layra");
    // An empty juce::File means the chooser was given no file to start from, as nothing had been
    // loaded or saved before.
    EXPECT_EQ (dialogs->lastInitialFile, juce::File());
    ASSERT_TRUE (file.existsAsFile());
    EXPECT_EQ (juce::XmlDocument::parse (file)->getStringAttribute ("mode"), "mackie");

    // A usrdef-hui file moves the mode selector to its fourth entry.
    auto hui = tempFile ("hui.layra");
    // The fourth number is the control's value: 21 is what the message field shows below as "21)
    // Rewind".
    writeMapFile (hui, "usrdef-hui", { { 1, "cc", 1, 21, 127, 14, 65 } });
    dialogs->fileToOpen = hui;
    // Control 1 is selected before the load, so the panel's fields checked below are those of the
    // one control the file holds.
    click (1);
    click (panel->loadButton);
    ASSERT_GE (dialogs->shown.size(), 2u);
    // The load shows two dialogs, the chooser and then the box with the findings, so the chooser
    // is the last but one.
    const auto& opened = dialogs->shown[dialogs->shown.size() - 2];
    EXPECT_EQ (opened.kind, "open");
    EXPECT_EQ (opened.title, "Load Mapping");

    // The file holds one control: what it lacks is said once it has loaded.
    EXPECT_EQ (dialogs->last()->kind, "async box");
    EXPECT_TRUE (dialogs->last()->message.contains ("control 2: missing")) << dialogs->last()->message;
    EXPECT_TRUE (dialogs->last()->message.endsWith ("... and 76 more")) << dialogs->last()->message;
    EXPECT_EQ (session().getMode(), modeUsrdefHui);
    EXPECT_EQ (panel->modeSelector.getSelectedItemIndex(), 3);
    EXPECT_EQ (panel->typeLabel.getText(), "Value1");
    EXPECT_EQ (button (1)->getCaptionLabel()->getText(), "Rewind");
    EXPECT_EQ (panel->messageField.getText(), "21) Rewind");
    EXPECT_TRUE (panel->protocolSelector.isEnabled());
}

TEST_F (Commands, CancelledChoosersDoNothing)
{
    // A copy, not a reference, so the comparison below would notice a change to the session's
    // maps.
    const auto before = session().getMaps();
    // Neither fileToOpen nor fileToSave is set in this test, which makes both choosers come back
    // as cancelled.
    click (panel->loadButton);
    click (panel->saveButton);
    EXPECT_EQ (dialogs->count ("async box"), 0);
    EXPECT_TRUE (session().getMaps() == before);
    EXPECT_EQ (session().getMode(), modeMackie);
    EXPECT_EQ (session().getFileState (modeMackie), FileState());
    EXPECT_FALSE (panel->getEditHistory().canUndo (modeMackie));
}

TEST_F (Commands, FailuresAreShownUnderTheChoosersTitle)
{
    // Leaves the starting mode, mackie, so that a failed load which reset the mode would show up
    // in the checks below.
    enterMode (modeLogic);
    auto junk = tempFile ("junk.layra");
    junk.replaceWithText ("not a mapping at all");
    dialogs->fileToOpen = junk;
    click (panel->loadButton);

    ASSERT_EQ (dialogs->last()->kind, "async box");
    EXPECT_EQ (dialogs->last()->icon, juce::MessageBoxIconType::WarningIcon);
    EXPECT_EQ (dialogs->last()->title, "Load Mapping");
    EXPECT_EQ (dialogs->last()->message, "Could not load mapping data\njunk.layra: not XML at line 1: syntax error");
    EXPECT_EQ (session().getMode(), modeLogic);
    EXPECT_EQ (panel->modeSelector.getSelectedItemIndex(), 1);

    // A plain file is used as the parent folder of the path to save. That fails even for a user
    // who may write anywhere, which a read-only folder would not.
    auto blocker = tempFile ("blocker");
    blocker.replaceWithText ("x");
    dialogs->fileToSave = blocker.getChildFile ("map.layra");
    click (panel->saveButton);
    EXPECT_EQ (dialogs->last()->title, "Save Mapping");
   #if JUCE_WINDOWS
    const juce::String notAFolder = "no such folder";
   #else
    const juce::String notAFolder = std::strerror (ENOTDIR);   // a file where the folder should be
   #endif
    EXPECT_EQ (dialogs->last()->message, "Failed to write mapping file\n" + blocker.getChildFile ("map.layra").getFullPathName() + ": " + notAFolder);

    // Over a folder: the folder named, and why.
    auto folder = tempFile ("folder.layra");
    folder.createDirectory();
    dialogs->fileToSave = folder;
    click (panel->saveButton);
    EXPECT_EQ (dialogs->last()->message, "Failed to write mapping file\n" + folder.getFullPathName() + ": is a directory");
}

//==============================================================================
TEST (UnitPortFilter, NamesThatIdentifyTheUnits)
{
    struct Case { const char* name; bool accepted; };
    // The match is case-sensitive and looks for parts of a name: "Zantor" anywhere is enough, even
    // inside "MyZantorThing", while "orvex" also needs a lower-case "midi", in either order. So
    // "midi orvex" passes and "orvex MIDI" fails.
    const Case cases[] = {
        { "Zantor M+ MIDI 1", true }, { "USB Zantor X+", true }, { "MyZantorThing", true },
        { "ZANTOR M+", false }, { "zantor m+", false },
        { "orvex usb midi", true }, { "midi orvex", true }, { "orvex", false }, { "Orvex MIDI", false },
        { "orvex MIDI", false }, { "", false }, { "Some Synth", false },
    };

    for (auto& c : cases)
        EXPECT_EQ (isUnitPortName (c.name), c.accepted) << c.name;
}

TEST (UnitPortChooser, ListsEachUnitPortOnceAndLaysOut)
{
    auto bus = std::make_shared<VirtualMidiBus>();
    for (auto* name : { "Some Synth", "Zantor M+ A", "   ", "Zantor M+ A", "orvex midi" })
        bus->addOutputPort (name, nullptr);

    // Adds a repeated and a blank name to what the bus reports, so both reach the chooser whatever
    // the bus does with duplicates. A local struct cannot use the test's variables, hence its own
    // pointer to the bus.
    struct Duplicating final : MidiPorts
    {
        std::shared_ptr<VirtualMidiBus> bus;
        juce::StringArray getOutputNames() override { auto n = bus->getOutputNames(); n.add ("Zantor M+ A"); n.add (" "); return n; }
        juce::StringArray getInputNames() override { return {}; }
        std::unique_ptr<MidiOutputPort> openOutput (const juce::String& n) override { return bus->openOutput (n); }
        std::unique_ptr<MidiInputPort> openInput (const juce::String&, juce::MidiInputCallback*) override { return nullptr; }
    };

    auto ports = std::make_unique<Duplicating>();
    ports->bus = bus;
    // Must come before the chooser is made: its list is already filled when the constructor
    // returns.
    MidiPorts::set (std::move (ports));

    DeviceSelectComponent chooser;
    EXPECT_EQ (chooser.getName(), "DeviceSelectComponent");
    EXPECT_EQ (chooser.getWidth(), 300);
    EXPECT_EQ (chooser.getHeight(), 200);
    ASSERT_EQ (chooser.portList.getNumItems(), 2);
    EXPECT_EQ (chooser.portList.getItemText (0), "Zantor M+ A");
    // Item ids start at 1 because a juce::ComboBox keeps 0 for "nothing selected".
    EXPECT_EQ (chooser.portList.getItemId (0), 1);
    EXPECT_EQ (chooser.portList.getItemText (1), "orvex midi");
    EXPECT_EQ (chooser.getSelectedDeviceName(), "Zantor M+ A");

    // The list leaves 8 pixels on either side of the 300 (8 + 284 + 8); the buttons touch each
    // other at x = 110 and end at the bottom edge, 170 + 30 = 200.
    EXPECT_EQ (chooser.portList.getBounds(), juce::Rectangle<int> (8, 76, 284, 24));
    EXPECT_EQ (chooser.cancelButton.getBounds(), juce::Rectangle<int> (10, 170, 100, 30));
    EXPECT_EQ (chooser.connectButton.getBounds(), juce::Rectangle<int> (110, 170, 100, 30));

    chooser.portList.setSelectedItemIndex (1, juce::sendNotificationSync);
    EXPECT_EQ (chooser.getSelectedDeviceName(), "orvex midi");
    MidiPorts::set (nullptr);
}

TEST (UnitPortChooser, ButtonsEndTheDialog)
{
    auto bus = std::make_shared<VirtualMidiBus>();
    bus->addOutputPort ("Zantor X+ Port", nullptr);
    MidiPorts::set (std::make_unique<CombinedMidiPorts> (std::make_unique<VirtualMidiBus>(), bus));

    // The modal manager owns and deletes this callback, so the result is written through a pointer
    // to an int that has to outlive the modal state.
    struct Result : juce::ModalComponentManager::Callback
    {
        int* out;
        explicit Result (int* o) : out (o) {}
        void modalStateFinished (int r) override { *out = r; }
    };

    // Like the dialog the launcher makes: its close button hides it.
    struct Dialog final : juce::DialogWindow
    {
        Dialog() : juce::DialogWindow ("Select your device", juce::Colours::grey, true, false) {}
        void closeButtonPressed() override { closed = true; setVisible (false); }
        bool closed = false;
    };

    for (bool connect : { true, false })
    {
        Dialog window;
        auto* chooser = new DeviceSelectComponent();
        // The window takes ownership of the chooser, so the test never deletes it.
        window.setContentOwned (chooser, true);
        window.setVisible (true);

        int result = -1;
        window.enterModalState (false, new Result (&result), false);
        (connect ? chooser->connectButton : chooser->cancelButton).triggerClick();
        pumpMessages (30);

        // "Connect" ends the dialog with 1; "Cancel" presses its close button.
        EXPECT_EQ (result == 1, connect);
        // With Connect the result is 1 and the window was not closed; with Cancel the close button
        // was pressed and the result is not 1.
        EXPECT_EQ (window.closed, ! connect);

        // This window's close button only hides it: its modal state ends here, while its
        // callback's result is still there to be written.
        if (window.isCurrentlyModal (false))
            window.exitModalState (0);

        // Ending a modal state delivers its callback later, from the message loop. This pump lets
        // it run before the result and the window go out of scope.
        pumpMessages (30);
    }

    MidiPorts::set (nullptr);
}

TEST_F (Commands, AFileWithNumbersOutOfRangeLoadsWithThemAtTheEndOfTheirRange)
{
    auto file = tempFile ("hand-written.layra");
    // Starts from a full set of controls, so no "missing" findings mix with the range findings.
    // Ids count from 1, so index 3 holds control 4.
    auto controls = defaultMcpFileControls();
    controls[3] = { 4, "cc", 1, 999, 127 };     // value past what MIDI carries
    controls[4] = { 5, "note", 40, 10, -3 };    // channel 40, velocity -3
    writeMapFile (file, "usrdef-mcp", controls);

    dialogs->fileToOpen = file;
    click (panel->loadButton);

    ASSERT_EQ (session().getMode(), modeUsrdefMcp);
    ASSERT_EQ (dialogs->last()->kind, "async box");
    // An information icon, since the file did load; the file that could not be read gets a
    // warning.
    EXPECT_EQ (dialogs->last()->icon, juce::MessageBoxIconType::InfoIcon);
    EXPECT_EQ (dialogs->last()->message,
               "hand-written.layra was loaded with these findings (a number is read up to its first other character, or is the default when it starts with none; numbers out of range now stand at the end of their range):\n"
               "control 4: value 999 outside 0..127\ncontrol 5: chan 40 outside 1..16\ncontrol 5: velo -3 outside 0..127");

    // Map, caption, saved file and what the unit receives agree on the numbers brought into range.
    EXPECT_EQ (record (4).value, 127);
    EXPECT_EQ (record (5).chan, 16);
    EXPECT_EQ (record (5).velo, 0);
    EXPECT_EQ (button (4)->getCaptionLabel()->getText(), "CC127");
    EXPECT_EQ (mcpSlotOf (map(), 4).data1, 127);
    // Channel 16 is sent as 15 in the low four bits of the note-on status: 0x90 + 15 = 0x9F.
    EXPECT_EQ (mcpSlotOf (map(), 5).status, 0x9F);
    // In a transferred record the status is at index 1 and the first data byte at index 2.
    EXPECT_EQ (session().transfer().record (hardwareSlot (4))[2], 127);
    EXPECT_EQ (session().transfer().record (hardwareSlot (5))[1], 0x9F);

    auto saved = tempFile ("saved.layra");
    dialogs->fileToSave = saved;
    click (panel->saveButton);
    EXPECT_TRUE (saved.loadFileAsString().contains ("id=\"4\" kind=\"button\" type=\"cc\" chan=\"1\" value=\"127\""));
}
