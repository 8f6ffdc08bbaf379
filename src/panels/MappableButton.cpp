#include "MappableButton.h"

MappableButton::MappableButton (const juce::String& name)
    : juce::TextButton (name)
{
    setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xff87cefa));

    // A control is picked with the mouse or the arrow keys, never a Tab stop: the editor
    // panel keeps the keyboard focus while a control is selected.
    setWantsKeyboardFocus (false);
    setMouseClickGrabsKeyboardFocus (false);
}

MappableButton::~MappableButton() = default;

void MappableButton::setCaptionLabel (juce::Label* label) { captionLabel = label; }
void MappableButton::setKind (ControlKind newKind)       { kind = newKind; }
ControlKind MappableButton::getKind() const               { return kind; }
int MappableButton::getId() const                         { return id; }
void MappableButton::setId (int newId)                    { id = newId; }

void MappableButton::showCaption (const juce::String& text)
{
    caption = text;

    if (captionLabel != nullptr)
        captionLabel->setText (caption, juce::dontSendNotification);
    else
        setButtonText (caption);
}

juce::String MappableButton::getCaptionText() const
{
    return caption;
}

juce::String MappableButton::getTooltip()
{
    return tooltipSource != nullptr ? tooltipSource (id) : juce::String();
}
