#pragma once

#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include "document/SettingsLocation.h"
#include "model/ZantorPlus.h"

#include "MappingFileFixtures.h"

// Sets up what every test process needs: a private settings folder (nothing is ever
// written to the real locations) and the start-up fill of the label tables.
class TestEnvironment
{
public:
    TestEnvironment();
    ~TestEnvironment();

    static juce::File getSettingsFolder();

private:
    juce::File folder;
};

// A fresh store with its five default maps; the program-wide jog and view selections
// back at their start values.
class StoreTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    ZantorPlus& store() { return *ZantorPlus::getInstance(); }
    juce::ValueTree control (int id) const;

    // A file in this test's own temporary folder.
    juce::File tempFile (const juce::String& name);

    // Loads each hostile mapping file and runs the check on every jog page.
    template <typename Check>
    void forEachHostileMapOnEveryPage (Check&& check)
    {
        for (auto& hostile : hostileMapFiles())
        {
            SCOPED_TRACE (hostile.name.toStdString());
            auto file = tempFile (hostile.name);
            file.replaceWithText (hostile.content);
            ASSERT_TRUE (store().loadMapping (file).wasOk());

            for (int page = 0; page < 3; ++page)
            {
                jogPage = page;
                check();
            }

            jogPage = 0;
        }
    }

private:
    juce::File tempFolder;
};

// Builds a fresh store (deleting any earlier one) and resets the program-wide state.
void resetStoreForTest();
