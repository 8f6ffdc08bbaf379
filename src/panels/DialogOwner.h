#pragma once

// Dialog windows belong to the window they were opened from: the window manager keeps a
// dialog above its owner (a stacking one, too) and raises them together, so a click on
// the owner while the dialog is up can never bury the dialog under it.

namespace juce { class Component; }

// Marks dialog's window (already on the desktop) as transient for the window that holds
// owner. Does nothing when either has no window yet.
void keepAboveOwner (juce::Component& dialog, juce::Component* owner);
