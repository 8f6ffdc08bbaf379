// The X11 side of WindowEventPump (see the header for why it exists).

#include "WindowEventPump.h"

// Only has an effect where the toolkit draws through X11.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#if JUCE_LINUX || JUCE_BSD

 #include <juce_events/native/juce_linux_EventLoopInternal.h>

namespace
{
    // Short enough that a key or click is never noticeably late, long enough to cost
    // nothing: a non-blocking look at the connection's queues under the display lock.
    constexpr int intervalMs = 8;
}

bool WindowEventPump::dispatchQueuedEvents()
{
    auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();

    if (windowSystem == nullptr)
        return false;

    auto* display = windowSystem->getDisplay();

    if (display == nullptr)
        return false;

    auto& x = *juce::X11Symbols::getInstance();
    int queued = 0, fd = -1;

    {
        juce::XWindowSystemUtilities::ScopedXLock lock;
        // Events can sit in XCB's queue below Xlib's, so "already queued" is not enough.
        queued = x.xEventsQueued (display, QueuedAfterReading);
        fd = x.xConnectionNumber (display);
    }

    if (queued <= 0)
        return false;

    // The toolkit's own handler for the connection drains the whole queue.
    juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd (fd);
    return true;
}

struct WindowEventPump::Timer final : juce::Timer
{
    Timer() { startTimer (intervalMs); }
    void timerCallback() override { WindowEventPump::dispatchQueuedEvents(); }
};

WindowEventPump::WindowEventPump() : timer (std::make_unique<Timer>()) {}

#else

struct WindowEventPump::Timer {};
WindowEventPump::WindowEventPump() = default;
bool WindowEventPump::dispatchQueuedEvents() { return false; }

#endif

WindowEventPump::~WindowEventPump() = default;
