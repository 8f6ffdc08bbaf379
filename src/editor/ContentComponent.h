#pragma once

#include "PanelLookAndFeel.h"
#include "UnitPicture.h"
#include "session/EditingSession.h"
#include "ports/MidiPorts.h"

#include <deque>
#include <optional>

// The editor panel: the picture of the unit with its two overlay views, the mode and
// protocol selectors, the four message fields and the command buttons. What is edited,
// what is selected, what the fields hold and what a choice writes is the editing
// session's (session/EditingSession.h), which the panel is given; the panel shows it and
// hands it the user's clicks, choices and keys.

#include "SelectorWidgets.h"
#include "panels/ControlSection.h"
#include "panels/MixerSection.h"

class MonitorWindow;

class ContentComponent : public juce::Component,
                         public juce::Button::Listener,
                         public juce::ComboBox::Listener,
                         public juce::FileDragAndDropTarget,
                         private juce::FocusChangeListener
{
private:
    // Outlives every child that draws with it.
    PanelLookAndFeel lookAndFeel;
    // Shows tooltips at once, desktop-wide (the About link's address, for one).
    std::unique_ptr<juce::TooltipWindow> tooltipWindow;

public:
    explicit ContentComponent (EditingSession& session);
    ~ContentComponent() override;

    void paint (juce::Graphics&) override;
    // The panel under the unit's picture: its fill and the frame around the unit.
    void paintBackdrop (juce::Graphics& g, bool extender) const { unit.paintBackdrop (g, extender); }
    void resized() override;
    void paintOverChildren (juce::Graphics&) override;
    void globalFocusChanged (juce::Component*) override;

    // The window got the keys back (a dialog or another program closed) without the focus
    // of a component of its own: they go where they were last inside the panel (the
    // button that opened the dialog, a field, the picture), else to the picture.
    void restore_focus();
    bool keyPressed (const juce::KeyPress&) override;

    void buttonClicked (juce::Button*) override;
    void comboBoxChanged (juce::ComboBox*) override;
    void parentHierarchyChanged() override;

    // Arrow keys: the selection moves to the nearest control of the view to the right,
    // left, above or below (rows as a user reads the unit); with nothing selected, the
    // first control (nearest the top left corner) is selected. Returns whether it moved.
    bool move_selection (int dx, int dy);
    // Shift+arrow keys: the selection grows by the control in that direction from the last
    // one it grew by (going back the way it came takes that one out again).
    bool extend_selection (int dx, int dy);
    // Ctrl+A: every control of the view.
    void select_all_controls();
    // A rubber band over the picture selects what it touches (added to the selection with
    // Ctrl or Shift held at its start).
    void on_band (juce::Rectangle<int> area, bool adding, bool finished);
    // Fill Series (Ctrl+F): a start and a step for the selected controls' numbers and
    // channels, asked in a dialog that previews what each will send.
    void fill_series();
    // Copy (Ctrl+C): the selected controls' assignments to the clipboard as text. Paste
    // (Ctrl+V): the clipboard's copy onto the selected controls by their places; with a
    // step per strip asked first (Ctrl+Shift+V). Text that is no such copy is refused and
    // the message line says why.
    void copy_selection();
    void paste_selection (bool askStep);
    // The picture's menu (a right click): Fill Series, Copy, Paste, Paste with a Step,
    // Select All; enabled as the selection and the mode allow.
    juce::PopupMenu selection_menu() const;
    void show_selection_menu();
    void on_selection_menu (int menuResult);
    enum { menuFillSeries = 1, menuCopy, menuPaste, menuPasteStep, menuSelectAll };
    // What an edit of several controls left undone, under the fields for a while.
    void show_edit_note (const juce::String& text);
    // Tab into the picture does the same when nothing is selected.
    void focusGained (FocusChangeType) override;
    std::unique_ptr<juce::ComponentTraverser> createKeyboardFocusTraverser() override;
    bool select_first_control();
    MappableButton* first_control() const;
    // The controls of the view that take a click, section by section.
    std::vector<MappableButton*> shown_controls() const;
    // Escape quits the editor, but not while a list or menu is open, nor this soon after
    // one closed by itself as it opened: then it was meant for the list.
    static constexpr double escapeAfterListMs = 2000.0;

    // Switches between the main-unit view (false) and the extender view (true).
    void set_view (bool extender);
    void show_about();

    // Loads a mapping file as "Load File" does once the file is chosen (also a file named
    // on the command line or handed over by a second start, dropped on the window, or
    // picked from the recent files).
    void load_mapping_file (const juce::File& file);

    // A .layra file dropped on the window loads as "Load File" loads it (the first one of
    // several); a drop without one says so; nothing is taken while a dialog is up.
    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;

    // The recent files (the arrow on "Load File"): the files last loaded or saved, the
    // current mode's own ticked, those no longer there greyed; then "Clear Recent Files".
    juce::PopupMenu recent_files_menu() const;
    void show_recent_files();
    void on_recent_chosen (int menuResult);
    // A menu of the panel in its look, shown once the click that asked for it has been
    // handled; chosen gets the result (0: none), also when the menu was dismissed.
    void show_panel_menu (juce::PopupMenu menu, std::function<juce::PopupMenu::Options (ContentComponent&)> optionsFor,
                          void (ContentComponent::*chosen) (int));
    static constexpr int clearRecentFilesId = 1000;

    // Undo and redo of the current mode's edits (Ctrl+Z, Ctrl+Shift+Z / Ctrl+Y); false
    // when there is nothing to take back or redo.
    bool undo_edit();
    bool redo_edit();
    const EditHistory& getEditHistory() const noexcept { return session.getHistory(); }
    EditingSession& getSession() noexcept { return session; }

    // Learn (L key or the Learn button): a control touched on the unit is selected here as
    // a click on it would. Needs a connected port; its MIDI input of the same name is
    // opened while learn is on.
    void set_learn (bool on);
    bool is_learning() const noexcept { return learnOn; }
    void on_learn_message (const juce::MidiMessage& message) { on_learn_messages ({ message }); }
    // Messages in the order they came; the selection and the note show the outcome of the last.
    void on_learn_messages (const std::vector<juce::MidiMessage>& messages);
    juce::String getLearnNote() const { return learnNote.getText(); }
    juce::TextButton learnButton { "Learn" };

    // The MIDI monitor (Ctrl+M or the Monitor button): its own window, brought to the front
    // when it is open already (editor/MonitorWindow.h).
    void show_monitor();
    void close_monitor();
    MonitorWindow* get_monitor_window() const noexcept { return monitorWindow.get(); }
    juce::TextButton monitorButton { "Monitor" };

    // Print Sheet (Ctrl+P): saves the sheet of what the panel shows (mode, view, jog page)
    // as HTML or PNG and opens it with the desktop's program for it.
    void print_sheet();
    // The unit as the panel draws it, with no control selected and no tip, at a scale.
    juce::Image draw_unit_picture (float scale) { return unit.drawUnit (scale); }
    // The marks of what is not kept elsewhere: the window title names the current mode's
    // file and marks unsaved changes; a dot on "Send Data" marks a map the connected unit
    // has not received. Brought up to date a few times a second, and at once here.
    void update_marks();
    const juce::String& get_title() const noexcept { return session.getMarks().title; }
    bool is_send_marked() const noexcept { return session.getMarks().sendMarked; }
    // A message about the kept work (an empty text takes it back).
    void show_state_note (const juce::String& text);
    // Another one about where the editor keeps its files, after the one shown.
    void add_state_note (const juce::String& text);
    juce::String getNote() const { return learnNote.getText(); }

    // Shows the session: the captions of the mode, every control's caption, the jog pair
    // of the page shown, the selection and its fields.
    void stabilize_controls();
    // Every control's caption and tip as the session says them now.
    void show_captions();
    // The fields filled from the session for the selected control.
    void fill_fields();
    void fill_field (Field field);
    MappableButton* find_selected_control() const;
    void deselect_all_controls();
    // No control selected: the fields are emptied and disabled, as at start.
    void clear_selection();
    void show_page_key();

    // The areas of the view switch and the logo.
    juce::Rectangle<int> getSwitchArea() const { return unit.getSwitchArea(); }
    juce::Rectangle<int> getLogoArea() const { return unit.getLogoArea(); }

    // Children, reachable for the tests and the window.
    juce::Label protocolLabel, modeLabel, messageLabel, typeLabel, channelLabel, rotationLabel;
    CtModeComboBox modeSelector;
    CtPtclComboBox protocolSelector;
    MapComboBox messageField, channelField, typeField, rotationField;
    CommandButton saveButton, sendButton, firmwareButton, connectButton;
    LoadFileButton loadButton;
    // The unit's picture with its two overlay views, under everything else.
    UnitPicture unit;
    MixerSection& mixerSection = unit.mixerSection;
    ControlSection& controlSection = unit.controlSection;

    bool isSwitchHovered() const noexcept { return unit.isSwitchHovered(); }
    bool isLogoHovered() const noexcept { return unit.isLogoHovered(); }
    const PanelPicture& getBackgroundPicture (bool extender) const { return unit.getBackgroundPicture (extender); }

private:
    EditingSession& session;

    struct LearnInput;
    std::unique_ptr<LearnInput> learnInput;
    std::unique_ptr<MidiInputPort> learnPort;
    std::unique_ptr<MonitorWindow> monitorWindow;
    juce::Label learnNote;
    bool learnOn = false;
    struct NoteTimer final : public juce::Timer
    {
        std::function<void()> onTime;
        void timerCallback() override { stopTimer(); if (onTime != nullptr) onTime(); }
    } learnNoteTimer;
    void show_learn_note (const juce::String& text);

    NoteTimer marksTimer;
    bool shownSendMark = false;
    juce::String stateNote;

    // The control of that id when the view shows it; null otherwise.
    MappableButton* shown_control (int id) const;
    // The selectors and command buttons, in Tab order.
    std::array<juce::Component*, 13> focus_order();
    void hand_keys_back (juce::Component& list);
    juce::Component::SafePointer<juce::Component> keysBackFrom;
    juce::Component::SafePointer<juce::Component> lastFocused;
    double keysBackUntil = 0.0;

    juce::File lastMappingFolder;
    juce::File lastSheetFolder;
    bool step_history (bool redo);

    // Hands a click on a control to the session and shows the selection it makes.
    void select_control (MappableButton& button, juce::ModifierKeys modifiers = {});
    // The nearest control of the view from a control in a direction (rows as a user reads
    // the unit; along a row the same kind of control first); null when there is none.
    MappableButton* neighbour_of (MappableButton& from, int dx, int dy);
    // The controls Shift+arrows went through, the last one at the back.
    std::vector<int> shiftPath;
    // The selection a band adds to while it is dragged.
    std::optional<std::vector<int>> bandBase;
    void show_selection();
    // A choice in one of the four fields: the session writes it; the fields it names refill.
    void on_field_changed (Field field, juce::ComboBox& box);
    void on_type_changed()     { on_field_changed (Field::type, typeField); }
    void on_channel_changed()  { on_field_changed (Field::channel, channelField); }
    void on_message_changed()  { on_field_changed (Field::message, messageField); }
    void on_rotation_changed() { on_field_changed (Field::rotation, rotationField); }
    MapComboBox& field_box (Field field);

    // Command buttons.
    void on_connect();
    void on_send_data();
    void on_save_file();
    void on_load_file();
    void on_firmware_upgrade();


    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ContentComponent)
};

// The unit's input calls from the MIDI thread; the editor answers on the message thread,
// taking every message that came since its last turn at once: a unit that floods costs one
// turn of the message loop at a time, not one per message (the newest 1024 are kept).
struct ContentComponent::LearnInput final : public juce::MidiInputCallback
{
    explicit LearnInput (ContentComponent& c) : owner (&c) {}

    void handleIncomingMidiMessage (juce::MidiInput*, const juce::MidiMessage& message) override
    {
        if (! EditingSession::isLearnable (message))
            return;

        {
            const juce::SpinLock::ScopedLockType sl (lock);

            if (pending.size() >= 1024)
                pending.pop_front();

            pending.push_back (message);

            if (posted)
                return;

            posted = true;
        }

        juce::MessageManager::callAsync ([target = owner]
        {
            if (auto* c = target.getComponent())
                c->on_learn_messages (c->learnInput->take());
        });
    }

    std::vector<juce::MidiMessage> take()
    {
        const juce::SpinLock::ScopedLockType sl (lock);
        posted = false;
        std::vector<juce::MidiMessage> taken (pending.begin(), pending.end());
        pending.clear();
        return taken;
    }

    juce::Component::SafePointer<ContentComponent> owner;
    juce::SpinLock lock;
    std::deque<juce::MidiMessage> pending;
    bool posted = false;
};
