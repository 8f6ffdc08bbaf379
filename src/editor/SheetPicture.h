#pragma once

// The unit's picture for a printed sheet: a map in a view, on a jog page, drawn at a scale
// as the editor's panel draws it.

#include <juce_gui_basics/juce_gui_basics.h>

#include "document/Map.h"

namespace SheetPicture
{
    // The part of the editor panel that shows the unit: the frame with the picture, the
    // captions and the view switch, in the panel's own pixels.
    juce::Rectangle<int> unitArea (bool extender);

    // The unit as the editor draws a map in that view on that jog page (its page key lit,
    // no control selected, no pointer over it), cut to the unit's area.
    juce::Image draw (const Map& map, bool extender, int page, float scale);

    // For a process that draws nothing but sheets (the command line's): the panel draws
    // its texts in its own typeface, so the toolkit need not look through every font of
    // the system first (most of a sheet's time); it looks in `folder` only, best an empty
    // one. Call before any text is drawn. Nothing changes where the panel has no typeface
    // of its own or the toolkit finds fonts otherwise (Windows).
    void lookForNoSystemFonts (const juce::File& folder);

    // A picture as PNG.
    juce::MemoryBlock toPng (const juce::Image& image);
}
