#pragma once

// Makes sure that window-system events already taken off the connection are handled.
//
// On X11 the toolkit handles its events when the display connection becomes readable.
// Any request that waits for a reply outside that handler (a focus query from a timer,
// a synchronous paint) makes Xlib read whatever arrived meanwhile into its own queue,
// and the connection is then no longer readable: a key press or a click that came in
// at that moment waited for the next, unrelated event (the first key after start was
// held back that way until the second). The pump looks at the client-side queue on a
// short timer and hands what it finds to the toolkit's handler. Elsewhere it does
// nothing.

#include <memory>

class WindowEventPump
{
public:
    WindowEventPump();
    ~WindowEventPump();

    // Handles events sitting in the window system's queue; true when there were any.
    static bool dispatchQueuedEvents();

private:
    struct Timer;
    std::unique_ptr<Timer> timer;
};
