#include "MappingCheck.h"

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

    int& field (ControlRecord& r, const Range& range)
    {
        switch (&range - ranges)
        {
            case 0:  return r.chan;
            case 1:  return r.value;
            case 2:  return r.value1;
            case 3:  return r.value2;
            default: return r.velo;
        }
    }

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

    // One control element into the record of its id (the first element of an id counts);
    // false when its id is not a control's.
    bool readControl (const SafeXml::Element& element, juce::StringArray& findings, std::array<int, lastControlId + 1>& seen, Map& map)
    {
        const auto* idText = element.findAttribute ("id");
        const auto id = readNumber (idText != nullptr ? *idText : std::string());

        if (! id.clean || id.value < firstControlId || id.value > lastControlId)
        {
            findings.add ("control " + (idText == nullptr || idText->empty() ? juce::String ("without id") : "'" + fromUtf8 (*idText) + "'")
                          + ": id outside 1..89");
            return false;
        }

        // The findings' prefix, made only when there is one to report.
        juce::String whoText;
        const auto who = [&] () -> const juce::String&
        {
            if (whoText.isEmpty())
                whoText = "control " + juce::String (id.value) + ": ";

            return whoText;
        };
        const bool first = seen[(size_t) id.value]++ == 0;

        ControlRecord record;
        record.id = (int) id.value;
        std::vector<std::string> unknown;

        // What a control lacks stands at the field's default.
        for (auto& r : ranges)
            field (record, r) = r.fallback;

        for (auto& [name, value] : element.attributes)
        {
            if (name == "id" || name == "kind")
                continue;

            if (name == "type")
            {
                record.type = typeFromName (fromUtf8 (value));
                continue;
            }

            // The note a paged control sends when it equals its default value (written on
            // save): optional, a note number like the others.
            if (name == "sent-value")
            {
                const auto n = readNumber (value);

                if (n.clean && n.value >= 0 && n.value <= 127)
                    record.sentValue = (int) n.value;
                else
                    findings.add (who() + "sent-value '" + fromUtf8 (value) + "' is not a note number, ignored");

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
            field (record, *range) = (int) settled;
        }

        // The findings in their order of old: kind, type, then the numbers.
        const auto* kind = element.findAttribute ("kind");
        const auto kindText = kind != nullptr ? fromUtf8 (*kind) : juce::String();
        if (kind == nullptr)
            findings.add (who() + "no kind");
        else if (kindName (kindFromName (kindText)) != kindText)
            findings.add (who() + "unknown kind '" + kindText + "'");
        else if (kindFromName (kindText) != controlKind (record.id))
            findings.add (who() + "kind '" + kindText + "', but the control is a " + kindName (controlKind (record.id))
                          + ", read as one");

        const auto* type = element.findAttribute ("type");
        if (type == nullptr)
            findings.add (who() + "no type");
        else if (const auto typeText = fromUtf8 (*type); typeName (typeFromName (typeText)) != typeText)
            findings.add (who() + "unknown type '" + typeText + "'");

        for (auto& r : ranges)
        {
            const auto* value = element.findAttribute (r.name);

            if (value == nullptr)
            {
                findings.add (who() + "no " + r.name);
                continue;
            }

            const auto n = readNumber (*value);

            if (! n.clean)
                findings.add (who() + r.name + " '" + fromUtf8 (*value) + "' is not a number, read as "
                              + juce::String (n.found ? juce::jlimit ((juce::int64) r.low, (juce::int64) r.high, n.value) : (juce::int64) r.fallback));
            else if (n.value < r.low || n.value > r.high)
                findings.add (who() + r.name + " " + fromUtf8 (n.text) + " outside " + juce::String (r.low) + ".." + juce::String (r.high));
        }

        if (! unknown.empty())
            reportUnknownAttributes (findings, who(), unknown);

        for (auto& child : element.children)
            if (! child.isText())
                findings.add (who() + "element <" + fromUtf8 (child.name) + "> inside, ignored");

        if (first)
            map[record.id] = record;

        return true;
    }
}

namespace
{
    // The fields of a record that differ from another's, as "chan 5, value 40": those a
    // mode's fields show (type, channel, value and velocity in the MCP modes; the value
    // and its zone and port in the HUI modes).
    juce::String differences (ControlMode mode, const ControlRecord& r, const ControlRecord& standard)
    {
        juce::StringArray d;
        const bool hui = isHuiMode (mode);
        if (! hui && r.type != standard.type)   d.add ("type " + typeName (r.type));
        if (! hui && r.chan != standard.chan)   d.add ("chan " + juce::String (r.chan));
        if (r.value != standard.value)          d.add ("value " + juce::String (r.value));
        if (hui && r.value1 != standard.value1) d.add ("value1 " + juce::String (r.value1));
        if (hui && r.value2 != standard.value2) d.add ("value2 " + juce::String (r.value2));
        if (! hui && r.velo != standard.velo)   d.add ("velo " + juce::String (r.velo));
        return d.joinIntoString (", ");
    }

    // Whether a User Define (HUI) record is one the unit can be given: the zone and port a
    // key's fields offer (zones 0..29, port bytes 0x40..0x47), a V-pot 0..7 for a knob, a
    // fader or V-pot 0..8 for a fader.
    bool isHuiRecord (const ControlRecord& r)
    {
        switch (controlKind (r.id))
        {
            case kindButton:   return r.value1 >= 0 && r.value1 < 30 && r.value2 >= 0x40 && r.value2 <= 0x47;
            case kindKnob:     return r.value1 == 64 && r.value2 >= 0 && r.value2 < numHuiKnobPairs;
            case kindJogWheel: return true;
            default:           return huiPairIndex (kindFader, r.value1, r.value2) >= 0;
        }
    }

    // What a map's mode lets the unit receive, settled once: the numbers a fixed mode
    // does not let the user choose are the mode's own; User Define (HUI) numbers outside
    // what the program can give the unit stand at the control's default; a sent note or
    // pair is kept only where it counts. Each change is a finding.
    void settle (Map& map, juce::StringArray& findings)
    {
        const auto mode = map.mode;
        const auto& defaults = defaultMap (mode);

        for (int id = firstControlId; id <= lastControlId; ++id)
        {
            auto& r = map[id];
            const auto& standard = defaults[id];
            const auto who = [id] { return "control " + juce::String (id) + ": "; };

            if (! isUserMode (mode))
            {
                // The fixed modes send their own assignment whatever a file says.
                if (const auto d = differences (mode, r, standard); d.isNotEmpty())
                    findings.add (who() + modeDisplayName (mode) + " sends its own assignment here; " + d + " read as the mode's");

                if (r.sentValue >= 0)
                    findings.add (who() + "sent-value " + juce::String (r.sentValue) + " has no place in mode " + modeKey (mode) + ", ignored");

                r = standard;
                continue;
            }

            const bool pagedHui = mode == modeUsrdefHui && id >= 86 && id <= 89;

            if (r.sentValue >= 0 && ! ((mode == modeUsrdefMcp && keepsFileDefault (id)) || pagedHui))
            {
                findings.add (who() + "sent-value " + juce::String (r.sentValue) + " has no place on this control, ignored");
                r.sentValue = -1;
            }

            // "null" is a message only the fader touch keys can be given: on any other
            // control it is a note.
            if (mode == modeUsrdefMcp && r.type == typeNull && ! (id >= 41 && id <= 48))
            {
                findings.add (who() + "type 'null' is for the fader touch keys only, read as note");
                r.type = typeNote;
            }

            if (mode != modeUsrdefHui)
                continue;

            if (pagedHui && r.sentValue >= numHuiButtonPairs)
            {
                findings.add (who() + "sent-value " + juce::String (r.sentValue) + " is no key function, ignored");
                r.sentValue = -1;
            }

            // The jog wheel and the page keys always send their fixed records there.
            if (id == 73 || id == 74 || id == 75 || id == 76)
            {
                if (const auto d = differences (mode, r, standard); d.isNotEmpty())
                    findings.add (who() + "always sends its own record in User Define (HUI); " + d + " read as its default");

                r = standard;
                continue;
            }

            if (! isHuiRecord (r))
            {
                findings.add (who() + "value1 " + juce::String (r.value1) + ", value2 " + juce::String (r.value2) + " is no "
                              + kindName (controlKind (id)) + " function of User Define (HUI), read as its default (value1 "
                              + juce::String (standard.value1) + ", value2 " + juce::String (standard.value2) + ")");
                const auto kept = r.sentValue;
                r = standard;
                r.sentValue = pagedHui ? kept : -1;
                continue;
            }

            // A fader is a fader or a V-pot by its zone (value1); "value" says the same.
            const auto kind = controlKind (id);

            if (kind == kindFader || kind == kindMasterFader)
            {
                const int index = huiPairIndex (kindFader, r.value1, r.value2);

                if ((r.value >= 9) != (index >= 9))
                {
                    findings.add (who() + "value " + juce::String (r.value) + " does not match value1 " + juce::String (r.value1)
                                  + ", read as " + juce::String (index));
                    r.value = index;
                }
            }
        }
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

    // A control the document lacks has its mode's default record.
    Map map = defaultMap (mode);
    map.name = {};
    std::vector<std::string> unknown;

    for (auto& [name, value] : document.attributes)
    {
        if (name == "name")
            map.name = fromUtf8 (value);
        else if (name != "mode" && name != "protocol")
            unknown.push_back (name);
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

            readControl (child, findings, seen, map);
        }
    }

    // An encoder of User Define (MCP) that the document gives a controller remembers the
    // rotation it has with that class of controller, as an edit in the fields would have
    // left it: picking the other class and back brings the file's rotation back.
    if (mode == modeUsrdefMcp)
        for (int id = firstControlId; id <= lastControlId; ++id)
            if (seen[(size_t) id] > 0 && (isKnobControl (id) || isJogWheelControl (id)) && map[id].type == typeCC)
                map.rotation[(size_t) rotationPairIndex (id)][(size_t) rotationByteIndex (map[id].value)] = (juce::uint8) map[id].velo;

    // A control the document lacks keeps its mode's default record. The jog wheel's two
    // directions are one wheel in the MCP modes (the editor edits them together, and they
    // share one encoder setting): a missing one takes the record of the other when the
    // document has it, so that a default never overrides what the map says.
    for (int id = firstControlId; id <= lastControlId; ++id)
    {
        if (seen[(size_t) id] == 0)
        {
            const int otherDirection = ! isMcpMode (mode) ? 0 : id == 73 ? 74 : id == 74 ? 73 : 0;

            if (otherDirection != 0 && seen[(size_t) otherDirection] == 1)
            {
                map[id] = map[otherDirection];
                map[id].id = id;
                findings.add ("control " + juce::String (id) + ": missing, given the record of control " + juce::String (otherDirection)
                              + " (the jog wheel's other direction)");
            }
            else
            {
                findings.add ("control " + juce::String (id) + ": missing, given the default of mode " + modeKey (mode));
            }
        }
        else if (seen[(size_t) id] > 1)
            findings.add ("control " + juce::String (id) + ": appears " + juce::String (seen[(size_t) id]) + " times");
    }

    settle (map, findings);
    reading.map = std::move (map);
    return reading;
}
