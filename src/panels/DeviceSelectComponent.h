#pragma once

// The editor's port chooser: lists the MIDI output ports whose names identify the
// maker's units; the launcher reads the chosen name after the dialog closes.

#include <juce_gui_basics/juce_gui_basics.h>

bool isUnitPortName (const juce::String& name);

class DeviceSelectComponent : public juce::Component,
                              public juce::Button::Listener,
                              public juce::ComboBox::Listener
{
public:
    DeviceSelectComponent();
    ~DeviceSelectComponent() override;

    juce::String getSelectedDeviceName() const { return selectedName; }

    void resized() override;
    void buttonClicked (juce::Button*) override;
    void comboBoxChanged (juce::ComboBox*) override;

    juce::ComboBox portList;
    juce::TextButton cancelButton { "Cancel" };
    juce::TextButton connectButton { "Connect" };
    juce::Label emptyNote;   // shown when no unit port was found

    static constexpr const char* noUnitText =
        "No Zantor port was found. Connect the unit by USB and open this dialog again. "
        "To try the editor without a unit, start it with LAYRA_VIRTUAL_UNIT set to a folder.";

private:
    juce::String selectedName;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DeviceSelectComponent)
};

// The unit ports among the MIDI outputs: no duplicates or blank names, in port order.
juce::StringArray getUnitPortNames();
