#include "DialogFields.h"

namespace
{
    struct FieldFocusRequest final : private juce::Timer
    {
        explicit FieldFocusRequest (juce::Component& f) : field (&f), until (juce::Time::getMillisecondCounter() + 3000)
        {
            startTimer (25);
        }

        void timerCallback() override
        {
            if (field == nullptr || juce::Time::getMillisecondCounter() > until)
            {
                delete this;
                return;
            }

            auto* peer = field->getPeer();

            if (peer != nullptr && peer->isFocused() && field->isShowing())
            {
                if (! field->hasKeyboardFocus (true))
                    field->grabKeyboardFocus();

                delete this;
            }
        }

        juce::Component::SafePointer<juce::Component> field;
        const juce::uint32 until;
    };
}

void focusFieldWhenShown (juce::Component& field)
{
    new FieldFocusRequest (field);
}

void paintFocusRing (juce::Graphics& g, juce::Component& content)
{
    for (auto* child : content.getChildren())
    {
        if (child->isShowing() && child->hasKeyboardFocus (true))
        {
            g.setColour (juce::Colour (0xff2f7fd8));
            g.drawRoundedRectangle (child->getBounds().toFloat().expanded (2.5f), 4.0f, 2.0f);
        }
    }
}
