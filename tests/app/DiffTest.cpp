/*
 * Runs the diff command of the command line tool on pairs of map files and checks its exit status,
 * output and error text. A pair is written into the test's folder from the default controls, one
 * of the two is changed, and both paths go to the tool. The tests hold to three statuses: 0 when
 * the maps mean the same, 1 when they differ, 2 when a file cannot be read or the arguments are
 * wrong. Differences are expected on the output and reasons for failure on the error stream, so
 * each test also checks that the other one stays empty where it should.
 */
#include "TestSupport.h"
#include "MappingFileFixtures.h"

#include "CliRun.h"

#include <functional>

// The helpers are protected, not private, because each TEST_F body lives in a class derived from
// this one.
class Diff : public FolderTest
{
protected:
    // The map is written from its controls first; the optional edit then works on the finished
    // text, so it can put in values that the mode and controls alone would not give.
    juce::File write (const juce::String& name, const juce::String& mode, const std::vector<FileControl>& controls,
                      const std::function<juce::String (juce::String)>& edit = nullptr)
    {
        auto file = tempFile (name);
        writeMapFile (file, mode, controls);
        if (edit != nullptr)
            file.replaceWithText (edit (file.loadFileAsString()));
        return file;
    }

    // Full paths keep the result independent of the working folder.
    CliRun diff (const juce::File& a, const juce::File& b, bool brief = false)
    {
        juce::StringArray args { "diff", a.getFullPathName(), b.getFullPathName() };
        if (brief)
            args.add ("--brief");
        return runHere (args);
    }
};

// What the unit would receive differently, control by control: the message in words and
// the caption; numbers a map holds that the unit never gets are no differences.
TEST_F (Diff, EachEditIsNamedControlByControl)
{
    const auto mcp = defaultMcpFileControls();
    const auto hui = defaultHuiFileControls();

    // One row is one change to a map. The mode and control edit runs before the second file is
    // written, the text edit after it; either may be null.
    struct Edit
    {
        const char* what;
        // Also picks the controls to start from: "usrdef-hui" takes the HUI set, every other mode
        // here the MCP set.
        juce::String baseMode;
        std::function<void (juce::String&, std::vector<FileControl>&)> edit; // mode, controls
        std::function<juce::String (juce::String)> text;                     // the file's text
        const char* lines;   // the whole output ("" when the unit gets the same), or null:
        const char* brief;   // then the brief output has this line, and ends with the other
    };

    // The controls are indexed from 0 but reported by ids from 1: c[1] shows up as "id 2", c[64]
    // as "id 65". Keep the two in step when adding a row.
    const Edit edits[] = {
        { "type", "usrdef-mcp", [] (auto&, auto& c) { c[1].type = "cc"; }, nullptr,
          "id 2 strip 2 record\n"
          "  message: Note 1 (C#(-1)), channel 1, velocity 127 -> CC 1, channel 1, value 127\n"
          "  caption: \"C#(-1)\" -> \"CC1\"\n",
          "id 2 strip 2 record: Note 1 (C#(-1)), channel 1, velocity 127 -> CC 1, channel 1, value 127\n" },
        // A key set to nothing (note 0) is sent as note 0 whatever its type.
        { "the type of a key set to nothing", "usrdef-mcp", [] (auto&, auto& c) { c[0].type = "cc"; }, nullptr, "", "" },
        { "channel", "usrdef-mcp", [] (auto&, auto& c) { c[19].chan = 5; }, nullptr,
          "id 20 strip 4 mute\n"
          "  message: Note 19 (G(0)), channel 1, velocity 127 -> Note 19 (G(0)), channel 5, velocity 127\n",
          "id 20 strip 4 mute: Note 19 (G(0)), channel 1, velocity 127 -> Note 19 (G(0)), channel 5, velocity 127\n" },
        { "value", "usrdef-mcp", [] (auto&, auto& c) { c[64].value = 20; }, nullptr,
          "id 65 strip 1 knob\n"
          "  message: CC 16, channel 1, Incremental rotation -> CC 20, channel 1, Incremental rotation\n"
          "  caption: \"CC16\" -> \"CC20\"\n",
          "id 65 strip 1 knob: CC 16, channel 1, Incremental rotation -> CC 20, channel 1, Incremental rotation\n" },
        // The master fader's velocity never reaches the unit.
        { "velocity", "usrdef-mcp", [] (auto&, auto& c) { c[65].velo = 127; c[84].velo = 3; }, nullptr,
          "id 66 strip 2 knob\n"
          "  message: CC 17, channel 1, Incremental rotation -> CC 17, channel 1, Numerical rotation\n",
          "id 66 strip 2 knob: CC 17, channel 1, Incremental rotation -> CC 17, channel 1, Numerical rotation\n" },
        { "a rotation value of its own", "usrdef-mcp", [] (auto&, auto& c) { c[72].velo = 5; }, nullptr,
          "id 73 jog wheel left\n"
          "  message: CC 60, channel 1, Incremental rotation -> CC 60, channel 1, rotation value 5\n",
          "id 73 jog wheel left: CC 60, channel 1, Incremental rotation -> CC 60, channel 1, rotation value 5\n" },
        { "a number no MCP message uses", "usrdef-mcp", [] (auto&, auto& c) { c[29].value1 = 5; }, nullptr, "", "" },
        { "a HUI pair", "usrdef-hui", [] (auto&, auto& c) { c[16].value2 = 67; c[65].value2 = 4; }, nullptr,
          "id 17 strip 1 mute\n"
          "  message: HUI zone 0, port 2 -> HUI zone 0, port 3\n"
          "  caption: \"MUTE1\" -> \"SOLO1\"\n"
          "id 66 strip 2 knob\n"
          "  message: HUI V-pot 2, CC 65 -> HUI V-pot 5, CC 68\n"
          "  caption: \"PAN.2\" -> \"PAN.5\"\n",
          "id 17 strip 1 mute: HUI zone 0, port 2 -> HUI zone 0, port 3\n"
          "id 66 strip 2 knob: HUI V-pot 2, CC 65 -> HUI V-pot 5, CC 68\n" },
        { "the mode", "usrdef-mcp", [] (auto& m, auto&) { m = "mackie"; }, nullptr,
          "mode: usrdef-mcp -> mackie\n", "mode: usrdef-mcp -> mackie\n" },
        // Logic names its notes: every note control's caption changes, its message does not.
        { "the mode's names", "mackie", [] (auto& m, auto&) { m = "logic"; }, nullptr,
          nullptr, "id 56 key <<8: caption \"A#(2)\" -> \"<<8\"\nmode: mackie -> logic" },
        { "the protocol", "mackie", [] (auto& m, auto&) { m = "pro-tools"; }, nullptr,
          nullptr, "id 17 strip 1 mute: Note 16 (E(0)), channel 1, velocity 127 -> HUI zone 0, port 2\nprotocol: MCP -> HUI" },
        // The protocol follows from the mode, whatever the file says.
        { "protocol and name", "usrdef-mcp", nullptr,
          [] (juce::String t) { return t.replace ("protocol=\"0\"", "protocol=\"1\"").replace ("name=\"Test\"", "name=\"Studio &lt;B&gt;\""); },
          "name: \"Test\" -> \"Studio <B>\"\n", "name: \"Test\" -> \"Studio <B>\"\n" },
    };

    for (auto& e : edits)
    {
        SCOPED_TRACE (e.what);
        // A copy, so that the edit of one row does not leak into the next.
        auto controls = e.baseMode == "usrdef-hui" ? hui : mcp;
        // Must be written before the edit below runs, as that changes the same controls.
        auto before = write ("a.layra", e.baseMode, controls);
        juce::String mode = e.baseMode;
        if (e.edit != nullptr)
            e.edit (mode, controls);
        auto after = write ("b.layra", mode, controls, e.text);
        // Proves that the edit reached the file. Without it, a row that expects no differences
        // would also pass if its edit had done nothing.
        ASSERT_NE (before.loadFileAsString(), after.loadFileAsString());

        const auto full = diff (before, after);
        const auto brief = diff (before, after, true);
        // A null means that only two lines of a long output are checked, so it counts as
        // different. Only an empty text stands for equal maps: "" gives 0, null and any other text
        // give 1.
        const int differ = e.lines == nullptr || juce::String (e.lines).isNotEmpty() ? 1 : 0;
        EXPECT_EQ (full.status, differ);
        EXPECT_EQ (brief.status, differ);
        EXPECT_EQ (full.err, "");

        if (e.lines != nullptr)
        {
            EXPECT_EQ (full.out, e.lines);
            // The brief form has one line per control and prefers the message: the "type" row
            // leaves out its change of caption from "C#(-1)" to "CC1". A caption appears there
            // when it alone changed, as for id 56.
            EXPECT_EQ (brief.out, e.brief);
        }
        else
        {
            juce::StringArray lines, expected;
            // Without the trim, the final newline would add an empty last line, and the check of
            // the last line would look at that.
            lines.addLines (brief.out.trimEnd());
            expected.addLines (e.brief);
            EXPECT_TRUE (lines.contains (expected[0])) << brief.out;
            EXPECT_EQ (lines[lines.size() - 1], expected[1]);
        }

        // A message that turned into a CC would read " -> CC". A caption has a quote after the
        // arrow, so it cannot match by accident.
        if (e.baseMode == "mackie" && mode == "logic")
            EXPECT_FALSE (brief.out.contains (" -> CC")) << brief.out;

        // Swapped, the same differences the other way round.
        const auto back = diff (after, before, true);
        EXPECT_EQ (back.status, differ);
        juce::StringArray forward, backward;
        forward.addLines (brief.out.trimEnd());
        backward.addLines (back.out.trimEnd());
        // Only the number of lines is compared, since each line has its two sides exchanged.
        EXPECT_EQ (forward.size(), backward.size());
    }
}

TEST_F (Diff, SameMapsPrintNothing)
{
    auto a = write ("a.layra", "pro-tools", defaultHuiFileControls());
    auto b = tempFile ("b.layra");
    ASSERT_TRUE (a.copyFileTo (b));

    for (bool brief : { false, true })
    {
        auto r = diff (a, b, brief);
        EXPECT_EQ (r.status, 0);
        EXPECT_EQ (r.out, "");
        EXPECT_EQ (r.err, "");
        // Naming one file twice is allowed and counts as equal.
        EXPECT_EQ (diff (a, a, brief).status, 0);
    }

    // The same map written another way (other attribute order, spacing) is the same map.
    b.replaceWithText (a.loadFileAsString().replace ("\n", "\r\n").replace ("<controls>", "<controls >"));
    // A space before the closing bracket of a tag means nothing in XML, so the status has to come
    // from the parsed map and not from the bytes.
    EXPECT_EQ (diff (a, b).status, 0);
}

TEST_F (Diff, UnreadableFilesEndWithTheReasonCheckGives)
{
    auto good = write ("good.layra", "mackie", defaultMcpFileControls());
    auto folder = tempFile ("folder.layra");
    folder.createDirectory();
    auto text = tempFile ("text.layra");
    text.replaceWithText ("this is not a map");
    auto empty = tempFile ("empty.layra");
    empty.create();
    auto truncated = tempFile ("truncated.layra");
    truncated.replaceWithText (good.loadFileAsString().substring (0, 300));

    // The last name is never created, which covers a path with nothing behind it.
    for (auto& bad : { folder, text, empty, truncated, tempFile ("missing.layra") })
    {
        SCOPED_TRACE (bad.getFileName());
        const auto checked = runHere ({ "check", bad.getFullPathName() });
        // Stops here if check accepts the file, as its error text is the reference for the
        // comparisons below.
        ASSERT_EQ (checked.status, 2);

        // The reason must be the same whichever side the unreadable file is on, and no part of a
        // comparison may be printed.
        for (bool badFirst : { true, false })
        {
            auto r = badFirst ? diff (bad, good) : diff (good, bad);
            EXPECT_EQ (r.status, 2);
            EXPECT_EQ (r.out, "");
            EXPECT_EQ (r.err, checked.err);
        }
    }

    // Files with values no editor writes are read as the editor reads them, and compared.
    for (auto& hostile : hostileMapFiles())
    {
        SCOPED_TRACE (hostile.name);
        auto f = tempFile (hostile.name);
        f.replaceWithText (hostile.content);
        const auto r = diff (good, f);
        // Status 1 and not 2: odd values count as differences from the good map, not as a failure
        // to read.
        EXPECT_EQ (r.status, 1);
        EXPECT_TRUE (r.out.isNotEmpty());
        EXPECT_EQ (r.err, "");
    }

    EXPECT_EQ (runHere ({ "diff", good.getFullPathName() }).status, 2);
    // The two files are the same and readable, which alone would give 0, so the 2 can only come
    // from the arguments.
    EXPECT_EQ (runHere ({ "diff", good.getFullPathName(), good.getFullPathName(), "--bogus", "x" }).status, 2);
}
