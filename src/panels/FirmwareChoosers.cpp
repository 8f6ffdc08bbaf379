#include "FirmwareChoosers.h"
#include "firmware/FirmwareServer.h"

#include "link/MidiPorts.h"

namespace orvex
{
    juce::StringArray getMidiDeviceNames (bool outputs)
    {
        auto& ports = MidiPorts::get();
        juce::StringArray names;

        for (auto& name : outputs ? ports.getOutputNames() : ports.getInputNames())
            if (name.trim().isNotEmpty() && ! names.contains (name) && isUpgradePortName (name, false))
                names.add (name);

        return names;
    }

    bool isUpgradePortName (const juce::String& name, bool strict)
    {
        return ! strict || name.contains ("Orvex firmware upgrade");
    }

    void layOutChooser (juce::Component& chooser, juce::ComboBox& list, juce::Button& ok, juce::Button& cancel)
    {
        const auto w = chooser.getWidth();
        const auto h = chooser.getHeight();
        list.setBounds (8, h / 2 - 24, w - 16, 24);

        auto strip = chooser.getLocalBounds().removeFromBottom (30);
        strip = strip.withSize (strip.getWidth() - 10, strip.getHeight() - 10);
        cancel.setBounds (strip.removeFromRight (100));
        ok.setBounds (strip.removeFromRight (100));
    }

    //==============================================================================
    DeviceSelectComponent::DeviceSelectComponent()
        : cancelButton ("Cancel"), okButton ("OK")
    {
        setName ("DeviceSelectComponent");
        cancelButton.setButtonText ("Cancel");
        okButton.setButtonText ("OK");
        addAndMakeVisible (cancelButton);
        addAndMakeVisible (okButton);
        addAndMakeVisible (portList);

        portList.addItemList (getMidiDeviceNames (false), 1);
        portList.setSelectedItemIndex (0, juce::dontSendNotification);
        selectedName = portList.getText();

        cancelButton.addListener (this);
        okButton.addListener (this);
        portList.addListener (this);
        setSize (300, 200);
    }

    DeviceSelectComponent::~DeviceSelectComponent() = default;

    void DeviceSelectComponent::resized()
    {
        layOutChooser (*this, portList, okButton, cancelButton);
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
            {
                juce::Thread::sleep (300);
                dialog->closeButtonPressed();
            }
        }
        else if (button == &okButton)
        {
            if (isUpgradePortName (portList.getText(), false) && dialog != nullptr)
                dialog->exitModalState (1);
        }
    }

    //==============================================================================
    FirmwareSelectComponent::FirmwareSelectComponent (juce::ValueTree c)
        : cancelButton ("Cancel"), okButton ("OK"), catalogue (std::move (c))
    {
        setName ("DeviceSelectComponent");
        addAndMakeVisible (cancelButton);
        addAndMakeVisible (okButton);
        addAndMakeVisible (versionList);

        for (int i = 0; i < catalogue.getNumChildren(); ++i)
        {
            auto entry = catalogue.getChild (i);
            versionList.addItem (entry.getProperty ("name").toString() + " v" + entry.getProperty ("version").toString(), i + 1);
        }

        versionList.setSelectedItemIndex (0, juce::sendNotificationAsync);

        cancelButton.addListener (this);
        okButton.addListener (this);
        setSize (300, 200);
    }

    FirmwareSelectComponent::~FirmwareSelectComponent() = default;

    juce::URL FirmwareSelectComponent::getSelectedFirmwareUrl() const
    {
        const int index = versionList.getSelectedItemIndex();

        if (! juce::isPositiveAndBelow (index, catalogue.getNumChildren()))
            return {};

        return getFirmwareFileUrl (catalogue.getChild (index).getProperty ("fw").toString());
    }

    void FirmwareSelectComponent::resized()
    {
        layOutChooser (*this, versionList, okButton, cancelButton);
    }

    void FirmwareSelectComponent::buttonClicked (juce::Button* button)
    {
        auto* dialog = findParentComponentOfClass<juce::DialogWindow>();

        if (dialog == nullptr)
            return;

        if (button == &cancelButton)
            dialog->closeButtonPressed();
        else if (button == &okButton)
            dialog->exitModalState (1);
    }
}
