#include <benchmark/benchmark.h>

#include "model/ZantorPlus.h"

namespace
{
    ZantorPlus& freshStore()
    {
        if (ZantorPlus::getInstance() != nullptr)
            ZantorPlus::deleteInstance();

        ZantorPlus::allowRecreationForTesting();
        return *ZantorPlus::getInstance();
    }
}

// What start-up costs the model: the store with its five default maps, then the
// application's own extra mackie map. The settings file write at the end is excluded.
static void StoreStartUp (benchmark::State& state)
{
    for (auto _ : state)
    {
        state.PauseTiming();
        if (ZantorPlus::getInstance() != nullptr)
            ZantorPlus::deleteInstance();
        ZantorPlus::allowRecreationForTesting();
        state.ResumeTiming();

        auto* store = ZantorPlus::getInstance();
        ControlMap extra;
        benchmark::DoNotOptimize (store);
        benchmark::DoNotOptimize (extra.getTree());

        state.PauseTiming();
        ZantorPlus::deleteInstance();
        state.ResumeTiming();
    }
}
BENCHMARK (StoreStartUp)->Unit (benchmark::kMillisecond)->MinTime (2.0);

static void SaveLoadRoundTrip (benchmark::State& state)
{
    auto& store = freshStore();
    store.setMode (modeUsrdefMcp);
    auto file = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("layra-bench-roundtrip.layra");

    for (auto _ : state)
    {
        auto saved = store.saveMapping (file);
        auto loaded = store.loadMapping (file);
        benchmark::DoNotOptimize (saved);
        benchmark::DoNotOptimize (loaded);
    }

    file.deleteFile();
}
BENCHMARK (SaveLoadRoundTrip)->Unit (benchmark::kMillisecond)->MinTime (2.0);
