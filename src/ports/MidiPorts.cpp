/*
 * Gives the program its MIDI ports by name, either the system's or a replacement set at run time.
 * MidiPorts::get() picks the set in use; its open calls turn a name into a device identifier and
 * wrap the toolkit's device in a port object that the caller owns. The combined set holds no ports
 * itself but merges two lists of names and hands each open call to one of its two members.
 */
#include "MidiPorts.h"
#include "Pacing.h"

namespace
{
    // A static inside a function is built on first use, so get() and set() work even when called
    // during the start-up of other statics.
    std::unique_ptr<MidiPorts>& replacedPorts()
    {
        static std::unique_ptr<MidiPorts> ports;
        return ports;
    }

    class SystemOutput final : public MidiOutputPort
    {
    public:
        explicit SystemOutput (std::unique_ptr<juce::MidiOutput> o) : output (std::move (o)) {}

        juce::String getName() const override                          { return output->getName(); }
        void sendMessageNow (const juce::MidiMessage& m) override          { output->sendMessageNow (m); }
        void sendBlockOfMessagesNow (const juce::MidiBuffer& b) override   { output->sendBlockOfMessagesNow (b); }

    private:
        std::unique_ptr<juce::MidiOutput> output;
    };

    class SystemInput final : public MidiInputPort
    {
    public:
        explicit SystemInput (std::unique_ptr<juce::MidiInput> i) : input (std::move (i)) {}
        // Stopping before the member is freed keeps the promise of the base class that no callback
        // follows the destructor.
        ~SystemInput() override { input->stop(); }

        juce::String getName() const override { return input->getName(); }
        void start() override                 { input->start(); }
        void stop() override                  { input->stop(); }

    private:
        std::unique_ptr<juce::MidiInput> input;
    };

    juce::StringArray namesOf (const juce::Array<juce::MidiDeviceInfo>& devices)
    {
        juce::StringArray names;
        for (auto& d : devices)
            names.add (d.name);
        return names;
    }

    // Names need not be unique: with two devices of the same name the first in the list wins. An
    // empty result means that no device has the name.
    juce::String identifierOf (const juce::Array<juce::MidiDeviceInfo>& devices, const juce::String& name)
    {
        for (auto& d : devices)
            if (d.name == name)
                return d.identifier;

        return {};
    }
}

MidiPorts& MidiPorts::get()
{
    static SystemMidiPorts system;

    // Asked on each call, so a replacement takes effect at the next get().
    if (auto& r = replacedPorts())
        return *r;

    return system;
}

void MidiPorts::set (std::unique_ptr<MidiPorts> replacement)
{
    // Destroys the replacement set before, so a reference kept from an earlier get() must not be
    // used after this.
    replacedPorts() = std::move (replacement);
}

//==============================================================================
juce::StringArray SystemMidiPorts::getOutputNames() { return namesOf (juce::MidiOutput::getAvailableDevices()); }
juce::StringArray SystemMidiPorts::getInputNames()  { return namesOf (juce::MidiInput::getAvailableDevices()); }

std::unique_ptr<MidiOutputPort> SystemMidiPorts::openOutput (const juce::String& name)
{
    // The device list is read afresh for each opening, so a device unplugged since its name was
    // listed gives null here.
    const auto identifier = identifierOf (juce::MidiOutput::getAvailableDevices(), name);

    if (identifier.isEmpty())
        return nullptr;

    if (auto output = juce::MidiOutput::openDevice (identifier))
        return std::make_unique<SystemOutput> (std::move (output));

    return nullptr;
}

std::unique_ptr<MidiInputPort> SystemMidiPorts::openInput (const juce::String& name, juce::MidiInputCallback* callback)
{
    const auto identifier = identifierOf (juce::MidiInput::getAvailableDevices(), name);

    if (identifier.isEmpty())
        return nullptr;

    // The input is opened but not yet running; messages reach the callback only after start() is
    // called on the returned port.
    if (auto input = juce::MidiInput::openDevice (identifier, callback))
        return std::make_unique<SystemInput> (std::move (input));

    return nullptr;
}

//==============================================================================
CombinedMidiPorts::CombinedMidiPorts (std::unique_ptr<MidiPorts> f, std::shared_ptr<MidiPorts> s)
    : first (std::move (f)), second (std::move (s))
{
}

juce::StringArray CombinedMidiPorts::getOutputNames()
{
    auto names = first->getOutputNames();
    // Duplicates stay in the list: "A", "B" joined with "B" gives "A", "B", "B", and both entries
    // "B" open the port of the first set.
    names.addArray (second->getOutputNames());
    return names;
}

juce::StringArray CombinedMidiPorts::getInputNames()
{
    auto names = first->getInputNames();
    names.addArray (second->getInputNames());
    return names;
}

std::unique_ptr<MidiOutputPort> CombinedMidiPorts::openOutput (const juce::String& name)
{
    // The first set decides by name alone. If it lists the name but cannot open the port, the
    // result is null and the second set is not tried.
    if (first->getOutputNames().contains (name))
        return first->openOutput (name);

    return second->openOutput (name);
}

std::unique_ptr<MidiInputPort> CombinedMidiPorts::openInput (const juce::String& name, juce::MidiInputCallback* callback)
{
    if (first->getInputNames().contains (name))
        return first->openInput (name, callback);

    // Reached for unknown names too, so the second set gives the answer for a name in neither
    // list.
    return second->openInput (name, callback);
}

