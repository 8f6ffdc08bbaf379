#include "MappableButton.h"

#include "link/ControlMessages.h"
#include "model/Captions.h"
#include "model/ZantorPlus.h"

ControlMode currentMode()
{
    if (auto* store = ZantorPlus::getInstance())
        return store->getMode();

    return modeMackie;
}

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

    value.referTo (control.getPropertyAsValue (MapIds::value, nullptr, false));
    type.referTo (control.getPropertyAsValue (MapIds::type, nullptr, false));
    chan.referTo (control.getPropertyAsValue (MapIds::chan, nullptr, false));
    value1.referTo (control.getPropertyAsValue (MapIds::value1, nullptr, false));
    value2.referTo (control.getPropertyAsValue (MapIds::value2, nullptr, false));
    velo.referTo (control.getPropertyAsValue (MapIds::velo, nullptr, false));

    updateCaption();
}

int MappableButton::getValue() const  { return shownValue.has_value() ? *shownValue : (int) value.getValue(); }

void MappableButton::showValue (int v)
{
    shownValue = v;
    updateCaption();
}
int MappableButton::getValue1() const { return value1.getValue(); }
int MappableButton::getValue2() const { return value2.getValue(); }

SlotRecord& MappableButton::slot() const
{
    return slotRecord (currentMode(), hardwareSlot (id));
}

void MappableButton::setChannel (int channel)
{
    if (isMcpMode (currentMode()))
    {
        auto& s = slot();
        s.status = (juce::uint8) ((s.status & 0xF0) | ((channel - 1) & 0x0F));
    }

    chan = channel;
    updateCaption();
}

void MappableButton::setType (int t)
{
    if (isMcpMode (currentMode()))
    {
        auto& s = slot();
        s.type = (juce::uint8) t;
        s.status = (juce::uint8) (((t * 16) & 0xF0) | (s.status & 0x0F));
    }

    juce::String name;
    if (t == nibbleNote)       name = typeName (typeNote);
    else if (t == nibbleCC)    name = typeName (typeCC);
    else if (t == nibblePitch) name = typeName (typePitch);
    else if (t == 0)           name = typeName (typeNull);

    type = name;
    updateCaption();
}

void MappableButton::setPairByte (ControlMode mode, ControlKind kindPassed, int byteIndex, int v)
{
    if (mode != modeUsrdefHui)
        return;

    if (auto* pair = huiWorkingPair (kindPassed, id))
        (*pair)[(size_t) byteIndex] = (juce::uint8) v;
}

void MappableButton::setValue1 (ControlMode mode, ControlKind kindPassed, int v)
{
    setPairByte (mode, kindPassed, 0, v);
    value1 = v;
    updateCaption();
}

void MappableButton::setValue2 (ControlMode mode, ControlKind kindPassed, int v)
{
    setPairByte (mode, kindPassed, 1, v);
    value2 = v;
    updateCaption();
}

void MappableButton::setValue (int v)
{
    if (isMcpMode (currentMode()))
        slot().data1 = (juce::uint8) v;

    shownValue.reset();
    value = v;
    updateCaption();
}

void MappableButton::setVelocity (int v)
{
    if (currentMode() == modeUsrdefMcp)
        slot().data2 = (juce::uint8) v;

    auto& pair = rotationPairs[(size_t) (isKnobControl (id) ? id - 65 : 8)];
    pair[isRelativeEncoderController (getValue()) ? 0 : 1] = (juce::uint8) v;

    velo = v;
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
