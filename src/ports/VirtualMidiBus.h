#pragma once

// In-process MIDI ports. A simulated device registers the ports it offers; what the
// program sends to one of them reaches the device at once, and what the device sends
// reaches the program's open inputs on a delivery thread of its own, as a real MIDI
// input would.

#include "MidiPorts.h"

class VirtualMidiDevice
{
public:
    virtual ~VirtualMidiDevice() = default;

    // A message the program sent to one of this device's ports (on the sending thread).
    virtual void receive (const juce::String& portName, const juce::MidiMessage& message) = 0;
};

class VirtualMidiBus final : public MidiPorts
{
public:
    VirtualMidiBus();
    ~VirtualMidiBus() override;

    // Ports the program writes to, and the device that receives what is written.
    void addOutputPort (const juce::String& name, VirtualMidiDevice* receiver);
    void removeOutputPort (const juce::String& name);

    // Ports the program reads from.
    void addInputPort (const juce::String& name);
    void removeInputPort (const juce::String& name);

    // Device side: delivers a message to every started program input of that port.
    void sendToProgram (const juce::String& inputPortName, const juce::MidiMessage& message);

    // Returns once every message queued so far has been delivered.
    void waitUntilDelivered();

    // How many program handles are open on a port right now, and how many were ever opened.
    int getOpenOutputCount (const juce::String& name) const;
    int getOpenInputCount (const juce::String& name) const;
    int getTimesOutputOpened (const juce::String& name) const;

    juce::StringArray getOutputNames() override;
    juce::StringArray getInputNames() override;
    std::unique_ptr<MidiOutputPort> openOutput (const juce::String& name) override;
    std::unique_ptr<MidiInputPort> openInput (const juce::String& name, juce::MidiInputCallback* callback) override;

    struct State;

private:
    std::shared_ptr<State> state;

    JUCE_DECLARE_NON_COPYABLE (VirtualMidiBus)
};
