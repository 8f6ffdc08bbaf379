#include "ContentComponent.h"

#include <limits>

#include "AboutComponent.h"
#include "model/Captions.h"
#include "link/MappingTransfer.h"
#include "model/KeptState.h"
#include "model/ProductInfo.h"
#include "model/ZantorPlus.h"

#if LAYRA_HAVE_ASSETS
 #include "LayraAssets.h"
#endif

namespace
{
    ZantorPlus* store() { return ZantorPlus::getInstance(); }

    ControlMode storeMode()
    {
        auto* s = store();
        return s != nullptr ? s->getMode() : modeMackie;
    }

    juce::String numberedItem (const char* format, int a, int b)
    {
        return juce::String::formatted (format, a, b);
    }

    const int typeNibbles[] = { nibbleNote, nibbleCC, nibblePitch, 0 };

    const char* const channelTip = "The MIDI channel, or the HUI port byte, of the selected control";

    // The rotation byte a knob or the page-0 jog wheel uses with controller v.
    int rotationByte (int id, int v)
    {
        const auto& pair = rotationPairs[(size_t) (isKnobControl (id) ? id - 65 : 8)];
        return pair[isRelativeEncoderController (v) ? 0 : 1];
    }

    // Controls that rotate in usrdef-mcp: the knobs, and the jog wheel on page 0.
    bool isEncoder (int id)
    {
        return isKnobControl (id) || ((id == 73 || id == 74) && jogPage == 0);
    }
}

//==============================================================================
ContentComponent::ContentComponent()
    : tooltipWindow (std::make_unique<juce::TooltipWindow> (nullptr, 0))
{
    mouseX = mouseY = 0.0f;
    logoHover = false;
    switchHover = false;
    // The jog page and the view may have been kept from the last run.
    jogDirection = 0;

   #if LAYRA_HAVE_ASSETS
    // The pictures are decoded when first drawn, at the screen's scale.
    using namespace LayraAssets;
   #if ! LAYRA_HAVE_2X_ASSETS
    const char* background_mplus_2x_png = nullptr, * background_xplus_2x_png = nullptr;
    const char* switch_mplus_2x_png = nullptr, * switch_xplus_2x_png = nullptr;
    const int background_mplus_2x_pngSize = 0, background_xplus_2x_pngSize = 0, switch_mplus_2x_pngSize = 0, switch_xplus_2x_pngSize = 0;
   #endif
    mainBackground = PanelPicture (1000, 600, background_mplus_png, background_mplus_pngSize, background_mplus_2x_png, background_mplus_2x_pngSize);
    extenderBackground = PanelPicture (1000, 600, background_xplus_png, background_xplus_pngSize, background_xplus_2x_png, background_xplus_2x_pngSize);
    mainSwitch = PanelPicture (430, 40, switch_mplus_png, switch_mplus_pngSize, switch_mplus_2x_png, switch_mplus_2x_pngSize);
    extenderSwitch = PanelPicture (430, 40, switch_xplus_png, switch_xplus_pngSize, switch_xplus_2x_png, switch_xplus_2x_pngSize);
    // The logo is drawn at half its size: it is its own 2x picture.
    logo = PanelPicture (78, 25, nullptr, 0, logo_png, logo_pngSize);
   #endif
    tooltipWindow->setMillisecondsBeforeTipAppears (0);
    setLookAndFeel (&lookAndFeel);

    addAndMakeVisible (mixerSection);
    addAndMakeVisible (controlSection);

    for (auto* label : { &protocolLabel, &modeLabel, &messageLabel, &typeLabel, &channelLabel, &rotationLabel })
    {
        label->setJustificationType (juce::Justification::centred);
        label->setColour (juce::Label::textColourId, juce::Colours::black);
    }

    const auto mode = storeMode();

    auto addField = [this] (juce::Label& label, const juce::String& text, juce::ComboBox& box)
    {
        label.setText (text, juce::dontSendNotification);
        addAndMakeVisible (label);
        addAndMakeVisible (box);
        box.addListener (this);
    };

    addField (protocolLabel, "Control Protocol", protocolSelector);
    addField (modeLabel, "Control Mode", modeSelector);
    addField (messageLabel, (mode == modeMackie || mode == modeUsrdefMcp) ? "Message" : "Function", messageField);
    addField (channelLabel, isMcpMode (mode) ? "Channel" : "Value2", channelField);
    addField (typeLabel, isMcpMode (mode) ? "Msg Type" : "Value1", typeField);
    addField (rotationLabel, "Rotation Pattern", rotationField);
    rotationLabel.setVisible (false);
    rotationField.setVisible (false);

    for (auto* field : { &messageField, &channelField, &typeField, &rotationField })
    {
        field->setWantsKeyboardFocus (false);
        field->setEnabled (false); // nothing to edit until a control is selected
    }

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

    juce::Desktop::getInstance().addFocusChangeListener (this);

    // Tab goes through the selectors and the command buttons, in reading order.
    setFocusContainerType (FocusContainerType::keyboardFocusContainer);
    int order = 1;
    for (auto* c : focus_order())
    {
        c->setWantsKeyboardFocus (true);
        c->setExplicitFocusOrder (order++);
    }

    saveButton.setTooltip ("Save the map of the current mode to a .layra file");
    loadButton.setTooltip ("Load a .layra file into the map of its mode");
    sendButton.setTooltip ("Write the whole map into the connected unit");
    connectButton.setTooltip ("Choose the unit's MIDI port");
    firmwareButton.setTooltip ("Upgrade the firmware of a unit");
    typeField.setTooltip ("The kind of message the selected control sends");
    channelField.setTooltip (channelTip);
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

    if (auto* s = store())
        s->setProtocol (s->getProtocol());

    stabilize_controls();

    // The panel's keys (X, M, R, F1) work before any control has been clicked.
    setWantsKeyboardFocus (true);
    controlSection.setVisible (! extenderView);
    setSize (extenderView ? 786 : 1000, 576);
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
    paintBackdrop (g, extenderView);

    (extenderView ? extenderBackground : mainBackground).draw (g, 0.0f, 0.0f);
    logo.draw (g, (float) getLogoArea().getX(), (float) getLogoArea().getY());
    (extenderView ? extenderSwitch : mainSwitch).draw (g, (float) getSwitchArea().getX(), (float) getSwitchArea().getY());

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

    if (! extenderView)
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
        set_view (! extenderView);
        repaint();
    }
    else if (getLogoArea().contains (position))
    {
        logoHover = false;
        repaint();
        show_about();
    }
}

bool ContentComponent::keyPressed (const juce::KeyPress& key)
{
    const auto code = key.getKeyCode();

    if (code == 'X' || code == 'x')
    {
        set_view (true);
        repaint();
    }
    else if (code == 'M' || code == 'm')
    {
        set_view (false);
        repaint();
    }
    else if ((code == 'Z' || code == 'z') && key.getModifiers().isCommandDown())
    {
        if (key.getModifiers().isShiftDown())
            redo_edit();
        else
            undo_edit();

        return true;
    }
    else if ((code == 'Y' || code == 'y') && key.getModifiers().isCommandDown())
    {
        redo_edit();
        return true;
    }
    else if ((code == 'P' || code == 'p') && key.getModifiers().isCommandDown())
    {
        print_sheet();
        return true;
    }
    else if (code == juce::KeyPress::leftKey || code == juce::KeyPress::rightKey
             || code == juce::KeyPress::upKey || code == juce::KeyPress::downKey)
    {
        return move_selection (code == juce::KeyPress::leftKey ? -1 : code == juce::KeyPress::rightKey ? 1 : 0,
                               code == juce::KeyPress::upKey ? -1 : code == juce::KeyPress::downKey ? 1 : 0);
    }
    else if (code == juce::KeyPress::tabKey && hasKeyboardFocus (false))
    {
        // From the picture, Tab enters the selectors and command buttons (Shift+Tab from
        // their end).
        const auto stops = createKeyboardFocusTraverser()->getAllComponents (this);

        if (! stops.empty())
        {
            (key.getModifiers().isShiftDown() ? stops.back() : stops.front())->grabKeyboardFocus();
            return true;
        }
    }
    else if (code == 'L' || code == 'l')
    {
        set_learn (! learnOn);
    }
    else if (code == 'R' || code == 'r')
    {
        if (auto* s = store())
        {
            const auto before = before_edit();
            ControlMap::applyDefaults (s->getCurrentMap());
            after_edit (before);
        }

        stabilize_controls();
    }
    else if (code == juce::KeyPress::F1Key)
    {
        show_about();
    }

    return juce::Component::keyPressed (key);
}

void ContentComponent::set_view (bool extender)
{
    extenderView = extender;
    controlSection.setVisible (! extender);

    // A selected control the new view does not show is no longer edited.
    if (auto* selected = find_selected_control(); selected != nullptr && ! selected->getParentComponent()->isVisible())
        clear_selection();

    if (auto* s = store())
        s->setDeviceModel (extender ? 161 : 156);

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
    const int n = button.getId();
    deselect_all_controls();

    MappableButton* selected = &button;

    if (n == 75 || n == 76)
    {
        const int p = n - 74;
        jogPage = (p == jogPage) ? 0 : p;
        show_page_key();
        retarget_jog_pair();
        selected = jogDirection == 0 ? controlSection.jogLeft : controlSection.jogRight;
    }
    else if (n == 73 || n == 74 || (n >= 86 && n <= 89))
    {
        jogDirection = (n == 73 || n == 86 || n == 88) ? 0 : 1;
        retarget_jog_pair();
        show_page_key();
        selected = jogDirection == 0 ? controlSection.jogLeft : controlSection.jogRight;
    }
    else
    {
        button.setToggleState (true, juce::dontSendNotification);
        // The panel takes the keys (arrows, X, M, R, L): the controls are no Tab stops.
        grabKeyboardFocus();
    }

    fill_fields (*selected);
}

void ContentComponent::show_page_key()
{
    if (jogPage == 1)
        controlSection.layerKey1->setToggleState (true, juce::dontSendNotification);
    else if (jogPage == 2)
        controlSection.layerKey2->setToggleState (true, juce::dontSendNotification);
}

void ContentComponent::retarget_jog_pair()
{
    auto& left = *controlSection.jogLeft;
    auto& right = *controlSection.jogRight;

    if (isUserMode (storeMode()))
    {
        for (int direction = 0; direction < 2; ++direction)
        {
            auto& jog = direction == 0 ? left : right;
            const int id = jogControlId (jogPage, direction);
            jog.setKind (controlKind (id));
            jog.bindControl (currentMapControl (id));
        }
    }

    // Looking at a page writes nothing: the buttons only show the page's functions.
    left.showValue (jogValue (jogPage, 0));
    right.showValue (jogValue (jogPage, 1));

    auto& current = jogDirection == 0 ? left : right;
    auto& other = jogDirection == 0 ? right : left;
    current.setToggleState (true, juce::dontSendNotification);
    grabKeyboardFocus();
    other.updateCaption();
}

void ContentComponent::stabilize_controls()
{
    const auto m = storeMode();

    protocolSelector.setEnabled (isUserMode (m));
    typeLabel.setText (isMcpMode (m) ? "Msg Type" : "Value1", juce::dontSendNotification);
    channelLabel.setText (isMcpMode (m) ? "Channel" : "Value2", juce::dontSendNotification);
    messageLabel.setText ((m == modeLogic || m == modeProTools || m == modeUsrdefHui) ? "Function" : "Message",
                          juce::dontSendNotification);

    if (auto* s = store())
        protocolSelector.setSelectedId (s->getProtocol() + 1, juce::dontSendNotification);

    mixerSection.bindToCurrentMap();
    controlSection.bindToCurrentMap();

    // In the user-defined modes the jog buttons edit the controls of the page shown (a
    // rebinding to 73/74 on page 1 would let an edit of page 1 land in the jog wheel's
    // own record).
    if (isUserMode (m))
    {
        for (int direction = 0; direction < 2; ++direction)
        {
            auto& jog = direction == 0 ? *controlSection.jogLeft : *controlSection.jogRight;
            const int id = jogControlId (jogPage, direction);
            jog.setKind (controlKind (id));
            jog.bindControl (currentMapControl (id));
            jog.setId (id);
            jog.showValue (jogValue (jogPage, direction));
        }
    }

    if (auto* selected = find_selected_control())
        fill_fields (*selected);
}

//==============================================================================
// The unit's input calls from the MIDI thread; the editor answers on the message thread.
struct ContentComponent::LearnInput final : public juce::MidiInputCallback
{
    explicit LearnInput (ContentComponent& c) : owner (&c) {}

    void handleIncomingMidiMessage (juce::MidiInput*, const juce::MidiMessage& message) override
    {
        if (message.isSysEx() || message.getRawDataSize() > 3 || message.isActiveSense() || message.isMidiClock())
            return;

        juce::MessageManager::callAsync ([target = owner, message]
        {
            if (auto* c = target.getComponent())
                c->on_learn_message (message);
        });
    }

    juce::Component::SafePointer<ContentComponent> owner;
};

void ContentComponent::show_state_note (const juce::String& text)
{
    // Stays until it is taken back or another message replaces it.
    if (text.isEmpty() && learnNote.getText() != stateNote)
        return;

    stateNote = text;
    learnNoteTimer.stopTimer();
    learnNote.setText (text, juce::dontSendNotification);
    learnNote.setTooltip (text);
}

void ContentComponent::update_marks()
{
    auto* keeper = StateKeeper::getActive();
    auto* s = store();

    if (keeper == nullptr || s == nullptr)
        return;

    const auto port = s->getOutputDeviceName();
    const auto stamp = keeper->getChangeStamp() ^ (juce::uint64) port.hashCode64();

    if (! marksKnown || stamp != marksStamp)
        windowTitle = keeper->titleFor (juce::String (ProductInfo::applicationName) + " V" + ProductInfo::versionNumber);

    if (auto* window = findParentComponentOfClass<juce::DocumentWindow>(); window != nullptr && window->getName() != windowTitle)
        window->setName (windowTitle);

    if (marksKnown && stamp == marksStamp)
        return;

    marksKnown = true;
    marksStamp = stamp;

    const auto bytes = MappingTransfer::build (s->getCurrentMap(), s->getMode(), extenderView ? 161 : 156).toBytes();
    const bool marked = keeper->needsSend (port, bytes);

    if (marked != sendMarked)
    {
        sendMarked = marked;
        sendButton.setTooltip (marked ? "Write the whole map into the connected unit (it has not got the map shown)"
                                      : "Write the whole map into the connected unit (it has the map shown)");
        repaint (sendButton.getBounds().expanded (6));
    }
}

void ContentComponent::show_learn_note (const juce::String& text)
{
    learnNote.setText (text, juce::dontSendNotification);
    learnNoteTimer.onTime = [this] { learnNote.setText ({}, juce::dontSendNotification); };
    learnNoteTimer.startTimer (2000);
}

void ContentComponent::set_learn (bool on)
{
    learnPort = nullptr;
    learnOn = false;

    if (on)
    {
        auto* s = store();
        const auto name = s != nullptr ? s->getOutputDeviceName() : juce::String();

        if (name.isEmpty())
        {
            show_learn_note ("Learn needs a unit: choose its port with Connect first.");
        }
        else
        {
            if (learnInput == nullptr)
                learnInput = std::make_unique<LearnInput> (*this);

            learnPort = MidiPorts::get().openInput (name, learnInput.get());

            if (learnPort == nullptr)
            {
                show_learn_note ("Learn: the unit's input \"" + name + "\" cannot be opened.");
            }
            else
            {
                learnPort->start();
                learnOn = true;
                learnIndex.watch (s->getModes());
                show_learn_note ("Learn: touch a control on the unit.");
            }
        }
    }
    else
    {
        learnNote.setText ({}, juce::dontSendNotification);
    }

    learnButton.setToggleState (learnOn, juce::dontSendNotification);
}

void ContentComponent::on_learn_message (const juce::MidiMessage& message)
{
    auto* s = store();

    if (! learnOn || s == nullptr)
        return;

    // Built from the map as it is now: the maps, the mode, the view or the jog page may
    // have changed since the last message.
    if (learnIndex.dirty || learnIndex.mode != s->getMode() || learnIndex.extender != extenderView || learnIndex.page != jogPage)
    {
        learnMessages.build (s->getCurrentMap(), s->getMode(), extenderView ? 161 : 156, extenderView);
        learnIndex.dirty = false;
        learnIndex.mode = s->getMode();
        learnIndex.extender = extenderView;
        learnIndex.page = jogPage;
    }

    const auto* d = message.getRawData();
    const int size = message.getRawDataSize();

    if (size < 1)
        return;

    const auto ids = learnMessages.matchAll (d[0], size > 1 ? d[1] : 0, size > 2 ? d[2] : 0);

    if (ids.empty())
    {
        // A HUI zone comes before its port: nothing to say yet.
        if (learnMessages.isHui() && size >= 2 && (d[0] & 0xF0) == 0xB0 && d[1] == 0x0F)
            return;

        show_learn_note ("Not mapped: " + learnMessages.describeLast());
        return;
    }

    const int id = ids.front();
    bool selected = false;

    if (id == 73 || id == 74 || (id >= 86 && id <= 89))
    {
        // A jog direction of another page: the page is shown first, as its page key does.
        if (! extenderView)
        {
            const int page = id <= 74 ? 0 : (id <= 87 ? 1 : 2);
            deselect_all_controls();
            jogPage = page;
            jogDirection = (id == 73 || id == 86 || id == 88) ? 0 : 1;
            show_page_key();
            retarget_jog_pair();
            fill_fields (jogDirection == 0 ? *controlSection.jogLeft : *controlSection.jogRight);
            selected = true;
        }
    }
    else if (auto* b = shown_control (id))
    {
        select_control (*b);
        selected = true;
    }

    if (! selected)
        show_learn_note (learnMessages.describeLast() + ": " + controlPlaceName (id) + " (not in this view)");
    else if (ids.size() > 1)
        show_learn_note (learnMessages.describeLast() + ": another control sends the same message ("
                         + controlPlaceName (ids[1]) + ")");
}

MappableButton* ContentComponent::shown_control (int id) const
{
    if (auto* b = mixerSection.getButtonForId (id); b != nullptr && b->isVisible() && mixerSection.isVisible())
        return b;

    if (auto* b = controlSection.getButtonForId (id); b != nullptr && b->isVisible() && controlSection.isVisible())
        return b;

    return nullptr;
}

std::array<juce::Component*, 8> ContentComponent::focus_order()
{
    return { { &protocolSelector, &modeSelector, &firmwareButton, &learnButton, &connectButton, &sendButton, &loadButton, &saveButton } };
}

//==============================================================================
void ContentComponent::paintOverChildren (juce::Graphics& g)
{
    // The unit has not got the map on screen: a dot at the corner of "Send Data".
    if (sendMarked && sendButton.isShowing())
    {
        const auto b = sendButton.getBounds().toFloat();
        g.setColour (juce::Colour (0xffe07020));
        g.fillEllipse (b.getRight() - 9.0f, b.getY() - 3.0f, 10.0f, 10.0f);
        g.setColour (juce::Colours::white);
        g.drawEllipse (b.getRight() - 9.0f, b.getY() - 3.0f, 10.0f, 10.0f, 1.5f);
    }

    // The keyboard focus shows as a ring around the selector or command button that has it.
    for (auto* c : focus_order())
    {
        if (c->hasKeyboardFocus (true) && c->isShowing())
        {
            g.setColour (juce::Colour (0xff2f7fd8));
            g.drawRoundedRectangle (c->getBounds().toFloat().expanded (2.5f), 4.0f, 2.0f);
        }
    }
}

void ContentComponent::globalFocusChanged (juce::Component*)
{
    // The ring follows the focus from one child to the next.
    repaint();
}

bool ContentComponent::move_selection (int dx, int dy)
{
    auto* current = find_selected_control();

    if (current == nullptr)
        return false;

    const auto centreOf = [this] (juce::Component& c) { return getLocalArea (c.getParentComponent(), c.getBounds()).getCentre(); };
    const auto from = centreOf (*current);
    MappableButton* best = nullptr;

    // Along a row the next control of the same kind comes first (mute to mute, knob to
    // knob); then any control ahead.
    for (const bool sameKindOnly : { dx != 0, false })
    {
        int bestScore = std::numeric_limits<int>::max();

        for (auto* section : { static_cast<juce::Component*> (&mixerSection), static_cast<juce::Component*> (&controlSection) })
        {
            if (! section->isVisible())
                continue;

            for (auto* child : section->getChildren())
            {
                auto* b = dynamic_cast<MappableButton*> (child);
                bool clicks = false, childClicks = false;

                if (b != nullptr)
                    b->getInterceptsMouseClicks (clicks, childClicks);

                if (b == nullptr || b == current || ! b->isVisible() || ! clicks
                    || (sameKindOnly && b->getKind() != current->getKind()))
                    continue;

                const auto to = centreOf (*b);
                const int along = dx != 0 ? (to.x - from.x) * dx : (to.y - from.y) * dy;
                const int across = std::abs (dx != 0 ? to.y - from.y : to.x - from.x);

                // Ahead in that direction and near the row (or column) it leaves from, the
                // nearest; across the row counts three times as much as along it.
                if (along <= 4 || across > juce::jmax (40, along * 2))
                    continue;

                const int score = along + 3 * across;

                if (score < bestScore)
                {
                    bestScore = score;
                    best = b;
                }
            }
        }

        if (best != nullptr)
            break;
    }

    if (best == nullptr)
        return false;

    select_control (*best);
    return true;
}

EditHistory::Before ContentComponent::before_edit() const
{
    auto* s = store();

    if (s == nullptr)
        return {};

    const auto* selected = find_selected_control();
    return EditHistory::capture (s->getModes(), selected != nullptr ? selected->getId() : -1);
}

void ContentComponent::after_edit (const EditHistory::Before& before)
{
    if (auto* s = store())
        history.commit (s->getMode(), before);
}

bool ContentComponent::undo_edit() { return step_history (false); }
bool ContentComponent::redo_edit() { return step_history (true); }

bool ContentComponent::step_history (bool redo)
{
    auto* s = store();

    if (s == nullptr)
        return false;

    const auto mode = s->getMode();
    int selectedId = -1;

    if (! (redo ? history.redo (mode, &selectedId) : history.undo (mode, &selectedId)))
        return false;

    // The mode stays; the store finds its map again (a whole map may have been put back).
    s->setMode (mode);
    stabilize_controls();

    // The control the step was made on is selected again when this view shows it.
    // (Not the jog page keys: selecting them switches the page.)
    auto* target = selectedId != 75 && selectedId != 76 ? shown_control (selectedId) : nullptr;

    if (target != nullptr)
        select_control (*target);
    else if (auto* selected = find_selected_control())
        fill_fields (*selected);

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
void ContentComponent::fill_fields (MappableButton& control)
{
    fill_field (channelField, control);
    fill_field (typeField, control);
    fill_field (messageField, control);
    fill_field (rotationField, control);
}

void ContentComponent::fill_field (MapComboBox& field, MappableButton& c)
{
    const auto m = storeMode();
    const int n = c.getId();
    const auto k = controlKind (n);
    const int t = slotType (m, n);
    const bool user = isUserMode (m);
    const bool hui = isHuiMode (m);
    // In usrdef-hui the unit always gets the fixed jog record: its fields are shown fixed.
    const bool fixedHuiJog = m == modeUsrdefHui && (n == 73 || n == 74);

    field.clearItemsAndValues (juce::dontSendNotification);
    int selected = -1;
    int itemId = 1;

    auto add = [&field, &itemId] (const juce::String& text, int value) { field.addItemWithValue (text, itemId++, value); };
    auto numbered = [] (int position, const juce::String& name) { return juce::String (position) + ") " + name; };

    if (&field == &typeField)
    {
        if (! hui)
        {
            add (numbered (1, "Note"), nibbleNote);
            add (numbered (2, "CC"), nibbleCC);
            add (numbered (3, "Pitch Bend"), nibblePitch);

            if (n >= 41 && n <= 48)
                add (numbered (4, "null"), 0);

            selected = t == nibbleCC ? 1 : t == nibblePitch ? 2 : 0;
        }
        else
        {
            const int value1 = c.getValue1();

            switch (k)
            {
                case kindButton:
                    for (int i = 0; i < 30; ++i)
                        add (numberedItem ("%2d) 0x%02X", i, i), i);
                    selected = juce::isPositiveAndBelow (value1, 30) ? value1 : 29;
                    break;
                case kindKnob:
                    add (numberedItem ("%2d) 0x%02X", 0, 0x40), 0x40);
                    selected = 0;
                    break;
                case kindJogWheel:
                    add (numberedItem ("%2d) 0x%02X", 0, 0x0D), 0x0D);
                    selected = 0;
                    break;
                default:
                    add (numberedItem ("%2d) 0x%02X", 0, 0x20), 0x20);
                    add (numberedItem ("%2d) 0x%02X", 1, 0x40), 0x40);
                    selected = value1 / 64;
                    break;
            }

            if (m == modeProTools)
                selected = -1;
        }

        field.setEnabled (user && ! fixedHuiJog);
    }
    else if (&field == &channelField)
    {
        field.setTooltip (channelTip);
        bool sentAsNothing = false;

        if (! hui)
        {
            for (int ch = 1; ch <= 16; ++ch)
                add (juce::String (ch), ch);

            selected = slotChannel (m, n) - 1;

            // A key set to note 0 ("nothing") reaches the unit as note 0 on channel 1,
            // whatever channel the map holds: the field shows that and is not edited.
            if (n >= 1 && n <= 64 && c.getValue() == 0)
            {
                sentAsNothing = true;
                selected = 0;
                field.setTooltip ("Note 0 means \"nothing\": the unit always gets it on channel 1");
            }
        }
        else
        {
            const int value2 = c.getValue2();

            switch (k)
            {
                case kindButton:
                    for (int i = 0; i < 8; ++i)
                        add (numberedItem ("%d) 0x%02X", i, 0x40 + i), 0x40 + i);
                    selected = (value2 >= 0x40 && value2 <= 0x47) ? value2 - 0x40 : -1;
                    break;
                case kindKnob:
                    for (int i = 0; i < 8; ++i)
                        add (numberedItem ("%2d) 0x%02X", i, i), i);
                    selected = juce::isPositiveAndBelow (value2, 8) ? value2 : 0;
                    break;
                case kindJogWheel:
                    add (numberedItem ("%2d) 0x%02X", 0, 0x00), 0x00);
                    add (numberedItem ("%2d) 0x%02X", 1, 0x40), 0x40);
                    selected = fixedHuiJog ? n - 73 : (value2 == 64 ? 1 : 0);
                    break;
                default:
                    for (int i = 0; i < 9; ++i)
                        add (numberedItem ("%2d) 0x%02X", i, i), i);
                    selected = juce::isPositiveAndBelow (value2, 9) ? value2 : 0;
                    break;
            }

            if (m == modeProTools)
                selected = -1;
        }

        field.setEnabled (user && ! fixedHuiJog && ! sentAsNothing);
    }
    else if (&field == &messageField)
    {
        const int count = rawValueCount (m, k);

        for (int i = 0; i < count; ++i)
        {
            const auto label = valueLabel (m, k, i, t);

            if (m == modeUsrdefHui)
                add (juce::String (i) + ") " + label, rawValue (m, k, i));
            else if (m == modeProTools)
                add (label, functionValue (m, k, i));
            else
                add (juce::String::formatted ("%-2d", i) + ") " + label, rawValue (m, k, i));
        }

        if (fixedHuiJog)
        {
            selected = n - 73;
        }
        else if (m == modeUsrdefHui)
        {
            selected = huiPairIndexOrDefault (k, c.getValue1(), c.getValue2());
        }
        else if (m == modeProTools)
        {
            selected = -1;

            for (int i = 0; i < count; ++i)
            {
                if (functionValue (m, k, i) == c.getValue())
                {
                    selected = i;
                    break;
                }
            }
        }
        else
        {
            const bool slotDriven = (n >= 73 && n <= 74) || (n >= 77 && n <= 85) || (n >= 86 && n <= 89);
            selected = slotDriven ? slotValue (n) : rawValueIndex (m, k, c.getValue());
        }

        field.setEnabled (user && ! fixedHuiJog);
    }
    else if (&field == &rotationField)
    {
        add (numbered (1, "Incremental"), 64);
        add (numbered (2, "Numerical"), 127);

        const bool shown = m == modeUsrdefMcp && t == nibbleCC && isEncoder (n);
        rotationField.setVisible (shown);
        rotationLabel.setVisible (shown);
        field.setEnabled (shown);
        selected = slotVelocity (m, n) == 64 ? 0 : 1;
    }

    field.setSelectedItemIndex (selected, juce::dontSendNotification);
    c.updateCaption();
}

//==============================================================================
void ContentComponent::comboBoxChanged (juce::ComboBox* box)
{
    auto* s = store();

    if (s == nullptr)
        return;

    if (box == &protocolSelector)
    {
        const int i = protocolSelector.getSelectedItemIndex();
        s->setMode (i == 0 ? modeUsrdefMcp : modeUsrdefHui);
        s->setProtocol (i);
        stabilize_controls();

        if (protocolSelector.wasPickedWithMouse())
            grabKeyboardFocus();
        return;
    }

    if (box == &modeSelector)
    {
        const int i = modeSelector.getSelectedItemIndex();

        if (i < 0)
            return;

        ControlMode mode = i;
        if (i == 3)
            mode = ZantorPlus::getLastUserProtocol() == protocolMcp ? modeUsrdefMcp : modeUsrdefHui;

        s->setMode (mode);
        stabilize_controls();

        // After a pick with the mouse the arrow keys move the selection again.
        if (modeSelector.wasPickedWithMouse())
            grabKeyboardFocus();
        return;
    }

    auto* control = find_selected_control();

    if (control == nullptr)
        return;

    // Each change of a field is one step of the mode's history.
    const auto before = before_edit();

    if (box == &typeField)          on_type_changed (*control);
    else if (box == &channelField)  on_channel_changed (*control);
    else if (box == &messageField)  on_message_changed (*control);
    else if (box == &rotationField) on_rotation_changed (*control);

    after_edit (before);
}

MappableButton* ContentComponent::mirror_partner (const MappableButton& control) const
{
    const int n = control.getId();

    if (n >= 73 && n <= 76 && jogPage == 0)
        return jogDirection == 0 ? controlSection.jogRight : controlSection.jogLeft;

    return nullptr;
}

void ContentComponent::on_type_changed (MappableButton& c)
{
    const auto m = storeMode();
    const auto k = controlKind (c.getId());
    const int i = typeField.getSelectedId() - 1;

    if (i < 0)
        return;

    if (m == modeUsrdefHui)
    {
        int v1 = i;
        if (k == kindKnob)          v1 = 64;
        else if (k == kindJogWheel) v1 = 13;
        else if (k == kindFader || k == kindMasterFader) v1 = i == 0 ? 32 : 64;

        c.setValue1 (m, k, v1);
        c.setValue (huiPairIndex (k, v1, c.getValue2()));
    }
    else
    {
        const int nibble = juce::isPositiveAndBelow (i, 4) ? typeNibbles[i] : 0;
        c.setType (nibble);

        if (auto* partner = mirror_partner (c))
            partner->setType (nibble);
    }

    fill_field (messageField, c);
    fill_field (rotationField, c);
}

void ContentComponent::on_channel_changed (MappableButton& c)
{
    const auto m = storeMode();
    const auto k = controlKind (c.getId());
    const int i = channelField.getSelectedId() - 1;

    if (i < 0)
        return;

    if (m == modeUsrdefHui)
    {
        int v2 = 0x40 + i;
        if (k == kindKnob)          v2 = i;
        else if (k == kindJogWheel) v2 = i == 0 ? 0 : 64;
        else if (k == kindFader || k == kindMasterFader) v2 = i % 9;

        c.setValue2 (m, k, v2);
        c.setValue (huiPairIndex (k, c.getValue1(), v2));
    }
    else
    {
        c.setChannel (i + 1);

        if (auto* partner = mirror_partner (c))
            partner->setChannel (i + 1);
    }

    fill_field (messageField, c);
}

void ContentComponent::on_message_changed (MappableButton& c)
{
    const auto m = storeMode();
    const int n = c.getId();
    const auto k = controlKind (n);
    const int t = slotType (m, n);

    if (messageField.getSelectedItemIndex() < 0)
        return;

    const int v = messageField.getSelectedValue();
    c.setValue (v);

    if (m == modeUsrdefHui)
    {
        int size = 0;
        auto* pairs = huiPairTable (k, size);

        if (pairs != nullptr && juce::isPositiveAndBelow (v, size))
        {
            const int zone = pairs[v][0];
            const int port = pairs[v][1];
            c.setValue1 (m, k, zone);
            c.setValue2 (m, k, port);
            c.setValue (huiPairIndex (k, zone, port));
        }

        fill_field (typeField, c);
        fill_field (channelField, c);
        return;
    }

    int r = 127;

    if (m == modeUsrdefMcp && t == nibbleCC && isEncoder (n))
        r = rotationByte (n, v);

    c.setVelocity (r);

    if (auto* partner = mirror_partner (c))
    {
        partner->setValue (v);
        partner->setVelocity (r);
    }

    fill_field (rotationField, c);
    fill_field (channelField, c); // a key set to or from note 0 changes what its channel says
}

void ContentComponent::on_rotation_changed (MappableButton& c)
{
    const int r = rotationField.getSelectedId() == 1 ? 64 : 127;

    if (storeMode() == modeUsrdefMcp)
    {
        c.setVelocity (r);

        if (auto* partner = mirror_partner (c))
            partner->setVelocity (r);
    }
}
