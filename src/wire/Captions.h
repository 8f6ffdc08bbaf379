#pragma once

// The caption the editor shows for a control: its function, note, controller or pitch bend,
// read from the record the unit receives for it (MappingTransfer.h), so that what the
// picture says is what the unit gets.

#include "MappingTransfer.h"

// The caption of a control of a map; for the jog wheel (73, 74) the caption of its
// direction on the jog page given.
juce::String captionOf (const Map& map, int id, int jogPage = 0);
// The same with the map's transfer at hand (for many captions of one map).
juce::String captionOf (const Map& map, const MappingTransfer& transfer, int id, int jogPage = 0);

// Where a control sits on the unit ("strip 3 mute", "jog wheel left", "master fader").
juce::String controlPlaceName (int id);
