#pragma once

// A small question for one whole number (the step per strip of a paste): a field, the
// number's range, OK and Cancel. The caller reads the number after the dialog closes with 1.

#include <juce_gui_basics/juce_gui_basics.h>

#include "DialogFields.h"

class StepAskComponent : public juce::Component
{
public:
    StepAskComponent (const juce::String& question, int initial, int lowest, int highest);

    void resized() override;
    // The field with the keys has a ring.
    void paintOverChildren (juce::Graphics& g) override;
    void focusOfChildComponentChanged (FocusChangeType) override { repaint(); }

    // The number typed, when it is a whole number in the range.
    bool isValid() const;
    int getValue() const;

    juce::Label question, problem;
    juce::TextEditor field;
    juce::TextButton okButton { "OK" }, cancelButton { "Cancel" };

private:
    const int lowest, highest;
    void update();
    void close (int result);

    std::unique_ptr<FieldFocus> firstFocus;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StepAskComponent)
};
