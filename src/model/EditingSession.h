#pragma once

// The editing of the maps, with no window: which control is selected, the jog wheel's
// page and direction, the view (main unit or extender), the mode and protocol choices, the
// four fields of the selected control and the edits made in them, the R reset, loads,
// undo and redo (one step per edit), and learn (which control an incoming message selects).
//
// Works on the store (ZantorPlus::getInstance()) as it is at each call. The editor's panel
// shows what the session says and hands it the user's clicks and choices; tests drive it
// alone. The jog page and direction and the view are the program-wide values of
// Controls.h, which the transfer and the sheet read as well.

#include "EditHistory.h"
#include "FieldTables.h"
#include "ZantorPlus.h"
#include "link/ControlMessages.h"

#include <optional>

class EditingSession
{
public:
    EditingSession();
    ~EditingSession();

    //==============================================================================
    // Selection. The jog buttons stand, per direction, for the control that direction
    // edits on the page shown (User Define) or for 73/74 (the fixed modes).
    int getSelectedId() const;            // -1: none
    bool isJogSelected() const noexcept { return selectedJog; }
    // The page key of the page shown is lit (after a click on a page key or jog button).
    bool isPageKeyLit() const noexcept { return pageKeyLit; }

    // A click on a control: a page key turns the page (a second click goes back to page
    // 0), a jog button selects its direction, anything else is selected.
    void select (int id);
    void clearSelection();

    // The one place a click re-points the jog buttons: shows a page with a direction
    // selected. Nothing is written: the buttons only show the page's functions.
    void showJogPage (int page, int direction);

    int getJogPage() const noexcept;
    int getJogDirection() const noexcept;
    int jogButtonId (int direction) const;
    // The value a jog button shows in place of its record's (its page's function); none
    // once an edit wrote its value.
    std::optional<int> jogShownValue (int direction) const { return jogShown[(size_t) (direction & 1)]; }

    // Whether the view shows the button of a control id now (the extender view has no
    // control section; the jog buttons stand for the ids of the page shown).
    bool isShown (int id) const;

    //==============================================================================
    bool isExtenderView() const noexcept;
    // Drops a selection the new view does not show, and tells the store the device model.
    void setView (bool extender);

    // The mode selector's item (0..3; 3: the User Define mode of the last user protocol)
    // and the protocol selector's (0 MCP, 1 HUI).
    void chooseMode (int selectorIndex);
    void chooseProtocol (int index);

    // Brings the jog buttons' shown values up to date after the maps, the mode or the page
    // changed under the session.
    void refresh();

    //==============================================================================
    // The fields of the selected control.
    FieldContent field (Field f) const;
    FieldSubject subject() const;
    // The choice of an item in a field (-1: none): one step of the mode's history. Returns
    // the fields to fill again; nothing without a selection.
    FieldSet choose (Field f, int index);

    // The current mode's map back to its defaults (R), one step.
    void reset();
    // A mapping file into the map of its mode, one step of that mode's history; a file
    // that loaded is noted with the kept state.
    juce::Result load (const juce::File& file, ZantorPlus::LoadReport& report);

    // Take back or redo the current mode's last step; the control it was made on is
    // selected again when the view shows it (not the page keys; `reselected` says so).
    bool undo (bool* reselected = nullptr) { return step (false, reselected); }
    bool redo (bool* reselected = nullptr) { return step (true, reselected); }
    EditHistory& getHistory() noexcept { return history; }

    //==============================================================================
    // The marks of what is not kept elsewhere: the window title (naming the current mode's
    // file, marking unsaved changes) and whether the unit on the chosen port has not got
    // the map shown. Worked out again when the kept state or the port changed; false while
    // nothing keeps the state.
    struct Marks
    {
        juce::String title;
        bool sendMarked = false;
    };

    bool updateMarks();
    const Marks& getMarks() const noexcept { return marks; }

    //==============================================================================
    // Learn. Messages a control never sends (system exclusive, longer than three bytes,
    // active sensing, clock) are left out before they reach learn().
    static bool isLearnable (const juce::MidiMessage& message);

    struct LearnOutcome
    {
        bool selected = false; // a control was selected as a click on it would
        juce::String note;     // what to tell the user; empty: nothing
    };

    // Starts matching against the maps as they are (and as they change).
    void startLearning();
    // A HUI zone message says nothing until its port message comes.
    LearnOutcome learn (const juce::uint8* data, int size);

private:
    EditHistory history;
    int selected = -1;
    bool selectedJog = false, pageKeyLit = false;
    std::array<std::optional<int>, 2> jogShown;

    Marks marks;
    juce::uint64 marksStamp = 0;
    bool marksKnown = false;

    struct LearnIndex;
    std::unique_ptr<LearnIndex> learnIndex;
    ControlMessages learnMessages;

    EditHistory::Before beforeEdit() const;
    void afterEdit (const EditHistory::Before& before, std::function<void (bool redone)> alongside = {});
    bool step (bool redo, bool* reselected);
    FieldTarget target (int id, int direction) const;

    JUCE_DECLARE_NON_COPYABLE (EditingSession)
};
