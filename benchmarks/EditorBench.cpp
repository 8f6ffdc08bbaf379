#include <benchmark/benchmark.h>

#include "BusyLoad.h"

#include "editor/ContentComponent.h"
#include "wire/ControlMessages.h"
#include "ports/VirtualUnit.h"

// Each benchmark makes the editing session (and the panel on it) it measures.

// A click on a control: selection and the four fields filled (the message field of a
// button holds 128 items).
static void ControlClick (benchmark::State& state)
{
    EditingSession session;
    ContentComponent panel (session);
    auto* a = panel.mixerSection.getButtonForId (9);
    auto* b = panel.mixerSection.getButtonForId (65);
    bool flip = false;

    for (auto _ : state)
    {
        panel.buttonClicked (flip ? a : b);
        flip = ! flip;
    }
}
BENCHMARK (ControlClick)->Unit (benchmark::kMicrosecond)->MinTime (2.0);

// A change of mode with a control selected: both views rebind, the fields refill.
static void ModeChange (benchmark::State& state)
{
    EditingSession session;
    ContentComponent panel (session);
    panel.buttonClicked (panel.mixerSection.getButtonForId (65));
    int index = 0;

    for (auto _ : state)
    {
        index = (index + 1) % 4;
        panel.modeSelector.setSelectedItemIndex (index, juce::sendNotificationSync);
    }
}
BENCHMARK (ModeChange)->Unit (benchmark::kMicrosecond)->MinTime (2.0);

// Learn: the control an incoming message belongs to (a HUI zone and port, the slowest).
static void LearnMatch (benchmark::State& state)
{
    const auto& map = defaultMap (modeProTools);
    ControlMessages messages;
    messages.build (map, false);

    for (auto _ : state)
    {
        messages.match (0xB0, 0x0F, 29);
        benchmark::DoNotOptimize (messages.match (0xB0, 0x2F, 0x47));
    }
}
BENCHMARK (LearnMatch)->Unit (benchmark::kMicrosecond)->MinTime (1.0);

// The index built from a map, which the editor does for the first message after the map,
// the mode, the view or the jog page changed; then the match.
static void LearnMatchWithBuild (benchmark::State& state)
{
    const auto& map = defaultMap (modeMackie);
    ControlMessages messages;

    for (auto _ : state)
    {
        messages.build (map, false);
        benchmark::DoNotOptimize (messages.match (0x90, 94, 0x7F));
    }
}
BENCHMARK (LearnMatchWithBuild)->Unit (benchmark::kMicrosecond)->MinTime (1.0);

// An edit in a field: the step recorded for undo with it.
static void FieldEdit (benchmark::State& state)
{
    EditingSession session;
    ContentComponent panel (session);
    session.setMode (modeUsrdefMcp);
    panel.stabilize_controls();
    panel.buttonClicked (panel.mixerSection.getButtonForId (65));
    int index = 0;

    for (auto _ : state)
    {
        index = index == 20 ? 21 : 20;
        panel.messageField.setSelectedItemIndex (index, juce::sendNotificationSync);
    }
}
BENCHMARK (FieldEdit)->Unit (benchmark::kMicrosecond)->MinTime (1.0);

// One complete transfer into the virtual unit; "ratio" is the wall time over the
// 98 x 3 ms of pauses the unit needs, "cpu" the process's CPU time over the wall time.
// Argument: competing busy processes (0, or one per core).
static void TransferIntoVirtualPort (benchmark::State& state)
{
    auto bus = std::make_shared<VirtualMidiBus>();
    VirtualZantorUnit unit (bus, 156);
    MidiPorts::set (std::make_unique<CombinedMidiPorts> (std::make_unique<VirtualMidiBus>(), bus));
    EditingSession session;
    session.setPort (unit.getPortName());

    double total = 0.0, cpu = 0.0;
    BusyLoad load ((int) state.range (0));

    for (auto _ : state)
    {
        const auto cpuStart = processCpuMs();
        const auto start = juce::Time::getMillisecondCounterHiRes();
        auto result = session.send();
        total += juce::Time::getMillisecondCounterHiRes() - start;
        cpu += processCpuMs() - cpuStart;
        benchmark::DoNotOptimize (result);
    }

    state.counters["ratio"] = total / (double) state.iterations() / (98.0 * 3.0);
    state.counters["cpu"] = cpu / total;
    MidiPorts::set (nullptr);
}
BENCHMARK (TransferIntoVirtualPort)->Unit (benchmark::kMillisecond)->Iterations (20)->Repetitions (5)
    ->Arg (0)->Arg (BusyLoad::coreCount())->ArgName ("busy");
