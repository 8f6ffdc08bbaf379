// The MIDI monitor's window, opened from the editor (Ctrl+M, the Monitor button).

#include "ContentComponent.h"
#include "MonitorWindow.h"

void ContentComponent::show_monitor()
{
    if (monitorWindow == nullptr)
    {
        // Closing it (its close button, Escape, Ctrl+M in it) deletes it once its own call
        // has returned.
        monitorWindow = std::make_unique<MonitorWindow> (session, [safe = juce::Component::SafePointer<ContentComponent> (this)]
        {
            juce::MessageManager::callAsync ([safe]
            {
                if (auto* c = safe.getComponent())
                    c->close_monitor();
            });
        });

        // Beside the editor's window when there is room, else where the desktop puts it.
        const auto* editorWindow = getTopLevelComponent();
        const auto* display = editorWindow != nullptr && editorWindow->isOnDesktop()
                                ? juce::Desktop::getInstance().getDisplays().getDisplayForRect (editorWindow->getScreenBounds())
                                : nullptr;

        if (display != nullptr)
        {
            // The window manager frames the monitor as it framed the editor (a title bar of
            // the usual height until it has): the frame too stays inside the work area.
            const auto area = display->userArea;
            juce::BorderSize<int> frame (32, 2, 2, 2);

            if (auto* peer = editorWindow->getPeer())
                if (const auto known = peer->getFrameSizeIfPresent(); known && (*known).getTop() > 0)
                    frame = *known;

            auto placed = MonitorWindow::placeBeside (monitorWindow->getBounds(), editorWindow->getScreenBounds(), frame, area);

           #if JUCE_LINUX || JUCE_BSD
            // An X window manager frames a new window where the window asks to be: the
            // frame's top left corner goes there (north-west gravity).
            placed = placed.translated (-frame.getLeft(), -frame.getTop());
           #endif

            monitorWindow->setBounds (placed);
        }
        else
        {
            monitorWindow->centreWithSize (monitorWindow->getWidth(), monitorWindow->getHeight());
        }

        monitorWindow->setVisible (true);
    }

    monitorWindow->toFront (true);
    // Up, Down, Page Up/Down, Home and End read the list; the panel's keys pass through it.
    monitorWindow->getPanel().list.grabKeyboardFocus();
}

void ContentComponent::close_monitor()
{
    monitorWindow = nullptr;
}
