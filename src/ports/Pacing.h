#pragma once

// Waiting for exact moments without burning a processor core.
//
// The unit needs pauses of a few milliseconds between the messages of a transfer and of
// a firmware upgrade: never shorter than asked, and as little longer as possible. A plain
// sleep wakes late by an amount that depends on the system and its load; spinning through
// the whole pause keeps a core busy. waitUntil sleeps on the platform's precise timer up to
// a margin before the deadline (the wake-up lateness measured while the program runs) and
// spins only for that margin.

#include <juce_core/juce_core.h>

#include <chrono>
#include <functional>

namespace Pacing
{
    using Clock = std::chrono::steady_clock;

    // Returns at the deadline or just after it, never before.
    void waitUntil (Clock::time_point deadline);

    // Waits the given time from now: the exact pauses between the messages sent to the unit.
    void pauseFor (double milliseconds);

    // Waits up to the given time with the message loop running, so that windows paint and
    // clicks arrive meanwhile; ends early once done() says so (checked every millisecond).
    // Off the message thread it sleeps instead.
    void keepMessagesFlowing (double milliseconds, const std::function<bool()>& done = {});

    inline Clock::duration fromMs (double milliseconds)
    {
        return std::chrono::duration_cast<Clock::duration> (std::chrono::duration<double, std::milli> (milliseconds));
    }

    // Paces a sequence of sends by deadlines: each send comes at least the gap after the
    // previous one, whatever the sending itself took.
    class Pacer
    {
    public:
        // Waits until the gap has passed since the last send (at once before the first).
        void waitGap (double milliseconds)
        {
            if (hasSent)
                waitUntil (lastSend + fromMs (milliseconds));
        }

        // Call right after each send.
        void sent() { lastSend = Clock::now(); hasSent = true; }

    private:
        Clock::time_point lastSend {};
        bool hasSent = false;
    };

    // While one lives, the waits of its own thread return at once: for checks of what is
    // sent rather than when (the pauses themselves are checked where they are the point).
    // Other threads keep their pace.
    class ScopedWaitsPassedBy
    {
    public:
        ScopedWaitsPassedBy();
        ~ScopedWaitsPassedBy();

    private:
        JUCE_DECLARE_NON_COPYABLE (ScopedWaitsPassedBy)
    };

    // Raises the calling thread's scheduling priority while it lives, where the system
    // allows it without asking; refusals are ignored. Restores the old priority.
    class ScopedRaisedPriority
    {
    public:
        ScopedRaisedPriority();
        ~ScopedRaisedPriority();

    private:
        int previous = 0;
        bool raised = false;

        JUCE_DECLARE_NON_COPYABLE (ScopedRaisedPriority)
    };
}
