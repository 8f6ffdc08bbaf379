/*
 * Plays a MIDI control unit on the virtual bus, so that the program can work without the hardware.
 * Messages from the program enter at receive: on the normal port they are recorded as mapping
 * transfers, and a request naming this model swaps that port for the upgrade port, whose bytes are
 * gathered into frames and answered through reply. A complete transfer fills slotTable, from which
 * touchSlot works out what a control sends. Floods and delayed replies run on threads of their
 * own, which are joined before the unit removes its ports.
 */
#include "VirtualUnit.h"
#include "TouchFile.h"

#include "document/SafeFiles.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

// Sends replies after a delay from one thread, so that the program's sending thread is not held
// up. They leave in the order they were posted, not by due time: a later one with a shorter delay
// waits behind the front of the queue.
struct VirtualZantorUnit::DelayedReplies
{
    explicit DelayedReplies (std::shared_ptr<VirtualMidiBus> b) : bus (std::move (b)), sender ([this] { run(); }) {}

    ~DelayedReplies()
    {
        {
            // Set under the mutex, so that the thread cannot test the flag and then fall asleep
            // past the notification. Replies still queued are dropped.
            const std::lock_guard<std::mutex> l (mutex);
            stopping = true;
        }
        wake.notify_all();
        sender.join();
    }

    void post (int delayMs, const juce::String& port, std::vector<juce::MidiMessage> messages)
    {
        {
            const std::lock_guard<std::mutex> l (mutex);
            queue.push_back ({ std::chrono::steady_clock::now() + std::chrono::milliseconds (delayMs), port, std::move (messages) });
        }
        wake.notify_all();
    }

private:
    struct Reply
    {
        std::chrono::steady_clock::time_point due;
        juce::String port;
        std::vector<juce::MidiMessage> messages;
    };

    void run()
    {
        std::unique_lock<std::mutex> l (mutex);

        while (! stopping)
        {
            if (queue.empty())
            {
                wake.wait (l);
                continue;
            }

            // Releases the mutex while it waits. A newly posted reply wakes it but joins the back,
            // so it sleeps on for the front one. True means the object is being destroyed.
            if (wake.wait_until (l, queue.front().due, [this] { return stopping; }))
                break;

            if (std::chrono::steady_clock::now() < queue.front().due)
                continue;

            auto reply = std::move (queue.front());
            queue.pop_front();
            // Released while sending, so that post, which is called under the unit's lock, does
            // not have to wait for the bus.
            l.unlock();

            for (auto& m : reply.messages)
                bus->sendToProgram (reply.port, m);

            l.lock();
        }
    }

    std::shared_ptr<VirtualMidiBus> bus;
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<Reply> queue;
    bool stopping = false;
    // Declared last because the thread starts during construction and uses the members above.
    std::thread sender;
};

VirtualZantorUnit::VirtualZantorUnit (std::shared_ptr<VirtualMidiBus> b, int m, juce::File folder)
    : bus (std::move (b)), model (m), recordFolder (std::move (folder))
{
    addNormalPorts();
    showState();
}

void VirtualZantorUnit::showState() const
{
    // A person or a script can see which mode the unit is in.
    if (recordFolder.isDirectory())
        recordFolder.getChildFile ("state").replaceWithText (upgradeMode ? "upgrade\n" : "normal\n", false, false, "\n");
}

//==============================================================================
struct VirtualZantorUnit::Flood
{
    // The rate is raised to at least 1 because run divides by it. The list must not be empty,
    // since run takes a remainder by its size; flood() sees to that.
    Flood (VirtualZantorUnit& u, juce::Array<juce::MidiMessage> m, int n, int r)
        : unit (u), messages (std::move (m)), count (n), rate (juce::jmax (1, r)), sender ([this] { run(); })
    {
    }

    // Blocks until run has returned, which can take the rest of a nap and the writing of
    // flood-done.
    ~Flood()
    {
        stopping = true;
        sender.join();
    }

    void run()
    {
        using clock = std::chrono::steady_clock;
        const auto start = clock::now();
        const auto period = std::chrono::duration<double> (1.0 / rate);
        // Wakes every millisecond, as a USB unit sends a frame of messages every millisecond
        // (at a slow rate, once a message, every 10 ms at most).
        const auto nap = std::chrono::microseconds (juce::jlimit (1000, 10000, (int) (1000000 / rate)));
        juce::int64 done = 0;

        while (! stopping && done < count)
        {
            // Works from the time since the start, so a late wake-up is made good by a larger
            // batch and the rate does not drift. At 1000 a second, 5.4 ms in, 5 + 1 = 6 messages
            // are due; the added one makes the first leave at once.
            const auto due = juce::jmin ((juce::int64) count,
                                         (juce::int64) (std::chrono::duration<double> (clock::now() - start) / period) + 1);

            for (; done < due && ! stopping; ++done)
            {
                // Goes round the list: with three messages, number 7 counted from 0 sends entry 1.
                unit.touch (messages.getReference ((int) (done % messages.size())));
                sent = done + 1;
            }

            if (done < count)
                std::this_thread::sleep_for (nap);
        }

        const auto seconds = std::chrono::duration<double> (clock::now() - start).count();

        // Written after an early stop too, with the number actually sent.
        if (unit.recordFolder.isDirectory())
            unit.recordFolder.getChildFile ("flood-done").replaceWithText ("sent " + juce::String (done) + " messages in "
                                                                          + juce::String (seconds, 3) + " s\n", false, false, "\n");
        // Set after the file is written, so whoever sees isFlooding turn false finds the result in
        // place.
        finished = true;
    }

    VirtualZantorUnit& unit;
    const juce::Array<juce::MidiMessage> messages;
    const juce::int64 count;
    const int rate;
    std::atomic<bool> stopping { false }, finished { false };
    std::atomic<juce::int64> sent { 0 };
    std::thread sender;
};

void VirtualZantorUnit::flood (const juce::Array<juce::MidiMessage>& messages, int count, int rate)
{
    const juce::ScopedLock sl (floodLock);
    // Joins the old flood's thread. That thread writes flood-done on its way out, so the file is
    // deleted after this and before the new flood starts; otherwise an old result could pass for
    // the new one.
    runningFlood = nullptr;

    if (recordFolder.isDirectory())
        recordFolder.getChildFile ("flood-done").deleteFile();

    if (! messages.isEmpty() && count > 0)
        runningFlood = std::make_unique<Flood> (*this, messages, count, rate);
}

bool VirtualZantorUnit::isFlooding() const
{
    const juce::ScopedLock sl (floodLock);
    return runningFlood != nullptr && ! runningFlood->finished;
}

juce::int64 VirtualZantorUnit::getFloodSent() const
{
    const juce::ScopedLock sl (floodLock);
    // The total stays readable after the flood has ended, until the next flood() or stopFlood()
    // discards it.
    return runningFlood != nullptr ? runningFlood->sent.load() : 0;
}

void VirtualZantorUnit::stopFlood()
{
    const juce::ScopedLock sl (floodLock);
    runningFlood = nullptr;
}

VirtualZantorUnit::~VirtualZantorUnit()
{
    // Both threads end before the lock is taken. Removing the output port below matters because
    // the bus holds a plain pointer to this object.
    stopFlood();
    delayedReplies.reset(); // nothing leaves after this

    const juce::ScopedLock sl (lock);

    if (upgradeMode)
    {
        bus->removeOutputPort (upgradePortName);
        bus->removeInputPort (upgradePortName);
    }
    else
    {
        removeNormalPorts();
    }
}

void VirtualZantorUnit::addNormalPorts()
{
    bus->addOutputPort (getPortName(), this);
    bus->addInputPort (getPortName());
}

void VirtualZantorUnit::removeNormalPorts()
{
    bus->removeOutputPort (getPortName());
    bus->removeInputPort (getPortName());
}

juce::String VirtualZantorUnit::getPortName() const
{
    return model == 161 ? "Zantor X+ (virtual)" : "Zantor M+ (virtual)";
}

int VirtualZantorUnit::getNumTransfers() const
{
    const juce::ScopedLock sl (lock);
    return (int) transfers.size();
}

VirtualZantorUnit::Transfer VirtualZantorUnit::getTransfer (int index) const
{
    const juce::ScopedLock sl (lock);
    // An index out of range gives an empty Transfer.
    return juce::isPositiveAndBelow (index, (int) transfers.size()) ? transfers[(size_t) index] : Transfer();
}

std::array<TransferRecord, numTransferSlots> VirtualZantorUnit::getSlotTable() const
{
    const juce::ScopedLock sl (lock);
    return slotTable;
}

void VirtualZantorUnit::receive (const juce::String& portName, const juce::MidiMessage& message)
{
    // Runs on the program's sending thread, inside the bus's own lock. Both locks are re-entrant,
    // so the calls below may change the ports and lock again.
    const juce::ScopedLock sl (lock);
    const auto* raw = message.getRawData();
    const auto size = message.getRawDataSize();

    if (portName == upgradePortName)
    {
        upgradeWire.insert (upgradeWire.end(), raw, raw + size);

        if (size == 3 && raw[0] == 0x9F)
            upgradeTimes.push_back (juce::Time::getMillisecondCounterHiRes());

        // One 9F message carries one byte of a frame as two nibbles: 9F 05 0A gives 0x5A.
        if (size == 3 && raw[0] == 0x9F)
            receiveUpgradeByte ((juce::uint8) (((raw[1] & 15) << 4) | (raw[2] & 15)));
        else
            problems.add ("a message that is no frame byte");
        return;
    }

    // The enter-upgrade-mode request for this unit's model (9- or 8-byte form).
    const bool request9 = size == 9 && raw[5] == 0x00 && raw[6] == 0x7F && raw[7] == 0x7F;
    const bool request8 = size == 8 && raw[5] == 0x55 && raw[6] == 0x7F;

    if (message.isSysEx() && raw[1] == 0x1D && raw[2] == 0x03 && (request9 || request8))
    {
        // The model number comes as two 7-bit halves: 156 arrives as 01 1C, since 1 * 128 + 28 =
        // 156. A request for another model has no effect and is not recorded in a transfer.
        if (((raw[3] << 7) | raw[4]) == model)
        {
            // Counts repeated requests as well, including those that arrive when the unit has
            // already switched.
            ++upgradeRequests;

            if (! upgradeMode)
                enterUpgradeMode();
        }
        return;
    }

    // The header of a mapping transfer: F0 1D 03 model model protocol mode 7F F7.
    if (message.isSysEx() && size == 9 && raw[1] == 0x1D && raw[2] == 0x03 && raw[7] == 0x7F
        && raw[6] >= 1 && raw[6] <= 4)
    {
        // A header starts a new transfer even when the previous one was not closed; that one stays
        // in the list as it stands and is not written to the folder.
        transfers.emplace_back();
        auto& t = transfers.back();
        std::copy (raw, raw + 9, t.header.begin());
        t.bytes.append (raw, (size_t) size);
        t.messageTimesMs.push_back (juce::Time::getMillisecondCounterHiRes());
        receiving = true;
        pendingNibble = -1;
        pendingRecord.clear();
        return;
    }

    if (! receiving)
        return;

    // Whatever gets this far is kept, of a known form or not, so the recording shows what was
    // really sent.
    auto& t = transfers.back();
    t.bytes.append (raw, (size_t) size);
    t.messageTimesMs.push_back (juce::Time::getMillisecondCounterHiRes());

    if (size == 3 && raw[0] == 0x9F)
    {
        const auto byte = (juce::uint8) (((raw[1] & 15) << 4) | (raw[2] & 15));
        pendingRecord.push_back (byte);

        if (pendingRecord.size() == 6)
        {
            // Six bytes make a record. Surplus records are counted but not stored, so
            // recordsReceived can exceed the size of the array and a reader must cap it.
            if (t.recordsReceived < numTransferSlots)
                std::copy (pendingRecord.begin(), pendingRecord.end(), t.records[(size_t) t.recordsReceived].begin());

            ++t.recordsReceived;
            pendingRecord.clear();
        }
    }
    else if (size == 3 && raw[0] == 0x9E && raw[1] == 0x7F && raw[2] == 0x7F)
    {
        t.closed = true;
        finishTransfer();
    }
}

void VirtualZantorUnit::finishTransfer()
{
    receiving = false;
    auto& t = transfers.back();

    // Just a full set replaces the table. A transfer with too few or too many records is still
    // saved below but leaves the controls as they were.
    if (t.recordsReceived == numTransferSlots)
        slotTable = t.records;

    if (recordFolder.isDirectory())
    {
        // Numbers go on from the recordings already in the folder, whoever made them.
        const auto bin = SafeFiles::claimNextNumbered (recordFolder, "transfer-", ".bin");

        if (bin != juce::File())
        {
            bin.replaceWithData (t.bytes.getData(), t.bytes.getSize());
            bin.withFileExtension ("txt").replaceWithText (describe (t));
        }
    }
}

//==============================================================================
bool VirtualZantorUnit::isInUpgradeMode() const          { const juce::ScopedLock sl (lock); return upgradeMode; }
// These getters return copies taken under the lock, so a check can read them while the program is
// still sending.
int VirtualZantorUnit::getNumUpgradeRequests() const      { const juce::ScopedLock sl (lock); return upgradeRequests; }
int VirtualZantorUnit::getNumUpgrades() const             { const juce::ScopedLock sl (lock); return upgradesDone; }
juce::MemoryBlock VirtualZantorUnit::getWrittenImage() const { const juce::ScopedLock sl (lock); return writtenImage; }
std::vector<int> VirtualZantorUnit::getBlockSequences() const { const juce::ScopedLock sl (lock); return sequences; }
juce::StringArray VirtualZantorUnit::getProblems() const  { const juce::ScopedLock sl (lock); return problems; }
std::vector<juce::uint8> VirtualZantorUnit::getUpgradeBytes() const { const juce::ScopedLock sl (lock); return upgradeBytes; }
std::vector<juce::uint8> VirtualZantorUnit::getUpgradeWire() const  { const juce::ScopedLock sl (lock); return upgradeWire; }
std::vector<double> VirtualZantorUnit::getUpgradeByteTimes() const  { const juce::ScopedLock sl (lock); return upgradeTimes; }
void VirtualZantorUnit::setFaults (const Faults& f)       { const juce::ScopedLock sl (lock); faults = f; }

// Reads one fault a line; # starts a comment and the case of the name does not matter. Blocks
// count from 0, and numbers left out fall back: "early-reply 3" means block 3, answered at byte
// 100. An unknown name is reported if the caller passed a list, and is otherwise ignored.
VirtualZantorUnit::Faults VirtualZantorUnit::parseFaults (const juce::String& text, juce::StringArray* problems)
{
    Faults f;
    juce::StringArray lines;
    lines.addLines (text);

    for (auto line : lines)
    {
        line = line.upToFirstOccurrenceOf ("#", false, false).trim();

        if (line.isEmpty())
            continue;

        auto words = juce::StringArray::fromTokens (line, " \t", {});
        const auto name = words[0].toLowerCase();
        const auto number = [&words] (int i, int fallback) { return words.size() > i ? words[i].getIntValue() : fallback; };

        if (name == "silent-connect")      f.silentConnect = true;
        else if (name == "silent-erase")   f.silentErase = true;
        else if (name == "silent-reset")   f.silentReset = true;
        else if (name == "silent-block")   f.silentBlock = number (1, 0);
        else if (name == "early-reply")  { f.earlyReplyBlock = number (1, 0); f.earlyReplyAt = number (2, 100); }
        else if (name == "noise")          f.noise = true;
        else if (name == "stale-reply")    f.staleReplyAtConnect = true;
        else if (name == "vanish")         f.vanishBlock = number (1, 0);
        else if (name == "reply-delay")    f.replyDelayMs = juce::jlimit (0, 60000, number (1, 0));
        else if (problems != nullptr)      problems->add ("unknown fault '" + line + "'");
    }

    return f;
}

// Called from receive with the lock already held. The image, the frame and the sequences start
// empty, while the problems and the counts of requests and upgrades carry over. A faults file
// replaces the whole set, including what setFaults gave.
void VirtualZantorUnit::enterUpgradeMode()
{
    const juce::ScopedLock sl (lock);

    // A person can make the unit misbehave for the next upgrade.
    if (const auto file = recordFolder.getChildFile ("faults"); recordFolder.isDirectory() && file.existsAsFile())
        faults = parseFaults (file.loadFileAsString(), &problems);

    removeNormalPorts();
    upgradeMode = true;
    frame.clear();
    upgradeBytes.clear();
    upgradeWire.clear();
    upgradeTimes.clear();
    writtenImage.reset();
    sequences.clear();
    blocksInUpgrade = 0;
    expectedSequence = 0;
    bus->addOutputPort (upgradePortName, this);
    // Written before the input port appears, so whoever sees both upgrade ports finds the state
    // already changed.
    showState();
    bus->addInputPort (upgradePortName);
}

void VirtualZantorUnit::touch (const juce::MidiMessage& message)
{
    // Goes through the bus's queue, so the caller does not wait for the program to handle it. The
    // normal port's name is used in either mode.
    bus->sendToProgram (getPortName(), message);
}

// Derives what a control sends from its six-byte record. r[0] chooses the kind of message and r[1]
// holds the status byte without its top bit, so 0x10 gives 0x90 and 0x30 gives 0xB0.
juce::Array<juce::MidiMessage> VirtualZantorUnit::messagesOfSlot (int slot, const TransferRecord& r)
{
    const auto status = (int) (r[1] & 0x7F) | 0x80;
    const auto d = [] (int v) { return (juce::uint8) (v & 0x7F); };
    const int id = controlOfSlot (slot);
    const bool turns = controlKind (id) == kindKnob || controlKind (id) == kindJogWheel;

    switch (r[0])
    {
        case 0x09:
            return { juce::MidiMessage (status, d (r[2]), d (r[3])) };

        case 0x0E:
            // The centre of the pitch-bend range: 0x40 * 128 + 0 = 8192 out of 0 to 16383.
            return { juce::MidiMessage (status, 0x00, 0x40) };

        // The order of these tests matters: a switch has 0x2F in r[4], so it would pass for a
        // fader if the test for a non-zero r[4] came first.
        case 0x0B:
            // HUI: a switch's zone and port; a fader's high and low byte.
            if (r[2] == 0x0F && r[4] == 0x2F)
                return { juce::MidiMessage (status, 0x0F, d (r[3])), juce::MidiMessage (status, 0x2F, d (r[5])) };

            // Two controllers carry one 14-bit value, high part first: 0x40 and 0x00 make 8192,
            // the middle.
            if (r[4] != 0 && ! turns)
                return { juce::MidiMessage (status, d (r[2]), 0x40), juce::MidiMessage (status, d (r[4]), 0x00) };

            // One step: to the right (the jog wheel's left direction the other way).
            if (turns)
                return { juce::MidiMessage (status, d (r[2]), id == 73 ? 0x41 : 0x01) };

            return { juce::MidiMessage (status, d (r[2]), d (r[3])) };

        default:
            return {};
    }
}

void VirtualZantorUnit::touchSlot (int slot)
{
    // Slots count from 1 and the table from 0. The range test accepts 0, hence the second
    // condition.
    if (! juce::isPositiveAndNotGreaterThan (slot, numTransferSlots) || slot == 0)
        return;

    TransferRecord record;
    {
        // The record is copied under the lock and sent after its release, so a transfer arriving
        // meanwhile cannot mix two records.
        const juce::ScopedLock sl (lock);
        record = slotTable[(size_t) (slot - 1)];
    }

    for (auto& m : messagesOfSlot (slot, record))
        touch (m);
}

void VirtualZantorUnit::leaveUpgradeMode()
{
    // Called with the lock held. The state is written last, so whoever reads "normal" finds the
    // normal ports back.
    bus->removeOutputPort (upgradePortName);
    bus->removeInputPort (upgradePortName);
    upgradeMode = false;
    addNormalPorts();
    showState();
}

void VirtualZantorUnit::reply (int code)
{
    std::vector<juce::MidiMessage> messages;

    // Puts a clock byte and an unrelated controller message ahead of the reply, which the program
    // has to skip.
    if (faults.noise)
    {
        const juce::uint8 stray[] = { 0xF8 };
        messages.push_back (juce::MidiMessage (stray, 1, 0.0));
        messages.push_back (juce::MidiMessage (0xB0, 0x33, 0x01));
    }

    messages.push_back (juce::MidiMessage (0x9F, code, 0x00));

    if (faults.replyDelayMs > 0)
    {
        // Made on first need, so a unit without delays runs no extra thread.
        if (delayedReplies == nullptr)
            delayedReplies = std::make_unique<DelayedReplies> (bus);

        delayedReplies->post (faults.replyDelayMs, upgradePortName, std::move (messages));
        return;
    }

    for (auto& m : messages)
        bus->sendToProgram (upgradePortName, m);
}

void VirtualZantorUnit::receiveUpgradeByte (juce::uint8 byte)
{
    upgradeBytes.push_back (byte);
    frame.push_back (byte);

    // Frames start with ten 0x55 and 1D 03 00 49; anything else before that is stray.
    static const juce::uint8 preamble[] = { 0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x1D, 0x03, 0x00, 0x49 };
    const auto n = frame.size();

    // Checks each preamble byte as it arrives, so those before it are known to match. A wrong one
    // discards the run so far and itself; matching starts again with the next byte.
    if (n <= 14 && frame[n - 1] != preamble[n - 1])
    {
        problems.add ("stray byte before a frame");
        frame.clear();
        return;
    }

    // The fifteenth byte is the command, and the length of the frame depends on it.
    if (n < 15)
        return;

    const bool write = frame[14] == 0x01;

    // earlyReplyAt counts the bytes of the frame from 1, preamble included, so a value below 15
    // has no effect and 100 falls within the data.
    if (write && faults.earlyReplyBlock == blocksInUpgrade && (int) n == faults.earlyReplyAt)
    {
        // The early reply reaches the program before the block's next byte is sent, as it
        // would from a unit that answers mid-block.
        reply (0x01);
        bus->waitUntilDelivered();
    }

    // A write has 14 preamble bytes, the command, 2 more bytes, 512 of data and the checksum: 530.
    // Other commands, unknown ones too, take 17.
    if ((int) n == (write ? 530 : 17))
        frameComplete();
}

// Acts on a whole frame by its command. Connect (7F) restarts the sequence, and erase (00) empties
// the image and the block count, so a second attempt in the same upgrade mode needs both before
// its first block.
void VirtualZantorUnit::frameComplete()
{
    const auto n = frame.size();
    unsigned sum = 0;
    for (size_t i = 0; i + 1 < n; ++i)
        sum += frame[i];

    // The checksum is the low byte of the sum of all bytes before it, preamble included. The
    // preamble adds up to 955, so an erase frame whose sixteenth byte is 0 sums to 0x3BB and must
    // end in 0xBB.
    const bool checksumOk = (juce::uint8) (sum & 0xFF) == frame[n - 1];
    const auto command = frame[14];

    // Noted as a problem; the command is still carried out.
    if (! checksumOk)
        problems.add ("bad checksum in a frame of command " + juce::String (command));

    if (command == 0x7F)
    {
        expectedSequence = 0;
        if (! faults.silentConnect) reply (0x7F);

        // Sent straight to the bus and not through reply, so neither the delay nor the noise
        // applies to it.
        if (faults.staleReplyAtConnect)
            bus->sendToProgram (upgradePortName, juce::MidiMessage (0x80, 0x00, 0x00));
    }
    else if (command == 0x00)
    {
        writtenImage.reset();
        sequences.clear();
        blocksInUpgrade = 0;
        if (! faults.silentErase) reply (0x00);
    }
    else if (command == 0x01)
    {
        const int sequence = frame[15];
        sequences.push_back (sequence);

        // The sequence is one byte, so the block after 255 is expected to carry 0. The expectation
        // counts blocks received and does not follow the number sent: after 0, 1, 3 the next one
        // expected is 3.
        if (sequence != (expectedSequence & 0xFF))
            problems.add ("block " + juce::String (blocksInUpgrade) + " has sequence " + juce::String (sequence));

        ++expectedSequence;
        writtenImage.append (frame.data() + 17, 512);

        // Worked out before the block count goes up. A block with an early reply had its answer in
        // receiveUpgradeByte and gets no second one.
        const bool silent = faults.silentBlock == blocksInUpgrade || faults.earlyReplyBlock == blocksInUpgrade;

        if (faults.vanishBlock == blocksInUpgrade)
        {
            // Unplugged in the middle of the write: its ports are gone, it answers nothing.
            bus->removeOutputPort (upgradePortName);
            bus->removeInputPort (upgradePortName);
            // Cleared so that the fault fires once. The block's data is already in the image.
            faults.vanishBlock = -1;
            ++blocksInUpgrade;
            return;
        }

        ++blocksInUpgrade;

        if (! silent)
            reply (0x01);
    }
    else if (command == 0x02)
    {
        // Queued before the ports go. The bus delivers by the name on the program's open input and
        // not by its port list, so the answer still arrives after leaveUpgradeMode if that input
        // stays open.
        if (! faults.silentReset)
            reply (0x02);

        ++upgradesDone;

        if (recordFolder.isDirectory())
        {
            const auto bin = SafeFiles::claimNextNumbered (recordFolder, "firmware-", ".bin");

            if (bin != juce::File())
                bin.replaceWithData (writtenImage.getData(), writtenImage.getSize());
        }

        frame.clear();
        leaveUpgradeMode();
        return;
    }
    else
    {
        problems.add ("unknown command " + juce::String (command));
    }

    frame.clear();
}

juce::String VirtualZantorUnit::describe (const Transfer& t)
{
    auto hex = [] (const juce::uint8* bytes, size_t count)
    {
        juce::StringArray parts;
        for (size_t i = 0; i < count; ++i)
            parts.add (juce::String::toHexString ((int) bytes[i]).paddedLeft ('0', 2).toUpperCase());
        return parts.joinIntoString (" ");
    };

    const int deviceModel = (t.header[3] << 7) | t.header[4];
    // Modes run from 1 to 4, so entry 0 is blank; the limit below keeps any other header byte
    // inside the array.
    static const char* const modes[] = { "", "Mackie", "Logic Pro", "Pro Tools", "User Define" };

    juce::String text;
    text << "header: " << hex (t.header.data(), t.header.size())
         << "  (device model " << deviceModel << ", protocol " << (t.header[5] == 0 ? "MCP" : "HUI")
         << ", mode " << (int) t.header[6] << " " << modes[juce::jlimit (0, 4, (int) t.header[6])] << ")\n";

    // A short transfer lists just the slots it filled, while the last line gives the full count,
    // surplus records included.
    for (int s = 0; s < juce::jmin (t.recordsReceived, numTransferSlots); ++s)
        text << "slot " << juce::String (s + 1).paddedLeft (' ', 2) << ": " << hex (t.records[(size_t) s].data(), 6) << "\n";

    text << "records: " << t.recordsReceived << ", closing message: " << (t.closed ? "9E 7F 7F" : "missing") << "\n";
    return text;
}

//==============================================================================
namespace
{
    std::shared_ptr<VirtualMidiBus> installedBus;
    std::unique_ptr<VirtualZantorUnit> installedUnit;
}

bool installVirtualUnitFromEnvironment()
{
    const auto folderName = juce::SystemStats::getEnvironmentVariable ("LAYRA_VIRTUAL_UNIT", {});

    if (folderName.isEmpty() || installedUnit != nullptr)
        return false;

    // A relative name is taken from the working directory, an absolute one as it stands. The
    // folder has to exist before the unit is built, because the constructor writes its state file
    // only into an existing one.
    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (folderName);
    folder.createDirectory();

    installedBus = std::make_shared<VirtualMidiBus>();
    installedUnit = std::make_unique<VirtualZantorUnit> (installedBus, 156, folder);
    // Done last, when the unit's ports are already on the bus, so the program finds them at its
    // first look.
    MidiPorts::set (std::make_unique<CombinedMidiPorts> (std::make_unique<SystemMidiPorts>(), installedBus));
    return true;
}

void takeVirtualUnitTouches()
{
    // A person (or a test) touches the unit's controls by writing a file "touch" into the
    // unit's folder: one message per line as hex bytes ("90 10 7F"), or a flood of them.
    // The file is taken (removed) and its messages go out of the unit's port.
    if (installedUnit == nullptr)
        return;

    const auto file = installedUnit->getRecordFolder().getChildFile ("touch");

    if (! file.exists())
        return;

    const auto contents = TouchFile::takeAll (file);

    // A flood runs on in its own thread and replaces one still going; plain messages are queued
    // here in the order of the file.
    if (contents.floodCount > 0)
        installedUnit->flood (contents.messages, contents.floodCount, contents.floodRate);
    else
        for (auto& message : contents.messages)
            installedUnit->touch (message);
}

namespace
{
    struct TouchFileWatcher final : public juce::Timer
    {
        // The timer calls back on the message thread, so the file is looked for ten times a second
        // while the message loop runs.
        TouchFileWatcher() { startTimer (100); }
        void timerCallback() override { takeVirtualUnitTouches(); }
    };

    std::unique_ptr<TouchFileWatcher> touchWatcher;
}

void watchVirtualUnitTouches()
{
    if (installedUnit != nullptr && touchWatcher == nullptr)
        touchWatcher = std::make_unique<TouchFileWatcher>();
}

void uninstallVirtualUnit()
{
    // The watcher goes first, so no touch is taken for a unit that is being removed. The program's
    // ports are reset next, and the unit goes before the bus pointer, since its destructor still
    // removes its ports from that bus.
    touchWatcher = nullptr;

    if (installedUnit == nullptr)
        return;

    MidiPorts::set (nullptr);
    installedUnit.reset();
    installedBus.reset();
}
