#include "DialogOwner.h"

// Only has an effect where the toolkit draws through X11.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#if JUCE_WINDOWS
 #ifndef NOMINMAX
  #define NOMINMAX 1
 #endif
 #include <windows.h>
#endif

void keepAboveOwner (juce::Component& dialog, juce::Component* owner)
{
    auto* top = owner != nullptr ? owner->getTopLevelComponent() : nullptr;
    auto* dialogPeer = dialog.getPeer();
    auto* ownerPeer = top != nullptr ? top->getPeer() : nullptr;

    if (dialogPeer == nullptr || ownerPeer == nullptr || dialogPeer == ownerPeer)
        return;

   #if JUCE_LINUX || JUCE_BSD
    auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
    auto* display = windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;

    if (display == nullptr)
        return;

    const auto dialogWindow = (::Window) (juce::pointer_sized_uint) dialogPeer->getNativeHandle();
    const auto ownerWindow = (::Window) (juce::pointer_sized_uint) ownerPeer->getNativeHandle();

    juce::XWindowSystemUtilities::ScopedXLock lock;
    auto& x = *juce::X11Symbols::getInstance();
    x.xChangeProperty (display, dialogWindow, XA_WM_TRANSIENT_FOR, XA_WINDOW, 32, PropModeReplace,
                       reinterpret_cast<const unsigned char*> (&ownerWindow), 1);
    x.xFlush (display);
   #elif JUCE_WINDOWS
    // An owned top-level window stays above its owner and is minimised with it.
    SetWindowLongPtrW ((HWND) dialogPeer->getNativeHandle(), GWLP_HWNDPARENT, (LONG_PTR) ownerPeer->getNativeHandle());
   #endif
}

#if JUCE_LINUX || JUCE_BSD
namespace
{
    struct FocusRequest final : private juce::Timer
    {
        explicit FocusRequest (juce::Component& d) : dialog (&d), until (juce::Time::getMillisecondCounter() + 2000)
        {
            startTimer (25);
        }

        void timerCallback() override
        {
            auto* peer = dialog != nullptr ? dialog->getPeer() : nullptr;

            // Gone, taken down, or focused: done.
            if (dialog == nullptr || (peer != nullptr && peer->isFocused()) || juce::Time::getMillisecondCounter() > until)
            {
                delete this;
                return;
            }

            if (peer != nullptr && dialog->isShowing() && dialog->isCurrentlyModal (false))
                dialog->toFront (true);
        }

        juce::Component::SafePointer<juce::Component> dialog;
        const juce::uint32 until;
    };
}
#endif

void focusWhenShown (juce::Component& dialog)
{
   #if JUCE_LINUX || JUCE_BSD
    new FocusRequest (dialog);
   #else
    // Elsewhere the system gives a new modal window the focus itself.
    juce::ignoreUnused (dialog);
   #endif
}
