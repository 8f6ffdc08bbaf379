#pragma once

// Opens a file with the desktop's default program for it: xdg-open on Linux, the shell's
// open action on Windows. Failures say why.

#include <juce_core/juce_core.h>

#include <functional>

namespace DesktopOpen
{
    using Opener = std::function<juce::Result (const juce::File&)>;

    // Through the opener in use (the desktop's, unless a test replaced it).
    juce::Result open (const juce::File& file);

    // The desktop's own: on Linux xdg-open, looked up in PATH; it fails when there is none,
    // when it cannot start, or when it ends at once with an error (its words given).
    juce::Result openWithDesktop (const juce::File& file);

    // Replaces the opener (tests); null restores the desktop's.
    void setOpener (Opener opener);
}
