#pragma once

// The wizard's version chooser: which firmware of the server's catalogue to install. (Its
// port chooser is the program's DeviceSelectComponent.)

#include <juce_gui_basics/juce_gui_basics.h>

namespace orvex
{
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
}
