/*
 * Carries MIDI inside the process between a simulated device and the program. What the program
 * sends goes straight through: the open output looks up its name and calls the device on the
 * sending thread. What the device sends is queued, and the thread of State hands it to the started
 * inputs of that port. The bus and its open handles share State, so State and its thread last
 * until the final one of them is gone. A callback that sends holds deliveryLock and then takes
 * lock, so code here must not take the two in the opposite order.
 */
#include "VirtualMidiBus.h"

#include <deque>
#include <map>

struct VirtualMidiBus::State : private juce::Thread
{
    struct Input
    {
        juce::String port;
        juce::MidiInputCallback* callback = nullptr;
        bool started = false;
    };

    State() : juce::Thread ("Virtual MIDI delivery")
    {
        // Nothing is queued yet, so a wait for delivery must return at once. The event resets by
        // hand and therefore stays signalled for any number of waiters.
        drained.signal();
        startThread();
    }

    ~State() override
    {
        // The flag is set before the wake-up, so the thread sees it as soon as its wait ends.
        // Messages still queued are dropped.
        signalThreadShouldExit();
        wake.signal();
        stopThread (2000);
    }

    // Port tables and counters.
    juce::CriticalSection lock;
    std::map<juce::String, VirtualMidiDevice*> outputs;
    juce::StringArray outputOrder, inputs;
    std::map<juce::String, int> openOutputs, openInputs, timesOutputOpened;

    // Open program inputs; callbacks run with deliveryLock held, so closing an input
    // waits for a delivery in progress.
    juce::CriticalSection deliveryLock;
    std::vector<Input*> openInputHandles;

    // Messages on their way to the program.
    juce::CriticalSection queueLock;
    std::deque<std::pair<juce::String, juce::MidiMessage>> queue;
    juce::WaitableEvent wake, drained { true };
    int inFlight = 0;

    void enqueue (const juce::String& port, const juce::MidiMessage& m)
    {
        {
            const juce::ScopedLock sl (queueLock);
            queue.emplace_back (port, m);
            // Counted in the same locked step as the push, so the thread cannot finish the message
            // before it has been counted.
            ++inFlight;
            drained.reset();
        }
        wake.signal();
    }

    void run() override
    {
        while (! threadShouldExit())
        {
            std::pair<juce::String, juce::MidiMessage> next;
            bool have = false;

            {
                const juce::ScopedLock sl (queueLock);
                if (! queue.empty())
                {
                    next = queue.front();
                    queue.pop_front();
                    have = true;
                }
            }

            if (! have)
            {
                // A signal given between the queue check and this wait is kept by the event, so it
                // ends the wait at once. The 50 ms are an upper bound on one sleep.
                wake.wait (50);
                continue;
            }

            {
                // queueLock is free by now, so other threads can go on queuing while a callback
                // runs.
                const juce::ScopedLock sl (deliveryLock);
                for (auto* input : openInputHandles)
                    if (input->started && input->port == next.first && input->callback != nullptr)
                        input->callback->handleIncomingMidiMessage (nullptr, next.second);
            }

            const juce::ScopedLock sl (queueLock);
            // Counted down after the callbacks, not when the message leaves the queue, so drained
            // also covers a message still being handled. With two queued the count goes 2, 1, 0
            // and the event is signalled at 0.
            if (--inFlight == 0)
                drained.signal();
        }
    }
};

namespace
{
    class VirtualOutput final : public MidiOutputPort
    {
    public:
        VirtualOutput (std::shared_ptr<VirtualMidiBus::State> s, juce::String n) : state (std::move (s)), name (std::move (n)) {}

        ~VirtualOutput() override
        {
            const juce::ScopedLock sl (state->lock);
            // Balances the increment made in openOutput.
            --state->openOutputs[name];
        }

        juce::String getName() const override { return name; }

        void sendMessageNow (const juce::MidiMessage& m) override
        {
            // Held through receive, so removeOutputPort on another thread returns after a call in
            // progress has ended. The lock is re-entrant, which lets the device add or remove
            // ports from inside receive. A message to a removed port is dropped.
            const juce::ScopedLock sl (state->lock);
            auto it = state->outputs.find (name);

            if (it != state->outputs.end() && it->second != nullptr)
                it->second->receive (name, m);
        }

        void sendBlockOfMessagesNow (const juce::MidiBuffer& buffer) override
        {
            for (const auto metadata : buffer)
                sendMessageNow (metadata.getMessage());
        }

    private:
        std::shared_ptr<VirtualMidiBus::State> state;
        juce::String name;
    };

    class VirtualInput final : public MidiInputPort
    {
    public:
        VirtualInput (std::shared_ptr<VirtualMidiBus::State> s, juce::String n, juce::MidiInputCallback* cb)
            : state (std::move (s))
        {
            input.port = std::move (n);
            input.callback = cb;

            const juce::ScopedLock sl (state->deliveryLock);
            // The list holds the address of a member, so it stays valid just as long as this
            // object does; the destructor takes it out again. Nothing arrives before start().
            state->openInputHandles.push_back (&input);
        }

        ~VirtualInput() override
        {
            {
                const juce::ScopedLock sl (state->deliveryLock);
                auto& handles = state->openInputHandles;
                handles.erase (std::remove (handles.begin(), handles.end(), &input), handles.end());
            }

            // deliveryLock has been released by the inner block, so the two locks are not nested
            // here.
            const juce::ScopedLock sl (state->lock);
            --state->openInputs[input.port];
        }

        juce::String getName() const override { return input.port; }

        void start() override
        {
            const juce::ScopedLock sl (state->deliveryLock);
            input.started = true;
        }

        void stop() override
        {
            const juce::ScopedLock sl (state->deliveryLock);
            input.started = false;
        }

    private:
        std::shared_ptr<VirtualMidiBus::State> state;
        VirtualMidiBus::State::Input input;
    };
}

VirtualMidiBus::VirtualMidiBus() : state (std::make_shared<State>()) {}
VirtualMidiBus::~VirtualMidiBus() = default;

void VirtualMidiBus::addOutputPort (const juce::String& name, VirtualMidiDevice* receiver)
{
    const juce::ScopedLock sl (state->lock);
    // Adding a name again replaces its receiver and keeps its place in the order.
    state->outputs[name] = receiver;
    state->outputOrder.addIfNotAlreadyThere (name);
}

void VirtualMidiBus::removeOutputPort (const juce::String& name)
{
    const juce::ScopedLock sl (state->lock);
    state->outputs.erase (name);
    state->outputOrder.removeString (name);
}

void VirtualMidiBus::addInputPort (const juce::String& name)
{
    const juce::ScopedLock sl (state->lock);
    state->inputs.addIfNotAlreadyThere (name);
}

void VirtualMidiBus::removeInputPort (const juce::String& name)
{
    const juce::ScopedLock sl (state->lock);
    // Takes the name off the list, which stops new opens. Inputs already open stay registered, and
    // delivery goes by their port name, so messages can still reach them.
    state->inputs.removeString (name);
}

void VirtualMidiBus::sendToProgram (const juce::String& inputPortName, const juce::MidiMessage& message)
{
    state->enqueue (inputPortName, message);
}

void VirtualMidiBus::waitUntilDelivered()
{
    // Gives up after 5 seconds. Called from a delivery callback it would wait that long, because
    // the message being handled still counts as in flight.
    state->drained.wait (5000);
}

int VirtualMidiBus::getOpenOutputCount (const juce::String& name) const
{
    const juce::ScopedLock sl (state->lock);
    // Looks the name up with find, since [] would add an entry for each name asked about.
    auto it = state->openOutputs.find (name);
    return it != state->openOutputs.end() ? it->second : 0;
}

int VirtualMidiBus::getOpenInputCount (const juce::String& name) const
{
    const juce::ScopedLock sl (state->lock);
    auto it = state->openInputs.find (name);
    return it != state->openInputs.end() ? it->second : 0;
}

int VirtualMidiBus::getTimesOutputOpened (const juce::String& name) const
{
    const juce::ScopedLock sl (state->lock);
    auto it = state->timesOutputOpened.find (name);
    return it != state->timesOutputOpened.end() ? it->second : 0;
}

juce::StringArray VirtualMidiBus::getOutputNames()
{
    const juce::ScopedLock sl (state->lock);
    return state->outputOrder;
}

juce::StringArray VirtualMidiBus::getInputNames()
{
    const juce::ScopedLock sl (state->lock);
    return state->inputs;
}

std::unique_ptr<MidiOutputPort> VirtualMidiBus::openOutput (const juce::String& name)
{
    const juce::ScopedLock sl (state->lock);

    // An unknown name gives a null handle and leaves both counters alone.
    if (state->outputs.find (name) == state->outputs.end())
        return nullptr;

    ++state->openOutputs[name];
    ++state->timesOutputOpened[name];
    return std::make_unique<VirtualOutput> (state, name);
}

std::unique_ptr<MidiInputPort> VirtualMidiBus::openInput (const juce::String& name, juce::MidiInputCallback* callback)
{
    {
        const juce::ScopedLock sl (state->lock);

        if (! state->inputs.contains (name))
            return nullptr;

        ++state->openInputs[name];
    }

    // Made after lock is released, because the constructor takes deliveryLock; holding both here
    // could deadlock with a callback that is sending.
    return std::make_unique<VirtualInput> (state, name, callback);
}
