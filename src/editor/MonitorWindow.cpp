/*
 * Lists the MIDI messages that come in from the unit's port, in a window that can pause, filter
 * and save them. A timer drives the panel: each tick follows the session's port, takes the
 * arrivals into the monitor and renews the list only if something changed. The list holds no lines
 * of its own but reads them from the monitor by row, up to the number of rows last announced to
 * it. Whether the view follows the newest line or stays where the user reads is one shared flag,
 * set by scrolling, clearing and filtering. The window around the panel adds the closing keys and
 * its place beside the editor.
 */
#include "MonitorWindow.h"

#include "document/SafeFiles.h"
#include "panels/UserDialogs.h"
#include "wire/Captions.h"

#if JUCE_WINDOWS
 #ifndef NOMINMAX
  #define NOMINMAX
 #endif
 #ifndef WIN32_LEAN_AND_MEAN
  #define WIN32_LEAN_AND_MEAN
 #endif
 #include <windows.h>
#else
 #include <ctime>
#endif

namespace
{
    // Also the unit of the scroll arithmetic below, which turns pixels into rows.
    constexpr int rowHeight = 20;
    // The order is that of the filter box, where entry i has the item id i + 1, since a combo box
    // keeps 0 for "nothing selected". The constructor and setFilter both rely on it.
    constexpr MidiMonitor::Kind kinds[] = { MidiMonitor::Kind::all, MidiMonitor::Kind::notes, MidiMonitor::Kind::controllers,
                                            MidiMonitor::Kind::pitchBends, MidiMonitor::Kind::huiSwitches,
                                            MidiMonitor::Kind::otherChannel, MidiMonitor::Kind::system, MidiMonitor::Kind::notMapped };

    bool inExtenderView (int id)
    {
        return ! ((id >= 49 && id <= 64) || (id >= 73 && id <= 76) || id >= 85);
    }

    double nowMs() { return juce::Time::getMillisecondCounterHiRes(); }

    // The processor time the calling thread has used (ms): what the message thread spends
    // on a frame, whatever else the machine runs meanwhile.
    double threadCpuMs()
    {
       #if JUCE_WINDOWS
        FILETIME created, ended, kernel, user;
        if (! GetThreadTimes (GetCurrentThread(), &created, &ended, &kernel, &user))
            return 0.0;
        // A FILETIME comes as two 32-bit halves and counts steps of 100 ns, so 10000 of them make
        // a millisecond: 15000 kernel and 5000 user ticks give 2 ms.
        const auto ticks = [] (const FILETIME& t) { return ((juce::uint64) t.dwHighDateTime << 32) | t.dwLowDateTime; };
        return (double) (ticks (kernel) + ticks (user)) / 10000.0;
       #else
        timespec t {};
        if (clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t) != 0)
            return 0.0;
        return (double) t.tv_sec * 1000.0 + (double) t.tv_nsec / 1.0e6;
       #endif
    }

    // Puts the commas in from the right, so the places still to come do not shift: "1234567"
    // becomes "1234,567" at 4, then "1,234,567" at 1. Three digits or fewer never enter the loop.
    juce::String thousands (juce::uint64 n)
    {
        auto digits = juce::String ((juce::int64) n);
        for (int i = digits.length() - 3; i > 0; i -= 3)
            digits = digits.substring (0, i) + "," + digits.substring (i);
        return digits;
    }
}

MonitorPanel::MonitorPanel (EditingSession& s) : session (s)
{
    setWantsKeyboardFocus (true);

    pauseButton.setClickingTogglesState (true);
    pauseButton.setTooltip ("Stop listing what arrives (Space); what comes meanwhile is counted");
    // The button has already toggled itself when this runs, so its state is the one wanted.
    pauseButton.onClick = [this] { setPaused (pauseButton.getToggleState()); };
    clearButton.setTooltip ("Empty the list (Delete)");
    clearButton.onClick = [this] { clear(); };
    saveButton.setTooltip ("Save the lines shown as text (Ctrl+S)");
    saveButton.onClick = [this] { saveAsText(); };

    filterBox.setTooltip ("Show the messages of one kind, or of one control");
    filterBox.setTitle ("Filter");
    filterBox.onChange = [this]
    {
        const int id = filterBox.getSelectedId();
        // Starts as the default filter, which is what remains when the id fits neither range.
        MidiMonitor::Filter f;

        // Control entries carry their number on top of controlItemBase: controlItemBase + 5 is
        // control 5. setFilter does the reverse.
        if (id >= controlItemBase)
            f.control = id - controlItemBase;
        else if (id >= 1 && id <= (int) std::size (kinds))
            f.kind = kinds[id - 1];

        setFilter (f);
    };

    list.setModel (this);
    list.setRowHeight (rowHeight);
    list.setTitle ("Messages from the unit");
    list.setColour (juce::ListBox::backgroundColourId, juce::Colours::white);
    list.setOutlineThickness (1);
    list.setColour (juce::ListBox::outlineColourId, juce::Colour (0xffb0b0b0));

    status.setJustificationType (juce::Justification::centredLeft);
    status.setFont (juce::Font (13.0f));
    status.setColour (juce::Label::textColourId, juce::Colour (0xff333333)); // dark on the window's light grey

    for (auto* c : std::initializer_list<juce::Component*> { &pauseButton, &clearButton, &saveButton, &filterBox, &list, &status })
        addAndMakeVisible (c);

    fillFilterBox();

    // Frame times are logged only when this variable names a file; a relative name is taken from
    // the working directory.
    if (const auto log = juce::SystemStats::getEnvironmentVariable ("LAYRA_FRAME_LOG", {}); log.isNotEmpty())
        frameLog = juce::File::getCurrentWorkingDirectory().getChildFile (log);

    startMs = nowMs();

    // The window takes its first size from this one, so it has to be set before the panel is
    // handed over.
    setSize (760, 420);
    listenToSessionPort();
    update();
    startTimerHz (framesPerSecond);
}

MonitorPanel::~MonitorPanel()
{
    // The order counts: no tick may run during the teardown, the log still reads the monitor, and
    // the port must close while the input it calls still exists.
    stopTimer();
    writeFrameLog();
    port = nullptr; // no message arrives after this
    list.setModel (nullptr);
}

//==============================================================================
void MonitorPanel::paint (juce::Graphics& g)
{
    paintStartMs = nowMs();
    g.fillAll (juce::Colour (0xffeeeeee));
}

void MonitorPanel::paintOverChildren (juce::Graphics&)
{
    // The panel is painted first and this last: the time between is the frame's painting.
    if (paintStartMs > 0.0)
        for (auto* t : { &frameTimes, &secondTimes })
            t->longestPaintMs = juce::jmax (t->longestPaintMs, nowMs() - paintStartMs);

    // Zero says that no painting is under way, so the next measurement can only begin with a paint
    // of its own.
    paintStartMs = 0.0;
}

void MonitorPanel::resized()
{
    auto r = getLocalBounds().reduced (8);
    auto top = r.removeFromTop (24);

    pauseButton.setBounds (top.removeFromLeft (80));
    top.removeFromLeft (6);
    clearButton.setBounds (top.removeFromLeft (70));
    top.removeFromLeft (6);
    saveButton.setBounds (top.removeFromLeft (80));
    top.removeFromLeft (12);
    // Takes at most 260 pixels, or what the buttons leave: a panel 480 wide has 464 inside its
    // margins, the buttons and gaps use 254, and 210 remain.
    filterBox.setBounds (top.removeFromLeft (juce::jmin (260, top.getWidth())));

    // Taken from the bottom first, so that the list gets whatever height is left.
    status.setBounds (r.removeFromBottom (22));
    r.removeFromTop (6);
    r.removeFromBottom (4);
    list.setBounds (r);
}

// Returns false for keys it does not use, so they go on to the window, which closes on Escape.
bool MonitorPanel::keyPressed (const juce::KeyPress& key)
{
    const auto code = key.getKeyCode();

    if ((code == 'S' || code == 's') && key.getModifiers().isCommandDown())
    {
        saveAsText();
        return true;
    }

    if (code == juce::KeyPress::spaceKey && ! key.getModifiers().isAnyModifierKeyDown())
    {
        setPaused (! monitor.isPaused());
        return true;
    }

    if (code == juce::KeyPress::deleteKey || code == juce::KeyPress::backspaceKey)
    {
        clear();
        return true;
    }

    return false;
}

//==============================================================================
void MonitorPanel::timerCallback()
{
    const auto start = nowMs();
    const auto cpu = threadCpuMs();
    // update() counts new lines in frameTimes only; the difference from this value is what the
    // per-second figures get.
    const auto linesBefore = frameTimes.linesAdded;

    for (auto* t : { &frameTimes, &secondTimes })
        if (lastTickMs > 0.0)
        {
            // The first tick has no earlier one to measure from and is left out. The processor
            // time covers all the message thread did since the last tick, painting included,
            // whereas the work time below covers update() alone.
            t->longestGapMs = juce::jmax (t->longestGapMs, start - lastTickMs);
            t->longestCpuMs = juce::jmax (t->longestCpuMs, cpu - lastTickCpuMs);
        }

    lastTickMs = start;
    lastTickCpuMs = cpu;
    update();
    const auto work = nowMs() - start;

    for (auto* t : { &frameTimes, &secondTimes })
    {
        t->longestWorkMs = juce::jmax (t->longestWorkMs, work);
        ++t->frames;
    }

    secondTimes.linesAdded += frameTimes.linesAdded - linesBefore;
    secondTimes.listUpdates = frameTimes.listUpdates;

    if (frameLog != juce::File() && start - lastLogMs >= 1000.0)
    {
        lastLogMs = start;
        writeFrameLog();
    }
}

// Runs on each tick and right after a clear or a change of filter. The port comes first, then the
// arrivals, then the list, and last the top line and the status, which depend on where the list
// ended up.
void MonitorPanel::update()
{
    listenToSessionPort();

    const auto& view = session.getView();
    const auto added = monitor.takeArrivals (session.currentMap(), view.extender, view.jogPage);
    // A negative count cast to unsigned would turn into a huge one, hence the floor of 0.
    frameTimes.linesAdded += (juce::uint64) juce::jmax (0, added);

    // The filter lists the controls of the view shown (the main unit's 89, the extender's 48).
    if ((filterBox.getNumItems() > (int) std::size (kinds) + 50) == view.extender)
        fillFilterBox();

    // Shown anew only when the list changed: at most once a frame, however many came.
    const auto stamp = monitor.getAdded() ^ ((juce::uint64) monitor.numShown() << 40);

    // Both counts are needed. Once the buffer is full, the number shown can stand still while the
    // total goes on rising, and a filter can change the number shown without any arrival.
    if (stamp != shownStamp || monitor.numShown() != shownRows)
    {
        // Where the user reads, when not following: the line at the top stays at the top
        // while the oldest lines go.
        const auto topNumber = following ? juce::uint64 (0) : rowTopNumber;
        // How far the top row is cut off, so that the text does not jump by part of a row: a view
        // at 45 pixels is 5 into its row.
        const int topOffset = list.getViewport()->getViewPositionY() % rowHeight;

        // Updating and moving the list sets off scroll callbacks too; listWasScrolled must not
        // take them for the user's and change `following`.
        const juce::ScopedValueSetter<bool> ours (scrollingOurselves, true);
        shownStamp = stamp;
        // Must come before updateContent, which asks getNumRows and so gets this value.
        shownRows = monitor.numShown();
        list.updateContent();
        ++frameTimes.listUpdates;

        if (following)
        {
            if (shownRows > 0)
                list.scrollToEnsureRowIsOnscreen (shownRows - 1);
        }
        else if (topNumber > 0)
        {
            int index = 0;
            while (index < shownRows && monitor.shownLine (index).number < topNumber)
                ++index;

            // Row 3 with an offset of 5 puts the view at 65 pixels.
            list.getViewport()->setViewPosition (0, juce::jmax (0, index * rowHeight + topOffset));
        }

        // The row components stay while other lines move into them; updating the content alone
        // need not redraw those.
        list.repaint();
    }

    rememberTop();
    showStatus();
}

// Keeps the number of the top line rather than its row, since numbers outlast the dropping of old
// lines. 0 stands for no line, which update() takes as nothing to restore.
void MonitorPanel::rememberTop()
{
    const int top = firstVisibleRow();
    rowTopNumber = juce::isPositiveAndBelow (top, monitor.numShown()) ? monitor.shownLine (top).number : 0;
}

void MonitorPanel::listWasScrolled()
{
    if (scrollingOurselves)
        return;

    // The user scrolled: following while the newest line is in view.
    following = shownRows == 0 || lastVisibleRow() >= shownRows - 1;
    rememberTop();
}

int MonitorPanel::firstVisibleRow() const
{
    // One pixel down lies just inside the list's outline. Gives -1 where there is no row, which
    // rememberTop checks for.
    return list.getRowContainingPosition (1, 1);
}

int MonitorPanel::lastVisibleRow() const
{
    const auto* viewport = const_cast<juce::ListBox&> (list).getViewport();
    // The last pixel in view, not the one after it. At position 100 with a height of 90 this is
    // 189, row 9: a row shown in part counts as visible, so reaching into the newest line is
    // enough to follow again.
    const int bottom = viewport->getViewPositionY() + viewport->getViewHeight() - 1;
    // With no rows this is -1.
    return juce::jmin (shownRows - 1, bottom / rowHeight);
}

//==============================================================================
void MonitorPanel::listenToSessionPort()
{
    const auto& name = session.getPort();

    // A port that did not open is tried again every second (a unit plugged in later).
    if (name == listenedPort && (port != nullptr || name.isEmpty() || (portFailed && nowMs() - portTriedMs < 1000.0)))
        return;

    // The old port is closed before the next is opened, as both would feed the same input.
    port = nullptr;
    listenedPort = name;
    portFailed = false;

    if (name.isEmpty())
        return;

    // Noted before the attempt, so that the second until the next try also includes the time a
    // slow opening takes.
    portTriedMs = nowMs();
    port = MidiPorts::get().openInput (name, &input);

    if (port != nullptr)
        port->start();
    else
        portFailed = true;
}

// The button and the Space key both end here, so button, caption and monitor cannot drift apart.
// Setting the toggle sends no notification, which would lead back here.
void MonitorPanel::setPaused (bool paused)
{
    monitor.setPaused (paused);
    pauseButton.setToggleState (paused, juce::dontSendNotification);
    pauseButton.setButtonText (paused ? "Resume" : "Pause");
    showStatus();
}

void MonitorPanel::clear()
{
    monitor.clear();
    // The place the user was reading is gone with the lines, so the view goes back to following.
    following = true;
    update();
}

void MonitorPanel::setFilter (MidiMonitor::Filter f)
{
    monitor.setFilter (f);
    following = true;

    // The box's id for this filter, the reverse of onChange: control 12 gives controlItemBase +
    // 12, and with control 0 the first kind gives 1. The kind has to be one of `kinds`, as the
    // search result is not checked.
    const int id = f.control != 0 ? controlItemBase + f.control
                                  : 1 + (int) (std::find (std::begin (kinds), std::end (kinds), f.kind) - std::begin (kinds));
    filterBox.setSelectedId (id, juce::dontSendNotification);
    // Forces the list to be renewed: the new filter may show other lines but just as many, and the
    // counts alone would not tell.
    shownStamp = ~(juce::uint64) 0;
    update();
}

bool MonitorPanel::saveAsText()
{
    const auto folder = lastFolder.isDirectory() ? lastFolder : juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
    auto file = UserDialogs::get().chooseFileToSave ("Save the monitor's lines", folder.getChildFile ("midi-monitor.txt"), "*.txt");

    // An empty file means the dialog was cancelled, which is no failure and gets no message.
    if (file == juce::File())
        return false;

    lastFolder = file.getParentDirectory();

    // Adds to another extension instead of replacing it: "log.csv" becomes "log.csv.txt", and
    // "log" becomes "log.txt".
    if (! file.hasFileExtension ("txt"))
        file = file.withFileExtension (file.getFileExtension() + ".txt");

    // Taken once the name is chosen, so it holds the lines as they are then, not as they were when
    // the dialog opened.
    const auto text = monitor.exportText();

    if (auto written = SafeFiles::writeFile (file, text.toRawUTF8(), text.getNumBytesAsUTF8(), false); written.failed())
    {
        UserDialogs::get().showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "MIDI Monitor",
                                                "The lines could not be saved as " + file.getFullPathName() + ": "
                                                    + written.getErrorMessage(), this);
        return false;
    }

    return true;
}

void MonitorPanel::fillFilterBox()
{
    // Clearing the box loses the selection, so it is kept by id and set again at the end if that
    // entry still exists. On the first filling it is 0 and the first kind is chosen. None of this
    // notifies, or onChange would reset the filter and the scroll place.
    const auto selected = filterBox.getSelectedId();
    filterBox.clear (juce::dontSendNotification);

    for (size_t i = 0; i < std::size (kinds); ++i)
        filterBox.addItem (MidiMonitor::kindName (kinds[i]), (int) i + 1);

    filterBox.addSeparator();
    const bool extender = session.isExtenderView();

    for (int id = 1; id <= numControls; ++id)
        if (! extender || inExtenderView (id))
            filterBox.addItem ("Control: " + controlPlaceName (id), controlItemBase + id);

    filterBox.setSelectedId (filterBox.indexOfItemId (selected) >= 0 ? selected : 1, juce::dontSendNotification);
}

void MonitorPanel::showStatus()
{
    juce::String text;

    if (listenedPort.isEmpty())
        text = "No unit: choose its port with Connect in the editor.";
    else if (portFailed)
        text = "The unit's input \"" + listenedPort + "\" cannot be opened.";
    else
        text = "Listening to \"" + listenedPort + "\": " + thousands (monitor.getAdded()) + " messages";

    // Once the buffer is full, older lines have to go, so the total above may be larger than what
    // can still be read.
    if (monitor.numLines() == monitor.getCapacity())
        text << ", the newest " << thousands ((juce::uint64) monitor.getCapacity()) << " kept";

    if (! (monitor.getFilter() == MidiMonitor::Filter {}))
        text << ", " << thousands ((juce::uint64) monitor.numShown()) << " shown";

    // While paused the count is given even when it is 0; after resuming it is mentioned only if
    // something was missed.
    if (monitor.isPaused())
        text << ". Paused: " << thousands (monitor.getPassedWhilePaused()) << " not listed";
    else if (monitor.getPassedWhilePaused() > 0)
        text << ", " << thousands (monitor.getPassedWhilePaused()) << " not listed while paused";

    if (const auto dropped = monitor.getDropped(); dropped > 0)
        text << ", " << thousands (dropped) << " came too fast to be taken";

    if (! following)
        text << ". Scrolled up: End follows the newest again";

    // This runs on each tick, so the label is touched only when its words differ.
    if (status.getText() != text)
        status.setText (text, juce::dontSendNotification);
}

// Adds one line to the end of the log. The frames and the longest times are those since the
// previous line; the lines added and dropped are running totals.
void MonitorPanel::writeFrameLog()
{
    if (frameLog == juce::File())
        return;

    juce::String line;
    line << "t " << juce::String ((nowMs() - startMs) / 1000.0, 1)
         << " frames " << secondTimes.frames
         << " longest-gap-ms " << juce::String (secondTimes.longestGapMs, 1)
         << " longest-cpu-ms " << juce::String (secondTimes.longestCpuMs, 1)
         << " longest-work-ms " << juce::String (secondTimes.longestWorkMs, 1)
         << " longest-paint-ms " << juce::String (secondTimes.longestPaintMs, 1)
         << " lines-added " << (juce::int64) frameTimes.linesAdded
         << " lines-kept " << monitor.numLines()
         << " dropped " << (juce::int64) monitor.getDropped() << "\n";
    // Reset before the file is opened: the next line starts afresh even if this one could not be
    // written.
    secondTimes = {};

    if (auto stream = frameLog.createOutputStream(); stream != nullptr)
        stream->writeText (line, false, false, "\n");
}

//==============================================================================
int MonitorPanel::getNumRows()
{
    // Not monitor.numShown(), which may already differ: the list keeps the count of its last
    // update until update() announces another.
    return shownRows;
}

juce::String MonitorPanel::rowText (int row) const
{
    // The monitor may hold fewer lines than the list was told of, after a clear for example, so
    // the row must lie within both counts.
    if (! juce::isPositiveAndBelow (row, juce::jmin (shownRows, monitor.numShown())))
        return {};

    return MidiMonitor::toText (monitor.shownLine (row));
}

// JUCE gives this text to screen readers, which cannot read a row that is only painted.
juce::String MonitorPanel::getNameForRow (int row)
{
    return rowText (row);
}

void MonitorPanel::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected)
{
    if (! juce::isPositiveAndBelow (row, juce::jmin (shownRows, monitor.numShown())))
        return;

    const auto& line = monitor.shownLine (row);
    const bool mapped = line.controlCount > 0;

    if (selected)
        g.fillAll (juce::Colour (0xffcfe0f5));
    else if (row % 2 == 1)
        g.fillAll (juce::Colour (0xfff6f6f6));

    g.setFont (juce::Font (13.0f));
    auto r = juce::Rectangle<int> (0, 0, width, height).reduced (6, 0);

    g.setColour (juce::Colour (0xff606060));
    g.drawText (MidiMonitor::timeText (line), r.removeFromLeft (70), juce::Justification::centredRight, false);
    r.removeFromLeft (12);
    g.setColour (juce::Colour (0xff303080));
    g.drawText (MidiMonitor::bytesText (line), r.removeFromLeft (130), juce::Justification::centredLeft, true);
    r.removeFromLeft (8);
    g.setColour (juce::Colour (0xff202020));
    // The words get 11/20 of the rest, but no less than 120 pixels. In a row 740 wide, 508 are
    // left here: 279 go to the words and, after the gap of 8, 221 to the control.
    g.drawText (MidiMonitor::words (line), r.removeFromLeft (juce::jmax (120, r.getWidth() * 11 / 20)), juce::Justification::centredLeft, true);
    r.removeFromLeft (8);
    g.setColour (mapped ? juce::Colour (0xff106010) : juce::Colour (0xffa03020));
    g.drawText (mapped ? MidiMonitor::controlText (line) : juce::String ("Not mapped"), r, juce::Justification::centredLeft, true);

}

//==============================================================================
MonitorWindow::MonitorWindow (EditingSession& session, std::function<void()> close)
    : juce::DocumentWindow (title, juce::Colour (0xffeeeeee), juce::DocumentWindow::closeButton),
      onClose (std::move (close))
{
    setUsingNativeTitleBar (true);
    panel = new MonitorPanel (session);
    // The window owns the panel from here on, and `panel` is just a pointer for calls. The second
    // argument sizes the window to the panel.
    setContentOwned (panel, true);
    setResizable (true, false);
    setResizeLimits (480, 240, 4000, 4000);
}

// Reckons with the frames included and takes this one's off at the end. An editor at (100, 100),
// 800 by 600, with a frame of 32 on top and 2 elsewhere, ends at x 902 and begins at y 68; the
// monitor's frame goes to (910, 68), its content to (912, 100).
juce::Rectangle<int> MonitorWindow::placeBeside (juce::Rectangle<int> window, juce::Rectangle<int> editor,
                                                 juce::BorderSize<int> frame, juce::Rectangle<int> workArea)
{
    auto outer = frame.addedTo (window).withPosition (frame.addedTo (editor).getTopRight().translated (8, 0));

    // Without room beside the editor, it goes to the bottom right corner: 764 by 454 with its
    // frame, in a work area of 1600 by 1040, puts the frame at (836, 586).
    if (! workArea.contains (outer))
        outer = outer.withPosition (workArea.getRight() - outer.getWidth(), workArea.getBottom() - outer.getHeight());

    // A window larger than the work area is cut down to it here, since the corner position alone
    // would push it out at the top or left.
    return frame.subtractedFrom (outer.constrainedWithin (workArea));
}

void MonitorWindow::closeButtonPressed()
{
    // The callback has to put the deletion off until later, as show_monitor does with callAsync:
    // keyPressed calls this method and is still running in this window when it returns.
    if (onClose != nullptr)
        onClose(); // deletes this window
}

bool MonitorWindow::keyPressed (const juce::KeyPress& key)
{
    const auto code = key.getKeyCode();

    if (code == juce::KeyPress::escapeKey || ((code == 'M' || code == 'm') && key.getModifiers().isCommandDown()))
    {
        closeButtonPressed();
        return true;
    }

    // The window itself has the keys until the list takes them: the panel's keys still work.
    return panel->keyPressed (key) || juce::DocumentWindow::keyPressed (key);
}
