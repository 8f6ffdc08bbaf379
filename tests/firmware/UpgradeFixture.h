#pragma once

// A wizard and the virtual unit behind in-process MIDI ports, with dialogs answered by
// the test and the write-phase throttle off.

#include "TestSupport.h"
#include "ScriptedDialogs.h"

#include "panels/FirmwareUpgradeComponent.h"
#include "link/VirtualUnit.h"

using namespace orvex;

class Upgrade : public StoreTest
{
protected:
    ScopedScriptedDialogs dialogs;
    std::shared_ptr<VirtualMidiBus> bus = std::make_shared<VirtualMidiBus>();
    std::unique_ptr<VirtualZantorUnit> unit;
    std::unique_ptr<FirmwareUpgradeComponent> wizard;

    void SetUp() override
    {
        StoreTest::SetUp();
        unit = std::make_unique<VirtualZantorUnit> (bus, 156);
        MidiPorts::set (std::make_unique<CombinedMidiPorts> (std::make_unique<VirtualMidiBus>(), bus));
        setThrottleOperatingSystem ((int) juce::SystemStats::Windows + 1); // no throttle: quick tests
        wizard = std::make_unique<FirmwareUpgradeComponent> (156, false);
    }

    void TearDown() override
    {
        wizard.reset();
        MidiPorts::set (nullptr);
        unit.reset();
        setThrottleOperatingSystem (0);
        StoreTest::TearDown();
    }

    juce::MemoryBlock imageOf (int size, int seed = 1)
    {
        juce::MemoryBlock block ((size_t) size);
        juce::Random random (seed);
        random.fillBitsRandomly (block.getData(), block.getSize());
        return block;
    }

    FirmwareUpgradeComponent::MidiInputHandler& readyLink (const juce::MemoryBlock& image)
    {
        unit->enterUpgradeMode();
        auto& link = wizard->getOrCreateLink();
        auto file = tempFile ("image.bin");
        file.replaceWithData (image.getData(), image.getSize());
        link.loadFile (file);
        link.openDevices (VirtualZantorUnit::upgradePortName);
        EXPECT_TRUE (link.isOpen());
        return link;
    }
};
