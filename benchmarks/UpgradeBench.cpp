#include <benchmark/benchmark.h>

#include "BusyLoad.h"
#include "panels/FirmwareUpgradeComponent.h"
#include "ports/VirtualUnit.h"

// A full upgrade of the largest image (63487 bytes, 124 blocks) into the virtual unit,
// which replies at once. "ratio": wall time over the pauses the protocol mandates (the
// throttle's 1 ms before every second byte of the write phase, 1 ms per connect and erase
// byte, 100 ms after the erase frame, 2 ms per reset byte); "cpu": the process's CPU
// time over the wall time. Argument: competing busy processes (0, or one per core).
static void FullUpgrade (benchmark::State& state)
{
    using namespace orvex;

    auto bus = std::make_shared<VirtualMidiBus>();
    VirtualZantorUnit unit (bus, 156);
    MidiPorts::set (std::make_unique<CombinedMidiPorts> (std::make_unique<VirtualMidiBus>(), bus));
    setThrottleOperatingSystem ((int) juce::SystemStats::getOperatingSystemType());

    auto file = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("layra-bench-image.bin");
    juce::MemoryBlock image (63487);
    juce::Random (5).fillBitsRandomly (image.getData(), image.getSize());
    file.replaceWithData (image.getData(), image.getSize());

    FirmwareUpgradeComponent wizard (156, false);
    auto& link = wizard.getOrCreateLink();
    link.loadFile (file);

    const double blocks = 124.0;
    const double mandated = (blocks * 530.0 / 2.0) * 1.0 + 17.0 + 17.0 + 100.0 + 17.0 * 2.0;
    double total = 0.0, cpu = 0.0;
    BusyLoad load ((int) state.range (0));

    for (auto _ : state)
    {
        unit.enterUpgradeMode();
        link.openDevices (VirtualZantorUnit::upgradePortName);

        const auto cpuStart = processCpuMs();
        const auto start = juce::Time::getMillisecondCounterHiRes();
        auto result = link.runUpgrade();
        total += juce::Time::getMillisecondCounterHiRes() - start;
        cpu += processCpuMs() - cpuStart;
        link.closeDevices();

        if (result.failed())
            state.SkipWithError (result.getErrorMessage().toRawUTF8());
    }

    state.counters["ratio"] = total / (double) state.iterations() / mandated;
    state.counters["mandated_ms"] = mandated;
    state.counters["cpu"] = cpu / total;
    file.deleteFile();
    MidiPorts::set (nullptr);
}
BENCHMARK (FullUpgrade)->Unit (benchmark::kMillisecond)->Iterations (1)->Repetitions (3)
    ->Arg (0)->Arg (BusyLoad::coreCount())->ArgName ("busy");
