/*
 * Chooses fonts and draws label and button texts for the panel's controls. The four font getters
 * take the toolkit's font for size and style and pass it through inPanelTypeface, which swaps in
 * the built-in typeface where it may. Drawing goes one step further: drawLabel and drawButtonText
 * ask for a font made small enough for the text, which in turn starts from those getters. The
 * typeface is created once in the constructor and shared by all of them; without a built-in font
 * the toolkit's fonts pass through unchanged.
 */
#include "PanelLookAndFeel.h"

#include "panels/MappableButton.h"

#if LAYRA_HAVE_PANEL_FONT
 #include "LayraAssets.h"
#endif

PanelLookAndFeel::PanelLookAndFeel()
    : typeface (createPanelTypeface())
{
}

juce::Typeface::Ptr PanelLookAndFeel::createPanelTypeface()
{
   #if LAYRA_HAVE_PANEL_FONT
    return juce::Typeface::createSystemTypefaceFor (LayraAssets::DejaVuSans_ttf, (size_t) LayraAssets::DejaVuSans_ttfSize);
   #else
    return nullptr;
   #endif
}

bool PanelLookAndFeel::hasPanelTypeface() noexcept
{
   #if LAYRA_HAVE_PANEL_FONT
    return true;
   #else
    return false;
   #endif
}

// Only a plain font that names no typeface of its own is replaced. One with any style flag, or
// with a chosen typeface, comes back as it was, so calling this twice does no harm.
juce::Font PanelLookAndFeel::inPanelTypeface (const juce::Font& font) const
{
    if (typeface == nullptr || font.getStyleFlags() != juce::Font::plain
        || font.getTypefaceName() != juce::Font::getDefaultSansSerifFontName())
        return font;

    return juce::Font (typeface).withHeight (font.getHeight()).withHorizontalScale (font.getHorizontalScale());
}

juce::Font PanelLookAndFeel::getTextButtonFont (juce::TextButton& button, int buttonHeight)
{
    return inPanelTypeface (juce::LookAndFeel_V4::getTextButtonFont (button, buttonHeight));
}

juce::Font PanelLookAndFeel::getLabelFont (juce::Label& label)
{
    return inPanelTypeface (juce::LookAndFeel_V4::getLabelFont (label));
}

juce::Font PanelLookAndFeel::getComboBoxFont (juce::ComboBox& box)
{
    return inPanelTypeface (juce::LookAndFeel_V4::getComboBoxFont (box));
}

juce::Font PanelLookAndFeel::getPopupMenuFont()
{
    return inPanelTypeface (juce::LookAndFeel_V4::getPopupMenuFont());
}

juce::Font PanelLookAndFeel::getFittingLabelFont (juce::Label& label, juce::Rectangle<int> area)
{
    auto font = getLabelFont (label);

    // Only the label inside a combo box shrinks, in steps of half a unit. The height is tested
    // before each step, so 9.5 ends at 9.0 but 9.3 can end at 8.8; a font of 9 or less is left
    // alone.
    if (dynamic_cast<juce::ComboBox*> (label.getParentComponent()) != nullptr)
        while (font.getHeight() > 9.0f && font.getStringWidthFloat (label.getText()) > (float) area.getWidth())
            font.setHeight (font.getHeight() - 0.5f);

    return font;
}

juce::Font PanelLookAndFeel::getCaptionFont (juce::TextButton& button, const juce::String& text)
{
    auto font = getTextButtonFont (button, button.getHeight());
    // The 4 units are the 2 that drawButtonText takes off each side, so the two must change
    // together.
    const auto width = (float) button.getWidth() - 4.0f;

    while (font.getHeight() > 8.0f && font.getStringWidthFloat (text) > width)
        font.setHeight (font.getHeight() - 0.5f);

    return font;
}

void PanelLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool highlighted, bool down)
{
    if (dynamic_cast<MappableButton*> (&button) == nullptr)
    {
        juce::LookAndFeel_V4::drawButtonText (g, button, highlighted, down);
        return;
    }

    const auto text = button.getButtonText().trim();

    if (text.isEmpty())
        return;

    const auto area = button.getLocalBounds().reduced (2, 0);
    g.setFont (getCaptionFont (button, text));
    g.setColour (button.findColour (button.getToggleState() ? juce::TextButton::textColourOnId : juce::TextButton::textColourOffId)
                     .withMultipliedAlpha (button.isEnabled() ? 1.0f : 0.5f));
    // A text still too wide at the smallest size ends in an ellipsis.
    g.drawText (text, area, juce::Justification::centred, true);
}

void PanelLookAndFeel::drawLabel (juce::Graphics& g, juce::Label& label)
{
    g.fillAll (label.findColour (juce::Label::backgroundColourId));

    if (! label.isBeingEdited())
    {
        const auto alpha = label.isEnabled() ? 1.0f : 0.5f;
        const auto area = getLabelBorderSize (label).subtractedFrom (label.getLocalBounds());
        const auto font = getFittingLabelFont (label, area);

        g.setColour (label.findColour (juce::Label::textColourId).withMultipliedAlpha (alpha));
        g.setFont (font);

        const auto text = label.getText();

        if (text.isNotEmpty() && ! area.isEmpty() && g.clipRegionIntersects (area))
        {
            // A local arrangement is laid out afresh on each draw. As many lines are allowed as
            // fit whole: an area 30 high with a font of 14 gives 2, and one lower than the font
            // still gives 1.
            juce::GlyphArrangement arrangement;
            arrangement.addFittedText (font, text, (float) area.getX(), (float) area.getY(),
                                       (float) area.getWidth(), (float) area.getHeight(),
                                       label.getJustificationType(),
                                       juce::jmax (1, (int) ((float) area.getHeight() / font.getHeight())),
                                       label.getMinimumHorizontalScale());
            arrangement.draw (g);
        }

        g.setColour (label.findColour (juce::Label::outlineColourId).withMultipliedAlpha (alpha));
    }
    else if (label.isEnabled())
    {
        g.setColour (label.findColour (juce::Label::outlineColourId));
    }

    g.drawRect (label.getLocalBounds());
}

juce::Component* PanelLookAndFeel::getParentComponentForMenuOptions (const juce::PopupMenu::Options& options)
{
    if (auto* parent = options.getParentComponent())
        return parent;

    // Inside the window of the selector or button it opens from.
    if (auto* target = options.getTargetComponent())
        return target->getTopLevelComponent();

    return nullptr;
}
