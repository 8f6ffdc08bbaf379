#pragma once

// A virtual unit behind the program's MIDI ports for the length of a test, and helpers to
// compare what it received with the expected bytes.

#include "ports/VirtualUnit.h"

#include <string>
#include <vector>

struct ScopedVirtualUnit
{
    std::shared_ptr<VirtualMidiBus> bus = std::make_shared<VirtualMidiBus>();
    std::unique_ptr<VirtualZantorUnit> unit = std::make_unique<VirtualZantorUnit> (bus, 156);

    ScopedVirtualUnit()
    {
        MidiPorts::set (std::make_unique<CombinedMidiPorts> (std::make_unique<VirtualMidiBus>(), bus));
    }

    ~ScopedVirtualUnit()
    {
        MidiPorts::set (nullptr);
        unit.reset();
        bus.reset();
    }
};

inline std::vector<juce::uint8> bytesOf (const juce::MemoryBlock& block)
{
    auto* p = static_cast<const juce::uint8*> (block.getData());
    return { p, p + block.getSize() };
}

inline std::string hexBytes (const std::vector<juce::uint8>& bytes, size_t from, size_t count)
{
    std::string s;
    for (size_t i = from; i < std::min (bytes.size(), from + count); ++i)
        s += juce::String::toHexString ((int) bytes[i]).paddedLeft ('0', 2).toUpperCase().toStdString() + " ";
    return s;
}

// Where two byte sequences part, for a readable failure.
inline std::string firstDifference (const std::vector<juce::uint8>& a, const std::vector<juce::uint8>& b)
{
    for (size_t i = 0; i < std::min (a.size(), b.size()); ++i)
        if (a[i] != b[i])
            return "at byte " + std::to_string (i) + " (slot " + std::to_string (i < 9 ? 0 : (i - 9) / 18 + 1) + "): "
                   + hexBytes (a, i, 12) + "vs " + hexBytes (b, i, 12);

    return "sizes " + std::to_string (a.size()) + " and " + std::to_string (b.size());
}
