#pragma once

// A simulated Zantor unit behind virtual MIDI ports, so that the editor and the
// firmware upgrader can be tried and tested without hardware. It decodes the mapping
// transfers it receives, keeps the unit's slot table and records every transfer.

#include "wire/MappingTransfer.h"
#include "VirtualMidiBus.h"

class VirtualZantorUnit : public VirtualMidiDevice
{
public:
    // model: 156 (M+) or 161 (X+). When recordFolder is a folder, every finished transfer
    // is written there as transfer-N.bin (the bytes received) and transfer-N.txt (decoded),
    // N going on after the highest number already there; the file "state" there says
    // "normal" or "upgrade".
    VirtualZantorUnit (std::shared_ptr<VirtualMidiBus> bus, int model = 156, juce::File recordFolder = {});
    ~VirtualZantorUnit() override;

    juce::String getPortName() const;

    struct Transfer
    {
        juce::MemoryBlock bytes;                    // every byte received, in order
        std::array<juce::uint8, 9> header {};
        std::array<TransferRecord, numTransferSlots> records {};
        int recordsReceived = 0;
        bool closed = false;                        // the closing message arrived
        std::vector<double> messageTimesMs;         // when each message arrived, header first
    };

    int getNumTransfers() const;
    Transfer getTransfer (int index) const;

    // The unit's slot table: the records of the last complete transfer.
    std::array<TransferRecord, numTransferSlots> getSlotTable() const;

    void receive (const juce::String& portName, const juce::MidiMessage& message) override;

    // The decoded form written to transfer-N.txt.
    static juce::String describe (const Transfer& transfer);

    //==============================================================================
    // Upgrade mode. On the enter-upgrade-mode request for its model the unit "restarts":
    // its ports go away and an input and an output port named upgradePortName appear. It
    // answers connect, erase, each complete block and reset, and restarts into its normal
    // mode after the reset. With a record folder it writes the image it received to
    // firmware-N.bin.
    static constexpr const char* upgradePortName = "Orvex firmware upgrade (virtual)";

    bool isInUpgradeMode() const;
    int getNumUpgradeRequests() const;
    int getNumUpgrades() const;                  // upgrades that ended with a reset
    juce::MemoryBlock getWrittenImage() const;   // the blocks of the current or last upgrade
    std::vector<int> getBlockSequences() const;  // sequence numbers of the blocks received
    juce::StringArray getProblems() const;       // bad checksums, sequences, stray bytes
    std::vector<juce::uint8> getUpgradeBytes() const; // every frame byte received in upgrade mode
    std::vector<juce::uint8> getUpgradeWire() const;  // the raw messages that carried them
    std::vector<double> getUpgradeByteTimes() const;  // when each frame byte arrived (ms)

    // Ways to misbehave, for tests.
    struct Faults
    {
        bool silentConnect = false, silentErase = false, silentReset = false;
        int silentBlock = -1;        // no reply to this block (counting from 0)
        int earlyReplyBlock = -1;    // replies to this block after byte earlyReplyAt, not at its end
        int earlyReplyAt = 100;
        bool noise = false;          // stray and one-byte messages before every reply
        int replyDelayMs = 0;        // replies leave this long after the frame's last byte
        bool staleReplyAtConnect = false; // a Note Off on note 0 (the erase reply's code) after the connect reply
        int vanishBlock = -1;        // its upgrade ports disappear on this block, as if unplugged
    };
    void setFaults (const Faults& faults);

    // Faults as a person writes them into the file "faults" of the record folder, one
    // per line: silent-connect, silent-erase, silent-reset, silent-block N,
    // early-reply N [AT], noise, stale-reply, reply-delay MS, vanish N; "#" starts a comment.
    // Unknown lines are listed in problems. The file is read at every upgrade request.
    static Faults parseFaults (const juce::String& text, juce::StringArray* problems = nullptr);

    // Puts the unit into its upgrade mode at once, as the request would.
    void enterUpgradeMode();

    // A control touched on the unit: the message goes out of its normal port.
    void touch (const juce::MidiMessage& message);

    // What the unit sends when a person works the control of a slot whose record is this:
    // a key pressed, a knob turned one step to the right, the jog wheel turned one step (its
    // slot says which way), a fader moved to its middle. A HUI switch is its zone, then its
    // port; a HUI fader its high, then its low byte. Nothing for a slot without a message.
    static juce::Array<juce::MidiMessage> messagesOfSlot (int slot, const TransferRecord& record);
    // Works the control of a slot of the unit's table (the records of the last transfer).
    void touchSlot (int slot);

    // A flood: count messages going round the messages given, rate of them a second, sent
    // from a thread of the unit's own (on time on average: what falls due while the thread
    // sleeps leaves when it wakes, every millisecond, as a USB unit's frames do). A new flood ends the
    // one running. With a record folder, the file "flood-done" there says how many went out
    // and in how long when a flood has ended.
    void flood (const juce::Array<juce::MidiMessage>& messages, int count, int rate);
    // Whether a flood is running, and how many messages the last one sent so far.
    bool isFlooding() const;
    juce::int64 getFloodSent() const;
    void stopFlood();
    juce::File getRecordFolder() const { return recordFolder; }

protected:
    std::shared_ptr<VirtualMidiBus> bus;
    const int model;
    const juce::File recordFolder;
    mutable juce::CriticalSection lock;

private:
    void showState() const;
    void finishTransfer();
    void receiveUpgradeByte (juce::uint8 byte);
    void frameComplete();
    void reply (int code);
    void leaveUpgradeMode();
    void addNormalPorts();
    void removeNormalPorts();

    // Replies that leave later, sent by a thread of the unit's own (as a unit's processor
    // answers in its own time): the program's sending thread never waits for them.
    struct DelayedReplies;
    std::unique_ptr<DelayedReplies> delayedReplies;
    struct Flood;
    std::unique_ptr<Flood> runningFlood;
    juce::CriticalSection floodLock;

    bool upgradeMode = false;
    int upgradeRequests = 0, upgradesDone = 0, blocksInUpgrade = 0, expectedSequence = 0;
    std::vector<juce::uint8> frame, upgradeBytes, upgradeWire;
    std::vector<double> upgradeTimes;
    juce::MemoryBlock writtenImage;
    std::vector<int> sequences;
    juce::StringArray problems;
    Faults faults;

    std::vector<Transfer> transfers;
    bool receiving = false;
    int pendingNibble = -1;
    std::vector<juce::uint8> pendingRecord;
    std::array<TransferRecord, numTransferSlots> slotTable {};

    JUCE_DECLARE_NON_COPYABLE (VirtualZantorUnit)
};

// With LAYRA_VIRTUAL_UNIT naming a folder, puts a virtual M+ unit beside the system's
// MIDI ports (its port passes the Connect filter) and records its transfers in that
// folder. Returns whether it did.
bool installVirtualUnitFromEnvironment();

// In the editor: the installed unit sends the messages a person writes into the file
// "touch" of its folder (one message per line, hex bytes such as "90 10 7F").
void watchVirtualUnitTouches();
// The same, once (where no message loop runs: layra-cli monitor).
void takeVirtualUnitTouches();
void uninstallVirtualUnit();
