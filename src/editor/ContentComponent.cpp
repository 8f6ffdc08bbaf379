/*
 * Joins the editing session to the widgets of the mapping panel. Clicks and list choices are
 * passed to the session, which holds the mode, the view, the selection and the edits, and the
 * panel is then drawn again from what the session reports. A click on a control goes through
 * select_control() to show_selection(), a field's choice through on_field_changed(), and a change
 * of mode, protocol or history through stabilize_controls(). These refreshes set lists, toggles
 * and labels without notification, so they do not come back in as edits by the user.
 */
#include "ContentComponent.h"

#include "AboutComponent.h"
#include "MonitorWindow.h"
#include "wire/Captions.h"
#include "document/KeptState.h"


//==============================================================================
ContentComponent::ContentComponent (EditingSession& s)
    : modeSelector (s.getMode()), protocolSelector (s.getMode()), session (s)
{
    setLookAndFeel (&lookAndFeel);

    // Added first, the unit lies behind the fields and buttons that follow, although resized()
    // lets it fill the whole panel.
    addAndMakeVisible (unit);
    unit.onSwitch = [this] { set_view (! session.isExtenderView()); };
    unit.onLogo = [this] { show_about(); };
    unit.onBand = [this] (juce::Rectangle<int> area, bool adding, bool finished) { on_band (area, adding, finished); };
    unit.onMenu = [this] { show_selection_menu(); };

    for (auto* label : { &protocolLabel, &modeLabel, &messageLabel, &typeLabel, &channelLabel, &rotationLabel })
    {
        label->setJustificationType (juce::Justification::centred);
        label->setColour (juce::Label::textColourId, juce::Colours::black);
    }

    const auto mode = session.getMode();

    auto addField = [this] (juce::Label& label, const juce::String& text, juce::ComboBox& box)
    {
        label.setText (text, juce::dontSendNotification);
        addAndMakeVisible (label);
        addAndMakeVisible (box);
        box.addListener (this);
    };

    addField (protocolLabel, "Control Protocol", protocolSelector);
    addField (modeLabel, "Control Mode", modeSelector);
    addField (messageLabel, fieldCaption (Field::message, mode), messageField);
    addField (channelLabel, fieldCaption (Field::channel, mode), channelField);
    addField (typeLabel, fieldCaption (Field::type, mode), typeField);
    addField (rotationLabel, fieldCaption (Field::rotation, mode), rotationField);
    // The rotation field stays hidden until fill_field() finds that the session wants it shown.
    rotationLabel.setVisible (false);
    rotationField.setVisible (false);

    for (auto* field : { &messageField, &channelField, &typeField, &rotationField })
        field->setEnabled (false); // nothing to edit until a control is selected

    const std::pair<CommandButton*, const char*> commands[] = {
        { &saveButton, "Save File" }, { &loadButton, "Load File" }, { &sendButton, "Send Data" },
        { &firmwareButton, "Firmware Upgrade" }, { &connectButton, "Connect" }
    };

    for (auto& [button, text] : commands)
    {
        button->setButtonText (text);
        addAndMakeVisible (button);
    }

    // A click does not flip the toggle by itself; it only asks set_learn() for the opposite of
    // learnOn.
    learnButton.setClickingTogglesState (false);
    learnButton.setTooltip ("Learn (L): touch a control on the unit to select it here");
    learnButton.setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xffd04040));
    learnButton.onClick = [this] { set_learn (! learnOn); };
    addAndMakeVisible (learnButton);
    monitorButton.setTooltip ("MIDI Monitor (Ctrl+M): what the unit sends, with the control it comes from");
    monitorButton.onClick = [this] { show_monitor(); };
    addAndMakeVisible (monitorButton);

    learnNote.setJustificationType (juce::Justification::centredLeft);
    learnNote.setFont (juce::Font (12.5f));
    learnNote.setColour (juce::Label::textColourId, juce::Colour (0xff202020));
    addAndMakeVisible (learnNote);

    // Tab goes through the selectors, the selected control's fields while they are enabled,
    // and the command buttons, in reading order.
    setFocusContainerType (FocusContainerType::keyboardFocusContainer);
    // The order starts at 1 because JUCE takes 0 to mean that no explicit order is set.
    int order = 1;
    for (auto* c : focus_order())
    {
        c->setWantsKeyboardFocus (true);
        c->setExplicitFocusOrder (order++);
    }

    saveButton.setTooltip ("Save the map of the current mode to a .layra file");
    loadButton.setTooltip ("Load a .layra file into the map of its mode (the arrow, while there is one: the recent files)");
    loadButton.onRecentList = [this] { show_recent_files(); };
    sendButton.setTooltip ("Write the whole map into the connected unit");
    connectButton.setTooltip ("Choose the unit's MIDI port");
    firmwareButton.setTooltip ("Upgrade the firmware of a unit");
    typeField.setTooltip ("The kind of message the selected control sends");
    channelField.setTooltip (channelFieldTip);
    messageField.setTooltip ("The message or function of the selected control");
    rotationField.setTooltip ("How the selected encoder reports its turns");
    modeSelector.setTooltip ("The control mode: each has its own map");
    protocolSelector.setTooltip ("The protocol of the user-defined mode");

    // Goes over the children present at this point, so a command button has to be added before
    // this loop to be heard. The learn and monitor buttons act through onClick, and
    // buttonClicked() has no branch for them.
    for (auto* child : getChildren())
        if (auto* command = dynamic_cast<CommandButton*> (child))
            command->addListener (this);

    // One loop serves both sections, up to the larger child count. Past the end of the shorter one
    // getChildComponent() returns null, and the cast of null is null too: with 30 and 45 children,
    // indexes 30 to 44 find nothing in the first.
    const int count = juce::jmax (mixerSection.getNumChildComponents(), controlSection.getNumChildComponents());

    for (int i = 0; i < count; ++i)
    {
        if (auto* b = dynamic_cast<juce::Button*> (mixerSection.getChildComponent (i)))
            b->addListener (this);

        if (auto* b = dynamic_cast<juce::Button*> (controlSection.getChildComponent (i)))
            b->addListener (this);
    }

    stabilize_controls();

    // The panel's keys (X, M, R, F1) work before any control has been clicked.
    setWantsKeyboardFocus (true);
    // Runs resized() at once, so the children must be in place by now. The widths are the same two
    // that set_view() switches between.
    setSize (session.isExtenderView() ? 786 : 1000, 576);
    show_page_key();

    // The callback starts the timer again after each update, so the marks are refreshed about five
    // times a second until the destructor stops it.
    marksTimer.onTime = [this] { update_marks(); marksTimer.startTimer (200); };
    marksTimer.startTimer (200);
    update_marks();
}

ContentComponent::~ContentComponent()
{
    // Stopped before anything else is taken down, so that update_marks() does not run on a half
    // dismantled panel.
    marksTimer.stopTimer();

    // The look and feel is a member, and JUCE expects that no component still uses one when it is
    // destroyed.
    setLookAndFeel (nullptr);

    // The tooltip window exists only if parentHierarchyChanged() also registered the focus
    // listener, so it tells whether there is one to remove.
    if (tooltipWindow != nullptr)
        juce::Desktop::getInstance().removeFocusChangeListener (this);

    monitorWindow = nullptr;

    // The input stops before its callback goes.
    learnPort = nullptr;
    learnInput = nullptr;

    for (auto* section : { (juce::Component*) &mixerSection, (juce::Component*) &controlSection })
        for (auto* child : section->getChildren())
            if (auto* b = dynamic_cast<juce::Button*> (child))
                b->removeListener (this);
}

//==============================================================================
void ContentComponent::paint (juce::Graphics& g)
{
    // Below the unit's picture (which paints the panel's fill over the whole panel).
    g.fillAll (juce::Colour (0xffeeeeee));
}

// JUCE calls this on each change among the parents, so the test of the pointer keeps the tooltip
// window and the focus listener from being set up twice.
void ContentComponent::parentHierarchyChanged()
{
    // Tooltips and the focus ring belong to a panel in a window; a panel drawn for a sheet
    // never has one (and so never needs the desktop's services).
    if (tooltipWindow == nullptr && getPeer() != nullptr)
    {
        // A null parent puts the tips on the desktop, where the panel's edges do not clip them;
        // the 0 is the delay in milliseconds.
        tooltipWindow = std::make_unique<juce::TooltipWindow> (nullptr, 0);
        juce::Desktop::getInstance().addFocusChangeListener (this);
    }
}

void ContentComponent::resized()
{
    const int h = getHeight();
    unit.setBounds (getLocalBounds());

    protocolSelector.setBounds (50, h - 95, 110, 22);
    modeSelector.setBounds (168, h - 95, 140, 22);
    protocolLabel.setBounds (50, h - 113, 110, 22);
    modeLabel.setBounds (168, h - 113, 140, 22);

    // At the height of 576 the selectors lie from 481 to 503, so this row starts at 517 and ends
    // at 539, 7 pixels above the command buttons at 546.
    const int y2 = modeSelector.getBottom() + 14;
    typeField.setBounds (50, y2, 110, 22);
    channelField.setBounds (168, y2, 140, 22);
    messageField.setBounds (316, y2, 200, 22);
    rotationField.setBounds (524, y2, 140, 22);

    for (auto [label, field] : { std::pair<juce::Label*, juce::Component*> { &typeLabel, &typeField },
                                 { &channelLabel, &channelField }, { &messageLabel, &messageField },
                                 { &rotationLabel, &rotationField } })
        label->setBounds (field->getX(), y2 - 18, field->getWidth(), 22);

    // Wide enough for its text at the size of the others.
    firmwareButton.setBounds (47, h - 30, juce::jmax (94, firmwareButton.getWidthForText (23)), 23);
    connectButton.setBounds (325, h - 30, 94, 23);
    sendButton.setBounds (431, h - 30, 94, 23);
    loadButton.setBounds (537, h - 30, 94, 23);
    saveButton.setBounds (643, h - 30, 94, 23);
    // These two follow the firmware button's width. At its least, 94, it ends at 141, learn spans
    // 151 to 215 and monitor 221 to 283. That leaves 42 pixels for a longer firmware caption
    // before monitor meets the connect button at 325.
    learnButton.setBounds (firmwareButton.getRight() + 10, h - 30, 64, 23);
    monitorButton.setBounds (learnButton.getRight() + 6, h - 30, 62, 23);
    learnNote.setBounds (316, h - 107, 460, 28);

}

//==============================================================================
void ContentComponent::set_view (bool extender)
{
    // A selected control the new view does not show is no longer edited.
    const bool wasSelected = ! session.getSelection().empty();
    // Whether something was selected has to be read before this call, since the selection may be
    // empty after it.
    session.setView (extender);
    unit.show (session);

    // If the selection is gone the fields are emptied and disabled; if some of it is left, it is
    // drawn again for the new view. When nothing was selected before, the fields are already empty
    // and stay so.
    if (wasSelected && session.getSelection().empty())
        clear_selection();
    else if (wasSelected)
        show_selection();

    setSize (extender ? 786 : 1000, getHeight());
}

void ContentComponent::show_about()
{
    launchAboutDialog();
}

//==============================================================================
void ContentComponent::buttonClicked (juce::Button* button)
{
    // Command buttons are told apart by address. Only what is left is tried as a control of the
    // picture, and a button that is neither is ignored.
    if (button == &connectButton)       on_connect();
    else if (button == &sendButton)     on_send_data();
    else if (button == &saveButton)     on_save_file();
    else if (button == &loadButton)     on_load_file();
    else if (button == &firmwareButton) on_firmware_upgrade();
    else if (auto* control = dynamic_cast<MappableButton*> (button))
        select_control (*control, control->takeClickModifiers());
}

// Turns a click into a change of the session's selection and then draws the result. The modifiers
// are tested in order: a popup click wins over Ctrl, and Ctrl over Shift, so Ctrl+Shift+click
// toggles one control instead of selecting a range.
void ContentComponent::select_control (MappableButton& button, juce::ModifierKeys modifiers)
{
    // A right click opens the picture's menu, on the selection it is part of (else on
    // that control alone).
    if (modifiers.isPopupMenu())
    {
        // A control that cannot be selected leaves the selection as it was, and the menu still
        // opens on that.
        if (! session.isSelected (button.getId()) && session.isSelectable (button.getId()))
            select_control (button);

        show_selection_menu();
        return;
    }

    // Ctrl+click adds or takes out a control, Shift+click selects a range.
    if (modifiers.isCommandDown())
        session.toggleSelected (button.getId());
    else if (modifiers.isShiftDown())
        session.selectRange (button.getId());
    else
        session.select (button.getId());

    shiftPath.clear();

    if (session.isJogSelected())
        show_captions();

    // The panel takes the keys (arrows, X, M, R, L): the controls are no Tab stops.
    grabKeyboardFocus();
    show_selection();
}

// Clears the toggles and sets them again from the session, so it can follow any change of
// selection without knowing what was lit before. With a single control the fields are filled only
// if the view shows it; with several they are filled either way.
void ContentComponent::show_selection()
{
    deselect_all_controls();

    if (session.isPageKeyLit())
        show_page_key();

    if (session.hasSeveral())
    {
        // Each selected control the view shows is drawn selected; the fields edit them all.
        for (const int id : session.getSelection())
            if (auto* b = shown_control (id))
                b->setToggleState (true, juce::dontSendNotification);

        fill_fields();
        return;
    }

    const int id = session.getSelectedId();
    // The jog is drawn by two buttons: direction 0 lights the left one, any other value the right
    // one.
    auto* selected = session.isJogSelected() ? (session.getJogDirection() == 0 ? controlSection.jogLeft : controlSection.jogRight)
                                             : shown_control (id);

    if (selected != nullptr)
    {
        selected->setToggleState (true, juce::dontSendNotification);
        fill_fields();
    }
}

// Only switches a key on and never the other one off. A page other than 1 or 2 lights neither.
void ContentComponent::show_page_key()
{
    if (session.getJogPage() == 1)
        controlSection.layerKey1->setToggleState (true, juce::dontSendNotification);
    else if (session.getJogPage() == 2)
        controlSection.layerKey2->setToggleState (true, juce::dontSendNotification);
}

void ContentComponent::show_captions()
{
    unit.show (session);
}

// Brings the selectors, captions and selection in line with the session after its mode, protocol
// or history has moved. The values are read back from the session rather than taken from the
// lists, so the panel shows what the session really holds.
void ContentComponent::stabilize_controls()
{
    const auto m = session.getMode();

    protocolSelector.setEnabled (isUserMode (m));

    for (auto [label, field] : { std::pair<juce::Label*, Field> { &typeLabel, Field::type }, { &channelLabel, Field::channel },
                                 { &messageLabel, Field::message } })
        label->setText (fieldCaption (field, m), juce::dontSendNotification);

    // JUCE keeps item ID 0 for "nothing selected", so protocol 0 is the item with ID 1. The mode
    // is set by its position in the list instead, which modeSelectorIndex() works out.
    protocolSelector.setSelectedId (session.getProtocol() + 1, juce::dontSendNotification);
    modeSelector.setSelectedItemIndex (modeSelectorIndex (m), juce::dontSendNotification);

    show_captions();
    show_selection();
}

// Returns null for a control the present view does not show. isVisible() reports a component's own
// flag and not its parent's, so the button and its section are both tested.
MappableButton* ContentComponent::shown_control (int id) const
{
    if (auto* b = mixerSection.getButtonForId (id); b != nullptr && b->isVisible() && mixerSection.isVisible())
        return b;

    if (auto* b = controlSection.getButtonForId (id); b != nullptr && b->isVisible() && controlSection.isVisible())
        return b;

    return nullptr;
}

bool ContentComponent::undo_edit() { return step_history (false); }
bool ContentComponent::redo_edit() { return step_history (true); }

// When the session has no step to take, this returns false before anything is redrawn. After a
// step the whole panel is refreshed, since undoing may change more than the fields.
bool ContentComponent::step_history (bool redo)
{
    bool reselected = false;

    if (! (redo ? session.redo (&reselected) : session.undo (&reselected)))
        return false;

    stabilize_controls();

    // A note about what an edit left (it has its text as its tooltip) no longer says what
    // the map holds once that edit is undone or done again.
    if (learnNote.getTooltip().isNotEmpty())
    {
        // The tooltip is cleared along with the text because it is what the test above knows such
        // a note by. The timer is stopped as the note it was running for is gone.
        learnNoteTimer.stopTimer();
        learnNote.setText ({}, juce::dontSendNotification);
        learnNote.setTooltip ({});
    }

    if (reselected)
        grabKeyboardFocus();

    repaint();
    return true;
}

// Reads the buttons' toggles, not the session. Both sections are searched side by side, the mixer
// first at each index, so a lit control button at index 3 is found before a lit mixer button at
// index 5. With several lit, only the first is returned.
MappableButton* ContentComponent::find_selected_control() const
{
    const int count = juce::jmax (mixerSection.getNumChildComponents(), controlSection.getNumChildComponents());

    for (int i = 0; i < count; ++i)
    {
        if (auto* b = dynamic_cast<MappableButton*> (mixerSection.getChildComponent (i)))
            if (b->getToggleState())
                return b;

        if (auto* b = dynamic_cast<MappableButton*> (controlSection.getChildComponent (i)))
            if (b->getToggleState())
                return b;
    }

    return nullptr;
}

// Puts the panel back as it is before a control is picked: the session's selection goes, then the
// toggles, then the fields are emptied and disabled and the rotation field is hidden.
void ContentComponent::clear_selection()
{
    session.clearSelection();
    deselect_all_controls();

    for (auto* field : { &messageField, &channelField, &typeField, &rotationField })
    {
        field->clear (juce::dontSendNotification);
        field->setEnabled (false);
    }

    rotationField.setVisible (false);
    rotationLabel.setVisible (false);
}

// Changes only how the buttons are drawn; the session keeps its selection, which lets
// show_selection() call this and then light the selected controls again.
void ContentComponent::deselect_all_controls()
{
    const int count = juce::jmax (mixerSection.getNumChildComponents(), controlSection.getNumChildComponents());

    for (int i = 0; i < count; ++i)
    {
        if (auto* b = dynamic_cast<MappableButton*> (mixerSection.getChildComponent (i)))
            b->setToggleState (false, juce::dontSendNotification);

        if (auto* b = dynamic_cast<MappableButton*> (controlSection.getChildComponent (i)))
            b->setToggleState (false, juce::dontSendNotification);
    }
}

//==============================================================================
void ContentComponent::fill_fields()
{
    for (auto field : { Field::channel, Field::type, Field::message, Field::rotation })
        fill_field (field);
}

// Rotation leaves the switch for the return at the end, so that a box is returned on each path and
// the compiler can still warn about a Field the switch does not name.
MapComboBox& ContentComponent::field_box (Field field)
{
    switch (field)
    {
        case Field::type:     return typeField;
        case Field::channel:  return channelField;
        case Field::message:  return messageField;
        case Field::rotation: break;
    }

    return rotationField;
}

// Rebuilds one list from what the session offers for the current selection, so nothing of the
// former items may be relied on afterwards.
void ContentComponent::fill_field (Field f)
{
    const auto content = session.field (f);
    auto& box = field_box (f);

    box.clearItemsAndValues (juce::dontSendNotification);
    // IDs count from 1 because JUCE does not allow 0 for an item. The third item has ID 3 but
    // index 2; setItemEnabled() takes the ID, the selection below the index.
    int itemId = 1;

    for (auto& item : content.items)
    {
        box.addItemWithValue (item.text, itemId, item.value);

        // "(several)" names no value: it is shown, never chosen.
        if (! item.choice)
            box.setItemEnabled (itemId, false);

        ++itemId;
    }

    // Only the channel's tooltip depends on the content; the other fields keep the ones the
    // constructor gave them.
    if (f == Field::channel)
        box.setTooltip (content.tooltip);

    if (f == Field::rotation)
    {
        rotationField.setVisible (content.shown);
        rotationLabel.setVisible (content.shown);
    }

    box.setEnabled (content.enabled);
    // Comes last, as an index can only be selected once its item exists. An index outside the
    // list, such as -1, leaves the box with nothing selected.
    box.setSelectedItemIndex (content.selected, juce::dontSendNotification);
}

//==============================================================================
void ContentComponent::comboBoxChanged (juce::ComboBox* box)
{
    if (box == &protocolSelector || box == &modeSelector)
    {
        // The two selectors are of different types; the cast to their base lets one reference
        // stand for either, so that the mouse test below is written once.
        auto& selector = box == &protocolSelector ? static_cast<PickingComboBox&> (protocolSelector) : modeSelector;

        // A negative mode index means no item is selected; the session is then left alone and
        // nothing is redrawn.
        if (box == &protocolSelector)
            session.chooseProtocol (protocolSelector.getSelectedItemIndex());
        else if (modeSelector.getSelectedItemIndex() < 0)
            return;
        else
            session.chooseMode (modeSelector.getSelectedItemIndex());

        stabilize_controls();

        // After a pick with the mouse the arrow keys move the selection again.
        if (selector.wasPickedWithMouse())
            hand_keys_back (selector);
        return;
    }

    if (box == &typeField)          on_type_changed();
    else if (box == &channelField)  on_channel_changed();
    else if (box == &messageField)  on_message_changed();
    else if (box == &rotationField) on_rotation_changed();

    // As after a pick of the mode: the arrow keys go back to moving across the picture.
    if (auto* field = dynamic_cast<MapComboBox*> (box); field != nullptr && field->wasPickedWithMouse())
        hand_keys_back (*field);
}

// Takes the keyboard focus now and notes which list closed and until when a late return of the
// focus to it is to be handed back.
void ContentComponent::hand_keys_back (juce::Component& list)
{
    grabKeyboardFocus();

    // The window's focus may come back from the list that just closed only after this: the
    // toolkit then gives it to the list again, and the keys come back from there once more.
    keysBackFrom = &list;
    // The deadline is one second ahead on the high-resolution millisecond counter and must be
    // compared with that same clock.
    keysBackUntil = juce::Time::getMillisecondCounterHiRes() + 1000.0;
}

// The session takes the choice first and answers with the set of fields whose lists have to be
// rebuilt. If that names type and message, the channel and rotation lists stay as they are.
void ContentComponent::on_field_changed (Field field, juce::ComboBox& box)
{
    const auto refill = session.choose (field, box.getSelectedItemIndex());

    // fill_field() sends no notification, so refilling a list here does not lead back into
    // comboBoxChanged() and a second edit.
    for (auto other : { Field::type, Field::channel, Field::message, Field::rotation })
        if (refills (refill, other))
            fill_field (other);

    // The edited control and the jog direction mirrored with it show what they send now.
    show_captions();

    // Controls of a selection that could not take the choice, and why.
    if (session.getEditNote().isNotEmpty())
        show_edit_note (session.getEditNote());
}
