#pragma once

// The on-screen counterpart of one hardware control: bound to the control's record in
// the current map, showing a caption of its assignment, and the single write path for
// edits of the control's message.

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

#include "model/ControlModes.h"
#include "model/ZantorPlus.h"

class MappableButton : public juce::TextButton
{
public:
    explicit MappableButton (const juce::String& name);
    ~MappableButton() override;

    void setCaptionLabel (juce::Label* label);
    juce::Label* getCaptionLabel() const noexcept { return captionLabel; }

    void setKind (ControlKind newKind);
    ControlKind getKind() const;

    int getId() const;
    void setId (int newId);

    // Binds the button to one "control" record; an invalid record reads as zeros.
    void bindControl (juce::ValueTree control);

    // The value the button stands for: the record's "value", or the value shown in its
    // place (showValue) until the button is bound again or its value is set.
    int getValue() const;
    // Shows the button as standing for v without writing the record or the unit's tables
    // (the jog buttons on a page whose function the record does not hold); nothing: the
    // record's value again.
    void showValue (int v);
    void showValue (std::optional<int> v);
    int getValue1() const;
    int getValue2() const;

    // The record writes (ControlEdits.h) with the caption brought up to date.
    void setChannel (int channel);
    void setType (int type);
    void setValue1 (ControlMode mode, ControlKind kindPassed, int v);
    void setValue2 (ControlMode mode, ControlKind kindPassed, int v);
    void setValue (int v);
    void setVelocity (int v);

    virtual void updateCaption();
    virtual juce::String getCaptionText() const;

    // Its place on the unit and the message it sends ("Strip 3 mute — Note 18, channel 1").
    juce::String getTooltip() override;

private:
    juce::Label* captionLabel = nullptr;
    int id = 0;
    std::optional<int> shownValue;
    ControlKind kind = kindButton;
    juce::ValueTree record;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MappableButton)
};
