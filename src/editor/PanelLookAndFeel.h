#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The panel's look: the toolkit's own, but a label's text is laid out when it is drawn
// instead of in the toolkit's process-wide cache of laid-out texts. The panel shows more
// than a hundred captions, each a few characters, which would fill that cache with
// about half a megabyte that a redraw does not need.
class PanelLookAndFeel final : public juce::LookAndFeel_V4
{
public:
    void drawLabel (juce::Graphics&, juce::Label&) override;
};
