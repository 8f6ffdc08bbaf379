#pragma once

// Reading a mapping document into a map, and what is wrong with it: values outside their
// ranges or not numbers at all, missing and repeated controls, unknown kinds, types,
// modes, elements and attributes, a protocol that disagrees with the mode.
//
// This one reading serves every use of a mapping file: the store's load (and with it the
// editor's "Load File", its findings and every layra-cli command) and layra-cli check, so
// that a file loads exactly as it was checked.
//
// Every number is settled here, once: a clean whole number inside its range is kept; one
// outside the range stands at the nearest end of it (chan 1..16, value, value1, value2
// and velo 0..127); digits followed by anything else ("200abc", "128.0", "-5x") count as
// the number they start with, brought into the range the same way; text without leading
// digits stands at the field's default (chan 1, velo 127, the others 0). So the map, its
// captions, the editor's fields, a saved file and what the unit receives agree, and the
// unit never gets a byte its MIDI cannot carry.
//
// Names are matched exactly, case and all. A control whose id is not a whole number in
// 1..89 is not part of the map; a control the document lacks has its mode's default
// record; of a control given twice the first counts; an attribute a control lacks stands
// at the field's default. Elements and attributes a map does not have (among them the
// toolkit's "base64:" attributes) are reported and left out. A control's kind and the
// map's protocol follow from its id and the mode.

#include "Map.h"
#include "SafeXml.h"

#include <optional>

namespace MappingCheck
{
    struct Reading
    {
        std::optional<Map> map;     // none when the document is no map at all
        juce::String refusal;       // why, then
        juce::StringArray findings;
    };

    Reading read (const SafeXml::Element& document);
}
