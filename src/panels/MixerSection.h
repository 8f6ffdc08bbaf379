#pragma once

// The clickable overlay of the eight channel strips the main unit and the extender
// share. Paints nothing; the editor draws the unit behind it.

#include "MappableButton.h"
#include "session/EditingSession.h"

class MixerSection : public juce::Component,
                     public juce::Button::Listener
{
public:
    MixerSection();
    ~MixerSection() override;

    // Shows the session's map: every control's caption and tip (the jog buttons stand for
    // the page shown).
    void show (const EditingSession& session);

    void paint (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;

    // The button of a control id (1..48, 65..72, 77..84), or null.
    MappableButton* getButtonForId (int id) const;

    static constexpr int stripPitch = 94;

private:
    struct Placed
    {
        juce::Component* component;
        juce::Rectangle<int> bounds;
    };

    std::vector<std::unique_ptr<juce::Component>> owned;
    std::vector<Placed> placed; // child order

    // Per strip (index 0..7): the caption labels and buttons.
    struct Strip
    {
        juce::Label *fader = nullptr, *touch = nullptr, *select = nullptr, *mute = nullptr,
                    *solo = nullptr, *record = nullptr, *knobLabel = nullptr, *pushLabel = nullptr, *number = nullptr;
        MappableButton *knob = nullptr, *push = nullptr, *selectKey = nullptr, *muteKey = nullptr,
                       *soloKey = nullptr, *recordKey = nullptr, *faderButton = nullptr, *touchButton = nullptr;
    };
    std::array<Strip, 8> strips;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MixerSection)
};
