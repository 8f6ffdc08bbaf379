#pragma once

// All MIDI port access of the program goes through this seam: the names of the output
// and input ports, opening a port by name, sending short and System Exclusive messages,
// and receiving messages on a callback thread. The default talks to the operating
// system's ports through the toolkit; tests and the virtual unit use in-process ports.

#include <juce_audio_devices/juce_audio_devices.h>

#include <memory>

class MidiOutputPort
{
public:
    virtual ~MidiOutputPort() = default;

    virtual juce::String getName() const = 0;
    virtual void sendMessageNow (const juce::MidiMessage& message) = 0;
    virtual void sendBlockOfMessagesNow (const juce::MidiBuffer& buffer) = 0;
};

class MidiInputPort
{
public:
    virtual ~MidiInputPort() = default; // stops the port: no callback after this returns

    virtual juce::String getName() const = 0;
    virtual void start() = 0;
    virtual void stop() = 0;
};

class MidiPorts
{
public:
    virtual ~MidiPorts() = default;

    virtual juce::StringArray getOutputNames() = 0;
    virtual juce::StringArray getInputNames() = 0;

    // The first port of that exact name; null when there is none or it does not open.
    virtual std::unique_ptr<MidiOutputPort> openOutput (const juce::String& name) = 0;

    // Messages arrive on another thread; the callback's source argument may be null.
    virtual std::unique_ptr<MidiInputPort> openInput (const juce::String& name, juce::MidiInputCallback* callback) = 0;

    // The ports in use: the system's, unless replaced.
    static MidiPorts& get();
    static void set (std::unique_ptr<MidiPorts> replacement);
};

// The operating system's ports, through the toolkit.
class SystemMidiPorts final : public MidiPorts
{
public:
    juce::StringArray getOutputNames() override;
    juce::StringArray getInputNames() override;
    std::unique_ptr<MidiOutputPort> openOutput (const juce::String& name) override;
    std::unique_ptr<MidiInputPort> openInput (const juce::String& name, juce::MidiInputCallback* callback) override;
};

// Two sets of ports shown as one list: the first's ports, then the second's.
class CombinedMidiPorts final : public MidiPorts
{
public:
    CombinedMidiPorts (std::unique_ptr<MidiPorts> first, std::shared_ptr<MidiPorts> second);

    juce::StringArray getOutputNames() override;
    juce::StringArray getInputNames() override;
    std::unique_ptr<MidiOutputPort> openOutput (const juce::String& name) override;
    std::unique_ptr<MidiInputPort> openInput (const juce::String& name, juce::MidiInputCallback* callback) override;

private:
    std::unique_ptr<MidiPorts> first;
    std::shared_ptr<MidiPorts> second;
};

