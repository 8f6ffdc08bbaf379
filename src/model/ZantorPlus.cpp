#include "ZantorPlus.h"
#include "JogWheel.h"
#include "SafeFiles.h"
#include "SafeXml.h"
#include "MappingCheck.h"
#include "SettingsFile.h"
#include "SettingsLocation.h"

#include <atomic>

//==============================================================================
class ZantorPlus::Impl
{
public:
    Impl() = default;

    juce::PropertiesFile::Options settingsOptions;
    juce::String outputPortName;
    juce::ValueTree modes { MapIds::modes };
    juce::ValueTree current;
    int deviceModel = 156;
    ControlMode mode = modeMackie;
    int protocol = protocolMcp;
};

//==============================================================================
namespace
{
    juce::CriticalSection singletonLock;
    ZantorPlus* instance = nullptr;
    bool creating = false;
    bool deleted = false;
    int lastUserProtocol = protocolMcp;
}

ZantorPlus* ZantorPlus::getInstance()
{
    const juce::ScopedLock sl (singletonLock);

    if (instance == nullptr && ! creating && ! deleted)
    {
        creating = true;
        instance = new ZantorPlus();
        creating = false;
    }

    return instance;
}

ZantorPlus* ZantorPlus::getInstanceWithoutCreating()
{
    const juce::ScopedLock sl (singletonLock);
    return instance;
}

void ZantorPlus::deleteInstance()
{
    ZantorPlus* toDelete = nullptr;

    {
        const juce::ScopedLock sl (singletonLock);
        toDelete = instance;

        if (toDelete != nullptr)
            deleted = true;
    }

    delete toDelete;
}

void ZantorPlus::allowRecreationForTesting()
{
    const juce::ScopedLock sl (singletonLock);
    jassert (instance == nullptr);
    deleted = false;
}

juce::PropertiesFile::Options ZantorPlus::getSettingsOptions()
{
    juce::PropertiesFile::Options options;
    options.applicationName = "ZantorPlus";
    options.folderName = "OrvexAudio/ZantorPlus";
    options.filenameSuffix = ".conf";
    options.commonToAllUsers = true;
    options.storageFormat = juce::PropertiesFile::storeAsCompressedBinary;
    return options;
}

//==============================================================================
ZantorPlus::ZantorPlus()
    : impl (std::make_unique<Impl>())
{
    impl->settingsOptions = getSettingsOptions();
    createDefaultMaps();
}

ZantorPlus::~ZantorPlus()
{
    saveSettings();
    impl.reset();

    const juce::ScopedLock sl (singletonLock);

    if (instance == this)
        instance = nullptr;
}

void ZantorPlus::createDefaultMaps()
{
    if (impl->modes.getNumChildren() > 0)
        return;

    for (int mode = 0; mode < numControlModes; ++mode)
        impl->modes.appendChild (ControlMap (mode).getTree(), nullptr);

    setMode (modeMackie);
    setProtocol (getProtocol());
}

//==============================================================================
juce::ValueTree ZantorPlus::getCurrentMap() const
{
    return impl->current;
}

juce::ValueTree ZantorPlus::getModes() const
{
    return impl->modes;
}

ControlMode ZantorPlus::getMode() const
{
    return modeFromKey (impl->current.getProperty (MapIds::mode).toString());
}

void ZantorPlus::setMode (ControlMode mode)
{
    impl->mode = mode;
    impl->current = impl->modes.getChildWithProperty (MapIds::mode, modeKey (mode));
    impl->modes.setProperty (MapIds::current, modeKey (mode), nullptr);
}

int ZantorPlus::getProtocol() const
{
    return impl->current.getProperty (MapIds::protocol);
}

void ZantorPlus::setProtocol (int)
{
    const auto mode = getMode();
    const auto p = protocolOfMode (mode);

    if (isUserMode (mode))
        lastUserProtocol = p;

    impl->protocol = p;

    if (impl->current.isValid())
        impl->current.setProperty (MapIds::protocol, p, nullptr);
}

int ZantorPlus::getLastUserProtocol()
{
    return lastUserProtocol;
}

void ZantorPlus::setDeviceModel (int code)  { impl->deviceModel = code; }
int ZantorPlus::getDeviceModel() const      { return impl->deviceModel; }

void ZantorPlus::setOutputDeviceName (const juce::String& name) { impl->outputPortName = name; }
juce::String ZantorPlus::getOutputDeviceName() const            { return impl->outputPortName; }

//==============================================================================
void ZantorPlus::saveSettings()
{
    auto xml = impl->modes.createXml();

    if (xml == nullptr)
        return;

    // The settings file is only ever written: its bytes are made here and replace
    // whatever is at its path in one step, which is never opened for reading (a file a
    // previous run or anyone else left there could be huge, a FIFO or a device).
    juce::PropertySet values;
    values.setValue ("modes", xml.get());
    SettingsFile::write (SettingsLocation::get().getSettingsFile (impl->settingsOptions), values.getAllProperties(),
                         impl->settingsOptions.storageFormat);
}

//==============================================================================
namespace
{
    void forgetSentValues (juce::ValueTree& map);
    juce::ValueTree mapAsFileHoldsIt (const juce::ValueTree& map);
}

juce::ValueTree ZantorPlus::mapForFile (const juce::ValueTree& map)
{
    return mapAsFileHoldsIt (map);
}

juce::Result ZantorPlus::saveMapping (const juce::File& file, juce::String* reason)
{
    auto xml = mapForFile (impl->current).createXml();

    if (xml == nullptr)
        return juce::Result::fail ("Could not save current mapping to disk");

    // Every write checked, then renamed over the old file: a failed save leaves an
    // existing file byte for byte as it was.
    const auto text = xml->toString (juce::XmlElement::TextFormat());

    if (auto written = SafeFiles::writeFile (file, text.toRawUTF8(), text.getNumBytesAsUTF8()); written.failed())
    {
        if (reason != nullptr)
            *reason = written.getErrorMessage();

        return juce::Result::fail ("Failed to write mapping file");
    }

    return juce::Result::ok();
}

namespace
{
    const juce::Identifier sentValueId ("sent-value");

    // The controls whose default "value" is not the note of their default slot.
    bool hasOwnDefaultNote (int id) { return id == 75 || id == 76 || (id >= 86 && id <= 89); }

    // The map as a file holds it: in usrdef-mcp a control of those whose slot carries a
    // note equal to its default "value", which a load would read as the default, gets the
    // note it sends as "sent-value".
    juce::ValueTree mapAsFileHoldsIt (const juce::ValueTree& map)
    {
        auto copy = map.createCopy();
        forgetSentValues (copy);

        if (modeFromKey (copy[MapIds::mode].toString()) != modeUsrdefMcp)
            return copy;

        for (int id = 75; id <= 89; ++id)
        {
            auto control = findControl (copy, id);

            if (! hasOwnDefaultNote (id) || ! control.isValid())
                continue;

            SlotRecord defaultSlot;
            const auto standard = mcpDefaultControl (modeUsrdefMcp, id, defaultSlot);
            const auto sent = slotRecord (modeUsrdefMcp, recordSlot (id)).data1;

            if ((int) control[MapIds::value] == (int) standard[MapIds::value] && sent != defaultSlot.data1)
                control.setProperty (sentValueId, (int) sent, nullptr);
        }

        return copy;
    }

    // "sent-value" is read once, on load; the map in memory does not keep it.
    void forgetSentValues (juce::ValueTree& map)
    {
        for (auto control : map.getChildWithName (MapIds::controls))
            control.removeProperty (sentValueId, nullptr);
    }

    void copyIntoUsrdefMcpTables (const juce::ValueTree& map)
    {
        for (int id = firstControlId; id <= lastControlId; ++id)
        {
            auto control = findControl (map, id);

            const auto type = typeFromName (control.getProperty (MapIds::type).toString());
            const int chan = control.getProperty (MapIds::chan, 1);
            const int value = control.getProperty (MapIds::value, 0);
            const int velo = control.getProperty (MapIds::velo, 127);
            const auto nibble = typeNibble (type);

            auto& slot = slotRecord (modeUsrdefMcp, recordSlot (id));
            slot.type = (juce::uint8) nibble;
            slot.status = (juce::uint8) ((nibble << 4) | ((chan - 1) & 15));
            slot.data1 = (juce::uint8) value;
            slot.data2 = (juce::uint8) velo;

            // The page keys and the paged jog directions hold a default "value" that is not
            // the note their slot carries. Unchanged, it gives the default slot's note; a
            // note the user chose that equals that value is held as "sent-value".
            if (hasOwnDefaultNote (id) && control.isValid())
            {
                SlotRecord defaultSlot;
                const auto standard = mcpDefaultControl (modeUsrdefMcp, id, defaultSlot);

                if (control.hasProperty (sentValueId))
                    slot.data1 = (juce::uint8) juce::jlimit (0, 127, (int) control[sentValueId]);
                else if (value == (int) standard[MapIds::value])
                    slot.data1 = defaultSlot.data1;
            }

            const bool encoder = isKnobControl (id) || isJogWheelControl (id);

            if (type == typeCC && encoder)
            {
                rotationByte (id, slot.data1) = (juce::uint8) velo;
            }
        }
    }
}

SafeXml::Limits ZantorPlus::mappingFileLimits()
{
    SafeXml::Limits limits;
    limits.maxBytes = maxMappingFileBytes;
    limits.maxDepth = 64;
    limits.maxElements = 10000;
    return limits;
}

juce::Result ZantorPlus::loadMapping (const juce::File& file, LoadReport* report)
{
    const auto fail = [report] (const juce::String& why)
    {
        if (report != nullptr)
            report->reason = why;

        return juce::Result::fail ("Could not load mapping data");
    };

    // Only regular files of a sensible size are read at all, by the strict parser, and
    // the document is read into a map by the same reading layra-cli check reports on.
    auto document = SafeXml::readFile (file, mappingFileLimits());

    if (document.root == nullptr)
        return fail (document.error);

    auto reading = MappingCheck::read (*document.root);
    document.root.reset();

    if (! reading.map.isValid())
        return fail (reading.refusal);

    if (report != nullptr)
        report->findings = reading.findings;

    installMap (reading.map);
    return juce::Result::ok();
}

void ZantorPlus::installMap (juce::ValueTree tree)
{
    const auto mode = modeFromKey (tree.getProperty (MapIds::mode).toString());
    const auto key = modeKey (mode);

    int index = -1;

    for (int i = 0; i < impl->modes.getNumChildren(); ++i)
    {
        if (impl->modes.getChild (i).getProperty (MapIds::mode).toString() == key)
        {
            index = i;
            break;
        }
    }

    if (index >= 0)
        impl->modes.removeChild (index, nullptr);

    // A map whose "mode" is missing or unknown reads as mackie; it gets that key so that
    // it can be found (and made current) like every other map.
    if (tree.getProperty (MapIds::mode).toString() != key)
        tree.setProperty (MapIds::mode, key, nullptr);

    impl->modes.addChild (tree, index, nullptr);
    setMode (mode);

    if (mode == modeUsrdefMcp)
        copyIntoUsrdefMcpTables (tree);

    forgetSentValues (tree);
}

//==============================================================================
ControlMode currentMode()
{
    if (auto* store = ZantorPlus::getInstance())
        return store->getMode();

    return modeMackie;
}

juce::ValueTree currentMapControl (int id)
{
    if (auto* store = ZantorPlus::getInstance())
        return findControl (store->getCurrentMap(), id);

    return {};
}

int jogValue (int page, int direction)
{
    return jogValueInMode (currentMode(), page, direction);
}

int slotValue (int id)
{
    return slotRecord (currentMode(), hardwareSlot (id)).data1;
}
