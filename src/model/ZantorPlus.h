#pragma once

// The application-wide mapping store: the five maps, the current mode, the chosen MIDI
// output port and the device model. Writes its maps into the settings file when it is
// destroyed.

#include "ControlModes.h"
#include "SafeXml.h"

#include <memory>

class ZantorPlus
{
public:
    virtual ~ZantorPlus();

    // The store, created on first use. Once deleted it is never created again: a
    // request after deletion (or from inside its own construction) yields null.
    static ZantorPlus* getInstance();
    static void deleteInstance();

    // The store if it exists; never creates it.
    static ZantorPlus* getInstanceWithoutCreating();

    juce::ValueTree getCurrentMap() const;
    ControlMode getMode() const;
    void setMode (ControlMode mode);
    int getProtocol() const;
    void setProtocol (int protocol);

    // The last protocol set while a user-defined mode was current.
    static int getLastUserProtocol();

    void setDeviceModel (int code);
    int getDeviceModel() const;

    void setOutputDeviceName (const juce::String& name);
    juce::String getOutputDeviceName() const;

    // A full map is about 10 KB; anything larger than this is not a mapping file.
    static constexpr juce::int64 maxMappingFileBytes = 1024 * 1024;
    static SafeXml::Limits mappingFileLimits();

    // What a load found: why it failed ("Could not load mapping data" is the result's
    // text), or, for a file that loaded, what was wrong in it (out-of-range numbers are
    // brought into range, see MappingCheck.h).
    struct LoadReport
    {
        juce::String reason;
        juce::StringArray findings;
    };

    juce::Result loadMapping (const juce::File& file, LoadReport* report = nullptr);
    // On failure, reason (when given) says why in a few words ("No space left on device").
    juce::Result saveMapping (const juce::File& file, juce::String* reason = nullptr);

    // Puts a map (already read and in range) in the place of its mode's map and makes it
    // current, as a load does; the mode's tables outside the map follow it as after a load.
    void installMap (juce::ValueTree map);

    // A copy of a map as a file holds it (with what a load needs to give the unit the same
    // bytes again).
    static juce::ValueTree mapForFile (const juce::ValueTree& map);
    juce::Result sendMapping();

    void saveSettings();

    // The "modes" tree holding all five maps.
    juce::ValueTree getModes() const;

    // The options the settings file is written with.
    static juce::PropertiesFile::Options getSettingsOptions();

    // Lets a test harness build a fresh store after deleting one. Not for the program.
    static void allowRecreationForTesting();

    class Impl;

private:
    ZantorPlus();

    void createDefaultMaps();

    std::unique_ptr<Impl> impl;

    JUCE_DECLARE_NON_COPYABLE (ZantorPlus)
};

// The store's current map, read where there is no store at hand: the current mode
// (mackie when there is no store), the record of a control id in the current map (invalid
// when absent) and byte 2 of the control's slot in the current mode's slot table.
ControlMode currentMode();
juce::ValueTree currentMapControl (int id);
int slotValue (int id);
// The value the jog-wheel button of a page and direction stands for in the current mode.
int jogValue (int page, int direction);
