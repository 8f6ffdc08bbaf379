// layra-cli monitor: what the unit sends, one line per message with its control, as text
// or JSON lines; the map, the mode and the view it names the controls from; no matching
// port lists the ports and exits with 2; the real program ends on SIGINT and SIGTERM with
// exit status 0, having printed what came before.

#include "TestSupport.h"
#include "VirtualUnitPorts.h"
#include "CliRun.h"

namespace
{
    using Bytes = std::vector<juce::uint8>;

    // Runs monitor in this process: the unit sends the messages, then the monitor stops
    // (after the look that lists them).
    CliRun monitorHere (ScopedVirtualUnit& unit, const juce::StringArray& options, const std::vector<Bytes>& touches)
    {
        juce::StringArray args { "monitor" };
        args.addArray (options);

        LayraCliHooks hooks;
        hooks.shouldStop = [&]
        {
            for (auto& t : touches)
                unit.unit->touch (juce::MidiMessage (t.data(), (int) t.size()));
            unit.bus->waitUntilDelivered();
            return true;
        };

        juce::MemoryOutputStream out, err;
        CliRun r;
        r.status = runLayraCli (args, out, err, hooks);
        r.out = out.toString();
        r.err = err.toString();
        return r;
    }

    // The lines without their time (the first field).
    juce::StringArray untimed (const juce::String& out, bool json)
    {
        juce::StringArray lines;
        for (auto& l : juce::StringArray::fromLines (out.trimEnd()))
            lines.add (json ? l.fromFirstOccurrenceOf (",", false, false) : l.fromFirstOccurrenceOf ("; ", false, false));
        return lines;
    }
}

class MonitorCli : public FolderTest {};

TEST_F (MonitorCli, ListsWhatTheUnitSendsWithItsControl)
{
    ScopedVirtualUnit unit;

    auto edited = defaultMap (modeUsrdefMcp);
    edited[17].value = 40;
    edited[17].chan = 3;
    const auto mapFile = tempFile ("edited.layra");
    ASSERT_TRUE (MapFile::write (edited, mapFile).wasOk());

    const Bytes mute1 { 0x90, 0x10, 0x7F }, fader2 { 0xE1, 0x00, 0x40 }, cc7 { 0xB0, 0x07, 0x01 }, play { 0x90, 0x5E, 0x7F };

    struct Row
    {
        const char* what;
        juce::StringArray options;
        std::vector<Bytes> touches;
        juce::StringArray lines;
        juce::String said;
    };

    const Row rows[] = {
        { "the mackie defaults", {}, { mute1, fader2, cc7 },
          { "90 10 7F; Note 16 (E(0)), channel 1, velocity 127; strip 1 mute",
            "E1 00 40; Pitch bend, channel 2, value 8192; strip 2 fader",
            "B0 07 01; CC 7, channel 1, value 1; Not mapped: CC 7, channel 1, value 1" },
          "the mackie defaults" },
        { "JSON lines", { "--json" }, { mute1, cc7 },
          { "\"bytes\":\"90 10 7F\",\"words\":\"Note 16 (E(0)), channel 1, velocity 127\",\"control\":\"strip 1 mute\"}",
            "\"bytes\":\"B0 07 01\",\"words\":\"CC 7, channel 1, value 1\",\"control\":\"Not mapped: CC 7, channel 1, value 1\"}" },
          "the mackie defaults" },
        { "a HUI mode: a switch is one line", { "--mode", "pro-tools" },
          { { 0xB0, 0x0F, 0x00 }, { 0xB0, 0x2F, 0x42 }, { 0xB0, 0x00, 0x40 } },
          { "B0 0F 00 B0 2F 42; HUI zone 0, port 2, press; strip 1 mute",
            "B0 00 40; CC 0, channel 1, value 64; strip 1 fader" },
          "the pro-tools defaults" },
        { "an edited map from a file", { "--map", mapFile.getFullPathName() }, { { 0x92, 40, 0x7F }, mute1 },
          { "92 28 7F; Note 40 (E(2)), channel 3, velocity 127; strip 1 mute",
            "90 10 7F; Note 16 (E(0)), channel 1, velocity 127; Not mapped: Note 16 (E(0)), channel 1, velocity 127" },
          mapFile.getFullPathName() },
        { "the extender's view has no control section", { "--view", "x+" }, { play, mute1 },
          { "90 5E 7F; Note 94 (A#(6)), channel 1, velocity 127; Not mapped: Note 94 (A#(6)), channel 1, velocity 127",
            "90 10 7F; Note 16 (E(0)), channel 1, velocity 127; strip 1 mute" },
          "the mackie defaults (x+ view)" },
        { "the port named", { "--port", "Zantor M+ (virtual)" }, { mute1 },
          { "90 10 7F; Note 16 (E(0)), channel 1, velocity 127; strip 1 mute" }, "the mackie defaults" },
    };

    for (auto& r : rows)
    {
        SCOPED_TRACE (r.what);
        const auto run = monitorHere (unit, r.options, r.touches);
        EXPECT_EQ (run.status, 0) << run.err;
        EXPECT_EQ (untimed (run.out, r.options.contains ("--json")), r.lines) << run.out;
        EXPECT_EQ (run.err, "layra-cli: monitoring \"Zantor M+ (virtual)\" with the controls of " + r.said + "; Ctrl+C ends\n");

        // Every line starts with its time: seconds since the start, to the millisecond.
        for (auto& l : juce::StringArray::fromLines (run.out.trimEnd()))
        {
            const auto time = r.options.contains ("--json") ? l.fromFirstOccurrenceOf (":", false, false).upToFirstOccurrenceOf (",", false, false)
                                                            : l.upToFirstOccurrenceOf ("; ", false, false);
            EXPECT_TRUE (time.containsOnly ("0123456789.") && time.fromLastOccurrenceOf (".", false, false).length() == 3) << l;
        }
    }
}

TEST_F (MonitorCli, WithoutItsPortItListsThePortsAndExitsWith2)
{
    {
        ScopedVirtualUnit unit;
        const auto run = monitorHere (unit, { "--port", "Zantor X+ MIDI 1" }, {});
        EXPECT_EQ (run.status, 2);
        EXPECT_EQ (run.out, "");
        EXPECT_EQ (run.err, "layra-cli: no MIDI input port \"Zantor X+ MIDI 1\"; the MIDI input ports are:\n"
                            "* Zantor M+ (virtual)\n");
    }

    // No ports at all.
    MidiPorts::set (std::make_unique<VirtualMidiBus>());
    const auto none = runHere ({ "monitor" });
    MidiPorts::set (nullptr);
    EXPECT_EQ (none.status, 2);
    EXPECT_EQ (none.err, "layra-cli: no MIDI input port of a unit; the MIDI input ports are:\n  (no MIDI input ports)\n");

    // Options it does not take.
    struct Bad { juce::StringArray args; const char* said; };
    const Bad bad[] = {
        { { "monitor", "--view", "z+" }, "layra-cli: --view is m+ or x+\n" },
        { { "monitor", "--mode", "mackie", "--map", "x.layra" }, "layra-cli: monitor takes either --map FILE.layra or --mode MODE\n" },
        { { "monitor", "--mode", "cubase" }, "layra-cli: unknown mode 'cubase'\n" },
        { { "monitor", "x.layra" }, "layra-cli: monitor takes no file of its own (--map FILE.layra names the map)\n" },
        { { "monitor", "--port" }, "layra-cli: --port needs a value\n" },
    };

    for (auto& b : bad)
    {
        SCOPED_TRACE (b.said);
        const auto run = runHere (b.args);
        EXPECT_EQ (run.status, 2);
        EXPECT_EQ (run.err, b.said);
    }
}

#if ! JUCE_WINDOWS
// The real program with the virtual unit: a touch written into the unit's file is listed
// at once (standard output is written line by line), and SIGINT or SIGTERM ends it with
// exit status 0. The script acts when the program is ready (it has said it monitors, the
// line has come), never after a fixed time.
TEST_F (MonitorCli, TheProgramEndsOnSigintAndSigtermWithStatus0)
{
    for (const juce::String signal : { "INT", "TERM" })
    {
        SCOPED_TRACE (signal);
        const auto folder = tempFile ("unit-" + signal);
        ASSERT_TRUE (folder.createDirectory());

        const auto script = juce::String (R"(
            export LAYRA_VIRTUAL_UNIT="$2/unit"
            "$0" monitor >"$2/out" 2>"$2/err" &
            pid=$!
            waitfor() { for _ in $(seq 1 600); do grep -q "$1" "$2" 2>/dev/null && return 0; sleep 0.05; done; return 1; }
            waitfor "Ctrl+C ends" "$2/err" || { echo "never started"; kill -9 $pid; exit 3; }
            echo "90 10 7F" >"$2/unit/touch"
            waitfor "strip 1 mute" "$2/out" || { echo "never listed"; kill -9 $pid; exit 3; }
            kill -$1 $pid
            wait $pid
            echo "status $?"
        )");

        juce::ChildProcess shell;
        ASSERT_TRUE (shell.start (juce::StringArray { "bash", "-c", script, LAYRA_CLI_PATH, signal, folder.getFullPathName() }));
        const auto said = shell.readAllProcessOutput();
        shell.waitForProcessToFinish (60000);

        EXPECT_EQ (said.trim(), "status 0");
        EXPECT_EQ (untimed (folder.getChildFile ("out").loadFileAsString(), false),
                   juce::StringArray { "90 10 7F; Note 16 (E(0)), channel 1, velocity 127; strip 1 mute" });
        // (A machine without a MIDI sequencer has its MIDI library say so first.)
        EXPECT_TRUE (folder.getChildFile ("err").loadFileAsString().contains ("layra-cli: monitoring \"Zantor M+ (virtual)\""));
    }
}

// A reader that takes no more leaves the tool waiting in a write: SIGINT still ends it,
// with status 0, as when the output flows.
TEST_F (MonitorCli, TheProgramEndsOnSigintWhileItsReaderDoesNotRead)
{
    const auto folder = tempFile ("unit-stuck");
    ASSERT_TRUE (folder.createDirectory());

    const auto script = juce::String (R"(
        export LAYRA_VIRTUAL_UNIT="$1/unit"
        mkfifo "$1/pipe"
        sleep 600 <"$1/pipe" >/dev/null &
        reader=$!
        "$0" monitor >"$1/pipe" 2>"$1/err" &
        pid=$!
        waitfor() { for _ in $(seq 1 600); do [ -e "$1" ] && return 0; sleep 0.05; done; return 1; }
        for _ in $(seq 1 600); do grep -q "Ctrl+C ends" "$1/err" 2>/dev/null && break; sleep 0.05; done
        printf '90 10 7F\nflood 20000 100000\n' >"$1/unit/touch"
        waitfor "$1/unit/flood-done" || { echo "no flood"; kill -9 $pid $reader; exit 3; }
        kill -INT $pid
        for _ in $(seq 1 200); do kill -0 $pid 2>/dev/null || break; sleep 0.05; done
        if kill -0 $pid 2>/dev/null; then echo "still running"; kill -9 $pid; fi
        wait $pid
        echo "status $?"
        kill $reader
    )");

    juce::ChildProcess shell;
    ASSERT_TRUE (shell.start (juce::StringArray { "bash", "-c", script, LAYRA_CLI_PATH, folder.getFullPathName() }));
    const auto said = shell.readAllProcessOutput();
    shell.waitForProcessToFinish (60000);

    EXPECT_EQ (said.trim(), "status 0") << folder.getChildFile ("err").loadFileAsString();
}
#endif
