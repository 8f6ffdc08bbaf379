// The work kept across runs: what a user edited, the mode, the view, the jog page and the
// files come back at the next start exactly as they were (the maps byte for byte as "Save
// File" writes them, the unit getting the same bytes); a kept state that cannot be read is
// moved aside and the editor starts from the defaults; a folder that cannot be written
// leaves the kept state as it was and says so once. The title and the "Send Data" mark
// follow edit, save, undo and send.

#include "EditorTestFixture.h"
#include "TestEnv.h"
#include "VirtualUnitPorts.h"

#include "wire/MappingTransfer.h"
#include "editor/DesktopOpen.h"
#include "document/KeptState.h"
#include "document/SettingsFile.h"
#include "document/SettingsLocation.h"
#include "session/StateKeeper.h"

#if ! JUCE_WINDOWS
 #include <csignal>
 #include <sys/resource.h>
 #include <sys/wait.h>
 #include <unistd.h>
#endif

namespace
{
    const juce::String appTitle = "Zantor M+/X+ Layra V2.11";
    const juce::String bullet ("*");
    const juce::String dash (" - ");
}

class KeptWork : public EditorTest
{
protected:
    std::unique_ptr<ScopedVirtualUnit> virtualUnit;
    std::unique_ptr<StateKeeper> keeper;
    juce::File stateFolder;

    void SetUp() override
    {
        MapTest::SetUp();
        stateFolder = tempFile ("state");
        KeptState::setFolder (stateFolder);
        virtualUnit = std::make_unique<ScopedVirtualUnit>();
        start (false);
    }

    void TearDown() override
    {
        panel.reset();
        keeper.reset();
        virtualUnit.reset();
        KeptState::setFolder (TestEnvironment::getSettingsFolder().getChildFile ("kept-state"));
        MapTest::TearDown();
    }

    // The order of a start of the program: a new session, the keeper with the kept state,
    // then the window's panel, which shows the keeper's notes (one from before it was
    // there too).
    void start (bool restore)
    {
        keeper = std::make_unique<StateKeeper> (session());

        if (restore)
            keeper->restore();

        session().setPort (virtualUnit->unit->getPortName());
        panel = std::make_unique<ContentComponent> (session());
        panel->setVisible (true);

        keeper->onNote = [safe = juce::Component::SafePointer<ContentComponent> (panel.get())] (const juce::String& text)
        {
            if (safe != nullptr)
                safe->show_state_note (text);
        };

        if (const auto note = keeper->takePendingNote(); note.isNotEmpty())
            panel->show_state_note (note);

        panel->update_marks();
    }

    // Quit (the state written on the way out) and start again.
    void restart (bool restore = true)
    {
        keeper->writeIfChanged();
        panel.reset();
        keeper.reset();
        restartSession();
        start (restore);
    }

    juce::MemoryBlock savedFile (const juce::String& name)
    {
        auto file = tempFile (name);
        dialogs->fileToSave = file;
        click (panel->saveButton);
        juce::MemoryBlock data;
        file.loadFileAsData (data);
        return data;
    }

    // What "Send Data" puts on the wire for the map and view shown.
    juce::MemoryBlock wire()
    {
        return MappingTransfer::build (map(), session().getView().deviceModel()).toBytes();
    }

    void edit (int id, MapComboBox& field, int index)
    {
        click (id);
        ASSERT_TRUE (field.isEnabled());
        ASSERT_NE (field.getSelectedItemIndex(), index);
        choose (field, index);
    }

    void undo() { panel->keyPressed (juce::KeyPress ('z', juce::ModifierKeys::commandModifier, 0)); }
    void redo() { panel->keyPressed (juce::KeyPress ('y', juce::ModifierKeys::commandModifier, 0)); }

    juce::String title()
    {
        panel->update_marks();
        return panel->get_title();
    }

    bool sendMarked()
    {
        panel->update_marks();
        return panel->is_send_marked();
    }

    std::array<juce::uint64, numControlModes> mapHashes()
    {
        std::array<juce::uint64, numControlModes> h {};
        for (int m = 0; m < numControlModes; ++m)
            h[(size_t) m] = KeptState::hashOf (session().getMaps()[m]);
        return h;
    }

    // A kept text with the map's file named as @MAP@, the lines of its <mode-file> elements
    // joined (where a line breaks depends on the length of the file's name).
    static juce::MemoryBlock withFileNamed (const juce::String& text, const juce::File& map)
    {
        auto t = text.replace ("\"" + map.getFullPathName() + "\"", "\"@MAP@\"");
        juce::String out;

        for (int i = 0;;)
        {
            const int from = t.indexOf (i, "<mode-file ");
            if (from < 0)
            {
                out << t.substring (i);
                break;
            }

            const int to = t.indexOf (from, "/>") + 2;
            juce::StringArray words;
            words.addTokens (t.substring (from, to), " \r\n", "\"");
            words.removeEmptyStrings();
            out << t.substring (i, from) << words.joinIntoString (" ");
            i = to;
        }

        return { out.toRawUTF8(), out.getNumBytesAsUTF8() };
    }

    juce::Array<juce::File> asideFiles() const
    {
        return stateFolder.findChildFiles (juce::File::findFiles, false, "state.xml.bad-*");
    }
};

//==============================================================================
TEST_F (KeptWork, EveryModeComesBackAsSavedAndAsTheUnitGetsIt)
{
    // An edit in each mode: through the fields in the user-defined modes, through a
    // loaded file in the fixed ones.
    std::array<juce::MemoryBlock, numControlModes> files, wires;

    for (ControlMode m = 0; m < numControlModes; ++m)
    {
        SCOPED_TRACE (modeKey (m).toStdString());
        enterMode (m);

        if (m == modeUsrdefMcp)
        {
            edit (66, panel->messageField, 20);
            edit (66, panel->rotationField, 1);
            edit (3, panel->channelField, 5);
            edit (80, panel->typeField, 1);
        }
        else if (m == modeUsrdefHui)
        {
            edit (3, panel->messageField, 45);
            edit (66, panel->messageField, 6);
            edit (79, panel->messageField, 5);
        }
        else
        {
            const auto defaults = tempFile (modeKey (m) + "-default.layra");
            dialogs->fileToSave = defaults;
            click (panel->saveButton);
            const auto file = tempFile (modeKey (m) + ".layra");
            file.replaceWithText (defaults.loadFileAsString().replace ("chan=\"1\"", "chan=\"3\"").replace ("value1=\"", "value1=\"1"));
            dialogs->fileToOpen = file;
            click (panel->loadButton);
        }

        files[(size_t) m] = savedFile (modeKey (m) + "-edited.layra");
        wires[(size_t) m] = wire();
    }

    // The last mode, the extender view and the second jog page are what the user left.
    enterMode (modeUsrdefMcp);
    click (76);
    ASSERT_EQ (session().getJogPage(), 2);
    press ('X');
    ASSERT_TRUE (session().isExtenderView());
    const auto extenderPage2 = wire();

    restart();

    EXPECT_EQ (session().getMode(), modeUsrdefMcp);
    EXPECT_TRUE (session().isExtenderView());
    EXPECT_EQ (session().getJogPage(), 2);
    EXPECT_EQ (panel->getWidth(), 786);
    EXPECT_FALSE (panel->controlSection.isVisible());
    EXPECT_EQ (panel->modeSelector.getSelectedItemIndex(), 3);
    EXPECT_EQ (panel->protocolSelector.getSelectedItemIndex(), 0);
    EXPECT_TRUE (wire() == extenderPage2);

    // The page shown changes nothing the unit gets: the maps are compared on page 2.
    press ('M');
    ASSERT_EQ (session().getJogPage(), 2);
    EXPECT_TRUE (panel->controlSection.layerKey2->getToggleState());

    for (ControlMode m = 0; m < numControlModes; ++m)
    {
        SCOPED_TRACE (modeKey (m).toStdString());
        enterMode (m);
        EXPECT_TRUE (savedFile (modeKey (m) + "-restored.layra") == files[(size_t) m]);
        EXPECT_TRUE (bytesOf (wire()) == bytesOf (wires[(size_t) m])) << firstDifference (bytesOf (wire()), bytesOf (wires[(size_t) m]));
    }

    // Restored work is no step of the history: there is nothing to undo yet.
    for (ControlMode m = 0; m < numControlModes; ++m)
        EXPECT_FALSE (panel->getEditHistory().canUndo (m));
}

// The kept file and the shared settings file, byte for byte as the program has always
// written them: a map opened from a file, its first knob given the next message, the
// extender view, quit. (The golden files were written by the editor before its maps became
// a value of the session; the kept file names the map's file where it says @MAP@.)
TEST_F (KeptWork, TheKeptFileAndTheSettingsFileAreWrittenByteForByteAsBefore)
{
    const auto data = juce::File (LAYRA_TEST_DATA_DIR).getChildFile ("kept");

    for (const auto mode : { modeUsrdefMcp, modeUsrdefHui })
    {
        SCOPED_TRACE (modeKey (mode).toStdString());
        restart (false);
        stateFolder.deleteRecursively();

        auto map = tempFile (modeKey (mode) + ".layra");
        if (mode == modeUsrdefHui)
            ASSERT_TRUE (data.getChildFile ("usrdef-hui-edited.layra").copyFileTo (map));
        else
            ASSERT_TRUE (MapFile::write (defaultMap (mode), map).wasOk());

        dialogs->fileToOpen = map;
        click (panel->loadButton);
        ASSERT_EQ (session().getMode(), mode);
        click (65);
        edit (65, panel->messageField, panel->messageField.getSelectedItemIndex() + 1);
        press ('X');
        ASSERT_TRUE (session().isExtenderView());

        // Quit: the kept state, then the settings file with the five maps.
        keeper->writeIfChanged();
        SettingsFile::writeMaps (session().getMaps(), session().getMode());

        juce::MemoryBlock kept, expectedKept, settings, expectedSettings;
        ASSERT_TRUE (KeptState::getFile().loadFileAsData (kept));
        ASSERT_TRUE (data.getChildFile ("state-" + modeKey (mode) + ".xml").loadFileAsData (expectedKept));
        const auto keptText = juce::String::fromUTF8 (static_cast<const char*> (kept.getData()), (int) kept.getSize());
        const auto expectedText = juce::String::fromUTF8 (static_cast<const char*> (expectedKept.getData()), (int) expectedKept.getSize());
        const auto sameFile = withFileNamed (keptText, map), expectedFile = withFileNamed (expectedText, map);
        EXPECT_TRUE (sameFile == expectedFile) << firstDifference (bytesOf (sameFile), bytesOf (expectedFile));

        // The session's contents as text are what the file holds; read back into a second
        // session they give the same text again.
        EXPECT_TRUE (keptText == KeptState::toText (session().keptContents()));
        const auto read = KeptState::parse (kept.getData(), kept.getSize());
        ASSERT_TRUE (read.contents.has_value()) << read.error;
        EditingSession other;
        other.restore (*read.contents);
        EXPECT_TRUE (KeptState::toText (other.keptContents()) == keptText);
        EXPECT_TRUE (other.transfer().toBytes() == session().transfer().toBytes());

        const auto settingsFile = SettingsLocation::get().getSettingsFile (SettingsFile::options());
        ASSERT_TRUE (settingsFile.loadFileAsData (settings));
        ASSERT_TRUE (data.getChildFile ("settings-" + modeKey (mode) + ".conf").loadFileAsData (expectedSettings));
        EXPECT_TRUE (settings == expectedSettings) << firstDifference (bytesOf (settings), bytesOf (expectedSettings));
        settingsFile.deleteFile();
    }
}

TEST_F (KeptWork, AStartWithoutTheKeptStateHasTheDefaultsAndLeavesTheFileAlone)
{
    const auto defaults = mapHashes();
    enterMode (modeUsrdefMcp);
    edit (66, panel->messageField, 20);
    restart();
    ASSERT_NE (mapHashes(), defaults);

    const auto file = KeptState::getFile();
    juce::MemoryBlock kept;
    ASSERT_TRUE (file.loadFileAsData (kept));

    restart (false);
    EXPECT_EQ (mapHashes(), defaults);
    EXPECT_EQ (session().getMode(), modeMackie);

    restart (false);   // no change, no write
    juce::MemoryBlock after;
    file.loadFileAsData (after);
    EXPECT_TRUE (after == kept);
}

TEST_F (KeptWork, AnEditIsWrittenWithinTwoSecondsEvenWhileTheUserKeepsEditing)
{
    enterMode (modeUsrdefMcp);
    const auto file = KeptState::getFile();
    pumpMessages (1200);   // the mode change itself is written too
    ASSERT_TRUE (file.existsAsFile());
    const auto modified = file.getLastModificationTime();
    const auto written = file.loadFileAsString();

    click (66);
    const auto first = juce::Time::getMillisecondCounter();
    juce::uint32 seen = 0;

    // An edit every 200 ms for three seconds: a write must still come within 2 s.
    for (int i = 0; i < 15 && seen == 0; ++i)
    {
        choose (panel->messageField, 20 + (i % 2));
        pumpMessages (200);

        if (file.loadFileAsString() != written)
            seen = juce::Time::getMillisecondCounter();
    }

    ASSERT_NE (seen, 0u) << "not written in three seconds of edits";
    EXPECT_LE (seen - first, 2000u);
    EXPECT_GE (file.getLastModificationTime(), modified);

    const auto read = KeptState::readFile (file);
    ASSERT_TRUE (read.contents.has_value()) << read.error;
    EXPECT_EQ (read.contents->mode, modeUsrdefMcp);
}

//==============================================================================
TEST_F (KeptWork, MarksFollowEditSaveUndoAndSend)
{
    EXPECT_EQ (title(), appTitle);
    EXPECT_TRUE (sendMarked());                                // nothing sent yet

    enterMode (modeUsrdefMcp);
    edit (66, panel->messageField, 20);
    EXPECT_EQ (title(), "Untitled " + bullet + dash + appTitle);
    undo();
    EXPECT_EQ (title(), appTitle);                             // back to the defaults

    edit (66, panel->messageField, 20);
    savedFile ("mine.layra");
    EXPECT_EQ (title(), "mine.layra" + dash + appTitle);
    edit (67, panel->messageField, 21);
    EXPECT_EQ (title(), "mine.layra " + bullet + dash + appTitle);
    undo();
    EXPECT_EQ (title(), "mine.layra" + dash + appTitle);       // back to what was saved

    click (panel->sendButton);
    ASSERT_EQ (virtualUnit->unit->getNumTransfers(), 1);
    EXPECT_FALSE (sendMarked());
    edit (67, panel->messageField, 21);
    EXPECT_TRUE (sendMarked());
    undo();
    EXPECT_FALSE (sendMarked());                               // back to what was sent
    press ('X');
    EXPECT_TRUE (sendMarked());                                // the extender's header differs
    press ('M');
    EXPECT_FALSE (sendMarked());
    session().setPort ("another port");
    EXPECT_TRUE (sendMarked());                                // that unit got nothing
    session().setPort (virtualUnit->unit->getPortName());

    enterMode (modeMackie);
    EXPECT_EQ (title(), appTitle);                             // each mode has its own file
    EXPECT_TRUE (sendMarked());

    // The file and its saved state are kept; what was sent belongs to this run.
    enterMode (modeUsrdefMcp);
    restart();
    EXPECT_EQ (title(), "mine.layra" + dash + appTitle);
    EXPECT_TRUE (sendMarked());
    edit (67, panel->messageField, 21);
    EXPECT_EQ (title(), "mine.layra " + bullet + dash + appTitle);

    // A load names its file, unmarked.
    dialogs->fileToOpen = tempFile ("mine.layra");
    click (panel->loadButton);
    EXPECT_EQ (title(), "mine.layra" + dash + appTitle);

    // Undo of a load gives the map back its earlier file with it, redo the loaded one.
    edit (67, panel->messageField, 22);
    savedFile ("other.layra");
    edit (68, panel->messageField, 23);
    dialogs->fileToOpen = tempFile ("mine.layra");
    click (panel->loadButton);
    EXPECT_EQ (title(), "mine.layra" + dash + appTitle);
    undo();
    EXPECT_EQ (title(), "other.layra " + bullet + dash + appTitle);
    undo();
    EXPECT_EQ (title(), "other.layra" + dash + appTitle);
    redo();
    redo();
    EXPECT_EQ (title(), "mine.layra" + dash + appTitle);

    // A save between the undo and the redo of a load: the file holds what was saved, so
    // the redone map differs from it.
    undo();
    EXPECT_EQ (title(), "other.layra " + bullet + dash + appTitle);
    savedFile ("mine.layra");
    EXPECT_EQ (title(), "mine.layra" + dash + appTitle);
    redo();
    EXPECT_EQ (title(), "mine.layra " + bullet + dash + appTitle);
    undo();
    EXPECT_EQ (title(), "mine.layra" + dash + appTitle);
}

// The printed sheet names the file the title names, and says when the map differs from it.
TEST_F (KeptWork, ThePrintedSheetNamesTheFileOfTheMap)
{
    std::vector<juce::File> opened;
    DesktopOpen::setOpener ([&opened] (const juce::File& f) { opened.push_back (f); return juce::Result::ok(); });
    const auto printed = [&]
    {
        dialogs->fileToSave = tempFile ("sheet" + juce::String ((int) opened.size()) + ".html");
        panel->keyPressed (juce::KeyPress ('P', juce::ModifierKeys::commandModifier, 0));
        return opened.empty() ? juce::String() : opened.back().loadFileAsString();
    };

    enterMode (modeUsrdefMcp);
    EXPECT_FALSE (printed().contains ("<dt>File</dt>"));          // no file yet

    savedFile ("mine.layra");
    EXPECT_TRUE (printed().contains ("<dt>File</dt><dd>mine.layra</dd>"));

    edit (67, panel->messageField, 21);
    EXPECT_TRUE (printed().contains ("<dt>File</dt><dd>mine.layra (with unsaved changes)</dd>"));
    DesktopOpen::setOpener (nullptr);
}

// A jog page direction given the note its own number already names changes no attribute of
// the map, only what its slot sends: it is still an edit, marked, kept, and the unit gets
// the same bytes after a restart.
TEST_F (KeptWork, AJogDirectionGivenTheNoteItsNumberNamesIsStillAnEdit)
{
    enterMode (modeUsrdefMcp);
    const auto defaultWire = wire();
    click (75);
    ASSERT_EQ (panel->controlSection.jogLeft->getId(), 86);
    ASSERT_EQ (record (86).value, 21);
    choose (panel->messageField, 21);
    ASSERT_TRUE (panel->messageField.getText().startsWith ("21)")) << panel->messageField.getText();
    const auto edited = wire();
    ASSERT_FALSE (edited == defaultWire);
    EXPECT_EQ (title(), "Untitled " + bullet + dash + appTitle);

    restart();
    EXPECT_TRUE (bytesOf (wire()) == bytesOf (edited)) << firstDifference (bytesOf (wire()), bytesOf (edited));
    EXPECT_EQ (title(), "Untitled " + bullet + dash + appTitle);

    undo();  // nothing to undo after a restart: the edit stays
    EXPECT_TRUE (wire() == edited);
}

TEST_F (KeptWork, TheWindowShowsTheTitle)
{
    juce::DocumentWindow window (appTitle, juce::Colours::white, 0, false);
    window.setContentNonOwned (panel.get(), true);
    enterMode (modeUsrdefMcp);
    edit (66, panel->messageField, 20);
    panel->update_marks();
    EXPECT_EQ (window.getName(), "Untitled " + bullet + dash + appTitle);
    window.clearContentComponent();
}

//==============================================================================
TEST_F (KeptWork, AKeptStateThatFailsAnyCheckIsMovedAsideAndTheDefaultsUsed)
{
    enterMode (modeUsrdefHui);
    edit (3, panel->messageField, 45);
    restart();
    const auto good = KeptState::getFile().loadFileAsString();
    ASSERT_TRUE (KeptState::parse (good.toRawUTF8(), good.getNumBytesAsUTF8()).contents.has_value());

    struct Case { const char* name; std::function<juce::String (juce::String)> make; const char* reason; };
    const Case cases[] = {
        { "empty", [] (juce::String) { return juce::String(); }, "" },
        { "not XML", [] (juce::String) { return juce::String ("state, not XML"); }, "" },
        { "cut short", [] (juce::String s) { return s.substring (0, s.length() / 2); }, "" },
        { "another document", [] (juce::String s) { return s.replace ("<layra-state", "<map").replace ("</layra-state>", "</map>"); }, "root element" },
        { "another version", [] (juce::String s) { return s.replace ("version=\"1\"", "version=\"2\""); }, "version" },
        { "unknown mode", [] (juce::String s) { return s.replace ("mode=\"usrdef-hui\" view=", "mode=\"mine\" view="); }, "mode" },
        { "unknown view", [] (juce::String s) { return s.replace ("view=\"main\"", "view=\"side\""); }, "view" },
        { "jog page 3", [] (juce::String s) { return s.replace ("jog-page=\"0\"", "jog-page=\"3\""); }, "jog page" },
        { "a relative path", [] (juce::String s) { return s.replace ("<mode-file mode=\"mackie\"/>", "<mode-file mode=\"mackie\" path=\"../x.layra\"/>"); }, "path" },
        { "a broken saved mark", [] (juce::String s) { return s.replace ("<mode-file mode=\"mackie\"/>", "<mode-file mode=\"mackie\" saved=\"xyz\"/>"); }, "hexadecimal" },
        { "a map too few", [] (juce::String s)
          {
              const auto from = s.indexOf ("<map mode=\"logic\"");
              const auto to = s.indexOf (from, "</map>") + 6;
              return s.substring (0, from) + s.substring (to);
          }, "4 maps" },
        { "a map twice", [] (juce::String s) { return s.replace ("<map mode=\"logic\"", "<map mode=\"mackie\""); }, "repeated" },
        { "an entity", [] (juce::String s) { return "<!DOCTYPE x [<!ENTITY e \"e\">]>" + s.fromFirstOccurrenceOf ("?>", false, false); }, "" },
        { "too large", [] (juce::String s) { return s.replace ("</layra-state>", "<!--" + juce::String::repeatedString ("x", 600 * 1024) + "--></layra-state>"); }, "large" },
        { "an unknown element", [] (juce::String s) { return s.replace ("</layra-state>", "<window x=\"1\"/></layra-state>"); }, "unexpected" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        restart (false);
        const auto defaults = mapHashes();
        const auto content = c.make (good);
        ASSERT_NE (content, good);

        stateFolder.deleteRecursively();
        stateFolder.createDirectory();
        KeptState::getFile().replaceWithText (content);

        restart();
        EXPECT_EQ (mapHashes(), defaults);
        EXPECT_EQ (session().getMode(), modeMackie);
        EXPECT_FALSE (KeptState::getFile().exists());

        const auto aside = asideFiles();
        ASSERT_EQ (aside.size(), 1);
        EXPECT_EQ (aside[0].loadFileAsString(), content);      // kept as it was

        const auto note = panel->getNote();
        EXPECT_TRUE (note.startsWith ("Your kept edits could not be read (")) << note;
        EXPECT_TRUE (note.contains (c.reason)) << note;
        EXPECT_TRUE (note.contains (aside[0].getFileName())) << note;
    }

    // The next change writes a new kept state, which the start after reads.
    enterMode (modeUsrdefMcp);
    restart();
    EXPECT_EQ (session().getMode(), modeUsrdefMcp);
    EXPECT_EQ (panel->getNote(), "");
}

// A map the editor held with something a file check reports (a control missing, as a
// loaded file may leave it) comes back as "Load File" reads it: one odd map never costs
// the user the other four.
TEST_F (KeptWork, AKeptMapWithFindingsComesBackAsALoadReadsIt)
{
    enterMode (modeUsrdefHui);
    edit (3, panel->messageField, 45);
    restart();
    const auto good = KeptState::getFile().loadFileAsString();
    const auto huiHash = mapHashes();

    const juce::String variants[] = {
        good.replaceFirstOccurrenceOf ("<control id=\"1\"", "<control id=\"90\""),
        good.replaceFirstOccurrenceOf ("velo=\"", "velo=\"999"),
    };

    for (auto& content : variants)
    {
        ASSERT_NE (content, good);
        stateFolder.deleteRecursively();
        stateFolder.createDirectory();
        KeptState::getFile().replaceWithText (content);

        restart();
        EXPECT_EQ (session().getMode(), modeUsrdefHui);
        EXPECT_TRUE (asideFiles().isEmpty());
        EXPECT_EQ (panel->getNote(), "");
        // The edited usrdef-hui map is back; only the mackie map the variant touched differs.
        EXPECT_EQ (mapHashes()[(size_t) modeUsrdefHui], huiHash[(size_t) modeUsrdefHui]);
    }
}

TEST_F (KeptWork, AFolderThatCannotBeWrittenLeavesTheKeptStateAndSaysSoOnce)
{
    enterMode (modeUsrdefMcp);
    ASSERT_TRUE (keeper->writeNow());
    const auto kept = KeptState::getFile().loadFileAsString();

    // A plain file where the folder should be.
    const auto blocker = tempFile ("blocked");
    blocker.replaceWithText ("a file");
    KeptState::setFolder (blocker.getChildFile ("state"));

    std::vector<juce::String> notes;
    keeper->onNote = [&] (const juce::String& text) { notes.push_back (text); panel->show_state_note (text); };

    edit (66, panel->messageField, 20);
    EXPECT_FALSE (keeper->writeNow());
    edit (67, panel->messageField, 20);
    EXPECT_FALSE (keeper->writeNow());
    ASSERT_EQ (notes.size(), 1u);
    EXPECT_TRUE (notes[0].startsWith ("Could not keep your edits: ")) << notes[0];
    EXPECT_EQ (panel->getNote(), notes[0]);
    EXPECT_EQ (KeptState::getFile().getParentDirectory().getParentDirectory(), blocker);

    // The editor carries on; the next write that succeeds takes the message back.
    KeptState::setFolder (stateFolder);
    EXPECT_EQ (stateFolder.getChildFile ("state.xml").loadFileAsString(), kept);
    keeper->writeIfChanged();
    ASSERT_EQ (notes.size(), 2u);
    EXPECT_EQ (notes[1], "");
    EXPECT_EQ (panel->getNote(), "");
    EXPECT_NE (stateFolder.getChildFile ("state.xml").loadFileAsString(), kept);
}

#if ! JUCE_WINDOWS
TEST_F (KeptWork, AFullDiskLeavesTheKeptStateAsItWas)
{
    enterMode (modeUsrdefMcp);
    ASSERT_TRUE (keeper->writeNow());
    const auto file = KeptState::getFile();
    const auto kept = file.loadFileAsString();
    edit (66, panel->messageField, 20);

    // The file size limit stands for a full disk: writes past 4 KB fail.
    const pid_t child = ::fork();
    ASSERT_GE (child, 0);

    if (child == 0)
    {
        ::signal (SIGXFSZ, SIG_IGN);
        rlimit limit { 4096, RLIM_INFINITY };
        ::setrlimit (RLIMIT_FSIZE, &limit);

        int notes = 0;
        juce::String text;
        keeper->onNote = [&] (const juce::String& t) { ++notes; text = t; };
        const bool first = keeper->writeNow();
        const bool second = keeper->writeNow();
        const bool saidOnce = notes == 1 && text.startsWith ("Could not keep your edits: ") && text.length() > 28;
        const bool unchanged = file.loadFileAsString() == kept;

        limit.rlim_cur = RLIM_INFINITY;
        ::setrlimit (RLIMIT_FSIZE, &limit);
        const bool third = keeper->writeNow();
        const bool cleared = notes == 2 && text.isEmpty();
        ::_exit ((! first && ! second && saidOnce && unchanged && third && cleared) ? 0 : 1);
    }

    int status = 0;
    ASSERT_EQ (::waitpid (child, &status, 0), child);
    ASSERT_TRUE (WIFEXITED (status));
    EXPECT_EQ (WEXITSTATUS (status), 0);
}
#endif

TEST (KeptStateFolder, FollowsTheUsersOwnStateFolder)
{
   #if JUCE_WINDOWS
    const auto old = juce::SystemStats::getEnvironmentVariable ("LOCALAPPDATA", {});
    setTestEnv ("LOCALAPPDATA", "C:\\Users\\u\\AppData\\Local");
    EXPECT_EQ (KeptState::getDefaultFolder().getFullPathName(), "C:\\Users\\u\\AppData\\Local\\zantor-layra");
    setTestEnv ("LOCALAPPDATA", old);
   #else
    const auto old = juce::SystemStats::getEnvironmentVariable ("XDG_STATE_HOME", {});
    setTestEnv ("XDG_STATE_HOME", "/somewhere/state");
    EXPECT_EQ (KeptState::getDefaultFolder().getFullPathName(), "/somewhere/state/zantor-layra");
    setTestEnv ("XDG_STATE_HOME", "relative/state");   // not absolute: ignored
    EXPECT_EQ (KeptState::getDefaultFolder(), juce::File ("~/.local/state/zantor-layra"));
    unsetTestEnv ("XDG_STATE_HOME");
    EXPECT_EQ (KeptState::getDefaultFolder(), juce::File ("~/.local/state/zantor-layra"));

    if (old.isNotEmpty())
        setTestEnv ("XDG_STATE_HOME", old);
   #endif
}
