/*
 * Carries MIDI messages from any thread into a numbered, filtered list in three steps. arriveAt
 * queues a copy under a spin lock; takeArrivals swaps the queue out, joins HUI zone and port
 * messages and finds their controls; add writes the line into the ring and, if the filter passes
 * it, its number into the shown list. The shown list holds numbers only, and a line's slot in the
 * ring follows from its number. Text is made from the stored bytes when it is asked for.
 */
#include "MidiMonitor.h"

#include "wire/Captions.h"
#include "wire/MessageWords.h"

namespace
{
    // A zone whose port message has not come this long after it is listed alone.
    constexpr double zoneWaitMs = 250.0;

    // The mask lets every channel through, so B3 0F 05 is a zone message just as B0 0F 05 is. The
    // size is tested first, so no byte is read that is not there.
    bool isHuiZone (const juce::uint8* b, int size)  { return size == 3 && (b[0] & 0xF0) == 0xB0 && b[1] == 0x0F; }
    bool isHuiPort (const juce::uint8* b, int size)  { return size == 3 && (b[0] & 0xF0) == 0xB0 && b[1] == 0x2F; }

    juce::String jsonString (const juce::String& s)
    {
        juce::String out ("\"");

        // JSON allows no raw control characters in a string, so they are written as four hex
        // digits: a tab gives 0009.
        for (auto c : s)
        {
            if (c == '"' || c == '\\')
                out << "\\" << juce::String::charToString (c);
            else if (c < 0x20)
                out << "\\u" << juce::String::toHexString ((int) c).paddedLeft ('0', 4);
            else
                out << juce::String::charToString (c);
        }

        return out + "\"";
    }
}

// startMs calls the member clock, so clock must stay declared before it. The ring gets at least
// one line, because lineAt divides by its size.
MidiMonitor::MidiMonitor (int capacity, std::function<double()> c)
    : clock (c != nullptr ? std::move (c) : [] { return juce::Time::getMillisecondCounterHiRes(); }),
      startMs (clock()),
      ring ((size_t) juce::jlimit (1, 1000000, capacity))
{
}

MidiMonitor::~MidiMonitor() = default;

//==============================================================================
void MidiMonitor::arrive (const juce::uint8* data, int size)
{
    arriveAt (clock(), data, size);
}

void MidiMonitor::arriveAt (double clockMs, const juce::uint8* data, int size)
{
    if (data == nullptr || size < 1)
        return;

    Arrival a;
    a.ms = clockMs;
    a.length = (juce::uint32) size;
    // A message of 10 bytes is kept with size 6 and length 10; takeArrivals tells a cut message by
    // that difference.
    a.size = (juce::uint8) juce::jmin (size, (int) a.bytes.size());
    std::copy (data, data + a.size, a.bytes.begin());

    // The entry is complete before the lock is taken, so the lock covers only the check and the
    // push. When the inbox is full, the new message is lost and the waiting ones stay.
    const juce::SpinLock::ScopedLockType sl (inboxLock);

    if (inbox.size() >= (size_t) inboxCapacity)
        ++dropped;
    else
        inbox.push_back (a);
}

juce::uint64 MidiMonitor::getDropped() const
{
    const juce::SpinLock::ScopedLockType sl (inboxLock);
    return dropped;
}

//==============================================================================
int MidiMonitor::takeArrivals (const Map& map, bool extender, int jogPage)
{
    // The matcher is rebuilt only when the map, the view or the page has changed. The last zone is
    // then forgotten, so a port message after the change is not joined to a zone from before it.
    if (! matcherBuilt || extender != matchedExtender || jogPage != matchedPage || ! (map == matchedMap))
    {
        matcher.build (map, extender, jogPage, true);
        matchedMap = map;
        matchedExtender = extender;
        matchedPage = jogPage;
        matcherBuilt = true;
        lastZone = -1;

        if (zonePending)
            flushPendingZone();
    }

    {
        // Cleared before the swap, so that the inbox gets an empty vector which keeps its memory.
        // The matching below then runs without the lock.
        taking.clear();
        const juce::SpinLock::ScopedLockType sl (inboxLock);
        std::swap (inbox, taking);
    }

    const auto before = added;

    for (auto& a : taking)
    {
        const auto* b = a.bytes.data();
        const int size = a.size == a.length ? a.size : 0; // a long message is no control's

        if (matcher.isHui() && isHuiZone (b, size))
        {
            if (zonePending)
                flushPendingZone();

            // The ids are not used, but the call is needed: the port message is matched with its
            // own bytes only, so the matcher must have seen the zone before.
            matcher.matchAll (b[0], b[1], b[2]);
            lastZone = b[2];
            zonePending = true;
            pendingZone = a;
            continue;
        }

        // lastZone outlives the pair. After zone 5, a first port message makes a line of six bytes
        // and a second one a line of three, both with zone 5. A port message with no zone before
        // it is listed like any other message.
        if (matcher.isHui() && isHuiPort (b, size) && lastZone >= 0)
        {
            auto ids = matcher.matchAll (b[0], b[1], b[2]);

            if (zonePending)
            {
                zonePending = false;
                add (a, std::move (ids), lastZone, &pendingZone);
            }
            else
            {
                add (a, std::move (ids), lastZone, nullptr);
            }

            continue;
        }

        // Any other message ends the wait, and the zone is listed first to keep the order of
        // arrival.
        if (zonePending)
            flushPendingZone();

        if (size >= 1)
            add (a, matcher.matchAll (b[0], size > 1 ? b[1] : 0, size > 2 ? b[2] : 0), -1, nullptr);
        else
            add (a, {}, -1, nullptr);
    }

    // A zone at the end of a batch may have its port message in the next one, so it stays pending
    // between takes until it is too old.
    if (zonePending && clock() - pendingZone.ms > zoneWaitMs)
        flushPendingZone();

    return (int) (added - before);
}

// Listed with no zone and no controls, the message counts as a controller and as not mapped, not
// as a HUI switch.
void MidiMonitor::flushPendingZone()
{
    zonePending = false;
    add (pendingZone, {}, -1, nullptr);
}

void MidiMonitor::add (const Arrival& a, std::vector<int> ids, int zone, const Arrival* zoneMessage)
{
    // Only the listing stops: takeArrivals goes on matching and tracking zones, so the first line
    // after a pause still has its right zone. A joined pair counts as two messages.
    if (paused)
    {
        passedWhilePaused += zoneMessage != nullptr ? 2 : 1;
        return;
    }

    ++added;
    auto& l = lineAt (added);
    // The slot may still hold an old line, so it is emptied before being filled.
    l = {};
    l.number = added;
    l.seconds = (a.ms - startMs) / 1000.0;
    l.zone = (juce::int8) juce::jlimit (-1, 127, zone);

    if (zoneMessage != nullptr)
    {
        std::copy (zoneMessage->bytes.begin(), zoneMessage->bytes.begin() + 3, l.bytes.begin());
        std::copy (a.bytes.begin(), a.bytes.begin() + 3, l.bytes.begin() + 3);
        l.size = 6;
        l.length = 6;
    }
    else
    {
        l.bytes = a.bytes;
        l.size = a.size;
        l.length = a.length;
    }

    // The limit keeps 256 controls from wrapping to 0 in the byte, which would read as not mapped.
    l.controlCount = (juce::uint8) juce::jmin<size_t> (ids.size(), 255);
    l.first = (juce::int16) (ids.size() > 0 ? ids[0] : 0);
    l.second = (juce::int16) (ids.size() > 1 ? ids[1] : 0);

    if (passes (l, filter))
        shown.push_back (l.number);

    // The ring keeps the newest lines: the shown ones that went go from the list too.
    while (! shown.empty() && shown.front() < firstNumber())
        shown.pop_front();
}

MidiMonitor::Line& MidiMonitor::lineAt (juce::uint64 number)
{
    return ring[(size_t) ((number - 1) % ring.size())];
}

const MidiMonitor::Line& MidiMonitor::lineAt (juce::uint64 number) const
{
    return ring[(size_t) ((number - 1) % ring.size())];
}

const MidiMonitor::Line& MidiMonitor::line (int index) const
{
    jassert (juce::isPositiveAndBelow (index, numLines()));
    return lineAt (firstNumber() + (juce::uint64) juce::jlimit (0, juce::jmax (0, numLines() - 1), index));
}

const MidiMonitor::Line& MidiMonitor::shownLine (int index) const
{
    jassert (juce::isPositiveAndBelow (index, numShown()));
    return lineAt (shown[(size_t) juce::jlimit (0, juce::jmax (0, numShown() - 1), index)]);
}

void MidiMonitor::setPaused (bool shouldPause)
{
    paused = shouldPause;
}

void MidiMonitor::clear()
{
    // The ring is left alone: after five lines numLines becomes 0 and firstNumber 6, the number
    // the next line gets.
    cleared = added;
    shown.clear();
}

//==============================================================================
void MidiMonitor::setFilter (Filter f)
{
    filter = f;
    shown.clear();

    // Going from oldest to newest keeps the numbers ascending, which add needs when it drops lost
    // lines from the front.
    for (int i = 0; i < numLines(); ++i)
        if (passes (line (i), filter))
            shown.push_back (line (i).number);
}

MidiMonitor::Kind MidiMonitor::kindOf (const Line& l)
{
    // Tested before the status byte, since a port message is a controller message too.
    if (l.zone >= 0)
        return Kind::huiSwitches;

    switch (l.bytes[0] & 0xF0)
    {
        case 0x80: case 0x90: return Kind::notes;
        case 0xB0:            return Kind::controllers;
        case 0xE0:            return Kind::pitchBends;
        case 0xF0:            return Kind::system;
        default:              return Kind::otherChannel;
    }
}

bool MidiMonitor::passes (const Line& l, Filter f)
{
    if (f.control != 0)
        return l.controlCount > 0 && (l.first == f.control || l.second == f.control);

    switch (f.kind)
    {
        case Kind::all:       return true;
        case Kind::notMapped: return l.controlCount == 0;
        default:              return kindOf (l) == f.kind;
    }
}

juce::String MidiMonitor::kindName (Kind kind)
{
    switch (kind)
    {
        case Kind::all:          return "All messages";
        case Kind::notes:        return "Notes";
        case Kind::controllers:  return "Controllers";
        case Kind::pitchBends:   return "Pitch bends";
        case Kind::huiSwitches:  return "HUI switches";
        case Kind::otherChannel: return "Other channel messages";
        case Kind::system:       return "System messages";
        case Kind::notMapped:    return "Not mapped";
    }

    return {};
}

//==============================================================================
juce::String MidiMonitor::bytesText (const Line& l)
{
    juce::String s;

    for (int i = 0; i < l.size; ++i)
        s << (i > 0 ? " " : "") << juce::String::toHexString ((int) l.bytes[(size_t) i]).paddedLeft ('0', 2).toUpperCase();

    if (l.length > l.size)
        s << " ... (" << (int) l.length << " bytes)";

    return s;
}

juce::String MidiMonitor::words (const Line& l)
{
    // The port byte comes last in both forms: index 5 in a joined pair, index 2 in a port message
    // alone.
    if (l.zone >= 0)
        return MessageWords::ofHuiSwitch (l.zone, l.bytes[(size_t) (l.size - 1)]);

    return MessageWords::ofMessage (l.bytes.data(), juce::jmin ((int) l.size, 3));
}

juce::String MidiMonitor::controlText (const Line& l)
{
    if (l.controlCount == 0)
        return "Not mapped: " + words (l);

    auto text = controlPlaceName (l.first);

    if (l.controlCount == 2)
        text << " (also " << controlPlaceName (l.second) << ")";
    else if (l.controlCount > 2)
        text << " (also " << controlPlaceName (l.second) << " and " << (l.controlCount - 2) << " more)";

    return text;
}

juce::String MidiMonitor::timeText (const Line& l)
{
    return juce::String (l.seconds, 3);
}

juce::String MidiMonitor::toText (const Line& l)
{
    return timeText (l) + "; " + bytesText (l) + "; " + words (l) + "; " + controlText (l);
}

juce::String MidiMonitor::toJson (const Line& l)
{
    return "{\"time\":" + timeText (l) + ",\"bytes\":" + jsonString (bytesText (l)) + ",\"words\":" + jsonString (words (l))
           + ",\"control\":" + jsonString (controlText (l)) + "}";
}

juce::String MidiMonitor::exportText() const
{
    juce::String text;
    // Only a first guess at the size, to spare repeated growing; longer lines still fit.
    text.preallocateBytes ((size_t) numShown() * 96);

    for (int i = 0; i < numShown(); ++i)
        text << toText (shownLine (i)) << "\n";

    return text;
}
