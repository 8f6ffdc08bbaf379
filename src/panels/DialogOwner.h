#pragma once

// Dialog windows belong to the window they were opened from: the window manager keeps a
// dialog above its owner (a stacking one, too) and raises them together, so a click on
// the owner while the dialog is up can never bury the dialog under it.

namespace juce { class Component; }

// Marks dialog's window (already on the desktop) as transient for the window that holds
// owner. Does nothing when either has no window yet.
void keepAboveOwner (juce::Component& dialog, juce::Component* owner);

// Gives a dialog's window the keyboard focus once it is on the screen. The window manager
// shows a new window a moment after it is made (only then can it take the focus), and may
// meanwhile give the focus back to the window below (the one a chooser that just closed
// was opened from): a box the keys do not reach cannot be answered with Return. Asks again
// until the window has the focus, for up to two seconds while it is up (on X11; elsewhere
// the system gives a new modal window the focus).
void focusWhenShown (juce::Component& dialog);
