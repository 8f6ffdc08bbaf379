/*
 * Waits for exact moments and raises the priority of the thread that does so. waitUntil() sleeps
 * to a little before the deadline and spins through the rest; the length of that last stretch is a
 * margin shared by all threads, which learnLateness() adjusts after each sleep. sleepUntil() has
 * one form per platform, as has ScopedRaisedPriority. keepMessagesFlowing() is the coarse wait,
 * which lets the message loop run meanwhile.
 */
#include "Pacing.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <atomic>
#include <thread>

#if JUCE_WINDOWS
 #include <windows.h>
 #ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
  // Older Windows SDK headers lack this flag; a system that does not know it refuses the timer,
  // which ThreadTimer handles.
  #define CREATE_WAITABLE_TIMER_HIGH_RESOLUTION 0x00000002
 #endif
#else
 #include <cerrno>
 #include <ctime>
 #include <sys/resource.h>
 #if JUCE_LINUX
  #include <sys/prctl.h>
  #include <sys/syscall.h>
  #include <unistd.h>
 #endif
#endif

#if defined (__x86_64__) || defined (__i386__) || defined (_M_X64)
 #include <immintrin.h>
 #define LAYRA_CPU_RELAX() _mm_pause()
#else
 #define LAYRA_CPU_RELAX() std::this_thread::yield()
#endif

namespace Pacing
{
namespace
{
    using namespace std::chrono;

    // The margin starts generous and follows the measured lateness of the wake-ups: it
    // rises at once after a late one and sinks slowly, within these bounds.
    constexpr auto minimumMargin = microseconds (15);
    constexpr auto maximumMargin = microseconds (400);
    constexpr auto headroom = microseconds (10);

    // Atomic because any waiting thread may read and write it. Relaxed order is enough, as no
    // other data depends on the value.
    std::atomic<Clock::rep> margin { duration_cast<Clock::duration> (microseconds (120)).count() };

    void learnLateness (Clock::duration late)
    {
        const auto current = Clock::duration (margin.load (std::memory_order_relaxed));
        // With a margin of 120 us, a wake-up 150 us late gives 160 at once, while one 40 us late
        // gives 120 - 80 / 16 = 115. A single wake-up 500 us late is held to the upper bound of
        // 400, which limits the time spent spinning.
        auto next = late + headroom > current ? late + headroom
                                              : current - (current - late) / 16; // slower decay
        next = std::clamp<Clock::duration> (next, minimumMargin, maximumMargin);
        margin.store (next.count(), std::memory_order_relaxed);
    }

   #if JUCE_WINDOWS
    struct ThreadTimer
    {
        ThreadTimer()
        {
            handle = CreateWaitableTimerExW (nullptr, nullptr, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION, TIMER_ALL_ACCESS);
            if (handle == nullptr) // before Windows 10 1803
                handle = CreateWaitableTimerExW (nullptr, nullptr, 0, TIMER_ALL_ACCESS);
        }

        ~ThreadTimer() { if (handle != nullptr) CloseHandle (handle); }

        HANDLE handle = nullptr;
    };

    void sleepUntil (Clock::time_point wake)
    {
        // One timer per thread, since a second thread setting a shared one would move the first
        // one's wake-up.
        static thread_local ThreadTimer timer;
        const auto left = wake - Clock::now();

        if (left <= Clock::duration::zero())
            return;

        LARGE_INTEGER due;
        // A negative due time is relative and counts in units of 100 ns: 1.5 ms becomes -15000.
        // The lower limit of 1 keeps a very short rest from turning into 0, which would no longer
        // be relative.
        due.QuadPart = -(LONGLONG) std::max<long long> (1, duration_cast<nanoseconds> (left).count() / 100);

        // The fallback drops the fraction, so 1.9 ms sleeps as 1; waitUntil() spins through what
        // is left.
        if (timer.handle != nullptr && SetWaitableTimer (timer.handle, &due, 0, nullptr, nullptr, FALSE))
            WaitForSingleObject (timer.handle, INFINITE);
        else
            Sleep ((DWORD) std::max<long long> (0, duration_cast<milliseconds> (left).count()));
    }
   #else
    void sleepUntil (Clock::time_point wake)
    {
       #if JUCE_LINUX
        // The default timer slack of 50 us would add itself to every wake-up.
        static thread_local const bool slackSet = [] { ::prctl (PR_SET_TIMERSLACK, 1UL, 0, 0, 0); return true; }();
        juce::ignoreUnused (slackSet);
       #endif

        // steady_clock is CLOCK_MONOTONIC here: the deadline converts as it stands.
        const auto ns = duration_cast<nanoseconds> (wake.time_since_epoch()).count();
        timespec ts { (time_t) (ns / 1000000000), (long) (ns % 1000000000) };

       #if defined (TIMER_ABSTIME) && ! JUCE_MAC
        // The deadline is absolute, so a sleep broken off by a signal can be repeated with the
        // same value without growing longer.
        while (::clock_nanosleep (CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {}
       #else
        const auto left = wake - Clock::now();
        if (left > Clock::duration::zero())
            std::this_thread::sleep_for (left);
       #endif
    }
   #endif
}

namespace
{
    // A count, not a flag, so that nested scopes work: waits resume when the outermost ends. Being
    // per thread, it leaves the waits of other threads alone.
    thread_local int waitsPassedBy = 0;
}

ScopedWaitsPassedBy::ScopedWaitsPassedBy()  { ++waitsPassedBy; }
ScopedWaitsPassedBy::~ScopedWaitsPassedBy() { --waitsPassedBy; }

void waitUntil (Clock::time_point deadline)
{
    if (waitsPassedBy > 0)
        return;

    // For a deadline 10 ms away and a margin of 120 us the sleep aims at 9.88 ms.
    const auto wake = deadline - Clock::duration (margin.load (std::memory_order_relaxed));

    // When the wake time has already passed there is no sleep, and so no lateness to learn from.
    if (Clock::now() < wake)
    {
        sleepUntil (wake);
        learnLateness (std::max (Clock::duration::zero(), Clock::now() - wake));
    }

    // A deadline in the past falls straight through.
    while (Clock::now() < deadline)
        LAYRA_CPU_RELAX();
}

void pauseFor (double milliseconds)
{
    if (milliseconds > 0.0)
        waitUntil (Clock::now() + fromMs (milliseconds));
}

void keepMessagesFlowing (double milliseconds, const std::function<bool()>& done)
{
    const auto isDone = [&done] { return done != nullptr && done(); };
    const auto end = juce::Time::getMillisecondCounterHiRes() + milliseconds;
    auto* mm = juce::MessageManager::getInstanceWithoutCreating();
    const bool onMessageThread = mm != nullptr && mm->isThisTheMessageThread();

    // The condition is tested before the first step, so nothing is waited for if it already holds.
    // With a condition the steps are 1 ms; without one, 250.7 ms left gives a step of 250, and the
    // minimum of 1 covers the remainder.
    for (auto now = juce::Time::getMillisecondCounterHiRes(); now < end && ! isDone(); now = juce::Time::getMillisecondCounterHiRes())
    {
        // Without a condition to watch, one run of the loop covers the rest of the time.
        const auto step = done != nullptr ? 1 : juce::jmax (1, (int) (end - now));

        // Only the message thread may run the dispatch loop; other threads just sleep.
        if (onMessageThread)
            mm->runDispatchLoopUntil (step);
        else
            juce::Thread::sleep (step);
    }
}

//==============================================================================
#if JUCE_WINDOWS

ScopedRaisedPriority::ScopedRaisedPriority()
{
    previous = GetThreadPriority (GetCurrentThread());
    // A thread already at this level or above is left as it is, and the destructor then restores
    // nothing.
    raised = previous != THREAD_PRIORITY_ERROR_RETURN
              && previous < THREAD_PRIORITY_HIGHEST
              && SetThreadPriority (GetCurrentThread(), THREAD_PRIORITY_HIGHEST);
}

ScopedRaisedPriority::~ScopedRaisedPriority()
{
    if (raised)
        SetThreadPriority (GetCurrentThread(), previous);
}

#elif JUCE_LINUX

// A thread's nice value (Linux keeps one per thread). Lowering it needs a privilege or a
// resource limit that allows it; without either the thread simply keeps its priority.
ScopedRaisedPriority::ScopedRaisedPriority()
{
    const auto tid = (id_t) ::syscall (SYS_gettid);
    // -1 is also a valid nice value, so only errno, cleared beforehand, tells a failure.
    errno = 0;
    previous = ::getpriority (PRIO_PROCESS, tid);

    // Lower means more favoured: 0 goes to -10, while a thread at -15 keeps its value.
    if (errno == 0 && previous > -10)
        raised = ::setpriority (PRIO_PROCESS, tid, -10) == 0;
}

ScopedRaisedPriority::~ScopedRaisedPriority()
{
    // Acts on the calling thread, so the object must be destroyed on the thread that made it.
    if (raised)
        ::setpriority (PRIO_PROCESS, (id_t) ::syscall (SYS_gettid), previous);
}

#else

ScopedRaisedPriority::ScopedRaisedPriority() {}
ScopedRaisedPriority::~ScopedRaisedPriority() {}

#endif
}
