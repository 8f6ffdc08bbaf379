#pragma once

// The wizard's engine and the virtual unit behind in-process MIDI ports, with the wizard's
// questions answered by a script and the write-phase throttle off.

#include "TestSupport.h"
#include "firmware/ScriptedPrompts.h"

#include "firmware/UpgradeWizard.h"
#include "ports/VirtualUnit.h"

using namespace orvex;

class Upgrade : public FolderTest
{
protected:
    ScriptedPrompts prompts;
    std::shared_ptr<VirtualMidiBus> bus;
    std::unique_ptr<VirtualZantorUnit> unit;
    std::unique_ptr<UpgradeWizard> wizard;

    void SetUp() override
    {
        FolderTest::SetUp();
        setThrottleOperatingSystem ((int) juce::SystemStats::Windows + 1); // no throttle: quick tests
        startAfresh();
    }

    void TearDown() override
    {
        wizard.reset();
        MidiPorts::set (nullptr);
        unit.reset();
        setThrottleOperatingSystem (0);
        FolderTest::TearDown();
    }

    // A new unit in its normal mode and a wizard just opened for the Zantor M+.
    void startAfresh (bool serverMode = false)
    {
        wizard.reset();
        MidiPorts::set (nullptr);
        unit.reset();
        bus = std::make_shared<VirtualMidiBus>();
        unit = std::make_unique<VirtualZantorUnit> (bus, 156);
        MidiPorts::set (std::make_unique<CombinedMidiPorts> (std::make_unique<VirtualMidiBus>(), bus));
        prompts = ScriptedPrompts();
        wizard = std::make_unique<UpgradeWizard> (156, serverMode, prompts);
    }

    juce::MemoryBlock imageOf (int size, int seed = 1)
    {
        juce::MemoryBlock block ((size_t) size);
        juce::Random random (seed);
        random.fillBitsRandomly (block.getData(), block.getSize());
        return block;
    }

    MidiInputHandler& readyLink (const juce::MemoryBlock& image)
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
