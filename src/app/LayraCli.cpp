/*
 * Runs the editor's mapping tools from a command line: runLayraCli takes the first argument as the
 * command, and one function per command does the work and returns the exit status. Each function
 * that takes options or files parses the list with Arguments, starting behind the command's name,
 * and most then load a Map through loadMap. Results go to the out stream or, through writeOutput,
 * to the file named by -o, while failures and side remarks go to err. The functions that write a
 * file do so as their last step, so a wrong command line or an unreadable map leaves an existing
 * output file untouched.
 */
#include "LayraCli.h"

#include "editor/SheetPicture.h"
#include "panels/DeviceSelectComponent.h"
#include "document/MapFile.h"
#include "document/ProductInfo.h"
#include "document/SafeFiles.h"
#include "ports/MappingSender.h"
#include "ports/MidiPorts.h"
#include "ports/VirtualUnit.h"
#include "session/BulkEdit.h"
#include "session/ControlOrder.h"
#include "session/MidiMonitor.h"
#include "wire/Captions.h"
#include "wire/MapDiff.h"
#include "wire/MapSheet.h"
#include "wire/MappingTransfer.h"

#include <cerrno>
#include <array>
#include <cstring>
#include <map>

#if ! JUCE_WINDOWS
 #include <sys/stat.h>
#endif

namespace
{
    // Only text: a command named here is accepted when commandHelp has it as a key, so a new
    // command needs its lines in both places.
    const char* const toolHelp =
        "usage: layra-cli <command> [options]\n"
        "\n"
        "The mapping tools of Zantor M+/X+ Layra, without a window.\n"
        "\n"
        "commands:\n"
        "  show FILE.layra                 the map as a table, with the captions the editor shows\n"
        "  check FILE.layra                values out of range, missing or repeated controls, unknown kinds and types\n"
        "  defaults MODE -o FILE.layra     the default map of a mode, as \"Save File\" writes it\n"
        "  export [FILE.layra | --mode MODE] [--view m+|x+] [--jog-page 0|1|2] -o OUT.syx\n"
        "                                  the bytes \"Send Data\" puts on the wire\n"
        "  send FILE.layra --port NAME [--view m+|x+]\n"
        "                                  loads a map and sends it to the unit\n"
        "  ports                           the MIDI output ports; * marks those \"Connect\" offers\n"
        "  sheet FILE.layra [--view m+|x+] [--page 0|1|2] [--scale N] [-o OUT.html|OUT.png|-]\n"
        "                                  a printable sheet: the unit with every caption, and a table\n"
        "  diff A.layra B.layra [--brief]  what differs, control by control\n"
        "  set FILE.layra SELECTION FIELD=VALUE... -o OUT.layra\n"
        "                                  changes fields of several controls at once, as the editor does\n"
        "  monitor [--port NAME] [--map FILE.layra | --mode MODE] [--view m+|x+] [--json]\n"
        "                                  what the unit sends, one line per message, with its control\n"
        "\n"
        "MODE is one of mackie, logic, pro-tools, usrdef-mcp, usrdef-hui.\n"
        "'layra-cli COMMAND --help' describes one command.\n";

    // The keys are also the list of commands that exist: runLayraCli refuses a first argument it
    // does not find here. The text is printed unchanged, so defaults, ranges and exit statuses
    // named in it have to follow the functions below when those change.
    const std::map<juce::String, const char*> commandHelp = {
        { "show", "usage: layra-cli show FILE.layra\n\n"
                  "Loads the file as the editor's \"Load File\" does and prints one row per control: id,\n"
                  "kind, the control's place on the unit, the numbers the map holds (type, channel,\n"
                  "value, value1, value2, velo), the caption the editor shows for it and, in words,\n"
                  "the message the unit receives for it. What the file holds that is read otherwise\n"
                  "(the findings of 'check') is said on standard error. Text from the file is shown\n"
                  "with control and direction characters escaped (\\n, \\u202E).\n" },
        { "check", "usage: layra-cli check FILE.layra\n\n"
                   "Loads the file as the editor does and reports, one line each with the control id,\n"
                   "every value outside its range, missing and repeated controls, and unknown kinds\n"
                   "and types. Exit status: 0 clean, 1 findings, 2 the file cannot be read.\n" },
        { "defaults", "usage: layra-cli defaults MODE -o FILE.layra\n\n"
                      "Writes the default map of a mode, byte for byte what \"Save File\" writes right\n"
                      "after start in that mode. MODE: mackie, logic, pro-tools, usrdef-mcp, usrdef-hui.\n" },
        { "export", "usage: layra-cli export [FILE.layra | --mode MODE] [--view m+|x+] [--jog-page 0|1|2] -o OUT.syx\n\n"
                    "Writes the exact bytes \"Send Data\" puts on the wire (header, 98 blocks, closing\n"
                    "message) as a raw file for SysEx tools and 'amidi -s'. A file replaces the map of\n"
                    "its mode as \"Load File\" does; --mode uses the mode's defaults. Defaults: view m+,\n"
                    "jog page 0.\n" },
        { "send", "usage: layra-cli send FILE.layra --port NAME [--view m+|x+]\n\n"
                  "Loads the file and sends it to the MIDI output port NAME, as \"Send Data\" does.\n"
                  "With LAYRA_VIRTUAL_UNIT naming a folder the virtual unit's port is there too.\n" },
        { "sheet", "usage: layra-cli sheet FILE.layra [--view m+|x+] [--page 0|1|2] [--scale N] [-o OUT.html|OUT.png|-]\n\n"
                   "Loads the file as \"Load File\" does and writes a sheet of the map for printing or\n"
                   "sharing. OUT.png: the unit with the captions exactly as the editor draws them for\n"
                   "that view and jog page, at N times the editor's size (default 3). OUT.html or -\n"
                   "(standard output, the default): one self-contained page with the map's name, mode,\n"
                   "protocol, file name and date, the picture (at N times, default 2) and a table of\n"
                   "every control of the view by section: its place, its caption and its message in\n"
                   "words. The page prints on two landscape A4 or Letter pages. Defaults: view m+,\n"
                   "jog page 0 (the extender has no jog wheel).\n" },
        { "diff", "usage: layra-cli diff A.layra B.layra [--brief]\n\n"
                  "Reads both files as the editor does and prints, control by control, what the unit\n"
                  "would receive differently: the control's id and place, then its message in words\n"
                  "and its caption, old -> new (or the record's bytes when neither changes); then\n"
                  "differences of mode, protocol and name. Numbers a map holds that the unit never\n"
                  "gets are not differences. --brief prints one line per control. Nothing is printed\n"
                  "when the maps send the same and have the same name. Exit status: 0 same,\n"
                  "1 different, 2 a file cannot be read (the reasons 'check' gives).\n" },
        { "set", "usage: layra-cli set FILE.layra SELECTION FIELD=VALUE... -o OUT.layra\n\n"
                 "Loads the file as \"Load File\" does, sets fields of the controls SELECTION names, as the\n"
                 "editor's fields set them for several selected controls, and writes the map as \"Save\n"
                 "File\" does. Only User Define maps (usrdef-mcp, usrdef-hui) can be changed.\n"
                 "SELECTION (one argument; quote it): ids and ranges (17, 77-84), rows (knobs, pushes,\n"
                 "selects, mutes, solos, records, faders, touches), strips (strip 3, strip 1-8 mute),\n"
                 "groups (master, bank, transport, jog, page keys, all) or places as 'show' names them\n"
                 "(play key), separated by commas; the controls are taken in reading order: strip 1\n"
                 "to 8 from the knob down, then the master section, the bank and transport keys and\n"
                 "the jog wheel.\n"
                 "FIELD=VALUE in usrdef-mcp: type=note|cc|pitch|null, chan=1..16, value=0..127 (the\n"
                 "note or CC number), rotation=incremental|numerical; in usrdef-hui: zone=N and port=N\n"
                 "(the items of the Value1 and Value2 lists, from 0), function=NAME (as the Function\n"
                 "list names it) or function=N. A number with a step gives each control after the\n"
                 "first that much more: value=1+1 sets 1, 2, 3...; chan=8-1 sets 8, 7, 6...\n"
                 "A control whose field does not offer the value is left as it is and named on\n"
                 "standard error. A number outside what a control can send (a note past 127, a\n"
                 "channel past 16) refuses the whole change: nothing is written.\n"
                 "Exit status: 0 every control took every value, 1 some controls were left as they\n"
                 "are (the file is written) or the output cannot be written, 2 a refused change, a\n"
                 "file that cannot be read or a wrong command line.\n" },
        { "monitor", "usage: layra-cli monitor [--port NAME] [--map FILE.layra | --mode MODE] [--view m+|x+] [--json]\n\n"
                     "Lists what arrives from the unit's MIDI input port, one line per message as it\n"
                     "comes: seconds since the start, the bytes in hex, the message in words and the\n"
                     "control of the map that sends it (\"Not mapped: ...\" when none does), as the\n"
                     "editor's Monitor window lists it, fields parted by \"; \":\n"
                     "  0.512; 90 10 7F; Note 16 (E(0)), channel 1, velocity 127; strip 1 mute\n"
                     "A HUI switch (its zone, then its port) is one line. --json: one JSON object per\n"
                     "line with the fields time, bytes, words and control. --port: the input port of\n"
                     "that exact name (default: the first port \"Connect\" would offer); --map: the\n"
                     "controls of a .layra file (default: the defaults of --mode, or of mackie);\n"
                     "--view x+: the extender's controls only. Ctrl+C (SIGINT) or SIGTERM ends it with\n"
                     "exit status 0; without a matching port it lists the input ports there are and\n"
                     "exits with 2. With LAYRA_VIRTUAL_UNIT naming a folder the virtual unit's port is\n"
                     "there too, and its \"touch\" file works the unit.\n" },
        { "ports", "usage: layra-cli ports\n\n"
                   "Lists the MIDI output ports; a * marks the ports the editor's \"Connect\" offers.\n" },
    };

    // Declared ahead of its definition because Io::fail, just below, already calls it.
    juce::String forTerminal (const juce::String& text);

    // The two streams a command may write to. They are references, so the caller's streams have to
    // outlive the Io. Keeping results and messages apart lets the output be piped or redirected
    // without remarks mixed into it.
    struct Io
    {
        juce::OutputStream& out;
        juce::OutputStream& err;

        // A failure's message names files and says what they hold: escaped as all text
        // from outside is, whatever path it took.
        int fail (const juce::String& message, int status = 2)
        {
            // Returns the status it was given, so a command can end with "return io.fail (...)".
            // The default 2 stands for a wrong command line or an input that cannot be read;
            // callers pass 1 when the work itself failed, such as writing the output or opening a
            // port.
            err << "layra-cli: " << forTerminal (message) << "\n";
            return status;
        }
    };

    // Options of the form "--name value" or "-o value"; the rest are positional.
    struct Arguments
    {
        // In the order given, without the command's name. Each command checks how many there are
        // before it uses an index.
        juce::StringArray positional;
        std::map<juce::String, juce::String> options;
        // Empty when the whole list could be read. Otherwise it holds the first problem, and the
        // other two fields hold just what came before it, so commands look at this field before
        // they trust the rest.
        juce::String error;

        // Splits the list from index "from" on; the commands pass 1 because args[0] is their own
        // name. "known" holds the exact spellings the command accepts. Every option here takes a
        // value, so a plain switch such as --brief or --json has to be removed by the caller
        // first.
        Arguments (const juce::StringArray& args, int from, const juce::StringArray& known)
        {
            bool optionsEnded = false;

            for (int i = from; i < args.size(); ++i)
            {
                const auto& a = args[i];

                // "--" ends the options: what follows is a file, even when it starts with "-".
                if (a == "--" && ! optionsEnded)
                {
                    // Only the first "--" is dropped. "show -- -a.layra" leaves one positional,
                    // "-a.layra", and a second "--" would itself become a positional.
                    optionsEnded = true;
                    continue;
                }

                // The length test keeps a lone "-" out of the options, so it is counted as a
                // positional.
                if (! optionsEnded && a.startsWith ("-") && a.length() > 1)
                {
                    // The whole argument is compared, so "--view=x+" is refused as unknown: the
                    // value has to be the next argument.
                    if (! known.contains (a))
                    {
                        error = "unknown option " + a;
                        return;
                    }

                    if (i + 1 >= args.size())
                    {
                        error = a + " needs a value";
                        return;
                    }

                    // Tested before the assignment below, which would silently replace the earlier
                    // value and let the last one win.
                    if (options.count (a) > 0)
                    {
                        error = a + " is given twice";
                        return;
                    }

                    // The next argument is taken whatever it looks like, so "-o -" stores "-" and
                    // a port name may start with a dash. The increment moves the loop past the
                    // value, which would otherwise be read again as an option or a positional.
                    options[a] = args[++i];
                }
                else
                {
                    positional.add (a);
                }
            }
        }

        // Needed beside get(), which gives an empty string both for an option that is missing and
        // for one given as "". The commands use the pair to tell "needs -o" from "-o needs a file
        // name".
        bool has (const juce::String& name) const { return options.count (name) > 0; }
        juce::String get (const juce::String& name) const { auto it = options.find (name); return it != options.end() ? it->second : juce::String(); }
    };

    bool parseView (const juce::String& text, bool& extender)
    {
        // Empty text means the option was not given and selects the main unit. On any other
        // unknown text the function returns false and leaves extender as it was. The comparison is
        // exact, so "M+" is refused.
        if (text.isEmpty() || text == "m+") { extender = false; return true; }
        if (text == "x+")                   { extender = true; return true; }
        return false;
    }

    juce::File fileArgument (const juce::String& path)
    {
        // juce::File wants an absolute path. getChildFile resolves a relative one against the
        // working directory and takes an absolute one as it stands, so both kinds can be typed.
        return juce::File::getCurrentWorkingDirectory().getChildFile (path);
    }

    // A mapping file read as "Load File" reads it: the map, or why there is none.
    juce::Result loadMap (const juce::String& path, Map& map, juce::StringArray* findings = nullptr)
    {
        const auto file = fileArgument (path);

        // Comes before the read so that a file that cannot be opened or is over the size limit is
        // refused with its own reason, without its content being parsed. The path in the message
        // is the one the user typed, not the resolved one.
        if (auto readable = SafeFiles::checkReadable (file, MapFile::maxBytes); readable.failed())
            return juce::Result::fail (path + ": " + readable.getErrorMessage());

        auto reading = MapFile::read (file);

        if (! reading.map.has_value())
            return juce::Result::fail (path + ": Could not load mapping data (" + reading.refusal + ")");

        // The caller's map and findings are set only once both checks have passed; after a failure
        // they still hold what they held before. Findings do not make loading fail, they are
        // handed on for the caller to report or ignore.
        map = *reading.map;

        if (findings != nullptr)
            *findings = reading.findings;

        return juce::Result::ok();
    }

    // Writes an output file, or standard output for "-".
    juce::Result writeOutput (const juce::String& path, const void* data, size_t size, Io& io)
    {
        // The test is on the exact text, so a file that is really called "-" can still be written
        // as "./-".
        if (path == "-")
        {
            io.out.write (data, size);
            return juce::Result::ok();
        }

        // A name ending in a slash names a folder, never a file (as cp and install say).
        if (path.endsWithChar ('/') || (juce::File::getSeparatorChar() == '\\' && path.endsWithChar ('\\')))
        {
            // juce::File drops a trailing separator, so without this branch "out/" would be
            // written as a plain file called "out". Every path through the branch ends in a
            // failure; it only works out which reason to give.
            const auto named = fileArgument (path);
           #if ! JUCE_WINDOWS
            // exists() below answers just yes or no. A loop of symbolic links (ELOOP) or a path
            // that leads through a plain file (ENOTDIR) would both look like a missing folder, so
            // for these two the system's own text is given.
            struct stat st {};
            if (::stat (named.getFullPathName().toRawUTF8(), &st) != 0 && (errno == ELOOP || errno == ENOTDIR))
                return juce::Result::fail (std::strerror (errno));
           #endif
            // The folder test has to come first, because a folder also exists. With a plain file
            // notes.txt, the path "notes.txt/" gives "is not a directory"; with nothing of that
            // name it gives the last text.
            return juce::Result::fail (named.isDirectory() ? "is a directory"
                                       : named.exists()    ? "is not a directory"
                                                           : "names a folder that does not exist");
        }

        return SafeFiles::writeFile (fileArgument (path), data, size);
    }

    juce::String column (const juce::String& text, int width)
    {
        // The width is a minimum: longer text is not cut but pushes the rest of the row to the
        // right, and the extra space still parts it from the next column. "id" at width 3 becomes
        // two letters and two spaces.
        return text.paddedRight (' ', width) + " ";
    }

    // Text from a file made safe for a terminal, one line: control characters and the
    // characters that turn or embed text direction are written as escapes ("\\n",
    // "\\u202E"), so a name can neither add a line nor rearrange one.
    juce::String forTerminal (const juce::String& text)
    {
        // A backslash passes through unchanged and everything written here is printable, so
        // escaping text a second time changes nothing. The commands rely on that: several escape a
        // name while they build a message, and Io::fail then escapes the whole message again.
        juce::String out;
        out.preallocateBytes (text.getNumBytesAsUTF8());

        // The pointer moves by whole characters, not bytes, so c is a full code point and the
        // ranges below can be compared with it directly.
        for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
        {
            const auto c = (juce::uint32) *p;

            if (c == '\n')      out << "\\n";
            else if (c == '\r') out << "\\r";
            else if (c == '\t') out << "\\t";
            else if (c < 0x20 || (c >= 0x7f && c < 0xa0) || c == 0x061c || c == 0x200b || c == 0x200e || c == 0x200f
                     || (c >= 0x2028 && c <= 0x202e) || (c >= 0x2066 && c <= 0x2069) || c == 0xfeff)
                out << "\\u" << juce::String::toHexString ((int) c).toUpperCase().paddedLeft ('0', 4);
            else
                out += juce::String::charToString ((juce::juce_wchar) c);
        }

        return out;
    }

    // A number as --scale takes it: digits with at most one decimal point.
    bool isDecimal (const juce::String& text)
    {
        // With no point at all both searches give -1 and agree; with two points they differ. So
        // "2", "2." and ".5" pass, while "1.2.3", "-1", "1e1" and "2x" do not. The lone point is
        // excluded by itself, as it holds no digit.
        return text.isNotEmpty() && text.containsOnly ("0123456789.") && text.indexOfChar ('.') == text.lastIndexOfChar ('.')
            && text != ".";
    }

    // Whether a path names a device or a FIFO (written to directly, whatever its name).
    bool isDeviceOrFifo (const juce::String& path)
    {
       #if ! JUCE_WINDOWS
        struct stat st {};
        // stat follows symbolic links, so a link to a FIFO counts as one. A path that does not
        // exist gives false, as do plain files and folders.
        return ::stat (fileArgument (path).getFullPathName().toRawUTF8(), &st) == 0 && (S_ISCHR (st.st_mode) || S_ISFIFO (st.st_mode));
       #else
        juce::ignoreUnused (path);
        return false;
       #endif
    }

    //==============================================================================
    int show (const juce::StringArray& args, Io& io)
    {
        Arguments a (args, 1, {});
        // No option is known to this command, so anything that starts with a dash and is longer
        // than one character is refused, unless "--" comes before it.
        if (a.error.isNotEmpty() || a.positional.size() != 1)
            return io.fail (a.error.isNotEmpty() ? a.error : "show takes one FILE.layra (see 'layra-cli show --help')");

        Map map;
        juce::StringArray findings;

        if (auto r = loadMap (a.positional[0], map, &findings); r.failed())
            return io.fail (r.getErrorMessage());

        // What the file holds that the editor reads otherwise is said, as check says it (the
        // first few; check lists them all).
        constexpr int shownFindings = 5;

        // These lines go to standard error, so the table on standard output stays the same whether
        // or not the file has findings.
        for (int i = 0; i < juce::jmin (shownFindings, findings.size()); ++i)
            io.err << "layra-cli: " << forTerminal (a.positional[0]) << ": " << forTerminal (findings[i]) << "\n";

        // Says how many were held back: with 7 findings, 5 are printed above and this line reports
        // 2 more.
        if (findings.size() > shownFindings)
            io.err << "layra-cli: " << forTerminal (a.positional[0]) << ": " << (findings.size() - shownFindings)
                   << " more findings (see 'layra-cli check')\n";

        const auto mode = map.mode;
        // Built once and used for both the caption and the words of every row, so the two columns
        // describe the same data.
        const auto transfer = MappingTransfer::build (map);

        // The protocol is the one the transfer's header carries: the mode's.
        io.out << "map: " << forTerminal (map.name) << " (mode " << modeKey (mode)
               << ", protocol " << protocolName (protocolOfMode (mode)) << ")\n";
        // The caption column is as wide as its longest caption, so that the messages line up.
        std::array<juce::String, numControls> captions;
        // A lower bound, so that the column keeps a sensible width when all captions are short.
        // The quotes are part of the measured text: a caption of 14 characters makes the column 16
        // wide.
        int captionWidth = 10;

        for (auto& control : map.records())
        {
            // Captions are stored by id, counted from firstControlId, and read back the same way
            // in the second loop. This needs every record's id to lie within numControls places
            // from firstControlId; the array is not bounds-checked.
            auto& caption = captions[(size_t) (control.id - firstControlId)];
            caption = "\"" + captionOf (map, transfer, control.id) + "\"";
            captionWidth = juce::jmax (captionWidth, caption.length());
        }

        // The widths here and in the loop below have to be changed together, or the headings no
        // longer stand above their columns.
        io.out << column ("id", 3) << column ("kind", 12) << column ("place", 22) << column ("type", 5)
               << column ("chan", 4) << column ("value", 5) << column ("value1", 6) << column ("value2", 6)
               << column ("velo", 4) << column ("caption", captionWidth) << "message\n";

        for (auto& control : map.records())
        {
            const int id = control.id;
            io.out << column (juce::String (id), 3)
                   << column (kindName (controlKind (id)), 12)
                   << column (controlPlaceName (id), 22)
                   << column (typeName (control.type), 5)
                   << column (juce::String (control.chan), 4)
                   << column (juce::String (control.value), 5)
                   << column (juce::String (control.value1), 6)
                   << column (juce::String (control.value2), 6)
                   << column (juce::String (control.velo), 4)
                   << column (captions[(size_t) (id - firstControlId)], captionWidth)
                   << MapSheet::wordsOf (map, transfer, id) << "\n";
        }

        // Findings do not change the status of show; a script that has to know about them uses
        // check.
        return 0;
    }

    //==============================================================================
    int check (const juce::StringArray& args, Io& io)
    {
        Arguments a (args, 1, {});
        if (a.error.isNotEmpty() || a.positional.size() != 1)
            return io.fail (a.error.isNotEmpty() ? a.error : "check takes one FILE.layra (see 'layra-cli check --help')");

        // A file the editor cannot load is no map to check.
        Map map;
        juce::StringArray findings;

        // The 2 is written out because it matters here: 1 means that the file was loaded and has
        // findings, 2 that there was no map to look at.
        if (auto r = loadMap (a.positional[0], map, &findings); r.failed())
            return io.fail (r.getErrorMessage(), 2);

        // Here the findings are the result and go to standard output, one per line, unlike in
        // show, where they are a side remark.
        for (auto& f : findings)
            io.out << forTerminal (f) << "\n";

        if (findings.isEmpty())
            io.out << forTerminal (a.positional[0]) << ": no findings\n";

        return findings.isEmpty() ? 0 : 1;
    }

    //==============================================================================
    int defaults (const juce::StringArray& args, Io& io)
    {
        Arguments a (args, 1, { "-o" });
        ControlMode mode = modeMackie;

        if (a.error.isNotEmpty())
            return io.fail (a.error);
        // isModeKey fills in mode when it knows the word, so this test is also what selects the
        // map. The count is tested first, so the key is looked up only when there is exactly one
        // positional.
        if (a.positional.size() != 1 || ! isModeKey (a.positional[0], mode))
            return io.fail ("defaults needs a MODE: mackie, logic, pro-tools, usrdef-mcp or usrdef-hui");
        if (! a.has ("-o"))
            return io.fail ("defaults needs -o FILE.layra");
        // An empty name would resolve to the working directory itself, so it is refused here with
        // a clearer reason than the attempt to write would give.
        if (a.get ("-o").isEmpty())
            return io.fail ("-o needs a file name");

        // What "Save File" writes, written as any output (a file, a device, "-").
        const auto text = MapFile::toText (defaultMap (mode));

        // The pointer belongs to text, which therefore has to stay alive until the write is done.
        // The length is that of the UTF-8 bytes, not the number of characters, so names with other
        // letters are written whole.
        if (auto r = writeOutput (a.get ("-o"), text.toRawUTF8(), text.getNumBytesAsUTF8(), io); r.failed())
            return io.fail (a.get ("-o") + ": Failed to write mapping file (" + r.getErrorMessage() + ")", 1);

        return 0;
    }

    // Carries a longer name than its command because export is a keyword of the language.
    int exportTransfer (const juce::StringArray& args, Io& io)
    {
        Arguments a (args, 1, { "-o", "--mode", "--view", "--jog-page" });
        bool extender = false;

        if (a.error.isNotEmpty())
            return io.fail (a.error);
        if (! a.has ("-o"))
            return io.fail ("export needs -o OUT.syx");
        if (a.get ("-o").isEmpty())
            return io.fail ("-o needs a file name");
        // A file brings its own mode, so it excludes --mode. Giving neither is allowed and exports
        // the defaults of mackie, through the initial value of mode below.
        if (a.positional.size() > 1 || (a.positional.size() == 1 && a.has ("--mode")))
            return io.fail ("export takes either one FILE.layra or --mode MODE");
        if (! parseView (a.get ("--view"), extender))
            return io.fail ("--view is m+ or x+");

        const auto pageText = a.has ("--jog-page") ? a.get ("--jog-page") : juce::String ("0");
        // Compared as text, so only these three spellings pass; "01" or "1.0" is refused.
        if (pageText != "0" && pageText != "1" && pageText != "2")
            return io.fail ("--jog-page is 0, 1 or 2");

        Map map;

        if (a.positional.size() == 1)
        {
            if (auto r = loadMap (a.positional[0], map); r.failed())
                return io.fail (r.getErrorMessage());
        }
        else
        {
            ControlMode mode = modeMackie;
            // Without --mode the second half is not evaluated and mode keeps its initial value.
            if (a.has ("--mode") && ! isModeKey (a.get ("--mode"), mode))
                return io.fail ("unknown mode '" + a.get ("--mode") + "'");

            map = defaultMap (mode);
        }

        // What the unit receives does not depend on the jog page shown.
        const auto bytes = MappingTransfer::build (map, extender ? deviceModelExtender : deviceModelMain).toBytes();

        if (auto r = writeOutput (a.get ("-o"), bytes.getData(), bytes.getSize(), io); r.failed())
            return io.fail ("could not write " + a.get ("-o") + " (" + r.getErrorMessage() + ")", 1);

        return 0;
    }

    int send (const juce::StringArray& args, Io& io)
    {
        Arguments a (args, 1, { "--port", "--view" });
        bool extender = false;

        if (a.error.isNotEmpty())
            return io.fail (a.error);
        if (a.positional.size() != 1)
            return io.fail ("send takes one FILE.layra (see 'layra-cli send --help')");
        // The port has to be named: sending changes what a unit holds, so no port is picked here,
        // unlike in monitor, which only listens.
        if (! a.has ("--port"))
            return io.fail ("send needs --port NAME");
        if (! parseView (a.get ("--view"), extender))
            return io.fail ("--view is m+ or x+");

        Map map;

        if (auto r = loadMap (a.positional[0], map); r.failed())
            return io.fail (r.getErrorMessage());

        const auto result = MappingSender::send (MappingTransfer::build (map, extender ? deviceModelExtender : deviceModelMain),
                                                 a.get ("--port"));

        // Status 1 tells a transfer that failed from a wrong command line or an unreadable file,
        // which end with 2 above. "Done!" is printed only when the sender reported success.
        if (result.failed())
            return io.fail (result.getErrorMessage(), 1);

        io.out << "Done!\n";
        return 0;
    }

    //==============================================================================
    int sheet (const juce::StringArray& args, Io& io)
    {
        Arguments a (args, 1, { "-o", "--view", "--page", "--scale" });
        bool extender = false;

        if (a.error.isNotEmpty())
            return io.fail (a.error);
        if (a.positional.size() != 1)
            return io.fail ("sheet takes one FILE.layra (see 'layra-cli sheet --help')");
        if (! parseView (a.get ("--view"), extender))
            return io.fail ("--view is m+ or x+");

        const auto pageText = a.has ("--page") ? a.get ("--page") : juce::String ("0");
        if (pageText != "0" && pageText != "1" && pageText != "2")
            return io.fail ("--page is 0, 1 or 2");
        // Tests the value, not whether the option was given, so "--view x+ --page 0" is accepted.
        if (extender && pageText != "0")
            return io.fail ("--page needs the m+ view: the extender has no jog wheel");

        const auto out = a.has ("-o") ? a.get ("-o") : juce::String ("-");
        const bool png = out != "-" && out.endsWithIgnoreCase (".png");
        // A device or FIFO has no telling extension and gets HTML, for example /dev/stdout. One
        // whose name ends in .png satisfies both tests and gets the PNG, because png is looked at
        // first below.
        const bool asHtml = out == "-" || out.endsWithIgnoreCase (".html") || out.endsWithIgnoreCase (".htm") || isDeviceOrFifo (out);
        if (out.isEmpty() || (! png && ! asHtml))
            return io.fail ("-o names an .html or a .png file, a device or FIFO (HTML), or - for HTML on standard output");

        // The default depends on the kind of output, so this has to come after png is known.
        const auto scaleText = a.has ("--scale") ? a.get ("--scale") : juce::String (png ? "3" : "2");
        const double scale = scaleText.getDoubleValue();
        // getDoubleValue reads as far as it can and would take "2x" as 2; isDecimal refuses such
        // text. Both limits are included: 0.25 and 8 pass.
        if (! isDecimal (scaleText) || scale < 0.25 || scale > 8.0)
            return io.fail ("--scale is a number from 0.25 to 8");

        Map map;

        if (auto r = loadMap (a.positional[0], map); r.failed())
            return io.fail (r.getErrorMessage());

        // Drawn for both kinds of output: the PNG is written as it is, the page gets it as its
        // picture.
        const auto picture = SheetPicture::toPng (SheetPicture::draw (map, extender, pageText.getIntValue(), (float) scale));

        if (png)
        {
            if (auto r = writeOutput (out, picture.getData(), picture.getSize(), io); r.failed())
                return io.fail ("could not write " + out + " (" + r.getErrorMessage() + ")", 1);
            return 0;
        }

        MapSheet::Page page;
        page.mapName = map.name;
        page.mode = map.mode;
        // Only the last part of the path, so a sheet that is passed on does not carry the folder
        // names of the computer it was made on.
        page.fileName = fileArgument (a.positional[0]).getFileName();
        // The local time to the minute, so two runs on the same map can give pages that differ in
        // this text.
        page.date = juce::Time::getCurrentTime().formatted ("%Y-%m-%d %H:%M");
        page.extender = extender;
        page.jogPage = pageText.getIntValue();
        page.picture = picture;
        // The size of the unit area without the scale, so it is the same for every --scale; the
        // scale goes into the drawn picture alone.
        page.pictureWidth = SheetPicture::unitArea (extender).getWidth();
        page.pictureHeight = SheetPicture::unitArea (extender).getHeight();

        const auto html = MapSheet::toHtml (page, MapSheet::sections (map, extender));

        if (auto r = writeOutput (out, html.toRawUTF8(), html.getNumBytesAsUTF8(), io); r.failed())
            return io.fail ("could not write " + out + " (" + r.getErrorMessage() + ")", 1);

        return 0;
    }

    int diff (const juce::StringArray& args, Io& io)
    {
        // Arguments would take the word after --brief as its value, so the switch is looked up and
        // removed in a copy first. "diff A --brief B" is then read as "diff A B". It is found
        // anywhere in the list, even behind "--".
        juce::StringArray rest (args);
        const bool brief = rest.contains ("--brief");
        rest.removeString ("--brief");

        Arguments a (rest, 1, {});
        if (a.error.isNotEmpty() || a.positional.size() != 2)
            return io.fail (a.error.isNotEmpty() ? a.error : "diff takes two files: A.layra B.layra (see 'layra-cli diff --help')");

        Map sides[2];

        // Stops at the first file that cannot be loaded, so with two bad files only the first one
        // is named.
        for (int i = 0; i < 2; ++i)
            if (auto r = loadMap (a.positional[i], sides[i]); r.failed())
                return io.fail (r.getErrorMessage(), 2);

        // The order counts: the first file is the old side and the second the new one in each "old
        // -> new".
        const auto lines = MapDiff::compare (sides[0], sides[1], brief);

        for (auto& line : lines)
            io.out << forTerminal (line) << "\n";

        // No lines means no differences, with or without --brief, which changes how the lines are
        // written.
        return lines.isEmpty() ? 0 : 1;
    }

    int set (const juce::StringArray& args, Io& io)
    {
        Arguments a (args, 1, { "-o" });

        if (a.error.isNotEmpty())
            return io.fail (a.error);
        // Three is the least: the file, the selection and one assignment. The selection is a
        // single argument, so "strip 1-8 mute" has to be quoted, or its words would be taken for
        // assignments.
        if (a.positional.size() < 3)
            return io.fail ("set takes FILE.layra SELECTION FIELD=VALUE... (see 'layra-cli set --help')");
        if (! a.has ("-o"))
            return io.fail ("set needs -o OUT.layra");
        if (a.get ("-o").isEmpty())
            return io.fail ("-o needs a file name");

        Map map;

        if (auto r = loadMap (a.positional[0], map); r.failed())
            return io.fail (r.getErrorMessage());

        if (! isUserMode (map.mode))
            return io.fail (forTerminal (a.positional[0]) + ": mode " + modeKey (map.mode)
                            + " sends its own assignments: only usrdef-mcp and usrdef-hui maps can be changed");

        // Shared by the two parsers below, which put their reason here; it is read only after one
        // of them has failed.
        juce::String error;
        const auto ids = ControlNames::parse (a.positional[1], error);

        // An empty list is how the parser reports a failure, so a selection that names no control
        // stops here as well.
        if (ids.empty())
            return io.fail ("selection '" + forTerminal (a.positional[1]) + "': " + forTerminal (error));

        // One entry per FIELD=VALUE, in the order given. Each is applied along the ids, so the
        // order of the selection decides who gets which number: value=1+1 on three controls gives
        // them 1, 2 and 3.
        std::vector<BulkEdit::FieldSeries> series;
        juce::StringArray given;

        // Starts at 2 because positional 0 is the file and 1 the selection. All assignments are
        // read before any is applied, so a mistake in the last one changes nothing.
        for (int i = 2; i < a.positional.size(); ++i)
        {
            const auto assignment = BulkEdit::readAssignment (a.positional[i], map.mode, error);

            if (! assignment.has_value())
                return io.fail (forTerminal (error));

            // The field's number as text, so that a StringArray can hold it. "value=1 value=5"
            // gives the same number twice and is refused, rather than letting one of them win.
            const auto field = juce::String ((int) assignment->field);

            if (given.contains (field))
                return io.fail (forTerminal (a.positional[i]) + ": that field is already given");

            given.add (field);
            series.push_back (*assignment);
        }

        // The changed map comes back in the result and map itself is not written; the code below
        // has to use result.map.
        const auto result = BulkEdit::apply (map, ids, 0, series);

        // Has to be tested before the output is touched. Each reason gets its own line, and the
        // closing message makes clear that no file was written.
        if (result.wasRefused())
        {
            for (auto& line : result.refused)
                io.err << "layra-cli: " << forTerminal (line) << "\n";

            return io.fail ("nothing was written: the change is refused", 2);
        }

        // Controls left as they are do not stop the command: they are named, the rest of the
        // change is written, and the status at the end tells of them.
        for (auto& line : result.left)
            io.err << "layra-cli: left as it is: " << forTerminal (line) << "\n";

        const auto text = MapFile::toText (result.map);

        if (auto r = writeOutput (a.get ("-o"), text.toRawUTF8(), text.getNumBytesAsUTF8(), io); r.failed())
            return io.fail (a.get ("-o") + ": Failed to write mapping file (" + r.getErrorMessage() + ")", 1);

        // A 1 from here means the file was written but some controls were left; a 1 from the
        // failure above means it could not be written. The messages on standard error tell the two
        // apart.
        return result.left.isEmpty() ? 0 : 1;
    }

    int ports (const juce::StringArray& args, Io& io)
    {
        // There are no options to parse, so the arguments are simply counted. "ports --help" does
        // not reach this line, as runLayraCli answers it first.
        if (args.size() > 1)
            return io.fail ("ports takes no arguments");

        juce::StringArray listed;

        for (auto& name : MidiPorts::get().getOutputNames())
        {
            // Ports that share a name give one line, since a second line could not be told from
            // the first. Blank names are passed over, so the text for an empty list also appears
            // when all names are blank.
            if (name.trim().isEmpty() || listed.contains (name))
                continue;

            listed.add (name);
            io.out << (isUnitPortName (name) ? "* " : "  ") << name << "\n";
        }

        if (listed.isEmpty())
            io.out << "(no MIDI output ports)\n";

        return 0;
    }
}

namespace
{
    //==============================================================================
    int monitor (const juce::StringArray& args, Io& io, const LayraCliHooks& hooks)
    {
        // As in diff, the switch without a value is taken out of a copy before Arguments sees it.
        juce::StringArray rest (args);
        const bool json = rest.contains ("--json");
        rest.removeString ("--json");

        Arguments a (rest, 1, { "--port", "--map", "--mode", "--view" });
        bool extender = false;

        if (a.error.isNotEmpty())
            return io.fail (a.error);
        if (! a.positional.isEmpty())
            return io.fail ("monitor takes no file of its own (--map FILE.layra names the map)");
        if (a.has ("--map") && a.has ("--mode"))
            return io.fail ("monitor takes either --map FILE.layra or --mode MODE");
        if (! parseView (a.get ("--view"), extender))
            return io.fail ("--view is m+ or x+");

        // The map used when neither --map nor --mode is given. The two exclude each other, so at
        // most one of the blocks below replaces it.
        Map map = defaultMap (modeMackie);

        if (a.has ("--mode"))
        {
            ControlMode mode = modeMackie;
            if (! isModeKey (a.get ("--mode"), mode))
                return io.fail ("unknown mode '" + a.get ("--mode") + "'");
            map = defaultMap (mode);
        }

        if (a.has ("--map"))
            if (auto r = loadMap (a.get ("--map"), map); r.failed())
                return io.fail (r.getErrorMessage());

        // The port: the one named, else the first a unit's ("Connect" offers those).
        const auto inputs = MidiPorts::get().getInputNames();
        juce::String port;

        // With --port the name has to match exactly; without it the first port that looks like a
        // unit's is taken. The first match ends the search, so of several ports with one name the
        // first is opened.
        for (auto& name : inputs)
            if (a.has ("--port") ? name == a.get ("--port") : isUnitPortName (name))
            {
                port = name;
                break;
            }

        if (port.isEmpty())
        {
            io.err << "layra-cli: " << (a.has ("--port") ? "no MIDI input port \"" + forTerminal (a.get ("--port")) + "\""
                                                         : juce::String ("no MIDI input port of a unit"))
                   << "; the MIDI input ports are:\n";

            // Uses the same rules as the ports command, but for inputs and on standard error, so
            // that a program reading standard output does not take the list for messages.
            juce::StringArray listed;
            for (auto& name : inputs)
                if (name.trim().isNotEmpty() && ! listed.contains (name))
                {
                    listed.add (name);
                    io.err << (isUnitPortName (name) ? "* " : "  ") << forTerminal (name) << "\n";
                }

            if (listed.isEmpty())
                io.err << "  (no MIDI input ports)\n";

            return 2;
        }

        // Declared before callback and input because both lead back to it: locals are destroyed in
        // reverse order, so the monitor outlives whatever can still deliver to it.
        MidiMonitor monitor;

        struct Input final : public juce::MidiInputCallback
        {
            MidiMonitor& m;
            explicit Input (MidiMonitor& mm) : m (mm) {}
            // Called by the toolkit on its MIDI thread, not on the one that runs the loop below.
            // It therefore only passes the message on; turning messages into lines and printing
            // them is left to the loop.
            void handleIncomingMidiMessage (juce::MidiInput*, const juce::MidiMessage& message) override { m.arrive (message); }
        } callback (monitor);

        auto input = MidiPorts::get().openInput (port, &callback);

        if (input == nullptr)
            return io.fail (forTerminal (port) + ": could not open the MIDI input port", 1);

        input->start();
        // Goes to standard error, so that with --json standard output holds nothing but the
        // objects.
        io.err << "layra-cli: monitoring \"" << forTerminal (port) << "\" with the controls of "
               << (a.has ("--map") ? forTerminal (a.get ("--map")) : "the " + modeKey (map.mode) + " defaults")
               << (extender ? " (x+ view)" : "") << "; Ctrl+C ends\n";
        // The loop may wait a long time for the first message, so the line is pushed out now to
        // show that listening has begun.
        io.err.flush();

        // printed is the number of the last line dealt with; lines are counted from 1, so 0 means
        // none yet. droppedSaid is how many dropped messages have been reported so far.
        juce::uint64 printed = 0, droppedSaid = 0;
        bool outputFails = false;

        for (;;)
        {
            // Read before the arrivals are taken and acted on at the end of the pass, so what came
            // in before the request to stop is still printed. Without a hook the loop makes
            // exactly one pass.
            const bool stopping = hooks.shouldStop == nullptr || hooks.shouldStop();

            // The virtual unit's touch file, when there is one (no message loop runs here).
            takeVirtualUnitTouches();
            monitor.takeArrivals (map, extender, 0);

            if (monitor.numLines() > 0 && monitor.firstNumber() > printed + 1)
            {
                io.err << "layra-cli: " << (juce::int64) (monitor.firstNumber() - printed - 1) << " messages came too fast to be listed\n";
                // Moved up to just before the first line held, so the same gap is not reported
                // again on the next pass.
                printed = monitor.firstNumber() - 1;
            }

            // getDropped is compared as a running total, so only the growth is reported: after 5
            // have been mentioned, a total of 12 gives a line about 7.
            if (const auto dropped = monitor.getDropped(); dropped > droppedSaid)
            {
                io.err << "layra-cli: " << (juce::int64) (dropped - droppedSaid) << " messages came too fast to be taken\n";
                droppedSaid = dropped;
            }

            for (int i = 0; i < monitor.numLines(); ++i)
            {
                const auto& line = monitor.line (i);

                // The monitor still holds lines from earlier passes; the number, not the position
                // in the list, tells which ones are new.
                if (line.number <= printed)
                    continue;

                const auto text = (json ? MidiMonitor::toJson (line) : MidiMonitor::toText (line)) + "\n";
                printed = line.number;

                // A write fails for example when the program reading the pipe has ended. The loop
                // would otherwise go on listening with nobody to read it, so it ends with status
                // 1.
                if (! io.out.write (text.toRawUTF8(), text.getNumBytesAsUTF8()))
                {
                    outputFails = true;
                    break;
                }
            }

            if (stopping || outputFails)
                break;

            // Keeps the loop from using a whole processor core while nothing arrives. A message or
            // a request to stop waits about 10 ms longer at most because of it.
            juce::Thread::sleep (10);
        }

        // The port is let go while callback and monitor, which it delivers to, still exist.
        input = nullptr;
        return outputFails ? 1 : 0;
    }
}

bool layraCliWritesAsItGoes (const juce::StringArray& args)
{
    // True only when the command will really run on and print as messages come; with a help option
    // it prints its text and returns at once. The help test has to stay the same as the one in
    // runLayraCli.
    return ! args.isEmpty() && args[0] == "monitor" && ! args.contains ("--help") && ! args.contains ("-h");
}

bool layraCliWritesFileToStandardOutput (const juce::StringArray& args)
{
    // Read as the commands read their options: "-o VALUE", every other option with its value.
    for (int i = 1; i < args.size(); ++i)
    {
        // The first -o decides. Without a value behind it the answer is false, and the command
        // itself then reports the mistake.
        if (args[i] == "-o")
            return i + 1 < args.size() && args[i + 1] == "-";

        // Steps over the option's value, so that a value that reads "-o" is not taken for the
        // option: in "--port -o -" the "-o" is a port name. A lone "-" is no option and nothing is
        // skipped after it.
        if (args[i].startsWith ("-") && args[i].length() > 1)
            ++i;
    }

    return false;
}

// Expects args without the program's name, so args[0] is the command. Returns 0 for success and 2
// for a wrong command line; the commands add 1 with the meanings their help texts give.
int runLayraCli (const juce::StringArray& args, juce::OutputStream& out, juce::OutputStream& err, const LayraCliHooks& hooks)
{
    Io io { out, err };

    if (args.isEmpty() || args[0] == "--help" || args[0] == "-h" || args[0] == "help")
    {
        (args.isEmpty() ? err : out) << toolHelp;
        // Help that was asked for is a result: standard output and status 0. A call without a
        // command is a mistake: the same text goes to standard error with status 2, so a script
        // does not take it for output.
        return args.isEmpty() ? 2 : 0;
    }

    if (args[0] == "--version")
    {
        out << "layra-cli " << ProductInfo::versionNumber << "\n";
        return 0;
    }

    const auto command = args[0];
    auto help = commandHelp.find (command);

    // Comes before the test for --help, so "foo --help" is reported as an unknown command and help
    // is known to point to an entry below.
    if (help == commandHelp.end())
        return io.fail ("unknown command '" + command + "' (see 'layra-cli --help')");

    // A help option counts wherever it stands, even where a value is expected: "sheet a.layra -o
    // --help" prints the help and writes no file.
    if (args.contains ("--help") || args.contains ("-h"))
    {
        out << help->second;
        return 0;
    }

    if (command == "ports")
        return ports (args, io);

    if (command == "show")     return show (args, io);
    if (command == "check")    return check (args, io);
    if (command == "defaults") return defaults (args, io);
    if (command == "export")   return exportTransfer (args, io);
    if (command == "sheet")    return sheet (args, io);
    if (command == "diff")     return diff (args, io);
    if (command == "set")      return set (args, io);
    if (command == "monitor")  return monitor (args, io, hooks);
    // What is left is "send", as all other keys of commandHelp are handled above. A new key needs
    // its own line before this one, or it would send a map to a unit.
    return send (args, io);
}
