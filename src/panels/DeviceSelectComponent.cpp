/*
 * Fills a list of MIDI port names from a Setup, which carries what differs between the two
 * callers: names, button text, acceptance test and layout. The constructor selects the first name,
 * a change in the list updates selectedName, and confirm() tests the shown text before it hands
 * the port to onConfirm and ends the dialog with 1. Cancel goes through the dialog's close button
 * instead. Without a DialogWindow above it, the chooser still reports the port but closes nothing.
 */
#include "DeviceSelectComponent.h"
#include "firmware/UpgradeProtocol.h"
#include "ports/MidiPorts.h"

bool isUnitPortName (const juce::String& name)
{
    // Both tests are case-sensitive: this one is enough alone, the second needs both parts, so
    // "orvex midi 1" passes and "orvex 1" does not.
    if (name.contains ("Zantor"))
        return true;

    return name.contains ("orvex") && name.contains ("midi");
}

juce::StringArray getUnitPortNames()
{
    juce::StringArray names;

    // The trim only rules out blank names; the name is added untrimmed, so it still equals the one
    // the port list gave.
    for (auto& name : MidiPorts::get().getOutputNames())
        if (name.trim().isNotEmpty() && ! names.contains (name) && isUnitPortName (name))
            names.add (name);

    return names;
}

void layOutChooser (juce::Component& chooser, juce::ComboBox& list, juce::Button& ok, juce::Button& cancel)
{
    const auto w = chooser.getWidth();
    const auto h = chooser.getHeight();
    list.setBounds (8, h / 2 - 24, w - 16, 24);

    auto strip = chooser.getLocalBounds().removeFromBottom (30);
    // withSize keeps the top left corner, so the 10 pixels come off the right and bottom. At 300 x
    // 200 the strip is 290 x 20 at y 170, with Cancel at x 190 to 290 and the confirming button at
    // 90 to 190.
    strip = strip.withSize (strip.getWidth() - 10, strip.getHeight() - 10);
    cancel.setBounds (strip.removeFromRight (100));
    ok.setBounds (strip.removeFromRight (100));
}

//==============================================================================
DeviceSelectComponent::Setup DeviceSelectComponent::editorPorts()
{
    return { getUnitPortNames(), "Connect", isUnitPortName, noUnitText, false, 0 };
}

// The wizard lists every MIDI input (the unit is identified by its name afterwards), takes
// whatever is chosen, even nothing, and pauses before Cancel closes.
DeviceSelectComponent::Setup DeviceSelectComponent::upgraderPorts()
{
    return { orvex::getMidiDeviceNames (false), "OK",
             [] (const juce::String& name) { return orvex::isUpgradePortName (name, false); },
             {}, true, 300 };
}

DeviceSelectComponent::DeviceSelectComponent() : DeviceSelectComponent (editorPorts()) {}

DeviceSelectComponent::DeviceSelectComponent (Setup s) : setup (std::move (s))
{
    setName ("DeviceSelectComponent");
    connectButton.setButtonText (setup.confirmText);

    portList.addItemList (setup.names, 1);
    // With no names nothing gets selected, and selectedName starts out empty.
    portList.setSelectedItemIndex (0, juce::dontSendNotification);
    selectedName = portList.getText();

    addAndMakeVisible (portList);
    addAndMakeVisible (cancelButton);
    addAndMakeVisible (connectButton);

    // An empty list says why, and the confirming button has nothing to do.
    if (portList.getNumItems() == 0 && setup.emptyText.isNotEmpty())
    {
        emptyNote.setText (setup.emptyText, juce::dontSendNotification);
        emptyNote.setJustificationType (juce::Justification::centred);
        emptyNote.setFont (juce::Font (13.0f));
        addAndMakeVisible (emptyNote);
        connectButton.setEnabled (false);
    }

    cancelButton.addListener (this);
    connectButton.addListener (this);
    portList.addListener (this);

    // Comes last because it triggers resized(), which places the children added above.
    setSize (300, 200);
}

DeviceSelectComponent::~DeviceSelectComponent() = default;

void DeviceSelectComponent::resized()
{
    if (setup.buttonsAtRight)
        return layOutChooser (*this, portList, connectButton, cancelButton);

    portList.setBounds (8, getHeight() / 2 - 24, getWidth() - 16, 24);
    emptyNote.setBounds (8, 8, getWidth() - 16, portList.getY() - 12);

    auto strip = getLocalBounds().removeFromBottom (30).translated (10, 0);
    cancelButton.setBounds (strip.removeFromLeft (100));
    connectButton.setBounds (strip.removeFromLeft (100));
}

void DeviceSelectComponent::comboBoxChanged (juce::ComboBox*)
{
    selectedName = portList.getText();
}

void DeviceSelectComponent::buttonClicked (juce::Button* button)
{
    if (button == &connectButton)
        return confirm();

    if (button == &cancelButton)
        if (auto* dialog = findParentComponentOfClass<juce::DialogWindow>())
        {
            // Blocks the calling thread, so the window does not repaint or answer during the
            // pause.
            if (setup.cancelPauseMs > 0)
                juce::Thread::sleep (setup.cancelPauseMs);

            dialog->closeButtonPressed();
        }
}

void DeviceSelectComponent::confirm()
{
    const auto name = portList.getText();

    if (! connectButton.isEnabled() || (setup.accepts != nullptr && ! setup.accepts (name)))
        return;

    // Stored before the callback, so getSelectedDeviceName() already agrees with the port
    // onConfirm receives.
    selectedName = name;

    if (onConfirm != nullptr)
        onConfirm (name);

    if (auto* dialog = findParentComponentOfClass<juce::DialogWindow>())
        dialog->exitModalState (1);
}
