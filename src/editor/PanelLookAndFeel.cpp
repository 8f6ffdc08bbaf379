#include "PanelLookAndFeel.h"

void PanelLookAndFeel::drawLabel (juce::Graphics& g, juce::Label& label)
{
    g.fillAll (label.findColour (juce::Label::backgroundColourId));

    if (! label.isBeingEdited())
    {
        const auto alpha = label.isEnabled() ? 1.0f : 0.5f;
        const auto font = getLabelFont (label);

        g.setColour (label.findColour (juce::Label::textColourId).withMultipliedAlpha (alpha));
        g.setFont (font);

        const auto area = getLabelBorderSize (label).subtractedFrom (label.getLocalBounds());
        const auto text = label.getText();

        if (text.isNotEmpty() && ! area.isEmpty() && g.clipRegionIntersects (area))
        {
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
