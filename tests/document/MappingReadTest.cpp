#include "TestSupport.h"

#include "app/LayraCli.h"
#include "wire/MappingTransfer.h"
#include "wire/Captions.h"

namespace
{
    // A full map of a mode, every control with all its attributes; edit rewrites the
    // element of one control (given as text) or leaves it.
    juce::String fullMap (const juce::String& mode, std::function<void (juce::String&, int)> edit = {})
    {
        juce::String text;
        text << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<map mode=\"" << mode << "\" name=\"x\" protocol=\""
             << ((mode == "usrdef-hui" || mode == "pro-tools") ? 1 : 0) << "\"><controls>";

        for (int id = 1; id <= 89; ++id)
        {
            // Only User Define (MCP) takes any numbers; the other modes' controls hold their
            // defaults' records (a fixed mode's own, a User Define (HUI) function), as
            // anything else is read as those.
            ControlMode m = modeMackie;
            isModeKey (mode, m);
            const bool fixed = m != modeUsrdefMcp;
            const auto& standard = defaultMap (m)[id];
            juce::String c;

            if (fixed)
                c << "<control id=\"" << id << "\" kind=\"" << kindName (controlKind (id)) << "\" type=\"" << typeName (standard.type)
                  << "\" chan=\"" << standard.chan << "\" value=\"" << standard.value << "\" value1=\"" << standard.value1
                  << "\" value2=\"" << standard.value2 << "\" velo=\"" << standard.velo << "\"/>";
            else
                c << "<control id=\"" << id << "\" kind=\"" << kindName (controlKind (id))
                  << "\" type=\"cc\" chan=\"2\" value=\"20\" value1=\"1\" value2=\"1\" velo=\"64\"/>";

            if (edit)
                edit (c, id);

            text << c << "\n";
        }

        return text + "</controls></map>\n";
    }

    juce::String withAttribute (juce::String control, const juce::String& name, const juce::String& value)
    {
        const auto from = control.indexOf (" " + name + "=\"");
        const auto to = control.indexOf (from + name.length() + 3, "\"");
        return control.substring (0, from) + " " + name + "=\"" + value + "\"" + control.substring (to + 1);
    }

    // Everything a loaded map shows to the user and sends to the unit.
    struct Loaded
    {
        juce::StringArray findings;
        juce::String saved;
        juce::StringArray captions;
        MappingTransfer transfer;

        juce::String everything() const
        {
            juce::String text = saved + "\n" + captions.joinIntoString ("|") + "\n";

            for (auto& record : transfer.records)
                for (auto b : record)
                    text << juce::String::toHexString ((int) b) << " ";

            return text;
        }
    };
}

class MappingRead : public MapTest
{
protected:
    // The file loaded into a fresh session, as "Load File" loads it.
    Loaded load (const juce::String& name, const juce::String& content)
    {
        restartSession();
        auto file = tempFile (name);
        file.replaceWithText (content);

        Loaded l;
        MapFile::LoadReport report;
        EXPECT_TRUE (MapTest::load (file, &report).wasOk()) << report.reason;
        l.findings = report.findings;

        auto saved = tempFile ("saved-" + name);
        EXPECT_TRUE (session().save (saved).wasOk());
        l.saved = saved.loadFileAsString();

        for (int id = 1; id <= 89; ++id)
            l.captions.add (session().caption (id));

        l.transfer = session().transfer();
        return l;
    }

    static int slotOf (int id)
    {
        for (int slot = 1; slot <= numTransferSlots; ++slot)
            if (transferSourceControl (slot) == id)
                return slot;

        return 0;
    }
};

// A number that is not clean stands, from the load on, at one value: the same map,
// captions, saved file and transfer as a file holding that value plainly.
TEST_F (MappingRead, NumbersThatAreNotCleanSettleOnceForMapCaptionsSavedFileAndTransfer)
{
    struct Field { const char* mode; int id; const char* name; int recordByte; int fallback; };
    const Field fields[] = {
        { "usrdef-mcp", 65, "value", 2, 0 },     // the knob's controller
        { "usrdef-mcp", 65, "velo", 3, 127 },    // its encoder setting
        { "usrdef-mcp", 1, "chan", 1, 1 },       // a button's channel, in the status byte
        { "usrdef-hui", 1, "value1", 3, 0 },     // a HUI button's zone and port
        { "usrdef-hui", 1, "value2", 5, 0 },
    };

    struct Row { const char* text; int number; bool finding; };   // number -1: the field's default
    const Row rows[] = {
        { "200abc", 127, true }, { "128.0", 127, true }, { "200 300", 127, true }, { "-56x", 0, true },
        { "4294967496x", 127, true }, { "5abc", 5, true }, { "abc", -1, true }, { "", -1, true }, { "-", -1, true },
        { "+5", -1, true }, { " 12 ", 12, false }, { "300", 127, true }, { "-1", 0, true }, { "99999999999999999999", 127, true },
    };

    for (auto& f : fields)
    {
        for (auto& row : rows)
        {
            SCOPED_TRACE (juce::String (f.mode) + " " + f.name + "=\"" + row.text + "\"");
            const int low = juce::String (f.name) == "chan" ? 1 : 0, high = juce::String (f.name) == "chan" ? 16 : 127;
            const int settled = juce::jlimit (low, high, row.number < 0 ? f.fallback : row.number);

            auto odd = load ("odd.layra", fullMap (f.mode, [&] (juce::String& c, int id) { if (id == f.id) c = withAttribute (c, f.name, row.text); }));
            auto plain = load ("plain.layra", fullMap (f.mode, [&] (juce::String& c, int id) { if (id == f.id) c = withAttribute (c, f.name, juce::String (settled)); }));

            EXPECT_EQ (odd.everything(), plain.everything());

            // The number's finding; in User Define (HUI) also the one of a zone and port that
            // are no function of the control (the settled number read as the default pair),
            // which the plain file gets alike.
            const bool hui = juce::String (f.mode) == "usrdef-hui";

            if (! hui)
                EXPECT_TRUE (plain.findings.isEmpty()) << plain.findings.joinIntoString ("\n");

            EXPECT_EQ (odd.findings.size(), (row.finding ? 1 : 0) + plain.findings.size()) << odd.findings.joinIntoString ("\n");

            for (auto& finding : plain.findings)
                EXPECT_TRUE (finding.startsWith ("control " + juce::String (f.id) + ": value1 ") && odd.findings.contains (finding)) << finding;

            if (row.finding && ! odd.findings.isEmpty())
                EXPECT_TRUE (odd.findings[0].startsWith ("control " + juce::String (f.id) + ": " + f.name)) << odd.findings[0];

            // What the unit receives for the control: the settled number (a HUI pair as the
            // plain file's).
            const auto& record = odd.transfer.records[(size_t) (slotOf (f.id) - 1)];
            const int expected = hui ? (int) plain.transfer.records[(size_t) (slotOf (f.id) - 1)][(size_t) f.recordByte]
                                     : juce::String (f.name) == "chan" ? (0xB0 | (settled - 1)) : settled;
            EXPECT_EQ ((int) record[(size_t) f.recordByte], expected);

            for (auto& r : odd.transfer.records)
                for (size_t i = 2; i < r.size(); ++i)
                    EXPECT_LE ((int) r[i], 127);
        }
    }

    // The findings keep their words.
    auto odd = load ("words.layra", fullMap ("usrdef-mcp", [] (juce::String& c, int id)
    {
        if (id == 3) c = withAttribute (c, "value", "200abc");
        if (id == 4) c = withAttribute (c, "velo", "300");
    }));
    EXPECT_EQ (odd.findings, juce::StringArray ({ "control 3: value '200abc' is not a number, read as 127", "control 4: velo 300 outside 0..127" }))
        << odd.findings.joinIntoString ("\n");
}

// check and the load read a file the same way: what check reports is what the load
// made of the file, which loads like the file without what check found.
TEST_F (MappingRead, CheckReportsWhatTheLoadMakesOfTheFile)
{
    struct Case
    {
        const char* name;
        juce::String content, sameAs;
        juce::StringArray findings;
    };

    juce::StringArray allMissing;
    for (int id = 1; id <= 89; ++id)
        allMissing.add ("control " + juce::String (id) + ": missing, given the default of mode usrdef-mcp");

    auto caseOf = [] (juce::StringArray first, const juce::StringArray& rest) { first.addArray (rest); return first; };

    const Case cases[] = {
        { "upper-case elements",
          fullMap ("usrdef-mcp").replace ("<controls>", "<Controls>").replace ("</controls>", "</Controls>").replace ("<control ", "<Control "),
          "<map mode=\"usrdef-mcp\" name=\"x\" protocol=\"0\"/>",
          caseOf ({ "element <Controls>: not part of a map, ignored", "map: no \"controls\" element" }, allMissing) },
        { "upper-case control elements",
          fullMap ("usrdef-mcp", [] (juce::String& c, int id) { if (id == 7) c = c.replace ("<control ", "<Control "); }),
          fullMap ("usrdef-mcp", [] (juce::String& c, int id) { if (id == 7) c = {}; }),
          { "element <Control>: not a control", "control 7: missing, given the default of mode usrdef-mcp" } },
        { "base64 attribute",
          fullMap ("usrdef-hui", [] (juce::String& c, int id) { if (id == 1) c = c.replace ("/>", " base64:value1=\"MjAw\"/>"); }),
          fullMap ("usrdef-hui"),
          { "control 1: unknown attribute 'base64:value1', ignored" } },
        { "id with letters",
          fullMap ("usrdef-mcp", [] (juce::String& c, int id) { if (id == 2) c = withAttribute (c, "id", "2abc"); }),
          fullMap ("usrdef-mcp", [] (juce::String& c, int id) { if (id == 2) c = {}; }),
          { "control '2abc': id outside 1..89", "control 2: missing, given the default of mode usrdef-mcp" } },
        { "attributes and elements a map does not have",
          fullMap ("logic", [] (juce::String& c, int id) { if (id == 9) c = c.replace ("/>", " a=\"1\" b=\"2\" c=\"3\" d=\"4\"><x/></control>"); })
              .replace ("<controls>", "<controls extra=\"1\">").replace ("name=\"x\"", "name=\"x\" colour=\"red\"").replace ("</map>", "<notes/></map>"),
          fullMap ("logic"),
          { "map: unknown attribute 'colour', ignored", "element <notes>: not part of a map, ignored",
            "controls: unknown attribute 'extra', ignored", "control 9: unknown attributes 'a', 'b', 'c' and 1 more, ignored",
            "control 9: element <x> inside, ignored" } },
        { "a protocol that is no number is the mode's",
          fullMap ("pro-tools").replace ("protocol=\"1\"", "protocol=\"1x\""),
          fullMap ("pro-tools"),
          { "map: protocol '1x' does not match mode pro-tools, which sends HUI (1)" } },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto loaded = load ("case.layra", c.content);
        auto reference = load ("reference.layra", c.sameAs);

        EXPECT_EQ (loaded.findings, c.findings) << loaded.findings.joinIntoString ("\n");
        EXPECT_EQ (loaded.everything(), reference.everything());

        // layra-cli check prints the same findings.
        restartSession();
        auto file = tempFile ("checked.layra");
        file.replaceWithText (c.content);
        juce::MemoryOutputStream out, err;
        EXPECT_EQ (runLayraCli ({ "check", file.getFullPathName() }, out, err), 1);
        juce::StringArray lines;
        lines.addLines (out.toString().trim());
        EXPECT_EQ (lines, c.findings) << lines.joinIntoString ("\n");
    }

    // A document element in another case is no map, for check as for the load.
    restartSession();
    auto file = tempFile ("upper.layra");
    file.replaceWithText (fullMap ("logic").replace ("<map ", "<Map ").replace ("</map>", "</Map>"));
    juce::MemoryOutputStream out, err;
    EXPECT_EQ (runLayraCli ({ "check", file.getFullPathName() }, out, err), 2);
    EXPECT_TRUE (err.toString().contains ("the root element is <Map>, not <map>")) << err.toString();
    MapFile::LoadReport report;
    EXPECT_TRUE (MapTest::load (file, &report).failed());
    EXPECT_EQ (report.reason, "the root element is <Map>, not <map>");
    EXPECT_EQ (session().getMode(), modeMackie);
    EXPECT_EQ (session().getMaps(), MapSet());
}

// A map without one of its controls (left out, or its id changed past the last) loads with
// that control's default record of the map's mode, in its place (a direction of the jog
// wheel in an MCP mode: the record of its other direction, which the defaults hold alike):
// the editor, a saved file and the unit get the default map, layra-cli's check says what
// was put right and its export puts the default bytes on the wire. (Without it the knob's
// slot carried a note.)
TEST_F (MappingRead, AMissingControlGetsItsModesDefaultRecord)
{
    for (ControlMode m = 0; m < numControlModes; ++m)
    {
        const auto mode = modeKey (m);
        SCOPED_TRACE (mode.toStdString());
        restartSession();
        auto defaults = tempFile ("defaults.layra");
        juce::MemoryOutputStream out, err;
        ASSERT_EQ (runLayraCli ({ "defaults", mode, "-o", defaults.getFullPathName() }, out, err), 0) << err.toString();
        const auto text = defaults.loadFileAsString();

        for (const int id : { 1, 65, 74, 89 })
        {
            SCOPED_TRACE (id);
            const auto said = "control " + juce::String (id) + ": missing, given "
                              + (id == 74 && isMcpMode (m) ? juce::String ("the record of control 73 (the jog wheel's other direction)")
                                                           : "the default of mode " + mode);
            const auto element = "<control id=\"" + juce::String (id) + "\"";
            const auto from = text.indexOf (element);
            const auto to = text.indexOf (from, "/>") + 2;
            ASSERT_GT (from, 0);

            for (const bool leftOut : { true, false })
            {
                const auto content = leftOut ? text.substring (0, from) + text.substring (to)
                                             : text.replace (element, "<control id=\"999\"");
                auto missing = load ("missing.layra", content);
                auto reference = load ("reference.layra", text);

                EXPECT_EQ (missing.everything(), reference.everything());
                EXPECT_EQ (missing.saved, reference.saved);
                EXPECT_TRUE (missing.findings.contains (said))
                    << missing.findings.joinIntoString ("\n");

                // layra-cli reads it the same way.
                auto file = tempFile ("missing.layra");
                file.replaceWithText (content);
                auto wire = tempFile ("missing.syx"), referenceWire = tempFile ("reference.syx");
                juce::MemoryOutputStream o1, e1, o2, e2, o3, e3;
                EXPECT_EQ (runLayraCli ({ "export", file.getFullPathName(), "-o", wire.getFullPathName() }, o1, e1), 0) << e1.toString();
                EXPECT_EQ (runLayraCli ({ "export", defaults.getFullPathName(), "-o", referenceWire.getFullPathName() }, o2, e2), 0) << e2.toString();
                juce::MemoryBlock a, b;
                wire.loadFileAsData (a);
                referenceWire.loadFileAsData (b);
                EXPECT_TRUE (a.getSize() > 0 && a == b);
                EXPECT_EQ (runLayraCli ({ "check", file.getFullPathName() }, o3, e3), 1);
                EXPECT_TRUE (o3.toString().contains (said)) << o3.toString();
            }
        }
    }
}

// The heaviest files within the limits load, or are refused, with what is in them.
TEST_F (MappingRead, HeavyFilesLoadWithTheirFindings)
{
    for (auto& shape : heavyMapFiles())
    {
        SCOPED_TRACE (shape.name);
        restartSession();
        auto file = tempFile (shape.name);
        file.replaceWithText (shape.content, false, false, nullptr);
        MapFile::LoadReport report;
        ASSERT_TRUE (MapTest::load (file, &report).wasOk()) << report.reason;
        EXPECT_EQ (session().getMode(), modeUsrdefMcp);

        if (shape.name == "attributes.layra")
            EXPECT_TRUE (report.findings.joinIntoString ("\n").contains ("control 1: unknown attributes 'a")) << report.findings[0];

        if (shape.name == "controls.layra")
        {
            // Of a control given many times the first counts (all of them were kept before),
            // and the repetition is said.
            EXPECT_EQ (control (65).value, 127);
            EXPECT_EQ (control (65).velo, 9);
            const auto text = shape.content.toStdString();
            int elements = 0;
            for (auto at = text.find ("<control "); at != std::string::npos; at = text.find ("<control ", at + 1))
                ++elements;

            ASSERT_GT (elements, 89);
            const int timesOfFirst = elements / 89 + (elements % 89 > 0 ? 1 : 0);
            EXPECT_TRUE (report.findings.contains ("control 1: appears " + juce::String (timesOfFirst) + " times"))
                << report.findings.joinIntoString ("\n").substring (0, 2000);
        }

        if (shape.name == "long-value.layra")
            EXPECT_EQ (control (1).value, 127);
    }
}
