#pragma once

// A printable sheet of a map: every control the unit's view shows, grouped by section,
// with its place on the unit, the caption the editor shows for it and the message it
// sends in words; and the page that carries them with the unit's picture.
//
// The table is read from the records the unit receives, as the editor's captions are; the
// picture is drawn by the views (editor/SheetPicture).

#include "MappingTransfer.h"

#include <vector>

namespace MapSheet
{
    struct Row
    {
        int id = 0;          // the control the row stands for (86..89 for the jog wheel's pages)
        juce::String place;  // "Strip 3 mute", "Jog wheel left, page 1"
        juce::String caption;
        juce::String message;
    };

    struct Section
    {
        juce::String title;
        std::vector<Row> rows;
    };

    // The controls of the main unit's (extender == false) or the extender's view, grouped by
    // section, for a map. The jog wheel has one row per page and direction, with the
    // caption its button shows on that page.
    std::vector<Section> sections (const Map& map, bool extender);

    // What a control sends, in words: "Note 24 (C(1)), channel 1, velocity 127",
    // "CC 16, channel 1, Incremental rotation", "Pitch bend, channel 9",
    // "HUI zone 2, port 3", "HUI V-pot 4, CC 67", "HUI fader 1, CC 0 and 32". Encoder: a
    // knob, or the jog wheel on page 0 (in the HUI modes its two directions).
    juce::String wordsOfTransfer (ControlMode mode, int id, const TransferRecord& record, bool encoder);

    // The words of the record the unit receives for a control of a map (the jog wheel's
    // for a page).
    juce::String wordsOf (const Map& map, int id, int jogPage = 0);
    juce::String wordsOf (const Map& map, const MappingTransfer& transfer, int id, int jogPage = 0);

    // Text made safe for HTML: & < > " ' as entities, control characters dropped.
    juce::String escapeHtml (const juce::String& text);

    struct Page
    {
        juce::String mapName;
        ControlMode mode = 0;
        juce::String fileName;    // the map's file, or empty
        juce::String date;        // when the sheet was made, as shown
        bool extender = false;
        int jogPage = 0;
        juce::MemoryBlock picture; // PNG; may be empty
        int pictureWidth = 0, pictureHeight = 0; // in the editor's pixels
    };

    // One self-contained printable page: no scripts, no outside references, the picture
    // embedded, a restrictive content security policy; landscape print styles for A4 and
    // Letter, the picture on the first page and the table on the second.
    juce::String toHtml (const Page& page, const std::vector<Section>& sections);
}
