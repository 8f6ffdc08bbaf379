#include "editor/EditorTestFixture.h"
#include "MappingFileFixtures.h"

#include "CliRun.h"
#include "editor/DesktopOpen.h"
#include "editor/SheetPicture.h"
#include "wire/MapSheet.h"

#include "TestEnv.h"

#include <map>

namespace
{
    // The real program, in a process of its own.
    int runTool (const juce::StringArray& args, juce::String* output = nullptr)
    {
        juce::StringArray command { LAYRA_CLI_PATH };
        command.addArray (args);
        juce::ChildProcess process;

        if (! process.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
            return -1;

        const auto text = process.readAllProcessOutput();
        process.waitForProcessToFinish (60000);

        if (output != nullptr)
            *output = text;

        return (int) process.getExitCode();
    }

    // Every control row of a sheet by the control it stands for.
    std::map<int, MapSheet::Row> rowsById (const std::vector<MapSheet::Section>& sections)
    {
        std::map<int, MapSheet::Row> rows;

        for (auto& s : sections)
            for (auto& r : s.rows)
                rows[r.id] = r;

        return rows;
    }

    // A map of each user-defined mode with edits of every kind, as a file holds it.
    void writeEditedMap (const juce::File& file, ControlMode mode)
    {
        if (mode == modeUsrdefMcp)
        {
            auto controls = defaultMcpFileControls();
            controls[0] = { 1, "cc", 3, 7, 100 };       // strip 1 record: a controller
            controls[17] = { 18, "pitch", 5, 0, 0 };    // strip 2 mute: pitch bend
            controls[64] = { 65, "cc", 2, 30, 127 };    // knob 1: another controller
            controls[72] = { 73, "cc", 1, 60, 127 };    // jog wheel: numerical rotation
            controls[85] = { 86, "note", 1, 50, 127 };  // page 1, left
            controls[88] = { 89, "cc", 4, 90, 127 };    // page 2, right
            controls[41] = { 42, "null", 1, 105, 127 }; // fader 2's touch key: nothing
            writeMapFile (file, "usrdef-mcp", controls);
            return;
        }

        auto controls = defaultHuiFileControls();

        controls[16] = { 17, "cc", 1, 44, 127, 3, 67 };  // strip 1 mute: zone 3 port 3, the SOLO4 pair
        controls[48] = { 49, "cc", 1, 0, 127, 14, 65 };  // lock key
        controls[56] = { 57, "cc", 1, 0, 127, 24, 67 };  // a bank key: zone 24 port 3
        controls[65] = { 66, "cc", 1, 0, 127, 64, 5 };   // knob 2 turns as V-pot 6
        controls[78] = { 79, "cc", 1, 12, 127, 64, 3 };  // fader 3 as PAN.4
        controls[85] = { 86, "cc", 1, 0, 127, 0, 71 };   // page 1 left: REC1
        controls[88] = { 89, "cc", 1, 0, 127, 13, 66 };  // page 2 right
        writeMapFile (file, "usrdef-hui", controls);
    }
}

class Sheet : public EditorTest
{
protected:
    // The file of a mode's map: the defaults of the fixed modes, an edited map of the
    // user-defined ones.
    juce::File mapFile (ControlMode mode)
    {
        auto file = tempFile (modeKey (mode) + ".layra");

        if (isUserMode (mode))
            writeEditedMap (file, mode);
        else
            EXPECT_EQ (runTool ({ "defaults", modeKey (mode), "-o", file.getFullPathName() }), 0);

        return file;
    }

    // The captions the panel shows now: of every visible control, its caption label's
    // text or its own text.
    std::map<int, juce::String> shownCaptions() const
    {
        std::map<int, juce::String> shown;

        for (auto* section : { static_cast<juce::Component*> (&panel->mixerSection), static_cast<juce::Component*> (&panel->controlSection) })
        {
            if (! section->isVisible())
                continue;

            for (auto* child : section->getChildren())
            {
                auto* b = dynamic_cast<MappableButton*> (child);

                if (b == nullptr || ! b->isVisible())
                    continue;

                int id = b->getId();
                if (b == panel->controlSection.jogLeft || b == panel->controlSection.jogRight)
                    id = jogControlId (session().getJogPage(), b == panel->controlSection.jogLeft ? 0 : 1);

                shown[id] = b->getCaptionLabel() != nullptr ? b->getCaptionLabel()->getText() : b->getButtonText();
            }
        }

        return shown;
    }
};

TEST_F (Sheet, TableAndPictureShowWhatTheEditorShowsInEveryModeViewAndPage)
{
    struct State { bool extender; int page; };
    const State states[] = { { false, 0 }, { false, 1 }, { false, 2 }, { true, 0 } };

    for (int mode = 0; mode < numControlModes; ++mode)
    {
        const auto file = mapFile (mode);

        for (auto state : states)
        {
            SCOPED_TRACE (modeKey (mode).toStdString() + (state.extender ? " x+" : " m+") + " page " + std::to_string (state.page));
            restartEditor();

            // The user loads the file, picks the view and the page, and has some control selected.
            dialogs->fileToOpen = file;
            click (panel->loadButton);
            ASSERT_EQ (session().getMode(), mode);
            press (state.extender ? 'X' : 'M');
            if (state.page > 0)
            {
                click (74 + state.page);
                // A click made by the program leaves the key drawn pressed until the pointer
                // moves; the user's pointer has moved on by the time they print.
                button (74 + state.page)->setState (juce::Button::buttonNormal);
            }
            ASSERT_EQ (session().getJogPage(), state.page);

            // The table: every caption the panel shows, at the control's row, and in the page.
            const auto sections = MapSheet::sections (map(), state.extender);
            auto rows = rowsById (sections);
            const auto shown = shownCaptions();
            EXPECT_EQ (shown.size(), state.extender ? 64u : 85u);
            EXPECT_EQ (rows.size(), state.extender ? 64u : 89u);

            MapSheet::Page page;
            page.mapName = "Test";
            page.mode = mode;
            page.extender = state.extender;
            const auto html = MapSheet::toHtml (page, sections);

            for (auto& [id, caption] : shown)
            {
                ASSERT_EQ (rows.count (id), 1u) << "no row for control " << id;
                EXPECT_EQ (rows[id].caption, caption) << "control " << id << " " << rows[id].place;
                EXPECT_TRUE (rows[id].message.isNotEmpty()) << id;
                EXPECT_TRUE (html.contains ("<td class=\"caption\">" + MapSheet::escapeHtml (caption) + "</td>")) << caption;
            }

            // The picture: the program draws it as the panel draws itself, pixel for pixel,
            // and the user's selection is still there afterwards.
            auto png = tempFile ("sheet.png");
            juce::StringArray args { "sheet", file.getFullPathName(), "--scale", "1", "-o", png.getFullPathName() };
            args.addArray (juce::StringArray { "--view", state.extender ? "x+" : "m+", "--page", juce::String (state.page) });
            juce::String said;
            ASSERT_EQ (runTool (args, &said), 0) << said;

            const auto drawn = juce::ImageFileFormat::loadFrom (png);
            const auto own = panel->draw_unit_picture (1.0f);
            ASSERT_TRUE (drawn.isValid());
            ASSERT_EQ (drawn.getBounds(), own.getBounds());
            EXPECT_EQ (own.getBounds(), SheetPicture::unitArea (state.extender));

            int differing = 0;
            for (int y = 0; y < own.getHeight(); ++y)
                for (int x = 0; x < own.getWidth(); ++x)
                    differing += drawn.getPixelAt (x, y).getARGB() != own.getPixelAt (x, y).getARGB() ? 1 : 0;
            EXPECT_EQ (differing, 0);


            // Every caption the panel shows lies inside the picture.
            for (auto* section : { static_cast<juce::Component*> (&panel->mixerSection), static_cast<juce::Component*> (&panel->controlSection) })
                for (auto* child : section->getChildren())
                    if (auto* b = dynamic_cast<MappableButton*> (child); b != nullptr && section->isVisible())
                    {
                        auto* shownOn = b->getCaptionLabel() != nullptr ? static_cast<juce::Component*> (b->getCaptionLabel()) : b;
                        EXPECT_TRUE (own.getBounds().contains (panel->getLocalArea (section, shownOn->getBounds()))) << b->getId();
                    }
        }
    }
}

TEST_F (Sheet, PictureIsDrawnAtTheScaleAsked)
{
    const auto file = mapFile (modeMackie);
    auto png = tempFile ("big.png");
    juce::String said;
    ASSERT_EQ (runTool ({ "sheet", file.getFullPathName(), "-o", png.getFullPathName() }, &said), 0) << said;

    const auto drawn = juce::ImageFileFormat::loadFrom (png);
    EXPECT_EQ (drawn.getWidth(), 3000);
    EXPECT_EQ (drawn.getHeight(), 3 * SheetPicture::unitArea (false).getHeight());

    ASSERT_EQ (runTool ({ "sheet", file.getFullPathName(), "--view", "x+", "--scale", "2", "-o", png.getFullPathName() }, &said), 0) << said;
    EXPECT_EQ (juce::ImageFileFormat::loadFrom (png).getWidth(), 2 * 786);
}

TEST_F (Sheet, PageIsSelfContainedAndPrintsTheMapsTextAsText)
{
    // A map whose name holds markup, in a file whose name does too; the logic captions
    // carry < and > of their own ("<<8", "8>>").
    auto file = tempFile ("Tom & Jerry's.layra");
    ASSERT_EQ (runHere ({ "defaults", "logic", "-o", file.getFullPathName() }).status, 0);
    file.replaceWithText (file.loadFileAsString().replace ("name=\"Logic Pro\"",
                                                           "name=\"&lt;script&gt;alert('x')&lt;/script&gt; &amp; &quot;Mix&quot; &#233;\""));

    auto r = runHere ({ "sheet", file.getFullPathName() });
    ASSERT_EQ (r.status, 0) << r.err;
    const auto& html = r.out;

    EXPECT_TRUE (html.startsWith ("<!DOCTYPE html>"));
    EXPECT_TRUE (html.contains ("<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; img-src data:; "
                                "style-src 'unsafe-inline'; base-uri 'none'; form-action 'none'\">"));
    EXPECT_TRUE (html.contains (juce::String (juce::CharPointer_UTF8 ("<h1>&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt; &amp; &quot;Mix&quot; \xc3\xa9</h1>"))))
        << html.substring (0, 3000);
    EXPECT_TRUE (html.contains ("<dd>Tom &amp; Jerry&#39;s.layra</dd>"));
    EXPECT_TRUE (html.contains ("<td class=\"caption\">&lt;&lt;8</td>"));
    EXPECT_TRUE (html.contains ("<td class=\"caption\">8&gt;&gt;</td>"));
    EXPECT_TRUE (html.contains ("<dd>Logic Pro (logic)</dd>"));
    EXPECT_TRUE (html.contains ("<dd>MCP</dd>"));
    EXPECT_TRUE (html.contains ("<img alt=") && html.contains ("src=\"data:image/png;base64,iVBORw0KGgo"));

    // Nothing runs, nothing is fetched: the only tags are the page's own.
    for (auto* banned : { "<script", "<link", "<iframe", "<object", "<embed", "http://", "https://", "url(", "@import", "onerror", "onload" })
        EXPECT_FALSE (html.containsIgnoreCase (banned)) << banned;

    juce::StringArray tags;
    for (int i = html.indexOfChar ('<'); i >= 0; i = html.indexOfChar (i + 1, '<'))
        tags.addIfNotAlreadyThere (html.substring (i + 1, i + 20).initialSectionContainingOnly ("!/abcdefghijklmnopqrstuvwxyzDOCTYPE0123456789").trimCharactersAtStart ("/"));
    tags.sort (false);
    EXPECT_EQ (tags.joinIntoString (" "), "!DOCTYPE body dd div dl dt figure h1 h2 head header html img meta section style table td th title tr");

    // Print styles: landscape, the table on a page of its own.
    EXPECT_TRUE (html.contains ("@page { size: landscape;"));
    EXPECT_TRUE (html.contains ("break-before: page"));
}

// The page takes time in line with the map's text: a file name of a megabyte is escaped
// and written in a moment, not in the square of its length; a name of that length takes
// at most a line or two of the page.
TEST_F (Sheet, AHugeNameTakesTimeInLineWithItsLength)
{
    MapSheet::Page page;
    page.mode = modeUsrdefMcp;
    page.mapName = juce::String::repeatedString ("W<&", 350000);
    page.fileName = page.mapName;

    const auto started = juce::Time::getMillisecondCounterHiRes();
    const auto html = MapSheet::toHtml (page, MapSheet::sections (defaultMap (modeUsrdefMcp), false));
    const auto took = juce::Time::getMillisecondCounterHiRes() - started;

    EXPECT_TRUE (html.contains ("<h1>" + juce::String::repeatedString ("W&lt;&amp;", 53) + "W" + juce::String (juce::CharPointer_UTF8 ("\xe2\x80\xa6")) + "</h1>"));
    EXPECT_TRUE (html.contains ("<dd>W&lt;&amp;W&lt;&amp;"));
    EXPECT_GT (html.length(), 3 * 350000 * 3);
    EXPECT_LT (took, 3000.0); // about 25 s when every character was appended to a string
}

TEST_F (Sheet, RowsNamePlacesAndMessagesInWords)
{
    auto mcp = tempFile ("mcp.layra");
    writeEditedMap (mcp, modeUsrdefMcp);
    ASSERT_TRUE (load (mcp).wasOk());
    auto rows = rowsById (MapSheet::sections (map(), false));

    struct Expect { int id; const char* place; const char* caption; const char* message; };
    const Expect mcpRows[] = {
        { 1,  "Strip 1 record", "CC7", "CC 7, channel 3, value 127" },
        // A button whose number is 0 goes to the unit as note 0, whatever its type, and its
        // caption says so.
        { 18, "Strip 2 mute", " C(-1)", "Note 0 (C(-1)), channel 1, velocity 127" },
        { 65, "Strip 1 knob", "CC30", "CC 30, channel 2, Numerical rotation" },
        { 66, "Strip 2 knob", "CC17", "CC 17, channel 1, Incremental rotation" },
        { 42, "Strip 2 fader touch", "", "No message" },
        { 85, "Master fader", "PB.9", "Pitch bend, channel 9" },
        { 25, "Strip 1 select", " C(1)", "Note 24 (C(1)), channel 1, velocity 127" },
        { 73, "Jog wheel left", "CC60", "CC 60, channel 1, Numerical rotation" },
        { 86, "Jog wheel left, page 1", " D(3)", "Note 50 (D(3)), channel 1, velocity 127" },
        { 89, "Jog wheel right, page 2", "CC90", "CC 90, channel 4, value 127" },
        // The page key left at its default number sends its default slot's note, and is
        // captioned with it.
        { 76, "Jog page 2 key", " E(7)", "Note 100 (E(7)), channel 1, velocity 127" },
    };

    for (auto& e : mcpRows)
    {
        SCOPED_TRACE (e.id);
        EXPECT_EQ (rows[e.id].place, e.place);
        EXPECT_EQ (rows[e.id].caption.trim(), juce::String (e.caption).trim());
        EXPECT_EQ (rows[e.id].message, e.message);
    }

    auto hui = tempFile ("hui.layra");
    writeEditedMap (hui, modeUsrdefHui);
    ASSERT_TRUE (load (hui).wasOk());
    rows = rowsById (MapSheet::sections (map(), false));

    const Expect huiRows[] = {
        { 17, "Strip 1 mute", "SOLO4", "HUI zone 3, port 3" },
        { 9,  "Strip 1 solo", "SOLO1", "HUI zone 0, port 3" },
        { 66, "Strip 2 knob", "PAN.6", "HUI V-pot 6, CC 69" },
        { 79, "Strip 3 fader", "PAN.4", "HUI V-pot 4, CC 67" },
        { 77, "Strip 1 fader", "VOL.1", "HUI fader 1, CC 0 and 32" },
        { 73, "Jog wheel left", "Tape Back", "HUI jog wheel, zone 13, back" },
        { 74, "Jog wheel right", "Tape Fwd", "HUI jog wheel, zone 13, forward" },
        // A page's direction as the file gives it reaches the unit (its slot, 69, sends it).
        { 86, "Jog wheel left, page 1", "REC1", "HUI zone 0, port 7" },
        { 87, "Jog wheel right, page 1", "Left", "HUI zone 13, port 3" },
    };

    for (auto& e : huiRows)
    {
        SCOPED_TRACE (e.id);
        EXPECT_EQ (rows[e.id].place, e.place);
        EXPECT_EQ (rows[e.id].caption, e.caption);
        EXPECT_EQ (rows[e.id].message, e.message);
    }

    // The extender's sheet has the strips only.
    const auto strips = MapSheet::sections (map(), true);
    ASSERT_EQ (strips.size(), 8u);
    EXPECT_EQ (strips[7].title, "Strip 8");
    EXPECT_EQ (strips[7].rows.size(), 8u);
    EXPECT_EQ (session().getJogPage(), 0);
}

TEST_F (Sheet, CommandSaysWhatIsWrongWithItsArguments)
{
    const auto file = mapFile (modeMackie);
    const auto path = file.getFullPathName();
    auto folder = tempFile ("folder.layra");
    folder.createDirectory();

    struct Row { juce::StringArray args; int status; const char* error; };
    const Row rows[] = {
        { { "sheet" }, 2, "sheet takes one FILE.layra" },
        { { "sheet", path, "--view", "y+" }, 2, "--view is m+ or x+" },
        { { "sheet", path, "--page", "3" }, 2, "--page is 0, 1 or 2" },
        { { "sheet", path, "--view", "x+", "--page", "1" }, 2, "--page needs the m+ view" },
        { { "sheet", path, "-o", "out.pdf" }, 2, "-o names an .html or a .png file" },
        { { "sheet", path, "--scale", "0", "-o", "x.png" }, 2, "--scale is a number from 0.25 to 8" },
        { { "sheet", path, "--scale", "-2" }, 2, "--scale is a number from 0.25 to 8" },
        { { "sheet", path, "--scale", "100" }, 2, "--scale is a number from 0.25 to 8" },
        { { "sheet", folder.getFullPathName() }, 2, "is a directory" },
        { { "sheet", path, "-o", folder.getChildFile ("no/such/x.html").getFullPathName() }, 1, "could not write" },
    };

    for (auto& row : rows)
    {
        SCOPED_TRACE (row.args.joinIntoString (" ").toStdString());
        auto r = runHere (row.args);
        EXPECT_EQ (r.status, row.status);
        EXPECT_TRUE (r.err.contains (row.error)) << r.err;
        EXPECT_EQ (r.out, "");
    }

    auto help = runHere ({ "--help" });
    EXPECT_TRUE (help.out.contains ("  sheet FILE.layra [--view m+|x+] [--page 0|1|2] [--scale N] [-o OUT.html|OUT.png|-]"));
    EXPECT_TRUE (help.out.contains ("  diff A.layra B.layra [--brief]"));
    EXPECT_TRUE (runHere ({ "sheet", "--help" }).out.startsWith ("usage: layra-cli sheet FILE.layra"));
    EXPECT_TRUE (runHere ({ "diff", "--help" }).out.startsWith ("usage: layra-cli diff A.layra B.layra [--brief]"));
}

//==============================================================================
class PrintSheet : public EditorTest
{
protected:
    // The pixels of two pictures of one size whose colours differ by more than `tolerance`
    // in a channel.
    static int differingPixels (const juce::Image& a, const juce::Image& b, int tolerance = 0)
    {
        if (a.getBounds() != b.getBounds())
            return -1;

        int differing = 0;
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
            {
                const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
                const auto off = [] (juce::uint8 u, juce::uint8 v) { return std::abs ((int) u - (int) v); };
                differing += juce::jmax (off (p.getRed(), q.getRed()), off (p.getGreen(), q.getGreen()),
                                         off (p.getBlue(), q.getBlue()), off (p.getAlpha(), q.getAlpha())) > tolerance ? 1 : 0;
            }

        return differing;
    }

    std::vector<juce::File> opened;
    juce::Result openResult = juce::Result::ok();

    void SetUp() override
    {
        EditorTest::SetUp();
        DesktopOpen::setOpener ([this] (const juce::File& f) { opened.push_back (f); return openResult; });
    }

    void TearDown() override
    {
        DesktopOpen::setOpener (nullptr);
        EditorTest::TearDown();
    }

    void pressCtrlP()
    {
        EXPECT_TRUE (panel->keyPressed (juce::KeyPress ('P', juce::ModifierKeys::commandModifier, 0)));
    }
};

TEST_F (PrintSheet, CtrlPSavesWhatThePanelShowsAndOpensIt)
{
    enterMode (modeUsrdefHui);
    click (75);
    click (20);

    // A click made by the program leaves the key drawn pressed until the pointer moves; the
    // user's pointer has moved on by the time they print.
    button (75)->setState (juce::Button::buttonNormal);
    button (20)->setState (juce::Button::buttonNormal);

    auto folder = tempFile ("sheets");
    folder.createDirectory();
    dialogs->fileToSave = folder.getChildFile ("mine.png");
    pressCtrlP();

    ASSERT_EQ (dialogs->shown.size(), 1u);
    EXPECT_EQ (dialogs->shown[0].kind, "save");
    EXPECT_EQ (dialogs->shown[0].title, "Print Sheet...");
    EXPECT_EQ (dialogs->lastPatterns, "*.html;*.png");
    EXPECT_EQ (dialogs->lastInitialFile.getFileName(), "User-Define-usrdef-hui-mplus-sheet.html");

    ASSERT_EQ (opened.size(), 1u);
    EXPECT_EQ (opened[0], folder.getChildFile ("mine.png"));
    const auto drawn = juce::ImageFileFormat::loadFrom (opened[0]);
    EXPECT_EQ (drawn.getWidth(), 3000);

    // One painter: the picture is the session's map in the view and on the page the panel
    // shows, as layra-cli sheet draws it, pixel for pixel.
    const auto sheet = SheetPicture::draw (map(), session().isExtenderView(), session().getJogPage(), 3.0f);
    ASSERT_EQ (drawn.getBounds(), sheet.getBounds());
    EXPECT_EQ (differingPixels (drawn, sheet), 0);

    // It shows what the panel shows: at the scales the panel is drawn at on a screen (1 and
    // 2) the same painter draws the panel's own pixels exactly. (At three times, a scale no
    // screen uses, the panel's kept picture would show the seams of its bands; the sheet's
    // artwork is drawn whole.)
    for (const float scale : { 1.0f, 2.0f })
    {
        SCOPED_TRACE (scale);
        EXPECT_EQ (differingPixels (panel->draw_unit_picture (scale),
                                    SheetPicture::draw (map(), session().isExtenderView(), session().getJogPage(), scale)), 0);
    }

    // The selection and the page stay as they were.
    EXPECT_EQ (panel->find_selected_control(), button (20));
    EXPECT_EQ (session().getJogPage(), 1);

    // HTML, and a name without an ending gets .html; the chooser starts in the last folder.
    dialogs->fileToSave = folder.getChildFile ("plain");
    pressCtrlP();
    EXPECT_EQ (dialogs->lastInitialFile.getParentDirectory(), folder);
    ASSERT_EQ (opened.size(), 2u);
    EXPECT_EQ (opened[1], folder.getChildFile ("plain.html"));
    const auto html = opened[1].loadFileAsString();
    EXPECT_TRUE (html.contains ("<dd>User Define (usrdef-hui)</dd>"));
    EXPECT_TRUE (html.contains ("<dd>Zantor M+, jog page 1</dd>"));
    EXPECT_TRUE (html.contains ("<td>Strip 4 mute</td>"));
    EXPECT_EQ (dialogs->shown.size(), 2u); // no box: nothing failed

    // Cancelled: nothing written, nothing opened.
    dialogs->fileToSave = juce::File();
    pressCtrlP();
    EXPECT_EQ (opened.size(), 2u);
}

TEST_F (PrintSheet, FailuresSayWhy)
{
    dialogs->fileToSave = tempFile ("missing folder").getChildFile ("x.html");
    pressCtrlP();
    ASSERT_NE (dialogs->last(), nullptr);
    EXPECT_EQ (dialogs->last()->title, "Print Sheet");
    EXPECT_EQ (dialogs->last()->icon, juce::MessageBoxIconType::WarningIcon);
    EXPECT_TRUE (dialogs->last()->message.startsWith ("The sheet could not be saved as " + dialogs->fileToSave.getFullPathName() + ": "))
        << dialogs->last()->message;
    EXPECT_TRUE (opened.empty());

    openResult = juce::Result::fail ("There is no program to open it: xdg-open was not found.");
    dialogs->fileToSave = tempFile ("y.html");
    pressCtrlP();
    EXPECT_TRUE (dialogs->fileToSave.existsAsFile());
    EXPECT_EQ (dialogs->last()->message, "The sheet is saved as " + dialogs->fileToSave.getFullPathName()
                                             + ", but it could not be opened. There is no program to open it: xdg-open was not found.");
}

#if ! JUCE_WINDOWS
TEST_F (PrintSheet, DesktopOpenerSaysWhyItCannotOpen)
{
    auto bin = tempFile ("bin");
    bin.createDirectory();
    auto sheet = tempFile ("s.html");
    sheet.replaceWithText ("<p>x</p>");
    const auto path = juce::SystemStats::getEnvironmentVariable ("PATH", {});

    struct Row { const char* script; bool ok; const char* says; };
    const Row rows[] = {
        { nullptr, false, "There is no program to open it: xdg-open was not found." },
        { "#!/bin/sh\necho \"xdg-open: no method available for opening '$1'\" >&2\nexit 3\n", false,
          "xdg-open could not open it (exit status 3): xdg-open: no method available for opening '" },
        { "#!/bin/sh\n[ -f \"$1\" ] || exit 9\nexit 0\n", true, "" },
    };

    for (auto& row : rows)
    {
        SCOPED_TRACE (row.says);
        auto opener = bin.getChildFile ("xdg-open");
        opener.deleteFile();

        if (row.script != nullptr)
        {
            opener.replaceWithText (row.script, false, false, "\n");
            opener.setExecutePermission (true);
        }

        setTestEnv ("PATH", bin.getFullPathName() + ":/nonexistent");
        const auto r = DesktopOpen::openWithDesktop (sheet);
        setTestEnv ("PATH", path);

        EXPECT_EQ (r.wasOk(), row.ok) << r.getErrorMessage();
        EXPECT_TRUE (r.getErrorMessage().startsWith (row.says)) << r.getErrorMessage();
    }
}
#endif
