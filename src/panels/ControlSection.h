#pragma once

// The clickable overlay of the main unit's right-hand part: master fader and touch, the
// keys beside it, the lock key, bank, transport and function keys, the jog wheel with
// its page keys and the wide key below it. Paints nothing; the editor draws the unit.

#include "MappableButton.h"
#include "session/EditingSession.h"
#include "session/JogWheel.h"

class ControlSection : public juce::Component,
                       public juce::Button::Listener
{
public:
    ControlSection();
    ~ControlSection() override;

    // Shows the session's map: every control's caption and tip (the jog buttons stand for
    // the page shown).
    void show (const EditingSession& session);

    void paint (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;

    // The jog-wheel buttons of directions 0 and 1 and the page keys of pages 1 and 2.
    MappableButton* jogLeft = nullptr;
    MappableButton* jogRight = nullptr;
    MappableButton* layerKey1 = nullptr;
    MappableButton* layerKey2 = nullptr;

    // The button of a control id, or null.
    MappableButton* getButtonForId (int id) const;

private:
    struct Element;
    std::vector<std::unique_ptr<juce::Component>> children;

    juce::Label* label (int element) const;
    MappableButton* button (int element) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ControlSection)
};
