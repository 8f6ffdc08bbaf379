#pragma once

// The system's clipboard, behind a seam so that tests can stand in for it (they run without
// a display). The default is the toolkit's clipboard.

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class ClipboardAccess
{
public:
    virtual ~ClipboardAccess() = default;

    virtual void copyText (const juce::String& text) = 0;
    virtual juce::String getText() = 0;

    static ClipboardAccess& get();

    // Replaces the clipboard (tests); null restores the system's.
    static void set (std::unique_ptr<ClipboardAccess> replacement);
};
