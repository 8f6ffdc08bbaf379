/*
 * Changes many controls of a map in one step and carries controls between maps as XML text. A
 * picked item (choiceOf), a fill plan (seriesOf) or typed text (readAssignment) becomes
 * FieldSeries, which apply writes to the selected ids one field after another; copy, readCopy and
 * paste do the same for whole records. Both apply and paste work on copies of the map they are
 * given. A control that cannot take a change is left out with a reason while the others go on, but
 * one refusal puts the whole result back to the original map. The preview is made before that step
 * back, so it still shows what the accepted controls would have sent.
 */
#include "BulkEdit.h"
#include "ControlOrder.h"

#include "document/MappingCheck.h"
#include "document/SafeXml.h"
#include "wire/Captions.h"
#include "wire/MapSheet.h"

#include <algorithm>
#include <map>

namespace
{
    // An item's name without the number before it: " 5) 0x05" -> "0x05", "12) REC.1" -> "REC.1".
    juce::String labelOf (const juce::String& text)
    {
        // The bracket counts as the end of a number only within the first five characters, so a ")
        // " later in a name cuts nothing off. For " 5) 0x05" close is 2 and the text from index 4
        // remains.
        const auto close = text.indexOf (") ");
        return (close >= 0 && close <= 4 ? text.substring (close + 2) : text).trim();
    }

    // What two controls' fields must agree on to show one item for both: the message and
    // function they send (its number and its name), the value of the other fields.
    juce::String sharedKey (Field field, const FieldContent& content)
    {
        // With nothing selected the key is "-", so two fields without a selection agree with each
        // other.
        if (! juce::isPositiveAndBelow (content.selected, (int) content.items.size()))
            return "-";

        // Messages are compared by their whole text, number included, since the same value may
        // carry another name in another control's list. The other fields need only the value.
        const auto& item = content.items[(size_t) content.selected];
        return field == Field::message ? item.text : juce::String (item.value);
    }

    // A rotation must also be shown, because a control without one has nothing to choose even if
    // the field is enabled.
    bool takesChoice (Field field, const FieldContent& content)
    {
        return content.enabled && (field != Field::rotation || content.shown);
    }

    // The article is part of the phrase: paste cuts off everything up to the first blank to make a
    // plural of the rest, "a knob" becoming "knobs".
    juce::String kindPhrase (int id)
    {
        switch (controlKind (id))
        {
            case kindKnob:        return "a knob";
            case kindJogWheel:    return "the jog wheel";
            case kindFader:       return "a fader";
            case kindMasterFader: return "the master fader";
            default:              return "a key";
        }
    }

    // Why a control's field takes no choice.
    juce::String whyFixed (Field field, const FieldSubject& s, const FieldContent& own)
    {
        // The first reason that fits is returned, so the missing rotation comes before the reasons
        // that depend on the control's id.
        if (field == Field::rotation && ! own.shown)
            return "only a knob or the jog wheel sending a CC has a rotation";

        if (s.id == 75 || s.id == 76)
            return "the jog page keys' messages are fixed";

        if (s.mode == modeUsrdefHui && (s.id == 73 || s.id == 74))
            return "the jog wheel always sends its own record in User Define (HUI)";

        // This is the state that phaseOf works around: once the key has a message other than 0,
        // its type and channel can be chosen.
        if (isMcpMode (s.mode) && s.id >= 1 && s.id <= 64 && s.unit[2] == 0 && s.unit[0] == nibbleNote)
            return "note 0 (\"nothing\") is always sent as a note on channel 1";

        return "its " + fieldCaption (field, s.mode) + " is fixed";
    }

    juce::String numberWord (Field field, ControlMode mode)
    {
        // HUI numbers are positions in a list rather than values, hence the word "item" after the
        // caption.
        if (isHuiMode (mode))
            return fieldCaption (field, mode) + " item";

        return field == Field::channel ? "channel" : field == Field::message ? "message" : fieldCaption (field, mode);
    }

    // A value as a field's list names it.
    juce::String valueName (Field field, ControlMode mode, int value)
    {
        // Only four values have a name here; another one is shown as its number, so that a message
        // about it stays readable.
        if (field == Field::type && isMcpMode (mode))
            return value == nibbleNote ? "Note" : value == nibbleCC ? "CC" : value == nibblePitch ? "Pitch Bend" : value == 0 ? "null" : juce::String (value);

        if (field == Field::rotation)
            return value == 64 ? "Incremental" : "Numerical";

        // HUI zones and ports appear as two hex digits, 5 as 0x05, the form their list items have.
        if (isHuiMode (mode) && field != Field::message)
            return juce::String::formatted ("0x%02X", value);

        return juce::String (value);
    }

    // The order series are made in: a message first (a key set to note 0 takes a type and
    // a channel only once it sends something), the rotation last (it needs a controller).
    int phaseOf (Field field)
    {
        switch (field)
        {
            case Field::message:  return 0;
            case Field::type:     return 1;
            case Field::channel:  return 2;
            case Field::rotation: return 3;
        }

        return 3;
    }

    // The jog wheel's two directions are edited together on page 0, unless both are
    // edited (each then gets its own).
    int partnerIn (int id, int jogPage, const std::vector<int>& ids)
    {
        // 0 means no partner, which works because control ids start above 0. On page 0 with only
        // 73 selected the result is 74; with both selected it is 0, and neither direction
        // overwrites the other.
        if ((id != 73 && id != 74) || jogPage != 0)
            return 0;

        const int other = id == 73 ? 74 : 73;
        return std::find (ids.begin(), ids.end(), other) != ids.end() ? 0 : other;
    }

    // Writes one line for each id, in the order of ids. It must run while r.map still holds the
    // edits, before a refusal restores the original.
    void addPreview (BulkEdit::Result& r, const std::vector<int>& ids, int jogPage, const std::map<int, juce::String>& refusedWhy,
                     const std::map<int, juce::String>& leftWhy)
    {
        // Built once from the edited map and used for every line, so the words describe what the
        // unit would receive.
        const auto transfer = MappingTransfer::build (r.map);

        for (const int id : ids)
        {
            auto line = BulkEdit::placeOf (id) + ": ";

            // A refused control shows only its reason, even if it was also left alone for another
            // field.
            if (auto it = refusedWhy.find (id); it != refusedWhy.end())
            {
                line << "refused, " << it->second;
            }
            else
            {
                line << MapSheet::wordsOf (r.map, transfer, id, jogPage);

                // The control's words come first here, since other fields of it may well have
                // changed.
                if (auto left = leftWhy.find (id); left != leftWhy.end())
                    line << " (left as it is: " << left->second << ")";
            }

            r.preview.add (line);
        }
    }
}

namespace BulkEdit
{
    juce::String placeOf (int id)
    {
        return controlPlaceName (id);
    }

    // Merges the fields of all selected controls into the one field shown for them. The list comes
    // from a single control, the field is enabled as soon as one control takes a choice, and
    // differing selections show as "(several)".
    FieldContent sharedField (Field field, const Map& map, const MappingTransfer& transfer, const std::vector<int>& ids, int jogPage)
    {
        if (ids.empty())
            return {};

        std::vector<FieldContent> contents;
        contents.reserve (ids.size());

        for (const int id : ids)
            contents.push_back (fieldContent (field, FieldSubject::of (map, transfer, id, jogPage)));

        // The list is taken from the first control that takes a choice, so that its items can be
        // applied. If there is none, the first control stands for all.
        size_t source = 0;

        while (source < contents.size() && ! takesChoice (field, contents[source]))
            ++source;

        if (source == contents.size())
            source = 0;

        auto shared = contents[source];
        // Both flags start as false and are gathered over all controls in the loop below, the
        // source included.
        shared.enabled = false;
        shared.shown = false;
        bool same = true;
        // Taken before "(several)" is added, while the selection is still the source control's
        // own.
        const auto key = sharedKey (field, shared);

        for (auto& c : contents)
        {
            shared.enabled = shared.enabled || takesChoice (field, c);
            shared.shown = shared.shown || c.shown;

            // The rotation of a control that has none does not count.
            if (field != Field::rotation || c.shown)
                same = same && sharedKey (field, c) == key;
        }

        if (! same)
        {
            // The extra item goes at the end, so the indices of the real items stay as they are,
            // and it becomes the selected one.
            shared.items.push_back ({ "(several)", 0, false });
            shared.selected = (int) shared.items.size() - 1;
        }

        return shared;
    }

    // Turns an item picked from the shared list into a series that can be applied to controls
    // whose own lists may differ.
    FieldSeries choiceOf (Field field, ControlMode mode, const FieldItem& item)
    {
        FieldSeries s;
        s.field = field;

        if (field == Field::message && isHuiMode (mode))
        {
            // HUI functions are looked up by name without the number, so the same function is
            // found even where it stands at another position in a control's list.
            s.by = By::label;
            s.label = labelOf (item.text);
        }
        else
        {
            s.by = By::value;
            s.start = item.value;
        }

        return s;
    }

    // Runs each series over all ids and collects what was left and what was refused. The order of
    // ids matters: a control's position in it decides its number in a stepped series.
    Result apply (const Map& map, const std::vector<int>& ids, int jogPage, std::vector<FieldSeries> series)
    {
        Result r;
        r.map = map;
        std::map<int, juce::String> refusedWhy, leftWhy;

        // Outside the user modes nothing is tried, and the result carries the map as it came in.
        if (! isUserMode (map.mode))
        {
            r.refused.add (modeDisplayName (map.mode) + " sends its own assignments: they cannot be changed");
            return r;
        }

        // The sort is stable, so two series for the same field keep their given order and the
        // later one has the last word.
        std::stable_sort (series.begin(), series.end(), [] (const FieldSeries& a, const FieldSeries& b) { return phaseOf (a.field) < phaseOf (b.field); });

        for (const auto& s : series)
        {
            // Each field is read from what the unit gets after the fields before it.
            const auto transfer = MappingTransfer::build (r.map);
            // Edits of one series go into this copy while every control is read from r.map. An
            // edit to one control therefore cannot change what the next one sees within the same
            // series.
            auto edited = r.map;
            const auto mode = map.mode;

            for (size_t n = 0; n < ids.size(); ++n)
            {
                const int id = ids[n];
                const auto subject = FieldSubject::of (r.map, transfer, id, jogPage);
                const auto own = fieldContent (s.field, subject);
                const auto who = placeOf (id) + ": ";
                // The step counts positions, not successes: from 10 with step 2 the controls get
                // 10, 12, 14, and if the second is left alone the third still gets 14.
                const int number = s.start + (int) n * s.step;

                const auto leave = [&] (const juce::String& why)
                {
                    // The result lists every reason, but emplace keeps only the first one per
                    // control for its preview line.
                    r.left.add (who + why);
                    leftWhy.emplace (id, why);
                };

                const auto refuse = [&] (const juce::String& why)
                {
                    // One entry here is enough to undo the edits of all controls at the end; the
                    // loop still goes on, so that all refusals are reported together.
                    r.refused.add (who + why);
                    refusedWhy.emplace (id, why);
                };

                // A number the unit cannot be sent is refused, whether or not the control
                // would take it.
                if (s.by == By::value && isMcpMode (mode) && (s.field == Field::message || s.field == Field::channel))
                {
                    // Channels are counted from 1 to 16 and messages from 0 to 127. A series
                    // starting at 126 with step 1 is thus refused at its third control, with 128.
                    const int low = s.field == Field::channel ? 1 : 0, high = s.field == Field::channel ? 16 : 127;

                    if (number < low || number > high)
                    {
                        refuse (numberWord (s.field, mode) + " " + juce::String (number) + (number < low ? " is below " + juce::String (low)
                                                                                                      : " is past " + juce::String (high)));
                        continue;
                    }
                }

                if (! takesChoice (s.field, own))
                {
                    // A fixed field is no refusal: the control keeps its value and the others are
                    // still changed.
                    leave (whyFixed (s.field, subject, own));
                    continue;
                }

                int index = -1;

                switch (s.by)
                {
                    case By::value:
                        // The first item with the number wins. If none has it, index stays -1 and
                        // the control is left alone below.
                        for (size_t k = 0; k < own.items.size() && index < 0; ++k)
                            if (own.items[k].value == number)
                                index = (int) k;
                        break;

                    case By::index:
                        // A position outside the control's own list is refused, unlike a missing
                        // value or name. Lists can differ in length, so the same number may fit
                        // one control and not the next.
                        if (number < 0 || number >= (int) own.items.size())
                        {
                            // The message gives the last valid position, which is one less than
                            // the number of items.
                            refuse (numberWord (s.field, mode) + " " + juce::String (number) + (number < 0 ? " is below its list (0.." : " is past its list (0..")
                                    + juce::String ((int) own.items.size() - 1) + ")");
                            continue;
                        }
                        index = number;
                        break;

                    case By::label:
                        for (size_t k = 0; k < own.items.size() && index < 0; ++k)
                            if (labelOf (own.items[k].text).equalsIgnoreCase (s.label))
                                index = (int) k;
                        break;
                }

                if (index < 0)
                {
                    // A name is quoted as it was given; a number is put into the words of the
                    // field's list, such as CC or Incremental.
                    const auto named = s.by == By::label ? s.label : valueName (s.field, mode, number);
                    leave (kindPhrase (id) + " has no " + fieldCaption (s.field, mode) + " " + named);
                    continue;
                }

                // The only write of the loop. It goes into edited, and also to the other jog wheel
                // direction where partnerIn names one.
                applyFieldChoice (s.field, index, own.items[(size_t) index].value, edited, subject, partnerIn (id, jogPage, ids));
            }

            r.map = std::move (edited);
        }

        // Made from the edited map, so it has to come before the restore that follows.
        addPreview (r, ids, jogPage, refusedWhy, leftWhy);

        if (r.wasRefused())
            r.map = map;

        // Compared after a possible restore, so a refused run does not count as a change, nor does
        // one that set the values already there.
        r.changed = r.map != map;
        return r;
    }

    // Makes series only for the parts the plan asks for. Their order here does not matter, since
    // apply sorts them.
    std::vector<FieldSeries> seriesOf (const FillPlan& plan, ControlMode mode)
    {
        std::vector<FieldSeries> series;
        const bool hui = isHuiMode (mode);

        // The running number steps through the zones in HUI, by list position, and through the
        // messages otherwise, by value.
        if (plan.number)
            series.push_back ({ hui ? Field::type : Field::message, hui ? By::index : By::value, plan.numberStart, plan.numberStep, {} });

        // A negative type means that the plan leaves types alone. The step of 0 gives every
        // control the same type.
        if (plan.type >= 0 && ! hui)
            series.push_back ({ Field::type, By::value, plan.type, 0, {} });

        if (plan.channel)
            series.push_back ({ Field::channel, hui ? By::index : By::value, plan.channelStart, plan.channelStep, {} });

        return series;
    }

    // Reads one typed assignment, such as value=10+2, into a series. On failure it returns nothing
    // and error says why; on success error is empty.
    std::optional<FieldSeries> readAssignment (const juce::String& text, ControlMode mode, juce::String& error)
    {
        error.clear();
        // Without an equals sign this is -1. The name is then empty and the value is the whole
        // text, which the test below turns down.
        const auto equals = text.indexOfChar ('=');
        const auto name = text.substring (0, juce::jmax (0, equals)).trim().toLowerCase();
        const auto value = text.substring (equals + 1).trim();
        const bool hui = isHuiMode (mode);

        if (equals <= 0 || value.isEmpty())
        {
            error = "'" + text + "' is no FIELD=VALUE";
            return std::nullopt;
        }

        // "N", "N+S", "N-S": a start and a step.
        const auto readSeries = [&] (FieldSeries s) -> std::optional<FieldSeries>
        {
            // The search starts at the second character, so a leading sign never counts as the
            // separator. "-5" keeps its sign in start and fails the digit test.
            const auto sign = value.indexOfAnyOf ("+-", 1);
            const auto start = sign < 0 ? value : value.substring (0, sign);
            const auto step = sign < 0 ? juce::String() : value.substring (sign + 1);

            // Both parts must be plain digits without blanks between them, and four digits at
            // most, which keeps the numbers far inside an int.
            if (! start.containsOnly ("0123456789") || start.isEmpty() || start.length() > 4
                || (sign >= 0 && (step.isEmpty() || step.length() > 4 || ! step.containsOnly ("0123456789"))))
            {
                error = name + "=" + value + ": a number, or a number and a step (" + name + "=1+1)";
                return std::nullopt;
            }

            s.start = start.getIntValue();
            // The step takes its sign from the separator: "10-2" gives start 10 and step -2, so
            // 10, 8, 6. A number alone has step 0 and goes to every control.
            s.step = sign < 0 ? 0 : (value[sign] == '-' ? -step.getIntValue() : step.getIntValue());
            return s;
        };

        const auto wrongFamily = [&] (const char* other) -> std::optional<FieldSeries>
        {
            error = name + "= is no field of " + modeKey (mode) + " maps (" + other + ")";
            return std::nullopt;
        };

        const char* const mcpFields = "their fields: type, chan, value, rotation";
        const char* const huiFields = "their fields: zone, port, function";

        if (name == "type" || name == "chan" || name == "channel" || name == "value" || name == "rotation")
        {
            // The field names are known but belong to the other family of maps, so the error names
            // the fields that do fit instead of calling the name unknown.
            if (hui)
                return wrongFamily (huiFields);

            if (name == "type")
            {
                const std::pair<const char*, int> types[] = { { "note", nibbleNote }, { "cc", nibbleCC }, { "pitch", nibblePitch }, { "null", 0 } };

                for (auto& [typeName, nibble] : types)
                    if (value.equalsIgnoreCase (typeName))
                        return FieldSeries { Field::type, By::value, nibble, 0, {} };

                error = "type=" + value + ": a type is note, cc, pitch or null";
                return std::nullopt;
            }

            if (name == "rotation")
            {
                // These are the values the rotation's list items carry, 64 and 127, because apply
                // searches that list by value.
                if (value.equalsIgnoreCase ("incremental")) return FieldSeries { Field::rotation, By::value, 64, 0, {} };
                if (value.equalsIgnoreCase ("numerical"))   return FieldSeries { Field::rotation, By::value, 127, 0, {} };

                error = "rotation=" + value + ": a rotation is incremental or numerical";
                return std::nullopt;
            }

            // Range is not tested here: value=9999 reads well and is refused in apply, where the
            // number of each control is known.
            return readSeries ({ name == "value" ? Field::message : Field::channel, By::value, 0, 0, {} });
        }

        if (name == "zone" || name == "port" || name == "function")
        {
            if (! hui)
                return wrongFamily (mcpFields);

            // A function that does not begin with a digit is taken as a name. One that does is
            // read as a list position, with a step if there is one.
            if (name == "function" && ! value.substring (0, 1).containsOnly ("0123456789"))
                return FieldSeries { Field::message, By::label, 0, 0, value };

            // HUI fields go by list position, so zone=0+1 gives the first control the first zone
            // of its list and the second control the next.
            return readSeries ({ name == "zone" ? Field::type : name == "port" ? Field::channel : Field::message, By::index, 0, 0, {} });
        }

        error = "unknown field '" + name + "' (" + (hui ? huiFields : mcpFields) + ")";
        return std::nullopt;
    }

    //==============================================================================
    juce::String copy (const Map& map, const std::vector<int>& ids)
    {
        juce::XmlElement root ("layra-controls");
        root.setAttribute ("mode", modeKey (map.mode));

        // Written in the sorted order of the controls, so the order in which they were selected
        // does not show in the text.
        for (const int id : ControlOrder::sorted (ids))
        {
            const auto& r = map[id];
            auto* c = root.createNewChildElement ("control");
            // The place is for the reader of the text and also a check: readCopy accepts a control
            // only if its place and id still belong together.
            c->setAttribute ("place", placeOf (id));
            c->setAttribute ("id", r.id);
            c->setAttribute ("kind", kindName (controlKind (r.id)));
            c->setAttribute ("type", typeName (r.type));
            c->setAttribute ("chan", r.chan);
            c->setAttribute ("value", r.value);
            c->setAttribute ("value1", r.value1);
            c->setAttribute ("value2", r.value2);
            c->setAttribute ("velo", r.velo);

            // A negative value means there is none to write, so the attribute is left out.
            if (r.sentValue >= 0)
                c->setAttribute ("sent-value", r.sentValue);
        }

        // One control a line.
        auto format = juce::XmlElement::TextFormat().withoutHeader();
        // A wide limit keeps the attributes of a control from being wrapped onto further lines.
        format.lineWrapLength = 1000;
        return root.toString (format);
    }

    // Reads text made by copy, or edited by hand, for pasting into a given map. The result holds
    // either records or a refusal, and nothing is taken over in part.
    Copied readCopy (const juce::String& text, const Map& into)
    {
        Copied c;
        c.mode = into.mode;
        // Clearing the records keeps a refused copy from carrying some of its controls along.
        const auto refuse = [&c] (const juce::String& why) { c.records.clear(); c.refusal = why; return c; };

        const auto utf8 = text.toRawUTF8();
        const auto size = text.getNumBytesAsUTF8();

        // The size is tested before any parsing, so a large clipboard text that is something else
        // costs no work.
        if (size > (size_t) maxCopyBytes)
            return refuse ("the text is larger than any copy of controls (" + juce::String (maxCopyBytes / 1024) + " KB)");

        SafeXml::Limits limits;
        limits.maxBytes = maxCopyBytes;
        limits.maxDepth = 4;
        limits.maxElements = 2 * numControls;

        const auto document = SafeXml::read (utf8, size, limits);

        if (document.root == nullptr)
            return refuse ("not a copy of controls (" + document.error + ")");

        const auto& root = *document.root;

        if (root.name != "layra-controls")
            return refuse ("not a copy of controls (the text's root element is <" + juce::String::fromUTF8 (root.name.c_str()) + ">)");

        // Only a starting value: isModeKey sets the mode found in the text, and a text without a
        // known mode is refused before it is used.
        ControlMode copiedMode = modeMackie;
        const auto* modeText = root.findAttribute ("mode");

        for (auto& [name, value] : root.attributes)
            if (name != "mode")
                return refuse ("not a copy of controls (unknown attribute '" + juce::String::fromUTF8 (name.c_str()) + "')");

        if (modeText == nullptr || ! isModeKey (juce::String::fromUTF8 (modeText->c_str()), copiedMode))
            return refuse ("not a copy of controls (no known mode)");

        // The protocol has to match, not the mode, so controls can pass between two modes that
        // share a protocol.
        if (protocolOfMode (copiedMode) != into.protocol())
            return refuse ("the copy holds " + protocolName (protocolOfMode (copiedMode)) + " controls; this map is "
                           + protocolName (into.protocol()));

        // The controls, each at its own place, once; the numbers are read as a map file's.
        SafeXml::Element mapDocument;
        // The controls are wrapped into a small map document with the target's mode, so that
        // MappingCheck applies the same rules to them as to a map file.
        mapDocument.name = "map";
        mapDocument.attributes.push_back ({ "mode", modeKey (into.mode).toStdString() });
        mapDocument.children.emplace_back();
        // This reference stays valid because nothing is added to mapDocument.children after it is
        // taken.
        auto& controls = mapDocument.children.back();
        controls.name = "controls";
        std::vector<int> ids;

        for (auto& child : root.children)
        {
            if (child.isText())
            {
                // Blanks and line breaks between the elements are expected, as copy writes one
                // control a line; other text is not.
                if (! juce::String::fromUTF8 (child.text.c_str()).trim().isEmpty())
                    return refuse ("not a copy of controls (text between the controls)");
                continue;
            }

            if (child.name != "control")
                return refuse ("not a copy of controls (an element <" + juce::String::fromUTF8 (child.name.c_str()) + ">)");

            const auto* idText = child.findAttribute ("id");
            const auto* place = child.findAttribute ("place");
            const auto idString = idText != nullptr ? juce::String::fromUTF8 (idText->c_str()) : juce::String();
            // Anything but one or two digits becomes 0, which the range test below turns down
            // along with numbers past the last control.
            const int id = idString.containsOnly ("0123456789") && idString.length() <= 2 ? idString.getIntValue() : 0;

            if (id < firstControlId || id > lastControlId)
                return refuse ("not a copy of controls (a control whose id is not 1..89)");

            if (place == nullptr || juce::String::fromUTF8 (place->c_str()) != placeOf (id))
                return refuse ("control " + juce::String (id) + " is not at its place (" + placeOf (id) + ")");

            if (std::find (ids.begin(), ids.end(), id) != ids.end())
                return refuse ("control " + juce::String (id) + " is copied twice");

            ids.push_back (id);
            auto stripped = child;
            // The place has done its work as a check and is taken out of a copy of the element, so
            // the map reader gets only the record's own attributes.
            stripped.attributes.erase (std::remove_if (stripped.attributes.begin(), stripped.attributes.end(),
                                                       [] (const auto& a) { return a.first == "place"; }),
                                       stripped.attributes.end());
            controls.children.push_back (std::move (stripped));
        }

        if (ids.empty())
            return refuse ("the copy holds no control");

        const auto reading = MappingCheck::read (mapDocument);

        for (auto& finding : reading.findings)
        {
            // Controls the copy does not hold are no concern of it.
            const bool aboutCopied = [&] {
                // The colon is part of the comparison, so that a finding on control 12 is not
                // taken for one on control 1.
                for (const int id : ids)
                    if (finding.startsWith ("control " + juce::String (id) + ":"))
                        return true;
                return false;
            }();

            // A finding on a copied control refuses the copy, and so does one that is about no
            // control at all. What remains concerns controls that are simply not in the copy.
            if (aboutCopied || ! finding.startsWith ("control "))
                return refuse ("not a copy to paste: " + finding);
        }

        if (! reading.map.has_value())
            return refuse ("not a copy of controls (" + reading.refusal + ")");

        // The records come from the checked map rather than from the text.
        for (const int id : ControlOrder::sorted (ids))
            c.records.push_back ((*reading.map)[id]);

        return c;
    }

    // Writes copied records to the selected controls. Strips are matched by their rank, other
    // controls by their id, and stepPerStrip is added for each strip a record moves.
    Result paste (const Copied& copied, int stepPerStrip, const Map& map, const std::vector<int>& ids, int jogPage)
    {
        Result r;
        r.map = map;
        std::map<int, juce::String> refusedWhy, leftWhy;

        if (! isUserMode (map.mode))
        {
            r.refused.add (modeDisplayName (map.mode) + " sends its own assignments: they cannot be changed");
            return r;
        }

        if (copied.refusal.isNotEmpty())
        {
            r.refused.add (copied.refusal);
            return r;
        }

        std::map<int, ControlRecord> byId;
        std::vector<int> copyStrips, targetStrips;

        for (auto& record : copied.records)
        {
            byId[record.id] = record;

            // Controls with strip 0 belong to no strip and are not counted; each strip is listed
            // once, however many of its controls were copied.
            if (const int s = ControlOrder::stripOf (record.id); s > 0 && std::find (copyStrips.begin(), copyStrips.end(), s) == copyStrips.end())
                copyStrips.push_back (s);
        }

        for (const int id : ids)
            if (const int s = ControlOrder::stripOf (id); s > 0 && std::find (targetStrips.begin(), targetStrips.end(), s) == targetStrips.end())
                targetStrips.push_back (s);

        std::sort (copyStrips.begin(), copyStrips.end());

        // A copy of one part of the strips (a row: the mutes) goes onto whatever part of
        // the strips is selected.
        juce::String singleRole;

        for (auto& record : copied.records)
        {
            const auto role = ControlOrder::roleOf (record.id);

            if (role.isEmpty())
                continue;

            // "-" marks a copy with more than one role. It equals no role, so once set it stays
            // until it is cleared below.
            if (singleRole.isEmpty())
                singleRole = role;
            else if (singleRole != role)
                singleRole = "-";
        }

        if (singleRole == "-")
            singleRole.clear();
        std::sort (targetStrips.begin(), targetStrips.end());

        auto edited = map;
        const bool hui = isHuiMode (map.mode);

        for (const int id : ids)
        {
            const auto who = placeOf (id) + ": ";
            const auto leave = [&] (const juce::String& why) { r.left.add (who + why); leftWhy.emplace (id, why); };
            const auto refuse = [&] (const juce::String& why) { r.refused.add (who + why); refusedWhy.emplace (id, why); };

            const int strip = ControlOrder::stripOf (id);
            // Outside the strips a control takes the record with its own id and has not moved, so
            // no step is added.
            int source = id, moved = 0;

            if (strip > 0 && ! copyStrips.empty())
            {
                // Source strips repeat when more strips are selected than copied: strips 1 and 2
                // pasted onto 3 to 6 go 1, 2, 1, 2, and moved is 2, 2, 4, 4.
                const auto k = (size_t) (std::find (targetStrips.begin(), targetStrips.end(), strip) - targetStrips.begin());
                const int sourceStrip = copyStrips[k % copyStrips.size()];
                const auto role = singleRole.isNotEmpty() ? singleRole : ControlOrder::roleOf (id);
                source = ControlOrder::controlAt (sourceStrip, role);
                moved = strip - sourceStrip;

                // Tested before byId[source] is read below, since the index operator would
                // otherwise add an empty record for a missing id.
                if (byId.count (source) == 0)
                {
                    leave ("the copy holds no " + role + " of strip " + juce::String (sourceStrip));
                    continue;
                }

                // A row of one part goes onto another part of the same kind (mutes onto
                // solos), not onto another kind of control.
                if (controlKind (source) != controlKind (id) || (byId[source].type == typeNull && ! (id >= 41 && id <= 48)))
                {
                    // Reached when the kinds differ, or when a record without a type meets a
                    // control outside 41 to 48.
                    leave ("the copy holds " + role + " records, which " + kindPhrase (id).fromFirstOccurrenceOf (" ", false, false)
                           + "s cannot take");
                    continue;
                }
            }
            else if (byId.count (id) == 0)
            {
                // This also covers a strip control when the copy holds no strips at all.
                leave ("the copy does not hold it");
                continue;
            }

            // These controls send fixed messages, so a record written to them would have no effect
            // on the unit.
            if (id == 75 || id == 76 || (hui && (id == 73 || id == 74)))
            {
                leave (id <= 74 ? juce::String ("the jog wheel always sends its own record in User Define (HUI)")
                                : juce::String ("the jog page keys' messages are fixed"));
                continue;
            }

            const auto& from = byId[source];
            // With a step of 1, message 16 copied from strip 1 arrives on strip 3 as 18; with a
            // step of 0 it stays 16.
            const int delta = stepPerStrip * moved;

            if (! hui)
            {
                const int number = from.value + delta;

                // The number is refused rather than wrapped or cut to the range, and that undoes
                // the whole paste.
                if (number < 0 || number > 127)
                {
                    refuse ("message " + juce::String (number) + (number < 0 ? " is below 0" : " is past 127"));
                    continue;
                }

                // On page 0 a single jog wheel direction brings its partner along; otherwise the
                // second target is 0 and skipped.
                for (const int target : { id, partnerIn (id, jogPage, ids) })
                {
                    if (target == 0)
                        continue;

                    auto& t = edited[target];
                    t.type = from.type;
                    t.chan = from.chan;
                    t.velo = from.velo;
                    t.value1 = from.value1;
                    t.value2 = from.value2;
                    writeNote (edited, target, number);

                    // An encoder remembers the rotation it has with this class of controller.
                    if ((isKnobControl (target) || isJogWheelControl (target)) && from.type == typeCC)
                        edited.rotation[(size_t) rotationPairIndex (target)][(size_t) rotationByteIndex (number)] = (juce::uint8) from.velo;
                }
            }
            else
            {
                int v1 = from.value1, v2 = from.value2;
                const auto kind = controlKind (id);
                bool fits = true;
                juce::String what;

                if (kind == kindButton)
                {
                    // Keys step through the zones and keep their port. Zone 28 moved two strips
                    // with a step of 1 would be 30, which is past 29 and refused.
                    v1 += delta;
                    fits = v1 >= 0 && v1 < 30;
                    what = "zone " + juce::String (v1) + (v1 < 0 ? " is below 0" : " is past 29");
                }
                else
                {
                    v2 += delta;
                    // A knob's number is tested against the count of V-pot pairs; for the
                    // remaining kinds the pair itself must be found in the fader list, where a
                    // negative index means there is none.
                    fits = kind == kindKnob ? (v2 >= 0 && v2 < numHuiKnobPairs) : huiPairIndex (kindFader, v1, v2) >= 0;
                    what = (kind == kindKnob ? "V-pot " : "number ") + juce::String (v2) + (v2 < 0 ? " is below its list" : " is past its list");
                }

                if (! fits)
                {
                    refuse (what);
                    continue;
                }

                writeHuiPair (edited, id, v1, v2);
            }
        }

        r.map = std::move (edited);
        // As in apply, the preview is taken from the edited map before a refusal puts the original
        // back.
        addPreview (r, ids, jogPage, refusedWhy, leftWhy);

        if (r.wasRefused())
            r.map = map;

        r.changed = r.map != map;
        return r;
    }
}
