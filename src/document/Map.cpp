/*
 * Builds the default map of each mode and gives clamped access to a map's controls and to the set
 * of maps. All the defaults are made together on the first request, then handed out by const
 * reference. A default-constructed map or set starts as a copy of them, so edits never reach the
 * shared ones.
 */
#include "Map.h"

namespace
{
    int clampedId (int id) noexcept { return juce::jlimit (firstControlId, lastControlId, id); }
}

Map makeDefaultMap (ControlMode mode)
{
    // The blank constructor is needed here: the default one calls defaultMap, whose static table
    // is still being built through this function, and would enter that initialisation again.
    Map map { Map::Blank {} };
    map.mode = juce::isPositiveAndBelow (mode, numControlModes) ? mode : modeMackie;
    map.name = modeDisplayName (map.mode);

    for (int id = firstControlId; id <= lastControlId; ++id)
    {
        const auto d = defaultRecord (map.mode, id);
        auto& r = map[id];
        r.id = id;
        r.type = d.type;
        r.chan = d.chan;
        r.value = d.value;
        r.value1 = d.value1;
        r.value2 = d.value2;
        r.velo = d.velo;
    }

    for (auto& pair : map.rotation)
        pair = { 64, 127 };

    return map;
}

Map::Map (Blank)
{
    for (int id = firstControlId; id <= lastControlId; ++id)
        controls[(size_t) (id - 1)].id = id;
}

Map::Map() : Map (defaultMap (modeMackie)) {}

Map Map::defaults (ControlMode mode)
{
    return defaultMap (mode);
}

// Ids start at 1, the array at 0. Id 0 reaches control 1 and id 90 control 89, so a write through
// a wrong id changes a real control.
ControlRecord& Map::operator[] (int id) noexcept             { return controls[(size_t) (clampedId (id) - 1)]; }
const ControlRecord& Map::operator[] (int id) const noexcept { return controls[(size_t) (clampedId (id) - 1)]; }

const Map& defaultMap (ControlMode mode)
{
    static const std::array<Map, numControlModes> maps { makeDefaultMap (0), makeDefaultMap (1), makeDefaultMap (2),
                                                         makeDefaultMap (3), makeDefaultMap (4) };

    return maps[(size_t) (juce::isPositiveAndBelow (mode, numControlModes) ? mode : modeMackie)];
}

bool keepsFileDefault (int id)
{
    return id == 75 || id == 76 || (id >= 86 && id <= 89);
}

//==============================================================================
MapSet::MapSet()
{
    for (int m = 0; m < numControlModes; ++m)
        maps[(size_t) m] = defaultMap (m);
}

Map& MapSet::operator[] (ControlMode mode) noexcept
{
    // Clamps to the nearest mode, unlike defaultMap, which falls back to mackie: mode 7 gives the
    // last map here.
    return maps[(size_t) juce::jlimit (0, numControlModes - 1, mode)];
}

const Map& MapSet::operator[] (ControlMode mode) const noexcept
{
    return maps[(size_t) juce::jlimit (0, numControlModes - 1, mode)];
}
