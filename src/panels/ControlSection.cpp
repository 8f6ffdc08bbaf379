/*
 * Builds the overlay from one fixed table of labels and buttons and keeps it in step with an
 * editing session. The constructor turns each table row into a child at the same position, so
 * element number n is children[n - 1] for the lookups, the caption pairing and the layout alike.
 * show() then takes captions and tips from the session, and gives the two jog buttons the control
 * ids of the page shown. The click callback does nothing.
 */
#include "ControlSection.h"


namespace
{
    enum class Kind { label, button };

    // One row of the table. Labels use the text, font height and background flag and carry id 0;
    // buttons use the id instead. Bounds are relative to this component and may start left of it:
    // a caption at x -5 and 49 wide centres its text near x 19, in line with a 29 wide key at x 4.
    struct ElementSpec
    {
        Kind what;
        const char* text;       // label text
        int id;                 // control id of a button
        int x, y, w, h;
        float fontHeight;
        bool clearBackground;
    };

    // Child order, bounds and texts of the view (elements 1..38).
    const ElementSpec elements[] = {
        { Kind::label,  "(M)",    0, 29, 194, 28, 15, 15, true },
        { Kind::label,  "Vol.M",  0, -5, 271, 49, 15, 13, false },
        { Kind::label,  "Tou.M",  0, -5, 392, 49, 15, 13, false },
        { Kind::label,  "Sel.M",  0, 34, 288, 49, 15, 13, false },
        { Kind::label,  "Mute.M", 0, 34, 332, 49, 15, 13, false },
        { Kind::label,  "Solo.M", 0, 34, 377, 49, 15, 13, false },
        { Kind::label,  "Lock",   0, 34, 417, 49, 15, 13, true },
        { Kind::button, "", 53,   4, 353, 29, 33, 0, false },
        { Kind::button, "", 52,  42, 258, 33, 34, 0, false },
        { Kind::button, "", 51,  42, 302, 33, 34, 0, false },
        { Kind::button, "", 50,  42, 347, 33, 34, 0, false },
        { Kind::button, "", 49,  46, 392, 26, 26, 0, false },
        { Kind::button, "", 54,  97,  67, 33, 34, 0, false },
        { Kind::button, "", 55, 147,  67, 33, 34, 0, false },
        { Kind::button, "", 56,  97, 113, 33, 34, 0, false },
        { Kind::button, "", 57, 147, 113, 33, 34, 0, false },
        { Kind::button, "", 58,  97, 159, 33, 34, 0, false },
        { Kind::button, "", 59, 147, 159, 33, 34, 0, false },
        { Kind::button, "", 60,  97, 205, 33, 34, 0, false },
        { Kind::button, "", 61, 147, 205, 33, 34, 0, false },
        { Kind::button, "", 62,  97, 250, 33, 34, 0, false },
        { Kind::button, "", 63, 147, 250, 33, 34, 0, false },
        { Kind::button, "", 73,  94, 332, 47, 59, 0, false },
        { Kind::button, "", 74, 140, 332, 47, 59, 0, false },
        { Kind::button, "", 64,  96, 390, 88, 33, 0, false },
        { Kind::button, "", 75, 101, 299, 26, 26, 0, false },
        { Kind::button, "", 76, 150, 299, 26, 26, 0, false },
        { Kind::label,  "1<",     0,  89,  53, 49, 15, 15, false },
        { Kind::label,  ">1",     0, 139,  53, 49, 15, 15, false },
        { Kind::label,  "<<8",    0,  89,  99, 49, 15, 15, false },
        { Kind::label,  "8>>",    0, 139,  99, 49, 15, 15, false },
        { Kind::label,  "<<",     0,  89, 145, 49, 15, 15, false },
        { Kind::label,  ">>",     0, 139, 145, 49, 15, 15, false },
        { Kind::label,  ">",      0,  89, 191, 49, 15, 15, false },
        { Kind::label,  "[]",     0, 139, 191, 49, 15, 15, false },
        { Kind::label,  "Record", 0,  89, 236, 49, 15, 15, false },
        { Kind::label,  "Loop",   0, 139, 236, 49, 15, 15, false },
        { Kind::button, "", 85,   4, 295, 29, 59, 0, false },
    };

    // A row added at the end is laid out without further change, but one inserted earlier shifts
    // the element numbers below.
    constexpr int numElements = (int) std::size (elements);

    // Element numbers (1-based) of the buttons of ids 49..64, in binding order, and the
    // caption label element of each (0: none).
    const int keyElements[16]   = { 12, 11, 10, 9, 8, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 25 };
    // For id 50, index 1 gives button element 11 and caption element 6, "Solo.M".
    const int keyCaptions[16]   = { 0, 6, 5, 4, 3, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 0 };

    constexpr int jogLeftElement = 23, jogRightElement = 24, layerKey1Element = 26, layerKey2Element = 27;
    constexpr int masterFaderElement = 38, masterCaptionElement = 2;

    // Colours are ARGB; alpha 0x70 is 112 of 255, so this one stays translucent.
    const juce::Colour onColour (0x706655a8);
    const juce::Colour lightCyan (0xffd0ffff);
}

//==============================================================================
ControlSection::ControlSection()
{
    setName ("ControlSection");

    for (auto& e : elements)
    {
        if (e.what == Kind::label)
        {
            auto l = std::make_unique<juce::Label> ("new label", e.text);
            l->setFont (juce::Font (juce::Font::getDefaultSansSerifFontName(), "Regular", e.fontHeight));
            l->setJustificationType (juce::Justification::centred);
            l->setEditable (false, false, false);
            l->setColour (juce::Label::textColourId, juce::Colour (0xff000000));
            // The second background is white at alpha 10 of 255, barely visible.
            l->setColour (juce::Label::backgroundColourId, e.clearBackground ? juce::Colour (0x00000000) : juce::Colour (0x0affffff));
            children.push_back (std::move (l));
        }
        else
        {
            auto b = std::make_unique<MappableButton> (e.id == 85 ? "new button" : "");
            b->setButtonText ({});
            b->setId (e.id);
            b->addListener (this);
            // The button of id 49 lets mouse clicks through to whatever lies behind it.
            b->setInterceptsMouseClicks (e.id != 49, e.id != 49);
            children.push_back (std::move (b));
        }

        // Later rows lie in front of earlier ones where bounds overlap, as the two jog buttons do
        // by one pixel (94 + 47 = 141 against x 140).
        addAndMakeVisible (children.back().get());
    }

    // These pointers do not own their buttons; children does, and it must be filled before the
    // lookups.
    jogLeft = button (jogLeftElement);
    jogRight = button (jogRightElement);
    layerKey1 = button (layerKey1Element);
    layerKey2 = button (layerKey2Element);

    // The change of size calls resized(), which indexes a child for every table row, so this has
    // to come after the loop that creates them.
    setSize (600, 400);

    for (auto& c : children)
    {
        if (auto* b = dynamic_cast<MappableButton*> (c.get()))
        {
            b->setAlpha (1.0f);
            b->setColour (juce::TextButton::buttonOnColourId, onColour);
        }
    }

    for (int i = 0; i < 16; ++i)
    {
        auto* b = button (keyElements[i]);

        // 0 means no caption and must not reach label(), where it would become index -1 cast to
        // size_t.
        if (keyCaptions[i] != 0)
            b->setCaptionLabel (label (keyCaptions[i]));

        b->setColour (juce::TextButton::buttonColourId, juce::Colour (0x20404040));

        if (keyCaptions[i] != 0)
        {
            b->setColour (juce::TextButton::textColourOffId, lightCyan);
        }
        else
        {
            // Fully transparent text in both states hides whatever text a key without a caption
            // label would draw.
            b->setColour (juce::TextButton::textColourOffId, juce::Colour (0x00000000));
            b->setColour (juce::TextButton::textColourOnId, juce::Colour (0x00000000));
        }
    }

    auto* master = button (masterFaderElement);
    master->setCaptionLabel (label (masterCaptionElement));
    master->setKind (kindMasterFader);
    master->setColour (juce::TextButton::buttonColourId, juce::Colour (0x00000000));

    for (auto* key : { layerKey1, layerKey2 })
    {
        key->setKind (kindButton);
        key->setColour (juce::TextButton::textColourOffId, juce::Colour (0x00000000));
        key->setColour (juce::TextButton::textColourOnId, juce::Colour (0x00000000));
        key->setColour (juce::TextButton::buttonColourId, juce::Colour (0x28404040));
    }

    for (auto* jog : { jogLeft, jogRight })
    {
        // Only the starting kind: show() sets it again from the id the page gives.
        jog->setKind (kindJogWheel);
        jog->setColour (juce::TextButton::textColourOffId, lightCyan);
        jog->setColour (juce::TextButton::buttonColourId, juce::Colour (0x28404040));
    }
}

ControlSection::~ControlSection()
{
    // The buttons are still alive here, because members are destroyed after the destructor's body.
    for (auto& c : children)
        if (auto* b = dynamic_cast<juce::Button*> (c.get()))
            b->removeListener (this);
}

// Takes a 1-based element number from 1 to 38, unchecked. Null when that element is a button.
juce::Label* ControlSection::label (int element) const
{
    return dynamic_cast<juce::Label*> (children[(size_t) (element - 1)].get());
}

MappableButton* ControlSection::button (int element) const
{
    return dynamic_cast<MappableButton*> (children[(size_t) (element - 1)].get());
}

// Searches the ids the buttons hold now. The jog buttons answer to 73 and 74 only until show()
// gives them the ids of another page.
MappableButton* ControlSection::getButtonForId (int id) const
{
    for (auto& c : children)
        if (auto* b = dynamic_cast<MappableButton*> (c.get()))
            if (b->getId() == id)
                return b;

    return nullptr;
}

void ControlSection::show (const EditingSession& session)
{
    // Holds the session by reference and stays in the buttons after show() returns, so the session
    // must outlive their use of it.
    const auto tip = [&session] (int id) { return session.tooltip (id); };

    for (auto& c : children)
    {
        if (auto* b = dynamic_cast<MappableButton*> (c.get()))
        {
            b->tooltipSource = tip;

            if (b == jogLeft || b == jogRight)
            {
                // The buttons stand for the page's directions.
                const int direction = b == jogLeft ? 0 : 1;
                // The jog buttons are recognised by pointer, not by id, since their id changes
                // with the page. The kind is derived from the new id, and the caption is asked for
                // by direction.
                const int id = session.jogButtonId (direction);
                b->setId (id);
                b->setKind (controlKind (id));
                b->showCaption (session.jogCaption (direction));
            }
            else
            {
                b->showCaption (session.caption (b->getId()));
            }
        }
    }
}

void ControlSection::paint (juce::Graphics&) {}

void ControlSection::resized()
{
    // Bounds are fixed and ignore the component's own size, so resizing never scales or moves the
    // controls.
    for (int i = 0; i < numElements; ++i)
    {
        auto& e = elements[i];
        children[(size_t) i]->setBounds (e.x, e.y, e.w, e.h);
    }
}

void ControlSection::buttonClicked (juce::Button*) {}
