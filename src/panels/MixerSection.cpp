/*
 * Builds eight mixer strips of labels and MappableButtons and shows an editing session's captions
 * on them. The constructor keeps each component alive in owned and records it with its bounds in
 * placed; adding children, laying out, searching and showing all walk placed. A button's id ties
 * it to its control: the session is asked for captions and tips by id, and the caption appears in
 * the label attached to the button.
 */
#include "MixerSection.h"
#include "ControlSection.h"

namespace
{
    // Coordinates are given for strip 0 and moved right by one pitch per strip, so all strips
    // share one set of numbers.
    juce::Rectangle<int> at (int strip, int x, int y, int w, int h)
    {
        return { x + MixerSection::stripPitch * strip, y, w, h };
    }
}

MixerSection::MixerSection()
{
    // The returned pointer does not own the label; owned does, so it stays valid as long as the
    // section keeps that entry.
    auto makeLabel = [this] (const juce::String& text, float fontHeight, bool editorColours) -> juce::Label*
    {
        auto l = std::make_unique<juce::Label> ("new label", text);
        l->setFont (juce::Font (juce::Font::getDefaultSansSerifFontName(), "Regular", fontHeight));
        l->setJustificationType (juce::Justification::centred);
        l->setEditable (false, false, false);
        l->setColour (juce::Label::textColourId, juce::Colour (0xff000000));

        if (editorColours)
        {
            l->setColour (juce::TextEditor::textColourId, juce::Colours::black);
            l->setColour (juce::TextEditor::backgroundColourId, juce::Colour (0x00000000));
        }
        else
        {
            l->setColour (juce::Label::backgroundColourId, juce::Colour (0x0affffff));
        }

        auto* raw = l.get();
        owned.push_back (std::move (l));
        return raw;
    };

    auto makeButton = [this] (const juce::String& name, int id) -> MappableButton*
    {
        auto b = std::make_unique<MappableButton> (name);
        // A TextButton starts with its name as its text. It is cleared here, and since every
        // button gets a caption label below, showCaption() leaves it empty.
        b->setButtonText ({});
        b->setId (id);
        b->addListener (this);
        auto* raw = b.get();
        owned.push_back (std::move (b));
        return raw;
    };

    // Only records the component. It becomes a child in the loop over placed further down, so the
    // order of these calls is the child order, and later children lie in front. Buttons therefore
    // cover labels where they overlap: a mute key spans y 260 to 294 and its label starts at 290.
    auto place = [this] (juce::Component* c, juce::Rectangle<int> r) { placed.push_back ({ c, r }); };

    // Labels, in child order.
    for (int s = 0; s < 8; ++s) place (strips[(size_t) s].fader  = makeLabel ("tagVol" + juce::String (s + 1), 15, false), at (s, 29, 229, 49, 15));
    for (int s = 0; s < 8; ++s) place (strips[(size_t) s].touch  = makeLabel ("tagTou" + juce::String (s + 1), 15, false), at (s, 29, 350, 49, 15));
    for (int s = 0; s < 8; ++s) place (strips[(size_t) s].select = makeLabel ("tagSela" + juce::String (s + 1), 13, false), at (s, 68, 246, 49, 15));
    for (int s = 0; s < 8; ++s) place (strips[(size_t) s].mute   = makeLabel ("tagMutb" + juce::String (s + 1), 13, false), at (s, 68, 290, 49, 15));
    for (int s = 0; s < 8; ++s) place (strips[(size_t) s].solo   = makeLabel ("tagSolc" + juce::String (s + 1), 13, false), at (s, 68, 335, 49, 15));
    for (int s = 0; s < 8; ++s) place (strips[(size_t) s].record = makeLabel ("tagRec" + juce::String (s + 1), 13, false), at (s, 68, 375, 49, 15));

    // Knob and push labels start with the same text on each strip until show() replaces it. The
    // number labels belong to no button and keep "(1)" to "(8)".
    auto knobLabel = [&] (int s) { place (strips[(size_t) s].knobLabel = makeLabel ("Pan. 1", 15, true), at (s, 27, 47, 51, 24)); };
    auto pushLabel = [&] (int s) { place (strips[(size_t) s].pushLabel = makeLabel ("Mon1", 15, true), at (s, 28, 118, 51, 24)); };
    auto number    = [&] (int s) { place (strips[(size_t) s].number = makeLabel ("(" + juce::String (s + 1) + ")", 15, true), at (s, 63, 152, 28, 15)); };

    knobLabel (0);
    pushLabel (0);
    for (int s = 1; s <= 6; ++s) knobLabel (s);
    for (int s = 1; s <= 6; ++s) pushLabel (s);
    for (int s = 0; s <= 6; ++s) number (s);
    knobLabel (7);
    pushLabel (7);
    number (7);

    // Buttons, in child order.
    auto knob = [&] (int s) { place (strips[(size_t) s].knob = makeButton ("pan" + juce::String (s + 1), 65 + s), at (s, 27, 71, 53, 32)); };
    // The bases set the id ranges: record 1-8, solo 9-16, mute 17-24, select 25-32, push 33-40,
    // touch 41-48, knob 65-72 and fader 77-84. The switch below relies on the first six, so change
    // both together.
    auto push = [&] (int s) { place (strips[(size_t) s].push = makeButton ("new button", 33 + s), at (s, 28, 102, 50, 21)); };
    auto recordKey = [&] (int s) { place (strips[(size_t) s].recordKey = makeButton ("new button", 1 + s), at (s, 80, 350, 26, 26)); };
    auto soloKey   = [&] (int s) { place (strips[(size_t) s].soloKey = makeButton ("new button", 9 + s), at (s, 76, 305, 33, 34)); };
    auto muteKey   = [&] (int s) { place (strips[(size_t) s].muteKey = makeButton ("new button", 17 + s), at (s, 76, 260, 33, 34)); };
    auto selectKey = [&] (int s) { place (strips[(size_t) s].selectKey = makeButton ("new button", 25 + s), at (s, 76, 216, 33, 34)); };

    knob (0);
    push (0);

    for (int s = 0; s < 8; ++s)
    {
        auto* touch = makeButton (s == 0 ? "new button" : "", 41 + s);
        if (s > 0)
            touch->setInterceptsMouseClicks (true, true);
        place (strips[(size_t) s].touchButton = touch, at (s, 38, 311, 29, 33));
    }

    recordKey (0);

    // Fader buttons come after the touch buttons and so win the one pixel row they share: a fader
    // ends at 253 + 59 = 312 and a touch button starts at 311.
    for (int s = 0; s < 8; ++s)
        place (strips[(size_t) s].faderButton = makeButton ("new button", 77 + s), at (s, 38, 253, 29, 59));

    for (int s = 1; s < 8; ++s)
    {
        knob (s);
        push (s);
    }

    soloKey (0);
    muteKey (0);
    selectKey (0);

    for (int s = 1; s < 8; ++s)
    {
        recordKey (s);
        soloKey (s);
        muteKey (s);
        selectKey (s);
    }

    for (auto& p : placed)
        addAndMakeVisible (p.component);

    // Captions and colours, once.
    {
        for (auto& p : placed)
        {
            if (auto* b = dynamic_cast<MappableButton*> (p.component))
            {
                b->setAlpha (1.0f);
                // Zero alpha leaves an unselected button invisible but still clickable; the "on"
                // colour is translucent, so what lies behind shows through.
                b->setColour (juce::TextButton::buttonColourId, juce::Colour (0x00000000));
                b->setColour (juce::TextButton::buttonOnColourId, juce::Colour (0x706655a8));
            }
        }

        for (int s = 0; s < 8; ++s)
        {
            auto& strip = strips[(size_t) s];
            strip.knob->setCaptionLabel (strip.knobLabel);
            strip.knob->setKind (kindKnob);
        }

        for (int s = 0; s < 8; ++s)
        {
            auto& strip = strips[(size_t) s];
            strip.faderButton->setCaptionLabel (strip.fader);
            strip.faderButton->setKind (kindFader);
        }

        // Ids 1 to 48 form six blocks of eight. For id 19, 18 % 8 = 2 picks the third strip and 18
        // / 8 = 2 the mute key, matching 17 + 2 above. These buttons keep the default kind,
        // kindButton.
        for (int id = 1; id <= 48; ++id)
        {
            auto& strip = strips[(size_t) ((id - 1) % 8)];
            MappableButton* b = nullptr;
            juce::Label* caption = nullptr;

            switch ((id - 1) / 8)
            {
                case 0: b = strip.recordKey; caption = strip.record; break;
                case 1: b = strip.soloKey; caption = strip.solo; break;
                case 2: b = strip.muteKey; caption = strip.mute; break;
                case 3: b = strip.selectKey; caption = strip.select; break;
                case 4: b = strip.push; caption = strip.pushLabel; break;
                default: b = strip.touchButton; caption = strip.touch; break;
            }

            b->setCaptionLabel (caption);
        }
    }
    // Must come after placed is filled, because the size change calls resized(), which sets the
    // bounds from it.
    setSize (600, 400);
}

MixerSection::~MixerSection()
{
    for (auto& c : owned)
        if (auto* b = dynamic_cast<juce::Button*> (c.get()))
            b->removeListener (this);
}

// Returns nullptr for an id no button has, such as 0, 49 to 64 or 73 to 76, so callers must check.
MappableButton* MixerSection::getButtonForId (int id) const
{
    for (auto& p : placed)
        if (auto* b = dynamic_cast<MappableButton*> (p.component))
            if (b->getId() == id)
                return b;

    return nullptr;
}

// The tip function stored in each button holds the session by reference and runs whenever a tip is
// requested, so the session must live until show() is called with another one or the buttons are
// gone. Captions are copied now, so a changed assignment appears only after another call.
void MixerSection::show (const EditingSession& session)
{
    const auto tip = [&session] (int id) { return session.tooltip (id); };

    for (auto& p : placed)
    {
        if (auto* b = dynamic_cast<MappableButton*> (p.component))
        {
            b->tooltipSource = tip;
            b->showCaption (session.caption (b->getId()));
        }
    }
}

void MixerSection::paint (juce::Graphics&) {}

// The bounds are fixed, so a different section size does not scale or move the controls.
void MixerSection::resized()
{
    for (auto& p : placed)
        p.component->setBounds (p.bounds);
}

void MixerSection::buttonClicked (juce::Button*) {}
