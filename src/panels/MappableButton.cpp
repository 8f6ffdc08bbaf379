#include "MappableButton.h"

#include "link/ControlMessages.h"
#include "model/Captions.h"
#include "model/ControlEdits.h"
#include "model/ZantorPlus.h"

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

void MappableButton::bindControl (juce::ValueTree control)
{
    id = control.getProperty (MapIds::id);
    shownValue.reset();
    record = control;
    updateCaption();
}

int MappableButton::getValue() const  { return shownValue.has_value() ? *shownValue : (int) record[MapIds::value]; }
int MappableButton::getValue1() const { return record[MapIds::value1]; }
int MappableButton::getValue2() const { return record[MapIds::value2]; }

void MappableButton::showValue (int v)
{
    showValue (std::optional<int> (v));
}

void MappableButton::showValue (std::optional<int> v)
{
    shownValue = v;
    updateCaption();
}

void MappableButton::setChannel (int channel)
{
    ControlEdits::writeChannel (currentMode(), id, record, channel);
    updateCaption();
}

void MappableButton::setType (int t)
{
    ControlEdits::writeType (currentMode(), id, record, t);
    updateCaption();
}

void MappableButton::setValue1 (ControlMode mode, ControlKind kindPassed, int v)
{
    ControlEdits::writeValue1 (mode, kindPassed, id, record, v);
    updateCaption();
}

void MappableButton::setValue2 (ControlMode mode, ControlKind kindPassed, int v)
{
    ControlEdits::writeValue2 (mode, kindPassed, id, record, v);
    updateCaption();
}

void MappableButton::setValue (int v)
{
    ControlEdits::writeValue (currentMode(), id, record, v);
    shownValue.reset();
    updateCaption();
}

void MappableButton::setVelocity (int v)
{
    ControlEdits::writeVelocity (currentMode(), id, record, v, getValue());
}

void MappableButton::updateCaption()
{
    const auto caption = getCaptionText();

    if (captionLabel != nullptr)
        captionLabel->setText (caption, juce::dontSendNotification);
    else
        setButtonText (caption);
}

juce::String MappableButton::getTooltip()
{
    // The jog buttons of a fixed mode keep their ids on every page; they stand for the
    // page's directions.
    int shownId = id;
    if ((id == 73 || id == 74) && jogPage != 0)
        shownId = jogPage == 1 ? id + 13 : id + 15;

    auto place = controlPlaceName (shownId);

    if (place == "(none)")
        return {};

    place = place.substring (0, 1).toUpperCase() + place.substring (1);

    if (auto* store = ZantorPlus::getInstance())
        if (const auto message = describeControlMessage (store->getCurrentMap(), store->getMode(), shownId); message.isNotEmpty())
            return place + juce::String (juce::CharPointer_UTF8 (" \xe2\x80\x94 ")) + message;

    return place;
}

juce::String MappableButton::getCaptionText() const
{
    return captionText (currentMode(), kind, id, getValue(), getValue1(), getValue2());
}
