#include "ZantorPlus.h"
#include "SafeFiles.h"
#include "SafeXml.h"
#include "MappingCheck.h"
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

    const auto file = SettingsLocation::get().getSettingsFile (impl->settingsOptions);

    if (file == juce::File())
        return;

    // The settings file is only ever written: a properties file opened on the old one
    // would read (and parse) whatever a previous run or anyone else left there. So the
    // values go into a new file beside it, which then replaces the old one in one step.
    if (! file.getParentDirectory().createDirectory())
        return;

    const auto fresh = file.getSiblingFile (file.getFileName() + ".new");
    fresh.deleteFile();

    bool saved = false;
    {
        juce::PropertiesFile properties (fresh, impl->settingsOptions);
        properties.setValue ("modes", xml.get());
        saved = properties.save();
    }

    if (! saved || ! fresh.moveFileTo (file))
        fresh.deleteFile();
}

//==============================================================================
juce::Result ZantorPlus::saveMapping (const juce::File& file)
{
    auto xml = impl->current.createXml();

    if (xml == nullptr)
        return juce::Result::fail ("Could not save current mapping to disk");

    // Every write checked, then renamed over the old file: a failed save leaves an
    // existing file byte for byte as it was.
    const auto text = xml->toString (juce::XmlElement::TextFormat());

    if (SafeFiles::writeFile (file, text.toRawUTF8(), text.getNumBytesAsUTF8()).failed())
        return juce::Result::fail ("Failed to write mapping file");

    return juce::Result::ok();
}

namespace
{
    // A tree has no place for XML text; drop it before converting.
    void removeTextElements (juce::XmlElement& element)
    {
        element.deleteAllTextElements();

        for (auto* child : element.getChildIterator())
            removeTextElements (*child);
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

            auto& slot = slotRecord (modeUsrdefMcp, hardwareSlot (id));
            slot.type = (juce::uint8) nibble;
            slot.status = (juce::uint8) ((nibble << 4) | ((chan - 1) & 15));
            slot.data1 = (juce::uint8) value;
            slot.data2 = (juce::uint8) velo;

            const bool encoder = isKnobControl (id) || (isJogWheelControl (id) && jogPage == 0);

            if (type == typeCC && encoder)
            {
                auto& pair = rotationPairs[(size_t) (isKnobControl (id) ? id - 65 : 8)];
                pair[isRelativeEncoderController (slot.data1) ? 0 : 1] = (juce::uint8) velo;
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

    // Only regular files of a sensible size are read at all, by the strict parser.
    auto parsed = SafeXml::parseFile (file, mappingFileLimits());

    if (parsed.document == nullptr)
        return fail (parsed.error);

    auto xml = std::move (parsed.document);

    // Only a map document replaces a map; anything else would silently turn a
    // file of another kind into an empty mackie map.
    if (! xml->hasTagName (MapIds::map.toString()))
        return fail ("the root element is <" + xml->getTagName() + ">, not <map>");

    if (report != nullptr)
        report->findings = MappingCheck::findProblems (*xml);

    removeTextElements (*xml);
    auto tree = juce::ValueTree::fromXml (*xml);

    if (! tree.isValid())
        return fail ("the map cannot be read");

    MappingCheck::clampToRanges (tree);
    installMap (tree);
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
}

//==============================================================================
int slotValue (int id)
{
    auto mode = modeMackie;

    if (auto* store = ZantorPlus::getInstance())
        mode = store->getMode();

    return slotRecord (mode, hardwareSlot (id)).data1;
}
