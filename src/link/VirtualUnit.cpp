/*
 * Plays the receiving end of "Send Data". Messages for the unit's port arrive in receive(), which
 * opens a transfer at a header, joins nibbles into six-byte records and calls finishTransfer() at
 * the closing note-on. Only a transfer with exactly 98 records replaces the slot table; a closed
 * one is written to the record folder if that exists. The getters take the same lock as receive()
 * and return copies, so they can be called while messages arrive. The two functions at the end put
 * one unit beside the system's ports and take it away again.
 */
#include "VirtualUnit.h"

VirtualZantorUnit::VirtualZantorUnit (std::shared_ptr<VirtualMidiBus> b, int m, juce::File folder)
    : bus (std::move (b)), model (m), recordFolder (std::move (folder))
{
    // Done in the body because the port name depends on model, and because the bus is handed a
    // pointer to this unit, whose members are all set by now.
    bus->addOutputPort (getPortName(), this);
}

VirtualZantorUnit::~VirtualZantorUnit()
{
    bus->removeOutputPort (getPortName());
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
    // An index outside the list gives an empty Transfer.
    return juce::isPositiveAndBelow (index, (int) transfers.size()) ? transfers[(size_t) index] : Transfer();
}

std::array<TransferRecord, numTransferSlots> VirtualZantorUnit::getSlotTable() const
{
    const juce::ScopedLock sl (lock);
    return slotTable;
}

void VirtualZantorUnit::receive (const juce::String&, const juce::MidiMessage& message)
{
    const juce::ScopedLock sl (lock);
    const auto* raw = message.getRawData();
    const auto size = message.getRawDataSize();

    // The header of a mapping transfer: F0 1D 03 model model protocol mode 7F F7.
    if (message.isSysEx() && size == 9 && raw[1] == 0x1D && raw[2] == 0x03 && raw[7] == 0x7F
        && raw[6] >= 1 && raw[6] <= 4)
    {
        // A header that comes while another transfer is open starts a new entry; the earlier one
        // stays in the list with closed false.
        transfers.emplace_back();
        auto& t = transfers.back();
        std::copy (raw, raw + 9, t.header.begin());
        t.bytes.append (raw, (size_t) size);
        receiving = true;
        pendingNibble = -1;
        pendingRecord.clear();
        return;
    }

    if (! receiving)
        return;

    auto& t = transfers.back();
    // Appended before decoding, so a message that is neither a nibble pair nor the closing note-on
    // still shows up in the recorded bytes.
    t.bytes.append (raw, (size_t) size);

    if (size == 3 && raw[0] == 0x9F)
    {
        // The note number carries the high nibble and the velocity the low one: 9F 0B 04 gives B4.
        const auto byte = (juce::uint8) (((raw[1] & 15) << 4) | (raw[2] & 15));
        pendingRecord.push_back (byte);

        if (pendingRecord.size() == 6)
        {
            // Records past the 98th are counted but not stored, and the count then keeps
            // finishTransfer() from taking the table over.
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
    // Runs with the lock held by receive(); transfers has an entry because receiving is set only
    // after one is added.
    receiving = false;
    auto& t = transfers.back();

    if (t.recordsReceived == numTransferSlots)
        slotTable = t.records;

    if (recordFolder.isDirectory())
    {
        // N is the transfer's place in the list from 1, so transfers that were never closed use up
        // numbers too.
        const auto n = juce::String ((int) transfers.size());
        recordFolder.getChildFile ("transfer-" + n + ".bin").replaceWithData (t.bytes.getData(), t.bytes.getSize());
        recordFolder.getChildFile ("transfer-" + n + ".txt").replaceWithText (describe (t));
    }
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

    // The model is sent as two seven-bit halves: 01 1C is 128 + 28 = 156 and 01 21 is 161.
    const int deviceModel = (t.header[3] << 7) | t.header[4];
    static const char* const modes[] = { "", "Mackie", "Logic Pro", "Pro Tools", "User Define" };

    juce::String text;
    text << "header: " << hex (t.header.data(), t.header.size())
         << "  (device model " << deviceModel << ", protocol " << (t.header[5] == 0 ? "MCP" : "HUI")
         << ", mode " << (int) t.header[6] << " " << modes[juce::jlimit (0, 4, (int) t.header[6])] << ")\n";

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

    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (folderName);
    folder.createDirectory();

    installedBus = std::make_shared<VirtualMidiBus>();
    installedUnit = std::make_unique<VirtualZantorUnit> (installedBus, 156, folder);
    MidiPorts::set (std::make_unique<CombinedMidiPorts> (std::make_unique<SystemMidiPorts>(), installedBus));
    return true;
}

void uninstallVirtualUnit()
{
    if (installedUnit == nullptr)
        return;

    // The ports go first, then the unit, whose destructor still needs the bus to remove its port.
    MidiPorts::set (nullptr);
    installedUnit.reset();
    installedBus.reset();
}
