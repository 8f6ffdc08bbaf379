// Only has an effect where the toolkit draws through X11; before the first include of the
// toolkit.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include "DialogOwner.h"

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

juce::Rectangle<int> placeDialog (juce::Point<int> size, juce::BorderSize<int> frame,
                                  juce::Point<int> ownerCentre, juce::Rectangle<int> workArea)
{
    auto outer = frame.addedTo (juce::Rectangle<int> (size.x, size.y).withCentre (ownerCentre));

    if (! workArea.isEmpty())
        outer.setPosition (juce::jmax (workArea.getX(), juce::jmin (outer.getX(), workArea.getRight() - outer.getWidth())),
                           juce::jmax (workArea.getY(), juce::jmin (outer.getY(), workArea.getBottom() - outer.getHeight())));

    return frame.subtractedFrom (outer);
}

namespace
{
    // On Windows the dialog's window is made at once, as the toolkit's own dialogs make it: a
    // window made off the desktop and added later could not be hidden again under Wine (the
    // hide waited for ever once the dialog's loop had ended).
   #if JUCE_WINDOWS
    constexpr bool addedAtOnce = true;
   #else
    constexpr bool addedAtOnce = false;
   #endif

    // The toolkit's launched dialog, made off the desktop where the system allows.
    class LaunchedDialog final : public juce::DialogWindow
    {
    public:
        LaunchedDialog (juce::DialogWindow::LaunchOptions& options, float scale)
            : juce::DialogWindow (options.dialogTitle, options.dialogBackgroundColour,
                                  options.escapeKeyTriggersCloseButton, addedAtOnce, scale)
        {
            // The title bar and the borders first, so that the content is fitted once.
            setUsingNativeTitleBar (options.useNativeTitleBar);
            setResizable (options.resizable, options.useBottomRightCornerResizer);

            if (options.content.willDeleteObject())
                setContentOwned (options.content.release(), true);
            else
                setContentNonOwned (options.content.release(), true);
        }

        void closeButtonPressed() override
        {
            setVisible (false);
        }
    };
}

void placeAroundOwner (juce::DialogWindow& dialog, juce::Component* owner)
{
    auto* around = owner != nullptr ? owner : juce::TopLevelWindow::getActiveTopLevelWindow();
    auto* top = around != nullptr ? around->getTopLevelComponent() : nullptr;
    auto* ownerPeer = top != nullptr ? top->getPeer() : nullptr;

    // Logical pixels of the desktop, in the dialog's own scale.
    const auto scale = static_cast<juce::Component&> (dialog).getDesktopScaleFactor() / juce::Desktop::getInstance().getGlobalScaleFactor();
    const auto& displays = juce::Desktop::getInstance().getDisplays();

    juce::Rectangle<int> ownerArea;
    if (around != nullptr && around->isShowing())
        ownerArea = around->getScreenBounds();

    const auto* display = ! ownerArea.isEmpty() ? displays.getDisplayForRect (ownerArea) : displays.getPrimaryDisplay();
    const auto workArea = display != nullptr ? display->userArea : juce::Rectangle<int>();
    const auto centre = ! ownerArea.isEmpty() ? ownerArea.getCentre() : workArea.getCentre();

    // The window manager frames the dialog as it framed its owner; until the owner has a
    // frame, a title bar of the usual height is allowed for.
    juce::BorderSize<int> frame;
    if (dialog.isUsingNativeTitleBar())
    {
        frame = juce::BorderSize<int> (32, 2, 2, 2);
        if (ownerPeer != nullptr)
            if (const auto known = ownerPeer->getFrameSizeIfPresent(); known && (*known).getTop() > 0)
                frame = *known;
    }

    const auto place = placeDialog ({ juce::roundToInt (dialog.getWidth() * scale), juce::roundToInt (dialog.getHeight() * scale) },
                                    frame, centre, workArea);
    dialog.setTopLeftPosition ((place.getTopLeft().toFloat() / (float) scale).roundToInt());
}

std::unique_ptr<juce::DialogWindow> makeDialogWindow (juce::DialogWindow::LaunchOptions& options)
{
    jassert (options.content != nullptr);

    const auto scale = options.componentToCentreAround != nullptr
                           ? juce::Component::getApproximateScaleFactorForComponent (options.componentToCentreAround)
                           : 1.0f;
    auto dialog = std::make_unique<LaunchedDialog> (options, scale);
    placeAroundOwner (*dialog, options.componentToCentreAround);
    return dialog;
}

void putOnDesktop (juce::DialogWindow& dialog, juce::Component* owner)
{
    if (! dialog.isOnDesktop())
        dialog.addToDesktop (dialog.getDesktopWindowStyleFlags());

    keepAboveOwner (dialog, owner);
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

void noteFocusBeforeDialog()
{
    if (auto* focused = juce::Component::getCurrentlyFocusedComponent())
        if (auto* peer = focused->getPeer())
            peer->handleFocusLoss();
}

void focusWhenShown (juce::Component& dialog)
{
   #if JUCE_LINUX || JUCE_BSD
    new FocusRequest (dialog);
   #else
    // Elsewhere the system gives a new modal window the focus itself.
    juce::ignoreUnused (dialog);
   #endif
}
