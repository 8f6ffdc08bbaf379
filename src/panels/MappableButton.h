#pragma once

// The on-screen counterpart of one hardware control: bound to the control's record in
// the current map, showing a caption of its assignment, and the single write path for
// edits of the control's message.

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

#include "model/ControlModes.h"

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
    // (the jog buttons on a page whose function the record does not hold).
    void showValue (int v);
    int getValue1() const;
    int getValue2() const;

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
    SlotRecord& slot() const;
    void setPairByte (ControlMode mode, ControlKind kindPassed, int byteIndex, int v);

    juce::Label* captionLabel = nullptr;
    int id = 0;
    std::optional<int> shownValue;
    ControlKind kind = kindButton;
    juce::Value value { juce::var (0) }, type { juce::var (0) }, chan { juce::var (0) },
                value1 { juce::var (0) }, value2 { juce::var (0) }, velo { juce::var (0) };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MappableButton)
};

// The store's current mode (mackie when there is no store).
ControlMode currentMode();
