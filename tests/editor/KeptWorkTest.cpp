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
#include "document/PrivateFolder.h"

#if ! JUCE_WINDOWS
 #include <csignal>
 #include <dirent.h>
 #include <fcntl.h>
 #include <sys/resource.h>
 #include <sys/stat.h>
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
        quit();
        start (restore);
    }

    void quit()
    {
        keeper->writeIfChanged();
        panel.reset();
        keeper.reset();
        restartSession();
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
// a value of the session, with the recent file the load adds; the kept file names the map's
// file where it says @MAP@.)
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

// Ctrl+P proposes a sheet in the folder of the map's file; without one, in the documents
// folder where there is one, else in the home folder (never in a folder that is not there).
TEST_F (KeptWork, ThePrintedSheetIsProposedWhereThereIsAFolderForIt)
{
    const auto proposed = [this]
    {
        dialogs->fileToSave = juce::File();   // cancelled: nothing printed, no folder kept
        panel->keyPressed (juce::KeyPress ('P', juce::ModifierKeys::commandModifier, 0));
        return dialogs->lastInitialFile.getParentDirectory();
    };

    enterMode (modeUsrdefMcp);
    const auto maps = tempFile ("maps");
    ASSERT_TRUE (maps.createDirectory());
    dialogs->fileToSave = maps.getChildFile ("mine.layra");
    click (panel->saveButton);
    restart();   // this run has chosen no folder yet
    EXPECT_EQ (proposed(), maps);

   #if ! JUCE_WINDOWS
    const auto home = tempFile ("home");
    ASSERT_TRUE (home.createDirectory());
    const auto oldHome = juce::SystemStats::getEnvironmentVariable ("HOME", {});
    setTestEnv ("HOME", home.getFullPathName());
    enterMode (modeMackie);   // no file
    restart();
    EXPECT_EQ (proposed(), home);                              // no ~/Documents: home
    ASSERT_TRUE (home.getChildFile ("Documents").createDirectory());
    EXPECT_EQ (proposed(), home.getChildFile ("Documents"));  // there is one
    setTestEnv ("HOME", oldHome);
   #endif
}

// A .layra file dropped on the window loads as "Load File" loads it: one step of the
// history, the title names it; a drop without one says so; nothing is taken while a
// dialog is up.
TEST_F (KeptWork, ADroppedMapFileLoadsAsLoadFileDoes)
{
    enterMode (modeUsrdefMcp);
    edit (66, panel->messageField, 20);
    const auto file = tempFile ("dropped.layra");
    dialogs->fileToSave = file;
    click (panel->saveButton);
    undo();
    EXPECT_EQ (title(), "dropped.layra " + bullet + dash + appTitle);
    const auto before = mapHashes();

    EXPECT_TRUE (panel->isInterestedInFileDrag ({ "/x/notes.txt", file.getFullPathName() }));

    // Nothing to load: said, nothing changed.
    enterMode (modeMackie);
    panel->filesDropped ({ "/x/notes.txt", "relative.layra" }, 500, 300);
    ASSERT_FALSE (dialogs->shown.empty());
    EXPECT_EQ (dialogs->last()->title, "Load Mapping");
    EXPECT_EQ (dialogs->last()->message, "Could not load mapping data\nnotes.txt: not a .layra file (only mapping files can be dropped here)");
    EXPECT_EQ (mapHashes(), before);
    EXPECT_EQ (session().getMode(), modeMackie);

    panel->filesDropped ({ "/x/notes.txt", file.getFullPathName() }, 500, 300);
    EXPECT_EQ (session().getMode(), modeUsrdefMcp);
    EXPECT_EQ (panel->modeSelector.getSelectedItemIndex(), 3);
    EXPECT_EQ (title(), "dropped.layra" + dash + appTitle);
    EXPECT_NE (mapHashes(), before);
    ASSERT_FALSE (session().getRecentFiles().isEmpty());
    EXPECT_EQ (session().getRecentFiles()[0], file);

    undo();   // one step takes the whole load back, the file's name with it
    EXPECT_EQ (mapHashes(), before);
    EXPECT_EQ (title(), "dropped.layra " + bullet + dash + appTitle);

    // A box is up: the drop is refused.
    juce::Component blocker;
    blocker.enterModalState (false);
    EXPECT_FALSE (panel->isInterestedInFileDrag ({ file.getFullPathName() }));
    blocker.exitModalState (0);
}

// The files last loaded or saved (also dropped or handed over), the newest first, at most
// eight, are kept with the work; the arrow on "Load File" lists them, the current mode's
// file ticked, one no longer there greyed (and forgotten when picked); a pick loads as
// "Load File" does.
TEST_F (KeptWork, TheRecentFilesAreKeptAndLoadAsLoadFileDoes)
{
    EXPECT_FALSE (panel->loadButton.hasRecentList());
    EXPECT_EQ (panel->recent_files_menu().getNumItems(), 0);

    enterMode (modeUsrdefMcp);
    std::vector<juce::File> files;

    for (int i = 0; i < 10; ++i)
    {
        edit (66 + (i % 4), panel->messageField, 20 + i);
        files.push_back (tempFile ("map" + juce::String (i) + ".layra"));
        dialogs->fileToSave = files.back();
        click (panel->saveButton);
    }

    dialogs->fileToOpen = files[3];
    click (panel->loadButton);
    EXPECT_TRUE (panel->loadButton.hasRecentList());

    const juce::Array<juce::File> expected { files[3], files[9], files[8], files[7], files[6], files[5], files[4], files[2] };
    EXPECT_EQ (session().getRecentFiles(), expected);

    // Kept across a restart, as the kept state holds them.
    restart();
    EXPECT_EQ (session().getRecentFiles(), expected);
    const auto kept = KeptState::readFile (KeptState::getFile());
    ASSERT_TRUE (kept.contents.has_value());
    EXPECT_EQ (kept.contents->recentFiles.size(), KeptState::maxRecentFiles);

    // The list: a header, the files (name and folder, the current one ticked), "Clear".
    files[9].deleteFile();
    const auto menu = panel->recent_files_menu();
    std::vector<juce::PopupMenu::Item> items;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        items.push_back (it.getItem());

    ASSERT_EQ (items.size(), 1u + 8u + 2u);
    EXPECT_TRUE (items[0].isSectionHeader);
    EXPECT_EQ (items[0].text, "Recent Files");
    EXPECT_TRUE (items[1].text.startsWith ("map3.layra  (") && items[1].text.endsWith (")")) << items[1].text;
    EXPECT_TRUE (items[1].isTicked && items[1].isEnabled);
    EXPECT_FALSE (items[2].isTicked);
    EXPECT_FALSE (items[2].isEnabled);   // map9.layra is no longer there
    EXPECT_TRUE (items[9].isSeparator);
    EXPECT_EQ (items[10].text, "Clear Recent Files");
    EXPECT_EQ (items[10].itemID, ContentComponent::clearRecentFilesId);

    // A pick loads the file: one step of the history, the title follows.
    edit (66, panel->messageField, 30);
    const auto edited = mapHashes();
    panel->on_recent_chosen (items[4].itemID);   // map7.layra
    EXPECT_EQ (title(), "map7.layra" + dash + appTitle);
    EXPECT_EQ (session().getRecentFiles()[0], files[7]);
    undo();
    EXPECT_EQ (mapHashes(), edited);

    // One no longer there is forgotten; Clear empties the list (and the arrow goes).
    panel->on_recent_chosen (3);   // map9.layra, now third after map7 and map3
    EXPECT_FALSE (session().getRecentFiles().contains (files[9]));
    panel->on_recent_chosen (ContentComponent::clearRecentFilesId);
    EXPECT_TRUE (session().getRecentFiles().isEmpty());
    panel->update_marks();
    EXPECT_FALSE (panel->loadButton.hasRecentList());
}

// The arrow part of "Load File" (and a right click, and Down while it has the focus) opens
// the list; a click on the rest of the button chooses a file as before.
TEST_F (KeptWork, TheArrowOnLoadFileOpensTheRecentFiles)
{
    int listed = 0;
    auto& button = panel->loadButton;
    button.onRecentList = [&listed] { ++listed; };
    const auto clickAt = [&button] (juce::Point<float> at, juce::ModifierKeys mods)
    {
        const auto now = juce::Time::getCurrentTime();
        const juce::MouseEvent e (juce::Desktop::getInstance().getMainMouseSource(), at, mods, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                  &button, &button, now, at, now, 1, false);
        button.mouseDown (e);
        button.mouseUp (e.withNewPosition (at));
    };

    dialogs->fileToOpen = juce::File();
    const auto arrow = button.getLocalBounds().removeFromRight (9).getCentre().toFloat();
    const auto text = button.getLocalBounds().getCentre().toFloat().translated (-20.0f, 0.0f);

    clickAt (arrow, juce::ModifierKeys::leftButtonModifier);   // no list yet: a plain click
    pumpMessages (5);
    EXPECT_EQ (listed, 0);
    ASSERT_EQ (dialogs->shown.size(), 1u);
    EXPECT_EQ (dialogs->shown.back().kind, "open");

    button.setHasRecentList (true);
    clickAt (arrow, juce::ModifierKeys::leftButtonModifier);
    pumpMessages (5);
    EXPECT_EQ (listed, 1);
    EXPECT_EQ (dialogs->shown.size(), 1u);                     // and no chooser

    clickAt (text, juce::ModifierKeys::rightButtonModifier | juce::ModifierKeys::popupMenuClickModifier);
    EXPECT_EQ (listed, 2);
    EXPECT_TRUE (button.keyPressed (juce::KeyPress (juce::KeyPress::downKey)));
    EXPECT_EQ (listed, 3);

    clickAt (text, juce::ModifierKeys::leftButtonModifier);
    pumpMessages (5);
    EXPECT_EQ (listed, 3);
    EXPECT_EQ (dialogs->shown.size(), 2u);
    EXPECT_EQ (dialogs->shown.back().kind, "open");
}

// The kept recent files are full paths, at most eight; anything else was not written by the
// editor.
TEST_F (KeptWork, TheKeptRecentFilesAreChecked)
{
    enterMode (modeUsrdefMcp);
    dialogs->fileToSave = tempFile ("a.layra");
    click (panel->saveButton);
    restart();
    const auto good = KeptState::getFile().loadFileAsString();
    ASSERT_TRUE (good.contains ("<recent-file path=\""));

    juce::String nine;
    for (int i = 0; i < 9; ++i)
        nine << "<recent-file path=\"/maps/" << i << ".layra\"/>";

    const auto at = good.indexOf ("<recent-file");
    const juce::String bad[] = {
        good.substring (0, at) + "<recent-file path=\"maps/a.layra\"/>" + good.substring (at),
        good.substring (0, at) + "<recent-file path=\"/a.layra\" when=\"now\"/>" + good.substring (at),
        good.substring (0, at) + nine + good.substring (at),
    };

    for (auto& text : bad)
        EXPECT_FALSE (KeptState::parse (text.toRawUTF8(), text.getNumBytesAsUTF8()).contents.has_value()) << text.substring (at, at + 80);

    const auto read = KeptState::parse (good.toRawUTF8(), good.getNumBytesAsUTF8());
    ASSERT_TRUE (read.contents.has_value());
    EXPECT_EQ (read.contents->recentFiles, juce::StringArray (tempFile ("a.layra").getFullPathName()));
    EXPECT_EQ (KeptState::toText (*read.contents), good);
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
// loaded file may leave it, a number out of its range) comes back as "Load File" reads it:
// the missing control with its mode's default record, the number settled, and the editor
// says what it put right. One odd map never costs the user the other four.
TEST_F (KeptWork, AKeptMapWithFindingsComesBackAsALoadReadsItAndSaysSo)
{
    const auto defaults = mapHashes();
    enterMode (modeUsrdefHui);
    edit (3, panel->messageField, 45);
    restart();
    const auto good = KeptState::getFile().loadFileAsString();
    const auto huiHash = mapHashes();

    struct Variant { juce::String content; const char* note; };
    const Variant variants[] = {
        { good.replaceFirstOccurrenceOf ("<control id=\"1\"", "<control id=\"90\""),
          "Your kept edits were read with corrections: map mackie: control '90': id outside 1..89; "
          "map mackie: control 1: missing, given the default of mode mackie." },
        { good.replaceFirstOccurrenceOf ("<control id=\"65\"", "<control id=\"999\""),
          "Your kept edits were read with corrections: map mackie: control '999': id outside 1..89; "
          "map mackie: control 65: missing, given the default of mode mackie." },
        { good.replaceFirstOccurrenceOf ("velo=\"", "velo=\"999"),
          "Your kept edits were read with corrections: map mackie: control 1: velo 999127 outside 0..127." },
    };

    for (auto& variant : variants)
    {
        SCOPED_TRACE (variant.note);
        ASSERT_NE (variant.content, good);
        quit();
        stateFolder.deleteRecursively();
        ASSERT_TRUE (PrivateFolder::prepare (stateFolder).result.wasOk());
        KeptState::getFile().replaceWithText (variant.content);

        start (true);
        EXPECT_EQ (session().getMode(), modeUsrdefHui);
        EXPECT_TRUE (asideFiles().isEmpty());
        EXPECT_EQ (panel->getNote(), variant.note);
        // The edited usrdef-hui map is back; the mackie map the variant touched is the
        // default one again, record for record.
        EXPECT_EQ (mapHashes()[(size_t) modeUsrdefHui], huiHash[(size_t) modeUsrdefHui]);
        EXPECT_EQ (mapHashes()[(size_t) modeMackie], defaults[(size_t) modeMackie]);
    }
}

#if ! JUCE_WINDOWS
namespace
{
    struct stat statusOf (const juce::File& f)
    {
        struct stat st {};
        ::lstat (f.getFullPathName().toRawUTF8(), &st);
        return st;
    }

    juce::String bytesAndModeOf (const juce::File& f)
    {
        return f.loadFileAsString() + "|" + juce::String ((int) (statusOf (f).st_mode & 07777)) + "|" + juce::String ((int) statusOf (f).st_uid);
    }

    // Whatever was moved aside in the folder, links and FIFOs included.
    juce::Array<juce::File> movedAside (const juce::File& folder)
    {
        juce::Array<juce::File> found;

        if (auto* dir = ::opendir (folder.getFullPathName().toRawUTF8()))
        {
            while (auto* entry = ::readdir (dir))
                if (juce::String (entry->d_name).startsWith ("state.xml.bad-"))
                    found.add (folder.getChildFile (entry->d_name));

            ::closedir (dir);
        }

        return found;
    }
}

// What lies at the kept state's name that is not a regular file of the user's own (a link
// to another user's file or to a valid state elsewhere, a link that leads nowhere, a FIFO,
// a folder, another user's file) is never opened, read or written through: at a start it
// is moved aside (once) and the editor starts from the defaults; after a start without the
// kept state (--defaults) the first write moves it aside and makes a new file of the user's.
TEST_F (KeptWork, WhatIsNoFileOfTheUsersOwnIsMovedAsideNeverOpenedOrWrittenThrough)
{
    enterMode (modeUsrdefHui);
    edit (3, panel->messageField, 45);
    restart();
    const auto good = KeptState::getFile().loadFileAsString();

    // Another user's short text file, and a valid kept state elsewhere.
    const auto theirs = tempFile ("theirs.txt");
    theirs.replaceWithText ("another user's 24 bytes\n");
    const auto validElsewhere = tempFile ("elsewhere-state.xml");
    validElsewhere.replaceWithText (good);

    if (::geteuid() == 0)
        ASSERT_EQ (::chown (theirs.getFullPathName().toRawUTF8(), 65534, 65534), 0);

    const auto theirsBefore = bytesAndModeOf (theirs);
    const auto elsewhereBefore = bytesAndModeOf (validElsewhere);
    const auto linkTo = [] (const juce::File& target) { return [target] (const juce::File& f) { return ::symlink (target.getFullPathName().toRawUTF8(), f.getFullPathName().toRawUTF8()) == 0; }; };

    struct Row { const char* name; std::function<bool (const juce::File&)> make; const char* what; mode_t type; };
    const Row rows[] = {
        { "a link to another user's file", linkTo (theirs), "a symbolic link", S_IFLNK },
        { "a link to a valid kept state elsewhere", linkTo (validElsewhere), "a symbolic link", S_IFLNK },
        { "a link that leads nowhere", linkTo (tempFile ("gone").getChildFile ("state.xml")), "a dangling symbolic link", S_IFLNK },
        { "a FIFO", [] (const juce::File& f) { return ::mkfifo (f.getFullPathName().toRawUTF8(), 0600) == 0; }, "a FIFO", S_IFIFO },
        { "a folder", [] (const juce::File& f) { return f.createDirectory().wasOk(); }, "a folder", S_IFDIR },
        { "another user's file", [&good] (const juce::File& f)
          {
              return ::geteuid() == 0 && f.replaceWithText (good) && ::chown (f.getFullPathName().toRawUTF8(), 65534, 65534) == 0;
          }, "a file of another user", S_IFREG },
    };

    for (auto& row : rows)
    {
        for (const bool restoring : { true, false })
        {
            SCOPED_TRACE (juce::String (row.name) + (restoring ? ", at a start" : ", after --defaults"));
            quit();
            stateFolder.deleteRecursively();
            ASSERT_TRUE (stateFolder.createDirectory());
            ::chmod (stateFolder.getFullPathName().toRawUTF8(), 0700);
            const auto file = KeptState::getFile();

            if (! row.make (file))
            {
                ASSERT_NE (::geteuid(), 0u) << "could not make " << row.name;
                start (false);
                break;   // needs root to act as another user
            }

            // A reader held on a FIFO: a write into it would not block the test, and shows.
            const int reader = (row.type == S_IFIFO) ? ::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK) : -1;

            start (restoring);
            const auto defaults = mapHashes();

            if (restoring)
            {
                EXPECT_EQ (session().getMode(), modeMackie);
                const auto note = panel->getNote();
                EXPECT_TRUE (note.startsWith ("Your kept edits could not be read (state.xml is " + juce::String (row.what))) << note;
                ASSERT_EQ (movedAside (stateFolder).size(), 1);
                EXPECT_TRUE (note.contains (movedAside (stateFolder)[0].getFileName())) << note;
            }

            // The next change writes a new kept state of the user's own, in place of the name.
            enterMode (modeUsrdefMcp);
            edit (66, panel->messageField, 20);
            EXPECT_TRUE (keeper->writeNow());
            ASSERT_EQ (movedAside (stateFolder).size(), 1);
            EXPECT_EQ (statusOf (movedAside (stateFolder)[0]).st_mode & S_IFMT, row.type);   // moved, as it was
            EXPECT_TRUE (S_ISREG (statusOf (file).st_mode));
            EXPECT_EQ (statusOf (file).st_uid, ::geteuid());
            EXPECT_EQ (statusOf (file).st_mode & 07777, (mode_t) 0600);
            EXPECT_TRUE (KeptState::readFile (file).contents.has_value());

            if (! restoring)
            {
                EXPECT_NE (mapHashes(), defaults);
                const auto note = panel->getNote();
                EXPECT_TRUE (note.startsWith ("Your kept edits' file state.xml was " + juce::String (row.what))) << note;
                EXPECT_TRUE (note.contains ("it was moved aside as " + movedAside (stateFolder)[0].getFileName() + " and a new one made")) << note;
            }

            // Once: the next write finds a file of the user's own there.
            edit (67, panel->messageField, 21);
            EXPECT_TRUE (keeper->writeNow());
            EXPECT_EQ (movedAside (stateFolder).size(), 1);

            // Nothing reached what a link led to, or the FIFO's reader.
            EXPECT_EQ (bytesAndModeOf (theirs), theirsBefore);
            EXPECT_EQ (bytesAndModeOf (validElsewhere), elsewhereBefore);

            if (reader >= 0)
            {
                char c;
                EXPECT_LE (::read (reader, &c, 1), 0);
                ::close (reader);
            }
        }
    }
}

// The folder of the kept state is the user's own with mode 700: one that others could look
// into (as an older editor made it), or that its user cannot write, is given mode 700 and the
// editor says so once; a FIFO in a read-only folder is moved aside there too, and nothing
// blocks. A folder of another user, or a link in its place, is neither read nor written.
TEST_F (KeptWork, TheKeptStatesFolderIsTheUsersAloneOrNotUsed)
{
    enterMode (modeUsrdefHui);
    edit (3, panel->messageField, 45);
    restart();
    const auto good = KeptState::getFile().loadFileAsString();
    const auto edited = mapHashes();

    // Others could look into it: the kept work comes back, the folder is made private.
    quit();
    ::chmod (stateFolder.getFullPathName().toRawUTF8(), 0755);
    start (true);
    EXPECT_EQ (mapHashes(), edited);
    EXPECT_EQ (statusOf (stateFolder).st_mode & 07777, (mode_t) 0700);
    EXPECT_EQ (panel->getNote(), "The folder of your kept edits, " + stateFolder.getFullPathName()
                                 + ", had mode 755 (others could look into it) and is now yours alone (mode 700).");

    restart();
    EXPECT_EQ (panel->getNote(), "");   // said once

    // Read-only, with a FIFO where the kept state was: moved aside, the defaults, no block.
    quit();
    KeptState::getFile().deleteFile();
    ASSERT_EQ (::mkfifo (KeptState::getFile().getFullPathName().toRawUTF8(), 0600), 0);
    ::chmod (stateFolder.getFullPathName().toRawUTF8(), 0500);
    start (true);
    EXPECT_EQ (statusOf (stateFolder).st_mode & 07777, (mode_t) 0700);
    EXPECT_EQ (session().getMode(), modeMackie);
    ASSERT_EQ (movedAside (stateFolder).size(), 1);
    EXPECT_TRUE (S_ISFIFO (statusOf (movedAside (stateFolder)[0]).st_mode));
    EXPECT_TRUE (panel->getNote().contains ("state.xml is a FIFO")) << panel->getNote();
    enterMode (modeUsrdefMcp);
    EXPECT_TRUE (keeper->writeNow());

    // The same as a user without root's rights, for whom a read-only folder is read-only
    // (only root can act as another user here): no block, the FIFO moved aside, a new file.
    if (::geteuid() == 0)
    {
        quit();
        stateFolder.deleteRecursively();
        ASSERT_TRUE (stateFolder.createDirectory());
        ASSERT_EQ (::mkfifo (KeptState::getFile().getFullPathName().toRawUTF8(), 0600), 0);
        ASSERT_EQ (::chown (KeptState::getFile().getFullPathName().toRawUTF8(), 65534, 65534), 0);
        ASSERT_EQ (::chown (stateFolder.getFullPathName().toRawUTF8(), 65534, 65534), 0);
        ::chmod (stateFolder.getFullPathName().toRawUTF8(), 0500);
        ::chmod (stateFolder.getParentDirectory().getFullPathName().toRawUTF8(), 0755);
        start (false);

        const pid_t child = ::fork();
        ASSERT_GE (child, 0);

        if (child == 0)
        {
            ::alarm (30);   // a block ends the child, and the test fails
            if (::setgid (65534) != 0 || ::setuid (65534) != 0)
                ::_exit (10);

            const bool restored = keeper->restore();
            const bool written = keeper->writeNow();
            struct stat folder {};
            ::lstat (stateFolder.getFullPathName().toRawUTF8(), &folder);
            const bool regular = S_ISREG (statusOf (KeptState::getFile()).st_mode);
            const auto aside = movedAside (stateFolder);
            const bool fifoAside = aside.size() == 1 && S_ISFIFO (statusOf (aside[0]).st_mode);
            ::_exit (! restored && written && (folder.st_mode & 07777) == 0700 && regular && fifoAside ? 0 : 11);
        }

        int status = 0;
        ASSERT_EQ (::waitpid (child, &status, 0), child);
        ASSERT_TRUE (WIFEXITED (status)) << "the unprivileged start was stopped by signal " << (WIFSIGNALED (status) ? WTERMSIG (status) : 0);
        EXPECT_EQ (WEXITSTATUS (status), 0);
        KeptState::getFile().deleteFile();
    }

    // A link in place of the folder: nothing read from it or written into it.
    quit();
    const auto real = tempFile ("real-state-folder");
    ASSERT_TRUE (real.createDirectory());
    ::chmod (real.getFullPathName().toRawUTF8(), 0700);
    real.getChildFile ("state.xml").replaceWithText (good);
    const auto link = tempFile ("linked-state-folder");
    ASSERT_EQ (::symlink (real.getFullPathName().toRawUTF8(), link.getFullPathName().toRawUTF8()), 0);
    KeptState::setFolder (link);
    start (true);
    EXPECT_EQ (session().getMode(), modeMackie);
    EXPECT_TRUE (panel->getNote().startsWith ("Your kept edits are not read or kept: " + link.getFullPathName() + " is a symbolic link")) << panel->getNote();
    enterMode (modeUsrdefMcp);
    EXPECT_FALSE (keeper->writeNow());
    EXPECT_EQ (real.getChildFile ("state.xml").loadFileAsString(), good);
    EXPECT_EQ (real.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);

    // Another user's folder (only root can make one here).
    if (::geteuid() == 0)
    {
        quit();
        KeptState::setFolder (stateFolder);
        stateFolder.deleteRecursively();
        ASSERT_TRUE (stateFolder.createDirectory());
        KeptState::getFile().replaceWithText (good);
        ASSERT_EQ (::chown (KeptState::getFile().getFullPathName().toRawUTF8(), 65534, 65534), 0);
        ASSERT_EQ (::chown (stateFolder.getFullPathName().toRawUTF8(), 65534, 65534), 0);
        const auto folderMode = statusOf (stateFolder).st_mode;
        start (true);
        EXPECT_EQ (session().getMode(), modeMackie);
        EXPECT_TRUE (panel->getNote().contains ("belongs to another user (uid 65534)")) << panel->getNote();
        enterMode (modeUsrdefMcp);
        EXPECT_FALSE (keeper->writeNow());
        EXPECT_EQ (KeptState::getFile().loadFileAsString(), good);
        EXPECT_EQ (statusOf (stateFolder).st_mode, folderMode);   // not theirs to change
        EXPECT_EQ (stateFolder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
    }

    KeptState::setFolder (stateFolder);
}
#endif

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
