#pragma once

// Dialog windows belong to the window they were opened from: the window manager keeps a
// dialog above its owner (a stacking one, too) and raises them together, so a click on
// the owner while the dialog is up can never bury the dialog under it.
//
// A dialog reaches the screen once, at its final size and place: it is made off the
// desktop, sized to its content and placed, and only then gets its window and is shown.
// (The toolkit's own launcher puts the window on the desktop first, sized for the title bar
// it draws itself, and then makes it anew for the system's title bar, a window 2 pixels
// wider and 28 taller than its content asks for.)

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// Marks dialog's window (already on the desktop) as transient for the window that holds
// owner. Does nothing when either has no window yet.
void keepAboveOwner (juce::Component& dialog, juce::Component* owner);

// Where a dialog of that size (without its frame) goes: centred on ownerCentre, then moved
// so that the dialog with its frame (the title bar and borders the window manager adds)
// lies inside the work area, its top left corner first when it is larger.
juce::Rectangle<int> placeDialog (juce::Point<int> size, juce::BorderSize<int> frame,
                                  juce::Point<int> ownerCentre, juce::Rectangle<int> workArea);

// The dialog the options describe, as the toolkit's launcher makes it (the content, its
// title, its close button and Escape hiding it), off the desktop: its size is the content's
// plus only what the window draws itself, and it is placed around componentToCentreAround
// (the active window when that is null) inside the work area of that window's screen.
std::unique_ptr<juce::DialogWindow> makeDialogWindow (juce::DialogWindow::LaunchOptions& options);

// Places a dialog made off the desktop around owner (see placeDialog).
void placeAroundOwner (juce::DialogWindow& dialog, juce::Component* owner);

// Gives a dialog that has its size and place its window (once) and marks it as owner's.
// The caller shows it (enterModalState or setVisible).
void putOnDesktop (juce::DialogWindow& dialog, juce::Component* owner);
// Gives a dialog's window the keyboard focus once it is on the screen. The window manager
// shows a new window a moment after it is made (only then can it take the focus), and may
// meanwhile give the focus back to the window below (the one a chooser that just closed
// was opened from): a box the keys do not reach cannot be answered with Return. Asks again
// until the window has the focus, for up to two seconds while it is up (on X11; elsewhere
// the system gives a new modal window the focus).
void focusWhenShown (juce::Component& dialog);

// Before a dialog takes the keys: the window they are in notes where they are, so that
// they come back there when it gets the focus back (the toolkit notes it only when the
// window loses the focus while one of its components still has it, which a dialog that
// takes the keys first does not leave it).
void noteFocusBeforeDialog();
