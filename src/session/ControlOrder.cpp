/*
 * Turns a typed selection of controls into ids in reading order, and finds the position, strip and
 * role of an id. A selection goes from ControlNames::parse, which splits it at commas, through
 * normalised to readItem, which appends ids in whatever order the words give; ControlOrder::sorted
 * then orders them and drops repeats. The order comes from one table built on first use, and its
 * strip part shares the id formula in stripControls with the role lookups.
 */
#include "ControlOrder.h"

#include "wire/Captions.h"

namespace
{
    // The strip controls of strip s (1..8), from top to bottom.
    std::array<int, 8> stripControls (int s)
    {
        // Matched by index with roleNames, so the two lists must change together; stripOf holds
        // the reverse of this arithmetic. Strip 1 gives 65, 33, 25, 17, 9, 1, 77, 41.
        return { 64 + s, 32 + s, 24 + s, 16 + s, 8 + s, s, 76 + s, 40 + s };
    }

    const char* const roleNames[8] = { "knob", "knob push", "select", "mute", "solo", "record", "fader", "fader touch" };

    std::array<int, numControls> makeOrder()
    {
        std::array<int, numControls> order {};
        size_t n = 0;

        for (int s = 1; s <= 8; ++s)
            for (const int id : stripControls (s))
                order[n++] = id;

        for (const int id : { 52, 51, 50, 49, 85, 53,          // master section
                              54, 55, 56, 57,                  // bank keys
                              58, 59, 60, 61, 62, 63, 64,      // transport keys, wide key
                              75, 76,                          // jog page keys
                              73, 74, 86, 87, 88, 89 })        // the jog wheel on pages 0, 1, 2
            order[n++] = id;

        // The 64 strip controls and the 25 listed above must fill the array exactly; with fewer,
        // the tail would keep id 0.
        jassert (n == (size_t) numControls);
        return order;
    }

    std::array<int, lastControlId + 1> makePositions()
    {
        // Indexed by the id itself, hence one slot more than the last id; a slot no control
        // claims, such as 0, keeps -1.
        std::array<int, lastControlId + 1> positions {};
        positions.fill (-1);
        const auto& order = ControlOrder::all();

        for (size_t i = 0; i < order.size(); ++i)
            positions[(size_t) order[i]] = (int) i;

        return positions;
    }
}

namespace ControlOrder
{
    const std::array<int, numControls>& all()
    {
        static const auto order = makeOrder();
        return order;
    }

    int position (int id)
    {
        static const auto positions = makePositions();
        // The range is tested before the lookup because ids from outside may be negative or too
        // large for the array.
        return id >= firstControlId && id <= lastControlId ? positions[(size_t) id] : -1;
    }

    std::vector<int> sorted (std::vector<int> ids)
    {
        // One flag per position does the sorting: a repeated id sets the same flag again and an id
        // without a position sets none. So 17, 65, 17 comes back as 65, 17, a strip's knob
        // standing before its mute.
        std::array<bool, numControls> in {};

        for (const int id : ids)
            if (const int p = position (id); p >= 0)
                in[(size_t) p] = true;

        ids.clear();

        for (size_t p = 0; p < in.size(); ++p)
            if (in[p])
                ids.push_back (all()[p]);

        return ids;
    }

    int stripOf (int id)
    {
        // Ids 1..48 lie in rows of eight, so the remainder gives the strip: 17 gives 16 % 8 + 1 =
        // 1. Knobs and faders subtract their own base instead, as the faders do not start on a
        // multiple of eight: 84 gives 84 - 76 = 8.
        if ((id >= 1 && id <= 48) || (id >= 65 && id <= 72) || (id >= 77 && id <= 84))
            return id >= 77 ? id - 76 : id >= 65 ? id - 64 : (id - 1) % 8 + 1;

        return 0;
    }

    juce::String roleOf (int id)
    {
        const int s = stripOf (id);

        if (s == 0)
            return {};

        const auto ids = stripControls (s);

        for (size_t i = 0; i < ids.size(); ++i)
            if (ids[i] == id)
                return roleNames[i];

        return {};
    }

    int controlAt (int strip, const juce::String& role)
    {
        // Past 8 the formula would run into the next row: the mute of a strip 9 would be 25, which
        // is the select of strip 1.
        if (strip < 1 || strip > numStrips)
            return 0;

        const auto ids = stripControls (strip);

        for (size_t i = 0; i < ids.size(); ++i)
            if (role == roleNames[i])
                return ids[i];

        return 0;
    }

    const juce::StringArray& roles()
    {
        static const juce::StringArray names (roleNames, 8);
        return names;
    }
}

//==============================================================================
namespace
{
    // Closing the blanks around a dash matters to readItem, which ends the strip numbers at the
    // first blank: "strip 1 - 8 mute" has to arrive as "strip 1-8 mute".
    juce::String normalised (const juce::String& text)
    {
        // Blanks collapsed to one, none around, lower case.
        return juce::StringArray::fromTokens (text.toLowerCase(), " \t", {}).joinIntoString (" ").trim()
                   .replace (" - ", "-").replace ("- ", "-").replace (" -", "-");
    }

    bool isWholeNumber (const juce::String& text)
    {
        // Six digits at most keep getIntValue well within an int; an empty half, as in "5-", fails
        // here too.
        return text.isNotEmpty() && text.length() <= 6 && text.containsOnly ("0123456789");
    }

    // "N" or "N-M" within low..high; false (and the reason) otherwise.
    bool readRange (const juce::String& text, int low, int high, const juce::String& what, int& from, int& to, juce::String& error)
    {
        const auto dash = text.indexOfChar ('-');
        const auto a = dash < 0 ? text : text.substring (0, dash);
        const auto b = dash < 0 ? text : text.substring (dash + 1);

        // Malformed text fails with no reason set, so that the caller can word one for ids or for
        // strips; error must therefore be empty on entry. "1-2-3" ends here, as the cut at the
        // first dash leaves "2-3".
        if (! isWholeNumber (a) || ! isWholeNumber (b))
            return false;

        from = a.getIntValue();
        to = b.getIntValue();

        if (from < low || from > high || to < low || to > high)
        {
            error = what + " " + text + " is outside " + juce::String (low) + ".." + juce::String (high);
            return false;
        }

        if (to < from)
        {
            error = what + " range " + text + " runs backwards";
            return false;
        }

        return true;
    }

    // A role, in the singular or the plural ("mute", "mutes", "knob pushes", "touch").
    juce::String roleNamed (const juce::String& word)
    {
        static const std::pair<const char*, const char*> other[] = {
            { "knobs", "knob" }, { "pushes", "knob push" }, { "push", "knob push" }, { "knob pushes", "knob push" },
            { "selects", "select" }, { "mutes", "mute" }, { "solos", "solo" }, { "records", "record" },
            { "faders", "fader" }, { "touches", "fader touch" }, { "touch", "fader touch" }, { "fader touches", "fader touch" },
        };

        // The comparisons are exact, so the word must already be in lower case.
        if (ControlOrder::roles().contains (word))
            return word;

        for (auto& [name, role] : other)
            if (word == name)
                return role;

        return {};
    }

    // Appends what one normalised item names, taking the first reading that fits. Digits and
    // dashes, or a leading "strip ", settle the reading for good, so their errors can be specific.
    // Repeats and order are left to parse.
    bool readItem (const juce::String& item, std::vector<int>& ids, juce::String& error)
    {
        const auto add = [&ids] (std::initializer_list<int> list) { ids.insert (ids.end(), list.begin(), list.end()); };

        if (item == "all")
        {
            const auto& order = ControlOrder::all();
            ids.insert (ids.end(), order.begin(), order.end());
            return true;
        }

        int from = 0, to = 0;

        if (item.containsOnly ("0123456789-"))
        {
            if (! readRange (item, firstControlId, lastControlId, "id", from, to, error))
            {
                if (error.isEmpty())
                    error = "'" + item + "' is neither an id nor a range of ids";
                return false;
            }

            for (int id = from; id <= to; ++id)
                ids.push_back (id);

            return true;
        }

        if (item.startsWith ("strip "))
        {
            // 6 is the length of "strip " with its blank. "strip 2 knob push" splits into "2" and
            // "knob push"; only the first blank cuts, since a role may hold one.
            const auto rest = item.substring (6);
            const auto space = rest.indexOfChar (' ');
            const auto strips = space < 0 ? rest : rest.substring (0, space);
            const auto roleWord = space < 0 ? juce::String() : rest.substring (space + 1);

            if (! readRange (strips, 1, ControlOrder::numStrips, "strip", from, to, error))
            {
                if (error.isEmpty())
                    error = "'" + item + "': a strip is 1..8 or a range like 1-8";
                return false;
            }

            const auto role = roleWord.isEmpty() ? juce::String() : roleNamed (roleWord);

            // An unknown word has to be refused here, because an empty role means the whole strip
            // in the loop below.
            if (roleWord.isNotEmpty() && role.isEmpty())
            {
                error = "'" + item + "': a strip has no '" + roleWord + "' (" + ControlOrder::roles().joinIntoString (", ") + ")";
                return false;
            }

            for (int s = from; s <= to; ++s)
                for (const auto& r : ControlOrder::roles())
                    if (role.isEmpty() || r == role)
                        ids.push_back (ControlOrder::controlAt (s, r));

            return true;
        }

        // Only a plural names a row across the strips. "mute" equals its role, and "push" and
        // "touch" are excluded by name, so these go on to the groups and place names.
        if (const auto role = roleNamed (item); role.isNotEmpty() && item != role && item != "push" && item != "touch")
        {
            for (int s = 1; s <= ControlOrder::numStrips; ++s)
                ids.push_back (ControlOrder::controlAt (s, role));

            return true;
        }

        if (item == "master")         { add ({ 52, 51, 50, 49, 85, 53 }); return true; }
        if (item == "bank")           { add ({ 54, 55, 56, 57 }); return true; }
        if (item == "transport")      { add ({ 58, 59, 60, 61, 62, 63, 64 }); return true; }
        if (item == "jog")            { add ({ 73, 74, 86, 87, 88, 89 }); return true; }
        if (item == "page keys")      { add ({ 75, 76 }); return true; }

        for (int id = firstControlId; id <= lastControlId; ++id)
        {
            // The item is in lower case, so the place name is lowered to match; the lowest id with
            // that name wins.
            if (controlPlaceName (id).toLowerCase() == item)
            {
                ids.push_back (id);
                return true;
            }
        }

        error = "unknown control '" + item + "'";
        return false;
    }
}

namespace ControlNames
{
    const char* const summary =
        "ids and ranges (17, 77-84), rows (knobs, pushes, selects, mutes, solos, records, faders, touches), "
        "strips (strip 3, strip 1-8 mute), groups (master, bank, transport, jog, page keys, all) or a place "
        "as 'layra-cli show' names it (play key), separated by commas";

    std::vector<int> parse (const juce::String& text, juce::String& error)
    {
        // readItem words its own reason only while error is empty, so a message left from an
        // earlier call must go first.
        error.clear();
        std::vector<int> ids;
        const auto items = juce::StringArray::fromTokens (text, ",", {});

        for (const auto& raw : items)
        {
            const auto item = normalised (raw);

            if (item.isEmpty())
            {
                error = "an empty item in the selection '" + text.trim() + "'";
                return {};
            }

            // One bad item voids the whole selection: "17, 200" gives no ids, not 17 alone.
            if (! readItem (item, ids, error))
                return {};
        }

        if (ids.empty())
        {
            error = "the selection names no control";
            return {};
        }

        return ControlOrder::sorted (std::move (ids));
    }
}
