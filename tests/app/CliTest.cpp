/*
 * Checks the layra-cli commands against the editor: the files it saves, the bytes it sends and the
 * captions it shows. Commands run in two ways. runTool starts the built program, for real exit
 * codes, streams and several processes at once, while runHere calls runLayraCli in this process
 * and keeps output and error apart. Byte comparisons go through contents, which fails on a missing
 * or empty file. The ports and the environment variable that some tests set belong to the whole
 * process, so those tests put them back once the sending is done.
 */
#include "editor/EditorTestFixture.h"
#include "MappingFileFixtures.h"
#include "ExpectedDefaults.h"

#include "app/LayraCli.h"
#include "app/StandardStreams.h"
#include "ports/VirtualUnit.h"
#include "wire/Captions.h"
#include "document/SafeFiles.h"

#include "TestEnv.h"
#include <cerrno>
#include <cstring>

#if ! JUCE_WINDOWS
 #include <sys/stat.h>
 #include <sys/wait.h>
 #include <unistd.h>
#endif

namespace
{
    // The status stays -1 when the program could not be started. The output is kept twice: as text
    // for messages, and as raw bytes for transfers, which are not text.
    struct Run
    {
        int status = -1;
        juce::String out;
        juce::MemoryBlock bytes;
    };

    // Runs the real layra-cli program (by default its standard output and error together).
    Run runTool (const juce::StringArray& args, int streams = juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr)
    {
        juce::StringArray command { LAYRA_CLI_PATH };
        command.addArray (args);

        juce::ChildProcess process;
        Run r;

        // A program that does not start leaves the status at -1, which matches none of the
        // statuses the tests expect.
        if (! process.start (command, streams))
            return r;

        // The toolkit's readAllProcessOutput() can stop short on Windows: it ends when it
        // finds the pipe empty and then the process gone, and a process that writes and
        // ends between those two looks has its output dropped. So the pipe is read until
        // it is found empty after the process was seen to have ended. (Once it has ended,
        // isRunning() is not asked again: on POSIX a second ask loses the exit code.)
        juce::MemoryOutputStream out;
        // The limit is 30 seconds and is looked at only after an empty read, so a program that is
        // still delivering output is not cut off by it.
        const auto giveUp = juce::Time::getMillisecondCounter() + 30000;
        bool ended = false;

        for (;;)
        {
            // The process is looked at before the pipe is read, and that order matters. Say round
            // 1 finds it running and the pipe empty, and sleeps; round 2 finds it ended and reads
            // 300 bytes; round 3 reads nothing and stops. With the read first, bytes written
            // between the two looks could be lost.
            ended = ended || ! process.isRunning();
            char buffer[512];
            const int n = process.readProcessOutput (buffer, sizeof (buffer));

            if (n > 0)
                out.write (buffer, (size_t) n);
            else if (ended || juce::Time::getMillisecondCounter() > giveUp)
                break;
            else
                juce::Thread::sleep (1);
        }

        r.out = out.toString();
        r.bytes = out.getMemoryBlock();

        // Needed only after giving up. waitForProcessToFinish() asks isRunning() itself, so
        // calling it for a process already seen to end would be the second ask that loses the exit
        // code.
        if (! ended)
            process.waitForProcessToFinish (30000);

        r.status = (int) process.getExitCode();
        return r;
    }

    // Runs the commands in this process, with separate output and error text.
    struct InProcess
    {
        int status = -1;
        juce::String out, err;
        juce::MemoryBlock outBytes;
    };

    // Faster than runTool and able to tell output from error. What a command writes to "-" lands
    // in the output stream, so outBytes holds a transfer unchanged, while out is the same data
    // decoded as text.
    InProcess runHere (const juce::StringArray& args)
    {
        juce::MemoryOutputStream out, err;
        InProcess r;
        r.status = runLayraCli (args, out, err);
        r.out = out.toString();
        r.err = err.toString();
        r.outBytes = out.getMemoryBlock();
        return r;
    }

    // A file's bytes; a missing or empty file is a failure of its own, so that two files
    // that were never written cannot compare equal.
    juce::MemoryBlock contents (const juce::File& f)
    {
        // A failure is recorded and the test goes on with whatever was loaded, since a function
        // that returns a value cannot use ASSERT.
        juce::MemoryBlock m;
        EXPECT_TRUE (f.loadFileAsData (m) && m.getSize() > 0) << f.getFullPathName() << " is missing or empty";
        return m;
    }
}

class Cli : public EditorTest {};

TEST_F (Cli, DefaultsEqualTheEditorsSavedFileForEveryMode)
{
    for (int mode = 0; mode < numControlModes; ++mode)
    {
        SCOPED_TRACE (modeKey (mode).toStdString());
        // Each mode starts from a new editor, so nothing changed or selected under the mode before
        // can reach this one's saved file.
        restartEditor();
        enterMode (mode);

        auto saved = tempFile ("editor-" + modeKey (mode) + ".layra");
        // The test dialogs answer with this file when the save button asks for one, so it has to
        // be set before the click.
        dialogs->fileToSave = saved;
        click (panel->saveButton);
        ASSERT_TRUE (saved.existsAsFile());

        auto written = tempFile ("cli-" + modeKey (mode) + ".layra");
        auto run = runTool ({ "defaults", modeKey (mode), "-o", written.getFullPathName() });
        ASSERT_EQ (run.status, 0) << run.out;
        EXPECT_EQ (contents (written), contents (saved));
    }
}

TEST_F (Cli, TheDefaultsSavedAndLoadedSendTheDefaultBytes)
{
    // The default map of every mode, written to a file and exported from it, gives the
    // bytes the mode's defaults give (User Define (MCP) included: its page keys and page
    // directions hold values their slots do not carry).
    for (int mode = 0; mode < numControlModes; ++mode)
    {
        SCOPED_TRACE (modeKey (mode).toStdString());
        auto file = tempFile ("defaults-" + modeKey (mode) + ".layra");
        auto fromFile = tempFile ("file-" + modeKey (mode) + ".syx");
        auto fromMode = tempFile ("mode-" + modeKey (mode) + ".syx");
        // The three commands depend on each other: the first writes the map that the second
        // exports, and the third exports the same mode without a file. A failed step ends the
        // test, so later ones do not work on missing input.
        ASSERT_EQ (runTool ({ "defaults", modeKey (mode), "-o", file.getFullPathName() }).status, 0);
        ASSERT_EQ (runTool ({ "export", file.getFullPathName(), "-o", fromFile.getFullPathName() }).status, 0);
        ASSERT_EQ (runTool ({ "export", "--mode", modeKey (mode), "-o", fromMode.getFullPathName() }).status, 0);
        EXPECT_EQ (contents (fromFile), contents (fromMode));
    }
}

TEST_F (Cli, ExportEqualsWhatSendDataPutsOnTheWire)
{
    // A user-defined map loaded from a file, the extender view, jog page 1.
    auto file = tempFile ("mine.layra");
    auto controls = defaultMcpFileControls();
    // The list counts from 0 and the controls from 1, so control 65 is at index 64. The id inside
    // the record has to agree with its place.
    controls[64] = { 65, "cc", 2, 30, 9 };
    controls[1] = { 2, "note", 5, 70, 127 };
    controls[72] = { 73, "cc", 1, 60, 11 };
    controls[85] = { 86, "note", 3, 33, 127 };
    controls[76] = { 77, "pitch", 4, 0, 0 };
    writeMapFile (file, "usrdef-mcp", controls);

    auto bus = std::make_shared<VirtualMidiBus>();
    // The virtual unit and the ports installed on the next line share this bus. That is how the
    // editor's send reaches the unit, which keeps the bytes for getTransfer().
    VirtualZantorUnit unit (bus, 156);
    MidiPorts::set (std::make_unique<CombinedMidiPorts> (std::make_unique<VirtualMidiBus>(), bus));
    session().setPort (unit.getPortName());

    dialogs->fileToOpen = file;
    click (panel->loadButton);
    press ('X');
    click (75);
    // The view and the jog page are state of the editor, not of the file. The export below has to
    // name the same ones, x+ and 1, for the bytes to agree.
    ASSERT_EQ (session().getJogPage(), 1);
    click (panel->sendButton);
    // The send has to have succeeded before the first transfer is asked for.
    ASSERT_EQ (dialogs->last()->message, "Done!");
    // The ports are held globally, so the ones made here are dropped again when the sending is
    // done.
    MidiPorts::set (nullptr);

    auto exported = tempFile ("out.syx");
    auto run = runTool ({ "export", file.getFullPathName(), "--view", "x+", "--jog-page", "1", "-o", exported.getFullPathName() });
    ASSERT_EQ (run.status, 0) << run.out;
    EXPECT_EQ (contents (exported), unit.getTransfer (0).bytes);
    // The sum is 9 + 1764 + 3 = 1776 bytes. The output name tests further down expect the same
    // size for a Logic export.
    EXPECT_EQ (contents (exported).getSize(), 9u + 98u * 18u + 3u);

    // The default map of a mode, without a file.
    auto defaults = tempFile ("hui.syx");
    ASSERT_EQ (runTool ({ "export", "--mode", "usrdef-hui", "-o", defaults.getFullPathName() }).status, 0);
    auto bytes = contents (defaults);
    EXPECT_EQ (static_cast<const juce::uint8*> (bytes.getData())[5], 1); // HUI
    // No --view was given, so this byte also shows that M+ is the view used by default.
    EXPECT_EQ (static_cast<const juce::uint8*> (bytes.getData())[4], 0x1C); // M+
}

TEST_F (Cli, SendToTheVirtualUnitRecordsWhatExportWrites)
{
    auto folder = tempFile ("unit");
    folder.createDirectory();
    auto file = tempFile ("map.layra");
    writeMapFile (file, "logic", { { 1, "note", 1, 5, 127 } });

    // A child process gets a copy of the environment when it starts, so the variable must be set
    // before the three runs that need the virtual unit.
    setTestEnv ("LAYRA_VIRTUAL_UNIT", folder.getFullPathName());
    auto ports = runTool ({ "ports" });
    auto sent = runTool ({ "send", file.getFullPathName(), "--port", "Zantor M+ (virtual)" });
    auto refused = runTool ({ "send", file.getFullPathName(), "--port", "Zantor M+ Gone" });
    // Removed before the checks, so that an ASSERT that ends the test cannot leave the variable
    // set for later tests.
    unsetTestEnv ("LAYRA_VIRTUAL_UNIT");

    EXPECT_TRUE (ports.out.contains ("* Zantor M+ (virtual)")) << ports.out;
    EXPECT_EQ (sent.status, 0) << sent.out;
    EXPECT_EQ (refused.status, 1);
    EXPECT_TRUE (refused.out.contains ("Zantor M+ Gone: device does not exist")) << refused.out;

    auto exported = tempFile ("map.syx");
    ASSERT_EQ (runTool ({ "export", file.getFullPathName(), "-o", exported.getFullPathName() }).status, 0);
    // The folder was empty, so the one transfer sent successfully is number 1. The refused send
    // adds no recording that this test looks for.
    EXPECT_EQ (contents (folder.getChildFile ("transfer-1.bin")), contents (exported));
}

TEST_F (Cli, RecordingsOfSeveralProcessesNeverOverwriteEachOther)
{
    auto folder = tempFile ("unit");
    folder.createDirectory();
    // Number 2 is taken and number 1 is free. The four recordings are expected as 3 to 6, so
    // numbering goes on after the highest number present and does not fill the gap.
    folder.getChildFile ("transfer-2.bin").replaceWithText ("an earlier run");
    auto file = tempFile ("map.layra");
    writeMapFile (file, "logic", { { 1, "note", 1, 5, 127 } });

    // Four senders at once, each with a virtual unit of its own recording into one folder.
    setTestEnv ("LAYRA_VIRTUAL_UNIT", folder.getFullPathName());
    std::vector<std::unique_ptr<juce::ChildProcess>> senders;
    for (int i = 0; i < 4; ++i)
    {
        senders.push_back (std::make_unique<juce::ChildProcess>());
        // All four are started before any is waited for, so that they can overlap and compete for
        // the same numbers.
        ASSERT_TRUE (senders.back()->start (juce::StringArray { LAYRA_CLI_PATH, "send", file.getFullPathName(), "--port", "Zantor M+ (virtual)" }));
    }
    for (auto& p : senders)
    {
        // Drains the pipe first, because a sender blocked on a full pipe would not end.
        p->readAllProcessOutput();
        EXPECT_TRUE (p->waitForProcessToFinish (30000));
        EXPECT_EQ (p->getExitCode(), 0u);
    }
    unsetTestEnv ("LAYRA_VIRTUAL_UNIT");

    auto exported = tempFile ("map.syx");
    ASSERT_EQ (runTool ({ "export", file.getFullPathName(), "-o", exported.getFullPathName() }).status, 0);

    EXPECT_EQ (folder.getChildFile ("transfer-2.bin").loadFileAsString(), "an earlier run");
    for (int n = 3; n <= 6; ++n)
    {
        EXPECT_EQ (contents (folder.getChildFile ("transfer-" + juce::String (n) + ".bin")), contents (exported)) << n;
        EXPECT_TRUE (folder.getChildFile ("transfer-" + juce::String (n) + ".txt").existsAsFile()) << n;
    }
    // Four senders make four recordings; a seventh number would mean that one of them had recorded
    // twice or skipped a number.
    EXPECT_FALSE (folder.getChildFile ("transfer-7.bin").exists());
}

TEST_F (Cli, ShowMatchesTheCaptionsOfThePanels)
{
    auto file = tempFile ("mackie.layra");
    ASSERT_EQ (runHere ({ "defaults", "mackie", "-o", file.getFullPathName() }).status, 0);

    auto shown = runHere ({ "show", file.getFullPathName() });
    ASSERT_EQ (shown.status, 0) << shown.err;

    juce::StringArray lines;
    lines.addLines (shown.out);
    EXPECT_EQ (lines[0], "map: Mackie (mode mackie, protocol MCP)");

    std::map<int, juce::String> captionOfId;
    // The controls start at the third line. The number at the start of a line is the control's id,
    // and its caption runs from the first quote to the last, so a caption that holds a quote
    // itself stays whole.
    for (int i = 2; i < lines.size(); ++i)
        if (lines[i].isNotEmpty())
            captionOfId[lines[i].getIntValue()] = lines[i].fromFirstOccurrenceOf ("\"", false, false).upToLastOccurrenceOf ("\"", false, false);

    // Checked before the comparison, because looking up an id that is not in the map would quietly
    // add an empty caption for it.
    ASSERT_EQ (captionOfId.size(), 89u);

    int compared = 0;
    // The casts give both sections one pointer type, which the braced list needs.
    for (auto* section : { (juce::Component*) &panel->mixerSection, (juce::Component*) &panel->controlSection })
    {
        for (auto* child : section->getChildren())
        {
            if (auto* b = dynamic_cast<MappableButton*> (child))
            {
                // Some buttons carry their caption in a separate label; the others show it as
                // their own text.
                const auto text = b->getCaptionLabel() != nullptr ? b->getCaptionLabel()->getText() : b->getButtonText();
                EXPECT_EQ (captionOfId[b->getId()], text) << "control " << b->getId();
                ++compared;
            }
        }
    }

    // Without this count the test would pass even if no child were a MappableButton and nothing
    // had been compared.
    EXPECT_EQ (compared, 85);
    EXPECT_TRUE (lines[2].startsWith ("1   button       strip 1 record"));
    EXPECT_TRUE (shown.out.contains ("85  master-fader master fader")) << shown.out;
}

TEST_F (Cli, CheckFindsBrokenFiles)
{
    // Status 0 is a map without findings, 1 a map that loads but has findings, 2 a file that
    // cannot be loaded as a map. The findings are listed in the order the command prints them.
    struct Case
    {
        const char* name;
        juce::String content;
        int status;
        juce::StringArray findings;
    };

    // Every control as note 0 on channel 1, or (a fixed mode, whose own assignment is all
    // it sends) as the mode's default record.
    auto fullMap = [] (const char* mode, std::function<void (juce::String&, int)> tweak)
    {
        // One case passes "MACKIE", which is not an exact key. It is expected to be read as
        // mackie, so its controls are filled with that mode's defaults and the key stays the only
        // finding.
        const auto m = modeFromKey (mode);
        // User modes are written with protocol 0, which suits usrdef-mcp, the one user mode built
        // here. Other modes get their own number.
        const auto protocol = isUserMode (m) ? 0 : protocolOfMode (m);
        juce::String text;
        text << "<map mode=\"" << mode << "\" name=\"x\" protocol=\"" << protocol << "\"><controls>";
        for (int id = 1; id <= 89; ++id)
        {
            ControlRecord r;
            // A fixed mode reports each value that differs from its own assignment, so plain
            // records would add findings that a case did not ask for.
            if (! isUserMode (m))
                r = defaultMap (m)[id];

            juce::String c;
            c << "<control id=\"" << id << "\" kind=\"" << kindName (controlKind (id)) << "\" type=\"" << typeName (r.type)
              << "\" chan=\"" << r.chan << "\" value=\"" << r.value << "\" value1=\"" << r.value1 << "\" value2=\"" << r.value2
              << "\" velo=\"" << r.velo << "\"/>";
            // The change is made to the text of one control before it joins the map. It can
            // therefore replace an attribute, drop the control by emptying the text or repeat it
            // by doubling the text, without touching its neighbours.
            tweak (c, id);
            text << c;
        }
        return text + "</controls></map>";
    };

    const Case cases[] = {
        { "clean.layra", fullMap ("usrdef-mcp", [] (juce::String&, int) {}), 0, {} },
        { "ranges.layra", fullMap ("usrdef-mcp", [] (juce::String& c, int id)
          {
              if (id == 3)  c = c.replace ("chan=\"1\"", "chan=\"17\"");
              // The pattern includes the equals sign and quotes, so it matches value and not
              // value1 or value2, which hold 0 as well.
              if (id == 4)  c = c.replace ("value=\"0\"", "value=\"128\"");
              if (id == 5)  c = c.replace ("velo=\"127\"", "velo=\"-1\"");
              if (id == 6)  c = c.replace ("value2=\"0\"", "value2=\"abc\"");
          }), 1,
          { "control 3: chan 17 outside 1..16", "control 4: value 128 outside 0..127", "control 5: velo -1 outside 0..127",
            "control 6: value2 'abc' is not a number, read as 0" } },
        { "kinds.layra", fullMap ("logic", [] (juce::String& c, int id)
          {
              if (id == 7) c = c.replace ("kind=\"button\"", "kind=\"slider\"");
              if (id == 8) c = c.replace ("type=\"note\"", "type=\"sysex\"");
              // Type names are matched with their case: "CC" is unknown although "cc" is a type.
              if (id == 9) c = c.replace ("type=\"note\"", "type=\"CC\"");
          }), 1,
          { "control 7: unknown kind 'slider'", "control 8: unknown type 'sysex'", "control 9: unknown type 'CC'" } },
        { "missing.layra", fullMap ("mackie", [] (juce::String& c, int id)
          {
              // The finding for control 12 is expected first, though 10 and 11 come earlier in the
              // map. A missing attribute is reported before the missing and repeated ids, which
              // can be known only once the whole map has been counted.
              if (id == 10) c = {};
              if (id == 11) c = c + c;
              if (id == 12) c = c.replace (" velo=\"127\"", "");
          }), 1,
          { "control 12: no velo", "control 10: missing, given the default of mode mackie", "control 11: appears 2 times" } },
        { "mode.layra", fullMap ("MACKIE", [] (juce::String&, int) {}), 1, { "map: unknown mode 'MACKIE', read as mackie" } },
        { "ids.layra", fullMap ("mackie", [] (juce::String& c, int id) { if (id == 13) c += "<control id=\"90\"/>"; }), 1,
          { "control '90': id outside 1..89" } },
        { "numbers.layra", fullMap ("usrdef-mcp", [] (juce::String& c, int id)
          {
              // Both numbers are too large for 32 bits and must be reported as written. Cut to 32
              // bits, -4294967297 would become -1, and the finding would show a number that is not
              // in the file.
              if (id == 14) c = c.replace ("value=\"0\"", "value=\"99999999999\"");
              if (id == 15) c = c.replace ("chan=\"1\"", "chan=\"-4294967297\"");
          }), 1,
          { "control 14: value 99999999999 outside 0..127", "control 15: chan -4294967297 outside 1..16" } },
        { "protocol.layra", fullMap ("pro-tools", [] (juce::String&, int) {}).replace ("protocol=\"1\"", "protocol=\"0\""), 1,
          { "map: protocol '0' does not match mode pro-tools, which sends HUI (1)" } },
        // A fixed mode sends its own assignment, whatever the file gives a control.
        { "fixed.layra", fullMap ("logic", [] (juce::String& c, int id)
          {
              // The present value is looked up instead of written out, so the replacement finds
              // its text. The case needs the mode's default here to be something other than 5.
              if (id == 20) c = c.replace ("value=\"" + juce::String (defaultMap (modeLogic)[20].value) + "\"", "value=\"5\"");
          }), 1,
          { "control 20: Logic Pro sends its own assignment here; value 5 read as the mode's" } },
        { "not-xml.layra", "hello", 2, {} },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto file = tempFile (c.name);
        file.replaceWithText (c.content);

        auto r = runHere ({ "check", file.getFullPathName() });
        EXPECT_EQ (r.status, c.status) << r.out << r.err;

        juce::StringArray lines;
        lines.addLines (r.out.trim());
        // Joining the lines compares the number of findings and their order as well as their
        // words.
        if (c.status == 1)
            EXPECT_EQ (lines.joinIntoString ("\n"), c.findings.joinIntoString ("\n"));
        if (c.status == 2)
            EXPECT_TRUE (r.err.contains ("Could not load mapping data")) << r.err;
    }

    // Uses a file written by the loop above, so it has to follow it. It shows that the program's
    // exit code carries the command's status.
    EXPECT_EQ (runTool ({ "check", tempFile ("ranges.layra").getFullPathName() }).status, 1);
    EXPECT_EQ (runTool ({ "check", tempFile ("absent.layra").getFullPathName() }).status, 2);
}

TEST_F (Cli, FilesThatCannotBeUsedAreNamedWithTheReason)
{
    // The folder has the ending of a map file, so a refusal has to come from what it is and not
    // from its name.
    auto folder = tempFile ("a folder.layra");
    ASSERT_TRUE (folder.createDirectory());
    auto missing = tempFile ("absent.layra");
    auto good = tempFile ("good.layra");
    ASSERT_EQ (runHere ({ "defaults", "pro-tools", "-o", good.getFullPathName() }).status, 0);

    // An input that cannot be used gives status 2, an output that cannot be written gives 1. The
    // error is the text after the "layra-cli: " prefix, and it starts with the path.
    struct Row { juce::StringArray args; int status; juce::String error; };
    const Row rows[] = {
        { { "show", folder.getFullPathName() }, 2, folder.getFullPathName() + ": is a directory" },
        { { "check", folder.getFullPathName() }, 2, folder.getFullPathName() + ": is a directory" },
        { { "show", missing.getFullPathName() }, 2, missing.getFullPathName() + ": no such file" },
       #if ! JUCE_WINDOWS
        { { "show", "/dev/null" }, 2, "/dev/null: is not a regular file" },
        { { "export", "/dev/zero", "-o", tempFile ("z.syx").getFullPathName() }, 2, "/dev/zero: is not a regular file" },
       #endif
        { { "defaults", "mackie", "-o", folder.getChildFile ("no/such/folder.layra").getFullPathName() }, 1,
          folder.getChildFile ("no/such/folder.layra").getFullPathName() + ": Failed to write mapping file" },
    };

    for (auto& row : rows)
    {
        SCOPED_TRACE (row.args.joinIntoString (" ").toStdString());
        auto r = runHere (row.args);
        EXPECT_EQ (r.status, row.status);
        EXPECT_TRUE (r.err.contains ("layra-cli: " + row.error)) << r.err;
        EXPECT_EQ (r.out, "");
    }

    // A file larger than any map is refused before it is read.
    auto huge = tempFile ("huge.layra");
    {
        juce::FileOutputStream out (huge);
        // Moving to maxBytes and writing one byte makes the file one byte too large: 1048576 + 1 =
        // 1048577. The inner block closes the stream, so the file is complete before show looks at
        // it.
        out.setPosition (MapFile::maxBytes);
        out.writeByte (0);
    }
    auto big = runHere ({ "show", huge.getFullPathName() });
    EXPECT_EQ (big.status, 2);
    EXPECT_TRUE (big.err.contains ("is too large (1048577 bytes, at most 1048576)")) << big.err;

    // A pro-tools map is sent as HUI, and show says so whatever the file's protocol says.
    good.replaceWithText (good.loadFileAsString().replace ("protocol=\"1\"", "protocol=\"0\""));
    auto shown = runHere ({ "show", good.getFullPathName() });
    EXPECT_TRUE (shown.out.startsWith ("map: Pro Tools (mode pro-tools, protocol HUI)")) << shown.out;

   #if ! JUCE_WINDOWS
    // A file its reader may not read (root reads everything, so another user tries).
    if (::geteuid() == 0)
    {
        auto secret = tempFile ("secret.layra");
        ASSERT_TRUE (good.copyFileTo (secret));
        ::chmod (secret.getFullPathName().toRawUTF8(), 0600);
        ::chmod (secret.getParentDirectory().getFullPathName().toRawUTF8(), 0755);
        // The two folders above the file are opened to other users as well. Otherwise the child
        // could be stopped at a folder, and the file's own rights would not be what was tested.
        const auto parent = secret.getParentDirectory().getParentDirectory();
        ::chmod (parent.getFullPathName().toRawUTF8(), 0755);

        // The child is a copy of the whole test program. It leaves through _exit on both paths, so
        // it does not go on to run the remaining tests or the exit handlers.
        const pid_t child = ::fork();
        ASSERT_GE (child, 0);

        if (child == 0)
        {
            // The group is changed first, because a process that has given up root may no longer
            // change its group. Exit code 10 means this step failed, 11 that the message was a
            // different one.
            if (::setgid (65534) != 0 || ::setuid (65534) != 0)
                ::_exit (10);

            const auto r = SafeFiles::checkReadable (secret, 1000000);
            ::_exit (r.getErrorMessage() == "permission denied" ? 0 : 11);
        }

        int status = 0;
        ASSERT_EQ (::waitpid (child, &status, 0), child);
        // A failure prints the raw wait status, which holds the exit code in its second byte: code
        // 11 shows as 11 * 256 = 2816.
        EXPECT_TRUE (WIFEXITED (status) && WEXITSTATUS (status) == 0) << status;
    }
   #endif
}

TEST_F (Cli, OutputsFollowTheRulesOfCommandLineTools)
{
    auto folder = tempFile ("outputs");
    folder.createDirectory();
    const auto expected = [&]
    {
        auto f = folder.getChildFile ("expected.syx");
        EXPECT_EQ (runHere ({ "export", "--mode", "logic", "-o", f.getFullPathName() }).status, 0);
        return contents (f);
    }();

    // Standard output.
    auto toStdout = runHere ({ "export", "--mode", "logic", "-o", "-" });
    EXPECT_EQ (toStdout.status, 0);
    EXPECT_EQ (toStdout.outBytes, expected);

   #if ! JUCE_WINDOWS
    // A symbolic link is written through; /dev/null stays a device.
    auto target = folder.getChildFile ("target.syx");
    target.replaceWithText ("old");
    auto link = folder.getChildFile ("link.syx");
    ASSERT_EQ (::symlink (target.getFullPathName().toRawUTF8(), link.getFullPathName().toRawUTF8()), 0);
    EXPECT_EQ (runTool ({ "export", "--mode", "logic", "-o", link.getFullPathName() }).status, 0);
    // Writing a new file and renaming it over the link would leave a plain file here and the old
    // text in the target. The link must remain and the target must hold the new bytes.
    EXPECT_TRUE (link.isSymbolicLink());
    EXPECT_EQ (contents (target), expected);
    EXPECT_EQ (runTool ({ "defaults", "mackie", "-o", "/dev/null" }).status, 0);
    struct stat st {};
    ::stat ("/dev/null", &st);
    // Replacing the output by renaming would, when run by root, turn /dev/null into an ordinary
    // file for the whole system.
    EXPECT_TRUE (S_ISCHR (st.st_mode));
   #endif

    // A folder and an empty name are errors that touch nothing.
    auto dir = folder.getChildFile ("dir");
    dir.createDirectory();
    auto intoDir = runTool ({ "export", "--mode", "logic", "-o", dir.getFullPathName() });
    EXPECT_NE (intoDir.status, 0);
    EXPECT_TRUE (intoDir.out.contains ("is a directory")) << intoDir.out;
    EXPECT_TRUE (dir.isDirectory());
    auto empty = runHere ({ "defaults", "mackie", "-o", "" });
    EXPECT_NE (empty.status, 0);
    EXPECT_TRUE (empty.err.contains ("-o needs a file name")) << empty.err;

    // A name that is not UTF-8 is an ordinary bad name.
    auto odd = runTool ({ "show", juce::String::fromUTF8 ("ï") + "." });
    EXPECT_EQ (odd.status, 2);

   #if ! JUCE_WINDOWS
    // A full disk (a file size limit stands for it): non-zero, the path named, the old
    // file as it was.
    auto map = folder.getChildFile ("full.layra");
    // The text is 12 * 900 = 10800 bytes. It is written by this process, which has no size limit,
    // so the old file may be larger than the 4096 bytes allowed to the tool below.
    const auto old = juce::String::repeatedString ("old content ", 900);
    map.replaceWithText (old);
    juce::ChildProcess shell;
    // bash counts this limit in blocks of 1024 bytes. The tool and the map are passed as $0 and
    // $1, so their paths need no quoting, and exec puts the tool in the shell's place, so the exit
    // code read is the tool's.
    ASSERT_TRUE (shell.start (juce::StringArray { "bash", "-c", "ulimit -f 4; exec \"$0\" defaults usrdef-mcp -o \"$1\"",
                                                  LAYRA_CLI_PATH, map.getFullPathName() }));
    const auto said = shell.readAllProcessOutput();
    shell.waitForProcessToFinish (30000);
    // Going past the size limit raises SIGXFSZ, which ends a process by default. An ordinary exit
    // with 1 means that the tool got the failure as an error and could report it.
    EXPECT_EQ (shell.getExitCode(), 1u);
    EXPECT_TRUE (said.contains (map.getFullPathName() + ": Failed to write mapping file")) << said;
    EXPECT_EQ (map.loadFileAsString(), old);
   #endif
}

// What goes to standard output is byte for byte what goes to a file, for every map and
// transfer (on Windows too, where standard output starts in text mode).
TEST_F (Cli, StandardOutputCarriesExactlyTheFilesBytes)
{
    auto folder = tempFile ("stdout");
    folder.createDirectory();

    for (int mode = 0; mode < numControlModes; ++mode)
    {
        struct Output { juce::StringArray args; juce::String name; };
        const Output outputs[] = {
            { { "export", "--mode", modeKey (mode), "--view", "m+" }, modeKey (mode) + "-m.syx" },
            { { "export", "--mode", modeKey (mode), "--view", "x+" }, modeKey (mode) + "-x.syx" },
            { { "defaults", modeKey (mode) }, modeKey (mode) + ".layra" },
        };

        for (auto& o : outputs)
        {
            SCOPED_TRACE (o.args.joinIntoString (" ").toStdString());
            auto file = folder.getChildFile (o.name);
            // The same arguments are used twice and differ only in the name after -o, so any
            // difference in the bytes comes from where they were written.
            auto toFile = o.args;
            toFile.addArray ({ "-o", file.getFullPathName() });
            ASSERT_EQ (runTool (toFile).status, 0);

            auto toStdout = o.args;
            toStdout.addArray ({ "-o", "-" });
            // Only standard output is read here; with standard error in the same pipe, a message
            // would be mixed into the bytes compared.
            auto r = runTool (toStdout, juce::ChildProcess::wantStdOut);
            EXPECT_EQ (r.status, 0);
            EXPECT_EQ (r.bytes, contents (file));
        }
    }

    // Text stays text: the commands that print are not switched to binary.
    EXPECT_TRUE (layraCliWritesFileToStandardOutput ({ "export", "--mode", "logic", "-o", "-" }));
    EXPECT_TRUE (layraCliWritesFileToStandardOutput ({ "defaults", "logic", "-o", "-" }));
    // The first -o is the value of --mode, and the second one names x.syx. Options have to be
    // paired with their values, as a search for "-o" alone would misread this line.
    EXPECT_FALSE (layraCliWritesFileToStandardOutput ({ "export", "--mode", "-o", "-o", "x.syx" }));
    EXPECT_FALSE (layraCliWritesFileToStandardOutput ({ "show", "-" }));
    // A name that merely begins with a dash is not standard output; the name has to be "-" itself.
    EXPECT_FALSE (layraCliWritesFileToStandardOutput ({ "defaults", "logic", "-o", "-x" }));
}

#if ! JUCE_WINDOWS
// Standard output that cannot take the output (a full disk, /dev/full) is an error with
// the reason, for the files written there and for the text printed alike.
TEST_F (Cli, AFailedWriteToStandardOutputIsAnError)
{
    auto map = tempFile ("map.layra");
    ASSERT_EQ (runHere ({ "defaults", "logic", "-o", map.getFullPathName() }).status, 0);

    // In the commands $0 is the tool and $1 the map. The reason is the system's text for the
    // error, expected after "standard output: ".
    struct Row { const char* shell; const char* reason; };
    const Row rows[] = {
        { "exec \"$0\" export --mode logic -o - >/dev/full", "No space left on device" },
        { "exec \"$0\" defaults usrdef-hui -o - >/dev/full", "No space left on device" },
        { "exec \"$0\" show \"$1\" >/dev/full", "No space left on device" },
        { "exec \"$0\" check \"$1\" >/dev/full", "No space left on device" },
        // Closed by the caller: the tool's own files and sockets never take its number.
        { "exec \"$0\" export --mode logic -o - >&-", "Bad file descriptor" },
        { "exec \"$0\" show \"$1\" >&-", "Bad file descriptor" },
        { "exec \"$0\" sheet \"$1\" -o - >&-", "Bad file descriptor" },
    };

    for (auto& row : rows)
    {
        SCOPED_TRACE (row.shell);
        juce::ChildProcess shell;
        ASSERT_TRUE (shell.start (juce::StringArray { "bash", "-c", row.shell,
                                                      LAYRA_CLI_PATH, map.getFullPathName() }));
        // The redirections touch standard output alone, so the message still arrives here through
        // standard error.
        const auto said = shell.readAllProcessOutput();
        shell.waitForProcessToFinish (30000);
        EXPECT_EQ (shell.getExitCode(), 1u);
        EXPECT_TRUE (said.contains (juce::String ("layra-cli: standard output: ") + row.reason)) << said;
    }

    // The checked write itself: nothing reaches a full device, and it says so.
    auto* full = std::fopen ("/dev/full", "w");
    ASSERT_NE (full, nullptr);
    // Far more than a stdio buffer usually holds, so the data has to reach the device. The error
    // must come from writeAll itself, before the stream is closed.
    const std::string bytes (70000, 'x');
    auto r = StandardStreams::writeAll (full, bytes.data(), bytes.size());
    EXPECT_EQ (r.getErrorMessage(), "No space left on device");
    std::fclose (full);
}

// Output names follow cp: a name ending in a slash is a folder, a link that leads nowhere
// is not written through, and a file written through a link keeps its owner.
TEST_F (Cli, OutputNamesAreReadAsCpReadsThem)
{
    auto folder = tempFile ("names");
    folder.createDirectory();
    auto existing = folder.getChildFile ("existing");
    existing.createDirectory();
    auto dangling = folder.getChildFile ("dangling.syx");
    auto nowhere = folder.getChildFile ("nowhere/target.syx");
    // This link points into a folder that does not exist, the next one to a missing file in a
    // folder that does. In the second case simply opening the link for writing would create the
    // file.
    ASSERT_EQ (::symlink (nowhere.getFullPathName().toRawUTF8(), dangling.getFullPathName().toRawUTF8()), 0);
    auto danglingHere = folder.getChildFile ("dangling-here.syx");
    auto missingTarget = folder.getChildFile ("missing-target.syx");
    ASSERT_EQ (::symlink (missingTarget.getFullPathName().toRawUTF8(), danglingHere.getFullPathName().toRawUTF8()), 0);

    auto loop = folder.getChildFile ("loop.syx");
    // A link to itself cannot be resolved, and the system answers ELOOP.
    ASSERT_EQ (::symlink (loop.getFullPathName().toRawUTF8(), loop.getFullPathName().toRawUTF8()), 0);
    auto plain = folder.getChildFile ("plain.syx");
    ASSERT_TRUE (plain.replaceWithText ("kept"));

    // The reason is the part expected in brackets after the path. Where the system itself refuses
    // the name, its own text is used, so the rows do not depend on its wording.
    struct Row { juce::String path; juce::String reason; };
    const Row rows[] = {
        { folder.getFullPathName() + "/name/", "names a folder that does not exist" },
        { plain.getFullPathName() + "/", "is not a directory" },
        { loop.getFullPathName(), std::strerror (ELOOP) },
        { loop.getFullPathName() + "/", std::strerror (ELOOP) },
        { plain.getFullPathName() + "/name.syx", std::strerror (ENOTDIR) },
        { existing.getFullPathName() + "/", "is a directory" },
        { dangling.getFullPathName(), "is a dangling symbolic link" },
        { danglingHere.getFullPathName(), "is a dangling symbolic link" },
    };

    for (auto& row : rows)
    {
        // Both commands that write files are tried, as a transfer and a map have to follow the
        // same rules for names.
        for (auto* command : { "export", "defaults" })
        {
            SCOPED_TRACE ((row.path + " " + command).toStdString());
            auto r = juce::String (command) == "export" ? runHere ({ "export", "--mode", "logic", "-o", row.path })
                                                         : runHere ({ "defaults", "logic", "-o", row.path });
            EXPECT_EQ (r.status, 1);
            EXPECT_TRUE (r.err.contains (row.path)) << r.err;
            EXPECT_TRUE (r.err.contains ("(" + row.reason + ")")) << r.err;
        }
    }

    // From here on, the refused commands must have left everything as it was: no new folder or
    // file, the links still links, the plain file with its text and the existing folder empty.
    EXPECT_FALSE (folder.getChildFile ("name").exists());
    EXPECT_TRUE (dangling.isSymbolicLink());
    EXPECT_TRUE (danglingHere.isSymbolicLink());
    EXPECT_TRUE (loop.isSymbolicLink());
    EXPECT_EQ (plain.loadFileAsString(), "kept");
    EXPECT_FALSE (missingTarget.exists());
    EXPECT_TRUE (existing.isDirectory() && existing.getNumberOfChildFiles (juce::File::findFilesAndDirectories) == 0);

    // Written through a link, by root: the file is still its owner's, with its rights.
    if (::geteuid() == 0)
    {
        auto target = folder.getChildFile ("theirs.syx");
        target.replaceWithText ("old");
        ASSERT_EQ (::chown (target.getFullPathName().toRawUTF8(), 65534, 65534), 0);
        // Rights of 0640 differ from what a new file usually gets, so a file that was replaced and
        // not rewritten with its rights would be noticed.
        ASSERT_EQ (::chmod (target.getFullPathName().toRawUTF8(), 0640), 0);
        auto link = folder.getChildFile ("to-theirs.syx");
        ASSERT_EQ (::symlink (target.getFullPathName().toRawUTF8(), link.getFullPathName().toRawUTF8()), 0);

        // Written once through the link and once by its own name. The process is root, so a newly
        // made file would belong to root unless the owner were put back.
        for (auto& path : { link, target })
        {
            SCOPED_TRACE (path.getFullPathName().toStdString());
            EXPECT_EQ (runHere ({ "export", "--mode", "logic", "-o", path.getFullPathName() }).status, 0);
            struct stat st {};
            ASSERT_EQ (::stat (target.getFullPathName().toRawUTF8(), &st), 0);
            EXPECT_EQ (st.st_uid, (uid_t) 65534);
            EXPECT_EQ (st.st_gid, (gid_t) 65534);
            // The mask removes the bits for the file type and keeps the permission bits.
            EXPECT_EQ (st.st_mode & 07777, (mode_t) 0640);
            // The old text was 3 bytes long, so the size of a full transfer shows that the new
            // contents arrived.
            EXPECT_EQ (st.st_size, 1776);
            EXPECT_TRUE (link.isSymbolicLink());
        }
    }
}
#endif

TEST_F (Cli, HelpAndErrors)
{
    auto help = runHere ({ "--help" });
    EXPECT_EQ (help.status, 0);
    EXPECT_TRUE (help.out.contains ("usage: layra-cli <command>"));

    for (auto* command : { "show", "check", "defaults", "export", "send", "ports" })
    {
        auto r = runHere ({ command, "--help" });
        EXPECT_EQ (r.status, 0) << command;
        EXPECT_TRUE (r.out.startsWith (juce::String ("usage: layra-cli ") + command)) << r.out;
    }

    // Covers an empty argument list, an unknown command, mode or option, a value outside its
    // choices, an option without its value and a required one left out.
    struct Bad { juce::StringArray args; const char* error; };
    const Bad bad[] = {
        { {}, "usage: layra-cli" },
        { { "frobnicate" }, "unknown command 'frobnicate'" },
        { { "defaults", "cubase", "-o", "x.layra" }, "defaults needs a MODE" },
        { { "defaults", "mackie" }, "defaults needs -o FILE.layra" },
        { { "export", "--mode", "mackie", "--view", "z+", "-o", "x.syx" }, "--view is m+ or x+" },
        { { "export", "--mode", "mackie", "--jog-page", "3", "-o", "x.syx" }, "--jog-page is 0, 1 or 2" },
        { { "export", "--mode", "mackie", "-o" }, "-o needs a value" },
        { { "send", "x.layra" }, "send needs --port NAME" },
        { { "show", "--colour", "red" }, "unknown option --colour" },
    };

    for (auto& b : bad)
    {
        auto r = runHere (b.args);
        EXPECT_NE (r.status, 0) << b.args.joinIntoString (" ");
        EXPECT_TRUE (r.err.contains (b.error)) << r.err;
        // A refused command prints nothing on standard output, so a program reading from it does
        // not take an error message for a result.
        EXPECT_EQ (r.out, "");
    }

    auto tool = runTool ({ "frobnicate" });
    EXPECT_EQ (tool.status, 2);
}

TEST (PlaceNames, EveryControlHasOne)
{
    // "(none)" is the answer for an id that is no control, as 0 shows below, so getting it for 1
    // to 89 would mean a control without a name.
    for (int id = 1; id <= 89; ++id)
        EXPECT_NE (controlPlaceName (id), "(none)") << id;

    // The mutes start at control 17 with strip 1, so 19 belongs to strip 3.
    EXPECT_EQ (controlPlaceName (19), "strip 3 mute");
    EXPECT_EQ (controlPlaceName (73), "jog wheel left");
    EXPECT_EQ (controlPlaceName (85), "master fader");
    EXPECT_EQ (controlPlaceName (0), "(none)");
}
