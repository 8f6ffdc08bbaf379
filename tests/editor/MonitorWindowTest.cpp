// The monitor's window content without a display: what the unit sends is listed with its
// control as the session's map says; the list follows the newest line until the user
// scrolls up, then holds the line read at the top while newer ones come and the oldest go;
// pause, clear, the filter and saving as text (answered by the test's dialogs); a flood is
// shown anew at most once a frame.

#include "TestSupport.h"
#include "PanelTestHelpers.h"
#include "ScriptedDialogs.h"
#include "VirtualUnitPorts.h"

#include "editor/MonitorWindow.h"

namespace
{
    using Bytes = std::vector<juce::uint8>;
    const Bytes mute1 { 0x90, 0x10, 0x7F }, fader2 { 0xE1, 0x00, 0x40 }, knob1 { 0xB0, 0x10, 0x01 }, cc7 { 0xB0, 0x07, 0x01 };
}

class MonitorWindowTest : public MapTest
{
protected:
    ScopedScriptedDialogs dialogs;
    std::unique_ptr<ScopedVirtualUnit> unit;
    std::unique_ptr<MonitorPanel> panel;

    void SetUp() override
    {
        MapTest::SetUp();
        unit = std::make_unique<ScopedVirtualUnit>();
        session().setPort (unit->unit->getPortName());
        panel = std::make_unique<MonitorPanel> (session());
        panel->setVisible (true);
    }

    void TearDown() override
    {
        panel.reset();
        unit.reset();
        MapTest::TearDown();
    }

    // The unit sends, then a frame passes.
    void touch (const std::vector<Bytes>& messages)
    {
        for (auto& m : messages)
            unit->unit->touch (juce::MidiMessage (m.data(), (int) m.size()));
        unit->bus->waitUntilDelivered();
        panel->update();
    }

    juce::StringArray rows() const
    {
        juce::StringArray all;
        for (int i = 0; i < panel->list.getModel()->getNumRows(); ++i)
            all.add (panel->rowText (i).fromFirstOccurrenceOf ("; ", false, false));
        return all;
    }
};

TEST_F (MonitorWindowTest, ListsWhatTheUnitSendsWithTheControlOfTheMapShown)
{
    EXPECT_EQ (panel->getPortName(), "Zantor M+ (virtual)");
    touch ({ mute1, fader2, cc7 });

    EXPECT_EQ (rows(), (juce::StringArray { "90 10 7F; Note 16 (E(0)), channel 1, velocity 127; strip 1 mute",
                                            "E1 00 40; Pitch bend, channel 2, value 8192; strip 2 fader",
                                            "B0 07 01; CC 7, channel 1, value 1; Not mapped: CC 7, channel 1, value 1" }));
    EXPECT_EQ (panel->getStatusText(), "Listening to \"Zantor M+ (virtual)\": 3 messages");

    // The map shown decides: in Pro Tools (HUI) a note is no control's; in the extender
    // view the play key is not there.
    session().setMode (modeProTools);
    touch ({ mute1 });
    EXPECT_TRUE (rows()[3].endsWith ("; Not mapped: Note 16 (E(0)), channel 1, velocity 127")) << rows()[3];

    session().setMode (modeMackie);
    session().setView (true);
    touch ({ { 0x90, 0x5E, 0x7F }, mute1 });
    EXPECT_TRUE (rows()[4].endsWith ("; Not mapped: Note 94 (A#(6)), channel 1, velocity 127")) << rows()[4];
    EXPECT_TRUE (rows()[5].endsWith ("; strip 1 mute")) << rows()[5];

    // Without a port there is nothing to listen to; a port chosen later is listened to.
    session().setPort ({});
    panel->update();
    EXPECT_EQ (panel->getStatusText(), "No unit: choose its port with Connect in the editor.");
    session().setPort (unit->unit->getPortName());
    panel->update();
    EXPECT_EQ (panel->getPortName(), "Zantor M+ (virtual)");
    touch ({ mute1 });
    EXPECT_EQ (rows().size(), 7);

    // A port without an input (yet) is said so and tried again until its unit is there.
    unit->bus->removeInputPort (unit->unit->getPortName());
    session().setPort ("Zantor M+ (virtual) ");
    panel->update();
    session().setPort (unit->unit->getPortName());
    panel->update();
    EXPECT_EQ (panel->getStatusText(), "The unit's input \"Zantor M+ (virtual)\" cannot be opened.");
    unit->bus->addInputPort (unit->unit->getPortName());
    const auto start = juce::Time::getMillisecondCounter();
    while (panel->getStatusText().startsWith ("The unit's input") && juce::Time::getMillisecondCounter() - start < 5000)
    {
        pumpMessages (50);
        panel->update();
    }
    touch ({ mute1 });
    EXPECT_EQ (rows().size(), 8);
    EXPECT_TRUE (rows()[7].endsWith ("; strip 1 mute")) << rows()[7];
}

TEST_F (MonitorWindowTest, FollowsTheNewestLineUnlessScrolledUp)
{
    panel->setSize (760, 420);
    auto& monitor = panel->getMonitor();

    const auto arrive = [&] (int count)
    {
        for (int i = 0; i < count; ++i)
            monitor.arrive (mute1.data(), 3);
        panel->update();
    };

    arrive (500);
    ASSERT_EQ (panel->list.getModel()->getNumRows(), 500);
    EXPECT_TRUE (panel->isFollowing());
    EXPECT_EQ (panel->lastVisibleRow(), 499);

    // The user scrolls up to row 100: newer lines come, row 100 stays at the top.
    panel->list.getViewport()->setViewPosition (0, 100 * panel->list.getRowHeight());
    EXPECT_FALSE (panel->isFollowing());
    const auto readNumber = monitor.shownLine (panel->firstVisibleRow()).number;
    arrive (300);
    EXPECT_EQ (monitor.shownLine (panel->firstVisibleRow()).number, readNumber);
    EXPECT_LT (panel->lastVisibleRow(), 799);
    EXPECT_TRUE (panel->getStatusText().contains ("Scrolled up")) << panel->getStatusText();

    // The oldest lines go (the list keeps 10,000): the line read stays at the top while it is kept.
    arrive (MidiMonitor::defaultCapacity - 800 + 50);
    EXPECT_EQ (monitor.numShown(), MidiMonitor::defaultCapacity);
    EXPECT_EQ (monitor.shownLine (panel->firstVisibleRow()).number, readNumber);
    EXPECT_TRUE (panel->getStatusText().contains ("the newest 10,000 kept")) << panel->getStatusText();

    // End goes back to the newest line, and the list follows again.
    panel->list.keyPressed (juce::KeyPress (juce::KeyPress::endKey));
    EXPECT_TRUE (panel->isFollowing());
    arrive (20);
    EXPECT_EQ (panel->lastVisibleRow(), monitor.numShown() - 1);
}

TEST_F (MonitorWindowTest, PauseClearFilterAndSaveAsText)
{
    touch ({ mute1, knob1 });

    // Paused: nothing more is listed, what came is counted.
    panel->pauseButton.triggerClick();
    pumpMessages (5);
    EXPECT_TRUE (panel->getMonitor().isPaused());
    EXPECT_EQ (panel->pauseButton.getButtonText(), "Resume");
    touch ({ fader2, fader2 });
    EXPECT_EQ (rows().size(), 2);
    EXPECT_EQ (panel->getStatusText(), "Listening to \"Zantor M+ (virtual)\": 2 messages. Paused: 2 not listed");
    panel->keyPressed (juce::KeyPress (juce::KeyPress::spaceKey));
    EXPECT_FALSE (panel->getMonitor().isPaused());
    touch ({ cc7, mute1 });
    EXPECT_EQ (rows().size(), 4);

    // The filter: a control (strip 1 mute), a kind (not mapped), all again.
    const auto pick = [&] (int itemId)
    {
        panel->filterBox.setSelectedId (itemId, juce::sendNotificationSync);
        return rows();
    };
    EXPECT_EQ (pick (MonitorPanel::controlItemBase + 17),
               (juce::StringArray { "90 10 7F; Note 16 (E(0)), channel 1, velocity 127; strip 1 mute",
                                    "90 10 7F; Note 16 (E(0)), channel 1, velocity 127; strip 1 mute" }));
    EXPECT_EQ (pick (8), (juce::StringArray { "B0 07 01; CC 7, channel 1, value 1; Not mapped: CC 7, channel 1, value 1" }));
    EXPECT_EQ (panel->filterBox.getText(), "Not mapped");
    EXPECT_EQ (pick (1).size(), 4);

    // Saved as text: the lines shown, one a line; ".txt" is added to a name without it.
    pick (MonitorPanel::controlItemBase + 65);
    dialogs->fileToSave = tempFile ("monitor-lines");
    EXPECT_TRUE (panel->saveAsText());
    const auto saved = tempFile ("monitor-lines.txt").loadFileAsString();
    EXPECT_EQ (juce::StringArray::fromLines (saved.trimEnd()).size(), 1);
    EXPECT_TRUE (saved.endsWith ("; B0 10 01; CC 16, channel 1, value 1; strip 1 knob\n")) << saved;
    EXPECT_EQ (dialogs->shown.back().kind, "save");
    EXPECT_EQ (dialogs->lastPatterns, "*.txt");

    // Cancelled: nothing written. A folder in the way: said in a box.
    dialogs->fileToSave = juce::File();
    EXPECT_FALSE (panel->saveAsText());
    const auto folder = tempFile ("taken.txt");
    ASSERT_TRUE (folder.createDirectory());
    dialogs->fileToSave = folder;
    EXPECT_FALSE (panel->saveAsText());
    EXPECT_EQ (dialogs->shown.back().kind, "async box");
    EXPECT_TRUE (dialogs->shown.back().message.startsWith ("The lines could not be saved as " + folder.getFullPathName()));

    // Ctrl+S saves too; Delete clears the list.
    dialogs->fileToSave = tempFile ("again.txt");
    panel->keyPressed (juce::KeyPress ('s', juce::ModifierKeys::commandModifier, 0));
    EXPECT_TRUE (tempFile ("again.txt").existsAsFile());
    panel->clearButton.triggerClick();
    pumpMessages (5);
    EXPECT_EQ (rows().size(), 0);
    touch ({ mute1 });
    EXPECT_EQ (rows().size(), 0) << "the knob filter holds";
    pick (1);
    EXPECT_EQ (rows().size(), 1);
}

// A flood from the unit's own thread while the message loop runs: the lines are taken and
// shown at most once a frame, every message is listed or counted, the list stays bounded.
TEST_F (MonitorWindowTest, AFloodIsShownAtMostOnceAFrame)
{
    panel->setSize (760, 420);
    panel->resetFrameTimes();

    juce::Array<juce::MidiMessage> sweep;
    for (int v = 0; v < 128; v += 8)
        sweep.add (juce::MidiMessage::pitchWheel (2, v << 7));

    const auto start = juce::Time::getMillisecondCounterHiRes();
    unit->unit->flood (sweep, 10000, 10000);

    while (unit->unit->isFlooding() && juce::Time::getMillisecondCounterHiRes() - start < 20000)
    {
        pumpMessages (16);
        panel->createComponentSnapshot (panel->getLocalBounds()); // painted as a window would be
    }

    const auto seconds = (juce::Time::getMillisecondCounterHiRes() - start) / 1000.0;
    unit->bus->waitUntilDelivered();
    pumpMessages (50);
    panel->update();

    const auto& times = panel->getFrameTimes();
    EXPECT_EQ (panel->getMonitor().getAdded() + panel->getMonitor().getDropped(), 10000u);
    EXPECT_EQ (panel->getMonitor().getDropped(), 0u);
    EXPECT_EQ (panel->getMonitor().numLines(), MidiMonitor::defaultCapacity);
    // Ten thousand messages, shown anew no more often than the frames came.
    EXPECT_LE (times.listUpdates, times.frames + 2);
    EXPECT_LE (times.frames, (int) (seconds * MonitorPanel::framesPerSecond) + 5);
    EXPECT_TRUE (panel->rowText (MidiMonitor::defaultCapacity - 1).endsWith ("; strip 2 fader"));
    std::cout << "flood of 10,000 messages in " << seconds << " s: " << times.frames << " frames, "
              << times.listUpdates << " list updates, longest gap " << times.longestGapMs << " ms, longest frame work "
              << times.longestWorkMs << " ms, longest paint " << times.longestPaintMs << " ms\n";
}

// The window opens beside the editor's when there is room, else in the work area's bottom
// right corner, its window manager's frame inside the work area too (its status line was
// cut off at the screen's bottom edge by the height of the title bar).
TEST (MonitorWindowPlace, BesideTheEditorOrInTheCornerFrameAndAllOnTheScreen)
{
    struct Row { const char* what; juce::Rectangle<int> editor, area, expected; };
    const juce::Rectangle<int> window (0, 0, 760, 420);
    const juce::BorderSize<int> frame (22, 1, 1, 1);
    const Row rows[] = {
        { "room at the right", { 1, 23, 1000, 576 }, { 0, 0, 2560, 1440 }, { 1011, 23, 760, 420 } },
        { "no room: the corner", { 140, 150, 1000, 576 }, { 0, 0, 1280, 800 }, { 519, 379, 760, 420 } },
        { "a panel at the bottom", { 0, 22, 1000, 576 }, { 0, 0, 1280, 760 }, { 519, 339, 760, 420 } },
    };

    for (auto& r : rows)
    {
        SCOPED_TRACE (r.what);
        const auto placed = MonitorWindow::placeBeside (window, r.editor, frame, r.area);
        EXPECT_EQ (placed, r.expected);
        EXPECT_TRUE (r.area.contains (frame.addedTo (placed)));
    }
}
