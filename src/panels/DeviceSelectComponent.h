#pragma once

// The port chooser: a list of MIDI port names, Cancel and a confirming button. The editor's
// Connect uses it for the unit's output port ("Connect"), the firmware wizard for the port
// of its unit ("OK"); the caller reads the chosen name after the dialog closes.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

bool isUnitPortName (const juce::String& name);

// The unit ports among the MIDI outputs: no duplicates or blank names, in port order.
juce::StringArray getUnitPortNames();

// The layout the choosers of the firmware wizard share: the list across the middle, the
// confirming button and Cancel at the right of the bottom edge.
void layOutChooser (juce::Component& chooser, juce::ComboBox& list, juce::Button& ok, juce::Button& cancel);

class DeviceSelectComponent : public juce::Component,
                              public juce::Button::Listener,
                              public juce::ComboBox::Listener
{
public:
    // What differs between the editor's chooser and the wizard's.
    struct Setup
    {
        juce::StringArray names;
        juce::String confirmText;
        std::function<bool (const juce::String&)> accepts;   // what the confirming button takes
        juce::String emptyText;                              // shown (and confirming disabled) when the list is empty
        bool buttonsAtRight = false;                         // the wizard's layout
        int cancelPauseMs = 0;                               // a blocking pause before Cancel closes
    };

    static Setup editorPorts();
    static Setup upgraderPorts();

    DeviceSelectComponent();   // the editor's
    explicit DeviceSelectComponent (Setup setup);
    ~DeviceSelectComponent() override;

    juce::String getSelectedDeviceName() const { return selectedName; }

    // Called with the port the moment the confirming button takes it, before the chooser
    // starts to close: whatever the toolkit dispatches while the chooser goes (a click on
    // the editor made right after, or waiting with it on a busy machine) finds it taken.
    std::function<void (const juce::String& port)> onConfirm;

    void resized() override;
    void buttonClicked (juce::Button*) override;
    void comboBoxChanged (juce::ComboBox*) override;

    juce::ComboBox portList;
    juce::TextButton cancelButton { "Cancel" };
    juce::TextButton connectButton;   // the confirming button: "Connect" or "OK"
    juce::Label emptyNote;            // shown when no unit port was found

    static constexpr const char* noUnitText =
        "No Zantor port was found. Connect the unit by USB and open this dialog again. "
        "To try the editor without a unit, start it with LAYRA_VIRTUAL_UNIT set to a folder.";

private:
    // The confirming button: takes the port shown and closes the chooser, or, when there is
    // no port it accepts, does nothing (the chooser stays open).
    void confirm();

    Setup setup;
    juce::String selectedName;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DeviceSelectComponent)
};
