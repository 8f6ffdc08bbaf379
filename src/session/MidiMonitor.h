#pragma once

// The MIDI monitor, without a window: what arrives from the unit, kept as a bounded list of
// lines. A line holds when its message came (seconds since the monitor started), its bytes
// and the controls of the map that send it; it is said in the words of the captions,
// `layra-cli show` and learn (MessageWords), and a message no control sends is named as
// learn names it ("Not mapped: ..."). In the HUI modes a zone message and the port message
// after it are one line ("HUI zone 0, port 2, press"), as the unit sends them for one
// switch.
//
// Threads: arrive() may be called from any thread (the MIDI input's): it copies the
// message into an inbox under a short lock. Everything else belongs to one thread, the
// owner's, which takes what arrived in batches (takeArrivals()): the editor at most at
// the display's rate, so a flood costs one matching per message and one redraw per frame.
//
// Bounds: the list keeps the newest `capacity` lines (a ring: the oldest go); between two
// takes the inbox keeps at most inboxCapacity messages and counts the rest as dropped.
// Words are made only for the lines someone reads (a line is a few dozen bytes).

#include "wire/ControlMessages.h"

#include <deque>
#include <functional>
#include <vector>

class MidiMonitor
{
public:
    static constexpr int defaultCapacity = 10000;
    static constexpr int inboxCapacity = 1 << 16;

    // clock: milliseconds on a steady clock (the system's high-resolution counter unless a
    // test gives its own); the monitor's time 0 is when it is made.
    explicit MidiMonitor (int capacity = defaultCapacity, std::function<double()> clock = {});
    ~MidiMonitor();

    //==============================================================================
    // Any thread: a message as it arrives (bytes beyond the sixth of a long one are
    // counted, not kept).
    void arrive (const juce::uint8* data, int size);
    void arrive (const juce::MidiMessage& message) { arrive (message.getRawData(), message.getRawDataSize()); }
    // The same, at a given time of the clock (tests).
    void arriveAt (double clockMs, const juce::uint8* data, int size);

    //==============================================================================
    // The owner's thread. Takes what arrived since the last take, matched against the map
    // shown (as learn matches: the view decides which controls are there, the jog page
    // which comes first); returns how many lines were added.
    int takeArrivals (const Map& map, bool extender, int jogPage);

    struct Line
    {
        juce::uint64 number = 0;            // every line since the start counts, from 1
        double seconds = 0.0;               // since the monitor started
        std::array<juce::uint8, 6> bytes {};// a HUI zone and its port: both messages
        juce::uint8 size = 0;               // bytes kept
        juce::uint32 length = 0;            // the message's whole length
        juce::int8 zone = -1;               // a HUI port message: the zone before it
        juce::uint8 controlCount = 0;       // how many controls send it (0: not mapped)
        juce::int16 first = 0, second = 0;  // the first two of them (ids)
    };

    // While paused nothing is listed; what arrives meanwhile is counted.
    void setPaused (bool shouldPause);
    bool isPaused() const noexcept { return paused; }

    // Empties the list (the clock goes on).
    void clear();

    //==============================================================================
    // Which lines are shown: all, those of one kind of message, or those a control sends.
    enum class Kind { all, notes, controllers, pitchBends, huiSwitches, otherChannel, system, notMapped };
    struct Filter
    {
        Kind kind = Kind::all;
        int control = 0; // an id: only the lines that control sends (the kind is then ignored)

        bool operator== (const Filter& o) const noexcept { return kind == o.kind && control == o.control; }
    };

    void setFilter (Filter filter);
    Filter getFilter() const noexcept { return filter; }
    static Kind kindOf (const Line& line);
    static bool passes (const Line& line, Filter filter);
    // "Notes", "Controllers", ... as the window's filter names them.
    static juce::String kindName (Kind kind);

    // The lines the filter lets through, oldest first.
    int numShown() const noexcept { return (int) shown.size(); }
    const Line& shownLine (int index) const;

    // Every line still kept (whatever the filter), oldest first.
    int numLines() const noexcept { return (int) juce::jmin<juce::uint64> (added - cleared, (juce::uint64) ring.size()); }
    const Line& line (int index) const;
    // The number of the oldest line kept; numbers go on after a clear.
    juce::uint64 firstNumber() const noexcept { return added - (juce::uint64) numLines() + 1; }

    //==============================================================================
    // Counts since the start: lines added, messages that arrived while paused, messages
    // the inbox had no room for.
    juce::uint64 getAdded() const noexcept { return added; }
    juce::uint64 getPassedWhilePaused() const noexcept { return passedWhilePaused; }
    juce::uint64 getDropped() const;
    int getCapacity() const noexcept { return (int) ring.size(); }

    //==============================================================================
    // A line in words. Its bytes in hex ("90 10 7F"; a long message: its first bytes, then
    // its length), the message ("Note 16 (E(0)), channel 1, velocity 127"), the control
    // ("strip 1 mute", "jog wheel right (also jog page 2 right)", "Not mapped: CC 7,
    // channel 1, value 1"), the time ("12.345").
    static juce::String bytesText (const Line& line);
    static juce::String words (const Line& line);
    static juce::String controlText (const Line& line);
    static juce::String timeText (const Line& line);

    // One line of text a screen reader speaks as it stands:
    // "12.345; 90 10 7F; Note 16 (E(0)), channel 1, velocity 127; strip 1 mute".
    static juce::String toText (const Line& line);
    // The same fields as a JSON object on one line:
    // {"time":12.345,"bytes":"90 10 7F","words":"...","control":"strip 1 mute"}.
    static juce::String toJson (const Line& line);
    // The shown lines as text, one per line.
    juce::String exportText() const;

private:
    struct Arrival
    {
        double ms = 0.0;
        std::array<juce::uint8, 6> bytes {};
        juce::uint8 size = 0;
        juce::uint32 length = 0;
    };

    std::function<double()> clock;
    const double startMs;

    // The inbox, filled from any thread, swapped out by the owner.
    mutable juce::SpinLock inboxLock;
    std::vector<Arrival> inbox, taking;
    juce::uint64 dropped = 0;

    // The owner's.
    std::vector<Line> ring;
    juce::uint64 added = 0, cleared = 0, passedWhilePaused = 0;
    std::deque<juce::uint64> shown; // numbers of the lines the filter lets through
    Filter filter;
    bool paused = false;

    ControlMessages matcher;
    Map matchedMap;
    bool matchedExtender = false, matcherBuilt = false;
    int matchedPage = 0;

    // A HUI zone message waits for its port message.
    bool zonePending = false;
    Arrival pendingZone;
    int lastZone = -1;

    void add (const Arrival& a, std::vector<int> ids, int zone, const Arrival* zoneMessage);
    void flushPendingZone();
    Line& lineAt (juce::uint64 number);
    const Line& lineAt (juce::uint64 number) const;

    JUCE_DECLARE_NON_COPYABLE (MidiMonitor)
};
