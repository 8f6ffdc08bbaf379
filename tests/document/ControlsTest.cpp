/*
 * Checks how a control id is turned into its kind, its index within that kind and its hardware
 * slot, then the names, nibbles and default values that hang on kinds and types. One table of
 * expected rows for ids 0 to 90 serves three tests: the plain lookup, the lookup under other jog
 * pages and directions, and the record slot. Separate cases pin the answers for ids, names and
 * numbers outside the known ranges, where the lookups fall back to a fixed answer instead of
 * failing.
 */
#include "TestSupport.h"

#include "document/Controls.h"

namespace
{
    // Neither index nor slot is unique across ids: 47 and 75 share button index 46, and 0 and 25
    // share slot 1. An index of -1 means the id has no place within its kind.
    struct IdRow
    {
        int id, kind, index, slot;
    };

    // Page 0, direction 0. Written from the unit's control list and slot permutation.
    std::vector<IdRow> expectedPageZero()
    {
        std::vector<IdRow> rows;
        rows.push_back ({ 0, kindButton, -1, 1 });

        // The four strip rows of eight sit in the slots in reverse block order: ids 1 to 8 take
        // slots 25 to 32, while ids 25 to 32 take slots 1 to 8.
        for (int id = 1; id <= 8; ++id)   rows.push_back ({ id, kindButton, id - 1, id + 24 });
        for (int id = 9; id <= 16; ++id)  rows.push_back ({ id, kindButton, id - 1, id + 8 });
        for (int id = 17; id <= 24; ++id) rows.push_back ({ id, kindButton, id - 1, id - 8 });
        for (int id = 25; id <= 32; ++id) rows.push_back ({ id, kindButton, id - 1, id - 24 });
        for (int id = 33; id <= 40; ++id) rows.push_back ({ id, kindButton, id - 1, id + 25 });
        for (int id = 41; id <= 48; ++id) rows.push_back ({ id, kindButton, id - 1, id + 40 });

        // These sixteen ids follow no constant offset, so their slots are listed, entry 0
        // belonging to id 49. Id 53, for example, reads entry 4 and gets slot 89.
        const int controlSectionSlots[] = { 36, 35, 34, 33, 89, 40, 39, 38, 37, 41, 42, 44, 43, 46, 45, 66 };
        for (int id = 49; id <= 64; ++id) rows.push_back ({ id, kindButton, id - 1, controlSectionSlots[id - 49] });

        for (int id = 65; id <= 72; ++id) rows.push_back ({ id, kindKnob, id - 65, id + 6 });

        rows.push_back ({ 73, kindJogWheel, 0, 80 });
        rows.push_back ({ 74, kindJogWheel, 0, 79 });
        rows.push_back ({ 75, kindButton, 46, 47 });
        rows.push_back ({ 76, kindButton, 47, 48 });

        for (int id = 77; id <= 84; ++id) rows.push_back ({ id, kindFader, id - 77, id + 13 });
        rows.push_back ({ 85, kindMasterFader, 0, 98 });

        // From id 86 on the index counts down as 155 - id, so 86 gives 69 and 90 gives 65.
        rows.push_back ({ 86, kindButton, 69, 69 });
        rows.push_back ({ 87, kindButton, 68, 70 });
        rows.push_back ({ 88, kindButton, 67, 67 });
        rows.push_back ({ 89, kindButton, 66, 68 });
        // Id 90 lies past the last control and answers with its own number as slot, which is also
        // the slot of the first fader, 77 + 13.
        rows.push_back ({ 90, kindButton, 65, 90 });
        return rows;
    }
}

// The page and direction arguments are left out here, so this also pins their defaults to page 0.
TEST (Controls, KindIndexAndSlotOfEveryIdOnPageZero)
{
    for (auto& row : expectedPageZero())
    {
        SCOPED_TRACE ("id " + std::to_string (row.id));
        EXPECT_EQ (controlKind (row.id), row.kind);
        EXPECT_EQ (kindIndex (row.id), row.index);
        EXPECT_EQ (hardwareSlot (row.id), row.slot);
    }
}

TEST (Controls, OnlyTheJogWheelFollowsPageAndDirection)
{
    // The jog wheel's index is page * 2 + direction, the same for both ids: page 2, direction 1
    // gives 5. The slot depends on the page alone. Pages 1 and 2 borrow the slots that ids 86 to
    // 89 hold on page 0, so 73 on page 1 lands on slot 69, that of id 86.
    struct Case { int page, direction, id, index, slot; };
    const Case cases[] = {
        { 0, 1, 73, 0, 80 }, { 0, 1, 74, 0, 79 },
        { 1, 0, 73, 2, 69 }, { 1, 0, 74, 2, 70 },
        { 1, 1, 73, 3, 69 }, { 1, 1, 74, 3, 70 },
        { 2, 0, 73, 4, 67 }, { 2, 0, 74, 4, 68 },
        { 2, 1, 73, 5, 67 }, { 2, 1, 74, 5, 68 },
    };

    const auto pageZero = expectedPageZero();

    for (auto& c : cases)
    {
        SCOPED_TRACE ("page " + std::to_string (c.page) + " direction " + std::to_string (c.direction)
                      + " id " + std::to_string (c.id));
        EXPECT_EQ (kindIndex (c.id, c.page, c.direction), c.index);
        EXPECT_EQ (hardwareSlot (c.id, c.page), c.slot);

        // Every other control keeps its page-0 place, the page keys included.
        for (auto& row : pageZero)
        {
            if (row.id == 73 || row.id == 74)
                continue;

            EXPECT_EQ (kindIndex (row.id, c.page, c.direction), row.index) << "id " << row.id;
            EXPECT_EQ (hardwareSlot (row.id, c.page), row.slot) << "id " << row.id;
        }
    }
}

// The range check passes over rows 0 and 90, which are in the table but are not controls.
TEST (Controls, TheRecordSlotIsThePageZeroSlotOnEveryPage)
{
    // A control's own record lies in its page-0 slot whatever page the jog wheel shows: the
    // wheel's in 80 and 79, every other control's where hardwareSlot puts it on page 0.
    for (auto& row : expectedPageZero())
        if (row.id >= firstControlId && row.id <= lastControlId)
            EXPECT_EQ (recordSlot (row.id), row.slot) << "id " << row.id;
}

TEST (Controls, OutOfRangeIdsHaveDefinedAnswers)
{
    struct Case { int id, kind, index, slot; };
    // Negative ids get the constant index -1 rather than 155 - id, which would overflow for the
    // smallest int. Above the range the formula goes on below zero: 1000 gives -845.
    const Case cases[] = {
        { -1, kindButton, -1, -1 },
        { -100000, kindButton, -1, -100000 },
        { 91, kindButton, 64, 91 },
        { 155, kindButton, 0, 155 },
        { 1000, kindButton, -845, 1000 },
        { std::numeric_limits<int>::min(), kindButton, -1, std::numeric_limits<int>::min() },
    };

    for (auto& c : cases)
    {
        EXPECT_EQ (controlKind (c.id), c.kind) << c.id;
        EXPECT_EQ (kindIndex (c.id), c.index) << c.id;
        EXPECT_EQ (hardwareSlot (c.id), c.slot) << c.id;
    }
}

TEST (Controls, KindPredicates)
{
    for (int id = -2; id <= 95; ++id)
    {
        // Id 0 and negative ids have kindButton as their kind, yet isButtonControl denies them, so
        // the predicate is not just a comparison of kinds. Ids past 85 count as buttons without an
        // upper limit.
        const bool button = (id >= 1 && id <= 64) || id == 75 || id == 76 || id > 85;
        EXPECT_EQ (isButtonControl (id), button) << id;
        EXPECT_EQ (isKnobControl (id), id >= 65 && id <= 72) << id;
        EXPECT_EQ (isJogWheelControl (id), id == 73 || id == 74) << id;
        EXPECT_EQ (isFaderControl (id), id >= 77 && id <= 84) << id;
        EXPECT_EQ (isMasterFaderControl (id), id == 85) << id;
    }
}

TEST (Controls, KindAndTypeNames)
{
    // The order matters: each name's position is the numeric value of its kind.
    const char* kinds[] = { "button", "knob", "jog-wheel", "fader", "master-fader" };

    for (int k = 0; k < 5; ++k)
    {
        EXPECT_EQ (kindName (k), kinds[k]);
        EXPECT_EQ (kindFromName (kinds[k]), k);
    }

    // Matching is exact, and an unknown name falls back to button, while an unknown number gives
    // an empty name.
    EXPECT_EQ (kindFromName ("Knob"), kindButton);
    EXPECT_EQ (kindFromName ("slider"), kindButton);
    EXPECT_EQ (kindName (5), "");
    EXPECT_EQ (kindName (-1), "");

    EXPECT_EQ (typeFromName ("note"), typeNote);
    EXPECT_EQ (typeFromName ("cc"), typeCC);
    EXPECT_EQ (typeFromName ("pitch"), typePitch);
    EXPECT_EQ (typeFromName ("null"), typeNull);
    EXPECT_EQ (typeFromName ("CC"), typeNote); // case-sensitive
    EXPECT_EQ (typeFromName ("sysex"), typeNote);
    EXPECT_EQ (typeName (typeCC), "cc");
    EXPECT_EQ (typeName (7), "");

    // These are the upper four bits of the MIDI status byte: 0x90 note on, 0xB0 controller, 0xE0
    // pitch bend.
    EXPECT_EQ (typeNibble (typeNote), 9);
    EXPECT_EQ (typeNibble (typeCC), 11);
    EXPECT_EQ (typeNibble (typePitch), 14);
    EXPECT_EQ (typeNibble (typeNull), 0);
    EXPECT_EQ (typeNibble (-3), 0);

    EXPECT_EQ (typeFromNibble (9), typeNote);
    EXPECT_EQ (typeFromNibble (11), typeCC);
    EXPECT_EQ (typeFromNibble (14), typePitch);
    // Nibble 8, MIDI's note off, also reads as a note. So does 0, so typeNull does not survive a
    // trip through its nibble.
    EXPECT_EQ (typeFromNibble (8), typeNote);
    EXPECT_EQ (typeFromNibble (0), typeNote);
}

TEST (Controls, DefaultData2FollowsKindAndJogPage)
{
    EXPECT_EQ (defaultData2 (kindButton), 127);
    EXPECT_EQ (defaultData2 (kindKnob), 64);
    EXPECT_EQ (defaultData2 (kindJogWheel), 64);
    EXPECT_EQ (defaultData2 (kindFader), 0);
    EXPECT_EQ (defaultData2 (kindMasterFader), 0);
    EXPECT_EQ (defaultData2 (9), 127);
    // Off page 0 the wheel uses slots that hold notes in the default table, hence 127 in place of
    // the controller's 64. A knob ignores the page.
    EXPECT_EQ (defaultData2 (kindJogWheel, 1), 127);
    EXPECT_EQ (defaultData2 (kindJogWheel, 2), 127);
    EXPECT_EQ (defaultData2 (kindKnob, 2), 64);
}

TEST (Labels, NoteNames)
{
    // Naturals carry a leading space to match the width of sharps. The octave is n / 12 - 1, so 60
    // gives 4 and 127 gives 9.
    EXPECT_EQ (noteName (0), " C(-1)");
    EXPECT_EQ (noteName (1), "C#(-1)");
    EXPECT_EQ (noteName (60), " C(4)");
    EXPECT_EQ (noteName (61), "C#(4)");
    EXPECT_EQ (noteName (127), " G(9)");
    EXPECT_EQ (noteName (-1), "");
    EXPECT_EQ (noteName (128), "");
}

TEST (Labels, ControllerNamesAndPitchLabels)
{
    EXPECT_EQ (controllerName (0), "Bank MSB*(GS)");
    EXPECT_EQ (controllerName (7), "Volume*(GM)");
    EXPECT_EQ (controllerName (16), "Pan.1");
    EXPECT_EQ (controllerName (23), "Pan.8");
    EXPECT_EQ (controllerName (38), "Data Entry LSB");
    EXPECT_EQ (controllerName (84), "Portamento Control(GS)");
    EXPECT_EQ (controllerName (91), "Reverb Level(GS)");
    EXPECT_EQ (controllerName (101), "RPN*Parameter MSB(GM)");
    EXPECT_EQ (controllerName (121), "Reset All Contorllers(GM)");
    EXPECT_EQ (controllerName (127), "Poly Mode On");

    for (int v = 0; v < 128; ++v)
    {
        EXPECT_FALSE (controllerName (v).isEmpty()) << v;
        EXPECT_LE (controllerName (v).length(), 39) << v;
        EXPECT_EQ (pitchBendLabel (v), "---") << v;
    }

    // Both calls must give empty text; 500 lies beyond the 128 values that have names.
    EXPECT_EQ (valueLabelOf (3, 0), "");
    EXPECT_EQ (valueLabelOf (1, 500), "");
}
