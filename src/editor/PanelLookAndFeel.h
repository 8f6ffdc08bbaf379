#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The panel's look: the toolkit's own, but a label's text is laid out when it is drawn
// instead of in the toolkit's process-wide cache of laid-out texts. The panel shows more
// than a hundred captions, each a few characters, which would fill that cache with
// about half a megabyte that a redraw does not need.
//
// Its texts are drawn in the program's own typeface (built in), so that the panel and its
// printed sheets look the same on every system; a bold or slanted text keeps the system's.
class PanelLookAndFeel final : public juce::LookAndFeel_V4
{
public:
    PanelLookAndFeel();

    // The built-in typeface, or nullptr when the program has none.
    static juce::Typeface::Ptr createPanelTypeface();
    static bool hasPanelTypeface() noexcept;

    // A plain font in the panel's typeface, at the font's height and width.
    juce::Font inPanelTypeface (const juce::Font&) const;

    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    juce::Font getLabelFont (juce::Label&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    juce::Font getPopupMenuFont() override;

    void drawLabel (juce::Graphics&, juce::Label&) override;

    // A control's caption on its own button: the text without its padding blanks, at the
    // largest size up to the usual one that fits the button, never cut.
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool highlighted, bool down) override;
    juce::Font getCaptionFont (juce::TextButton&, const juce::String& trimmedText);

    // The font a label's text is drawn with in that area: a selector's or field's text is
    // made smaller rather than squeezed sideways.
    juce::Font getFittingLabelFont (juce::Label&, juce::Rectangle<int> area);

    // The lists of the selectors and fields, and the panel's menus, open inside the window
    // they belong to, not as windows of their own. On X11 the toolkit closes a list window
    // of its own whenever the window below reports a move or a new size (it takes every
    // ConfigureNotify for a drag of the title bar), and a window manager sends those at
    // start, after a focus request or a raise: the list closed the instant it opened, and
    // the keys meant for it went to the panel.
    juce::Component* getParentComponentForMenuOptions (const juce::PopupMenu::Options& options) override;

private:
    juce::Typeface::Ptr typeface;
};
