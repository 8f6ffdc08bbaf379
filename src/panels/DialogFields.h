#pragma once

// The fields of a question in a dialog (Fill Series, a paste's step): the keys start in
// the first one, and the one that has them shows a ring.

#include <juce_gui_basics/juce_gui_basics.h>

// Gives a field of a dialog the keys once the dialog's window has them (a window takes the
// focus itself when it is shown, not for one of its fields): the keys of a question start
// in its first field. Tries for up to three seconds; the dialog's content keeps it.
class FieldFocus final : private juce::Timer
{
public:
    explicit FieldFocus (juce::Component& field);
    ~FieldFocus() override;

private:
    void timerCallback() override;

    juce::Component& field;
    const juce::uint32 until;
};

// Draws a ring around the child of a dialog's content that has the keys, as the editor
// draws one around its selectors (a content calls it from paintOverChildren and repaints
// when the focus of its children changes).
void paintFocusRing (juce::Graphics& g, juce::Component& content);
