/*
 * Polls every 25 ms until the window has the focus, then moves it to the field once and stops; a
 * separate helper paints the focus ring.
 */
#include "DialogFields.h"

FieldFocus::FieldFocus (juce::Component& f)
    : field (f), until (juce::Time::getMillisecondCounter() + 3000)
{
    startTimer (25);
}

FieldFocus::~FieldFocus()
{
    stopTimer();
}

void FieldFocus::timerCallback()
{
    if (juce::Time::getMillisecondCounter() > until)
    {
        stopTimer();
        return;
    }

    auto* peer = field.getPeer();

    if (peer != nullptr && peer->isFocused() && field.isShowing())
    {
        // Passing true counts focus inside the field's own children, so it is not taken from them.
        if (! field.hasKeyboardFocus (true))
            field.grabKeyboardFocus();

        stopTimer();
    }
}

void paintFocusRing (juce::Graphics& g, juce::Component& content)
{
    for (auto* child : content.getChildren())
    {
        if (child->isShowing() && child->hasKeyboardFocus (true))
        {
            g.setColour (juce::Colour (0xff2f7fd8));
            // Reaches outside the child's bounds, so the parent must draw it.
            g.drawRoundedRectangle (child->getBounds().toFloat().expanded (2.5f), 4.0f, 2.0f);
        }
    }
}
