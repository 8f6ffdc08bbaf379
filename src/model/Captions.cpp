#include "Captions.h"

juce::String captionText (ControlMode mode, ControlKind kind, int id, int value, int value1, int value2)
{
    if (mode == modeUsrdefHui)
    {
        const auto i = huiPairIndexOrDefault (kind, value1, value2);
        return valueLabel (mode, kind, functionIndex (mode, kind, i), nibbleCC);
    }

    if (mode == modeProTools)
        return functionName (mode, kind, functionIndex (mode, kind, value));

    switch (slotType (mode, id))
    {
        case 0:
            return {};
        case nibbleNote:
            if (mode == modeLogic)
                return functionName (mode, kind, functionIndex (mode, kind, value));
            return noteName (value);
        case nibbleCC:
            return juce::String::formatted ("CC%d", value);
        case nibblePitch:
            return juce::String::formatted ("PB.%d", slotChannel (mode, id));
        default:
            return "ErrMidiMsgType";
    }
}

juce::String captionOfControl (ControlMode mode, int id, const juce::ValueTree& control)
{
    return captionText (mode, controlKind (id), id, control.getProperty (MapIds::value),
                        control.getProperty (MapIds::value1), control.getProperty (MapIds::value2));
}
