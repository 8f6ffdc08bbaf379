#include "DeviceSelectComponent.h"
#include "link/MidiPorts.h"

bool isUnitPortName (const juce::String& name)
{
    if (name.contains ("Zantor"))
        return true;

    return name.contains ("orvex") && name.contains ("midi");
}

juce::StringArray getUnitPortNames()
{
    juce::StringArray names;

    for (auto& name : MidiPorts::get().getOutputNames())
        if (name.trim().isNotEmpty() && ! names.contains (name) && isUnitPortName (name))
            names.add (name);

    return names;
}

DeviceSelectComponent::DeviceSelectComponent()
{
    setName ("DeviceSelectComponent");

    portList.addItemList (getUnitPortNames(), 1);
    portList.setSelectedItemIndex (0, juce::dontSendNotification);
    selectedName = portList.getText();

    addAndMakeVisible (portList);
    addAndMakeVisible (cancelButton);
    addAndMakeVisible (connectButton);

    // An empty list says why, and Connect has nothing to do.
    if (portList.getNumItems() == 0)
    {
        emptyNote.setText (noUnitText, juce::dontSendNotification);
        emptyNote.setJustificationType (juce::Justification::centred);
        emptyNote.setFont (juce::Font (13.0f));
        addAndMakeVisible (emptyNote);
        connectButton.setEnabled (false);
    }

    cancelButton.addListener (this);
    connectButton.addListener (this);
    portList.addListener (this);

    setSize (300, 200);
}

DeviceSelectComponent::~DeviceSelectComponent() = default;

void DeviceSelectComponent::resized()
{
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
    auto* dialog = findParentComponentOfClass<juce::DialogWindow>();

    if (button == &cancelButton)
    {
        if (dialog != nullptr)
            dialog->closeButtonPressed();
    }
    else if (button == &connectButton)
    {
        if (isUnitPortName (portList.getText()) && dialog != nullptr)
            dialog->exitModalState (1);
    }
}
