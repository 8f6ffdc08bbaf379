#include "KeptState.h"

#include "MapFile.h"
#include "PrivateFolder.h"

#include <functional>

namespace
{
    juce::String fromUtf8 (const std::string& s)
    {
        return juce::String::fromUTF8 (s.data(), (int) s.size());
    }

    const char* const rootTag = "layra-state";
    const char* const fileTag = "mode-file";
    const char* const recentTag = "recent-file";
    const char* const formatVersion = "1";
    constexpr int maxPathLength = 4096;

    juce::File& replacedFolder()
    {
        static juce::File folder;
        return folder;
    }

    juce::String hashText (juce::uint64 hash)
    {
        return juce::String::toHexString ((juce::int64) hash).paddedLeft ('0', 16);
    }

    bool parseHash (const juce::String& text, juce::uint64& hash)
    {
        if (text.length() != 16 || ! text.containsOnly ("0123456789abcdef"))
            return false;

        hash = (juce::uint64) text.getHexValue64();
        return true;
    }

    // Whitespace between elements has no place in a tree.
    void removeTextElements (juce::XmlElement& element)
    {
        element.deleteAllTextElements();

        for (auto* child : element.getChildIterator())
            removeTextElements (*child);
    }

    bool hasOnlyAttributes (const juce::XmlElement& e, std::initializer_list<const char*> names, juce::String& unknown)
    {
        for (int i = 0; i < e.getNumAttributes(); ++i)
        {
            const auto name = e.getAttributeName (i);
            bool known = false;

            for (auto* n : names)
                known = known || name == n;

            if (! known)
            {
                unknown = name;
                return false;
            }
        }

        return true;
    }

    KeptState::Read failed (const juce::String& why)
    {
        KeptState::Read r;
        r.error = why;
        return r;
    }
}

//==============================================================================
juce::File KeptState::getDefaultFolder()
{
   #if JUCE_WINDOWS
    auto base = juce::SystemStats::getEnvironmentVariable ("LOCALAPPDATA", {});

    if (! juce::File::isAbsolutePath (base))
        return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                   .getParentDirectory().getChildFile ("Local").getChildFile ("zantor-layra");

    return juce::File (base).getChildFile ("zantor-layra");
   #else
    // The XDG base directory rules: a relative path in the variable is ignored.
    auto base = juce::SystemStats::getEnvironmentVariable ("XDG_STATE_HOME", {});
    auto folder = juce::File::isAbsolutePath (base) ? juce::File (base) : juce::File ("~/.local/state");
    return folder.getChildFile ("zantor-layra");
   #endif
}

juce::File KeptState::getFolder()
{
    return replacedFolder() != juce::File() ? replacedFolder() : getDefaultFolder();
}

void KeptState::setFolder (const juce::File& folder)
{
    replacedFolder() = folder;
}

juce::File KeptState::getFile()
{
    return getFolder().getChildFile ("state.xml");
}

SafeXml::Limits KeptState::limits()
{
    SafeXml::Limits l;
    l.maxBytes = 512 * 1024;   // about 60 KB in use: five maps and five paths
    l.maxDepth = 8;            // state, modes, map, controls, control
    l.maxElements = 1000;      // 462 in use
    return l;
}

juce::uint64 KeptState::hashOf (const Map& map)
{
    // FNV-1a over the bytes a saved file holds.
    const auto text = MapFile::toText (map);
    juce::uint64 h = 14695981039346656037ull;

    for (auto* p = text.toRawUTF8(); *p != 0; ++p)
    {
        h ^= (juce::uint8) *p;
        h *= 1099511628211ull;
    }

    return h;
}

//==============================================================================
juce::String KeptState::toText (const Contents& c)
{
    juce::XmlElement root (rootTag);
    root.setAttribute ("version", formatVersion);
    root.setAttribute ("mode", modeKey (c.mode));
    root.setAttribute ("view", c.extender ? "extender" : "main");
    root.setAttribute ("jog-page", c.jogPage);

    for (int m = 0; m < numControlModes; ++m)
    {
        auto* f = root.createNewChildElement (fileTag);
        const auto& file = c.files[(size_t) m];
        f->setAttribute ("mode", modeKey (m));

        if (file.file != juce::File())
            f->setAttribute ("path", file.file.getFullPathName());

        if (file.hasSaved)
            f->setAttribute ("saved", hashText (file.saved));
    }

    for (const auto& path : c.recentFiles)
        root.createNewChildElement (recentTag)->setAttribute ("path", path);

    // The maps as files hold them, so that a restore gives the unit the same bytes.
    auto* modes = root.createNewChildElement ("modes");
    modes->setAttribute ("current", modeKey (c.mode));

    for (int m = 0; m < numControlModes; ++m)
        modes->addChildElement (MapFile::toXml (c.maps[m]).release());

    return root.toString();
}

KeptState::Read KeptState::parse (const void* data, size_t size)
{
    auto document = SafeXml::read (data, size, limits());

    if (document.root == nullptr)
        return failed (document.error);

    // The maps are read by the mapping files' own reader, from the parsed elements; the
    // rest from the toolkit's tree of the document without the maps' insides (the first
    // <modes> keeps its own attributes only).
    const SafeXml::Element* modesElement = nullptr;
    SafeXml::Element head;
    head.name = document.root->name;
    head.attributes = document.root->attributes;

    for (auto& child : document.root->children)
    {
        if (child.name == "modes" && modesElement == nullptr)
        {
            modesElement = &child;
            auto& shell = head.children.emplace_back();
            shell.name = child.name;
            shell.attributes = child.attributes;
        }
        else
        {
            head.children.push_back (child);
        }
    }

    std::vector<const SafeXml::Element*> mapElements;

    if (modesElement != nullptr)
        for (auto& map : modesElement->children)
            if (! map.isText())
                mapElements.push_back (&map);

    // Each element of a kept state has a handful of attributes; more is refused before the
    // toolkit's tree is built (it looks up every attribute as it is added).
    std::function<bool (const SafeXml::Element&)> fewAttributes = [&fewAttributes] (const SafeXml::Element& e)
    {
        if (e.attributes.size() > 16)
            return false;

        for (auto& child : e.children)
            if (! fewAttributes (child))
                return false;

        return true;
    };

    if (! fewAttributes (*document.root))
        return failed ("an element with more attributes than a kept state has");

    auto parsedRoot = SafeXml::toXmlElement (head);
    auto& root = *parsedRoot;
    removeTextElements (root);
    juce::String unknown;

    if (! root.hasTagName (rootTag))
        return failed ("the root element is <" + root.getTagName() + ">");

    if (root.getStringAttribute ("version") != formatVersion)
        return failed ("unknown version '" + root.getStringAttribute ("version") + "'");

    if (! hasOnlyAttributes (root, { "version", "mode", "view", "jog-page" }, unknown))
        return failed ("unknown attribute '" + unknown + "'");

    Contents c;

    if (! isModeKey (root.getStringAttribute ("mode"), c.mode))
        return failed ("unknown mode '" + root.getStringAttribute ("mode") + "'");

    const auto view = root.getStringAttribute ("view");

    if (view != "main" && view != "extender")
        return failed ("unknown view '" + view + "'");

    c.extender = view == "extender";

    const auto page = root.getStringAttribute ("jog-page");

    if (page != "0" && page != "1" && page != "2")
        return failed ("jog page '" + page + "' is not 0, 1 or 2");

    c.jogPage = page.getIntValue();

    std::array<bool, numControlModes> fileSeen {};
    const juce::XmlElement* modesXml = nullptr;

    for (auto* child : root.getChildIterator())
    {
        if (child->hasTagName (fileTag))
        {
            ControlMode m = 0;

            if (! hasOnlyAttributes (*child, { "mode", "path", "saved" }, unknown))
                return failed ("unknown attribute '" + unknown + "' of <" + fileTag + ">");

            if (! isModeKey (child->getStringAttribute ("mode"), m) || fileSeen[(size_t) m])
                return failed ("a file entry for an unknown or repeated mode '" + child->getStringAttribute ("mode") + "'");

            fileSeen[(size_t) m] = true;
            const auto path = child->getStringAttribute ("path");

            if (path.isNotEmpty() && (path.length() > maxPathLength || ! juce::File::isAbsolutePath (path)))
                return failed ("the file of mode " + modeKey (m) + " is not a full path");

            auto& file = c.files[(size_t) m];
            file.file = path.isNotEmpty() ? juce::File (path) : juce::File();

            if (child->hasAttribute ("saved"))
            {
                if (! parseHash (child->getStringAttribute ("saved"), file.saved))
                    return failed ("the saved mark of mode " + modeKey (m) + " is not 16 hexadecimal digits");

                // A saved mark belongs to a file.
                file.hasSaved = file.file != juce::File();
            }
        }
        else if (child->hasTagName (recentTag))
        {
            if (! hasOnlyAttributes (*child, { "path" }, unknown))
                return failed ("unknown attribute '" + unknown + "' of <" + recentTag + ">");

            const auto path = child->getStringAttribute ("path");

            if (path.isEmpty() || path.length() > maxPathLength || ! juce::File::isAbsolutePath (path))
                return failed ("a recent file is not a full path");

            if (c.recentFiles.size() >= maxRecentFiles)
                return failed ("more than " + juce::String (maxRecentFiles) + " recent files");

            c.recentFiles.addIfNotAlreadyThere (path);
        }
        else if (child->hasTagName ("modes") && modesXml == nullptr)
        {
            modesXml = child;
        }
        else
        {
            return failed ("unexpected element <" + child->getTagName() + ">");
        }
    }

    if (modesXml == nullptr)
        return failed ("no maps");

    if (mapElements.size() != (size_t) numControlModes)
        return failed (juce::String ((int) mapElements.size()) + " maps instead of " + juce::String (numControlModes));

    std::array<bool, numControlModes> mapSeen {};
    juce::StringArray findings;

    for (auto* mapElement : mapElements)
    {
        ControlMode m = 0;

        if (mapElement->name != "map")
            return failed ("unexpected element <" + fromUtf8 (mapElement->name) + "> among the maps");

        const auto* modeText = mapElement->findAttribute ("mode");
        const auto mode = modeText != nullptr ? fromUtf8 (*modeText) : juce::String();

        if (! isModeKey (mode, m) || mapSeen[(size_t) m])
            return failed ("a map of an unknown or repeated mode '" + mode + "'");

        // A map the editor wrote is complete and in range; anything else was not written
        // by it.
        auto reading = MappingCheck::read (*mapElement);

        if (! reading.map.has_value())
            return failed ("map " + modeKey (m) + ": " + reading.refusal);

        for (auto& finding : reading.findings)
            findings.add ("map " + modeKey (m) + ": " + finding);

        // What the reader reports of a map (a control missing, a number settled) it
        // also settles, as "Load File" does, and the editor says so: the editor may have
        // held such a map, and one odd map must not cost the user the other four.
        mapSeen[(size_t) m] = true;
        c.maps.put (*reading.map);
    }

    Read r;
    r.contents = std::move (c);
    r.findings = findings;
    return r;
}

KeptState::Read KeptState::readFile (const juce::File& file)
{
    // Only a regular file of the user's own, in a folder of theirs alone: never through a
    // link, never a FIFO or a device.
    juce::MemoryBlock data;
    const auto result = PrivateFolder::read (file, limits().maxBytes, data);

    if (result.failed())
        return failed (result.getErrorMessage());

    return parse (data.getData(), data.getSize());
}

