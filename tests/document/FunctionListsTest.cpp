/*
 * Checks the lists that turn a control mode, a control kind and a jog page into numbered entries,
 * and the conversions between index, value, name and label. The first tests compare chosen entries
 * and the edges of the lists with literals; the last two write out names and default captions as
 * text and compare them line by line with stored tables. The lookups take their input as
 * arguments, while the caption test also goes through the session, where mode and jog page must be
 * set before a caption is read. A failed lookup gives 0 or an empty string from some functions and
 * -1 from others.
 */
#include "TestSupport.h"
#include "wire/Captions.h"

class FunctionLists : public MapTest {};

TEST_F (FunctionLists, CountsPerModeAndKind)
{
    // The table below puts the plain numbers 7 and -1 into kind, which would not compile if
    // ControlKind were an enum type.
    struct Case { ControlMode mode; ControlKind kind; int page; int count; };
    // A kind outside the known ones has a count of 0, so a loop up to the count does nothing for
    // it.
    const Case cases[] = {
        { modeMackie, kindButton, 0, 128 }, { modeMackie, kindKnob, 0, 8 }, { modeMackie, kindJogWheel, 0, 1 },
        { modeMackie, kindJogWheel, 1, 128 }, { modeMackie, kindFader, 0, 16 }, { modeMackie, kindMasterFader, 0, 2 },
        { modeProTools, kindButton, 0, 101 }, { modeProTools, kindKnob, 0, 8 }, { modeProTools, kindJogWheel, 0, 1 },
        { modeProTools, kindJogWheel, 1, 4 }, { modeProTools, kindJogWheel, 2, 4 }, { modeProTools, kindFader, 0, 16 },
        { modeProTools, kindMasterFader, 0, 2 },
        { modeUsrdefHui, kindButton, 0, 101 }, { modeUsrdefHui, kindKnob, 0, 8 }, { modeUsrdefHui, kindJogWheel, 1, 2 },
        { modeUsrdefHui, kindFader, 0, 18 }, { modeUsrdefHui, kindMasterFader, 0, 18 },
        { modeMackie, 7, 0, 0 }, { modeProTools, -1, 0, 0 },
    };

    for (auto& c : cases)
        EXPECT_EQ (functionCount (c.mode, c.kind, c.page), c.count) << modeKey (c.mode) << " kind " << c.kind << " page " << c.page;

    // Only the jog wheel's lists follow the page.
    for (int mode = 0; mode < numControlModes; ++mode)
        for (auto kind : { kindButton, kindKnob, kindFader, kindMasterFader })
            for (int page : { 1, 2 })
                EXPECT_EQ (functionCount (mode, kind, page), functionCount (mode, kind)) << mode << " " << kind;
}

TEST_F (FunctionLists, ValuesAndIndices)
{
    // Entry 7 has value 0 too, so a value does not always lead back to the index it came from: 0
    // gives index 0, not 7.
    EXPECT_EQ (functionIndex (modeMackie, kindFader, 0), 0);
    // Entry 8 has value 16 and the values rise from there, so 19 is found at 8 + (19 - 16) = 11.
    EXPECT_EQ (functionIndex (modeMackie, kindFader, 19), 11);
    // A value that is not in the list also gives 0, so the result cannot tell a miss from the
    // first entry. rawValueIndex gives -1 instead.
    EXPECT_EQ (functionIndex (modeMackie, kindFader, 99), 0);
    EXPECT_EQ (functionValue (modeMackie, kindFader, 7), 0);
    EXPECT_EQ (functionValue (modeMackie, kindFader, 8), 16);
    EXPECT_EQ (functionValue (modeMackie, kindMasterFader, 1), 60);
    EXPECT_EQ (functionValue (modeLogic, kindKnob, 3), 19);
    EXPECT_EQ (functionValue (modeMackie, kindJogWheel, 0), 60);

    // Values in this mode are row numbers for proToolsRowName: button 0 is row 18, so button 1 is
    // row 19, "REC.1".
    EXPECT_EQ (functionValue (modeProTools, kindButton, 0), 18);
    // The fader list skips row 8, which is the master fader's "Vol.M?", so entry 8 has value 9.
    EXPECT_EQ (functionValue (modeProTools, kindFader, 8), 9);
    EXPECT_EQ (functionValue (modeProTools, kindMasterFader, 1), 17);
    EXPECT_EQ (functionValue (modeProTools, kindJogWheel, 0), 17);
    // The rows of this page are not in ascending order (index 0 is 87, index 2 is 90, index 3 is
    // 86), so an index has to be searched for and cannot be had by subtracting the first row.
    EXPECT_EQ (functionValue (modeProTools, kindJogWheel, 0, 2), 87);
    EXPECT_EQ (functionValue (modeProTools, kindJogWheel, 3, 2), 86);
    EXPECT_EQ (functionIndex (modeProTools, kindJogWheel, 90, 2), 2);

    // Outside the list nothing is read past a table.
    EXPECT_EQ (functionValue (modeMackie, kindKnob, 8), 0);
    // The list of page 0 has one entry, so index 5 is outside it. The 0 returned is also a real
    // value elsewhere, so a caller that must know the difference has to check the count.
    EXPECT_EQ (functionValue (modeProTools, kindJogWheel, 5), 0);
    EXPECT_EQ (functionValue (modeUsrdefHui, kindButton, -1), 0);
    EXPECT_EQ (functionName (modeProTools, kindButton, 101), "");
    EXPECT_EQ (functionName (modeUsrdefHui, kindFader, 1000), "");
}

TEST_F (FunctionLists, Names)
{
    EXPECT_EQ (functionName (modeMackie, kindButton, 0), "REC.1");
    EXPECT_EQ (functionName (modeMackie, kindButton, 84), "Trnspt<");
    EXPECT_EQ (functionName (modeLogic, kindButton, 84), "Marker");
    // The leading space belongs to the name and is compared with it.
    EXPECT_EQ (functionName (modeLogic, kindButton, 42), " Pan/Surrnd");
    EXPECT_EQ (functionName (modeLogic, kindButton, 51), "");
    EXPECT_EQ (functionName (modeUsrdefMcp, kindButton, 112), "Touch.M");
    EXPECT_EQ (functionName (modeMackie, kindKnob, 7), "Pan.8");
    EXPECT_EQ (functionName (modeUsrdefMcp, kindKnob, 7), "");
    EXPECT_EQ (functionName (modeMackie, kindFader, 15), "Pan.8");
    EXPECT_EQ (functionName (modeMackie, kindMasterFader, 1), "Tape Tspt");
    EXPECT_EQ (functionName (modeMackie, kindJogWheel, 0), "Tape Tspt");
    EXPECT_EQ (functionName (modeLogic, kindJogWheel, 84, 1), "Marker");
    EXPECT_EQ (functionName (modeLogic, kindJogWheel, 84), "");

    EXPECT_EQ (functionName (modeProTools, kindButton, 1), "REC.1");
    EXPECT_EQ (functionName (modeProTools, kindKnob, 0), "Pan.1");
    EXPECT_EQ (functionName (modeProTools, kindFader, 8), "Pan.1");
    EXPECT_EQ (functionName (modeProTools, kindMasterFader, 0), "Vol.M?");
    EXPECT_EQ (functionName (modeProTools, kindButton, 100), "Bypass");

    // An empty name does not prove that an index is out of range: this list has 101 buttons, and
    // its button 0 has no name.
    EXPECT_EQ (functionName (modeUsrdefHui, kindButton, 0), "");
    EXPECT_EQ (functionName (modeUsrdefHui, kindButton, 23), "PlugAsgn");
    EXPECT_EQ (functionName (modeUsrdefHui, kindButton, 100), "Compare");
    EXPECT_EQ (functionName (modeUsrdefHui, kindKnob, 2), "PAN.3");
    EXPECT_EQ (functionName (modeUsrdefHui, kindJogWheel, 1), "Tape Fwd");
    EXPECT_EQ (functionName (modeUsrdefHui, kindFader, 8), "VOL.M");
    EXPECT_EQ (functionName (modeUsrdefHui, kindMasterFader, 16), "PAN.8");
    EXPECT_EQ (functionName (modeUsrdefHui, kindFader, 17), "");

    // The bound repeats this mode's button count; if the list grows, names past 100 go unchecked
    // here until it is raised.
    for (int i = 0; i < 101; ++i)
        EXPECT_LE (functionName (modeUsrdefHui, kindButton, i).length(), 18);
}

TEST_F (FunctionLists, ProToolsRowNames)
{
    // Rows and button indices differ by 18: row 118 and button index 100 are both "Bypass". Row 18
    // is blank although it is button 0, while -1 and 119 are blank because they lie outside the
    // table.
    const std::pair<int, const char*> rows[] = {
        { 0, "Vol.1" }, { 8, "Vol.M?" }, { 9, "Pan.1" }, { 17, "Tape Tspt?" }, { 18, "" }, { 19, "REC.1" },
        { 58, "Mon8" }, { 66, "Touch.8" }, { 67, "Ctrl" }, { 74, "Mix?" }, { 78, "Send A" }, { 82, "Send E" },
        { 85, "Output" }, { 91, "Scrub?" }, { 96, "Record" }, { 101, "Flip" }, { 105, "8>>" }, { 108, "?Latch" },
        { 113, "?Trim" }, { 116, "Plugin Assign" }, { 118, "Bypass" }, { 119, "" }, { -1, "" }
    };

    for (auto& [row, name] : rows)
        EXPECT_EQ (proToolsRowName (row), name) << row;
}

TEST_F (FunctionLists, RawValues)
{
    // The raw list is longer than the function list of the same kind: 128 values against 8 knob
    // functions.
    EXPECT_EQ (rawValueCount (modeMackie, kindKnob), 128);
    EXPECT_EQ (rawValue (modeMackie, kindKnob, 77), 77);
    EXPECT_EQ (rawValueIndex (modeMackie, kindKnob, 77), 77);
    EXPECT_EQ (rawValueIndex (modeMackie, kindKnob, 128), -1);
    EXPECT_EQ (rawValueCount (modeProTools, kindButton), 101);
    EXPECT_EQ (rawValue (modeProTools, kindButton, 1), 19);
    EXPECT_EQ (rawValueIndex (modeProTools, kindFader, 9), 8);
    // Row 8 is missing from the fader list, and here the miss shows as -1.
    EXPECT_EQ (rawValueIndex (modeProTools, kindFader, 8), -1);
    EXPECT_EQ (rawValueCount (modeUsrdefHui, kindMasterFader), 18);
    EXPECT_EQ (rawValue (modeUsrdefHui, kindButton, 50), 50);
}

TEST_F (FunctionLists, ValueLabels)
{
    // The last argument is the message type, 9 for a note and 11 for a controller. As a note, 84 /
    // 12 - 1 gives octave 6 and the remainder 0 gives C; as a controller, the same 84 gets a
    // controller name instead.
    EXPECT_EQ (valueLabel (modeLogic, kindButton, 84, 9), " C(6)  Marker");
    EXPECT_EQ (valueLabel (modeLogic, kindButton, 84, 11), "Portamento Control(GS)");
    EXPECT_EQ (valueLabel (modeMackie, kindButton, 0, 9), " C(-1)  REC.1");
    EXPECT_EQ (valueLabel (modeMackie, kindFader, 3, 14), "---");
    EXPECT_EQ (valueLabel (modeMackie, 9, 3, 9), "(err)");
    // In the HUI modes the label is the function's name even for type 11. The value is a list
    // index here, not a row: 1 gives "REC.1", whose row is 19.
    EXPECT_EQ (valueLabel (modeProTools, kindButton, 1, 11), "REC.1");
    EXPECT_EQ (valueLabel (modeProTools, kindKnob, 0, 11), "Pan.1");
    EXPECT_EQ (valueLabel (modeUsrdefHui, kindButton, 88, 11), "REC1");
    // Values above 127 give an empty label, for a note as for a controller.
    EXPECT_EQ (valueLabel (modeMackie, kindButton, 128, 9), "");
    EXPECT_EQ (valueLabel (modeMackie, kindButton, 200, 11), "");
}

TEST_F (FunctionLists, HuiPairLookups)
{
    EXPECT_EQ (huiPairIndex (kindKnob, 99, 3), 3);  // knobs compare only the second byte
    EXPECT_EQ (huiPairIndex (kindKnob, 64, 9), -1);
    EXPECT_EQ (huiPairIndexOrDefault (kindKnob, 64, 9), 0);
    EXPECT_EQ (huiPairIndex (kindButton, 13, 67), 54);
    // Buttons need the second byte to match in full: 67 is 64 + 3, and 3 alone finds nothing.
    EXPECT_EQ (huiPairIndex (kindButton, 13, 3), -1);
    EXPECT_EQ (huiPairIndexOrDefault (kindButton, 13, 3), 0);
    EXPECT_EQ (huiPairIndexOrDefault (kindJogWheel, 1, 2), 1);
    // The fallback need not be the first entry: the fader result 17 is the last of 18, and that
    // entry has an empty name.
    EXPECT_EQ (huiPairIndexOrDefault (kindFader, 1, 2), 17);
    EXPECT_EQ (huiPairIndexOrDefault (kindMasterFader, 64, 8), 17);
    EXPECT_EQ (huiPairIndex (kindMasterFader, 32, 8), 8);
    EXPECT_EQ (huiPairIndex (42, 0, 0), -1);
}

TEST_F (FunctionLists, ModesKeysAndPredicates)
{
    EXPECT_EQ (modeFromKey ("usrdef-hui"), modeUsrdefHui);
    // An unknown or empty key gives modeMackie, so the result does not show whether the key was
    // recognised.
    EXPECT_EQ (modeFromKey ("PRO-TOOLS"), modeMackie);
    EXPECT_EQ (modeFromKey (""), modeMackie);
    EXPECT_EQ (modeKey (9), "");
    EXPECT_EQ (modeDisplayName (4), "User Define");

    // The range runs past both ends of the modes, since the predicates must answer false for
    // numbers that are no mode.
    for (int m = -1; m <= 6; ++m)
    {
        EXPECT_EQ (isHuiMode (m), m == 2 || m == 4) << m;
        EXPECT_EQ (isUserMode (m), m == 3 || m == 4) << m;
    }

    EXPECT_EQ (modeSelectorIndex (modeUsrdefHui), 3);
    EXPECT_EQ (modeSelectorIndex (modeProTools), 2);
}

//==============================================================================
// Every name of every function list, and every caption of every mode's default map, as
// reviewed tables under tests/data/names/ (LAYRA_WRITE_GOLDEN=1 writes them anew).
namespace
{
    juce::File namesFolder() { return juce::File (LAYRA_TEST_DATA_DIR).getChildFile ("names"); }

    // Compares two texts line by line, so a failure names the line that differs and not just the
    // file.
    void compareWithGolden (const juce::String& fileName, const juce::String& actual)
    {
        auto golden = namesFolder().getChildFile (fileName);

        // Any non-empty value switches writing on, even "0". The comparison below then reads back
        // what was just written, so such a run does not test the names.
        if (juce::SystemStats::getEnvironmentVariable ("LAYRA_WRITE_GOLDEN", {}).isNotEmpty())
        {
            namesFolder().createDirectory();
            // The fixed "\n" keeps the stored tables the same on every platform; JUCE would
            // otherwise write "\r\n".
            golden.replaceWithText (actual, false, false, "\n");
        }

        juce::StringArray want, got;
        want.addLines (golden.loadFileAsString());
        got.addLines (actual);
        // A missing file loads as empty text and gives no lines. The assertion leaves only this
        // function, so the caller's loop still goes on to the next mode.
        ASSERT_GT (want.size(), 0) << golden.getFullPathName() << " is missing";
        EXPECT_EQ (got.size(), want.size()) << fileName;

        // Stopping at the shorter text keeps the common lines compared when the counts differ. One
        // inserted line makes the lines after it differ as well, so look at the first failure.
        for (int i = 0; i < juce::jmin (want.size(), got.size()); ++i)
            EXPECT_EQ (got[i], want[i]) << fileName << " line " << i + 1;
    }
}

TEST_F (FunctionLists, EveryNameOfEveryModeAndKind)
{
    for (int mode = 0; mode < numControlModes; ++mode)
    {
        juce::String table;

        for (int kind = kindButton; kind <= kindMasterFader; ++kind)
        {
            // Only the jog wheel's list depends on the page, so the other kinds are written once.
            for (int page = 0; page < (kind == kindJogWheel ? 3 : 1); ++page)
            {
                for (int i = 0; i < functionCount (mode, kind, page); ++i)
                    table << kindName (kind) << (kind == kindJogWheel ? " page " + juce::String (page) : juce::String())
                          << " " << i << " = " << functionValue (mode, kind, i, page) << " \"" << functionName (mode, kind, i, page) << "\"\n";
            }
        }

        compareWithGolden ("functions-" + modeKey (mode) + ".txt", table);
    }
}

TEST_F (FunctionLists, EveryCaptionOfEveryDefaultMap)
{
    for (int mode = 0; mode < numControlModes; ++mode)
    {
        session().setMode (mode);
        juce::String table;

        for (int page = 0; page < 3; ++page)
        {
            // session().caption() takes no page, so the page has to be shown before the captions
            // are compared.
            session().showJogPage (page, 0);

            for (int id = firstControlId; id <= lastControlId; ++id)
            {
                const auto caption = captionOf (map(), id, page);
                table << "page " << page << " control " << id << " \"" << caption << "\"\n";

                // The session shows the same with that page shown.
                EXPECT_EQ (session().caption (id), caption) << modeKey (mode) << " page " << page << " control " << id;
            }
        }

        compareWithGolden ("captions-" + modeKey (mode) + ".txt", table);
    }
}
