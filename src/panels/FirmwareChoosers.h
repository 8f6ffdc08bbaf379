#pragma once

// The wizard's two small choosers: which MIDI port is the unit, and which firmware
// version to install.

#include <juce_gui_basics/juce_gui_basics.h>

namespace orvex
{
    // MIDI output (true) or input (false) port names: no duplicates, no blank names.
    juce::StringArray getMidiDeviceNames (bool outputs);

    // With strict, whether the name is the one a unit in upgrade mode shows.
    bool isUpgradePortName (const juce::String& name, bool strict);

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

    private:
        juce::String selectedName;

    public:
        juce::ComboBox portList;
        juce::TextButton cancelButton, okButton;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DeviceSelectComponent)
    };

    class FirmwareSelectComponent : public juce::Component,
                                    public juce::Button::Listener,
                                    public juce::ComboBox::Listener
    {
    public:
        explicit FirmwareSelectComponent (juce::ValueTree catalogue);
        ~FirmwareSelectComponent() override;

        // The selected entry's file on the server; an empty URL when none is selected.
        juce::URL getSelectedFirmwareUrl() const;

        void resized() override;
        void buttonClicked (juce::Button*) override;
        void comboBoxChanged (juce::ComboBox*) override {}

        juce::ComboBox versionList;
        juce::TextButton cancelButton, okButton;

    private:
        juce::ValueTree catalogue;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FirmwareSelectComponent)
    };

    // The shared layout of both choosers.
    void layOutChooser (juce::Component& chooser, juce::ComboBox& list, juce::Button& ok, juce::Button& cancel);
}
