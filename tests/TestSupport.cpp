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
    KeptState::setFolder (folder.getChildFile ("kept-state"));
}

TestEnvironment::~TestEnvironment()
{
    if (ZantorPlus::getInstance() != nullptr)
        ZantorPlus::deleteInstance();

    SettingsLocation::set (nullptr);
    folder.deleteRecursively();
}

juce::File TestEnvironment::getSettingsFolder()
{
    return settingsFolder();
}

void resetStoreForTest()
{
    if (ZantorPlus::getInstance() != nullptr)
        ZantorPlus::deleteInstance();

    ZantorPlus::allowRecreationForTesting();
    jogPage = 0;
    jogDirection = 0;
    extenderView = false;
    ZantorPlus::getInstance();
}

void StoreTest::SetUp()
{
    resetStoreForTest();
    tempFolder = TestEnvironment::getSettingsFolder().getNonexistentChildFile ("case", {});
    tempFolder.createDirectory();
}

void StoreTest::TearDown()
{
    tempFolder.deleteRecursively();
}

juce::ValueTree StoreTest::control (int id) const
{
    return findControl (ZantorPlus::getInstance()->getCurrentMap(), id);
}

juce::File StoreTest::tempFile (const juce::String& name)
{
    return tempFolder.getChildFile (name);
}
