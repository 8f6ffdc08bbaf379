/*
 * Runs the content of a dialog that asks for one whole number. Each edit of the field passes
 * through update(), which enables OK and shows or clears the range hint by the verdict of
 * isValid(). OK and Return end the modal state with 1, Cancel and Escape with 0; the number itself
 * stays in the field, so it has to be read while this component still exists.
 */
#include "StepAskComponent.h"

StepAskComponent::StepAskComponent (const juce::String& text, int initial, int low, int high)
    : lowest (low), highest (high)
{
    question.setText (text, juce::dontSendNotification);
    problem.setColour (juce::Label::textColourId, juce::Colour (0xffb00000));
    addAndMakeVisible (question);
    addAndMakeVisible (problem);

    // Five characters hold a minus and four digits. The filter lets a minus stand anywhere, so
    // isValid() still has to check the shape.
    field.setInputRestrictions (5, "-0123456789");
    // Sent without a change message, hence the explicit update() at the end of the constructor.
    field.setText (juce::String (initial), false);
    field.setJustification (juce::Justification::centred);
    field.onTextChange = [this] { update(); };
    // Return reaches the field even while OK is disabled, so validity is tested here too.
    field.onReturnKey = [this] { if (isValid()) close (1); };
    field.onEscapeKey = [this] { close (0); };
    addAndMakeVisible (field);

    okButton.onClick = [this] { if (isValid()) close (1); };
    cancelButton.onClick = [this] { close (0); };
    addAndMakeVisible (okButton);
    addAndMakeVisible (cancelButton);

    setSize (340, 130);
    update();
    firstFocus = std::make_unique<FieldFocus> (field);
}

void StepAskComponent::resized()
{
    question.setBounds (14, 10, getWidth() - 28, 22);
    field.setBounds (14, 38, 80, 24);
    problem.setBounds (104, 38, getWidth() - 118, 24);
    cancelButton.setBounds (getWidth() - 104, getHeight() - 36, 90, 24);
    okButton.setBounds (cancelButton.getX() - 100, getHeight() - 36, 90, 24);
}

bool StepAskComponent::isValid() const
{
    const auto text = field.getText().trim();
    const auto digits = text.startsWithChar ('-') ? text.substring (1) : text;
    // "-12" leaves "12" and passes on to the range test; "-" leaves nothing and fails. "1-2" fails
    // on its characters, where getIntValue() alone would read 1.
    return digits.isNotEmpty() && digits.length() <= 4 && digits.containsOnly ("0123456789")
        && getValue() >= lowest && getValue() <= highest;
}

int StepAskComponent::getValue() const
{
    return field.getText().trim().getIntValue();
}

void StepAskComponent::update()
{
    okButton.setEnabled (isValid());
    problem.setText (isValid() ? juce::String() : "a whole number from " + juce::String (lowest) + " to " + juce::String (highest),
                     juce::dontSendNotification);
}

void StepAskComponent::close (int result)
{
    // Outside a DialogWindow there is no modal state to end, and the call does nothing.
    if (auto* dialog = findParentComponentOfClass<juce::DialogWindow>())
        dialog->exitModalState (result);
}

void StepAskComponent::paintOverChildren (juce::Graphics& g)
{
    paintFocusRing (g, *this);
}
