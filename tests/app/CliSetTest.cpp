// layra-cli set: several controls changed from the terminal, with the editor's checks and
// words; its output is byte for byte what the editor saves after the same edit.

#include "editor/EditorTestFixture.h"
#include "CliRun.h"

#include "document/MapFile.h"

namespace
{
    // A refused read is reported with its reason but does not end the test here, since ASSERT
    // cannot be used in a function that returns a value. The caller then gets an empty Map, so it
    // compares the mode before it looks at any control.
    Map readBack (const juce::File& file)
    {
        auto reading = MapFile::read (file);
        EXPECT_TRUE (reading.map.has_value()) << reading.refusal;
        return reading.map.has_value() ? *reading.map : Map();
    }
}

class CliSet : public EditorTest
{
protected:
    // Makes the input with the tool's own defaults command. The mode key is part of the file name,
    // so the inputs of two modes do not overwrite each other.
    juce::File defaultsOf (ControlMode mode)
    {
        auto file = tempFile ("defaults-" + modeKey (mode) + ".layra");
        EXPECT_EQ (runHere ({ "defaults", modeKey (mode), "-o", file.getFullPathName() }).status, 0);
        return file;
    }
};

TEST_F (CliSet, SelectionsAndFieldsChangeWhatTheyName)
{
    // Status 0 means every named control took the fields, 1 that some were left as they were but
    // the file was still written, 2 that the command was refused and wrote nothing. A row with
    // status 2 has no check, because there is no map to read.
    struct Row
    {
        ControlMode mode;
        const char* selection;
        juce::StringArray fields;
        int status;
        std::function<void (const Map&)> check;
        const char* error = "";
    };

    // A field "start+step" or "start-step" counts along the selection: control n gets start + (n -
    // 1) * step. So value=121+1 on eight faders reaches 121 + 7 = 128 and is refused at strip 8,
    // while port=0-1 is refused already at strip 2, with -1.
    const Row rows[] = {
        { modeUsrdefMcp, "faders", { "type=cc", "value=1+1", "chan=1" }, 0, [] (const Map& m)
          {
              for (int strip = 1; strip <= 8; ++strip)
              {
                  EXPECT_EQ (m[76 + strip].type, typeCC);
                  EXPECT_EQ (m[76 + strip].value, strip);
                  EXPECT_EQ (m[76 + strip].chan, 1);
              }
          } },
        { modeUsrdefMcp, "strip 1-8 mute", { "value=16+1", "chan=2" }, 0, [] (const Map& m)
          {
              for (int strip = 1; strip <= 8; ++strip)
                  EXPECT_EQ (m[16 + strip].chan, 2);
              // Mutes are controls 17 to 24, so the eighth one gets 16 + 7 = 23.
              EXPECT_EQ (m[24].value, 23);
          } },
        { modeUsrdefMcp, "77-84", { "type=pitch", "chan=8-1" }, 0, [] (const Map& m)
          {
              // A falling series: 8 at control 77, then down by one to 8 - 7 = 1 at control 84.
              EXPECT_EQ (m[77].chan, 8);
              EXPECT_EQ (m[84].chan, 1);
          } },
        { modeUsrdefMcp, "knobs", { "rotation=numerical" }, 0, [] (const Map& m) { EXPECT_EQ (m[65].velo, 127); EXPECT_EQ (m[72].velo, 127); } },
        // A choice some controls do not offer: the others take it, the rest are named.
        { modeUsrdefMcp, "strip 1", { "type=null" }, 1, [] (const Map& m) { EXPECT_EQ (m[41].type, typeNull); EXPECT_EQ (m[17].type, typeNote); },
          "layra-cli: left as it is: strip 1 knob: a knob has no Msg Type null" },
        { modeUsrdefHui, "mutes", { "zone=7-1", "port=0" }, 0, [] (const Map& m)
          {
              EXPECT_EQ (m[17].value1, 7);
              EXPECT_EQ (m[24].value1, 0);
              // The port is not stored as its bare number: port 0 reads back as value2 0x40.
              EXPECT_EQ (m[20].value2, 0x40);
          } },
        { modeUsrdefHui, "strip 1 record, strip 2 knob", { "function=rec1" }, 1, [] (const Map& m) { EXPECT_EQ (m[1].value2, 0x47); },
          "layra-cli: left as it is: strip 2 knob: a knob has no Function rec1" },
        // Refused: nothing written.
        { modeUsrdefMcp, "faders", { "value=121+1" }, 2, nullptr, "layra-cli: strip 8 fader: message 128 is past 127" },
        { modeUsrdefMcp, "mutes", { "chan=17" }, 2, nullptr, "layra-cli: strip 1 mute: channel 17 is past 16" },
        { modeUsrdefHui, "knobs", { "port=1+1" }, 2, nullptr, "strip 8 knob: Value2 item 8 is past its list (0..7)" },
        { modeUsrdefHui, "knobs", { "port=0-1" }, 2, nullptr, "strip 2 knob: Value2 item -1 is below its list (0..7)" },
        { modeUsrdefMcp, "faders", { "zone=1" }, 2, nullptr, "zone= is no field of usrdef-mcp maps" },
        { modeUsrdefHui, "faders", { "value=1" }, 2, nullptr, "value= is no field of usrdef-hui maps" },
        { modeUsrdefMcp, "faders", { "colour=red" }, 2, nullptr, "unknown field 'colour'" },
        { modeUsrdefMcp, "faders", { "type=sysex" }, 2, nullptr, "a type is note, cc, pitch or null" },
        { modeUsrdefMcp, "faders", { "value=x" }, 2, nullptr, "a number, or a number and a step" },
        { modeUsrdefMcp, "faders", { "value=1", "value=2" }, 2, nullptr, "that field is already given" },
        { modeUsrdefMcp, "wheels", { "value=1" }, 2, nullptr, "selection 'wheels': unknown control 'wheels'" },
        { modeMackie, "faders", { "value=1" }, 2, nullptr, "mode mackie sends its own assignments" },
    };

    for (auto& row : rows)
    {
        const auto args = juce::String (row.selection) + " " + row.fields.joinIntoString (" ");
        SCOPED_TRACE (modeKey (row.mode) + ": " + args);

        const auto in = defaultsOf (row.mode);
        const auto out = tempFile ("out.layra");
        // The rows share one output name, so a file left by the row before would make a refused
        // command look as if it had written.
        out.deleteFile();

        juce::StringArray command { "set", in.getFullPathName(), row.selection };
        command.addArray (row.fields);
        command.addArray ({ "-o", out.getFullPathName() });
        const auto run = runHere (command);

        EXPECT_EQ (run.status, row.status) << run.err;
        EXPECT_TRUE (run.err.contains (row.error)) << run.err;
        EXPECT_EQ (run.out, "");

        // This must come before the map is read and checked, as a refused row has neither a file
        // nor a check function.
        if (row.status == 2)
        {
            EXPECT_FALSE (out.exists());
            continue;
        }

        const auto map = readBack (out);
        ASSERT_EQ (map.mode, row.mode);
        row.check (map);
    }
}

TEST_F (CliSet, TheOutputIsTheEditorsSavedFileAfterTheSameEdit)
{
    // Mutes 1..3 to channel 3 with Ctrl+click and the channel field; then the faders to
    // CC 1..8 on channel 1 with Fill Series.
    const auto in = defaultsOf (modeUsrdefMcp);
    panel->load_mapping_file (in);
    ASSERT_EQ (session().getMode(), modeUsrdefMcp);

    // The toolkit keeps the modifier state in one static variable. It is set for the three clicks
    // and cleared afterwards, or the later clicks would count as Ctrl+click too.
    juce::ModifierKeys::currentModifiers = juce::ModifierKeys (juce::ModifierKeys::ctrlModifier);
    for (const int id : { 17, 18, 19 })
        click (id);
    juce::ModifierKeys::currentModifiers = juce::ModifierKeys();
    // The list counts from 0, so index 2 is channel 3, the same as chan=3 below.
    choose (panel->channelField, 2);

    session().setSelection ({ 77, 78, 79, 80, 81, 82, 83, 84 });
    ASSERT_FALSE (session().fillSeries ({ nibbleCC, true, true, 1, 1, 1, 0 }).wasRefused());

    const auto saved = tempFile ("editor.layra");
    dialogs->fileToSave = saved;
    click (panel->saveButton);
    ASSERT_TRUE (saved.existsAsFile());

    // One set command takes one selection, so the two edits are chained: the first output is the
    // second input, in the order the editor made them.
    const auto step = tempFile ("step.layra");
    const auto out = tempFile ("cli.layra");
    ASSERT_EQ (runHere ({ "set", in.getFullPathName(), "strip 1-3 mute", "chan=3", "-o", step.getFullPathName() }).status, 0);
    ASSERT_EQ (runHere ({ "set", step.getFullPathName(), "faders", "type=cc", "value=1+1", "chan=1", "-o", out.getFullPathName() }).status, 0);

    EXPECT_EQ (out.loadFileAsString(), saved.loadFileAsString());
}

TEST_F (CliSet, HelpAndTheRealProgramsExitStatus)
{
    const auto help = runHere ({ "set", "--help" });
    EXPECT_EQ (help.status, 0);
    EXPECT_TRUE (help.out.startsWith ("usage: layra-cli set FILE.layra SELECTION FIELD=VALUE... -o OUT.layra"));
    EXPECT_TRUE (runHere ({ "--help" }).out.contains ("  set FILE.layra SELECTION FIELD=VALUE... -o OUT.layra"));

    // No x.layra is created for these two calls; both are refused for their arguments.
    const auto bad = runHere ({ "set", "x.layra", "faders" });
    EXPECT_EQ (bad.status, 2);
    EXPECT_TRUE (bad.err.contains ("set takes FILE.layra SELECTION FIELD=VALUE..."));

    const auto noOut = runHere ({ "set", "x.layra", "faders", "value=1" });
    EXPECT_EQ (noOut.status, 2);
    EXPECT_TRUE (noOut.err.contains ("set needs -o OUT.layra"));

    // The program itself, on standard output.
    const auto in = defaultsOf (modeUsrdefMcp);
    juce::ChildProcess tool;
    ASSERT_TRUE (tool.start (juce::StringArray { LAYRA_CLI_PATH, "set", in.getFullPathName(), "master fader", "chan=16", "-o", "-" }));
    // The output is read to its end before the wait. A program blocked on a full pipe would not
    // finish.
    const auto text = tool.readAllProcessOutput();
    tool.waitForProcessToFinish (30000);
    EXPECT_EQ (tool.getExitCode(), 0u);
    // The length is given in UTF-8 bytes, not characters, to match the pointer passed with it.
    auto reading = MapFile::parse (text.toRawUTF8(), text.getNumBytesAsUTF8());
    ASSERT_TRUE (reading.map.has_value()) << text;
    EXPECT_EQ ((*reading.map)[85].chan, 16);
}
