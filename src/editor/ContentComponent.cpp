#include "ContentComponent.h"

#include "AboutComponent.h"
#include "model/Captions.h"
#include "model/KeptState.h"
#include "model/ZantorPlus.h"

#if LAYRA_HAVE_ASSETS
 #include "LayraAssets.h"
#endif

namespace
{
    ZantorPlus* store() { return ZantorPlus::getInstance(); }
}

//==============================================================================
ContentComponent::ContentComponent()
{
    mouseX = mouseY = 0.0f;
    logoHover = false;
    switchHover = false;

   #if LAYRA_HAVE_ASSETS
    // The pictures are decoded when first drawn, at the screen's scale.
    using namespace LayraAssets;
   #if ! LAYRA_HAVE_2X_ASSETS
    const char* background_mplus_2x_png = nullptr, * background_xplus_2x_png = nullptr;
    const char* switch_mplus_2x_png = nullptr, * switch_xplus_2x_png = nullptr;
    const int background_mplus_2x_pngSize = 0, background_xplus_2x_pngSize = 0, switch_mplus_2x_pngSize = 0, switch_xplus_2x_pngSize = 0;
   #endif
    mainBackground = background_picture (false);
    extenderBackground = background_picture (true);
    mainSwitch = PanelPicture (430, 40, switch_mplus_png, switch_mplus_pngSize, switch_mplus_2x_png, switch_mplus_2x_pngSize);
    extenderSwitch = PanelPicture (430, 40, switch_xplus_png, switch_xplus_pngSize, switch_xplus_2x_png, switch_xplus_2x_pngSize);
    // The logo is drawn at half its size: it is its own 2x picture.
    logo = PanelPicture (78, 25, nullptr, 0, logo_png, logo_pngSize);
   #endif
    setLookAndFeel (&lookAndFeel);

    addAndMakeVisible (mixerSection);
    addAndMakeVisible (controlSection);

    for (auto* label : { &protocolLabel, &modeLabel, &messageLabel, &typeLabel, &channelLabel, &rotationLabel })
    {
        label->setJustificationType (juce::Justification::centred);
        label->setColour (juce::Label::textColourId, juce::Colours::black);
    }

    const auto mode = currentMode();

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

    learnButton.setClickingTogglesState (false);
    learnButton.setTooltip ("Learn (L): touch a control on the unit to select it here");
    learnButton.setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xffd04040));
    learnButton.onClick = [this] { set_learn (! learnOn); };
    addAndMakeVisible (learnButton);

    learnNote.setJustificationType (juce::Justification::centredLeft);
    learnNote.setFont (juce::Font (12.5f));
    learnNote.setColour (juce::Label::textColourId, juce::Colour (0xff202020));
    addAndMakeVisible (learnNote);

    // Tab goes through the selectors, the selected control's fields while they are enabled,
    // and the command buttons, in reading order.
    setFocusContainerType (FocusContainerType::keyboardFocusContainer);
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

    for (auto* child : getChildren())
        if (auto* command = dynamic_cast<CommandButton*> (child))
            command->addListener (this);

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
    controlSection.setVisible (! session.isExtenderView());
    setSize (session.isExtenderView() ? 786 : 1000, 576);
    show_page_key();

    if (auto* keeper = StateKeeper::getActive())
    {
        keeper->onNote = [safe = juce::Component::SafePointer<ContentComponent> (this)] (const juce::String& text)
        {
            if (safe != nullptr)
                safe->show_state_note (text);
        };

        if (const auto note = keeper->takePendingNote(); note.isNotEmpty())
            show_state_note (note);
    }

    marksTimer.onTime = [this] { update_marks(); marksTimer.startTimer (200); };
    marksTimer.startTimer (200);
    update_marks();
}

ContentComponent::~ContentComponent()
{
    marksTimer.stopTimer();

    if (auto* keeper = StateKeeper::getActive())
        keeper->onNote = nullptr;

    setLookAndFeel (nullptr);

    if (tooltipWindow != nullptr)
        juce::Desktop::getInstance().removeFocusChangeListener (this);

    // The input stops before its callback goes.
    learnPort = nullptr;
    learnInput = nullptr;

    for (auto* section : { (juce::Component*) &mixerSection, (juce::Component*) &controlSection })
        for (auto* child : section->getChildren())
            if (auto* b = dynamic_cast<juce::Button*> (child))
                b->removeListener (this);
}

//==============================================================================
juce::Rectangle<int> ContentComponent::getSwitchArea() const
{
    const int w = 430, h = 40;
    return { 416 - w / 2, 24, w, h };
}

juce::Rectangle<int> ContentComponent::getLogoArea() const
{
    return { 34, 24, 78, 25 };
}

void ContentComponent::paintBackdrop (juce::Graphics& g, bool extender) const
{
    g.fillAll (juce::Colour (0xffeeeeee));

    // The frame encloses the unit: the extender's body reaches to 780, so its frame ends
    // nearer the window's edge.
    const float frameRight = extender ? (float) getWidth() - 2.0f : (float) getWidth() - 12.0f;
    const juce::Rectangle<float> frame (12.0f, 12.0f, frameRight - 12.0f, 455.0f);
    g.setColour (juce::Colour (0xffc8c8c8));
    g.fillRoundedRectangle (frame, 15.0f);
    g.setColour (juce::Colour (0xffbbbbbb));
    g.drawRoundedRectangle (frame, 15.0f, 2.0f);
}

void ContentComponent::paint (juce::Graphics& g)
{
    paintBackdrop (g, session.isExtenderView());

    (session.isExtenderView() ? extenderBackground : mainBackground).draw (g, 0.0f, 0.0f);
    logo.draw (g, (float) getLogoArea().getX(), (float) getLogoArea().getY());
    (session.isExtenderView() ? extenderSwitch : mainSwitch).draw (g, (float) getSwitchArea().getX(), (float) getSwitchArea().getY());

    const float tipHeight = 20.0f;
    juce::String tip;
    float tipWidth = 0.0f;

    if (switchHover)
    {
        tip = "Zantor M+ <=> Zantor X+";
        tipWidth = 185.0f;
    }
    else if (logoHover)
    {
        tip = "About..";
        tipWidth = 51.8f;
    }

    if (tip.isNotEmpty())
    {
        const juce::Rectangle<float> box (mouseX, mouseY - 10.0f, tipWidth, tipHeight);
        g.setColour (juce::Colour (0xdfffffff));
        g.fillRoundedRectangle (box, 5.0f);
        g.setColour (juce::Colours::black);
        g.drawText (tip, juce::Rectangle<int> ((int) box.getX(), (int) box.getY(), (int) box.getWidth(), (int) box.getHeight()),
                    juce::Justification::centred, true);
    }
}

void ContentComponent::parentHierarchyChanged()
{
    // Tooltips and the focus ring belong to a panel in a window; a panel drawn for a sheet
    // never has one (and so never needs the desktop's services).
    if (tooltipWindow == nullptr && getPeer() != nullptr)
    {
        tooltipWindow = std::make_unique<juce::TooltipWindow> (nullptr, 0);
        juce::Desktop::getInstance().addFocusChangeListener (this);
    }
}

void ContentComponent::resized()
{
    const int h = getHeight();

    // The unit's pictures keep the frame under them: a new size redraws it (and only a new
    // size: setting the backdrop drops what the pictures have packed).
    if (getLocalBounds() != backdropSize)
    {
        backdropSize = getLocalBounds();
        mainBackground.setBackdrop ([this] (juce::Graphics& g) { paintBackdrop (g, false); });
        extenderBackground.setBackdrop ([this] (juce::Graphics& g) { paintBackdrop (g, true); });
    }

    protocolSelector.setBounds (50, h - 95, 110, 22);
    modeSelector.setBounds (168, h - 95, 140, 22);
    protocolLabel.setBounds (50, h - 113, 110, 22);
    modeLabel.setBounds (168, h - 113, 140, 22);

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
    learnButton.setBounds (firmwareButton.getRight() + 10, h - 30, 64, 23);
    learnNote.setBounds (316, h - 107, 460, 28);

    mixerSection.setBounds (0, 64, 786, 500);

    if (! session.isExtenderView())
        controlSection.setBounds (786, 22, 450, h);
}

//==============================================================================
void ContentComponent::mouseMove (const juce::MouseEvent& e)
{
    mouseX = e.position.x;
    mouseY = e.position.y;
    switchHover = getSwitchArea().toFloat().contains (e.position);
    logoHover = getLogoArea().toFloat().contains (e.position);
    repaint();
}

void ContentComponent::mouseExit (const juce::MouseEvent&)
{
    switchHover = false;
    logoHover = false;
    repaint();
}

void ContentComponent::mouseDown (const juce::MouseEvent& e)
{
    const auto position = e.getPosition();

    if (getSwitchArea().contains (position))
    {
        set_view (! session.isExtenderView());
        repaint();
    }
    else if (getLogoArea().contains (position))
    {
        logoHover = false;
        repaint();
        show_about();
    }
}

void ContentComponent::set_view (bool extender)
{
    // A selected control the new view does not show is no longer edited.
    const bool wasSelected = session.getSelectedId() >= 0;
    session.setView (extender);
    controlSection.setVisible (! extender);

    if (wasSelected && session.getSelectedId() < 0)
        clear_selection();

    setSize (extender ? 786 : 1000, getHeight());
}

void ContentComponent::show_about()
{
    launchAboutDialog();
}

//==============================================================================
void ContentComponent::buttonClicked (juce::Button* button)
{
    if (button == &connectButton)       on_connect();
    else if (button == &sendButton)     on_send_data();
    else if (button == &saveButton)     on_save_file();
    else if (button == &loadButton)     on_load_file();
    else if (button == &firmwareButton) on_firmware_upgrade();
    else if (auto* control = dynamic_cast<MappableButton*> (button))
        select_control (*control);
}

void ContentComponent::select_control (MappableButton& button)
{
    session.select (button.getId());

    if (session.isJogSelected())
        retarget_jog_pair();

    // The panel takes the keys (arrows, X, M, R, L): the controls are no Tab stops.
    grabKeyboardFocus();
    show_selection();
}

void ContentComponent::show_selection()
{
    deselect_all_controls();

    if (session.isPageKeyLit())
        show_page_key();

    const int id = session.getSelectedId();
    auto* selected = session.isJogSelected() ? (session.getJogDirection() == 0 ? controlSection.jogLeft : controlSection.jogRight)
                                             : shown_control (id);

    if (selected != nullptr)
    {
        selected->setToggleState (true, juce::dontSendNotification);
        fill_fields();
    }
}

void ContentComponent::show_page_key()
{
    if (session.getJogPage() == 1)
        controlSection.layerKey1->setToggleState (true, juce::dontSendNotification);
    else if (session.getJogPage() == 2)
        controlSection.layerKey2->setToggleState (true, juce::dontSendNotification);
}

void ContentComponent::retarget_jog_pair()
{
    // The buttons stand for what the session says the page's directions are; looking at a
    // page writes nothing: the buttons only show its functions.
    for (int direction = 0; direction < 2; ++direction)
    {
        auto& jog = direction == 0 ? *controlSection.jogLeft : *controlSection.jogRight;
        const int id = session.jogButtonId (direction);
        jog.setKind (controlKind (id));
        jog.bindControl (currentMapControl (id));
        jog.setId (id);
        jog.showValue (session.jogShownValue (direction));
    }
}

void ContentComponent::stabilize_controls()
{
    const auto m = currentMode();
    session.refresh();

    protocolSelector.setEnabled (isUserMode (m));

    for (auto [label, field] : { std::pair<juce::Label*, Field> { &typeLabel, Field::type }, { &channelLabel, Field::channel },
                                 { &messageLabel, Field::message } })
        label->setText (fieldCaption (field, m), juce::dontSendNotification);

    if (auto* s = store())
        protocolSelector.setSelectedId (s->getProtocol() + 1, juce::dontSendNotification);

    mixerSection.bindToCurrentMap();
    controlSection.bindToCurrentMap();
    retarget_jog_pair();
    show_selection();
}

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

bool ContentComponent::step_history (bool redo)
{
    bool reselected = false;

    if (! (redo ? session.redo (&reselected) : session.undo (&reselected)))
        return false;

    stabilize_controls();

    if (reselected)
        grabKeyboardFocus();

    repaint();
    return true;
}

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

    if (auto* selected = find_selected_control())
        selected->updateCaption();
}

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

void ContentComponent::fill_field (Field f)
{
    const auto content = session.field (f);
    auto& box = field_box (f);

    box.clearItemsAndValues (juce::dontSendNotification);
    int itemId = 1;

    for (auto& item : content.items)
        box.addItemWithValue (item.text, itemId++, item.value);

    if (f == Field::channel)
        box.setTooltip (content.tooltip);

    if (f == Field::rotation)
    {
        rotationField.setVisible (content.shown);
        rotationLabel.setVisible (content.shown);
    }

    box.setEnabled (content.enabled);
    box.setSelectedItemIndex (content.selected, juce::dontSendNotification);
}

//==============================================================================
void ContentComponent::comboBoxChanged (juce::ComboBox* box)
{
    if (store() == nullptr)
        return;

    if (box == &protocolSelector || box == &modeSelector)
    {
        auto& selector = box == &protocolSelector ? static_cast<PickingComboBox&> (protocolSelector) : modeSelector;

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

void ContentComponent::hand_keys_back (juce::Component& list)
{
    grabKeyboardFocus();

    // The window's focus may come back from the list that just closed only after this: the
    // toolkit then gives it to the list again, and the keys come back from there once more.
    keysBackFrom = &list;
    keysBackUntil = juce::Time::getMillisecondCounterHiRes() + 1000.0;
}

void ContentComponent::on_field_changed (Field field, juce::ComboBox& box)
{
    const auto refill = session.choose (field, box.getSelectedItemIndex());

    for (auto other : { Field::type, Field::channel, Field::message, Field::rotation })
        if (refills (refill, other))
            fill_field (other);

    // The edited control and the jog direction mirrored with it show what they hold now.
    if (session.isJogSelected())
        for (int direction = 0; direction < 2; ++direction)
            (direction == 0 ? controlSection.jogLeft : controlSection.jogRight)->showValue (session.jogShownValue (direction));
    else if (auto* selected = find_selected_control())
        selected->updateCaption();
}
