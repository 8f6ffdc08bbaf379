/*
 * Gives the test process one randomly named folder and each test a case folder inside it.
 * TestEnvironment must exist before a fixture's SetUp runs, since FolderTest finds the folder
 * through the static that the constructor fills.
 */
#include "TestSupport.h"

#include "document/KeptState.h"

namespace
{
    juce::File& settingsFolder()
    {
        static juce::File f;
        return f;
    }
}

TestEnvironment::TestEnvironment()
{
    folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                 .getChildFile ("layra-tests-" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64()));
    folder.createDirectory();
    settingsFolder() = folder;
    SettingsLocation::set (std::make_unique<FolderSettingsLocation> (folder));
    // Lies inside the test folder, so the destructor's recursive delete removes it too.
    KeptState::setFolder (folder.getChildFile ("kept-state"));
}

TestEnvironment::~TestEnvironment()
{
    SettingsLocation::set (nullptr);
    folder.deleteRecursively();
}

juce::File TestEnvironment::getSettingsFolder()
{
    return settingsFolder();
}

void FolderTest::SetUp()
{
    tempFolder = TestEnvironment::getSettingsFolder().getNonexistentChildFile ("case", {});
    tempFolder.createDirectory();
}

void FolderTest::TearDown()
{
    tempFolder.deleteRecursively();
}

juce::File FolderTest::tempFile (const juce::String& name)
{
    return tempFolder.getChildFile (name);
}

void MapTest::SetUp()
{
    FolderTest::SetUp();
    editing = std::make_unique<EditingSession>();
}

void MapTest::TearDown()
{
    // The session goes before the folder its files are in, the reverse of SetUp.
    editing.reset();
    FolderTest::TearDown();
}

juce::Result MapTest::load (const juce::File& file, MapFile::LoadReport* report)
{
    // Receives the report when the caller passes none.
    MapFile::LoadReport own;
    return editing->load (file, report != nullptr ? *report : own);
}
