#pragma once

// A map: what the 89 controls of one mode send, as the user edits it and as a file holds
// it, and the set of the five maps the editor keeps, one per mode. Plain values: copied,
// compared and kept in a history like any number. What the unit receives is worked out
// from a map (wire/MappingTransfer.h); nothing else holds a copy of it.

#include "ControlModes.h"

struct ControlRecord
{
    int id = 0;
    MessageType type = typeNote;
    int chan = 1, value = 0, value1 = 0, value2 = 0, velo = 127;
    // The jog page keys and the paged jog directions keep a default "value" in files that
    // is not what their slot sends: a map where the user chose exactly that number holds it
    // here as well (written to files as "sent-value"). -1: none.
    int sentValue = -1;

    bool operator== (const ControlRecord& o) const noexcept
    {
        return id == o.id && type == o.type && chan == o.chan && value == o.value && value1 == o.value1
            && value2 == o.value2 && velo == o.velo && sentValue == o.sentValue;
    }
    bool operator!= (const ControlRecord& o) const noexcept { return ! operator== (o); }
};

class Map
{
public:
    Map();                                  // the mackie defaults
    static Map defaults (ControlMode mode);

    ControlMode mode = modeMackie;
    juce::String name;

    // The record of a control id 1..89 (an id outside clamps to the nearest: callers pass
    // ids of controls).
    ControlRecord& operator[] (int id) noexcept;
    const ControlRecord& operator[] (int id) const noexcept;

    const std::array<ControlRecord, numControls>& records() const noexcept { return controls; }

    // The rotation each encoder (knobs at 0..7, the jog wheel at 8) was given with each class
    // of controller: picking a controller of the other class brings back the rotation the
    // encoder had with that class. Not part of a file; the defaults are 64 and 127.
    std::array<RotationPair, numRotationPairs> rotation {};

    ControlProtocol protocol() const noexcept { return protocolOfMode (mode); }

    bool operator== (const Map& o) const noexcept { return mode == o.mode && name == o.name && controls == o.controls && rotation == o.rotation; }
    bool operator!= (const Map& o) const noexcept { return ! operator== (o); }

    // The same controls and name (the rotation remembered aside).
    bool sameAs (const Map& o) const noexcept { return mode == o.mode && name == o.name && controls == o.controls; }

private:
    std::array<ControlRecord, numControls> controls {};

    struct Blank {};
    explicit Map (Blank);
    friend Map makeDefaultMap (ControlMode);
};

// The five maps, one per mode, in mode order.
class MapSet
{
public:
    MapSet();                               // the five default maps

    Map& operator[] (ControlMode mode) noexcept;
    const Map& operator[] (ControlMode mode) const noexcept;

    // Puts a map in the place of its mode's map.
    void put (const Map& map) { (*this)[map.mode] = map; }

    bool operator== (const MapSet& o) const noexcept { return maps == o.maps; }
    bool operator!= (const MapSet& o) const noexcept { return ! operator== (o); }

private:
    std::array<Map, numControlModes> maps;
};

// The default map of a mode, made once.
const Map& defaultMap (ControlMode mode);

// The controls whose default "value" in a file is not the number their slot sends: the jog
// page keys (75, 76) and the paged jog directions (86..89).
bool keepsFileDefault (int id);
