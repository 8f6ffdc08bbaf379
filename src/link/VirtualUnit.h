#pragma once

// A simulated Zantor unit behind virtual MIDI ports, so that the editor and the
// firmware upgrader can be tried and tested without hardware. It decodes the mapping
// transfers it receives, keeps the unit's slot table and records every transfer.

#include "MappingTransfer.h"
#include "VirtualMidiBus.h"

class VirtualZantorUnit : public VirtualMidiDevice
{
public:
    // model: 156 (M+) or 161 (X+). When recordFolder is a folder, every finished transfer
    // is written there as transfer-N.bin (the bytes received) and transfer-N.txt (decoded).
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
    };

    int getNumTransfers() const;
    Transfer getTransfer (int index) const;

    // The unit's slot table: the records of the last complete transfer.
    std::array<TransferRecord, numTransferSlots> getSlotTable() const;

    void receive (const juce::String& portName, const juce::MidiMessage& message) override;

    // The decoded form written to transfer-N.txt.
    static juce::String describe (const Transfer& transfer);

protected:
    std::shared_ptr<VirtualMidiBus> bus;
    const int model;
    const juce::File recordFolder;
    mutable juce::CriticalSection lock;

private:
    void finishTransfer();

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
void uninstallVirtualUnit();
