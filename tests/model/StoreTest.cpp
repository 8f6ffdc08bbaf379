/*
 * Checks the store that keeps one map per mode, the chosen port and the device model, together
 * with the settings file behind it. The Store tests work on the instance that store() hands out:
 * they switch mode, then read the protocol and the map that follow from it. The lifetime test
 * drives a store up to its deletion and reads the file back from disk. The last test checks which
 * folder that file goes to, steered by environment variables and a write check it supplies itself.
 */
#include "TestEnv.h"
#include "TestSupport.h"

class Store : public StoreTest {};

TEST_F (Store, SetModeMovesTheCurrentMap)
{
    auto& s = store();
    s.setMode (modeLogic);
    EXPECT_EQ (s.getMode(), modeLogic);
    EXPECT_EQ (s.getModes()["current"].toString(), "logic");
    // Two ValueTrees are equal when they refer to the same node, so a mere copy of the Logic map
    // would fail here.
    EXPECT_EQ (s.getCurrentMap(), s.getModes().getChild (1));
}

TEST_F (Store, ProtocolIsAlwaysDerivedFromTheMode)
{
    auto& s = store();
    s.setMode (modeUsrdefHui);
    // Asks for the other protocol; the one that belongs to User Define (HUI), 1, has to win, in
    // the map's own property too.
    s.setProtocol (0);
    EXPECT_EQ (s.getProtocol(), 1);
    EXPECT_EQ ((int) s.getCurrentMap()["protocol"], 1);
    EXPECT_EQ (ZantorPlus::getLastUserProtocol(), 1);

    // A fixed mode leaves the last user-defined protocol alone.
    s.setMode (modeProTools);
    EXPECT_EQ (ZantorPlus::getLastUserProtocol(), 1);
    s.setProtocol (0);
    EXPECT_EQ (ZantorPlus::getLastUserProtocol(), 1);
    EXPECT_EQ (s.getProtocol(), 1);

    s.setMode (modeUsrdefMcp);
    s.setProtocol (1);
    EXPECT_EQ (s.getProtocol(), 0);
    EXPECT_EQ (ZantorPlus::getLastUserProtocol(), 0);
}

TEST_F (Store, EditsThroughTheCurrentMapAreEditsOfTheStore)
{
    auto& s = store();
    // A ValueTree is a handle on shared data, so the write below needs no call back into the
    // store.
    auto map = s.getCurrentMap();
    findControl (map, 7).setProperty ("value", 99, nullptr);
    EXPECT_EQ ((int) findControl (s.getModes().getChild (0), 7)["value"], 99);
}

TEST_F (Store, PortAndDeviceModel)
{
    auto& s = store();
    EXPECT_EQ (s.getOutputDeviceName(), "");
    s.setOutputDeviceName ("Zantor M+ MIDI 1");
    EXPECT_EQ (s.getOutputDeviceName(), "Zantor M+ MIDI 1");
    s.setDeviceModel (161);
    EXPECT_EQ (s.getDeviceModel(), 161);
}

TEST (StoreLifetime, SettingsFileHoldsTheModesAndTheStoreIsNeverRecreated)
{
    resetStoreForTest();
    auto* s = ZantorPlus::getInstance();
    ASSERT_NE (s, nullptr);
    EXPECT_EQ (ZantorPlus::getInstance(), s);

    s->setMode (modeLogic);
    findControl (s->getCurrentMap(), 12).setProperty ("value", 101, nullptr);
    // Taken as text while the store exists, since s must not be used after deleteInstance().
    const auto expected = s->getModes().createXml()->toString();

    auto file = SettingsLocation::get().getSettingsFile (ZantorPlus::getSettingsOptions());
    // With the old file gone, the one found below was written by deleteInstance(), without waiting
    // for the save delay.
    file.deleteFile();

    ZantorPlus::deleteInstance();
    EXPECT_EQ (ZantorPlus::getInstance(), nullptr);
    // Asked again because the first call must not have created a store either.
    EXPECT_EQ (ZantorPlus::getInstance(), nullptr);

    ASSERT_TRUE (file.existsAsFile());
    EXPECT_EQ (file.getFileName(), "ZantorPlus.conf");

    // The file is compressed binary: it is not XML text.
    juce::MemoryBlock raw;
    file.loadFileAsData (raw);
    EXPECT_EQ (juce::XmlDocument::parse (raw.toString()), nullptr);

    juce::PropertiesFile settings (file, ZantorPlus::getSettingsOptions());
    auto xml = settings.getXmlValue ("modes");
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->toString(), expected);
    EXPECT_EQ (xml->getStringAttribute ("current"), "logic");
    EXPECT_EQ (xml->getNumChildElements(), 5);
}

TEST (StoreLifetime, SettingsOptions)
{
    auto o = ZantorPlus::getSettingsOptions();
    EXPECT_EQ (o.applicationName, "ZantorPlus");
    EXPECT_EQ (o.folderName, "OrvexAudio/ZantorPlus");
    EXPECT_EQ (o.filenameSuffix, ".conf");
    EXPECT_TRUE (o.commonToAllUsers);
    EXPECT_EQ (o.storageFormat, juce::PropertiesFile::storeAsCompressedBinary);
    EXPECT_EQ (o.millisecondsBeforeSaving, 3000);
}

TEST (SettingsLocationChoice, CommonFolderOrTheUsersOwnFolder)
{
    auto options = ZantorPlus::getSettingsOptions();
    auto base = TestEnvironment::getSettingsFolder().getChildFile ("location");
    base.createDirectory();

    auto fallbackHome = base.getChildFile ("xdg");
    setTestEnv ("XDG_CONFIG_HOME", fallbackHome.getFullPathName());
    // Unset first, as it would override the outcome of both write checks below.
    unsetTestEnv ("LAYRA_SETTINGS_DIR");

    // An unwritable common location falls back to the user's configuration folder (on
    // Windows the user's application data).
   #if JUCE_WINDOWS
    const auto userFolder = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
   #else
    const auto userFolder = fallbackHome;
   #endif
    juce::File checked;
    // This check notes the file it is asked about and refuses it, which forces the fallback
    // whatever the machine allows.
    DefaultSettingsLocation readOnly ([&checked] (const juce::File& f) { checked = f; return false; });
    EXPECT_EQ (readOnly.getSettingsFile (options), userFolder.getChildFile ("OrvexAudio/ZantorPlus/ZantorPlus.conf"));
    EXPECT_EQ (checked, options.getDefaultFile());

    // A writable common location is used as it is.
    DefaultSettingsLocation location ([] (const juce::File&) { return true; });
    EXPECT_EQ (location.getSettingsFile (options), options.getDefaultFile());

    // The folder named by the environment replaces both.
    setTestEnv ("LAYRA_SETTINGS_DIR", base.getChildFile ("env").getFullPathName());
    EXPECT_EQ (location.getSettingsFile (options), base.getChildFile ("env/ZantorPlus.conf"));
    unsetTestEnv ("LAYRA_SETTINGS_DIR");
    unsetTestEnv ("XDG_CONFIG_HOME");
}
