/*
 * Carries the editor's maps, mode, view, jog page and file names from one run to the next in a
 * single XML file. Text and Contents are converted both ways here, and applying Contents sets the
 * store and the program-wide view and jog values. The keeper counts changes in a stamp; its timer
 * compares that stamp with the last one written and saves once edits pause or have waited long
 * enough. A restore takes a parsed file as a whole or leaves the store as it was, and a file that
 * cannot be read is moved aside so that the next write starts a new one.
 */
#include "KeptState.h"

#include "MappingCheck.h"
#include "PrivateFolder.h"
#include "ZantorPlus.h"

#include <functional>

namespace
{
    const char* const rootTag = "layra-state";
    const char* const fileTag = "mode-file";
    const char* const recentTag = "recent-file";
    const char* const formatVersion = "1";
    constexpr int maxPathLength = 4096;

    // An empty File means that no replacement is set. The reference lets setFolder assign to the
    // same static object that getFolder reads.
    juce::File& replacedFolder()
    {
        static juce::File folder;
        return folder;
    }

    StateKeeper*& activeKeeper()
    {
        static StateKeeper* keeper = nullptr;
        return keeper;
    }

    // The padding matters because parseHash refuses any length but 16: 0xab is written as
    // 00000000000000ab. The cast to a signed number keeps the bits.
    juce::String hashText (juce::uint64 hash)
    {
        return juce::String::toHexString ((juce::int64) hash).paddedLeft ('0', 16);
    }

    // Takes just the form hashText writes, so upper-case digits are refused too. The output is
    // left untouched on refusal.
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

    // On false, the last argument holds the first name outside the list. A missing attribute is
    // not noticed here; the caller finds it when it checks the value, which then reads as empty.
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

    // An unset or relative variable falls back to the "Local" folder beside the roaming
    // application data folder.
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

// The byte limit serves twice: readFile passes it to the raw read, and parse passes the whole set
// to the XML reader. More modes or more controls in a map need these numbers raised with them.
SafeXml::Limits KeptState::limits()
{
    SafeXml::Limits l;
    l.maxBytes = 512 * 1024;   // about 60 KB in use: five maps and five paths
    l.maxDepth = 8;            // state, modes, map, controls, control
    l.maxElements = 1000;      // 462 in use
    return l;
}

// Saved marks in the state file are compared with fresh results of this function, so a change to
// the file form of a map or to the text format makes unchanged maps look edited. A map that gives
// no XML hashes to 0.
juce::uint64 KeptState::hashOf (const juce::ValueTree& map)
{
    // As the file holds it: a jog page direction whose slot sends another note than its
    // number names differs only there.
    auto xml = ZantorPlus::mapForFile (map).createXml();

    if (xml == nullptr)
        return 0;

    // FNV-1a over the bytes a saved file holds.
    const auto text = xml->toString (juce::XmlElement::TextFormat());
    // The multiplication is meant to wrap at 64 bits, and the exclusive-or has to come before it
    // for this variant of the hash.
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
        f->setAttribute ("mode", modeKey (m));

        if (c.files[(size_t) m].isNotEmpty())
            f->setAttribute ("path", c.files[(size_t) m]);

        // The mark is left out rather than written as 0, since 0 is a possible hash; parse takes
        // the presence of the attribute as hasSaved.
        if (c.hasSaved[(size_t) m])
            f->setAttribute ("saved", hashText (c.saved[(size_t) m]));
    }

    for (const auto& path : c.recentFiles)
        root.createNewChildElement (recentTag)->setAttribute ("path", path);

    // The maps as files hold them, so that a restore gives the unit the same bytes.
    if (auto modes = c.modes.createXml())
    {
        // The outer element keeps its own attributes, while its children are replaced one by one
        // with the form mapForFile gives.
        modes->deleteAllChildElements();

        for (const auto& map : c.modes)
            if (auto mapXml = ZantorPlus::mapForFile (map).createXml())
                modes->addChildElement (mapXml.release());

        root.addChildElement (modes.release());
    }

    return root.toString();
}

KeptState::Read KeptState::parse (const void* data, size_t size)
{
    auto document = SafeXml::read (data, size, limits());

    if (document.root == nullptr)
        return failed (document.error);

    // The maps are read by the mapping files' own reader, from the parsed elements; the
    // rest from the toolkit's tree of the same document.
    std::vector<const SafeXml::Element*> mapElements;

    // The pointers lead into the document, which therefore has to outlive them. Stopping at the
    // first match agrees with the loop further down, which takes the first such element and
    // refuses a second.
    for (auto& child : document.root->children)
        if (child.name == MapIds::modes.toString().toStdString())
        {
            for (auto& map : child.children)
                if (! map.isText())
                    mapElements.push_back (&map);

            break;
        }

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

    auto parsedRoot = SafeXml::toXmlElement (*document.root);
    auto& root = *parsedRoot;
    // Text nodes count as children in the toolkit's tree, so whitespace left in would upset the
    // count of maps and end as an unexpected element.
    removeTextElements (root);
    juce::String unknown;

    if (! root.hasTagName (rootTag))
        return failed ("the root element is <" + root.getTagName() + ">");

    // Compared as text, so a missing version or one such as "1.0" is refused as well.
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

    // The text is checked before it is converted because getIntValue is lenient: "1x" would become
    // 1 and an empty string 0.
    if (page != "0" && page != "1" && page != "2")
        return failed ("jog page '" + page + "' is not 0, 1 or 2");

    c.jogPage = page.getIntValue();

    // Guards against two entries for one mode. A mode with no entry is accepted and keeps an empty
    // path and no mark.
    std::array<bool, numControlModes> fileSeen {};
    const juce::XmlElement* modesXml = nullptr;

    for (auto* child : root.getChildIterator())
    {
        if (child->hasTagName (fileTag))
        {
            ControlMode m = 0;

            if (! hasOnlyAttributes (*child, { "mode", "path", "saved" }, unknown))
                return failed ("unknown attribute '" + unknown + "' of <" + fileTag + ">");

            // The order of the two tests matters: the mode is used as an index only after its key
            // has been accepted.
            if (! isModeKey (child->getStringAttribute ("mode"), m) || fileSeen[(size_t) m])
                return failed ("a file entry for an unknown or repeated mode '" + child->getStringAttribute ("mode") + "'");

            fileSeen[(size_t) m] = true;
            const auto path = child->getStringAttribute ("path");

            // An empty path is valid here and means that the mode has no file, unlike in a recent
            // entry, where it is refused.
            if (path.isNotEmpty() && (path.length() > maxPathLength || ! juce::File::isAbsolutePath (path)))
                return failed ("the file of mode " + modeKey (m) + " is not a full path");

            c.files[(size_t) m] = path;

            if (child->hasAttribute ("saved"))
            {
                if (! parseHash (child->getStringAttribute ("saved"), c.saved[(size_t) m]))
                    return failed ("the saved mark of mode " + modeKey (m) + " is not 16 hexadecimal digits");

                c.hasSaved[(size_t) m] = true;
            }
        }
        else if (child->hasTagName (recentTag))
        {
            if (! hasOnlyAttributes (*child, { "path" }, unknown))
                return failed ("unknown attribute '" + unknown + "' of <" + recentTag + ">");

            const auto path = child->getStringAttribute ("path");

            if (path.isEmpty() || path.length() > maxPathLength || ! juce::File::isAbsolutePath (path))
                return failed ("a recent file is not a full path");

            // Tested before duplicates are dropped, so once the list is full even a repeated path
            // fails the read.
            if (c.recentFiles.size() >= maxRecentFiles)
                return failed ("more than " + juce::String (maxRecentFiles) + " recent files");

            c.recentFiles.addIfNotAlreadyThere (path);
        }
        else if (child->hasTagName (MapIds::modes.toString()) && modesXml == nullptr)
        {
            // Held back until the other elements are read. A second element of this name finds the
            // pointer set and falls through to the refusal below.
            modesXml = child;
        }
        else
        {
            return failed ("unexpected element <" + child->getTagName() + ">");
        }
    }

    if (modesXml == nullptr)
        return failed ("no maps");

    // The exact count and the refusal of repeated modes together ensure that each mode has a map:
    // with five maps and five modes, none repeated, no slot of the array stays empty.
    if (modesXml->getNumChildElements() != numControlModes)
        return failed (juce::String (modesXml->getNumChildElements()) + " maps instead of " + juce::String (numControlModes));

    std::array<juce::ValueTree, numControlModes> maps;
    juce::StringArray findings;

    size_t mapIndex = 0;

    for (auto* mapXml : modesXml->getChildIterator())
    {
        ControlMode m = 0;

        if (! mapXml->hasTagName (MapIds::map.toString()))
            return failed ("unexpected element <" + mapXml->getTagName() + "> among the maps");

        if (! isModeKey (mapXml->getStringAttribute ("mode"), m) || maps[(size_t) m].isValid())
            return failed ("a map of an unknown or repeated mode '" + mapXml->getStringAttribute ("mode") + "'");

        // A map the editor wrote is complete and in range; anything else was not written
        // by it.
        if (mapIndex >= mapElements.size())
            return failed ("map " + modeKey (m) + " cannot be read");

        // The index moves once per child, in step with the toolkit's tree, because both lists come
        // from the same element in document order. Skipping a child in this loop without advancing
        // the index would pair a mode with another mode's map.
        auto reading = MappingCheck::read (*mapElements[mapIndex++]);

        // A refused map fails the whole read, while findings are collected under the mode's key
        // and the loop goes on.
        if (! reading.map.isValid())
            return failed ("map " + modeKey (m) + ": " + reading.refusal);

        for (auto& finding : reading.findings)
            findings.add ("map " + modeKey (m) + ": " + finding);

        // What the reader reports of a map (a control missing, a number settled) it
        // also settles, as "Load File" does, and the editor says so: the editor may have
        // held such a map, and one odd map must not cost the user the other four.
        maps[(size_t) m] = reading.map;
    }

    c.modes = juce::ValueTree (MapIds::modes);

    // The array is indexed by mode, so the tree gets its maps in mode order whatever their order
    // in the file.
    for (auto& map : maps)
        c.modes.appendChild (map, nullptr);

    c.modes.setProperty (MapIds::current, modeKey (c.mode), nullptr);

    // Contents with a value is the sign of success that callers test; findings may come with it.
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

//==============================================================================
void KeptState::rebuildHuiWorkingCopies (const juce::ValueTree& map)
{
    // Controls missing from the map, or without a working pair, are passed over and their pairs
    // keep what they held. Values are clamped to the 7-bit MIDI range: 200 becomes 127, and a
    // missing property becomes 0.
    for (int id = firstControlId; id <= lastControlId; ++id)
    {
        const auto control = findControl (map, id);

        if (! control.isValid())
            continue;

        if (auto* pair = huiWorkingPair (controlKind (id), id))
        {
            (*pair)[0] = (juce::uint8) juce::jlimit (0, 127, (int) control.getProperty (MapIds::value1, 0));
            (*pair)[1] = (juce::uint8) juce::jlimit (0, 127, (int) control.getProperty (MapIds::value2, 0));
        }
    }
}

void KeptState::apply (const Contents& c, ZantorPlus& store)
{
    // The jog page first: the usrdef-mcp tables of the jog wheel depend on it.
    jogPage = juce::jlimit (0, 2, c.jogPage);
    jogDirection = 0;
    extenderView = c.extender;
    store.setDeviceModel (c.extender ? 161 : 156);

    for (int m = 0; m < numControlModes; ++m)
    {
        auto map = c.modes.getChildWithProperty (MapIds::mode, modeKey (m));

        if (! map.isValid())
            continue;

        // A ValueTree is a handle to shared data, so without the copy later edits in the store
        // would also change the Contents passed in.
        store.installMap (map.createCopy());

        if (m == modeUsrdefHui)
            rebuildHuiWorkingCopies (store.getCurrentMap());
    }

    // The last user-defined protocol follows the user-defined mode kept, then the mode.
    if (isUserMode (c.mode))
    {
        store.setMode (c.mode);
    }
    else
    {
        // Contents has no separate record of the last user-defined protocol. A fixed mode
        // therefore passes through usrdef-mcp first, and the kept mode is set last so that it is
        // the one left current.
        store.setMode (modeUsrdefMcp);
        store.setProtocol (protocolMcp);
        store.setMode (c.mode);
    }

    store.setProtocol (store.getProtocol());
}

//==============================================================================
StateKeeper::StateKeeper (ZantorPlus& s)
    : store (s), modes (s.getModes())
{
    // The defaults are whatever maps the store holds at this moment, so the keeper has to be made
    // before a restore or an edit. isUnsaved falls back on these hashes for a mode without a saved
    // file.
    for (int m = 0; m < numControlModes; ++m)
        defaults[(size_t) m] = KeptState::hashOf (modes.getChildWithProperty (MapIds::mode, modeKey (m)));

    modes.addListener (this);
    // Equal stamps mean that nothing is waiting, so a fresh keeper writes no file until something
    // changes.
    writtenStamp = seenStamp = stateStamp();
    activeKeeper() = this;
    startTimer (tickMs);
}

StateKeeper::~StateKeeper()
{
    stopTimer();
    modes.removeListener (this);

    // A keeper made later may have taken the place, and its pointer must survive the end of this
    // one.
    if (activeKeeper() == this)
        activeKeeper() = nullptr;
}

StateKeeper* StateKeeper::getActive()
{
    return activeKeeper();
}

bool StateKeeper::restore()
{
    const auto read = readKeptFile (KeptState::getFile());

    // Nothing in the store or the keeper's file records has changed by this point; readKeptFile
    // has already prepared a note if there was trouble.
    if (! read.contents.has_value())
        return false;

    const auto& c = *read.contents;
    KeptState::apply (c, store);

    for (int m = 0; m < numControlModes; ++m)
    {
        files[(size_t) m] = c.files[(size_t) m].isNotEmpty() ? juce::File (c.files[(size_t) m]) : juce::File();
        saved[(size_t) m] = c.saved[(size_t) m];
        // A mark without a file is dropped, as there is nothing for it to describe.
        hasSaved[(size_t) m] = c.hasSaved[(size_t) m] && files[(size_t) m] != juce::File();
    }

    recentFiles.clear();

    for (const auto& path : c.recentFiles)
        recentFiles.add (juce::File (path));

    ++fileChanges;
    // Applying the state changed maps and counters. Taking the stamp afterwards marks the result
    // as written, so the timer does not save straight back what was just read.
    writtenStamp = seenStamp = stateStamp();
    firstPending = 0;
    return true;
}

//==============================================================================
juce::uint64 StateKeeper::stateStamp() const
{
    // Changes of the maps and the mode reach the tree; the view and the jog page are
    // program-wide values.
    return (treeChanges * 16 + fileChanges * 131071 * 16) ^ (juce::uint64) ((extenderView ? 8 : 0) | jogPage);
}

juce::uint64 StateKeeper::getChangeStamp() const
{
    // Sends count here but not in stateStamp: what was sent is not part of the kept state, so a
    // send must be noticeable without causing a write.
    return stateStamp() + sendChanges * 0x9e3779b97f4a7c15ull;
}

KeptState::Contents StateKeeper::collect() const
{
    KeptState::Contents c;
    // Shares the live tree instead of copying it, so the result should be turned into text before
    // further edits, as writeNow does.
    c.modes = modes;
    c.mode = store.getMode();
    c.extender = extenderView;
    c.jogPage = juce::jlimit (0, 2, jogPage);

    for (int m = 0; m < numControlModes; ++m)
    {
        c.files[(size_t) m] = files[(size_t) m] != juce::File() ? files[(size_t) m].getFullPathName() : juce::String();
        c.saved[(size_t) m] = saved[(size_t) m];
        c.hasSaved[(size_t) m] = hasSaved[(size_t) m];
    }

    for (const auto& file : recentFiles)
        c.recentFiles.add (file.getFullPathName());

    return c;
}

bool StateKeeper::writeNow()
{
    // Taken before the state is collected, so a later change cannot be mistaken for one already
    // written.
    const auto stamp = stateStamp();
    const auto text = KeptState::toText (collect());
    const auto file = KeptState::getFile();

    juce::StringArray said;
    auto result = writeKeptFile (file, text, said);

    // Written or not, the same state is not tried again until it changes (or at quit).
    writtenStamp = stamp;
    firstPending = 0;

    if (result.failed())
    {
        // Only the first of a run of failures is reported; otherwise each further edit on a full
        // disk would repeat the message.
        if (! failing)
            note (said.joinIntoString (" ") + (said.isEmpty() ? "" : " ") + "Could not keep your edits: " + result.getErrorMessage());

        failing = true;
        return false;
    }

    // After a failure, the first good write with nothing else to say sends an empty note, which
    // replaces the earlier message.
    if (! said.isEmpty())
        note (said.joinIntoString (" "));
    else if (failing)
        note ({});

    failing = false;
    return true;
}

//==============================================================================
juce::Result StateKeeper::prepareFolder (juce::StringArray& said)
{
    const auto folder = PrivateFolder::prepare (KeptState::getFolder());

    // The text is added even when the preparation goes on to fail, so the caller can report both.
    if (folder.fixed.isNotEmpty())
        said.add ("The folder of your kept edits, " + KeptState::getFolder().getFullPathName() + ", " + folder.fixed + ".");

    return folder.result;
}

juce::Result StateKeeper::moveAside (const juce::File& file, juce::File& aside)
{
    return PrivateFolder::moveAside (file, ".bad-" + juce::Time::getCurrentTime().formatted ("%Y%m%d-%H%M%S"), aside);
}

KeptState::Read StateKeeper::readKeptFile (const juce::File& file)
{
    juce::StringArray said;
    KeptState::Read read;

    // A folder that is not the user's alone is neither read from nor written to; the
    // writes say so once.
    if (auto folder = prepareFolder (said); folder.failed())
    {
        // Marks the trouble as already told, so a write that fails for the same reason stays
        // quiet. It also makes writeIfChanged try again without a new edit.
        failing = true;
        said.add ("Your kept edits are not read or kept: " + folder.getErrorMessage() + ".");
        note (said.joinIntoString (" "));
        return read;
    }

    const auto entry = PrivateFolder::inspect (file);

    // With no file, as on a first run, the read comes back without contents and without an error,
    // and no note is made about it.
    if (entry.exists)
    {
        // What is not a regular file of the user's own (a link, a FIFO, another user's
        // file) is never opened.
        if (entry.ownFile)
            read = KeptState::readFile (file);
        else
            read.error = file.getFileName() + " is " + entry.what;

        if (! read.contents.has_value())
        {
            // Kept for whoever wants to look at it; the next write makes a new one.
            juce::File aside;
            const auto moved = moveAside (file, aside);
            // Put at the front so that the loss of the edits is read before any remark about the
            // folder.
            said.insert (0, "Your kept edits could not be read (" + read.error + "), so the editor starts from the default maps; "
                            + (moved.wasOk() ? "the file was kept as " + aside.getFileName() + "."
                                             : "the file " + file.getFullPathName() + " could not be moved aside (" + moved.getErrorMessage() + ")."));
        }
        else if (! read.findings.isEmpty())
        {
            // Said as a load says it: what was wrong in a map and what it now holds.
            auto lines = read.findings;
            const int shown = 3;
            // Five findings show three and "and 2 more."; two findings give -1 here, the removal
            // finds nothing to remove, and the sentence ends with a full stop.
            const auto more = lines.size() - shown;
            lines.removeRange (shown, lines.size());
            said.insert (0, "Your kept edits were read with corrections: " + lines.joinIntoString ("; ")
                            + (more > 0 ? "; and " + juce::String (more) + " more." : juce::String (".")));
        }
    }

    if (! said.isEmpty())
        note (said.joinIntoString (" "));

    return read;
}

juce::Result StateKeeper::writeKeptFile (const juce::File& file, const juce::String& text, juce::StringArray& said)
{
    // The folder comes first, because the check of the file and the replacement below both rely on
    // it.
    if (auto folder = prepareFolder (said); folder.failed())
        return folder;

    // Whatever is at the name that is no file of the user's own is moved aside once, never
    // opened or written through.
    if (const auto entry = PrivateFolder::inspect (file); entry.exists && ! entry.ownFile)
    {
        juce::File aside;

        if (auto moved = moveAside (file, aside); moved.failed())
            return juce::Result::fail (file.getFullPathName() + " is " + entry.what + " and could not be moved aside (" + moved.getErrorMessage() + ")");

        said.add ("Your kept edits' file " + file.getFileName() + " was " + entry.what + ": it was moved aside as "
                  + aside.getFileName() + " and a new one made.");
    }

    // The byte count leaves out the terminating zero, so the file holds the text alone.
    return PrivateFolder::replace (file, text.toRawUTF8(), text.getNumBytesAsUTF8());
}

void StateKeeper::writeIfChanged()
{
    // writeNow marks a state as written even when the write failed, so the stamp alone would hide
    // edits that never reached the disk. The failing flag brings the retry.
    if (stateStamp() != writtenStamp || failing)
        writeNow();
}

// Each new change restarts the quiet period, while firstPending stays at the first unsaved one.
// Continuous editing thus puts off a write until latestMs at most, give or take a tick.
void StateKeeper::timerCallback()
{
    const auto now = juce::Time::getMillisecondCounter();
    const auto stamp = stateStamp();

    if (stamp != seenStamp)
    {
        seenStamp = stamp;
        lastChange = now;

        // Zero means that nothing is pending, so a counter that happens to read 0 is stored as 1.
        if (firstPending == 0)
            firstPending = juce::jmax<juce::uint32> (1, now);
    }

    // Switching the view or page and back returns to the written stamp, and then there is nothing
    // left to save.
    if (stamp == writtenStamp)
    {
        firstPending = 0;
        return;
    }

    // Unsigned subtraction stays right when the millisecond counter wraps: 5 - 4294967290 gives
    // 11.
    if (firstPending != 0 && (now - lastChange >= (juce::uint32) quietMs || now - firstPending >= (juce::uint32) latestMs))
        writeNow();
}

//==============================================================================
void StateKeeper::note (const juce::String& text)
{
    // Without a listener just the latest note is held, a newer one replacing it, until
    // takePendingNote hands it over and clears it.
    if (onNote != nullptr)
        onNote (text);
    else
        pendingNote = text;
}

juce::String StateKeeper::takePendingNote()
{
    auto text = pendingNote;
    pendingNote = {};
    return text;
}

juce::File StateKeeper::getFile (ControlMode mode) const
{
    return juce::isPositiveAndBelow (mode, numControlModes) ? files[(size_t) mode] : juce::File();
}

void StateKeeper::noteSavedOrLoaded (ControlMode mode, const juce::File& file)
{
    if (! juce::isPositiveAndBelow (mode, numControlModes))
        return;

    files[(size_t) mode] = file;
    // Hashes the live map, so call this once the loaded map is in the store, or before further
    // edits after a save.
    saved[(size_t) mode] = KeptState::hashOf (modes.getChildWithProperty (MapIds::mode, modeKey (mode)));
    hasSaved[(size_t) mode] = true;

    // parse refuses a recent path longer than this, so such a file is left out of the list.
    if (file != juce::File() && file.getFullPathName().length() <= maxPathLength)
    {
        // Removing first moves a file already listed to the front instead of listing it twice. The
        // trim keeps the list within the number parse accepts.
        recentFiles.removeAllInstancesOf (file);
        recentFiles.insert (0, file);
        recentFiles.removeRange (KeptState::maxRecentFiles, recentFiles.size());
    }

    ++fileChanges;
}

void StateKeeper::forgetRecentFile (const juce::File& file)
{
    // The counter moves only when the list really changes, which spares a needless write.
    if (recentFiles.contains (file))
    {
        recentFiles.removeAllInstancesOf (file);
        ++fileChanges;
    }
}

void StateKeeper::clearRecentFiles()
{
    if (! recentFiles.isEmpty())
    {
        recentFiles.clear();
        ++fileChanges;
    }
}

StateKeeper::FileState StateKeeper::getFileState (ControlMode mode) const
{
    if (! juce::isPositiveAndBelow (mode, numControlModes))
        return {};

    const auto i = (size_t) mode;
    return { files[i], saved[i], hasSaved[i] };
}

void StateKeeper::setFileState (ControlMode mode, const FileState& state)
{
    if (! juce::isPositiveAndBelow (mode, numControlModes))
        return;

    const auto i = (size_t) mode;
    // Puts back all three values as getFileState gave them, since a mark makes sense only with its
    // own file. The recent list is left alone.
    files[i] = state.file;
    saved[i] = state.saved;
    hasSaved[i] = state.hasSaved;
    ++fileChanges;
}

bool StateKeeper::isUnsaved (ControlMode mode) const
{
    if (! juce::isPositiveAndBelow (mode, numControlModes))
        return false;

    // Compares content rather than counting edits, so a change that is reversed by hand makes the
    // map saved again. The whole map is turned into text and hashed on each call.
    const auto now = KeptState::hashOf (modes.getChildWithProperty (MapIds::mode, modeKey (mode)));
    const auto i = (size_t) mode;
    return now != (files[i] != juce::File() && hasSaved[i] ? saved[i] : defaults[i]);
}

juce::String StateKeeper::titleFor (const juce::String& applicationTitle) const
{
    const auto mode = store.getMode();
    const auto file = getFile (mode);
    const bool unsaved = isUnsaved (mode);

    // An untouched default map shows the bare application title. An edited one without a file
    // gives "Untitled * - " before it, and a saved file gives its name without the star.
    if (file == juce::File() && ! unsaved)
        return applicationTitle;

    // Plain ASCII marks: the X11 title of the toolkit loses other characters when the
    // process runs in the C locale.
    const auto name = file != juce::File() ? file.getFileName() : juce::String ("Untitled");
    return name + (unsaved ? " *" : "") + " - " + applicationTitle;
}

void StateKeeper::noteSent (const juce::String& port, const juce::MemoryBlock& bytes)
{
    // Replaces what was recorded for the port, so needsSend compares with the latest bytes alone.
    sent[port] = bytes;
    ++sendChanges;
}

bool StateKeeper::needsSend (const juce::String& port, const juce::MemoryBlock& bytes) const
{
    const auto it = sent.find (port);
    // The test for a missing entry has to come before the comparison, which reads through the
    // iterator. An empty port name counts as needing a send whatever is recorded.
    return port.isEmpty() || it == sent.end() || it->second != bytes;
}
