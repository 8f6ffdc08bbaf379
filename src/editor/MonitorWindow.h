#pragma once

// The MIDI monitor's window ("Monitor", Ctrl+M): what arrives from the connected unit's
// input port, one line per message with its time, bytes, words and the control of the map
// shown that sends it (session/MidiMonitor.h). Pause, Clear, Save (as text, through the
// program's dialogs), a filter by kind of message or by control; the list follows the
// newest line unless the user scrolled up to read. The list is brought up to date at most
// sixty times a second however fast messages come (a flood costs one redraw per frame),
// and it keeps at most MidiMonitor::defaultCapacity lines.

#include "session/EditingSession.h"
#include "session/MidiMonitor.h"
#include "ports/MidiPorts.h"

#include <juce_gui_basics/juce_gui_basics.h>

class MonitorPanel final : public juce::Component,
                           private juce::ListBoxModel,
                           private juce::Timer
{
public:
    // Reads the map, the view and the port from the session as they change; listens to the
    // input port of the session's port name (as learn does).
    explicit MonitorPanel (EditingSession& session);
    ~MonitorPanel() override;

    static constexpr int framesPerSecond = 60;

    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;
    void resized() override;
    bool keyPressed (const juce::KeyPress&) override;

    // One frame: takes what arrived, reopens the input when the session's port changed,
    // shows the new lines (scrolled to the newest while following) and the status line.
    // The timer calls it; tests call it themselves.
    void update();

    void setPaused (bool paused);
    void clear();
    // Asks for a file (UserDialogs) and writes the lines shown as text; false when nothing
    // was written (cancelled or failed; a failure is said in a box).
    bool saveAsText();
    void setFilter (MidiMonitor::Filter filter);

    // The filter's items: the kinds of message, then the controls of the view.
    static constexpr int controlItemBase = 1000;

    // For the tests and the window.
    MidiMonitor& getMonitor() noexcept { return monitor; }
    juce::String getStatusText() const { return status.getText(); }
    juce::String getPortName() const { return listenedPort; }
    bool isFollowing() const noexcept { return following; }
    // The text of a shown row, as a screen reader reads it.
    juce::String rowText (int row) const;
    int firstVisibleRow() const;
    int lastVisibleRow() const;

    // How the frames went: how many there were, the longest time between two (the message
    // thread being late: the editor not answering, for whatever reason, a machine busy with
    // other programs too), the most processor time the message thread used from one frame
    // to the next (everything it did: taking the lines, painting, the editor's own work),
    // the longest a frame's own work and painting took. LAYRA_FRAME_LOG naming a file: a line is added to it every second with
    // the figures of that second ("t 12.0 frames 60 longest-gap-ms 17.2 ...").
    struct FrameTimes
    {
        int frames = 0;
        double longestGapMs = 0.0, longestCpuMs = 0.0, longestWorkMs = 0.0, longestPaintMs = 0.0;
        juce::uint64 linesAdded = 0;
        int listUpdates = 0; // how often the list was shown anew (at most once a frame)
    };
    const FrameTimes& getFrameTimes() const noexcept { return frameTimes; }
    void resetFrameTimes() { frameTimes = {}; lastTickMs = 0.0; }

    juce::TextButton pauseButton { "Pause" }, clearButton { "Clear" }, saveButton { "Save..." };
    juce::ComboBox filterBox;
    juce::ListBox list;
    juce::Label status;

private:
    EditingSession& session;
    MidiMonitor monitor;

    struct Input final : public juce::MidiInputCallback
    {
        MidiMonitor& monitor;
        explicit Input (MidiMonitor& m) : monitor (m) {}
        void handleIncomingMidiMessage (juce::MidiInput*, const juce::MidiMessage& message) override { monitor.arrive (message); }
    } input { monitor };

    std::unique_ptr<MidiInputPort> port;
    juce::String listenedPort;
    bool portFailed = false;
    double portTriedMs = 0.0;

    bool following = true, scrollingOurselves = false;
    juce::uint64 rowTopNumber = 0; // the line at the top of the list
    void rememberTop();
    int shownRows = 0;
    juce::uint64 shownStamp = 0;
    juce::File lastFolder;

    FrameTimes frameTimes, secondTimes;
    double lastTickMs = 0.0, lastTickCpuMs = 0.0, lastLogMs = 0.0, paintStartMs = 0.0, startMs = 0.0;
    juce::File frameLog;

    void timerCallback() override;
    void listenToSessionPort();
    void fillFilterBox();
    void showStatus();
    void writeFrameLog();

    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool selected) override;
    juce::String getNameForRow (int row) override;
    void listWasScrolled() override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MonitorPanel)
};

// The monitor's own window beside the editor's; Escape or Ctrl+M closes it.
class MonitorWindow final : public juce::DocumentWindow
{
public:
    MonitorWindow (EditingSession& session, std::function<void()> onClose);

    static constexpr const char* title = "MIDI Monitor - Zantor M+/X+ Layra";

    void closeButtonPressed() override;
    bool keyPressed (const juce::KeyPress&) override;
    MonitorPanel& getPanel() noexcept { return *panel; }

    // Where a window of this size goes: beside the editor's window (both framed by the
    // window manager's frame) when there is room, else in the work area's bottom right
    // corner; frame and all inside the work area.
    static juce::Rectangle<int> placeBeside (juce::Rectangle<int> window, juce::Rectangle<int> editor,
                                             juce::BorderSize<int> frame, juce::Rectangle<int> workArea);

private:
    MonitorPanel* panel;
    std::function<void()> onClose;

    JUCE_DECLARE_NON_COPYABLE (MonitorWindow)
};
