#include "MappingCheck.h"
#include "ControlModes.h"
#include "Controls.h"

#include <array>

namespace
{
    struct Range { const char* name; int low, high, fallback; };
    const Range ranges[] = { { "chan", 1, 16, 1 }, { "value", 0, 127, 0 }, { "value1", 0, 127, 0 },
                             { "value2", 0, 127, 0 }, { "velo", 0, 127, 127 } };

    juce::String fromUtf8 (const std::string& s)
    {
        return juce::String::fromUTF8 (s.data(), (int) s.size());
    }

    bool isBlank (char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

    // A number as a field reads it: an optional minus and the digits it starts with
    // (blanks around it allowed). A value too long for any field saturates.
    struct Number
    {
        bool found = false;     // digits at the start
        bool clean = false;     // nothing but them
        juce::int64 value = 0;
        std::string text;       // the text without the blanks around it
    };

    Number readNumber (const std::string& raw)
    {
        Number n;
        size_t from = 0, to = raw.size();

        while (from < to && isBlank (raw[from]))     ++from;
        while (to > from && isBlank (raw[to - 1]))   --to;

        n.text = raw.substr (from, to - from);

        size_t i = 0;
        const bool negative = i < n.text.size() && n.text[i] == '-';

        if (negative)
            ++i;

        const auto firstDigit = i;

        for (; i < n.text.size() && n.text[i] >= '0' && n.text[i] <= '9'; ++i)
            n.value = juce::jmin ((juce::int64) 1000000000000LL, n.value * 10 + (n.text[i] - '0'));

        n.found = i > firstDigit;
        n.clean = n.found && i == n.text.size();

        if (negative)
            n.value = -n.value;

        return n;
    }

    void reportUnknownAttributes (juce::StringArray& findings, const juce::String& who, const std::vector<std::string>& names)
    {
        if (names.empty())
            return;

        juce::StringArray quoted;

        for (size_t i = 0; i < names.size() && i < 3; ++i)
            quoted.add ("'" + fromUtf8 (names[i]) + "'");

        juce::String text = who + (names.size() == 1 ? "unknown attribute " : "unknown attributes ") + quoted.joinIntoString (", ");

        if (names.size() > 3)
            text << " and " << (int) (names.size() - 3) << " more";

        findings.add (text + ", ignored");
    }

    // The default record of a control in a mode, its attributes in the order a default map
    // has them.
    juce::ValueTree defaultControl (ControlMode mode, int id)
    {
        SlotRecord slot {};
        const auto standard = mcpDefaultControl (mode, id, slot);
        juce::ValueTree control (MapIds::control);

        for (auto* name : { &MapIds::id, &MapIds::kind, &MapIds::type, &MapIds::chan, &MapIds::value,
                            &MapIds::value1, &MapIds::value2, &MapIds::velo })
            control.setProperty (*name, standard.getProperty (*name), nullptr);

        return control;
    }

    // One control element: its place in the map, or nothing when its id is not a control's.
    juce::ValueTree readControl (const SafeXml::Element& element, juce::StringArray& findings, std::array<int, lastControlId + 1>& seen)
    {
        const auto* idText = element.findAttribute ("id");
        const auto id = readNumber (idText != nullptr ? *idText : std::string());

        if (! id.clean || id.value < firstControlId || id.value > lastControlId)
        {
            findings.add ("control " + (idText == nullptr || idText->empty() ? juce::String ("without id") : "'" + fromUtf8 (*idText) + "'")
                          + ": id outside 1..89");
            return {};
        }

        const auto who = "control " + juce::String (id.value) + ": ";
        ++seen[(size_t) id.value];

        juce::ValueTree control (MapIds::control);
        std::vector<std::string> unknown;

        for (auto& [name, value] : element.attributes)
        {
            if (name == "id")
            {
                control.setProperty (MapIds::id, (int) id.value, nullptr);
                continue;
            }

            if (name == "kind" || name == "type")
            {
                control.setProperty (name == "kind" ? MapIds::kind : MapIds::type, fromUtf8 (value), nullptr);
                continue;
            }

            // The note a paged User Define (MCP) control sends when it equals its default
            // value (written by the store on save): optional, a note number like the others.
            if (name == "sent-value")
            {
                const auto n = readNumber (value);

                if (n.clean && n.value >= 0 && n.value <= 127)
                    control.setProperty (name.c_str(), (int) n.value, nullptr);
                else
                    findings.add (who + "sent-value '" + fromUtf8 (value) + "' is not a note number, ignored");

                continue;
            }

            const Range* range = nullptr;

            for (auto& r : ranges)
                if (name == r.name)
                    range = &r;

            if (range == nullptr)
            {
                unknown.push_back (name);
                continue;
            }

            const auto n = readNumber (value);
            const auto settled = n.found ? juce::jlimit ((juce::int64) range->low, (juce::int64) range->high, n.value)
                                         : (juce::int64) range->fallback;
            control.setProperty (juce::Identifier (range->name), (int) settled, nullptr);
        }

        // The findings in their order of old: kind, type, then the numbers.
        const auto* kind = element.findAttribute ("kind");
        if (kind == nullptr)
            findings.add (who + "no kind");
        else if (kindName (kindFromName (fromUtf8 (*kind))) != fromUtf8 (*kind))
            findings.add (who + "unknown kind '" + fromUtf8 (*kind) + "'");

        const auto* type = element.findAttribute ("type");
        if (type == nullptr)
            findings.add (who + "no type");
        else if (typeName (typeFromName (fromUtf8 (*type))) != fromUtf8 (*type))
            findings.add (who + "unknown type '" + fromUtf8 (*type) + "'");

        for (auto& r : ranges)
        {
            const auto* value = element.findAttribute (r.name);

            if (value == nullptr)
            {
                findings.add (who + "no " + r.name);
                continue;
            }

            const auto n = readNumber (*value);

            if (! n.clean)
                findings.add (who + r.name + " '" + fromUtf8 (*value) + "' is not a number");
            else if (n.value < r.low || n.value > r.high)
                findings.add (who + r.name + " " + fromUtf8 (n.text) + " outside " + juce::String (r.low) + ".." + juce::String (r.high));
        }

        reportUnknownAttributes (findings, who, unknown);

        for (auto& child : element.children)
            if (! child.isText())
                findings.add (who + "element <" + fromUtf8 (child.name) + "> inside, ignored");

        return control;
    }
}

MappingCheck::Reading MappingCheck::read (const SafeXml::Element& document)
{
    Reading reading;
    auto& findings = reading.findings;

    // Only a map document is a map; anything else would silently turn a file of another
    // kind into an empty mackie map.
    if (document.name != "map")
    {
        reading.refusal = "the root element is <" + fromUtf8 (document.name) + ">, not <map>";
        return reading;
    }

    const auto* modeText = document.findAttribute ("mode");
    const auto key = modeText != nullptr ? fromUtf8 (*modeText) : juce::String();
    ControlMode mode = modeMackie;

    if (! isModeKey (key, mode))
        findings.add ("map: " + (key.isEmpty() ? juce::String ("no mode") : "unknown mode '" + key + "'") + ", read as mackie");

    // The unit is told the mode's protocol whatever the file says; a protocol that is not
    // 0 or 1 is the mode's.
    const auto protocol = protocolOfMode (mode);
    const auto* protocolText = document.findAttribute ("protocol");

    if (protocolText != nullptr && fromUtf8 (*protocolText) != juce::String (protocol))
        findings.add ("map: protocol '" + fromUtf8 (*protocolText) + "' does not match mode "
                      + modeKey (mode) + ", which sends " + protocolName (protocol) + " (" + juce::String (protocol) + ")");

    juce::ValueTree map (MapIds::map);
    std::vector<std::string> unknown;

    for (auto& [name, value] : document.attributes)
    {
        if (name == "mode")
        {
            map.setProperty (MapIds::mode, fromUtf8 (value), nullptr);
        }
        else if (name == "name")
        {
            map.setProperty (MapIds::name, fromUtf8 (value), nullptr);
        }
        else if (name == "protocol")
        {
            const auto n = readNumber (value);
            map.setProperty (MapIds::protocol, n.clean && (n.value == 0 || n.value == 1) ? (int) n.value : (int) protocol, nullptr);
        }
        else
        {
            unknown.push_back (name);
        }
    }

    reportUnknownAttributes (findings, "map: ", unknown);

    const SafeXml::Element* controls = nullptr;

    for (auto& child : document.children)
    {
        if (child.isText())
            continue;

        if (child.name == "controls" && controls == nullptr)
            controls = &child;
        else
            findings.add ("element <" + fromUtf8 (child.name) + ">: not part of a map, ignored");
    }

    if (controls == nullptr)
        findings.add ("map: no \"controls\" element");

    std::array<int, lastControlId + 1> seen {};

    if (controls != nullptr)
    {
        juce::ValueTree controlsTree (MapIds::controls);
        unknown.clear();

        for (auto& a : controls->attributes)
            unknown.push_back (a.first);

        reportUnknownAttributes (findings, "controls: ", unknown);

        for (auto& child : controls->children)
        {
            if (child.isText())
                continue;

            if (child.name != "control")
            {
                findings.add ("element <" + fromUtf8 (child.name) + ">: not a control");
                continue;
            }

            if (auto control = readControl (child, findings, seen); control.isValid())
                controlsTree.appendChild (control, nullptr);
        }

        map.appendChild (controlsTree, nullptr);
    }

    // A control the map lacks gets its mode's default record, in its place by id: without
    // one, its slot would send whatever the editor's lookups make of nothing (a note). The
    // jog wheel's two directions are one wheel in the MCP modes (the editor edits them
    // together, and they share one encoder setting): a missing one takes the record of the
    // other when the map has it, so that a default never overrides what the map says.
    auto controlsTree = map.getOrCreateChildWithName (MapIds::controls, nullptr);

    for (int id = firstControlId; id <= lastControlId; ++id)
    {
        if (seen[(size_t) id] == 0)
        {
            const int otherDirection = ! isMcpMode (mode) ? 0 : id == 73 ? 74 : id == 74 ? 73 : 0;
            juce::ValueTree record;

            if (otherDirection != 0 && seen[(size_t) otherDirection] == 1)
            {
                record = findControl (map, otherDirection).createCopy();
                record.setProperty (MapIds::id, id, nullptr);
                findings.add ("control " + juce::String (id) + ": missing, given the record of control " + juce::String (otherDirection)
                              + " (the jog wheel's other direction)");
            }
            else
            {
                record = defaultControl (mode, id);
                findings.add ("control " + juce::String (id) + ": missing, given the default of mode " + modeKey (mode));
            }

            int before = 0;

            while (before < controlsTree.getNumChildren() && (int) controlsTree.getChild (before).getProperty (MapIds::id) < id)
                ++before;

            controlsTree.addChild (record, before, nullptr);
        }
        else if (seen[(size_t) id] > 1)
        {
            findings.add ("control " + juce::String (id) + ": appears " + juce::String (seen[(size_t) id]) + " times");
        }
    }

    reading.map = map;
    return reading;
}
