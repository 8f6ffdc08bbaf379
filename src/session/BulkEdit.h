#pragma once

// Edits of several controls at once, worked out on a map value: one choice in a field for
// every control, a series of numbers across the controls in reading order, the assignments
// of controls copied as text and pasted elsewhere. The editing session makes each one a
// step of its history; layra-cli set makes the same edits from the terminal, with the same
// checks and the same words.
//
// A choice reaches each control through that control's own field (FieldTables.h): it is
// made where the control's field offers it, and a control whose field does not (a knob has
// no "null" type, a key set to note 0 has a fixed channel) is left as it is, with a line
// saying why. A number outside what a control can send (a note past 127, a channel past
// 16, a HUI item past its list) refuses the whole edit: nothing is clamped.

#include "FieldTables.h"

#include <optional>
#include <vector>

namespace BulkEdit
{
    // How a choice names the item it picks in a control's field: by the value the item
    // carries (a type's status nibble, a channel, a message number, a rotation's velocity,
    // a HUI zone or port byte), by its place in the list (from 0), or by the name of a
    // function (User Define (HUI) messages: "REC.1", without the number before it).
    enum class By { value, index, label };

    // The same choice for every control (step 0) or a series in reading order: the n-th
    // control gets start + n * step.
    struct FieldSeries
    {
        Field field = Field::message;
        By by = By::value;
        int start = 0, step = 0;
        juce::String label;   // By::label
    };

    struct Result
    {
        Map map;                    // the map after the edit (the map before when refused)
        juce::StringArray left;     // "strip 1 knob: a knob has no Msg Type null", one per control and field
        juce::StringArray refused;  // numbers out of range: the edit is not made
        juce::StringArray preview;  // one line per control: its place and what it sends after the edit
        bool changed = false;

        bool wasRefused() const noexcept { return ! refused.isEmpty(); }
    };

    // The field of several controls (ids in reading order, at least one): the list of the
    // first one whose field takes a choice, showing the item every control shares, or a
    // last item "(several)" that is no choice. Enabled when any of the controls' fields is.
    FieldContent sharedField (Field field, const Map& map, const MappingTransfer& transfer, const std::vector<int>& ids, int jogPage);

    // The series made from an item of sharedField's list.
    FieldSeries choiceOf (Field field, ControlMode mode, const FieldItem& item);

    // Applies series (each to every control, in the order message, type, channel,
    // rotation) to the controls of a user-defined map.
    Result apply (const Map& map, const std::vector<int>& ids, int jogPage, std::vector<FieldSeries> series);

    // Fill Series: an optional message type (the type field's value: 9 note, 11 CC,
    // 14 pitch bend, 0 null) and series of message numbers and channels. In User Define
    // (HUI) the numbers count the items of the Value1 (zone) and Value2 (port) lists.
    struct FillPlan
    {
        int type = -1;                  // -1: kept
        bool number = false, channel = false;
        int numberStart = 0, numberStep = 1, channelStart = 1, channelStep = 0;
    };

    std::vector<FieldSeries> seriesOf (const FillPlan& plan, ControlMode mode);

    // A field set from the terminal (layra-cli set), for a map of a mode: in User Define
    // (MCP) type=note|cc|pitch|null, chan=N, value=N, rotation=incremental|numerical; in
    // User Define (HUI) zone=N and port=N (the items of the Value1 and Value2 lists, from
    // 0), function=NAME or function=N. A number may carry a step for the controls after
    // the first, in reading order: value=1+1, chan=8-1. None (and the reason) for anything
    // else.
    std::optional<FieldSeries> readAssignment (const juce::String& text, ControlMode mode, juce::String& error);

    //==============================================================================
    // Copies: the controls' records as the map's file holds them, each with its place:
    //   <layra-controls mode="usrdef-mcp"><control place="strip 1 mute" id="17" .../>...
    juce::String copy (const Map& map, const std::vector<int>& ids);

    // The limits of a copy that is read back (a copy of all 89 controls is about 15 KB).
    constexpr int maxCopyBytes = 64 * 1024;

    struct Copied
    {
        ControlMode mode = modeUsrdefMcp;
        std::vector<ControlRecord> records;   // in reading order
        juce::String refusal;                 // why the text is no copy that fits the map
    };

    // Reads a copy strictly for pasting into a map: a copy of controls of the map's protocol
    // whose every element and number is one a map file may hold (as "Load File" checks it),
    // each control given once, at its own place.
    Copied readCopy (const juce::String& text, const Map& into);

    // Pastes a copy onto controls by their place: a strip's controls onto the same parts of
    // the selected strips (the copied strips repeated across them in order: strip 1 onto
    // strips 2..8, strips 1-2 onto 3-4, 5-6, 7-8), adding `stepPerStrip` times the strips
    // moved to each number (the note or CC; in User Define (HUI) a key's zone, a knob's
    // V-pot, a fader's number); a copy of one part of the strips (the mutes) onto whatever
    // part of the same kind is selected (the solos); any other control onto itself.
    Result paste (const Copied& copied, int stepPerStrip, const Map& map, const std::vector<int>& ids, int jogPage);

    // Where a control sits, as the lines of a result name it.
    juce::String placeOf (int id);
}
