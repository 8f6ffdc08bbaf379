#include "MappingCheck.h"
#include "ControlModes.h"
#include "Controls.h"

#include <map>

namespace
{
    struct Range { const char* name; int low, high; };
    const Range ranges[] = { { "chan", 1, 16 }, { "value", 0, 127 }, { "value1", 0, 127 },
                             { "value2", 0, 127 }, { "velo", 0, 127 } };

    // Digits with an optional sign, of any length (a long one is a number out of range).
    bool isWholeNumber (const juce::String& value)
    {
        auto text = value.trim();

        if (text.startsWithChar ('-'))
            text = text.substring (1);

        return text.isNotEmpty() && text.containsOnly ("0123456789");
    }

    bool isWithin (const juce::String& value, int low, int high)
    {
        const auto text = value.trim();
        return text.length() < 10 && text.getIntValue() >= low && text.getIntValue() <= high;
    }
}

juce::StringArray MappingCheck::findProblems (const juce::XmlElement& document)
{
    juce::StringArray findings;

    const auto key = document.getStringAttribute ("mode");
    ControlMode mode = modeMackie;

    if (! isModeKey (key, mode))
        findings.add ("map: " + (key.isEmpty() ? juce::String ("no mode") : "unknown mode '" + key + "'") + ", read as mackie");

    // The unit is told the mode's protocol whatever the file says.
    const auto protocol = protocolOfMode (mode);

    if (document.hasAttribute ("protocol") && document.getStringAttribute ("protocol") != juce::String (protocol))
        findings.add ("map: protocol '" + document.getStringAttribute ("protocol") + "' does not match mode "
                      + modeKey (mode) + ", which sends " + protocolName (protocol) + " (" + juce::String (protocol) + ")");

    const auto* controls = document.getChildByName ("controls");

    if (controls == nullptr)
        findings.add ("map: no \"controls\" element");

    std::map<int, int> seen;

    if (controls != nullptr)
    {
        for (const auto* control : controls->getChildIterator())
        {
            if (control->isTextElement())
                continue;

            if (! control->hasTagName ("control"))
            {
                findings.add ("element <" + control->getTagName() + ">: not a control");
                continue;
            }

            const auto idText = control->getStringAttribute ("id");
            const int id = idText.getIntValue();

            if (! isWholeNumber (idText) || ! isWithin (idText, firstControlId, lastControlId))
            {
                findings.add ("control " + (idText.isEmpty() ? juce::String ("without id") : "'" + idText + "'") + ": id outside 1..89");
                continue;
            }

            const auto who = "control " + juce::String (id) + ": ";
            ++seen[id];

            const auto kind = control->getStringAttribute ("kind");
            if (! control->hasAttribute ("kind"))
                findings.add (who + "no kind");
            else if (kindName (kindFromName (kind)) != kind)
                findings.add (who + "unknown kind '" + kind + "'");

            const auto type = control->getStringAttribute ("type");
            if (! control->hasAttribute ("type"))
                findings.add (who + "no type");
            else if (typeName (typeFromName (type)) != type)
                findings.add (who + "unknown type '" + type + "'");

            for (auto& r : ranges)
            {
                const auto v = control->getStringAttribute (r.name);

                if (! control->hasAttribute (r.name))
                    findings.add (who + "no " + r.name);
                else if (! isWholeNumber (v))
                    findings.add (who + r.name + " '" + v + "' is not a number");
                else if (! isWithin (v, r.low, r.high))
                    findings.add (who + r.name + " " + v.trim() + " outside " + juce::String (r.low) + ".." + juce::String (r.high));
            }
        }
    }

    for (int id = firstControlId; id <= lastControlId; ++id)
    {
        if (seen.count (id) == 0)
            findings.add ("control " + juce::String (id) + ": missing");
        else if (seen[id] > 1)
            findings.add ("control " + juce::String (id) + ": appears " + juce::String (seen[id]) + " times");
    }

    return findings;
}

void MappingCheck::clampToRanges (juce::ValueTree& map)
{
    for (auto control : map.getChildWithName (MapIds::controls))
    {
        for (auto& r : ranges)
        {
            const juce::Identifier name (r.name);

            if (! control.hasProperty (name))
                continue;

            const auto text = control.getProperty (name).toString();

            if (! isWholeNumber (text) || isWithin (text, r.low, r.high))
                continue;

            const bool negative = text.trim().startsWithChar ('-');
            control.setProperty (name, negative ? r.low : r.high, nullptr);
        }
    }
}
