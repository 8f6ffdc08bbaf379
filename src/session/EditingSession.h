#pragma once

// The editing of the maps, with no window. The session owns what the user edits — the five
// maps and the file each came from — and how they are looked at: the mode, the view (main
// unit or extender), the jog page and direction, the selected control, the chosen port. It
// keeps the undo history (one per mode) and learn. Everything it shows about a control (its
// caption, its fields, what it sends) is read from the record the unit receives for it.
//
// The editor's panel shows what its session says and hands it the user's clicks, choices
// and keys; layra-cli and the tests make sessions of their own. Sessions share nothing: two
// of them side by side are two documents.

#include "BulkEdit.h"
#include "EditHistory.h"
#include "FieldTables.h"
#include "document/KeptState.h"
#include "document/MapFile.h"
#include "wire/ControlMessages.h"

#include <map>
#include <optional>

// How the maps are looked at (and what the kept state keeps of it).
struct ViewState
{
    ControlMode mode = modeMackie;
    // The user-defined mode the mode selector's "User Define" stands for.
    ControlProtocol lastUserProtocol = protocolMcp;
    bool extender = false;
    int jogPage = 0, jogDirection = 0;
    // The output port chosen with "Connect"; empty: none.
    juce::String port;

    int deviceModel() const noexcept { return extender ? deviceModelExtender : deviceModelMain; }
};

class EditingSession
{
public:
    // The default maps, the mackie mode, the main unit's view.
    EditingSession();
    EditingSession (MapSet maps, ViewState view, FileStates files = {});
    ~EditingSession();

    //==============================================================================
    // What is edited.
    const MapSet& getMaps() const noexcept          { return maps; }
    const Map& currentMap() const noexcept          { return maps[view.mode]; }
    ControlMode getMode() const noexcept            { return view.mode; }
    ControlProtocol getProtocol() const noexcept    { return protocolOfMode (view.mode); }
    const ViewState& getView() const noexcept       { return view; }
    const FileStates& getFiles() const noexcept     { return files; }
    const FileState& getFileState (ControlMode mode) const noexcept { return files[(size_t) juce::jlimit (0, numControlModes - 1, mode)]; }

    // What "Send Data" puts on the wire for the map shown, in the view shown.
    const MappingTransfer& transfer() const;

    // The whole working state at once (a kept state restored at start): the maps, the
    // mode, the view and jog page, the files. The history starts empty.
    void restore (const KeptState::Contents& contents);
    KeptState::Contents keptContents() const;

    // The files last loaded or saved, the newest first (at most KeptState::maxRecentFiles):
    // kept with the working state, not part of any map's history.
    const juce::Array<juce::File>& getRecentFiles() const noexcept { return recentFiles; }
    void forgetRecentFile (const juce::File& file);
    void clearRecentFiles();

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

    // Shows a page with a direction selected. Nothing is written: the jog buttons only
    // show the page's functions.
    void showJogPage (int page, int direction);

    int getJogPage() const noexcept { return view.jogPage; }
    int getJogDirection() const noexcept { return view.jogDirection; }
    int jogButtonId (int direction) const;

    // Whether the view shows the button of a control id now (the extender view has no
    // control section; the jog buttons stand for the ids of the page shown).
    bool isShown (int id) const;

    //==============================================================================
    // Several controls selected at once: the fields then edit all of them together. The
    // selection is kept in reading order (ControlOrder.h); with one control it is the
    // control of getSelectedId(), which is -1 while several are selected. The anchor is
    // the last control picked: a range runs from it.
    std::vector<int> getSelection() const;
    bool hasSeveral() const noexcept { return ! several.empty(); }
    bool isSelected (int id) const;
    int getAnchor() const noexcept { return anchor; }

    // A control that can join a selection in the view shown: one the view shows, except
    // the jog page keys (a click on one turns the page) and the lock key (the picture
    // does not offer it). In reading order.
    bool isSelectable (int id) const;
    std::vector<int> selectableIds() const;

    // Ctrl+click: a control joins the selection, or leaves it (a page key turns the page
    // and leaves the selection as it is).
    void toggleSelected (int id);
    // Shift+click: every selectable control from the anchor to this one, in reading order.
    void selectRange (int id);
    // Ctrl+A: every selectable control.
    void selectAll();
    // What a rubber band or Shift+arrows covered (the selectable ones of them); the anchor
    // stays where it is when it is one of them.
    void setSelection (std::vector<int> ids);

    // What the last edit of several controls left undone, and why ("Left as they are:
    // strip 1 knob: a knob has no Msg Type null"); empty when every control took it.
    const juce::String& getEditNote() const noexcept { return editNote; }

    // Fill Series over the selection in reading order: what it would give (a line per
    // control, and the numbers it refuses), and the fill itself, one step of the history
    // (nothing when a number is refused).
    BulkEdit::Result previewSeries (const BulkEdit::FillPlan& plan) const;
    BulkEdit::Result fillSeries (const BulkEdit::FillPlan& plan);

    // The selected controls' assignments as text, and a paste of such text onto the
    // selection (one step; nothing when the text is no copy that fits, see BulkEdit.h).
    juce::String copySelection() const;
    BulkEdit::Result paste (const juce::String& text, int stepPerStrip = 0);

    //==============================================================================
    // What the view shows of a control: its caption (the jog buttons, 73 and 74, their
    // direction on the page shown), its place, and what it sends in words.
    juce::String caption (int id) const;
    juce::String jogCaption (int direction) const;
    juce::String tooltip (int id) const;

    //==============================================================================
    bool isExtenderView() const noexcept { return view.extender; }
    // Drops a selection the new view does not show.
    void setView (bool extender);

    // The mode selector's item (0..3; 3: the User Define mode of the last user protocol)
    // and the protocol selector's (0 MCP, 1 HUI).
    void chooseMode (int selectorIndex);
    void chooseProtocol (int index);
    void setMode (ControlMode mode);

    // The output port of "Connect"; empty: none.
    void setPort (const juce::String& name);
    const juce::String& getPort() const noexcept { return view.port; }

    //==============================================================================
    // The fields of the selected control.
    FieldContent field (Field f) const;
    FieldSubject subject() const;
    // The choice of an item in a field (-1: none): one step of the mode's history. Returns
    // the fields to fill again; nothing without a selection.
    FieldSet choose (Field f, int index);

    // The current mode's map back to its defaults (R), one step.
    void reset();
    // A mapping file into the map of its mode, which becomes current: one step of that
    // mode's history (its undo gives the map back its earlier file too).
    juce::Result load (const juce::File& file, MapFile::LoadReport& report);
    // The current map into a file; on failure reason (when given) says why in a few words.
    juce::Result save (const juce::File& file, juce::String* reason = nullptr);
    // The current map to the chosen port, as "Send Data" does.
    juce::Result send();

    // Take back or redo the current mode's last step; the control it was made on is
    // selected again when the view shows it (not the page keys; `reselected` says so).
    bool undo (bool* reselected = nullptr) { return step (false, reselected); }
    bool redo (bool* reselected = nullptr) { return step (true, reselected); }
    const EditHistory& getHistory() const noexcept { return history; }

    //==============================================================================
    // The marks of what is not kept elsewhere: the window title (naming the current mode's
    // file, marking unsaved changes) and whether the unit on the chosen port has not got
    // the map shown.
    struct Marks
    {
        juce::String title;
        bool sendMarked = false;
    };

    const Marks& getMarks() const;
    bool isUnsaved (ControlMode mode) const;

    // Counts every change of what the kept state holds (maps, files, mode, view, jog page),
    // and every change at all (also the port, the selection and what was sent).
    juce::uint64 getKeptStamp() const noexcept { return keptChanges; }
    juce::uint64 getChangeStamp() const noexcept { return keptChanges + otherChanges; }

    //==============================================================================
    // Learn. Messages a control never sends (system exclusive, longer than three bytes,
    // active sensing, clock) are left out before they reach learn().
    static bool isLearnable (const juce::MidiMessage& message);

    struct LearnOutcome
    {
        bool selected = false; // a control was selected as a click on it would
        juce::String note;     // what to tell the user; empty: nothing
    };

    // Starts matching against the map as it is (and as it changes).
    void startLearning();
    // A HUI zone message says nothing until its port message comes.
    LearnOutcome learn (const juce::uint8* data, int size);

private:
    MapSet maps;
    ViewState view;
    FileStates files;
    juce::Array<juce::File> recentFiles;
    EditHistory history;

    int selected = -1;
    bool selectedJog = false, pageKeyLit = false;
    std::vector<int> several;   // two or more, in reading order; empty: one control or none
    int anchor = -1;
    juce::String editNote;

    std::map<juce::String, juce::MemoryBlock> sent;
    juce::uint64 keptChanges = 0, otherChanges = 0;

    mutable Marks marks;
    mutable juce::uint64 marksStamp = ~(juce::uint64) 0;

    mutable MappingTransfer cachedTransfer;
    mutable juce::uint64 transferStamp = ~(juce::uint64) 0;

    ControlMessages learnMessages;
    juce::uint64 learnStamp = ~(juce::uint64) 0;

    void keptChanged() noexcept  { ++keptChanges; }
    void noteRecentFile (const juce::File& file);
    void otherChanged() noexcept { ++otherChanges; }
    void enterMode (ControlMode mode);
    // Makes a change of the current map one step of its history.
    void commitEdit (EditHistory::Step step);
    bool step (bool redo, bool* reselected);
    // The selection made of these ids (the selectable ones, in reading order).
    void selectIds (std::vector<int> ids);
    // Drops what the view no longer shows from a selection of several.
    void keepShownSelection();
    void turnPage (int page);
    // A bulk edit made one step of the history (when it was not refused).
    BulkEdit::Result commitBulk (BulkEdit::Result result);
    int partnerOf (int id) const;

    JUCE_DECLARE_NON_COPYABLE (EditingSession)
};
