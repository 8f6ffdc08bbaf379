#pragma once

#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include "document/SettingsLocation.h"
#include "session/EditingSession.h"

#include "MappingFileFixtures.h"

// Sets up what the test process needs: a private settings folder and a private folder
// for the kept state (nothing is ever written to the real locations).
class TestEnvironment
{
public:
    TestEnvironment();
    ~TestEnvironment();

    static juce::File getSettingsFolder();

private:
    juce::File folder;
};

// A test with a folder of its own for the files it writes.
class FolderTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A file in this test's own temporary folder.
    juce::File tempFile (const juce::String& name);

private:
    juce::File tempFolder;
};

// A test on a fresh editing session of its own: the five default maps, the mackie mode,
// the main unit's view, jog page 0.
class MapTest : public FolderTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    EditingSession& session() { return *editing; }
    const EditingSession& session() const { return *editing; }

    // The map shown and a control's record in it.
    const Map& map() const { return editing->currentMap(); }
    const ControlRecord& control (int id) const { return map()[id]; }

    // A file loaded into the session as "Load File" loads it.
    juce::Result load (const juce::File& file, MapFile::LoadReport* report = nullptr);

    // A new session, as at a start without kept work.
    void restartSession() { editing = std::make_unique<EditingSession>(); }

    // Loads each hostile mapping file and runs the check on the map it gives on every jog
    // page: check (map, page).
    template <typename Check>
    void forEachHostileMapOnEveryPage (Check&& check)
    {
        for (auto& hostile : hostileMapFiles())
        {
            SCOPED_TRACE (hostile.name.toStdString());
            auto file = tempFile (hostile.name);
            file.replaceWithText (hostile.content);
            ASSERT_TRUE (load (file).wasOk());

            for (int page = 0; page < 3; ++page)
                check (map(), page);
        }
    }

    std::unique_ptr<EditingSession> editing;
};
